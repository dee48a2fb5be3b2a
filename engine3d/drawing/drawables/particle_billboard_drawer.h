#pragma once

#include <cstdint>
#include <vector>

class IGraphEngine;
class IVertexBuffer;

namespace sealengine {

class CParticleBillboard;
class CRenderer;

// The billboards one running effect shows in a frame: sorted, copied into
// one dynamic vertex buffer that only grows, and drawn in runs of equal
// texture, blend type and added colour.
class CParticleBillboardDrawer {
public:
    CParticleBillboardDrawer() = default;
    virtual ~CParticleBillboardDrawer();
    CParticleBillboardDrawer(const CParticleBillboardDrawer&) = delete;
    CParticleBillboardDrawer& operator=(const CParticleBillboardDrawer&) = delete;

    std::vector<CParticleBillboard*>& GetList() { return m_list; }
    // Stable sort by CompareBillboards.
    void Sort();
    // Makes the buffer when there is none and makes it anew, for exactly six
    // vertices a billboard, when it holds fewer.
    bool PrepareVertexBuffer(IGraphEngine* engine);
    bool FillVertexBuffer();
    bool Draw(CRenderer* renderer, IGraphEngine* engine);
    void ReleaseVertexBuffer();
    IVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    // Runs drawn by the last Draw, and buffers created so far.
    int GetLastBatchCount() const { return m_lastBatchCount; }
    int GetBufferCreations() const { return m_bufferCreations; }

    // a before b: the larger sort depth, then the smaller texture name CRC,
    // the smaller blend type, the smaller added colour (r, g, b, a).
    static bool CompareBillboards(const CParticleBillboard* a, const CParticleBillboard* b);
    // The same game texture (the same object, not only the same name CRC),
    // blend type and added colour.
    static bool CanBatch(const CParticleBillboard* a, const CParticleBillboard* b);

private:
    // A billboard with the keys CompareBillboards reads first, taken once
    // before sorting rather than at every comparison.
    struct SortKey {
        float depth;
        std::uint32_t crc;
        int blendType;
        CParticleBillboard* billboard;
    };

    std::vector<CParticleBillboard*> m_list;
    std::vector<SortKey> m_keys;
    // Sort's buffers, kept between frames: the depths as ordered integers,
    // the order of the radix passes and the keys in that order.
    std::vector<std::uint32_t> m_depthKeys, m_order, m_nextOrder;
    std::vector<SortKey> m_sortedKeys;
    IVertexBuffer* m_vertexBuffer = nullptr;
    int m_lastBatchCount = 0;
    int m_bufferCreations = 0;
};

}  // namespace sealengine
