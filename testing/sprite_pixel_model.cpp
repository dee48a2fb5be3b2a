/*
 * Computes on the CPU the bytes a target pixel holds after one sprite pixel is drawn over it. The
 * shader arguments pick a blend type, the pixel program turns the texel into a colour with
 * components from 0 to 1, and the blend step combines that colour with the target and rounds back
 * to bytes. The functions keep no state, so a caller models overlapping sprites by passing each
 * result in as the next background.
 */
#include "testing/sprite_pixel_model.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

struct Flags {
    bool tinted, translucent, added;
};

// A flag is set only where the colour would change the result: multiply 0xFFFFFFFF sets neither
// tinted nor translucent, and 0x80FFFFFF sets translucent alone.
Flags FlagsOf(const SpriteShaderArgs& args) {
    std::uint32_t m = args.multiplyColour;
    return {(m & 0x00FFFFFFu) != 0x00FFFFFFu, (m >> 24) != 0xFF, (args.addColour & 0x00FFFFFFu) != 0};
}

float Byte(std::uint32_t colour, int shift) {
    return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Additive blends can exceed 1, so the clamp must come before the cast to a byte. Halves round up:
// 0.5 gives 127.5 and then 128.
std::uint8_t ToByte(float value) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(value) * 255.0f));
}

float Unit(std::uint8_t value) {
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

// The draw type fills the low two bits and each flag has a bit of its own, so keys are distinct
// only for draw types 0 to 3. Draw type 1 with texture alpha and a tint gives 1 + 8 + 32 = 41.
std::uint32_t SpritePixelKey(const SpriteShaderArgs& args) {
    Flags flags = FlagsOf(args);
    return static_cast<std::uint32_t>(args.drawType) + 4u * flags.translucent + 8u * args.textureAlpha +
           16u * flags.added + 32u * flags.tinted + 64u * args.clipped;
}

// Draw types 0 and 1 switch to a source-alpha blend once alpha matters. Types 2 and 3 keep one
// blend type, whose factors ignore source alpha, so SpritePixelProgram works alpha into their
// colour instead.
std::optional<int> SpriteBlendType(const SpriteShaderArgs& args) {
    bool blended = args.textureAlpha || FlagsOf(args).translucent || args.clipped;
    switch (args.drawType) {
        case 0:
            return blended ? 1 : 0;
        case 1:
            return blended ? 3 : 2;
        case 2:
            return 5;
        case 3:
            return 4;
        default:
            return std::nullopt;
    }
}

std::optional<ShaderColour> SpritePixelProgram(const SpriteShaderArgs& args, Pixel texel,
                                               std::uint8_t clipperAlpha, int x, int y) {
    Flags flags = FlagsOf(args);
    float clipper = 1.0f;
    if (args.clipped) {
        auto fx = static_cast<float>(x);
        auto fy = static_cast<float>(y);
        // The right and bottom edges are exclusive: clipLeft 10 and clipRight 20 keep x from 10 to
        // 19.
        if (fx < args.clipLeft || fx >= args.clipRight || fy < args.clipTop || fy >= args.clipBottom)
            return std::nullopt;
        clipper = Unit(clipperAlpha);
    }
    // Register 0 is the multiply colour, register 1 the add colour, per byte / 255.
    float r = Unit(texel.r), g = Unit(texel.g), b = Unit(texel.b);
    if (flags.tinted) {
        r *= Byte(args.multiplyColour, 16);
        g *= Byte(args.multiplyColour, 8);
        b *= Byte(args.multiplyColour, 0);
    }
    // The add colour comes after the multiply, so it is not tinted. The sum may pass 1 and is
    // clamped only at the end: 1.5 at alpha 0.5 in draw type 3 gives 0.75, where an earlier clamp
    // would give 0.5.
    if (flags.added) {
        r += Byte(args.addColour, 16);
        g += Byte(args.addColour, 8);
        b += Byte(args.addColour, 0);
    }
    float a = (args.textureAlpha || !(flags.translucent || args.clipped)) ? Unit(texel.a) : 1.0f;
    if (flags.translucent)
        a *= Byte(args.multiplyColour, 24);
    if (args.clipped)
        a *= clipper;
    if (flags.translucent || args.textureAlpha) {
        if (args.drawType == 2) {
            // Fades the colour towards white, which leaves the target unchanged under ZERO,
            // SRCCOLOR: 0.2 at alpha 0.5 becomes 0.6.
            r = a * (r - 1) + 1;
            g = a * (g - 1) + 1;
            b = a * (b - 1) + 1;
        } else if (args.drawType == 3) {
            // Fades towards black, the colour that adds nothing under INVDESTCOLOR, ONE.
            r *= a;
            g *= a;
            b *= a;
        }
    }
    return ShaderColour{Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a)};
}

Pixel BlendPixel(int blendType, const ShaderColour& s, Pixel target) {
    const float d[4] = {Unit(target.r), Unit(target.g), Unit(target.b), Unit(target.a)};
    const float src[4] = {s.r, s.g, s.b, s.a};
    float out[4];
    for (int i = 0; i < 4; ++i) {
        switch (blendType) {
            case 0:  // ONE, ZERO
                out[i] = src[i];
                break;
            case 1:  // SRCALPHA, INVSRCALPHA
                out[i] = src[i] * s.a + d[i] * (1 - s.a);
                break;
            case 2:  // ONE, ONE
                out[i] = src[i] + d[i];
                break;
            case 3:  // SRCALPHA, ONE
                out[i] = src[i] * s.a + d[i];
                break;
            case 4:  // INVDESTCOLOR, ONE
                out[i] = src[i] * (1 - d[i]) + d[i];
                break;
            case 5:  // ZERO, SRCCOLOR
                out[i] = d[i] * src[i];
                break;
            case 6:  // ZERO, INVSRCCOLOR
                out[i] = d[i] * (1 - src[i]);
                break;
            case 7:  // INVSRCALPHA, ZERO
                out[i] = src[i] * (1 - s.a);
                break;
            default:
                return target;
        }
    }
    // Pixel lists blue first while out starts with red, hence the swapped indices.
    return Pixel{ToByte(out[2]), ToByte(out[1]), ToByte(out[0]), ToByte(out[3])};
}

Pixel ExpectedSpritePixel(const SpriteShaderArgs& args, Pixel texel, std::uint8_t clipperAlpha,
                          Pixel background, int x, int y) {
    std::optional<int> blendType = SpriteBlendType(args);
    if (!blendType)
        return background;
    std::optional<ShaderColour> colour = SpritePixelProgram(args, texel, clipperAlpha, x, y);
    if (!colour)
        return background;
    return BlendPixel(*blendType, *colour, background);
}

}  // namespace testsupport
