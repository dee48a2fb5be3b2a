/*
 * Shows one frame of an animated picture on a quad that is turned to the camera. Load fetches the
 * frames, CreateDeviceObjects makes their device textures and a four-vertex buffer, Update
 * rewrites the quad and its sort depth, and Draw sends it as a triangle strip. They have to run in
 * that order: Load drops the buffer and clears m_built, and until it is set again Update changes
 * nothing and Draw finds no current frame.
 */
#include "engine3d/drawing/drawables/billboard.h"

#include <cstring>

#include "engine3d/resources/game_texture.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

// Update writes these records straight into the locked buffer, so their order and size must agree
// with the element list in CreateDeviceObjects. Eleven fields of 4 bytes give the 44.
struct BillboardVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
    float extra, zero;
};
static_assert(sizeof(BillboardVertex) == CBillboard::kVertexSize);

}  // namespace

CBillboard::CBillboard()
    : m_corners(4, {0.0f, 0.0f, 0.0f}), m_textureCoordinates{{0, 0}, {1, 0}, {0, 1}, {1, 1}} {}

CBillboard::~CBillboard() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
}

// The folder is the name itself and the file repeats its last component: "fx\fire" gives
// "fx\fire\fire.png" for frame 0 and "fx\fire\fire[2].png" for frame 2.
std::string CBillboard::FrameFileName(const std::string& name, int frame) {
    std::string file = name;
    if (file.empty() || file.back() != '\\')
        file += '\\';
    const std::size_t slash = name.find_last_of('\\');
    file += slash == std::string::npos ? name : name.substr(slash + 1);
    file += frame == 0 ? ".png" : "[" + std::to_string(frame) + "].png";
    return file;
}

bool CBillboard::Load(const std::string& name, int frameCount) {
    // The old state goes first, even when the load then fails, so nothing of the previous
    // animation can still be drawn.
    ReleaseFrames();
    ReleaseDeviceTextures();
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_currentFrame = -1;
    m_name.clear();
    m_frameCount = 0;
    m_built = false;
    if (!m_textureManager)
        return false;
    for (int i = 0; i < frameCount; ++i)
        if (!AddTexture(FrameFileName(name, i)))
            return false;
    // Name and count are set only once all frames are there. After a failure they stay empty and
    // 0, and IsSame does not match the animation that was asked for.
    m_name = name;
    m_frameCount = frameCount;
    return true;
}

bool CBillboard::IsSame(const std::string& name, int frameCount) const {
    return m_name == name && m_frameCount == frameCount;
}

bool CBillboard::CreateDeviceObjects(IGraphEngine* engine) {
    if (!MakeDeviceTextures(engine, false))
        return false;
    if (!m_vertexBuffer)
        m_vertexBuffer = engine->CreateVertexBuffer();
    if (!m_vertexBuffer)
        return false;
    // A buffer from an earlier call is kept when it already holds four vertices.
    if (m_vertexBuffer->GetCount() < 4) {
        static const std::uint32_t kElements[] = {1, 2, 4, 6, 7};
        if (!m_vertexBuffer->Create(4, kElements, 5, true))
            return false;
    }
    m_built = true;
    return true;
}

// The corners go into the buffer in this order and are drawn as a strip, so the last two must lie
// opposite the first two, as in the default texture coordinates.
void CBillboard::SetCorners(const std::array<std::array<float, 3>, 4>& corners) {
    m_corners.assign(corners.begin(), corners.end());
}

void CBillboard::SetTextureCoordinates(const std::array<std::array<float, 2>, 4>& uv) {
    m_textureCoordinates.assign(uv.begin(), uv.end());
}

