#pragma once

#include <cstdint>
#include <vector>

#include "graphics/chipmunk/dx_sprite.h"

class IGraphEngine;
class IVertexBuffer;

namespace chipmunk {

class CSpriteList;

// One scene's prepared sprites, their draw order and the one dynamic vertex
// buffer that holds six vertices per drawn sprite.
class CDXSpriteList {
public:
    explicit CDXSpriteList(CTextureFactory* factory) : m_textureFactory(factory) {}
    virtual ~CDXSpriteList();
    CDXSpriteList(const CDXSpriteList&) = delete;
    CDXSpriteList& operator=(const CDXSpriteList&) = delete;

    // Deletes the prepared sprites and releases the vertex buffer.
    void Clear();
    void SetView(int offsetX, int offsetY, int width, int height) {
        m_view = {offsetX, offsetY, width, height};
    }
    const CViewFrame& GetView() const { return m_view; }
    // Refreshes the prepared sprites from the scene's records that have a
    // surface, sorts the drawn ones (depth, then y, then x, ascending; equal
    // places by number), fills the vertex buffer, groups the batches and lets
    // the draw plug-ins prepare (in number order). Shows its own message on failure.
    bool Build(IGraphEngine* engine, const CSpriteList& sprites);
    // Draws the sorted sprites in batches, the draw plug-ins at their place.
    bool Draw(IGraphEngine* engine);
    // The prepared sprite of a number, or null.
    CDXSprite* Find(int number) const;
    // Every prepared sprite holding the plug-in lets it go.
    void RemovePluginEverywhere(IDrawD3DPlugin* plugin);

    // Ascending by number.
    const std::vector<CDXSprite*>& GetPrepared() const { return m_prepared; }
    const std::vector<CDXSprite*>& GetDrawList() const { return m_drawList; }
    IVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }

private:
    // A run of the draw list drawn by one call, or one sprite holding a plug-in.
    struct Batch {
        int m_first;
        int m_count;
    };
    // A drawn sprite's place in the order, as three unsigned words compared
    // most significant first.
    struct OrderEntry {
        std::uint32_t m_key[3];
        CDXSprite* m_sprite;
    };

    bool Refresh(IGraphEngine* engine, const CSpriteList& sprites);
    void SortDrawList();
    bool FillVertexBuffer(IGraphEngine* engine);
    void Flush(IGraphEngine* engine, const CDXSprite* first, int count);

    std::vector<CDXSprite*> m_prepared;
    std::vector<CDXSprite*> m_drawList;
    std::vector<Batch> m_batches;
    // Kept from frame to frame so that a build allocates nothing.
    std::vector<CDXSprite*> m_refreshed;
    std::vector<OrderEntry> m_order;
    std::vector<OrderEntry> m_orderScratch;
    std::vector<CDXSprite*> m_withPlugin;
    IVertexBuffer* m_vertexBuffer = nullptr;
    CViewFrame m_view;
    CTextureFactory* m_textureFactory;
};

}  // namespace chipmunk
