/*
 * Turns one draw and the frame's parameters into device state. The option set built from both
 * picks the shader pair and then decides which registers and stages are filled. Vertex constants
 * are gathered in two buffers and uploaded together, followed by the pixel constants and at last
 * the textures. Register numbers here have to agree with those the shader programs read.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/render_param.h"
#include "engine3d/drawing/shader.h"
#include "engine3d/drawing/shader_param.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

constexpr int kVertexRegisters = 256;
// Bones take two registers each from here up, so at most (256 - 32) / 2 = 112 fit.
constexpr int kBoneRegister = 32;

// Appends the matrix transposed: one column a register.
void PutMatrix(float* registers, const math::Matrix& m) {
    // Matrices keep their translation in the fourth row, so m[3][0] lands in registers[3], the w
    // of the first register. Each register then yields one component as a dot product with the
    // position.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            registers[c * 4 + r] = m.m[r][c];
}

void PutVector(float* registers, float x, float y, float z, float w) {
    registers[0] = x;
    registers[1] = y;
    registers[2] = z;
    registers[3] = w;
}

math::Matrix Multiply(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    math::MatrixMultiply(a, b, &out);
    return out;
}

// Value k of the scene's light parameters; 0 past the end or without them.
struct LightValues {
    // Borrowed from the light list for the length of one Apply call.
    const std::vector<float>* values = nullptr;
    float operator()(std::size_t k) const {
        return values != nullptr && k < values->size() ? (*values)[k] : 0.0f;
    }
};

math::Vector3 Normalised(float x, float y, float z) {
    math::Vector3 v{x, y, z};
    math::Vec3NormalizeInPlace(&v);
    return v;
}

// The bone's matrix as a dual quaternion: the rotation, then half the
// translation (fourth row) times the rotation.
void PutDualQuaternion(float* registers, const math::Matrix& bone) {
    // Fills two registers. Without rotation q is (0, 0, 0, 1), and a translation of (2, 4, 6)
    // gives (1, 2, 3, 0) in the second. This form holds rotation and translation only, so a bone's
    // scale is not carried over.
    const math::Quaternion q = math::QuaternionFromMatrix(bone);
    const float tx = bone.m[3][0], ty = bone.m[3][1], tz = bone.m[3][2];
    PutVector(registers, q.x, q.y, q.z, q.w);
    PutVector(registers + 4, 0.5f * (tx * q.w + ty * q.z - tz * q.y), 0.5f * (-tx * q.z + ty * q.w + tz * q.x),
              0.5f * (tx * q.y - ty * q.x + tz * q.w), -0.5f * (tx * q.x + ty * q.y + tz * q.z));
}

}  // namespace

bool CRenderConfig::Apply(CShader* shader, const CDrawParam& draw, const CRenderParam& render) const {
    CShaderParam option;
    // The option set depends on whether the shader supports model 3.0, so the shader is tested for
    // null before it is asked.
    if (shader == nullptr ||
        !option.Build(draw, render, m_renderMode, m_bumpMode, shader->SupportsShaderModel30()))
        return false;
    if (!shader->SelectVertexShader(option.GetVertexKey()) || !shader->SelectPixelShader(option.GetPixelKey()))
        return false;
    IVertexShader* vertex = shader->GetVertexShader();
    IPixelShader* pixel = shader->GetPixelShader();
    IGraphEngine* engine = shader->GetEngine();

    const CLightParamList* lightList = render.GetLightParamList();
    const LightValues P{lightList != nullptr ? &lightList->Values() : nullptr};
    const math::Matrix& W = draw.m_world;
    // Vectors multiply from the left, so the order is world, view, projection.
    const math::Matrix WV = Multiply(W, render.m_view);
    const math::Matrix WVP = Multiply(WV, render.m_projection);

    // Vertex registers, all worked out before the first upload so that a
    // draw that fails uploads nothing.
    std::vector<float> transforms(16 * 4, 0.0f);
    // c0-c3 hold the world matrix, c4-c7 world-view, c8-c11 the full product and c12-c15 the
    // shadow matrix. Without shadows the last four are not uploaded.
    PutMatrix(&transforms[0], W);
    PutMatrix(&transforms[16], WV);
    PutMatrix(&transforms[32], WVP);
    int transformCount = 12;
    if (option.m_shadow) {
        // The list starts with three entries but is public, so it may have been emptied. Only the
        // first entry is used here.
        if (render.m_shadows.empty())
            return false;
        PutMatrix(&transforms[48], Multiply(W, render.m_shadows[0].m_shadowTexture));
        transformCount = 16;
    }

    std::vector<float> upper;  // c16 onwards
    // Register r onwards, grown to hold `count` registers from it.
    auto reg = [&upper](int r, int count = 1) {
        const std::size_t end = static_cast<std::size_t>(r - 16 + count) * 4;
        if (upper.size() < end)
            upper.resize(end, 0.0f);
        return &upper[static_cast<std::size_t>(r - 16) * 4];
    };
    PutVector(reg(16), draw.m_colorA[0], draw.m_colorA[1], draw.m_colorA[2], draw.m_colorAAlpha);
    PutVector(reg(17), draw.m_colorB[0], draw.m_colorB[1], draw.m_colorB[2], draw.m_colorB[3]);
    const bool litFog = option.m_lighting && option.m_fog;
    // The sky dome needs the eye position even when the lit fog below is off.
    if (litFog || option.m_skyDome)
        PutVector(reg(18), render.m_eye[0], render.m_eye[1], render.m_eye[2], 0.0f);
    if (litFog) {
        PutVector(reg(19), P(27), P(28), P(29), 0.0f);
        PutVector(reg(20), P(30), P(31), P(32), 0.0f);
        // c21 carries the reciprocal of value 23, with 0 standing in when that value is 0.
        PutVector(reg(21), P(20), P(21), P(22), P(23) != 0.0f ? 1.0f / P(23) : 0.0f);
        const math::Vector3 sun = Normalised(P(24), P(25), P(26));
        PutVector(reg(22), sun.x, sun.y, sun.z, 0.0f);
        const float g = P(22);
        // With g = 0.5 the last three values are -1, 1.25 and value 21 times 0.785398 * 0.25.
        PutVector(reg(23), P(20) * 3.0f * 3.141592f * 0.0625f, g * -2.0f, g * g + 1.0f,
                  P(21) * 0.785398f * (1.0f - g) * (1.0f - g));
        const float sum = P(20) + P(21);
        PutVector(reg(24), sum != 0.0f ? 1.0f / sum : 0.0f, -sum, 0.0f, 0.0f);
    }
    if (option.m_texture && !option.m_environmentMapping)
        PutVector(reg(25), draw.m_uvScrollU, draw.m_uvScrollV, 0.0f, 0.0f);
    if (option.m_softFogEdge) {
        const int w = render.m_screenDepthWidth, h = render.m_screenDepthHeight;
        // Takes clip space to texture coordinates: x from -1..1 to 0..1, y the same but flipped,
        // plus half a texel. At a width of 800, x = -1 becomes 0.000625. The offsets sit in the
        // fourth row, so they are scaled by w and still hold after the divide.
        const math::Matrix screen{{{0.5f, 0.0f, 0.0f, 0.0f},
                                   {0.0f, -0.5f, 0.0f, 0.0f},
                                   {0.0f, 0.0f, 1.0f, 0.0f},
                                   {0.5f + (w != 0 ? 0.5f / static_cast<float>(w) : 0.0f),
                                    0.5f + (h != 0 ? 0.5f / static_cast<float>(h) : 0.0f), 0.0f, 1.0f}}};
        PutMatrix(reg(26, 4), Multiply(WVP, screen));
    }
    if (option.m_edge)
        PutVector(reg(30), render.m_edgeValue1, render.m_far, render.m_edgeValue2, 0.0f);
    // Skinning without a palette is no failure: the draw goes on and no bone registers are
    // written.
    if (option.m_skinning && draw.m_boneIndexList != nullptr && !draw.m_boneIndexList->empty()) {
        const std::vector<int>& palette = *draw.m_boneIndexList;
        // Each entry must name one of the bone matrices, and the palette must
        // fit in the registers.
        if (kBoneRegister + 2 * static_cast<int>(palette.size()) > kVertexRegisters)
            return false;
        for (std::size_t slot = 0; slot < palette.size(); ++slot) {
            const int bone = palette[slot];
            if (draw.m_boneMatrices == nullptr || bone < 0 ||
                static_cast<std::size_t>(bone) >= draw.m_boneMatrices->size())
                return false;
            // The register follows the slot in the palette, not the bone's own number: slot 3 goes
            // to c38 and c39, whichever bone it names.
            PutDualQuaternion(reg(kBoneRegister + 2 * static_cast<int>(slot), 2), (*draw.m_boneMatrices)[bone]);
        }
    }
    // The second upload runs from c16 to the highest register asked for above, which is at least
    // c17.
    if (!vertex->SetConstantArray(0, transforms.data(), transformCount) ||
        !vertex->SetConstantArray(16, upper.data(), static_cast<int>(upper.size() / 4)))
        return false;

    // Pixel registers: c0-c7 in one upload, then what the options read.
    float lower[8 * 4];
    const math::Vector3 light = Normalised(P(8), P(9), P(10));
    // The light direction is negated after it is normalised.
    PutVector(&lower[0], -light.x, -light.y, -light.z, 0.0f);
    PutVector(&lower[4], P(11), P(12), P(13), 0.0f);
    PutVector(&lower[8], P(14), P(15), P(16), 0.0f);
    PutVector(&lower[12], P(17), P(18), P(19), 0.0f);
    PutVector(&lower[16], P(0), P(1), P(2), P(3));
    // Strengths are multiplied in beforehand. Values 3 to 7 of 2, 0.5, 2, 3 and 4 give (1, 6, 8,
    // 0.75); a zero value 7 makes the last one 0.
    PutVector(&lower[20], P(4) * P(3), P(6) * P(5), P(7) * P(5), P(7) != 0.0f ? P(6) / P(7) : 0.0f);
    PutVector(&lower[24], render.m_eye[0], render.m_eye[1], render.m_eye[2], render.m_far);
    PutVector(&lower[28], draw.m_textureFactor1, draw.m_textureFactor2, draw.m_lappingTextureFactor1,
              draw.m_lappingTextureFactor2);
    if (!pixel->SetConstantArray(0, lower, 8))
        return false;
    // Bump scales and greyscale share c8, so either option uploads the whole register.
    if ((option.m_bumpMode > 0 || option.m_grayscale) &&
        !pixel->SetConstantVector(8, draw.m_bumpScale1, draw.m_bumpScale2, draw.m_grayscale, 0.0f))
        return false;
    if (option.m_shadow && !pixel->SetConstantVector(9, render.m_shadowValue, 0.0f, 0.0f, 0.0f))
        return false;
    // The power goes up as a fraction of the shader's exponent scale: 50 with a scale of 200 gives
    // 0.25.
    if (option.m_specular &&
        !pixel->SetConstantVector(10, draw.m_specularColor[0], draw.m_specularColor[1], draw.m_specularColor[2],
                                  draw.m_specularPower / shader->m_specularExponentScale))
        return false;
    if (option.m_softFogEdge && !pixel->SetConstantVector(11, render.m_softFogEdgeDistance,
                                                          1.0f / render.m_softFogEdgeDistance, 0.0f, 0.0f))
        return false;
    if (option.m_edge &&
        !pixel->SetConstantVector(12, render.m_edgeColour[0], render.m_edgeColour[1], render.m_edgeColour[2], 0.0f))
        return false;

    // Texture stages; stage 5 (the shadow map) is the view's for the pass.
    const std::pair<ITexture*, int> stages[] = {{draw.m_baseTexture, 0},     {draw.m_lightMapTexture, 1},
                                                {draw.m_normalMap, 2},       {draw.m_lappingTexture1, 3},
                                                {draw.m_lappingTexture2, 4}, {shader->m_specularTable.m_texture, 7}};
    // A missing texture is no failure; its stage simply keeps what was bound before.
    for (const auto& [texture, stage] : stages)
        if (texture != nullptr && !texture->SetToStage(stage))
            return false;
    // The screen depth is a render texture, so it cannot join the list above. The engine is needed
    // only here, which is why it is not tested earlier.
    if (option.m_softFogEdge) {
        if (render.m_screenDepth == nullptr || engine == nullptr || !engine->SetSamplerFilter(6, 0, false) ||
            !engine->SetTextureClamp(6, true) || !render.m_screenDepth->SetToStage(6))
            return false;
    }
    return true;
}

}  // namespace sealengine