bool CBillboard::Update(const math::Matrix& M, int frame, const math::Vector3& up, const math::Vector3& right) {
    // Not being built yet is no error; the quad is simply left out.
    if (!m_built)
        return true;
    m_currentFrame = frame;
    float p[4];
    for (int c = 0; c < 4; ++c)
        p[c] = m_position[0] * M.m[0][c] + m_position[1] * M.m[1][c] + m_position[2] * M.m[2][c] + M.m[3][c];
    // Projected z over w, which DrawOrderLess sorts by: z 9 and w 10 give 0.9. A w of 0 cannot be
    // divided by, and a w of 1 would change nothing.
    m_depth = p[3] != 0.0f && p[3] != 1.0f ? p[2] / p[3] : p[2];
    if (!m_vertexBuffer)
        return true;
    auto* v = static_cast<BillboardVertex*>(m_vertexBuffer->Lock());
    if (!v)
        return false;
    // up × right
    const float nx = up.y * right.z - up.z * right.y, ny = up.z * right.x - up.x * right.z,
                nz = up.x * right.y - up.y * right.x;
    for (int k = 0; k < 4; ++k) {
        const auto& c = m_corners[static_cast<std::size_t>(k)];
        const auto& t = m_textureCoordinates[static_cast<std::size_t>(k)];
        // Only the first two corner values move the vertex. With position (10, 0, 5), right (1, 0,
        // 0), up (0, 1, 0) and corner (-0.5, 1) it lands at (9.5, 1, 5); the third value is passed
        // on unchanged.
        v[k] = {m_position[0] + right.x * c[0] + up.x * c[1],
                m_position[1] + right.y * c[0] + up.y * c[1],
                m_position[2] + right.z * c[0] + up.z * c[1],
                nx,
                ny,
                nz,
                0xFFFFFFFFu,
                t[0],
                t[1],
                c[2],
                0.0f};
    }
    return m_vertexBuffer->Unlock();
}

std::uintptr_t CBillboard::GetSortKey(int stage) {
    if (stage != 1 || m_currentFrame < 0 || m_currentFrame >= static_cast<int>(m_deviceTextures.size()))
        return 0;
    // The texture's address serves as the key, so billboards showing the same device texture have
    // equal keys.
    return reinterpret_cast<std::uintptr_t>(m_deviceTextures[static_cast<std::size_t>(m_currentFrame)]);
}

bool CBillboard::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    if (pass != kPassTranslucent)
        return true;
    // Nothing to show counts as success, because false would end CDrawInstanceList::Draw for the
    // drawables behind this one.
    if (m_currentFrame < 0 || m_currentFrame >= m_frameCount || !m_vertexBuffer || !m_vertexBuffer->IsCreated())
        return true;
    const auto frame = static_cast<std::size_t>(m_currentFrame);
    // A frame within the loaded count but without a texture is a real failure. The device list can
    // be shorter than the frame list when MakeDeviceTextures stopped early.
    if (frame >= m_frames.size() || !m_frames[frame] || frame >= m_deviceTextures.size() ||
        !m_deviceTextures[frame])
        return false;
    ITexture* texture = m_deviceTextures[frame];
    if (!engine->SetDepthTest(true) || !engine->SetDepthWrite(true) || !engine->SetLighting(false) ||
        !engine->SetTextureClamp(0, true))
        return false;
    if (!m_vertexBuffer->SetStream())
        return false;
    CDrawParam param;
    param.m_colorA[0] = param.m_colorA[1] = param.m_colorA[2] = 1.0f;
    param.m_colorAAlpha = m_alpha;
    param.m_depthOffset = true;
    param.m_grayscale = m_grayscale;
    param.m_baseTexture = texture;
    const bool alphaTest = texture->HasAlpha();
    if (alphaTest) {
        if (!engine->SetBlendType(1) || !engine->SetAlphaTest(true, 1))
            return false;
    } else if (!engine->SetBlendType(0)) {
        return false;
    }
    if (!renderer->BeginShader(param) || !m_vertexBuffer->DrawTriangleStrip())
        return false;
    // Alpha test is switched off again so that it does not carry over to the next drawable.
    if (alphaTest)
        engine->SetAlphaTest(false, 0);
    return true;
}

}  // namespace sealengine
