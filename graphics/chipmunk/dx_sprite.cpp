/*
 * Turns a sprite record into what the device needs to draw it. Build comes first: it copies the
 * record, swaps the held references and sums up the batch state by which the list groups sprites.
 * WriteVertices then computes two triangles from the copied fields, and SetShaderState sets
 * textures, filter and shader once for a batch, from its first sprite. Textures are made late, by
 * Build for a shown sprite or by SetShaderState for an alpha clipper, and both go through
 * PrepareTexture.
 */
#include "graphics/chipmunk/dx_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/dx_sprite_list.h"
#include "graphics/chipmunk/texture.h"
#include "graphics/chipmunk/texture_factory.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace chipmunk {

namespace {

// Below this a position's fraction counts as none (2^-23).
constexpr float kIntegralEpsilon = 1.1920929e-7f;

// The fraction's size, whatever the sign of the value: -10.5 is as far from
// an integer as 10.5, and both need linear filtering.
bool IsIntegral(float value) {
    return std::fabs(value - std::trunc(value)) < kIntegralEpsilon;
}

// Whether every pixel of a colour-and-alpha surface is opaque. Its texture
// (the margin of a power-of-two texture repeats the edges) then has no
// translucent texel, and a sprite of it draws the same pixels with blending
// off, which the device does for less.
bool IsOpaque(ISurface* surface) {
    // Other formats are not examined; they answer false, which merely keeps blending on.
    if (!surface->HasColour() || !surface->HasAlpha() || surface->GetBitsPerPixel() != 32)
        return false;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    for (int y = 0; y < height; ++y) {
        // With a separate alpha plane, the AND of a row stays 0xFF only if each byte is 0xFF: a
        // single 0xFE makes it 0xFE.
        if (const std::uint8_t* plane = surface->GetAlphaAddress(0, y)) {
            std::uint8_t all = 0xFF;
            for (int x = 0; x < width; ++x)
                all &= plane[x];
            if (all != 0xFF)
                return false;
            continue;
        }
        const std::uint8_t* row = surface->GetPixelAddress(0, y);
        // Without a plane, alpha is the top byte of each 32-bit pixel. The whole words are ANDed
        // and only that byte is tested: 0xFF102030 and 0x80FFFFFF leave 0x80 there, so the row is
        // not opaque.
        std::uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
            all &= pixel;
        }
        if ((all >> 24) != 0xFFu)
            return false;
    }
    return true;
}

// Packs to 0xAARRGGBB: (255, 16, 32, 48) gives 0xFF102030. Values are masked, not clamped, so 256
// becomes 0 and -1 becomes 255.
std::uint32_t PackColour(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) & 0xFFu) << 24 | (static_cast<std::uint32_t>(r) & 0xFFu) << 16 |
           (static_cast<std::uint32_t>(g) & 0xFFu) << 8 | (static_cast<std::uint32_t>(b) & 0xFFu);
}

// Moves the caller's pointer on by one vertex, so successive calls fill the buffer in order. The
// texture coordinates lie before w, as kVertexFloats describes.
void PutVertex(float*& out, float x, float y, float z, float u, float v, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = u;
    out[4] = v;
    out[5] = w;
    out[6] = 0.0f;
    out += kVertexFloats;
}

}  // namespace

// Gives back the four references the sprite holds; the texture factory is only borrowed.
CDXSprite::~CDXSprite() {
    if (m_texture != nullptr)
        m_texture->Release();
    if (m_drawPlugin != nullptr)
        m_drawPlugin->Release();
    if (m_surface != nullptr)
        m_surface->Release();
    if (m_record != nullptr)
        m_record->Release();
}

