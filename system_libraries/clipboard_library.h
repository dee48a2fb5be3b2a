#pragma once

#include <string>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

class IString;

// The "Clipboard" script library's component: the desktop clipboard as plain
// Shift-JIS text. The text boxes of the parts engine use the same two calls.
namespace clipboard {

// Component creation: makes the clipboard object anew. True.
bool Create();
void Destroy();

// Puts the text on the clipboard; a null text puts nothing.
void SetText(IString* text);
// The clipboard's text; empty when it holds none.
std::string GetText();

// The script library: operation 0 puts a text on the clipboard, operation 1
// sets a reference string to the clipboard's text; false for any other number.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace clipboard
