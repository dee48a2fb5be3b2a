#include "engine3d/library/seal_engine_library.h"

#include <locale.h>

#include <bit>
#include <cstdlib>

#include "engine3d/scene/seal_engine_module.h"
#include "foundation/string_wrapper.h"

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

class CCall {
public:
    CCall(kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) : m_arguments(arguments), m_result(result) {}
    std::int32_t Int(int index) const {
        return m_arguments ? static_cast<std::int32_t>(static_cast<std::uint32_t>(m_arguments[index])) : 0;
    }
    std::string Text(int index) const {
        auto* text = m_arguments ? reinterpret_cast<IString*>(m_arguments[index]) : nullptr;
        const char* bytes = text ? text->Get() : nullptr;
        return bytes ? bytes : "";
    }
    void SetInt(std::int32_t value) const {
        if (m_result)
            *m_result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
    }
    void SetBool(bool value) const { SetInt(value ? 1 : 0); }
    void SetFloat(float value) const {
        if (m_result)
            *m_result = static_cast<kolm3vm::HLLCell>(std::bit_cast<std::uint32_t>(value));
    }

private:
    kolm3vm::HLLCell* m_arguments;
    kolm3vm::HLLCell* m_result;
};

}  // namespace

float ParseFloat(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* start = text.c_str();
    char* end = nullptr;
    const float value = strtof_l(start, &end, cLocale);
    return end == start ? 0.0f : value;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    const CCall call(arguments, result);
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
    // The families of the other numbers are not in the table yet: their calls fail.
    return false;
}

}  // namespace sealengine
