#include "engine3d/library/seal_engine_library.h"

#include <locale.h>

#include <bit>
#include <cstdlib>

#include "engine3d/library/library_families.h"
#include "engine3d/scene/seal_engine_module.h"
#include "system_libraries/library_arguments.h"

namespace sealengine {

namespace {

// Numbers that take nothing, do nothing and only give a constant.
constexpr int kIntOne[] = {6,  30,  44,  45,  48,  83,  84,  85,  91,  92,  93,  94,  95,  96, 97,
                           98, 220, 221, 225, 238, 256, 257, 258, 259, 267, 268, 269, 298, 299};
constexpr int kIntZero[] = {53, 81, 82, 151, 156, 248, 313};
constexpr int kFloatZero[] = {31, 80, 86, 87, 88, 89, 90, 150, 224, 264, 265, 266};
constexpr int kFloatOne[] = {300, 301};

template <std::size_t N>
bool Listed(const int (&numbers)[N], int function) {
    for (int number : numbers) {
        if (number == function)
            return true;
    }
    return false;
}

}  // namespace

float ParseFloat(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* start = text.c_str();
    char* end = nullptr;
    const float value = strtof_l(start, &end, cLocale);
    return end == start ? 0.0f : value;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    const systemlibrary::CLibraryArguments call(arguments, result);
    CSealEngineModule* module = GetModule();
    switch (function) {
        case 0:
            call.SetInt(module ? module->CreatePlugin() : -1);
            return true;
        case 1:
            call.SetBool(module && module->ReleasePlugin(call.Int(0)));
            return true;
        case 2:
            call.SetInt(module ? module->GetPluginCount() : 0);
            return true;
        case 3:
            call.SetBool(module && module->GetPlugin(call.Int(0)) != nullptr);
            return true;
        case 4:
            call.SetBool(module && module->BindPlugin(call.Int(0), call.Int(1)));
            return true;
        case 5:
            call.SetBool(module && module->UnbindPlugin(call.Int(0)));
            return true;
        case 302:
            call.SetFloat(ParseFloat(call.Text(0)));
            return true;
        default:
            break;
    }
    if (Listed(kIntOne, function)) {
        call.SetInt(1);
        return true;
    }
    if (Listed(kIntZero, function)) {
        call.SetInt(0);
        return true;
    }
    if (Listed(kFloatZero, function)) {
        call.SetFloat(0.0f);
        return true;
    }
    if (Listed(kFloatOne, function)) {
        call.SetFloat(1.0f);
        return true;
    }
    for (FamilyCall family : kFamilies) {
        if (family(function, call))
            return true;
    }
    // A number no family has taken yet: the call fails.
    return false;
}

}  // namespace sealengine
