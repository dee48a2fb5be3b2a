/*
 * Renders shadow casters as seen from the light into a texture, blurs it, and computes the
 * matrices that take world positions to shadow texture coordinates. CSplitShadowMap holds the
 * frame's camera and light data, copies it into a map and has that map fitted to the scene's
 * spheres or to a camera slice. A frame runs Prepare, BeginMap, then SetCasterTransform with a
 * draw for each caster, and End on the map, which also runs the blur. Fitting has to precede the
 * casters, because their transforms use the fitted light matrix.
 */
#include "engine3d/drawing/shadow_map.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

math::Matrix Mul(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    math::MatrixMultiply(a, b, &out);
    return out;
}

// Unit length, a zero vector left unchanged.
math::Vector3 Unit(math::Vector3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l == 0.0f)
        return v;
    return {v.x / l, v.y / l, v.z / l};
}

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// p × M, divided by w when w is neither 0 nor 1.
math::Vector3 Transform(const math::Matrix& m, float x, float y, float z) {
    // The point is taken as (x, y, z, 1), so row 3 of the matrix adds the translation.
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
    if (out[3] != 0.0f && out[3] != 1.0f)
        return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    return {out[0], out[1], out[2]};
}

math::Matrix Scale(float x, float y, float z) {
    return math::Matrix{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

// The up direction of the light's view: the camera direction with its part
// along the light removed.
math::Vector3 LightUp(const math::Vector3& light, const math::Vector3& camera) {
    // Two cross products remove the part along the light: light (0, -1, 0) and camera (0, 0, 1)
    // give side (1, 0, 0) and up (0, 0, 1). For parallel directions side is zero, Unit leaves it
    // so, and up is zero too.
    const math::Vector3 side = Unit(Cross(camera, light));
    return Unit(Cross(light, side));
}

// The bone's matrix as a dual quaternion, as the material program reads it.
void PutDualQuaternion(float* registers, const math::Matrix& bone) {
    // The first four values are the rotation, the last four half the translation times the
    // rotation. A pure translation (2, 4, 6) has the rotation (0, 0, 0, 1) and so gives (1, 2, 3,
    // 0) as its second half. Only rotation and translation fit in this form.
    const math::Quaternion q = math::QuaternionFromMatrix(bone);
    const float tx = bone.m[3][0], ty = bone.m[3][1], tz = bone.m[3][2];
    const float values[8] = {q.x,
                             q.y,
                             q.z,
                             q.w,
                             0.5f * (tx * q.w + ty * q.z - tz * q.y),
                             0.5f * (-tx * q.z + ty * q.w + tz * q.x),
                             0.5f * (tx * q.y - ty * q.x + tz * q.w),
                             -0.5f * (tx * q.x + ty * q.y + tz * q.z)};
    std::memcpy(registers, values, sizeof values);
}

template <class T>
void ReleaseObject(T*& object) {
    // Taking the pointer by reference lets it be nulled, so releasing the same member twice does
    // nothing the second time.
    if (object)
        object->Release();
    object = nullptr;
}

}  // namespace

CShadowMap::CShadowMap(IGraphEngine* engine) : m_engine(engine) {}

CShadowMap::~CShadowMap() {
    Release();
}

void CShadowMap::Release() {
    // A map released between Begin and End must close its render pass while the texture still
    // exists.
    if (m_rendering && m_shadowTexture)
        m_shadowTexture->EndRender();
    m_rendering = false;
    // This is a second pointer to one of the two vertex shaders released below, so it is cleared
    // without a Release of its own.
    m_currentVertexShader = nullptr;
    m_blur.Release();
    ReleaseObject(m_shadowTexture);
    ReleaseObject(m_discVertices);
    ReleaseObject(m_discIndices);
    ReleaseObject(m_viewport);
    ReleaseObject(m_staticVertexShader);
    ReleaseObject(m_skinnedVertexShader);
    ReleaseObject(m_pixelShader);
    m_debugSprite.Release();
    m_sizeShift = 0;
    m_created = false;
}

std::vector<float> CShadowMap::DiscVertices() {
    std::vector<float> v;
    for (int i = 0; i < kDiscSegments; ++i) {
        // The disc is a unit circle in the plane y = 0, starting on +z: segment 8 of 32 is at 90
        // degrees, the point (1, 0, 0). The centre is appended last, as vertex 32.
        const double theta = i * 360.0 / kDiscSegments * 3.14159265358979323846 / 180.0;
        v.push_back(static_cast<float>(std::sin(theta)));
        v.push_back(0.0f);
        v.push_back(static_cast<float>(std::cos(theta)));
    }
    v.insert(v.end(), {0.0f, 0.0f, 0.0f});
    return v;
}

std::vector<unsigned short> CShadowMap::DiscIndices() {
    std::vector<unsigned short> indices;
    for (int i = 0; i < kDiscSegments; ++i) {
        indices.push_back(static_cast<unsigned short>(i));
        // The modulo closes the circle: the last triangle is 31, 0, 32.
        indices.push_back(static_cast<unsigned short>((i + 1) % kDiscSegments));
        indices.push_back(static_cast<unsigned short>(kDiscSegments));
    }
    return indices;
}

bool CShadowMap::WriteDisc() {
    // Needs both buffers already created at the sizes set in Create. A failed lock or unlock ends
    // the write with false, so the indices are not touched when the vertices fail.
    const std::vector<float> vertices = DiscVertices();
    void* bytes = m_discVertices->Lock();
    if (!bytes)
        return false;
    std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(float));
    if (!m_discVertices->Unlock())
        return false;
    const std::vector<unsigned short> indices = DiscIndices();
    bytes = m_discIndices->Lock();
    if (!bytes)
        return false;
    std::memcpy(bytes, indices.data(), indices.size() * sizeof(unsigned short));
    return m_discIndices->Unlock();
}

