#pragma once

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

class IString;

namespace kolm0 {
class CInputString;
}

// The "InputString" script library: typing text through the keyboard and the
// input method, worked by the main system's text-input component. The parts
// engine's text boxes call the same functions.
namespace inputstring {

class CApp {
public:
    CApp() = default;
    virtual ~CApp() = default;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // The text-input component, looked up on first need; null (and looked up
    // again next time) while the main system does not hand it out.
    kolm0::CInputString* GetInputString();

private:
    kolm0::CInputString* m_inputString = nullptr;
};

// Component creation: replaces the library object with one that has not
// looked the component up yet. True.
bool Create();
void Destroy();
// The text-input component through the library object; null without either.
kolm0::CInputString* GetInputString();

// The operations; each does nothing without the component.
void SetFont(int size, IString* face, int weight);
void SetPos(int x, int y);
// Turns collecting on and empties the text.
void Begin();
// Turns collecting off; the text stays.
void End();
void OpenIME();
void CloseIME();
// The library's holder set to a copy of the collected text (unchanged
// without the component); the text itself stays.
IString* GetResultText();
void ClearResultText();
// A composition is in progress.
bool GetInputState();
// The candidate list read anew holds at least one string.
bool HasCandidates();

// The script library's functions, 0 to 9, and its dispatcher: false for any
// other number.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace inputstring
