#pragma once

#include <cstdint>
#include <optional>

// A CPU model of what one sprite pixel becomes: the sprite pixel program for
// a SetSpriteShader call, the blend type that call chooses and the blend
// factors of that type over the target pixel. Read-back tests compare the
// device's pixels with it (within ±1 per byte).
namespace testsupport {

// The 14 arguments of SetSpriteShader, in order.
struct SpriteShaderArgs {
    bool transformed = false;
    int drawType = 0;
    bool textureAlpha = false;
    std::uint32_t multiplyColour = 0xFFFFFFFFu;  // 0xAARRGGBB
    std::uint32_t addColour = 0;                 // 0x00RRGGBB, top byte ignored
    bool clipped = false;
    float clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    float clipTextureWidth = 1, clipTextureHeight = 1;
    int screenWidth = 0, screenHeight = 0;
};

// A pixel as a target holds it: bytes blue, green, red, alpha.
struct Pixel {
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// The pixel program's output before blending, each component 0 to 1.
struct ShaderColour {
    float r = 0, g = 0, b = 0, a = 0;
};

// The pixel key the call selects (0 to 127 for draw types 0 to 3).
std::uint32_t SpritePixelKey(const SpriteShaderArgs& args);
// The blend type the call sets, or nullopt when the draw type is not 0 to 3.
std::optional<int> SpriteBlendType(const SpriteShaderArgs& args);

// The pixel program for the pixel at screen position (x, y): `texel` is the
// sprite texture sampled there, `clipperAlpha` the clipper texture's alpha
// sampled there (used by clipped calls only). nullopt when the pixel is
// discarded (outside the clip rectangle). The output is clamped to 0 to 1, as
// the target stores it.
std::optional<ShaderColour> SpritePixelProgram(const SpriteShaderArgs& args, Pixel texel,
                                               std::uint8_t clipperAlpha, int x, int y);

// Blend types 0 to 7 (source and destination factors on all four channels)
// of a source colour over a target pixel; the target pixel for another type.
Pixel BlendPixel(int blendType, const ShaderColour& source, Pixel target);

// The target pixel after drawing the sprite pixel over `background`.
Pixel ExpectedSpritePixel(const SpriteShaderArgs& args, Pixel texel, std::uint8_t clipperAlpha,
                          Pixel background, int x, int y);

}  // namespace testsupport