bool CShadowMap::Create(int sizeShift) {
    // Starting from the empty state lets Create be called again with another size. The shader
    // manager pointer survives Release and is used further down.
    Release();
    // The shift is taken modulo 32 as a bit count (a negative shift too).
    const int size = 4096 >> (sizeShift & 31);
    // A shift of 2 gives 1024. A shift of 13 gives 0, which becomes 1, and -1 counts as 31 and
    // ends at 1 as well.
    m_width = m_height = size > 0 ? size : 1;
    m_sizeShift = sizeShift;

    const std::string bufferFailure = common::SJ("シャドウマップ用バッファの作成に失敗しました");
    m_shadowTexture = m_engine->CreateRenderTexture();
    if (!m_shadowTexture || !m_shadowTexture->Create(m_width, m_height, 1, kFormatRG16F, 0, true)) {
        ReleaseObject(m_shadowTexture);
        return ReportEngineError("%s", bufferFailure.c_str());
    }
    m_blur.m_shaderManager = m_shaderManager;
    if (!m_blur.Create(kFormatRG16F, m_width, m_height, 5, m_engine, true, false)) {
        ReportEngineError("%s", bufferFailure.c_str());
        Release();
        return false;
    }

    ReleaseObject(m_staticVertexShader);
    ReleaseObject(m_skinnedVertexShader);
    ReleaseObject(m_pixelShader);
    // Without a shader manager the three pointers stay null, so the check below reports this as a
    // failed shader load.
    if (m_shaderManager) {
        m_staticVertexShader = m_shaderManager->GetVertexShader(kStaticVertexKey);
        m_skinnedVertexShader = m_shaderManager->GetVertexShader(kSkinnedVertexKey);
        m_pixelShader = m_shaderManager->GetPixelShader(kPixelKey);
    }
    if (!m_staticVertexShader || !m_skinnedVertexShader || !m_pixelShader) {
        ReportEngineError("%s", common::SJ("シャドウマップ描画用シェーダの読み込みに失敗しました").c_str());
        Release();
        return false;
    }

    // Takes clip x and y from -1..1 to texture 0..1 with y flipped, plus half a texel. At a width
    // of 1024, x = -1 lands on 0.5 / 1024, the centre of the first texel. Depth passes through
    // unchanged.
    m_textureMapping = math::Matrix{{{0.5f, 0, 0, 0},
                                     {0, -0.5f, 0, 0},
                                     {0, 0, 1, 0},
                                     {0.5f + 0.5f / static_cast<float>(m_width),
                                      0.5f + 0.5f / static_cast<float>(m_height), 0, 1}}};

    ReleaseObject(m_viewport);
    m_viewport = m_engine->CreateViewport();
    m_discVertices = m_engine->CreateVertexBuffer();
    m_discIndices = m_engine->CreateIndexBuffer();
    const std::uint32_t position[] = {1};
    // The chain stops at the first failure, so WriteDisc only locks buffers that exist and whose
    // Create succeeded.
    if (!m_viewport || !m_discVertices || !m_discIndices ||
        !m_discVertices->Create(kDiscSegments + 1, position, 1, false) ||
        !m_discIndices->Create(kDiscSegments * 3, false) || !WriteDisc()) {
        Release();
        return false;
    }
    if (!m_debugSprite.Create(m_engine, 0, 0, 128, 128, 1, 1)) {
        ReportEngineError("%s", common::SJ("シャドウマップデバッグ用スプライト等の作成に失敗しました").c_str());
        Release();
        return false;
    }
    m_sizeShift = sizeShift;
    m_created = true;
    return true;
}

