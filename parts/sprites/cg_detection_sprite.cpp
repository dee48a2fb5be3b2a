/*
 * Answers whether a screen point lies on a pixel of a CG with non-zero alpha, without drawing
 * anything. SetCG copies the picture's alpha into a byte mask; HitTest works back from the screen
 * point to a texel and looks it up through MaskHit. The clip rectangle is kept apart from the mask
 * and takes effect only when an area is measured or tested, so changing it needs no reload. Save
 * writes the name and the clip alone, and Load builds the mask again from the name.
 */
#include "parts/sprites/cg_detection_sprite.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/contracts/surface_interface.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/part_placement.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/drawing/sprite_hit_test.h"

namespace partsengine {

CCGDetectionSprite::CCGDetectionSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph)
    : m_engine(engine), m_factory(factory), m_graph(graph) {}

// The count starts at 1 for the creator, so the call that gives up the last reference deletes the
// object. No member may be read after that, hence the literal 0.
int CCGDetectionSprite::Release() {
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

bool CCGDetectionSprite::SetCG(const std::string& name) {
    if (name == m_cgName) {
        return true;
    }
    m_mask.clear();
    // Only the alpha is kept: the picture is loaded into a handle that is
    // dropped again, engine sprite and all.
    CLLSprite loader(m_engine, m_factory, m_graph);
    if (!loader.SetCG(name)) {
        return false;
    }
    ISurface* surface = loader.GetSurface();
    // A picture that loads without a surface still counts as a success: the size becomes 0 x 0,
    // the mask stays empty and the name is taken over.
    m_maskWidth = surface ? surface->GetWidth() : 0;
    m_maskHeight = surface ? surface->GetHeight() : 0;
    m_changed = true;
    if (surface && surface->HasAlpha()) {
        // Multiplied as size_t, since width times height may not fit an int.
        m_mask.resize(static_cast<std::size_t>(m_maskWidth) * static_cast<std::size_t>(m_maskHeight));
        // Row by row, the order HitTest relies on: in a mask 4 wide, pixel x 1, y 2 lies at index
        // 2 * 4 + 1 = 9.
        std::size_t i = 0;
        for (int y = 0; y < m_maskHeight; ++y) {
            for (int x = 0; x < m_maskWidth; ++x) {
                m_mask[i++] = ReadAlpha(surface, x, y);
            }
        }
    }
    m_cgName = name;
    return true;
}

void CCGDetectionSprite::SetClipRect(int x, int y, int width, int height) {
    const CPixelRect clip(x, y, width, height);
    if (!clip.Equals(m_clipRect)) {
        m_clipRect = clip;
        m_changed = true;
    }
}

// An alpha of 1 is already a hit. An empty mask fails the size test for every index.
bool CCGDetectionSprite::MaskHit(std::int64_t index) const {
    return index >= 0 && index < static_cast<std::int64_t>(m_mask.size()) && m_mask[index] != 0;
}

bool CCGDetectionSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                                 float rotX, float rotY, float rotZ, const CPartCamera& projection, bool) {
    const CPixelRect visible = GetVisibleRect(m_clipRect, m_maskWidth, m_maskHeight);
    const int w = visible.m_width;
    const int h = visible.m_height;
    const COriginPosMode origin(originMode);
    const float ox = static_cast<float>(origin.GetXOffset(w));
    const float oy = static_cast<float>(origin.GetYOffset(h));
    if (IsAxisAlignedPlacement(scaleX, scaleY, rotX, rotY, rotZ)) {
        // With x 100, an offset of -20 and px 85, u is 5. The range is half open: at width 40, u
        // 39.9 is inside and 40 is not.
        const float u = static_cast<float>(px) - x - ox;
        const float v = static_cast<float>(py) - y - oy;
        if (u < 0.0f || v < 0.0f || u >= static_cast<float>(w) || v >= static_cast<float>(h)) {
            return false;
        }
        // Texels count from the mask's own corner: the clip only shortens the area.
        return MaskHit(static_cast<std::int64_t>(v) * m_maskWidth + static_cast<std::int64_t>(u));
    }
    if (w < 1 || h < 1) {
        return false;
    }
    const math::Matrix model = MakePlacementMatrix(scaleX, scaleY, rotX, rotY, rotZ);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float local[4][2] = {{ox, oy}, {ox + fw, oy}, {ox, oy + fh}, {ox + fw, oy + fh}};
    CScreenCorner corners[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vector4 p = ProjectPoint(&projection, model, local[i][0], local[i][1]);
        // The position is added after projecting, so scale and rotation act about the origin point
        // and the perspective does not depend on where the part stands.
        corners[i] = {p.x + x, p.y + y, p.z, p.w};
    }
    // In texels, and in the same corner order as local; the two must stay in step.
    const CTexCoord tex[4] = {{0.0f, 0.0f}, {fw, 0.0f}, {0.0f, fh}, {fw, fh}};
    float u = 0.0f, v = 0.0f;
    // The size tests come first, so no texel is looked up in a mask without pixels.
    if (m_maskWidth <= 0 || m_maskHeight <= 0 || !QuadTexCoordAt(corners, tex, px, py, &u, &v)) {
        return false;
    }
    return MaskHit(static_cast<std::int64_t>(TexelIndex(v, m_maskHeight)) * m_maskWidth +
                   TexelIndex(u, m_maskWidth));
}

int CCGDetectionSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                                const CPartCamera&) const {
    const CPixelRect visible = GetVisibleRect(m_clipRect, m_maskWidth, m_maskHeight);
    return static_cast<int>(x + static_cast<float>(COriginPosMode(originMode).GetXOffset(visible.m_width)));
}

int CCGDetectionSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                               const CPartCamera&) const {
    const CPixelRect visible = GetVisibleRect(m_clipRect, m_maskWidth, m_maskHeight);
    return static_cast<int>(y + static_cast<float>(COriginPosMode(originMode).GetYOffset(visible.m_height)));
}

bool CCGDetectionSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_cgName);
    writer.WriteInt(m_clipRect.m_x);
    writer.WriteInt(m_clipRect.m_y);
    writer.WriteInt(m_clipRect.m_width);
    writer.WriteInt(m_clipRect.m_height);
    return true;
}

bool CCGDetectionSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::string name;
    std::int32_t clip[4] = {};
    if (!reader.ReadCString(name)) {
        return false;
    }
    for (std::int32_t& value : clip) {
        if (!reader.ReadInt(value)) {
            return false;
        }
    }
    // Reached only when the name and all four numbers were read, so a short record leaves the
    // sprite as it was.
    SetClipRect(clip[0], clip[1], clip[2], clip[3]);
    // A CG that is gone leaves an area that is never hit, not a failed load.
    SetCG(name);
    return true;
}

}  // namespace partsengine
