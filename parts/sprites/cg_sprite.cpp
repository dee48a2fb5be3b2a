/*
 * Shows one picture through the engine record held by the handle. SetCG and SetThumbnailMode
 * choose and load the picture; UpdateTransform, called directly or through ApplyState and HitTest,
 * writes its placement into that record. A new picture, clip rectangle or reduction size goes
 * through MarkDirty, which also clears a watcher's blank bit and raises the global change count,
 * while placement and the plain setters write to the record without marking anything. The
 * reduction size has to be set before thumbnail mode is switched on, because the enlargement is
 * computed at that moment.
 */
#include "parts/sprites/cg_sprite.h"

#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/save_folder_name.h"
#include "parts/sprites/save_root.h"
#include "parts/motions/motion_walk.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/part_placement.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/sprite_geometry.h"

namespace partsengine {

namespace {

// The %s takes the name as it was asked for, save prefix included.
const char* kMissingCG = "ＣＧファイルが存在しませんでした。\n【%s】\n\n";

// PrefetchRecords asks for the record's first two lines.
static_assert(alignof(chipmunk::CSprite) == 64);

}  // namespace

// Position of the visible picture's left (top) edge: the origin point plus
// the origin offset; scale and rotation do not count. A script may place a
// part anywhere: the edge saturates at the int range.
int EdgeOf(float origin, int offset) {
    // Added first and truncated after: origin 0.5 with offset -1 gives -0.5 and so 0, where
    // truncating the origin first would give -1.
    return motionwalk::Trunc(origin + static_cast<float>(offset));
}

// One side of 0 or less is enough to drop the clip, its x and y included: a clip of 10, 10, 0, 50
// on a 100 x 80 picture gives 0, 0, 100, 80.
CPixelRect GetCGVisibleRect(const CPixelRect& clip, int width, int height) {
    if (clip.m_width <= 0 || clip.m_height <= 0) {
        return CPixelRect(0, 0, width, height);
    }
    return GetVisibleRect(clip, width, height);
}

void PlacePicture(CLLSprite& handle, const CPixelRect& clip, const CPixelRect& visible, float x, float y,
                  int originMode, float scaleX, float scaleY, float rotationX, float rotationY,
                  float rotationZ, const CPartCamera& projection) {
    chipmunk::CSprite* sprite = handle.GetSprite();
    if (!sprite) {
        return;
    }
    handle.SetClipRect(clip);
    const COriginPosMode origin(originMode);
    const int ox = origin.GetXOffset(visible.m_width);
    const int oy = origin.GetYOffset(visible.m_height);
    if (IsAxisAlignedPlacement(scaleX, scaleY, rotationX, rotationY, rotationZ)) {
        // The record may still carry the quad of an earlier turned or scaled placement, so the
        // flag is reset before the plain position is set.
        sprite->m_quadFlag = 0;
        sprite->m_x = x + static_cast<float>(ox);
        sprite->m_y = y + static_cast<float>(oy);
        return;
    }
    // With nothing visible there is no quad to build; the record keeps its last position, though
    // it already has the new clip.
    if (visible.m_width <= 0 || visible.m_height <= 0) {
        return;
    }
    const math::Matrix model = MakePlacementMatrix(scaleX, scaleY, rotationX, rotationY, rotationZ);
    // Corners are measured from the origin point, so the model matrix scales and turns about it. A
    // visible size of 100 x 50 with offsets -50 and -25 spans -50 to 50 and -25 to 25.
    const float left = static_cast<float>(ox);
    const float top = static_cast<float>(oy);
    const float right = left + static_cast<float>(visible.m_width);
    const float bottom = top + static_cast<float>(visible.m_height);
    const math::Vector3 corners[4] = {{left, top, 0}, {right, top, 0}, {left, bottom, 0}, {right, bottom, 0}};
    // Unlike the corners, the texture coordinates include the clip's position: a visible area of
    // 10, 20, 30, 40 reads u 10 to 40 and v 20 to 60. Their order must match that of the corners.
    const float u0 = static_cast<float>(visible.m_x);
    const float v0 = static_cast<float>(visible.m_y);
    const float u1 = u0 + static_cast<float>(visible.m_width);
    const float v1 = v0 + static_cast<float>(visible.m_height);
    const CTexCoord tex[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    handle.SetQuad(corners, tex, x, y, model, projection);
}

// The engine is kept beside the handle because SetThumbnailMode asks it for the thumbnail's size
// before loading.
CCGSprite::CCGSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph)
    : m_handle(engine, factory, graph),
      m_engine(engine),
      m_savePrefix("<save>"),
      m_thumbnailPrefix(common::SJ("サムネ／")) {}

// The count is copied first, since m_refs is gone once the object is deleted. The destructor is
// private, so holders can end the sprite's life only through here.
int CCGSprite::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CCGSprite::LoadPicture(const std::string& name, int transform) {
    if (name.compare(0, m_savePrefix.size(), m_savePrefix) == 0) {
        // A save-folder name comes from a script or a save image: it must
        // stay inside the save folder.
        const std::string folder =
            CSaveRoot().GetSaveRootFolder() + common::AppendBackslash(CSaveFolderName().GetSaveFolderName());
        std::string path;
        // The existence test runs only on a path that was joined successfully; a refused name and
        // a missing file are reported alike.
        if (!filesystem::JoinInsideFolder(folder, name.substr(m_savePrefix.size()), path) ||
            !filesystem::FileExists(path)) {
            common::DebugPrintf(common::SJ(kMissingCG).c_str(), name.c_str());
            return false;
        }
        return m_handle.LoadFile(path, transform);
    }
    // Tested before the handle is touched, so a missing CG leaves the current picture in place.
    if (!cgmanager::ExistsCG(name)) {
        common::DebugPrintf(common::SJ(kMissingCG).c_str(), name.c_str());
        return false;
    }
    return m_handle.LoadCG(name, transform);
}

bool CCGSprite::SetCG(const std::string& name, int transform) {
    // Both must match: the same name with another transform is loaded again.
    if (name == m_name && transform == m_transform) {
        return true;
    }
    // An empty name is not a missing picture, so it goes straight to the handle, past the
    // existence test and its debug message.
    if (name.empty()) {
        m_handle.SetCG(name);
    } else if (!LoadPicture(name, transform)) {
        return false;
    }
    // Stored only after a successful load. Otherwise a second try with the same name would be
    // taken for unchanged and answer true.
    m_name = name;
    m_transform = transform;
    MarkDirty();
    return true;
}

void CCGSprite::SetClipRect(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 0 || height < 0) {
        return;
    }
    m_clip = CPixelRect(x, y, width, height);
    // UpdateTransform's short path reads these copies instead of m_clip, so both must be written
    // together.
    m_clipValues[0] = x;
    m_clipValues[1] = y;
    m_clipValues[2] = width;
    m_clipValues[3] = height;
    // The cached offsets are checked against mode and picture size only. Without this, cutting the
    // clip from 100 to 40 wide would keep the offsets of the 100.
    m_placed.m_width = -1;
    MarkDirty();
}

