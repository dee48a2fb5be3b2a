#include "system_libraries/inputstring/app.h"

#include <cstdint>
#include <memory>

#include "foundation/app.h"
#include "foundation/string_wrapper.h"
#include "main_system/input_string.h"
#include "main_system/main_system_interfaces.h"

namespace inputstring {

namespace {

constexpr int kLastOperation = 9;

std::unique_ptr<CApp>& Global() {
    static std::unique_ptr<CApp> app;
    return app;
}

// Made empty on the first read of the text; lives to the program's end.
common::CStringWrapper& ResultHolder() {
    static common::CStringWrapper holder;
    return holder;
}

int IntArg(const kolm3vm::HLLCell* arguments, int index) {
    return static_cast<int>(static_cast<std::uint32_t>(arguments[index]));
}

void SetResult(kolm3vm::HLLCell* result, int value) {
    *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

}  // namespace

kolm0::CInputString* CApp::GetInputString() {
    if (m_inputString == nullptr) {
        if (IMainSystem* mainSystem = mainsystem::GetMainSystem())
            m_inputString =
                static_cast<kolm0::CInputString*>(mainSystem->QueryInterface(mainsystem::kIID_InputString));
    }
    return m_inputString;
}

bool Create() {
    Global() = std::make_unique<CApp>();
    return true;
}

void Destroy() {
    Global().reset();
}

kolm0::CInputString* GetInputString() {
    CApp* app = Global().get();
    return app ? app->GetInputString() : nullptr;
}

void SetFont(int size, IString* face, int weight) {
    kolm0::CInputString* input = GetInputString();
    const char* text = face ? face->Get() : nullptr;
    if (input)
        input->SetCompositionFont(text ? text : "", size, weight);
}

void SetPos(int x, int y) {
    if (kolm0::CInputString* input = GetInputString())
        input->SetCompositionPos(x, y);
}

void Begin() {
    if (kolm0::CInputString* input = GetInputString()) {
        input->m_accepting = true;
        input->m_text.clear();
    }
}

void End() {
    if (kolm0::CInputString* input = GetInputString())
        input->m_accepting = false;
}

void OpenIME() {
    if (kolm0::CInputString* input = GetInputString())
        input->SetOpenStatus(true);
}

void CloseIME() {
    if (kolm0::CInputString* input = GetInputString())
        input->SetOpenStatus(false);
}

IString* GetResultText() {
    common::CStringWrapper& holder = ResultHolder();
    if (kolm0::CInputString* input = GetInputString())
        holder.Set(input->m_text.c_str());
    return &holder;
}

void ClearResultText() {
    if (kolm0::CInputString* input = GetInputString())
        input->m_text.clear();
}

bool GetInputState() {
    kolm0::CInputString* input = GetInputString();
    return input && input->m_composing;
}

bool HasCandidates() {
    kolm0::CInputString* input = GetInputString();
    return input && input->GetCandidateList() && !input->m_candidates.empty();
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > kLastOperation)
        return false;
    switch (function) {
        case 0:
            SetFont(IntArg(arguments, 0), reinterpret_cast<IString*>(arguments[1]), IntArg(arguments, 2));
            break;
        case 1:
            SetPos(IntArg(arguments, 0), IntArg(arguments, 1));
            break;
        case 2:
            Begin();
            break;
        case 3:
            End();
            break;
        case 4:
            OpenIME();
            break;
        case 5:
            CloseIME();
            break;
        case 6:
            *result = reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(GetResultText()));
            break;
        case 7:
            ClearResultText();
            break;
        case 8:
            SetResult(result, GetInputState() ? 1 : 0);
            break;
        default:
            SetResult(result, HasCandidates() ? 1 : 0);
            break;
    }
    return true;
}

}  // namespace inputstring
