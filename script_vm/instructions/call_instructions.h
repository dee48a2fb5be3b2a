#pragma once

namespace kolm3vm {

class CJaffaVM;

// Function call and return instructions.
bool ExecCallFunc(CJaffaVM& vm);
bool ExecCallMethod(CJaffaVM& vm);
bool ExecReturn(CJaffaVM& vm);

}  // namespace kolm3vm
