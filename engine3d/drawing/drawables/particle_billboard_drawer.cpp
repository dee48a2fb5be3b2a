/*
 * Draws the particle billboards of one frame in runs that share a texture, a blend type and an
 * added colour. Callers fill the list through GetList, then Sort, PrepareVertexBuffer,
 * FillVertexBuffer and Draw run in that order. A billboard's place in the list is also the place
 * of its six vertices in the buffer, so the list must keep its order and length from filling to
 * drawing. The list holds plain pointers that are not released here; only the vertex buffer is
 * owned.
 */
#include "engine3d/drawing/drawables/particle_billboard_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/drawing/drawables/particle_billboard.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

constexpr std::uint32_t kElements[] = {1, 2, 4, 6};

// Compares channel by channel, so (1, 0, 0, 0) comes before (1, 0, 1, 0). Equal colours end up
// side by side, which is what lets Draw join them.
bool AddColorLess(const math::Color& a, const math::Color& b) {
    if (a.r != b.r)
        return a.r < b.r;
    if (a.g != b.g)
        return a.g < b.g;
    if (a.b != b.b)
        return a.b < b.b;
    return a.a < b.a;
}

}  // namespace

CParticleBillboardDrawer::~CParticleBillboardDrawer() {
    ReleaseVertexBuffer();
}

// Clearing the pointer makes a second call harmless and lets the next PrepareVertexBuffer make a
// new buffer.
void CParticleBillboardDrawer::ReleaseVertexBuffer() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
}

// Depth comes first because blending depends on draw order; the other keys only bring billboards
// that can share a batch together within one depth. Sort repeats this order in its own lambda, so
// change both together.
bool CParticleBillboardDrawer::CompareBillboards(const CParticleBillboard* a, const CParticleBillboard* b) {
    if (a->m_sortDepth != b->m_sortDepth)
        return a->m_sortDepth > b->m_sortDepth;
    const std::uint32_t crcA = a->GetCurrentNameCrc(), crcB = b->GetCurrentNameCrc();
    if (crcA != crcB)
        return crcA < crcB;
    if (a->m_blendType != b->m_blendType)
        return a->m_blendType < b->m_blendType;
    return AddColorLess(a->m_addColor, b->m_addColor);
}

bool CParticleBillboardDrawer::CanBatch(const CParticleBillboard* a, const CParticleBillboard* b) {
    // Two names may share a CRC: only the same texture object draws in one run.
    return a->GetCurrentTexture() == b->GetCurrentTexture() && a->m_blendType == b->m_blendType &&
           a->m_addColor.r == b->m_addColor.r && a->m_addColor.g == b->m_addColor.g &&
           a->m_addColor.b == b->m_addColor.b && a->m_addColor.a == b->m_addColor.a;
}

