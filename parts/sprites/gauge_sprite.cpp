/*
 * Draws one picture cut down to the fraction numerator / denominator. A change of picture, clip
 * rectangle or fraction is stored and sets m_dirty; UpdateTransform then turns the stored state
 * into a clip rectangle plus a position or a quad on the engine sprite, asking the subclass
 * through GetFilledRect and GetEmptyRect which part counts as filled. Depth, alpha and similar
 * settings go straight to the engine sprite, so they need a picture loaded by SetCG first. Save
 * and Load carry the name, the fraction and the clip in one fixed order.
 */
#include "parts/sprites/gauge_sprite.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/part_placement.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_geometry.h"

#include <algorithm>
#include <cstring>

namespace partsengine {

namespace {

// Stores the bit pattern, not a converted number: WriteInt(value) would turn 0.5 into 0.
void WriteFloat(fileimage::CFileImageMaker& writer, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writer.WriteInt(bits);
}

}  // namespace

CGaugeSprite::CGaugeSprite(CSpriteEngineWrapper* engine) : m_sprite(engine, nullptr, nullptr) {}

int CGaugeSprite::Release() {
    // The count starts at 1 for the creator. It is kept in a local because no member may be read
    // after delete this.
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

bool CGaugeSprite::SetCG(const std::string& name) {
    if (name == m_cgName) {
        return true;
    }
    if (!m_sprite.SetCG(name)) {
        return false;
    }
    // Recorded only after the load succeeded, so asking again for a name that failed tries the
    // load again.
    m_cgName = name;
    m_dirty = true;
    return true;
}

void CGaugeSprite::SetClipRect(int x, int y, int width, int height) {
    const CPixelRect clip(x, y, width, height);
    if (!clip.Equals(m_clipRect)) {
        m_clipRect = clip;
        m_dirty = true;
    }
}

// The value is kept as given, even below 0 or above the denominator; UpdateTransform clamps its
// own copy, and GetNumerator and Save see the raw one.
void CGaugeSprite::SetNumerator(float value) {
    if (value != m_numerator) {
        m_numerator = value;
        m_dirty = true;
    }
}

void CGaugeSprite::SetDenominator(float value) {
    if (value != m_denominator) {
        m_denominator = value;
        m_dirty = true;
    }
}

void CGaugeSprite::UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotX,
                                   float rotY, float rotZ, const CPartCamera& projection) {
    chipmunk::CSprite* sprite = m_sprite.GetSprite();
    if (!sprite) {
        return;
    }
    const CPixelRect v = GetVisibleRect(m_clipRect, sprite->m_width, sprite->m_height);
    // shown: the part of the picture the placement covers; clip: what is drawn of it.
    CPixelRect shown = v;
    CPixelRect clip;
    // A denominator of 0 or less never reaches the division in GetFilledRect, nor std::clamp,
    // which needs its low bound not to exceed the high one.
    if (v.m_width > 0 && v.m_height > 0 && m_denominator > 0.0f) {
        // With denominator 100, a numerator of 150 counts as 100 and one of -5 as 0.
        const float filled = std::clamp(m_numerator, 0.0f, m_denominator);
        int filledWidth = 0, filledHeight = 0;
        clip = GetFilledRect(v, filled, m_denominator, &filledWidth, &filledHeight);
        shown = clip;
    } else {
        clip = GetEmptyRect(v);
    }
    m_sprite.SetClipRect(clip);

    const COriginPosMode origin(originMode);
    // The origin offset comes from the whole visible rectangle, not the filled part, so the gauge
    // stays in place as it fills. The second term moves the drawing to where the filled part
    // begins: a fill starting 30 pixels into the visible rectangle is drawn 30 pixels further
    // right.
    const int ox = origin.GetXOffset(v.m_width) + (shown.m_x - v.m_x);
    const int oy = origin.GetYOffset(v.m_height) + (shown.m_y - v.m_y);
    if (IsAxisAlignedPlacement(scaleX, scaleY, rotX, rotY, rotZ)) {
        // Clears the flag a previously rotated or scaled placement may have left, so that the
        // plain position below is used.
        sprite->m_quadFlag = 0;
        sprite->m_x = x + static_cast<float>(ox);
        sprite->m_y = y + static_cast<float>(oy);
        return;
    }
    // No area means no quad to build; the clip rectangle has already been set above.
    if (v.m_width < 1 || v.m_height < 1) {
        return;
    }
    const float left = static_cast<float>(ox);
    const float top = static_cast<float>(oy);
    const float right = left + static_cast<float>(shown.m_width);
    const float bottom = top + static_cast<float>(shown.m_height);
    // Corners run top left, top right, bottom left, bottom right, relative to the part's position.
    // The tex array below must keep this order, or the picture would be drawn twisted.
    const math::Vector3 corners[4] = {
        {left, top, 0.0f}, {right, top, 0.0f}, {left, bottom, 0.0f}, {right, bottom, 0.0f}};
    // Texture coordinates are in picture pixels. With a 200 pixel wide picture half filled from
    // the left, u runs from 0 to 100 and the quad is 100 wide too, so the picture is cut and not
    // squeezed.
    const float u0 = static_cast<float>(shown.m_x);
    const float v0 = static_cast<float>(shown.m_y);
    const float u1 = u0 + static_cast<float>(shown.m_width);
    const float v1 = v0 + static_cast<float>(shown.m_height);
    const CTexCoord tex[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    m_sprite.SetQuad(corners, tex, x, y, MakePlacementMatrix(scaleX, scaleY, rotX, rotY, rotZ), projection);
}

// Nothing is remembered here: without an engine sprite the value is dropped, and the caller has to
// set it again once a picture is loaded. The setters below work the same way.
void CGaugeSprite::SetZ(int z) {
    if (chipmunk::CSprite* s = m_sprite.GetSprite()) {
        s->m_depth = z;
    }
}

void CGaugeSprite::SetShow(bool shown) {
    if (chipmunk::CSprite* s = m_sprite.GetSprite()) {
        s->m_shown = shown;
    }
}

void CGaugeSprite::SetAlpha(int alpha) {
    if (chipmunk::CSprite* s = m_sprite.GetSprite()) {
        s->m_alpha = alpha;
    }
}

void CGaugeSprite::SetDrawFilter(int filter) {
    if (chipmunk::CSprite* s = m_sprite.GetSprite()) {
        s->m_drawFilter = filter;
    }
}

void CGaugeSprite::SetAlphaClipper(int number) {
    if (chipmunk::CSprite* s = m_sprite.GetSprite()) {
        s->m_alphaClipperNumber = number;
    }
}

void CGaugeSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    if (chipmunk::CSprite* s = m_sprite.GetSprite()) {
        s->m_linearFilter = linearFilter;
        s->m_mipmap = mipmap ? 1 : 0;
    }
}

bool CGaugeSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                           float rotX, float rotY, float rotZ, const CPartCamera& projection,
                           bool pixelTest) {
    // Places the sprite first, so the test runs against the placement passed in and not the last
    // one drawn. The sprite stays at that placement afterwards.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotX, rotY, rotZ, projection);
    return HasContent() && m_sprite.HitTest(px, py, pixelTest);
}

