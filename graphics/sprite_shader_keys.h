#pragma once

#include <cstdint>

// Keys of the built-in sprite shader archive. Pixel keys 0 to 127 are the
// draw type (0 to 3) plus one bit per flag; vertex keys are 128 plus one bit
// each for transformed and clipped. The packing step and the shader selection
// both read them from here.
namespace graphengine {

inline constexpr std::uint32_t kSpritePixelDrawTypeMask = 3;
inline constexpr std::uint32_t kSpritePixelTranslucent = 4;
inline constexpr std::uint32_t kSpritePixelTextureAlpha = 8;
inline constexpr std::uint32_t kSpritePixelAdded = 16;
inline constexpr std::uint32_t kSpritePixelTinted = 32;
inline constexpr std::uint32_t kSpritePixelClipped = 64;
inline constexpr std::uint32_t kSpritePixelKeyCount = 128;

inline constexpr std::uint32_t kSpriteVertexKeyBase = 128;
inline constexpr std::uint32_t kSpriteVertexTransformed = 1;
inline constexpr std::uint32_t kSpriteVertexClipped = 2;
inline constexpr std::uint32_t kSpriteVertexKeyCount = 4;

inline constexpr std::uint32_t kSpriteShaderCount = kSpritePixelKeyCount + kSpriteVertexKeyCount;

// The built-in archive's resource.
inline constexpr char kSpriteShaderResourceType[] = "SLK";
inline constexpr int kSpriteShaderResourceId = 143;

}  // namespace graphengine
