#pragma once

#include <cstdint>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

class IVMArray;

// The "Math" script library: trigonometry in degrees, powers, logarithms,
// min, max, swaps, the process-wide random generator (foundation/maths/m_rand.h)
// and a point on a Bézier curve. It has no object: the program entry
// registers the dispatcher beside the generator.
namespace math {

// The library's functions, 0 to 24, and its dispatcher: false for any other number.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

// A random word as a float in [0, 1): w × 2^-32, rounded to single
// precision, the top words (which round to 1) giving the largest float below 1.
float WordToRandFloat(std::uint32_t word);

// A double truncated toward zero to an int; a NaN or a value outside the int
// range gives -2147483648, as the processor's truncating conversion does.
std::int32_t TruncateToInt(double value);

// The point at t of the Bézier curve through `count` control points of xs
// and ys, truncated to ints; false (outputs untouched) when an array has
// fewer than count elements or an element cannot be read. No points give
// 0, 0. Up to 13 points the weights come from integer factorials in single
// precision; more points take their binomials and sums in double.
bool BezierPoint(IVMArray* xs, IVMArray* ys, std::int32_t count, float t, std::int32_t& x, std::int32_t& y);

}  // namespace math
