/*
 * Passes the script's text-input calls on to the main system's text-input component. Each
 * operation reaches it through GetInputString, which asks the global CApp, which in turn looks the
 * component up once and remembers it. A typical session runs Begin, GetResultText and End, with
 * the collected text and the accepting flag held in the component itself. Without a CApp or a
 * component, operations do nothing and queries answer false.
 */
#include "system_libraries/inputstring/app.h"

#include <cstdint>
#include <memory>

#include "foundation/app.h"
#include "foundation/text/string_wrapper.h"
#include "main_system/input_string.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace inputstring {

namespace {

std::unique_ptr<CApp>& Global() {
    static std::unique_ptr<CApp> app;
    return app;
}

// Made empty on the first read of the text; lives to the program's end.
common::CStringWrapper& ResultHolder() {
    // The holder is separate from CApp, so a pointer returned by GetResultText stays valid after
    // Destroy or a new Create.
    static common::CStringWrapper holder;
    return holder;
}

}  // namespace

kolm0::CInputString* CApp::GetInputString() {
    // Only a found component is remembered. A null result leaves the member null, so the next call
    // asks the main system again.
    if (m_inputString == nullptr) {
        if (IMainSystem* mainSystem = mainsystem::GetMainSystem())
            m_inputString =
                static_cast<kolm0::CInputString*>(mainSystem->QueryInterface(mainsystem::kIID_InputString));
    }
    return m_inputString;
}

bool Create() {
    // A fresh CApp also drops the remembered component pointer, so the next operation looks it up
    // again.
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
    // A null face and a face without text are both passed on as an empty name. The component takes
    // the face first, whereas the script gives the size first.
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
        // Text left from an earlier session is dropped here, since End keeps it for reading.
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
    // Every call returns this same holder, so a later call overwrites the text an earlier one
    // returned. Passing the text by c_str ends it at its first zero byte.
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
    // The order matters: GetCandidateList must run before m_candidates is examined, and when it
    // fails the old strings are not considered.
    return input && input->GetCandidateList() && !input->m_candidates.empty();
}

namespace {

using kolm3vm::CLibraryCall;

// The lambdas only unpack slots in the script's parameter order; for SetFont that is size in 0,
// face in 1 and weight in 2. They capture nothing, so they convert to plain function pointers.
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "inputstring::SetFont",
     [](const CLibraryCall& call) { SetFont(call.Int(0), call.String(1), call.Int(2)); }},
    {1, "inputstring::SetPos", [](const CLibraryCall& call) { SetPos(call.Int(0), call.Int(1)); }},
    {2, "inputstring::Begin", [](const CLibraryCall&) { Begin(); }},
    {3, "inputstring::End", [](const CLibraryCall&) { End(); }},
    {4, "inputstring::OpenIME", [](const CLibraryCall&) { OpenIME(); }},
    {5, "inputstring::CloseIME", [](const CLibraryCall&) { CloseIME(); }},
    {6, "inputstring::GetResultText", [](const CLibraryCall& call) { call.SetPointer(GetResultText()); }},
    {7, "inputstring::ClearResultText", [](const CLibraryCall&) { ClearResultText(); }},
    {8, "inputstring::GetInputState", [](const CLibraryCall& call) { call.SetBool(GetInputState()); }},
    {9, "inputstring::HasCandidates", [](const CLibraryCall& call) { call.SetBool(HasCandidates()); }},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace inputstring
