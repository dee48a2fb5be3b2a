/*
 * Turns the state of one draw into the bits of a shader key, and a key back into the constants
 * placed before the shader source. Build settles the options, GetOptionBits packs them, and
 * Prelude unpacks them through the option table. The shifts used for packing must therefore match
 * that table, or a shader is built with other options than the draw asked for.
 */
#include "engine3d/drawing/shader_param.h"

#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/render_param.h"
#include "foundation/contracts/device_object_interfaces.h"

namespace sealengine {

namespace shaderkey {

int OptionValue(std::uint32_t key, const Option& option) {
    // Moves the field down to bit 0 and masks it to its width: for nBumpMode (shift 17, 2 bits),
    // key 0x00040000 gives 2.
    const int value = static_cast<int>((key >> option.shift) & ((1u << option.bits) - 1));
    // Bit 3 is the shader model, written as a version number rather than as 0 or 1.
    if (option.shift == 3)
        return value != 0 ? 30 : 20;
    return value;
}

std::string Prelude(std::uint32_t key) {
    std::string text;
    for (const Option& option : kPreludeOrder)
        text += "const int " + std::string(option.name) + " = " + std::to_string(OptionValue(key, option)) + ";\n";
    // Repeated as a macro because the GLSL preprocessor cannot test a const int.
    if (((key >> 16) & 1) != 0)
        text += "#define SOFTFOGEDGE\n";
    return text;
}

}  // namespace shaderkey

bool CShaderParam::Build(const CDrawParam& draw, const CRenderParam& render, int renderMode, int bumpSetting,
                         bool shaderModel30Supported) {
    m_shadow = render.m_shadowsOn && draw.m_receivesShadow;
    m_bumpMode = 0;
    if (draw.m_bumpMapping) {
        m_bumpMode = bumpSetting;
        // Parallax and relief read the height from the normal map's alpha.
        if ((bumpSetting == 2 || bumpSetting == 3) && draw.m_normalMap != nullptr && !draw.m_normalMap->HasAlpha())
            m_bumpMode = 1;
    }
    m_fog = render.m_fogLevel > 0;
    m_lightMap = render.m_lightMapLevel > 0 && draw.m_lightMapTexture != nullptr;
    m_depthOutput = draw.m_depthOutput;
    m_lighting = render.m_lightingLevel > 0 && draw.m_lit;
    m_softFogEdge = render.m_softFogEdgeLevel > 0 && render.m_softFogEdgeDistance != 0.0f && draw.m_softFogEdge;
    const bool lap1 = draw.m_lappingTexture1 != nullptr, lap2 = draw.m_lappingTexture2 != nullptr;
    // 0 is no lapping texture, 1 the first alone, 2 both, 3 the second alone, which fills the
    // two-bit field.
    m_textureLapping = lap1 && lap2 ? 2 : lap1 ? 1 : lap2 ? 3 : 0;
    m_texture = draw.m_baseTexture != nullptr;
    m_debugDisplay = render.m_debugDisplay;
    m_skinning = draw.m_skinned;
    m_environmentMapping = draw.m_environmentMapping;
    m_specular = render.m_specularLevel > 0 && draw.m_specularPower > 0.0f;
    m_skyDome = draw.m_skyDome;
    m_depthOffset = draw.m_depthOffset;
    m_grayscale = draw.m_grayscale > 0.0f;
    m_edge = render.m_edge && draw.m_edge;

    // From here on order matters: these overrides clear lighting and texture, and the two blocks
    // further down then clear what depends on them. A sky dome with fog and a light map loses the
    // fog through lighting and the light map through texture.
    if (m_skyDome)
        m_lighting = m_texture = false;
    if (m_softFogEdge)
        m_bumpMode = 0;
    if (m_edge)
        m_lighting = m_texture = false;
    if (m_debugDisplay == 2) {
        m_bumpMode = 0;
        m_fog = m_texture = m_softFogEdge = false;
    }
    if (m_debugDisplay == 3)
        m_fog = m_lightMap = m_environmentMapping = m_softFogEdge = false;
    if (!m_lighting) {
        m_fog = m_specular = false;
        m_bumpMode = 0;
    }
    if (!m_texture) {
        m_lightMap = m_environmentMapping = false;
        m_textureLapping = 0;
        m_bumpMode = 0;
    }

    if (renderMode != 2 && renderMode != 3)
        return false;
    // Tested after the overrides, so an option they cleared does not ask for model 3.0. Bump
    // mapping survives the fallback, while specular and the soft fog edge are dropped; with only
    // specular on and no support, bits 3 and 22 both stay clear.
    if (shaderModel30Supported && (m_bumpMode > 0 || m_specular || m_softFogEdge)) {
        m_shaderModel = 30;
    } else {
        // Stored as 0: the key's shader-model bit stays clear.
        m_shaderModel = 0;
        m_specular = m_softFogEdge = false;
    }
    return true;
}

std::uint32_t CShaderParam::GetOptionBits() const {
    auto bit = [](bool on, int shift) { return on ? 1u << shift : 0u; };
    // The mask keeps a value too large for its field from spilling into the neighbouring options.
    auto field = [](int value, int shift, int bits) {
        return (static_cast<std::uint32_t>(value) & ((1u << bits) - 1)) << shift;
    };
    // Bits 0 to 2 stay clear, so adding 3 or 7 for the keys cannot carry. Texture, lighting and
    // fog give 0x10 + 0x80 + 0x2000 = 0x2090, hence vertex key 0x2093 and pixel key 0x2097.
    return bit(m_shaderModel == 30, 3) | bit(m_texture, 4) | field(m_textureLapping, 5, 2) | bit(m_lighting, 7) |
           bit(m_environmentMapping, 8) | bit(m_depthOutput, 9) | field(m_debugDisplay, 10, 2) |
           bit(m_lightMap, 12) | bit(m_fog, 13) | bit(m_skinning, 14) | bit(m_skyDome, 15) |
           bit(m_softFogEdge, 16) | field(m_bumpMode, 17, 2) | bit(m_depthOffset, 19) | bit(m_shadow, 20) |
           bit(m_grayscale, 21) | bit(m_specular, 22) | bit(m_edge, 23);
}

}  // namespace sealengine
