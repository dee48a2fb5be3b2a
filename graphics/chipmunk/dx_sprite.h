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

// What the vertices of one frame's sprites share: the view and the engine's
// texel and scaling rules, read once a frame instead of once a sprite.
struct CVertexFrame {
    CVertexFrame(IGraphEngine* engine, const CViewFrame& view);
    float m_offsetX, m_offsetY, m_width, m_height;
    bool m_halfPixel;
    float m_scale;
    bool m_valid;  // the view has a size
};

// Everything that decides whether two sprites share a draw call. Sprites
// with equal states (and a texture) join one batch.
struct CBatchState {
    const void* m_texture = nullptr;  // the device texture
    int m_quadFlag = 0;
    int m_linearFilter = 0;
    bool m_mipmap = false;
    bool m_integralPosition = false;
    bool m_textureAlpha = false;
    int m_drawFilter = 0;
    int m_alpha = 0;
    int m_alphaClipperNumber = -1;
    int m_multiplyColour[4] = {};
    int m_addColour[4] = {};
    bool operator==(const CBatchState&) const = default;
};

// The Direct3D copy of one sprite record, kept from frame to frame and
// refreshed from the record at every build.
class CDXSprite {
public:
    CDXSprite(CTextureFactory* factory, int number) : m_number(number), m_textureFactory(factory) {}
    virtual ~CDXSprite();
    CDXSprite(const CDXSprite&) = delete;
    CDXSprite& operator=(const CDXSprite&) = delete;

    // Copies the record; a new texture is asked for only when the surface or
    // the mipmap choice changed, and for a hidden sprite not before it is
    // needed (PrepareTexture). False when the record is null.
    bool Build(IGraphEngine* engine, CSprite* record);
    // Makes the texture of the held surface when there is none yet (a hidden
    // sprite's, before it is shown or used as an alpha clipper).
    void PrepareTexture(IGraphEngine* engine);
    // Shown with some alpha: it gets vertices and a draw.
    bool IsDrawn() const { return m_shown && m_alpha > 0; }
    // Writes the six vertices (kVerticesPerSprite × kVertexFloats floats);
    // false, writing nothing, for a sprite that is not drawn or has no texture.
    bool WriteVertices(IGraphEngine* engine, const CViewFrame& view, float* out) const;
    bool WriteVertices(const CVertexFrame& frame, float* out) const;
    // Whether `other` can be drawn in the same call as this batch's first sprite.
    bool CanJoin(const CDXSprite& other) const {
        return m_texture != nullptr && other.m_texture != nullptr && m_batchState == other.m_batchState;
    }
    // Texture stages, filtering and the sprite shader for this sprite's batch.
    bool SetShaderState(IGraphEngine* engine, const CDXSpriteList& list) const;
    // Drops the draw plug-in when it is this one; true when it was.
    bool DropPlugin(IDrawD3DPlugin* plugin);

    // The number it is prepared under (a record's own number may be rewritten).
    const int m_number;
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
    // Read when the surface or the texture changes: a surface keeps its size
    // and format for its life. m_surfaceAlpha: the surface has alpha and, once
    // the texture is made, some pixel that is not opaque (else it draws unblended).
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    bool m_surfaceAlpha = false;
    float m_textureWidth = 1.0f;  // the texture's power-of-two size
    float m_textureHeight = 1.0f;
    CBatchState m_batchState;
    CTextureFactory* m_textureFactory;
};

}  // namespace chipmunk
