#pragma once

#include <string>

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

}  // namespace clipboard