bool CDXSprite::Build(IGraphEngine* engine, CSprite* record) {
    if (record == nullptr)
        return false;
    if (record != m_record) {
        // The new object is referenced before the old one is released, in case the old one held
        // its last reference. The surface and plug-in below are swapped in the same order.
        record->AddRef();
        if (m_record != nullptr)
            m_record->Release();
        m_record = record;
    }

    // Only the low byte counts: 0x100 means no mipmap.
    const bool mipmap = (record->m_mipmap & 0xFF) != 0;
    // The surface is compared by pointer, so new pixels in the same object do not renew the
    // texture. A mipmap change does, but only if a texture exists; otherwise PrepareTexture simply
    // uses the new choice.
    if (record->m_surface != m_surface || (m_texture != nullptr && m_texture->m_mipmap != mipmap)) {
        if (record->m_surface != nullptr)
            record->m_surface->AddRef();
        if (m_surface != nullptr)
            m_surface->Release();
        m_surface = record->m_surface;
        if (m_texture != nullptr)
            m_texture->Release();
        m_texture = nullptr;
        m_textureWidth = m_textureHeight = 1.0f;
        m_surfaceWidth = m_surface != nullptr ? m_surface->GetWidth() : 0;
        m_surfaceHeight = m_surface != nullptr ? m_surface->GetHeight() : 0;
        // Read again even when only the mipmap choice changed: PrepareTexture may have cleared the
        // flag for the old texture, and a mipmapped one must blend.
        m_surfaceAlpha = m_surface != nullptr && m_surface->HasAlpha();
    }
    m_mipmap = mipmap;

    m_x = record->m_x;
    m_y = record->m_y;
    m_depth = record->m_depth;
    m_shown = record->m_shown;
    m_width = record->m_width;
    m_height = record->m_height;
    m_alpha = record->m_alpha;
    for (int i = 0; i < 4; ++i) {
        m_multiplyColour[i] = record->m_multiplyColour[i];
        m_addColour[i] = record->m_addColour[i];
    }
    m_drawFilter = record->m_drawFilter;
    m_clipRect = record->m_clipRect;
    m_quadFlag = record->m_quadFlag;
    m_linearFilter = record->m_linearFilter;
    m_alphaClipperNumber = record->m_alphaClipperNumber;
    // For a flat sprite the corners keep their old values, which WriteVertices does not read.
    if (m_quadFlag == 1) {
        for (int i = 0; i < 4; ++i) {
            m_corners[i] = record->m_corners[i];
            m_texCoords[i] = record->m_texCoords[i];
        }
        m_projectionWidth = record->m_projectionWidth;
        m_projectionHeight = record->m_projectionHeight;
    }
    // The view offset can be left out, since it is an integer and adds no fraction.
    m_integralPosition = IsIntegral(m_x) && IsIntegral(m_y);
    // A hidden sprite's picture is often loaded long before it is shown (a
    // later screen's background): its texture waits until it is shown or
    // clips a drawn sprite, and costs nothing until then.
    if (m_shown)
        PrepareTexture(engine);

    if (record->m_drawPlugin != m_drawPlugin) {
        if (record->m_drawPlugin != nullptr)
            record->m_drawPlugin->AddRef();
        if (m_drawPlugin != nullptr)
            m_drawPlugin->Release();
        m_drawPlugin = record->m_drawPlugin;
    }

    // Filled after PrepareTexture, which can change both the texture and m_surfaceAlpha. Alpha,
    // colours and clipper number belong here because the vertices do not carry them:
    // SetShaderState sends them once, and they hold for the whole batch.
    CBatchState& state = m_batchState;
    state.m_texture = m_texture != nullptr ? m_texture->m_texture : nullptr;
    state.m_quadFlag = m_quadFlag;
    state.m_linearFilter = m_linearFilter;
    state.m_mipmap = m_texture != nullptr && m_texture->m_mipmap;
    state.m_integralPosition = m_integralPosition;
    state.m_textureAlpha = m_surfaceAlpha;
    state.m_drawFilter = m_drawFilter;
    state.m_alpha = m_alpha;
    state.m_alphaClipperNumber = m_alphaClipperNumber;
    for (int i = 0; i < 4; ++i) {
        state.m_multiplyColour[i] = m_multiplyColour[i];
        state.m_addColour[i] = m_addColour[i];
    }
    return true;
}

void CDXSprite::PrepareTexture(IGraphEngine* engine) {
    if (m_texture != nullptr || m_surface == nullptr || m_textureFactory == nullptr)
        return;
    m_texture = m_textureFactory->Create(engine, m_surface, m_mipmap);
    // After a failure the sprite stays without a texture and gets no vertices; the next Build that
    // finds it shown tries again.
    if (m_texture == nullptr)
        return;
    // The texture is made from the surface as it is now, and a surface shown
    // here is copied before it is written again (GetWritableSpriteSurface):
    // what it holds now is what the texture holds while this sprite keeps it.
    // A mipmapped texture keeps its blending.
    if (m_surfaceAlpha && !m_mipmap && IsOpaque(m_surface))
        m_surfaceAlpha = false;
    m_textureWidth = static_cast<float>(m_texture->m_textureWidth);
    m_textureHeight = static_cast<float>(m_texture->m_textureHeight);
}

// Leaves the record alone, so the next Build takes the plug-in back if the record still holds it.
bool CDXSprite::DropPlugin(IDrawD3DPlugin* plugin) {
    if (m_drawPlugin == nullptr || m_drawPlugin != plugin)
        return false;
    m_drawPlugin->Release();
    m_drawPlugin = nullptr;
    return true;
}

