/*
 * Draws a sphere volume as a see-through ball. Create builds a unit mesh from the ring and slice
 * counts and fills both buffers, SetVolume turns a centre and radius into the world matrix, and
 * Draw uses that matrix in the translucent pass. The counts must not change after Create, because
 * SetVolume rebuilds lost contents from them into buffers of the old size.
 */
#include "engine3d/drawing/drawables/sphere.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

constexpr std::uint32_t kSphereColour = 0x80FF0000u;
// Position, normal, colour.
constexpr std::uint32_t kSphereElements[] = {1, 2, 4};

}  // namespace

CSphere::~CSphere() {
    ReleaseBuffers();
}

void CSphere::ReleaseBuffers() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_indexBuffer)
        m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_created = false;
}

// Vertex order is top pole, rings - 2 rows of slices vertices, bottom pole; BuildIndices depends
// on it. With 16 and 16 that is 14 * 16 + 2 = 226 vertices.
std::vector<SphereVertex> CSphere::BuildVertices(int rings, int slices) {
    std::vector<SphereVertex> vertices;
    vertices.reserve(static_cast<std::size_t>((rings - 2) * slices + 2));
    vertices.push_back({0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, kSphereColour});
    const double pi = std::numbers::pi;
    for (int i = 1; i <= rings - 2; ++i) {
        // The poles are the first and last ring, so 16 rings put the rows at 12, 24 and so on to
        // 168 degrees. The cast avoids an integer division that would give 0.
        const double theta = static_cast<double>(i) / (rings - 1) * pi;
        for (int j = 0; j < slices; ++j) {
            const double phi = j * 2.0 * pi / slices;
            math::Vector3 p{static_cast<float>(std::sin(phi) * std::sin(theta)),
                            static_cast<float>(std::cos(theta)),
                            static_cast<float>(std::cos(phi) * std::sin(theta))};
            math::Vector3 n;
            math::Vec3Normalize(p, &n);
            vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, kSphereColour});
        }
    }
    vertices.push_back({0.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, kSphereColour});
    return vertices;
}

// Needs at least 3 rings, and at most 65,536 vertices for the 16-bit indices. For 16 and 16 the
// caps give 32 triangles and the 13 bands 416, together 448 or 1,344 indices.
std::vector<std::uint16_t> CSphere::BuildIndices(int rings, int slices) {
    const int n = slices;
    const int vertexCount = (rings - 2) * slices + 2;
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>((rings - 2) * slices * 6));
    auto add = [&](int a, int b, int c) {
        indices.push_back(static_cast<std::uint16_t>(a));
        indices.push_back(static_cast<std::uint16_t>(b));
        indices.push_back(static_cast<std::uint16_t>(c));
    };
    for (int j = 0; j < n; ++j)
        add(0, j + 1, (j + 1) % n + 1);
    for (int r = 0; r <= rings - 4; ++r) {
        const int a = r * n + 1;
        const int b = (r + 1) * n + 1;
        for (int j = 0; j < n; ++j) {
            // Wraps the last slice to the first, closing the ring without duplicate vertices.
            const int k = (j + 1) % n;
            add(a + j, b + j, b + k);
            add(a + j, b + k, a + k);
        }
    }
    // First vertex of the lowest row: 226 - 16 - 1 = 209, with the bottom pole at 225.
    const int c = vertexCount - n - 1;
    const int last = vertexCount - 1;
    // The two row vertices are swapped compared with the top cap, so the triangles keep the same
    // winding seen from outside.
    for (int j = 0; j < n; ++j)
        add(c + (j + 1) % n, c + j, last);
    return indices;
}

bool CSphere::WriteVertices() {
    const std::vector<SphereVertex> vertices = BuildVertices(m_rings, m_slices);
    void* data = m_vertexBuffer->Lock();
    if (!data)
        return false;
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(SphereVertex));
    return m_vertexBuffer->Unlock();
}

bool CSphere::WriteIndices() {
    const std::vector<std::uint16_t> indices = BuildIndices(m_rings, m_slices);
    void* data = m_indexBuffer->Lock();
    if (!data)
        return false;
    std::memcpy(data, indices.data(), indices.size() * sizeof(std::uint16_t));
    return m_indexBuffer->Unlock();
}

// May be called again, since the old buffers go first. The created flag is set only when both
// buffers are filled, so Draw skips a sphere whose creation failed.
bool CSphere::Create(IGraphEngine* engine) {
    ReleaseBuffers();
    m_rings = 16;
    m_slices = 16;
    m_vertexBuffer = engine->CreateVertexBuffer();
    if (!m_vertexBuffer || !m_vertexBuffer->Create((m_rings - 2) * m_slices + 2, kSphereElements, 3, false) ||
        !WriteVertices())
        return false;
    m_indexBuffer = engine->CreateIndexBuffer();
    if (!m_indexBuffer || !m_indexBuffer->Create((m_rings - 2) * m_slices * 6, false) || !WriteIndices())
        return false;
    m_created = true;
    return true;
}

bool CSphere::SetVolume(const CSphereVolume& volume) {
    // A device reset loses the buffers' contents.
    if (m_vertexBuffer && !m_vertexBuffer->IsFilled() && !WriteVertices())
        return false;
    if (m_indexBuffer && !m_indexBuffer->IsFilled() && !WriteIndices())
        return false;
    math::Matrix scale{
        {{volume.m_radius, 0, 0, 0}, {0, volume.m_radius, 0, 0}, {0, 0, volume.m_radius, 0}, {0, 0, 0, 1}}};
    // Scaling comes before moving, so the centre is not scaled: with radius 2 at (10, 0, 0) the
    // top pole lands at (10, 2, 0).
    math::MatrixMultiply(scale, math::MatrixTranslation({volume.m_x, volume.m_y, volume.m_z}), &m_world);
    return true;
}

bool CSphere::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    if (pass != kPassTranslucent || !m_created || !m_vertexBuffer || !m_indexBuffer)
        return true;
    CDrawParam param;
    param.m_world = m_world;
    param.m_colorAAlpha = 0.5f;
    // Without depth writes the ball does not hide what is drawn after it.
    if (!engine->SetBlendType(1) || !engine->SetDepthTest(true) || !engine->SetDepthWrite(false))
        return false;
    if (!renderer->BeginShader(param))
        return false;
    if (!m_vertexBuffer->SetStream() || !m_indexBuffer->SetIndices())
        return false;
    return m_vertexBuffer->DrawIndexedTriangleList(0, 0, m_vertexBuffer->GetCount(), 0,
                                                   m_indexBuffer->GetCount() / 3);
}

}  // namespace sealengine
