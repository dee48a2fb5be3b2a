#pragma once

#include <string>

namespace kolm0 {

// Resource 106: the pixel program that stretches the game picture with a
// bicubic filter. Catmull-Rom weights (a = -0.5) over the 4 x 4 texels around
// the sample point, each tap point-sampled and clamped to the game area.
// Registers: c0 (texture width, height), c1 ((game width - 1) / texture
// width, (game height - 1) / texture height), c2 to c17 the tap offsets
// (column / texture width, row / texture height) for rows -1..2 and columns
// -1..2, register 2 + 4 (row + 1) + (column + 1).
const std::string& BicubicShaderSource();

// The Catmull-Rom weights of the four taps at fraction t (0 <= t < 1); the
// presenter's tests compute their reference with the same weights.
void CatmullRomWeights(float t, float weights[4]);

}  // namespace kolm0