// Edge of the whole visible rectangle, whatever the fill, without scale or rotation. With x = 10
// and an origin offset of -50 the answer is -40; fractions are cut towards zero.
int CGaugeSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                          const CPartCamera&) const {
    const CPixelRect v = GetVisibleRect(m_clipRect, GetWidth(), GetHeight());
    return static_cast<int>(x + static_cast<float>(COriginPosMode(originMode).GetXOffset(v.m_width)));
}

int CGaugeSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                         const CPartCamera&) const {
    const CPixelRect v = GetVisibleRect(m_clipRect, GetWidth(), GetHeight());
    return static_cast<int>(y + static_cast<float>(COriginPosMode(originMode).GetYOffset(v.m_height)));
}

// Width of the full picture, ignoring clip and fill; 0 without a picture.
int CGaugeSprite::GetWidth() const {
    return m_sprite.GetSprite() ? m_sprite.GetSprite()->m_width : 0;
}

int CGaugeSprite::GetHeight() const {
    return m_sprite.GetSprite() ? m_sprite.GetSprite()->m_height : 0;
}

// The order of the fields is the image format; Load reads them back in the same order.
bool CGaugeSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_cgName);
    WriteFloat(writer, m_numerator);
    WriteFloat(writer, m_denominator);
    writer.WriteInt(m_clipRect.m_x);
    writer.WriteInt(m_clipRect.m_y);
    writer.WriteInt(m_clipRect.m_width);
    writer.WriteInt(m_clipRect.m_height);
    return true;
}

bool CGaugeSprite::Load(fileimage::CFileImageAnalyser& reader) {
    // Fields are read into locals first, so an image that ends early leaves the gauge as it was.
    std::string name;
    float numerator = 0.0f, denominator = 0.0f;
    std::int32_t clip[4] = {};
    if (!reader.ReadCString(name) || !reader.ReadFloat(numerator) || !reader.ReadFloat(denominator)) {
        return false;
    }
    for (std::int32_t& value : clip) {
        if (!reader.ReadInt(value)) {
            return false;
        }
    }
    SetClipRect(clip[0], clip[1], clip[2], clip[3]);
    if (!SetCG(name)) {
        return false;
    }
    SetNumerator(numerator);
    SetDenominator(denominator);
    return true;
}

}  // namespace partsengine