void CParticleBillboardDrawer::Sort() {
    const std::size_t count = m_list.size();
    m_keys.clear();
    m_keys.reserve(count);
    // Without a NaN among the depths and added colours the order is a strict
    // weak one, so a stable sort has one result however it is reached.
    bool ordered = true;
    for (CParticleBillboard* billboard : m_list) {
        m_keys.push_back({billboard->m_sortDepth, billboard->GetCurrentNameCrc(), billboard->m_blendType, billboard});
        const math::Color& add = billboard->m_addColor;
        ordered = ordered && !std::isnan(billboard->m_sortDepth) && !std::isnan(add.r) && !std::isnan(add.g) &&
                  !std::isnan(add.b) && !std::isnan(add.a);
    }
    // The order of CompareBillboards.
    const auto less = [](const SortKey& a, const SortKey& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        if (a.crc != b.crc)
            return a.crc < b.crc;
        if (a.blendType != b.blendType)
            return a.blendType < b.blendType;
        return AddColorLess(a.billboard->m_addColor, b.billboard->m_addColor);
    };
    constexpr std::size_t kRadixFrom = 64;
    if (!ordered || count < kRadixFrom) {
        std::stable_sort(m_keys.begin(), m_keys.end(), less);
    } else {
        // The depths, larger first, by a stable radix sort of their bits;
        // then each run of equal depths by the rest of the order.
        m_depthKeys.resize(count);
        m_order.resize(count);
        m_nextOrder.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Both zeros compare equal but differ in their sign bit. With two different keys,
            // billboards that are otherwise equal could lose their list order.
            const float depth = m_keys[i].depth + 0.0f;  // -0.0 becomes 0.0
            std::uint32_t bits;
            std::memcpy(&bits, &depth, sizeof bits);
            // Makes float order match unsigned order: 1.0 (0x3F800000) becomes 0xBF800000 and -1.0
            // (0xBF800000) becomes 0x407FFFFF. The inversion on the next line then puts the larger
            // depth first in an ascending sort.
            bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
            m_depthKeys[i] = ~bits;
            m_order[i] = static_cast<std::uint32_t>(i);
        }
        for (int shift = 0; shift < 32; shift += 8) {
            std::size_t starts[257] = {};
            // Counts go one slot up, so the running sum below leaves in starts[b] the number of
            // keys with a smaller byte. For bytes 5, 3, 5 the 3 goes to place 0 and the fives to 1
            // and 2.
            for (const std::uint32_t i : m_order)
                ++starts[(m_depthKeys[i] >> shift & 0xFF) + 1];
            if (starts[(m_depthKeys[m_order[0]] >> shift & 0xFF) + 1] == count)
                continue;  // every key has the same byte here
            for (int b = 0; b < 256; ++b)
                starts[b + 1] += starts[b];
            // Walking the current order keeps equal bytes in sequence; the passes over higher
            // bytes rely on the order made by the lower ones.
            for (const std::uint32_t i : m_order)
                m_nextOrder[starts[m_depthKeys[i] >> shift & 0xFF]++] = i;
            m_order.swap(m_nextOrder);
        }
        m_sortedKeys.clear();
        for (const std::uint32_t i : m_order)
            m_sortedKeys.push_back(m_keys[i]);
        m_keys.swap(m_sortedKeys);
        for (std::size_t first = 0; first < count;) {
            std::size_t end = first + 1;
            while (end < count && m_keys[end].depth == m_keys[first].depth)
                ++end;
            // An emitter's billboards often share one depth and all the rest:
            // a run already in order stays as it is.
            const auto runBegin = m_keys.begin() + static_cast<std::ptrdiff_t>(first);
            const auto runEnd = m_keys.begin() + static_cast<std::ptrdiff_t>(end);
            if (end - first > 1 && !std::is_sorted(runBegin, runEnd, less))
                std::stable_sort(runBegin, runEnd, less);
            first = end;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        m_list[i] = m_keys[i].billboard;
}

bool CParticleBillboardDrawer::PrepareVertexBuffer(IGraphEngine* engine) {
    if (!m_vertexBuffer) {
        m_vertexBuffer = engine->CreateVertexBuffer();
        if (!m_vertexBuffer)
            return false;
    }
    const std::size_t needed = m_list.size() * CParticleBillboard::kVerticesPerQuad;
    // The device takes the vertex count as an int, so more than 357,913,941 billboards fail here,
    // before the cast.
    if (needed > static_cast<std::size_t>(INT32_MAX))
        return false;
    if (static_cast<std::size_t>(m_vertexBuffer->GetCount()) < needed) {
        if (!m_vertexBuffer->Create(static_cast<int>(needed), kElements, 4, true))
            return false;
        ++m_bufferCreations;
    }
    return true;
}

bool CParticleBillboardDrawer::FillVertexBuffer() {
    if (m_list.empty() || !m_vertexBuffer)
        return true;
    auto* out = static_cast<ParticleVertex*>(m_vertexBuffer->Lock());
    if (!out)
        return false;
    // Copies the quads as they are now, so each billboard must have been updated before this call.
    for (const CParticleBillboard* billboard : m_list) {
        std::memcpy(out, billboard->GetVertices(), sizeof(ParticleVertex) * CParticleBillboard::kVerticesPerQuad);
        out += CParticleBillboard::kVerticesPerQuad;
    }
    return m_vertexBuffer->Unlock();
}

bool CParticleBillboardDrawer::Draw(CRenderer* renderer, IGraphEngine* engine) {
    // Reset before the early return, so a frame with nothing to draw reports 0 runs.
    m_lastBatchCount = 0;
    if (m_list.empty() || !m_vertexBuffer || !m_vertexBuffer->IsCreated() || !m_vertexBuffer->IsFilled())
        return true;
    engine->SetDepthTest(true);
    // Particles are still hidden by nearer geometry, but write no depth and so cannot cut each
    // other out.
    engine->SetDepthWrite(false);
    engine->SetLighting(false);
    engine->SetCullMode(0);
    engine->SetSamplerFilter(0, 1, false);
    engine->SetTextureClamp(0, true);
    if (!m_vertexBuffer->SetStream())
        return false;
    const std::size_t count = m_list.size();
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        // Only neighbours are joined, which preserves the depth order: textures A, A, B, A give
        // three runs. Comparing with the first of the run is enough because CanBatch tests plain
        // equality.
        while (end < count && CanBatch(m_list[first], m_list[end]))
            ++end;
        ++m_lastBatchCount;
        // Six vertices and two triangles a billboard: a run from 2 up to but not including 5
        // starts at vertex 12 and has 6 triangles.
        if (!m_list[first]->Draw(engine, renderer, m_vertexBuffer,
                                 static_cast<int>(first) * CParticleBillboard::kVerticesPerQuad,
                                 static_cast<int>(end - first) * 2))
            return false;
        first = end;
    }
    engine->SetLighting(true);
    engine->SetCullMode(2);
    return true;
}

}  // namespace sealengine