// A null engine gives the half-pixel shift and a scale of 1.
CVertexFrame::CVertexFrame(IGraphEngine* engine, const CViewFrame& view)
    : m_offsetX(static_cast<float>(view.m_offsetX)),
      m_offsetY(static_cast<float>(view.m_offsetY)),
      m_width(static_cast<float>(view.m_width)),
      m_height(static_cast<float>(view.m_height)),
      m_halfPixel(engine == nullptr || engine->UsesHalfPixelOffset()),
      m_scale(engine != nullptr && engine->UsesReducedTextures() ? engine->GetTextureScale() : 1.0f),
      m_valid(view.m_width > 0 && view.m_height > 0) {}

bool CDXSprite::WriteVertices(IGraphEngine* engine, const CViewFrame& view, float* out) const {
    return WriteVertices(CVertexFrame(engine, view), out);
}

bool CDXSprite::WriteVertices(const CVertexFrame& frame, float* out) const {
    if (!IsDrawn() || m_texture == nullptr || m_surface == nullptr || !frame.m_valid)
        return false;
    const float tw = m_textureWidth;
    const float th = m_textureHeight;
    const bool halfPixel = frame.m_halfPixel;
    const float scale = frame.m_scale;
    const bool scaled = scale != 1.0f;
    const float ox = frame.m_offsetX, oy = frame.m_offsetY;
    const float w = frame.m_width, h = frame.m_height;

    if (m_quadFlag == 1) {
        const float pw = static_cast<float>(m_projectionWidth), ph = static_cast<float>(m_projectionHeight);
        // Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2; the flat sprite
        // below uses the same order.
        static const int kOrder[kVerticesPerSprite] = {0, 1, 2, 2, 1, 3};
        for (int index : kOrder) {
            const CSprite::Corner& c = m_corners[index];
            // The corners are homogeneous, so the offset and the shift by 1 are multiplied by c.w,
            // ready for the device's later division by w. With a projection and view 800 wide,
            // offset 400 and w 1, c.x = 0 gives 0 (the centre) and c.x = 1 gives 1 (the right
            // edge).
            float x = (pw * 0.5f * c.x + ox * c.w) * (2.0f / w) - c.w;
            float y = c.w - (oy * c.w - ph * 0.5f * c.y) * (2.0f / h);
            if (halfPixel) {
                // Clip space is 2 wide, so half a pixel is 1 / w: 0.00125 for a view of 800.
                x -= c.w / w;
                y += c.w / h;
            }
            float u = m_texCoords[index].u, v = m_texCoords[index].v;
            // Texture coordinates are in texels of the full-size picture. At scale 0.5, u = 200
            // means texel 100 of the reduced texture; above 1 they stay as they are.
            if (scaled && scale < 1.0f) {
                u *= scale;
                v *= scale;
            }
            PutVertex(out, x, y, c.z, u / tw, v / th, c.w);
        }
        return true;
    }

    // Flat sprite: a clip rectangle with both sizes above 0 shows that part of
    // the surface; one size 0 shows nothing; both 0 show the whole surface.
    float sx = 0.0f, sy = 0.0f, sw, sh, drawnWidth, drawnHeight;
    if (m_clipRect.m_width > 0 || m_clipRect.m_height > 0) {
        sx = static_cast<float>(m_clipRect.m_x);
        sy = static_cast<float>(m_clipRect.m_y);
        // The clip size is capped by the sprite's size and drawn unstretched: a clip of 300 on a
        // sprite 200 wide shows 200 texels over 200 pixels.
        sw = static_cast<float>(std::min(m_clipRect.m_width, m_width));
        sh = static_cast<float>(std::min(m_clipRect.m_height, m_height));
        drawnWidth = sw;
        drawnHeight = sh;
    } else {
        // Without a clip the whole surface is stretched to the sprite's size: 100 texels on a
        // width of 200 are doubled.
        sw = static_cast<float>(m_surfaceWidth);
        sh = static_cast<float>(m_surfaceHeight);
        drawnWidth = static_cast<float>(m_width);
        drawnHeight = static_cast<float>(m_height);
    }
    float x0 = ox + m_x, y0 = oy + m_y;
    float x1 = x0 + drawnWidth, y1 = y0 + drawnHeight;
    float viewWidth = w, viewHeight = h;
    if (scaled) {
        // The edges are truncated, not the sizes, so sprites that touch still touch after scaling.
        // At 0.5, a sprite from 11 to 21 covers 5 to 10, and a neighbour starting at 21 also
        // starts at 10.
        x0 = std::trunc(x0 * scale);
        y0 = std::trunc(y0 * scale);
        x1 = std::trunc(x1 * scale);
        y1 = std::trunc(y1 * scale);
        viewWidth = std::trunc(w * scale);
        viewHeight = std::trunc(h * scale);
        if (scale < 1.0f) {
            sx = std::trunc(sx * scale);
            sy = std::trunc(sy * scale);
            sw = std::trunc(sw * scale);
            sh = std::trunc(sh * scale);
        }
    }
    // Maps view pixels to clip space, with y turned upwards: in an 800 by 600 view, x = 200 gives
    // -0.5 and y = 150 gives 0.5.
    float cx0 = 2.0f * x0 / viewWidth - 1.0f, cx1 = 2.0f * x1 / viewWidth - 1.0f;
    float cy0 = 1.0f - 2.0f * y0 / viewHeight, cy1 = 1.0f - 2.0f * y1 / viewHeight;
    if (halfPixel) {
        cx0 -= 1.0f / w;
        cx1 -= 1.0f / w;
        cy0 += 1.0f / h;
        cy1 += 1.0f / h;
    }
    const float uL = sx / tw, uR = (sx + sw) / tw, vT = sy / th, vB = (sy + sh) / th;
    // The z value is the same for all flat sprites; m_depth acts only through the list's sort, so
    // the order of the vertices decides what lies on top.
    PutVertex(out, cx0, cy0, 0.5f, uL, vT, 1.0f);
    PutVertex(out, cx1, cy0, 0.5f, uR, vT, 1.0f);
    PutVertex(out, cx0, cy1, 0.5f, uL, vB, 1.0f);
    PutVertex(out, cx0, cy1, 0.5f, uL, vB, 1.0f);
    PutVertex(out, cx1, cy0, 0.5f, uR, vT, 1.0f);
    PutVertex(out, cx1, cy1, 0.5f, uR, vB, 1.0f);
    return true;
}