CPixelRect CCGSprite::VisibleRect() const {
    return GetCGVisibleRect(m_clip, GetWidth(), GetHeight());
}

// Takes one of three ways: a short path with cached offsets for an unscaled, unturned picture,
// PlacePicture for other normal placements, and a grid-aligned position for thumbnail mode, which
// uses neither scale nor rotation.
void CCGSprite::UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                                float rotationY, float rotationZ, const CPartCamera& projection) {
    chipmunk::CSprite* sprite = m_handle.GetSprite();
    if (!sprite) {
        return;
    }
    // Unscaled and unturned, as PlacePicture places it: the clip rectangle
    // to the record, the picture at the origin point plus the origin
    // offsets of the visible size, which change only with the mode, the
    // picture's size or the clip rectangle.
    if (!m_thumbnail && scaleX == 1.0f && scaleY == 1.0f && rotationX == 0.0f && rotationY == 0.0f &&
        rotationZ == 0.0f) {
        CPlacedOffsets& placed = m_placed;
        if (placed.m_originMode != originMode || placed.m_width != sprite->m_width ||
            placed.m_height != sprite->m_height) {
            const CPixelRect visible = VisibleRect();
            const COriginPosMode origin(originMode);
            placed.m_originMode = originMode;
            placed.m_width = sprite->m_width;
            placed.m_height = sprite->m_height;
            placed.m_x = origin.GetXOffset(visible.m_width);
            placed.m_y = origin.GetYOffset(visible.m_height);
        }
        // Written on each call, because the cache covers the offsets alone and thumbnail mode puts
        // another clip into the record.
        sprite->m_clipRect.m_x = m_clipValues[0];
        sprite->m_clipRect.m_y = m_clipValues[1];
        sprite->m_clipRect.m_width = m_clipValues[2];
        sprite->m_clipRect.m_height = m_clipValues[3];
        sprite->m_quadFlag = 0;
        sprite->m_x = x + static_cast<float>(placed.m_x);
        sprite->m_y = y + static_cast<float>(placed.m_y);
        return;
    }
    if (!m_thumbnail) {
        PlacePicture(m_handle, m_clip, VisibleRect(), x, y, originMode, scaleX, scaleY, rotationX, rotationY,
                     rotationZ, projection);
        return;
    }
    sprite->m_quadFlag = 0;
    // The reduction size starts at 0 and is the divisor below, so a value under 1 must not get
    // past this point.
    if (m_reductionSize < 1) {
        usernotice::ErrorBox(
            "%s", common::SJ("ReductionSizeが設定されないまま、サムネイルが作成されようとしました").c_str());
        return;
    }
    const COriginPosMode origin(originMode);
    // The thumbnail is not clipped; m_clip keeps its value for the return to the full picture.
    m_handle.SetClipRect(CPixelRect());
    // Snapped toward zero onto the reduction grid, so the enlarged blocks
    // fall on the same pixels as the full picture's.
    // In 64 bits: a position at the int range's edge plus the offset stays defined.
    const std::int64_t px = std::int64_t{motionwalk::Trunc(x)} + origin.GetXOffset(sprite->m_width);
    const std::int64_t py = std::int64_t{motionwalk::Trunc(y)} + origin.GetYOffset(sprite->m_height);
    // With a reduction size of 4, px 10 becomes 8 and px -10 becomes -8, since the remainder takes
    // the sign of px.
    sprite->m_x = static_cast<float>(px - px % m_reductionSize);
    sprite->m_y = static_cast<float>(py - py % m_reductionSize);
}

