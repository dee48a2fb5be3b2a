#pragma once

#include <string>

// GLSL texts of the OpenGL device: the preludes and entry points wrapped
// around shader "byte code", and the fixed-function emulation program.
namespace platform::gpu::glsl {

// Attribute locations of the vertex element usages.
inline constexpr int kLocPosition = 0;
inline constexpr int kLocNormal = 1;
inline constexpr int kLocTangent = 2;
inline constexpr int kLocColor0 = 3;
inline constexpr int kLocColor1 = 4;
inline constexpr int kLocBlendIndices = 5;
inline constexpr int kLocBlendWeight = 6;
inline constexpr int kLocTexCoord0 = 7;  // up to 8 sets
inline constexpr int kMaxTexCoords = 8;
inline constexpr int kLocBinormal = 15;
inline constexpr int kAttributeCount = 16;

inline constexpr int kVertexRegisters = 256;
inline constexpr int kPixelRegisters = 224;
inline constexpr int kSamplers = 8;

// Full vertex and pixel stage texts for a program body written against the
// prelude: a vertex body defines `vec4 VertexMain()`, a pixel body
// `vec4 PixelMain()`.
std::string VertexStage(const std::string& body);
// alphaTest false: a stage for draws with the alpha test off, without it.
std::string PixelStage(const std::string& body, bool alphaTest = true);

// Bodies of the fixed-function emulation. The pixel body is made for one
// stage table: per stage (operation, argument 1, argument 2) of colour and
// of alpha, and whether a texture is bound (0 none, 1 bound, 2 bound and
// point-sampled without mipmaps). Each stage's result is clamped to
// [0, 1] before the next stage reads it; the last stage's only when
// clampLast is set: a target of fixed-point bytes clamps what it stores (and
// what it blends) itself, a float target does not.
const char* FixedVertexBody();
std::string FixedPixelBody(const int colourOps[9], const int alphaOps[9], const int textureBound[3],
                           bool clampLast);

}  // namespace platform::gpu::glsl
