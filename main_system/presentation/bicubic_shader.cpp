/*
 * Provides the bicubic stretch filter twice: as shader text for drawing and as a plain function
 * for computing the same weights outside the shader. The four formulas appear in both, so a change
 * to one must be made in the other.
 */
#include "main_system/presentation/bicubic_shader.h"

namespace kolm0 {

const std::string& BicubicShaderSource() {
    static const std::string kSource = R"(vec4 PixelMain() {
    vec2 position = vr_T0.xy * vr_c[0].xy - 0.5;
    vec2 base = floor(position);
    vec2 t = position - base;
    vec2 centre = (base + 0.5) / vr_c[0].xy;
    vec2 w[4];
    w[0] = t * (-0.5 + t * (1.0 - 0.5 * t));
    w[1] = 1.0 + t * t * (-2.5 + 1.5 * t);
    w[2] = t * (0.5 + t * (2.0 - 1.5 * t));
    w[3] = t * t * (-0.5 + 0.5 * t);
    // One texel's step (c12 holds the tap one right and one down); the
    // other taps are whole multiples of it. Sizes are powers of two, so the
    // products equal the constants c2 to c17 exactly, without reading them
    // tap by tap, which costs the software rasteriser as much as the taps.
    vec2 texel = vr_c[12].xy;
    vec2 last = vr_c[1].xy;
    vec4 sum = vec4(0.0);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            vec2 uv = clamp(centre + vec2(column - 1, row - 1) * texel, vec2(0.0), last);
            sum += texture(vr_s0, uv) * (w[column].x * w[row].y);
        }
    }
    return clamp(sum, 0.0, 1.0);
}
)";
    return kSource;
}

// The weights add up to 1, so flat areas keep their brightness. At t = 0 they are 0, 1, 0, 0, the
// texel itself; at t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
void CatmullRomWeights(float t, float weights[4]) {
    weights[0] = t * (-0.5f + t * (1.0f - 0.5f * t));
    weights[1] = 1.0f + t * t * (-2.5f + 1.5f * t);
    weights[2] = t * (0.5f + t * (2.0f - 1.5f * t));
    weights[3] = t * t * (-0.5f + 0.5f * t);
}

}  // namespace kolm0