bool CCGSprite::ApplyState(const CSpriteState& state) {
    // Read before the flag is cleared, as the answer concerns the state before this call. It is
    // also the answer when there is no record to write to.
    const bool kept = !m_dirty && m_refs == 1;
    m_dirty = false;
    chipmunk::CSprite* sprite = m_handle.GetSprite();
    if (!sprite)
        return kept;
    // The qualified name calls this class's version directly, without virtual dispatch.
    CCGSprite::UpdateTransform(state.m_x, state.m_y, state.m_originMode, state.m_scaleX, state.m_scaleY,
                               state.m_rotationX, state.m_rotationY, state.m_rotationZ, *state.m_projection);
    // The state covers colours, filters and placement; depth, visibility and the alpha clipper are
    // left to their own setters.
    sprite->m_alpha = state.m_alpha;
    sprite->m_drawFilter = state.m_drawFilter;
    CLLSprite::StoreColour(sprite->m_addColour, state.m_add[0], state.m_add[1], state.m_add[2], 0);
    CLLSprite::StoreColour(sprite->m_multiplyColour, state.m_multiply[0], state.m_multiply[1],
                           state.m_multiply[2], 255);
    sprite->m_linearFilter = state.m_linearFilter;
    sprite->m_mipmap = state.m_mipmap ? 1 : 0;
    return kept;
}

// Like the setters below, this writes to the record and keeps no copy: without a picture the value
// is lost and must be set again after loading.
void CCGSprite::SetZ(int z) {
    if (chipmunk::CSprite* sprite = m_handle.GetSprite())
        sprite->m_depth = z;
}

void CCGSprite::SetShow(bool shown) {
    if (chipmunk::CSprite* sprite = m_handle.GetSprite())
        sprite->m_shown = shown;
}

void CCGSprite::SetAlpha(int alpha) {
    if (chipmunk::CSprite* sprite = m_handle.GetSprite())
        sprite->m_alpha = alpha;
}

void CCGSprite::SetDrawFilter(int filter) {
    if (chipmunk::CSprite* sprite = m_handle.GetSprite())
        sprite->m_drawFilter = filter;
}

void CCGSprite::SetAlphaClipper(int spriteNumber) {
    if (chipmunk::CSprite* sprite = m_handle.GetSprite())
        sprite->m_alphaClipperNumber = spriteNumber;
}

void CCGSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    if (chipmunk::CSprite* sprite = m_handle.GetSprite()) {
        sprite->m_linearFilter = linearFilter;
        sprite->m_mipmap = mipmap ? 1 : 0;
    }
}

// GetSpriteNumbers passes this on unchanged, so a sprite without a record adds a -1 to the list.
int CCGSprite::GetSpriteNumber() const {
    return m_handle.GetSprite() ? m_handle.GetNumber() : -1;
}