// Needs a non-null engine, unlike CVertexFrame. On false the list reports the error and leaves the
// batch undrawn.
bool CDXSprite::SetShaderState(IGraphEngine* engine, const CDXSpriteList& list) const {
    if (m_texture == nullptr || m_texture->m_texture == nullptr || !m_texture->m_texture->SetToStage(0))
        return false;
    const bool reducedUp = engine->UsesReducedTextures() && engine->GetTextureScale() > 1.0f;
    // Linear filtering needs the sprite's own consent and a reason, a quad or a fractional
    // position: x = 10.5 gets it, x = 10 does not. Enlarged drawing, with a scale above 1, uses it
    // regardless.
    const bool linear = ((m_quadFlag == 1 || !m_integralPosition) && m_linearFilter == 1) || reducedUp;
    engine->SetSamplerFilter(0, linear ? 1 : 0, m_mipmap);

    bool clipped = false;
    float left = 0, top = 0, right = 0, bottom = 0, clipTextureWidth = 0, clipTextureHeight = 0;
    // -1 means no clipper. A number the list does not hold, or a clipper without a texture, leaves
    // the sprite drawn unclipped.
    CDXSprite* clipper = m_alphaClipperNumber != -1 ? list.Find(m_alphaClipperNumber) : nullptr;
    // A hidden clipper got no texture in Build, so it is made here, at its first use.
    if (clipper != nullptr)
        clipper->PrepareTexture(engine);
    if (clipper != nullptr && clipper->m_texture != nullptr && clipper->m_texture->m_texture != nullptr &&
        clipper->m_surface != nullptr) {
        ITexture* texture = clipper->m_texture->m_texture;
        if (!texture->SetToStage(1))
            return false;
        engine->SetSamplerFilter(1, 0, clipper->m_mipmap);
        const CViewFrame& view = list.GetView();
        // The clip area is the clipper's whole surface at its own position, whatever its drawn
        // size: offset 10, x 30 and a surface 200 wide give 40 to 240.
        left = static_cast<float>(view.m_offsetX) + clipper->m_x;
        top = static_cast<float>(view.m_offsetY) + clipper->m_y;
        right = left + static_cast<float>(clipper->m_surfaceWidth);
        bottom = top + static_cast<float>(clipper->m_surfaceHeight);
        clipTextureWidth = static_cast<float>(texture->GetTextureWidth());
        clipTextureHeight = static_cast<float>(texture->GetTextureHeight());
        clipped = true;
    }
    const CViewFrame& view = list.GetView();
    // The top byte of the first colour is the sprite's alpha, not m_multiplyColour[3]; the added
    // colour brings its own fourth value.
    return engine->SetSpriteShader(
        m_quadFlag == 1, m_drawFilter, m_surfaceAlpha,
        PackColour(m_alpha, m_multiplyColour[0], m_multiplyColour[1], m_multiplyColour[2]),
        PackColour(m_addColour[3], m_addColour[0], m_addColour[1], m_addColour[2]), clipped, left, top, right,
        bottom, clipTextureWidth, clipTextureHeight, view.m_width, view.m_height);
}

}  // namespace chipmunk