bool CShadowMap::Restore(IGraphEngine* engine) {
    if (!m_debugSprite.Restore(engine))
        return false;
    // WriteDisc fills both buffers, so one that reports itself unfilled is enough to write the
    // disc again.
    if (m_discVertices && m_discIndices && (!m_discVertices->IsFilled() || !m_discIndices->IsFilled()) &&
        !WriteDisc())
        return false;
    return m_blur.Restore(engine);
}

void CShadowMap::FitSphere(const CSphereVolumeList& spheres) {
    const math::Vector3 B = Unit({m_cameraDirection[0], m_cameraDirection[1], m_cameraDirection[2]});
    // Used at the length given, unlike in FitSlice: the eye distance below is G only for a unit
    // vector, which CopyInto provides.
    const math::Vector3 L{m_lightDirection[0], m_lightDirection[1], m_lightDirection[2]};
    const math::Vector3 up = LightUp(L, B);
    const CSphereVolume bound = spheres.GetBoundingSphere();
    // The 3% margin keeps the spheres off the edge of the map, and the 0.1 floor keeps the
    // division by G below defined when the radius is zero.
    float G = bound.m_radius * 1.03f;
    if (G <= 0.0f)
        G = 0.1f;
    const math::Vector3 C{bound.m_x, bound.m_y, bound.m_z};
    const math::Vector3 eye{C.x - L.x * G, C.y - L.y * G, C.z - L.z * G};
    const math::Matrix V = math::MatrixLookAt(eye, C, up);
    // The depth range comes from the individual spheres, not from the bounding sphere, so it can
    // be tighter. Starting at the opposite extremes lets the first sphere set both ends.
    float nearZ = FLT_MAX, farZ = -FLT_MAX;
    for (const CSphereVolume& s : spheres.m_list) {
        const float z = Transform(V, s.m_x, s.m_y, s.m_z).z;
        nearZ = std::fmin(nearZ, z - s.m_radius);
        farZ = std::fmax(farZ, z + s.m_radius);
    }
    // Moves the nearest depth to 0, then scales. One sphere of radius 10 gives G = 10.3, so its
    // edge lies at 10 / 10.3 ≈ 0.97, and its 20 units of depth end at 20 / 22 ≈ 0.91, leaving room
    // before the far limit.
    m_lightView = Mul(Mul(V, math::MatrixTranslation({0, 0, -nearZ})),
                      Scale(1.0f / G, 1.0f / G, 1.0f / ((farZ - nearZ) * 1.1f)));
    // The orthographic scaling is already part of m_lightView, so the projection must stay
    // identity or it would be applied twice.
    m_lightProjection = IdentityMatrix();
    m_lightViewProjection = m_lightView;
    m_shadowTextureMatrix = Mul(m_lightViewProjection, m_textureMapping);
}

