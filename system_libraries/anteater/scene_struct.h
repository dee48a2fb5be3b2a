#pragma once

#include "system_libraries/anteater/adv_scene.h"

class IVMStruct;

// Copies between the script's scene, message and element structs and the
// kept records. Member types as the machine reports them: 10 int, 12 string,
// 17 struct array, 14 int array.
namespace anteater {

// The struct is a scene (member 0 int, 1 string, 2 struct array, 3-7 int,
// 8 and 9 int arrays).
bool IsSceneStruct(IVMStruct* scene);
// False on any wrong shape, array form or missing member.
bool ReadSceneStruct(IVMStruct* source, CADVScene& scene);
// False on the first failed shape test, reallocation or set.
bool WriteSceneStruct(const CADVScene& scene, IVMStruct* target);

}  // namespace anteater
