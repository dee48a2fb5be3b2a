#pragma once

namespace kolm3vm {

class CJaffaVM;

// Variable access and conditional jumps: the part of this instruction group
// that scripts need to compute anything (the rest is added with its group).
bool ExecRef(CJaffaVM& vm);
bool ExecAssign(CJaffaVM& vm);
bool ExecGlobalRef(CJaffaVM& vm);
bool ExecLocalRef(CJaffaVM& vm);
bool ExecIfZero(CJaffaVM& vm);
bool ExecIfNotZero(CJaffaVM& vm);

}  // namespace kolm3vm