bool CShadowMap::FitSlice(float z0, float z1) {
    const math::Vector3 L = Unit({m_lightDirection[0], m_lightDirection[1], m_lightDirection[2]});
    const math::Vector3 B = Unit({m_cameraDirection[0], m_cameraDirection[1], m_cameraDirection[2]});
    const math::Vector3 up = LightUp(L, B);
    const math::Vector3 eye{m_cameraPosition[0], m_cameraPosition[1], m_cameraPosition[2]};
    // A helper view from the camera's position along the light. Its y axis follows the camera
    // direction as far as that is perpendicular to the light, so y measures how far into the slice
    // a point lies.
    const math::Matrix V1 = math::MatrixLookAt(eye, {eye.x + L.x, eye.y + L.y, eye.z + L.z}, up);
    math::Matrix inverseProjection, inverseView, inverseV1;
    // A camera that cannot be inverted keeps the previous matrices.
    if (!math::MatrixInverse(m_cameraProjection.m_matrix, &inverseProjection) ||
        !math::MatrixInverse(m_cameraView, &inverseView) || !math::MatrixInverse(V1, &inverseV1))
        return false;
    const math::Matrix toWorld = Mul(inverseProjection, inverseView);
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // Feeds the eight corners of the slice, four at each clip depth, through a matrix. The inverse
    // projection leaves a w other than 1, and Transform divides by it once at the end of the
    // combined product.
    auto eachCorner = [&](const math::Matrix& m, auto&& use) {
        for (float z : {z0, z1})
            for (const auto& c : corners)
                use(Transform(m, c[0], c[1], z));
    };
    math::Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    eachCorner(Mul(toWorld, V1), [&](const math::Vector3& p) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    });
    // The second view's eye sits D before the box's lowest y, centred in x and z. In that view the
    // slice runs from y = D to y = U.
    const float D = m_backDistance;
    const float U = (hi.y - lo.y) + D;
    const math::Vector3 P = Transform(inverseV1, (lo.x + hi.x) / 2, lo.y - D, (lo.z + hi.z) / 2);
    const math::Matrix V2 = math::MatrixLookAt(P, {P.x + L.x, P.y + L.y, P.z + L.z}, up);
    float h = 0.0f, g = 0.0f;
    bool onTheEye = false;
    eachCorner(Mul(toWorld, V2), [&](const math::Vector3& p) {
        if (p.y == 0.0f) {
            onTheEye = true;
            return;
        }
        // The widest slopes as seen from the eye become the side limits of the perspective.
        // std::fmax ignores a NaN operand, so corners that are all NaN leave h and g at 0 and are
        // refused below.
        h = std::fmax(h, std::fabs(p.x / p.y));
        g = std::fmax(g, std::fabs(p.z / p.y));
    });
    // A corner level with the light's eye, a slice without width, height or
    // depth along the light, or a value that is not finite (a degenerate
    // light or camera direction) would divide by zero: the previous matrices
    // are kept, as for a camera that cannot be inverted.
    if (onTheEye || h == 0.0f || g == 0.0f || U == D)
        return false;
    // A perspective along y, with w = y, that gives the part near the camera more texels. With D =
    // 1 and U = 4, y = 1 maps to 0, y = 2 to 2/3 and y = 4 to 1, so the first third of the slice
    // gets two thirds of the map. A smaller D strengthens the effect.
    const math::Matrix A{{{1.0f / h, 0, 0, 0}, {0, U / (U - D), 0, 1}, {0, 0, 1.0f / g, 0}, {0, -U * D / (U - D), 0, 0}}};
    // Brings the result into clip ranges: y from 0..1 to -1..1, and z from -1..1 to 0..1.
    const math::Matrix Bm{{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0.5f, 0}, {0, -1, 0.5f, 1}}};
    const math::Matrix projection = Mul(A, Bm);
    const math::Matrix viewProjection = Mul(V2, projection);
    const math::Matrix textureMatrix = Mul(viewProjection, m_textureMapping);
    for (const math::Matrix* m : {&V2, &projection, &viewProjection, &textureMatrix})
        for (const auto& row : m->m)
            for (float value : row)
                if (!std::isfinite(value))
                    return false;
    // The four members are assigned together, after the last check, so they always belong to the
    // same fit.
    m_lightView = V2;
    m_lightProjection = projection;
    m_lightViewProjection = viewProjection;
    m_shadowTextureMatrix = textureMatrix;
    return true;
}

