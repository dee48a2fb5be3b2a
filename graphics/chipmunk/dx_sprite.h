#pragma once

#include "graphics/chipmunk/rect.h"
#include "graphics/chipmunk/sprite.h"

class IDrawD3DPlugin;
class IGraphEngine;
class ISurface;

namespace chipmunk {

class CDXSpriteList;
class CTexture;
class CTextureFactory;

// Floats of one vertex: clip-space x, y, z, texture u, v, homogeneous w, 0.
inline constexpr int kVertexFloats = 7;
inline constexpr int kVerticesPerSprite = 6;

// Where a list is drawn: the model's draw offset and the view size.
struct CViewFrame {
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_width = 0;
    int m_height = 0;
};

// The Direct3D copy of one sprite record, kept from frame to frame and
// refreshed from the record at every build.
class CDXSprite {
public:
    explicit CDXSprite(CTextureFactory* factory) : m_textureFactory(factory) {}
    virtual ~CDXSprite();
    CDXSprite(const CDXSprite&) = delete;
    CDXSprite& operator=(const CDXSprite&) = delete;

    // Copies the record; a new texture is asked for only when the surface or
    // the mipmap choice changed. False when the record is null.
    bool Build(IGraphEngine* engine, CSprite* record);
    // Shown with some alpha: it gets vertices and a draw.
    bool IsDrawn() const { return m_shown && m_alpha > 0; }
    // Writes the six vertices (kVerticesPerSprite × kVertexFloats floats);
    // false, writing nothing, for a sprite that is not drawn or has no texture.
    bool WriteVertices(IGraphEngine* engine, const CViewFrame& view, float* out) const;
    // Whether `other` can be drawn in the same call as this batch's first sprite.
    bool CanJoin(const CDXSprite& other) const;
    // Texture stages, filtering and the sprite shader for this sprite's batch.
    bool SetShaderState(IGraphEngine* engine, const CDXSpriteList& list) const;
    // The draw order: depth, then y, then x, ascending.
    static bool DrawsBefore(const CDXSprite* a, const CDXSprite* b);
    // Drops the draw plug-in when it is this one; true when it was.
    bool DropPlugin(IDrawD3DPlugin* plugin);

    CSprite* m_record = nullptr;
    ISurface* m_surface = nullptr;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    int m_alpha = 0;
    int m_drawFilter = 0;
    int m_multiplyColour[4] = {255, 255, 255, 255};
    int m_addColour[4] = {0, 0, 0, 0};
    CRect m_clipRect;
    bool m_shown = false;
    int m_quadFlag = 0;
    CSprite::Corner m_corners[4];
    CSprite::TexCoord m_texCoords[4];
    int m_projectionWidth = 0;
    int m_projectionHeight = 0;
    int m_linearFilter = 1;
    int m_alphaClipperNumber = -1;
    bool m_integralPosition = true;
    int m_firstVertex = 0;
    bool m_mipmap = false;
    CTexture* m_texture = nullptr;
    IDrawD3DPlugin* m_drawPlugin = nullptr;
    CTextureFactory* m_textureFactory;
};

}  // namespace chipmunk
