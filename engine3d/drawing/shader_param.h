#pragma once

#include <cstdint>
#include <string>

namespace sealengine {

class CDrawParam;
class CRenderParam;

// Shader keys. Bits 0-1: kind (1 filter, 2 shadow map, 3 material); bit 2:
// pixel shader; bit 3: shader model 3.0. A material key carries the options
// below; the vertex and pixel key of one draw differ only in bit 2.
namespace shaderkey {
inline constexpr std::uint32_t kKindMask = 0x3;
inline constexpr std::uint32_t kKindFilter = 1;
inline constexpr std::uint32_t kKindShadowMap = 2;
inline constexpr std::uint32_t kKindMaterial = 3;
inline constexpr std::uint32_t kPixel = 0x4;
inline constexpr std::uint32_t kShaderModel30 = 0x8;

// One option of a material key: its prelude name, first bit and width.
struct Option {
    const char* name;
    int shift;
    int bits;
};
// The options in prelude order (nShaderModel first, decoded as 20 or 30).
inline constexpr Option kPreludeOrder[] = {
    {"nShaderModel", 3, 1},    {"nShadowMode", 20, 1},    {"nBumpMode", 17, 2},      {"nSpecularMode", 22, 1},
    {"nFog", 13, 1},           {"nLightMap", 12, 1},      {"nZ", 9, 1},              {"nLighting", 7, 1},
    {"nSoftFogEdge", 16, 1},   {"TextureLapping", 5, 2},  {"nTexture", 4, 1},        {"nDebug", 10, 2},
    {"nVertexOperation", 14, 1}, {"nEnvMapping", 8, 1},   {"SkyDome", 15, 1},        {"ZOffset", 19, 1},
    {"Grayscale", 21, 1},      {"Edge", 23, 1},
};

// The value the prelude gives an option of the key.
int OptionValue(std::uint32_t key, const Option& option);
// The key's prelude: one "const int <name> = <value>;" line per option in
// prelude order, then "#define SOFTFOGEDGE" when nSoftFogEdge is 1.
std::string Prelude(std::uint32_t key);
}  // namespace shaderkey

// The option set of one draw, derived from the draw parameters and the
// renderer's parameters and configuration.
class CShaderParam {
public:
    CShaderParam() = default;
    virtual ~CShaderParam() = default;

    // Fills the options (see the overrides in the source). False, with the
    // options as far as they were built, when the render mode is not 2 or 3.
    bool Build(const CDrawParam& draw, const CRenderParam& render, int renderMode, int bumpSetting,
               bool shaderModel30Supported);
    // The option bits of a material key, kind and pixel bits clear.
    std::uint32_t GetOptionBits() const;
    std::uint32_t GetVertexKey() const { return GetOptionBits() + 3; }
    std::uint32_t GetPixelKey() const { return GetOptionBits() + 7; }

    int m_shaderModel = 20;  // 20, 30, or 0 meaning 2.0
    bool m_shadow = false;
    int m_bumpMode = 0;
    bool m_fog = false;
    bool m_lightMap = false;
    bool m_depthOutput = false;
    bool m_lighting = false;
    bool m_softFogEdge = false;
    int m_textureLapping = 0;
    bool m_texture = false;
    int m_debugDisplay = 0;
    bool m_skinning = false;
    bool m_environmentMapping = false;
    bool m_specular = false;
    bool m_skyDome = false;
    bool m_depthOffset = false;
    bool m_grayscale = false;
    bool m_edge = false;
};

}  // namespace sealengine