bool CShadowMap::Begin() {
    if (!m_pixelShader || !m_shadowTexture || !m_shadowTexture->IsCreated() || m_rendering)
        return false;
    if (!m_shadowTexture->BeginRender())
        return false;
    // Set before the calls below, so that End or Release still closes the render pass when one of
    // them fails and Begin returns false.
    m_rendering = true;
    // White and depth 1 stand for the farthest distance, so texels without a caster count as
    // unshadowed.
    return m_engine->ClearTargetAndDepth(0xFFFFFFFF, 1.0f) && m_engine->SetDepthTest(true) &&
           m_engine->SetDepthWrite(true) && m_pixelShader->Apply();
}

bool CShadowMap::SetCasterTransform(const std::vector<math::Matrix>* bones, const math::Matrix& world, bool skinned,
                                    const std::vector<int>* boneIndices) {
    // The applied shader is kept from caster to caster and changed only when the kind changes. The
    // old one must be ended before the other is applied.
    if (m_currentVertexShader && m_currentSkinned != skinned) {
        if (!m_currentVertexShader->End())
            return false;
        m_currentVertexShader = nullptr;
    }
    if (!m_currentVertexShader) {
        IVertexShader* shader = skinned ? m_skinnedVertexShader : m_staticVertexShader;
        if (!shader || !shader->Apply())
            return false;
        m_currentVertexShader = shader;
        m_currentSkinned = skinned;
    }
    const math::Matrix M = Mul(world, m_lightViewProjection);
    if (!skinned)
        return m_currentVertexShader->SetConstantMatrix(0, &M.m[0][0]);
    // The skinned layout is four registers for the matrix, then two for each listed bone: 3 bones
    // take 10 registers, or 40 floats. A null list uploads the matrix alone.
    const std::size_t count = boneIndices ? boneIndices->size() : 0;
    std::vector<float> registers((4 + 2 * count) * 4);
    // Each register receives one column of M, so the row-vector transform becomes four dot
    // products.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            registers[c * 4 + r] = M.m[r][c];
    for (std::size_t i = 0; i < count; ++i) {
        const int bone = (*boneIndices)[i];
        // A list entry outside the skeleton, or a missing skeleton, fails before any constant is
        // uploaded.
        if (bones == nullptr || bone < 0 || static_cast<std::size_t>(bone) >= bones->size())
            return false;
        // Register pairs follow the order of the list, not the skeleton: with the list {7, 2},
        // bone 7 goes to registers 4 and 5 and bone 2 to 6 and 7.
        PutDualQuaternion(&registers[(4 + 2 * i) * 4], (*bones)[bone]);
    }
    return m_currentVertexShader->SetConstantArray(0, registers.data(), static_cast<int>(registers.size() / 4));
}

bool CShadowMap::DrawDisc(const math::Matrix& world) {
    if (!m_discVertices || !m_discIndices)
        return false;
    if (!m_discIndices->SetIndices() || !m_discVertices->SetStream())
        return false;
    // The disc counts as a static caster, so drawing one between skinned casters switches the
    // shader, and the next skinned caster switches it back.
    if (!SetCasterTransform(nullptr, world, false, nullptr))
        return false;
    return m_discVertices->DrawIndexedTriangleList(0, 0, kDiscSegments + 1, 0, kDiscSegments);
}

bool CShadowMap::End() {
    // Shaders are ended before the render pass. A failure here leaves the pointer and m_rendering
    // set, so the pass remains marked as open.
    if (m_currentVertexShader) {
        if (!m_currentVertexShader->End())
            return false;
        m_currentVertexShader = nullptr;
    }
    if (m_pixelShader && !m_pixelShader->End())
        return false;
    // Without a matching Begin the shaders are still ended, but there is nothing to close or blur.
    if (!m_rendering)
        return false;
    if (!m_shadowTexture->EndRender())
        return false;
    m_rendering = false;
    // The blur reads the shadow texture, so it must wait until rendering into that texture has
    // ended. If it fails, the pass is closed all the same.
    return m_blur.Blur(m_engine, m_shadowTexture, m_shadowTexture->GetWidth(), m_shadowTexture->GetHeight());
}