bool CCGSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                        float rotationX, float rotationY, float rotationZ, const CPartCamera& projection,
                        bool pixelTest) {
    // The handle tests against its record, so the picture is placed first. The record stays at the
    // tested placement afterwards.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotationX, rotationY, rotationZ, projection);
    return m_handle.GetSprite() && m_handle.HitTest(px, py, pixelTest);
}

int CCGSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                       const CPartCamera&) const {
    // Uses the visible size, so a clip can move the edge. The grid of thumbnail mode is not taken
    // into account.
    return EdgeOf(x, COriginPosMode(originMode).GetXOffset(VisibleRect().m_width));
}

int CCGSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                      const CPartCamera&) const {
    return EdgeOf(y, COriginPosMode(originMode).GetYOffset(VisibleRect().m_height));
}

// The record's whole width, not cut by the clip; VisibleRect does the cutting. It is 0 while no
// picture is loaded.
int CCGSprite::GetWidth() const {
    const chipmunk::CSprite* sprite = m_handle.GetSprite();
    return sprite ? sprite->m_width : 0;
}

int CCGSprite::GetHeight() const {
    const chipmunk::CSprite* sprite = m_handle.GetSprite();
    return sprite ? sprite->m_height : 0;
}

// Does not enlarge a thumbnail already on show: the new size changes only the placement grid until
// SetThumbnailMode runs again. Values below 1 are accepted here and turned down by
// UpdateTransform.
bool CCGSprite::SetReductionSize(int size) {
    if (size != m_reductionSize) {
        m_reductionSize = size;
        MarkDirty();
    }
    return true;
}

// Switching off reloads through LoadPicture rather than SetCG, which would find name and transform
// unchanged and return without loading.
bool CCGSprite::SetThumbnailMode(bool on) {
    // Set before anything can fail or return early, so placement follows the grid even when no
    // thumbnail exists and the full picture stays.
    m_thumbnail = on;
    if (m_name.empty()) {
        return true;
    }
    if (on) {
        const std::string thumbnail = m_thumbnailPrefix + m_name;
        if (!cgmanager::ExistsCG(thumbnail)) {
            return true;  // no thumbnail: the full picture stays
        }
        // A thumbnail 160 wide with reduction size 4 is enlarged to 640. The product is taken in
        // 64 bits and checked before loading, so a size beyond int is refused with the current
        // picture still in the handle.
        const std::int64_t width = std::int64_t{m_engine->GetCGWidth(thumbnail)} * m_reductionSize;
        const std::int64_t height = std::int64_t{m_engine->GetCGHeight(thumbnail)} * m_reductionSize;
        if (width > INT32_MAX || height > INT32_MAX || !m_handle.SetCG(thumbnail) ||
            !m_handle.StretchNearest(static_cast<int>(width), static_cast<int>(height))) {
            return false;
        }
        chipmunk::CSprite* sprite = m_handle.GetSprite();
        // Only a starting position; the next UpdateTransform sets the real one.
        sprite->m_x = 0;
        sprite->m_y = 0;
    } else if (!LoadPicture(m_name, m_transform)) {
        return false;
    }
    MarkDirty();
    return true;
}

// The fields must keep the order Load reads them in. Thumbnail mode and reduction size are not
// stored.
bool CCGSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_name);
    writer.WriteInt(m_transform);
    writer.WriteInt(m_clip.m_x);
    writer.WriteInt(m_clip.m_y);
    writer.WriteInt(m_clip.m_width);
    writer.WriteInt(m_clip.m_height);
    return true;
}

bool CCGSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::string name;
    std::int32_t transform = 0, x = 0, y = 0, width = 0, height = 0;
    // Everything is read before anything is applied, so a short record changes nothing.
    if (!reader.ReadCString(name) || !reader.ReadInt(transform) || !reader.ReadInt(x) || !reader.ReadInt(y) ||
        !reader.ReadInt(width) || !reader.ReadInt(height)) {
        return false;
    }
    // Here a picture that cannot be loaded fails the whole load, and the clip rectangle is not
    // applied.
    if (!SetCG(name, transform)) {
        return false;
    }
    SetClipRect(x, y, width, height);
    // SetCG may have found the same picture and SetClipRect may have ignored a negative value; the
    // sprite has to count as changed even then.
    MarkDirty();
    return true;
}

}  // namespace partsengine
