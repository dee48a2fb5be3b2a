#pragma once

#include "graphics/chipmunk/rect.h"

class ISurface;
class IDrawD3DPlugin;

namespace chipmunk {

// One numbered sprite: a surface and how and where it is drawn. The sprite
// list, every low-level sprite handle and every prepared draw record hold a
// reference; the record deletes itself when the last one goes. The fields are
// written directly by the sprite handles of the parts engine. Aligned to a
// cache line, so that the fields a frame writes (see below) take two lines.
class alignas(64) CSprite {
public:
    explicit CSprite(int number);
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    int AddRef() { return ++m_refCount; }
    // Deletes the record when the count drops to 0 or below; answers the count.
    int Release();

    // Keeps one reference on the new surface (null allowed), releases the old
    // one and copies the new surface's size (0 × 0 for null).
    void SetSurface(ISurface* surface);
    // Keeps one reference on the new draw plug-in (null allowed), releases the old one.
    void SetDrawPlugin(IDrawD3DPlugin* plugin);
    // Every field from the number to the clip rectangle, taken from another record.
    void CopyAttributesFrom(const CSprite& other);

    struct Corner {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 1.0f;
    };
    struct TexCoord {
        float u = 0.0f;
        float v = 0.0f;
    };

    int m_refCount = 1;
    int m_number;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    int m_alpha = 255;
    int m_drawFilter = 0;
    int m_alphaClipperNumber = -1;
    bool m_shown = true;
    int m_quadFlag = 0;
    // What a frame of the parts engine writes into every record comes first
    // (above: position, depth, alpha, filter, clipper, shown; here: colours,
    // filters, clip), so a frame touches the record's first lines only; the
    // quad's corners follow, written only for turned or scaled pictures.
    int m_multiplyColour[4] = {255, 255, 255, 255};
    int m_addColour[4] = {0, 0, 0, 0};
    int m_linearFilter = 1;
    // Only the low byte is read.
    int m_mipmap = 0;
    CRect m_clipRect;
    Corner m_corners[4];
    int m_projectionWidth = 0;
    int m_projectionHeight = 0;
    TexCoord m_texCoords[4];
    ISurface* m_surface = nullptr;
    IDrawD3DPlugin* m_drawPlugin = nullptr;
};

}  // namespace chipmunk
