#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "script_vm/library_call.h"
#include "script_vm/library_table.h"

// The "SealEngine" library's functions, family by family. Each family file
// lists its rows in number order; the library's one table is built from
// these lists and the library's own rows (seal_engine_library.cpp).
namespace sealengine {

class CInstance;
class CPlugin;
class CSealEngine;

using kolm3vm::CLibraryCall;
using FunctionRows = std::span<const kolm3vm::SLibraryFunction>;

FunctionRows InstanceFunctions();       // 7-29
FunctionRows DrawParameterFunctions();  // 32-57 but the constants
FunctionRows MotionFunctions();         // 58-77, 99-102, 106, 152-155, 159-162
FunctionRows ModelDataFunctions();      // 78, 79, 103-105, 107-149, 163-166
FunctionRows LightFunctions();          // 157, 158, 303-305
FunctionRows CameraFunctions();         // 167-177
FunctionRows SceneSettingFunctions();   // 178-263 but the constants
FunctionRows BackgroundFunctions();     // 270-288
FunctionRows PickingFunctions();        // 289-296
FunctionRows EngineStateFunctions();    // 297, 306-312, 314

// A slot read as the type of the field it is stored into: bools as non-zero.
template <typename T>
T ArgumentAs(const CLibraryCall& call, int index) {
    if constexpr (std::is_same_v<T, bool>)
        return call.Bool(index);
    else if constexpr (std::is_same_v<T, float>)
        return call.Float(index);
    else
        return call.Int(index);
}

// Scripts reach a scene anew on every call, by plug-in number: null for a
// number outside the module's table, an empty slot or no module at all.
CPlugin* PluginAt(int plugin);
CSealEngine* EngineAt(int plugin);
// Instance `instance` of the plug-in's scene; null when either number is
// invalid or the slot holds no instance.
CInstance* InstanceAt(int plugin, int instance);

}  // namespace sealengine
