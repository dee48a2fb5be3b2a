/*
 * Binds the script functions to SetText and GetText, unpacking the string argument and leaving the
 * lookup by number to the table.
 */
#include "foundation/text/string_wrapper.h"
#include "system_libraries/clipboard_library.h"

namespace clipboard {

namespace {

using kolm3vm::CLibraryCall;

void SetTextFunction(const CLibraryCall& call) {
    SetText(call.String(0));
}

void GetTextFunction(const CLibraryCall& call) {
    // Without a string to fill, the clipboard isn't read at all.
    if (IString* text = call.String(0))
        text->Set(GetText().c_str());
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "SetText", &SetTextFunction},
    {1, "GetText", &GetTextFunction},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built on the first call, then reused.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace clipboard