bool CShadowMap::DrawDebug(IGraphEngine* engine) {
    if (!m_shadowTexture)
        return false;
    // The sprite is drawn over the finished picture regardless of depth. Depth test and depth
    // write are left off on return.
    if (!engine->SetDepthTest(false) || !engine->SetDepthWrite(false) || !engine->SetColourOp(0, 1) ||
        !m_shadowTexture->SetToStage(0))
        return false;
    if (!engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 0, 0, engine->GetScreenWidth(),
                                 engine->GetScreenHeight()))
        return false;
    if (!m_debugSprite.Draw())
        return false;
    // Unbinds the texture so that it is not still a stage input when the next Begin renders into
    // it.
    return m_shadowTexture->ClearStage(0);
}

// ---------------------------------------------------------------- split maps

CSplitShadowMap::CSplitShadowMap() = default;

CSplitShadowMap::~CSplitShadowMap() {
    DeleteMaps();
}

void CSplitShadowMap::DeleteMaps() {
    // The maps are owned through raw pointers. Clearing the vector afterwards keeps a second call
    // from deleting them again.
    for (CShadowMap* map : m_maps)
        delete map;
    m_maps.clear();
}

bool CSplitShadowMap::Create(int sizeShift, IGraphEngine* engine) {
    DeleteMaps();
    auto* map = new CShadowMap(engine);
    // Must be set before Create, which fetches the caster shaders through it.
    map->m_shaderManager = m_shaderManager;
    if (!map->Create(sizeShift)) {
        delete map;
        return false;
    }
    m_maps.push_back(map);
    m_sizeShift = sizeShift;
    return true;
}

void CSplitShadowMap::SetCameraProjection(const CProjection& projection) {
    m_cameraProjection = projection;
}

bool CSplitShadowMap::CopyInto(int i) {
    // Rejecting a bad index here also covers Prepare and BeginMap, which index m_maps only after
    // this succeeds.
    if (i < 0 || i >= static_cast<int>(m_maps.size()))
        return false;
    CShadowMap& map = *m_maps[static_cast<std::size_t>(i)];
    std::memcpy(map.m_cameraPosition, m_cameraPosition, sizeof m_cameraPosition);
    std::memcpy(map.m_cameraDirection, m_cameraDirection, sizeof m_cameraDirection);
    map.m_cameraView = m_cameraView;
    map.m_cameraProjection = m_cameraProjection;
    // Normalised for FitSphere, which uses the vector as it is. A zero direction stays zero.
    const math::Vector3 light = Unit({m_lightDirection[0], m_lightDirection[1], m_lightDirection[2]});
    map.m_lightDirection[0] = light.x;
    map.m_lightDirection[1] = light.y;
    map.m_lightDirection[2] = light.z;
    // This becomes D in FitSlice. It has to be set above its initial 0, since at 0 the light's eye
    // would be level with the nearest corners.
    map.m_backDistance = m_splitValueB;
    return true;
}

bool CSplitShadowMap::Prepare(int i, int mode, const CSphereVolumeList& spheres, float z0, float z1) {
    if (!CopyInto(i))
        return false;
    CShadowMap& map = *m_maps[static_cast<std::size_t>(i)];
    // FitSphere cannot fail and ignores z0 and z1, while FitSlice ignores the spheres. Any other
    // mode returns false, although the frame's data has been copied by then.
    if (mode == 0) {
        map.FitSphere(spheres);
        return true;
    }
    if (mode == 1)
        return map.FitSlice(z0, z1);
    return false;
}

bool CSplitShadowMap::BeginMap(int i) {
    // Copies the camera and light data again but does not refit: the matrices are those of the
    // last successful Prepare.
    return CopyInto(i) && m_maps[static_cast<std::size_t>(i)]->Begin();
}

math::Matrix CSplitShadowMap::GetLightView() const {
    // The getters read the first map and fall back to identity before Create has succeeded.
    return m_maps.empty() ? IdentityMatrix() : m_maps.front()->m_lightView;
}

math::Matrix CSplitShadowMap::GetLightViewProjection() const {
    return m_maps.empty() ? IdentityMatrix() : m_maps.front()->m_lightViewProjection;
}

math::Matrix CSplitShadowMap::GetShadowTextureMatrix() const {
    return m_maps.empty() ? IdentityMatrix() : m_maps.front()->m_shadowTextureMatrix;
}

}  // namespace sealengine
