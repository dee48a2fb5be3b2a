/*
 * Turns a model's skinned normals into a line list for checking them by eye. Create sizes the
 * buffer, Fill computes the lines through BuildLines and copies them in, and Draw shows them once
 * m_filled is set. Fill can be repeated for each new pose as long as the normals fit the size
 * given to Create.
 */
#include "engine3d/drawing/drawables/debug_normal.h"

#include <cmath>
#include <cstring>

#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

// Position and colour.
constexpr std::uint32_t kLineElements[] = {1, 4};

// Uses only the upper 3 x 3 part: a normal is a direction, so the translation in row 3 must not
// move it.
math::Vector3 RotateNormal(const math::Vector3& n, const math::Matrix& m) {
    return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0],
            n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
            n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

math::Vector3 Normalised(const math::Vector3& v) {
    math::Vector3 out;
    math::Vec3Normalize(v, &out);
    return out;
}

}  // namespace

CDebugNormal::~CDebugNormal() {
    Release();
}

void CDebugNormal::Release() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_filled = false;
}

bool CDebugNormal::Create(IGraphEngine* engine, int count) {
    // Also clears m_filled, so Draw shows nothing until the new buffer has been filled.
    Release();
    if (count <= 0)
        return true;
    m_vertexBuffer = engine->CreateVertexBuffer();
    // Each normal needs two vertices, so 3 normals take room for 6.
    return m_vertexBuffer && m_vertexBuffer->Create(count * 2, kLineElements, 2, true);
}

bool CDebugNormal::BuildLines(const std::vector<SkinnedVertex>& vertices,
                              const std::vector<SkinnedNormal>& normals,
                              const std::vector<math::Matrix>& boneMatrices,
                              std::vector<DebugLineVertex>& lines) {
    lines.clear();
    // Everything is checked before the first line is built, so the second loop can index without
    // tests and a failure leaves the list empty.
    for (const SkinnedNormal& record : normals) {
        if (record.vertex < 0 || static_cast<std::size_t>(record.vertex) >= vertices.size())
            return false;
        const SkinnedVertex& vertex = vertices[record.vertex];
        // The blend reads one weight per bone; surplus weights are ignored.
        if (vertex.weights.size() < vertex.bones.size())
            return false;
        for (int bone : vertex.bones)
            if (bone < 0 || static_cast<std::size_t>(bone) >= boneMatrices.size())
                return false;
    }
    lines.reserve(normals.size() * 2);
    for (const SkinnedNormal& record : normals) {
        const SkinnedVertex& vertex = vertices[record.vertex];
        const math::Vector3 p{vertex.x, vertex.y, vertex.z};
        const math::Vector3 n{record.nx, record.ny, record.nz};
        math::Vector3 position{0, 0, 0};
        math::Vector3 normal{0, 0, 0};
        // A single bone counts in full and its weight is not read.
        if (vertex.bones.size() == 1) {
            const math::Matrix& m = boneMatrices[vertex.bones[0]];
            position = math::Vec3TransformCoord(m, p);
            normal = Normalised(RotateNormal(n, m));
        } else {
            // Each bone transforms the vertex and the results are summed by weight: x values 2 and
            // 6 with weights 0.25 and 0.75 give 5. The weights are not rescaled, so they should
            // add up to 1. A vertex without bones stays at the origin.
            for (std::size_t k = 0; k < vertex.bones.size(); ++k) {
                const math::Matrix& m = boneMatrices[vertex.bones[k]];
                const float w = vertex.weights[k];
                const math::Vector3 q = math::Vec3TransformCoord(m, p);
                const math::Vector3 r = Normalised(RotateNormal(n, m));
                position = {position.x + w * q.x, position.y + w * q.y, position.z + w * q.z};
                normal = {normal.x + w * r.x, normal.y + w * r.y, normal.z + w * r.z};
            }
            // Blended unit vectors come out shorter where the bones disagree: two at right angles,
            // weighted 0.5 each, have length 0.71. Without this step the line would be shorter
            // than kLength.
            normal = Normalised(normal);
        }
        lines.push_back({position.x, position.y, position.z, kStartColour});
        lines.push_back({position.x + kLength * normal.x, position.y + kLength * normal.y,
                         position.z + kLength * normal.z, kEndColour});
    }
    return true;
}

bool CDebugNormal::Fill(const std::vector<SkinnedVertex>& vertices, const std::vector<SkinnedNormal>& normals,
                        const std::vector<math::Matrix>& boneMatrices) {
    if (!m_vertexBuffer)
        return false;
    if (normals.empty())
        return true;
    std::vector<DebugLineVertex> lines;
    if (!BuildLines(vertices, normals, boneMatrices, lines))
        return false;
    // Keeps the copy below from running past the end of the buffer.
    if (static_cast<int>(lines.size()) > m_vertexBuffer->GetCount())
        return false;
    void* data = m_vertexBuffer->Lock();
    if (!data)
        return false;
    // A plain byte copy, so DebugLineVertex has to match the layout in kLineElements.
    std::memcpy(data, lines.data(), lines.size() * sizeof(DebugLineVertex));
    if (!m_vertexBuffer->Unlock())
        return false;
    // Set only after the data went in and the buffer was unlocked, since Draw relies on it.
    m_filled = true;
    return true;
}

bool CDebugNormal::Draw(IGraphEngine* engine, CRenderer* renderer, const math::Matrix& world) {
    if (!m_filled || !m_vertexBuffer || !m_vertexBuffer->IsCreated())
        return true;
    CDrawParam param;
    // The lines hold only the bone transforms; the model's place in the world is applied here.
    param.m_world = world;
    if (!engine->SetDepthTest(true) || !engine->SetDepthWrite(true) || !m_vertexBuffer->SetStream())
        return false;
    if (!renderer->BeginShader(param))
        return false;
    return m_vertexBuffer->DrawLineList();
}

}  // namespace sealengine
