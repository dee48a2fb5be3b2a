#pragma once

#include <cstdint>

#include "system_libraries/library_arguments.h"

// The "SealEngine" library's numbers, family by family. Each family answers
// true when the number is one of its own (its result then written as its
// table says) and false for any other, which the dispatcher passes on.
namespace sealengine {

class CInstance;
class CPlugin;
class CSealEngine;

using LibraryCall = systemlibrary::CLibraryArguments;

bool CallInstanceFunction(int function, const LibraryCall& call);       // 7-29
bool CallDrawParameterFunction(int function, const LibraryCall& call);  // 32-57
bool CallMotionFunction(int function, const LibraryCall& call);        // 58-77, 99-102, 106, 152-155, 159-162
bool CallModelDataFunction(int function, const LibraryCall& call);     // 78, 79, 103-105, 107-149, 163-166
bool CallLightFunction(int function, const LibraryCall& call);         // 157, 158, 303-305
bool CallCameraFunction(int function, const LibraryCall& call);        // 167-177
bool CallSceneSettingFunction(int function, const LibraryCall& call);  // 178-263 but the constants
bool CallBackgroundFunction(int function, const LibraryCall& call);    // 270-288
bool CallPickingFunction(int function, const LibraryCall& call);       // 289-296
bool CallEngineStateFunction(int function, const LibraryCall& call);   // 297, 306-312, 314

using FamilyCall = bool (*)(int function, const LibraryCall& call);

inline constexpr FamilyCall kFamilies[] = {
    CallInstanceFunction, CallDrawParameterFunction, CallMotionFunction,       CallModelDataFunction,
    CallLightFunction,    CallCameraFunction,        CallSceneSettingFunction, CallBackgroundFunction,
    CallPickingFunction,  CallEngineStateFunction,
};

// Writes through a reference slot; a null reference receives nothing. A ref
// bool receives 0 or 1 as an int.
inline void SetRefInt(const LibraryCall& call, int index, std::int32_t value) {
    if (std::int32_t* target = call.RefInt(index))
        *target = value;
}
inline void SetRefFloat(const LibraryCall& call, int index, float value) {
    if (float* target = call.RefFloat(index))
        *target = value;
}
inline void SetRefBool(const LibraryCall& call, int index, bool value) {
    SetRefInt(call, index, value ? 1 : 0);
}

// Scripts reach a scene anew on every call, by plug-in number: null for a
// number outside the module's table, an empty slot or no module at all.
CPlugin* PluginAt(int plugin);
CSealEngine* EngineAt(int plugin);
// Instance `instance` of the plug-in's scene; null when either number is
// invalid or the slot holds no instance.
CInstance* InstanceAt(int plugin, int instance);

}  // namespace sealengine
