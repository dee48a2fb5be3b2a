/*
 * The entry point of the script library: a function number and the script's cells come in through
 * HLLDispatch, and the function table finds the row and runs its handler. The table joins the rows
 * kept here, for plug-in slots, float parsing and constants, with those of the families. Handlers
 * that work on plug-in slots ask for the module on every call, because it may be missing, and
 * leave the work to it.
 */
#include "engine3d/library/seal_engine_library.h"

#include <locale.h>

#include <cstdlib>

#include "engine3d/library/library_families.h"
#include "engine3d/scene/seal_engine_module.h"

namespace sealengine {

namespace {

using kolm3vm::GiveFloat;
using kolm3vm::GiveInt;
using kolm3vm::SLibraryFunction;

// The plug-in table of the module; without a module nothing exists and
// nothing can be made.

void CreatePlugin(const CLibraryCall& call) {
    // Without a module the script gets -1 in place of a plug-in number.
    CSealEngineModule* module = GetModule();
    call.SetInt(module ? module->CreatePlugin() : -1);
}

void ReleasePlugin(const CLibraryCall& call) {
    CSealEngineModule* module = GetModule();
    // The && skips the release when there is no module, and the script reads false.
    call.SetBool(module && module->ReleasePlugin(call.Int(0)));
}

// Slots, released ones included.
void GetPluginCount(const CLibraryCall& call) {
    CSealEngineModule* module = GetModule();
    // Since released slots are counted, a count of 3 does not promise three usable plug-ins;
    // ExistsPlugin tells for a single number.
    call.SetInt(module ? module->GetPluginCount() : 0);
}

void ExistsPlugin(const CLibraryCall& call) {
    call.SetBool(PluginAt(call.Int(0)) != nullptr);
}

void BindPlugin(const CLibraryCall& call) {
    CSealEngineModule* module = GetModule();
    call.SetBool(module && module->BindPlugin(call.Int(0), call.Int(1)));
}

// The plug-in keeps its sprite number.
void UnbindPlugin(const CLibraryCall& call) {
    CSealEngineModule* module = GetModule();
    call.SetBool(module && module->UnbindPlugin(call.Int(0)));
}

void ParseFloatArgument(const CLibraryCall& call) {
    // Slot 0 is the text here, not a plug-in number as in the functions above.
    call.SetFloat(ParseFloat(call.Text(0)));
}

// The library's own functions and the numbers that take nothing, do nothing
// and only give a constant; every other row is a family's.
constexpr SLibraryFunction kFunctions[] = {
    {0, "CreatePlugin", &CreatePlugin},
    {1, "ReleasePlugin", &ReleasePlugin},
    {2, "GetPluginCount", &GetPluginCount},
    {3, "ExistsPlugin", &ExistsPlugin},
    {4, "BindPlugin", &BindPlugin},
    {5, "UnbindPlugin", &UnbindPlugin},
    {6, "Nop6", &GiveInt<1>},
    {30, "Nop30", &GiveInt<1>},
    {31, "Nop31", &GiveFloat<0>},
    {44, "Nop44", &GiveInt<1>},
    {45, "Nop45", &GiveInt<1>},
    {48, "Nop48", &GiveInt<1>},
    {53, "Nop53", &GiveInt<0>},
    {80, "Nop80", &GiveFloat<0>},
    {81, "Nop81", &GiveInt<0>},
    {82, "Nop82", &GiveInt<0>},
    {83, "Nop83", &GiveInt<1>},
    {84, "Nop84", &GiveInt<1>},
    {85, "Nop85", &GiveInt<1>},
    {86, "Nop86", &GiveFloat<0>},
    {87, "Nop87", &GiveFloat<0>},
    {88, "Nop88", &GiveFloat<0>},
    {89, "Nop89", &GiveFloat<0>},
    {90, "Nop90", &GiveFloat<0>},
    {91, "Nop91", &GiveInt<1>},
    {92, "Nop92", &GiveInt<1>},
    {93, "Nop93", &GiveInt<1>},
    {94, "Nop94", &GiveInt<1>},
    {95, "Nop95", &GiveInt<1>},
    {96, "Nop96", &GiveInt<1>},
    {97, "Nop97", &GiveInt<1>},
    {98, "Nop98", &GiveInt<1>},
    {150, "Nop150", &GiveFloat<0>},
    {151, "Nop151", &GiveInt<0>},
    {156, "Nop156", &GiveInt<0>},
    {220, "Nop220", &GiveInt<1>},
    {221, "Nop221", &GiveInt<1>},
    {224, "Nop224", &GiveFloat<0>},
    {225, "Nop225", &GiveInt<1>},
    {238, "Nop238", &GiveInt<1>},
    {248, "Nop248", &GiveInt<0>},
    {256, "Nop256", &GiveInt<1>},
    {257, "Nop257", &GiveInt<1>},
    {258, "Nop258", &GiveInt<1>},
    {259, "Nop259", &GiveInt<1>},
    {264, "Nop264", &GiveFloat<0>},
    {265, "Nop265", &GiveFloat<0>},
    {266, "Nop266", &GiveFloat<0>},
    {267, "Nop267", &GiveInt<1>},
    {268, "Nop268", &GiveInt<1>},
    {269, "Nop269", &GiveInt<1>},
    {298, "Nop298", &GiveInt<1>},
    {299, "Nop299", &GiveInt<1>},
    {300, "Nop300", &GiveFloat<1>},
    {301, "Nop301", &GiveFloat<1>},
    {302, "ParseFloat", &ParseFloatArgument},
    {313, "Nop313", &GiveInt<0>},
};

}  // namespace

float ParseFloat(const std::string& text) {
    // Made on the first call and kept for the life of the program, so parsing does not build a
    // locale each time. Plain strtof follows the program's locale: where that uses a decimal
    // comma, "1.5" would stop at the point and give 1.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* start = text.c_str();
    char* end = nullptr;
    // Leading white space is skipped and reading stops at the first character that does not fit,
    // so " 2.5abc" gives 2.5.
    const float value = strtof_l(start, &end, cLocale);
    // The end pointer stays at the start when nothing was converted, as for "abc" or an empty
    // text.
    return end == start ? 0.0f : value;
}

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built once, on the first call, from all row lists. The lists share one range of numbers: the
    // scene settings leave out 220 and 221, for instance, and kFunctions above supplies them. A
    // family missing from this list cannot be reached by any script.
    static const kolm3vm::CLibraryTable table{
        kFunctions,         InstanceFunctions(),     DrawParameterFunctions(),
        MotionFunctions(),  ModelDataFunctions(),    LightFunctions(),
        CameraFunctions(),  SceneSettingFunctions(), BackgroundFunctions(),
        PickingFunctions(), EngineStateFunctions(),
    };
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    // The answer tells the caller whether the number was known, not whether the function
    // succeeded; a handler's own failure is in the result cell.
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace sealengine
