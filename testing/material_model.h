#pragma once

// CPU models of what the material programs (engine3d/drawing/shaders/) compute, for
// tests that compare rendered pixels with them.
namespace testsupport {

struct MaterialRgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// The unlit material colour: C = base texel × vertex colour (alpha also ×
// colour A's alpha), then C.rgb × colour A + colour B. Channels 0 to 1,
// clamped as a target stores them.
inline MaterialRgba UnlitMaterialColour(const MaterialRgba& texel, const MaterialRgba& vertex,
                                        const float colourA[3], float alphaA, const float colourB[3]) {
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; };
    MaterialRgba out;
    out.r = clamp01(texel.r * vertex.r * colourA[0] + colourB[0]);
    out.g = clamp01(texel.g * vertex.g * colourA[1] + colourB[1]);
    out.b = clamp01(texel.b * vertex.b * colourA[2] + colourB[2]);
    out.a = clamp01(texel.a * vertex.a * alphaA);
    return out;
}

}  // namespace testsupport
