/*
 * Plays a numbered series of pictures by keeping one loaded sprite handle per frame and showing
 * only the one at m_current. SetLoopCG builds the list, and Update turns elapsed time into a new
 * m_current and sets m_dirty. Placement and drawing settings go to the whole list, so a frame is
 * ready when its turn comes; SetShow is what makes the current frame visible and hides the others,
 * and has to be called again after Update. Save and Load carry the series and the clip, not the
 * playing position.
 */
#include "parts/sprites/loop_cg_sprite.h"

#include <algorithm>
#include <cstdint>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/format_int_pattern.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/sprite_geometry.h"

namespace partsengine {

CLoopCGSprite::CLoopCGSprite(CSpriteEngineWrapper* engine) : m_engine(engine) {}

int CLoopCGSprite::Release() {
    // The count starts at 1 for the creator; the local copy is what may still be read after delete
    // this.
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

// Runs apply on the engine sprite of each frame, shown or not, and skips frames that have none.
template <typename Apply>
void CLoopCGSprite::ForEachSprite(Apply apply) {
    for (const auto& frame : m_frames)
        if (chipmunk::CSprite* sprite = frame->GetSprite())
            apply(*sprite);
}

CLLSprite* CLoopCGSprite::Current() const {
    // Covers the empty list, and an index left over from a longer series when a later load stopped
    // early.
    if (m_current < 0 || m_current >= static_cast<int>(m_frames.size()))
        return nullptr;
    return m_frames[m_current].get();
}

// Frames may differ in size, so each gets its own rectangle; one without an engine sprite counts
// as 0 by 0.
CPixelRect CLoopCGSprite::VisibleRect(const CLLSprite& frame) const {
    const chipmunk::CSprite* sprite = frame.GetSprite();
    return GetVisibleRect(m_clip, sprite ? sprite->m_width : 0, sprite ? sprite->m_height : 0);
}

bool CLoopCGSprite::SetLoopCG(const std::string& pattern, int first, int count, int timePerFrame) {
    if (pattern != m_pattern || first != m_first || count != m_count || timePerFrame != m_timePerFrame) {
        // The pattern comes from a script or a save image: only one integer
        // conversion may reach the formatter.
        if (count > 0 && !IsIntPattern(pattern))
            return false;
        m_frames.clear();
        // Summed in 64 bits, since first + count can pass the int limit. With first 3 and count 4
        // the loop runs over 3, 4, 5 and 6; a count of 0 or less loads nothing and leaves an empty
        // series.
        const std::int64_t end = std::int64_t{first} + count;
        for (std::int64_t n = first; n < end; ++n) {
            std::string name;
            auto frame = std::make_unique<CLLSprite>(m_engine, nullptr, nullptr);
            if (!FormatIntPattern(pattern, static_cast<int>(n), name) || !frame->SetCG(name))
                return false;
            m_frames.push_back(std::move(frame));
        }
        m_pattern = pattern;
        m_first = first;
        m_count = count;
        m_timePerFrame = timePerFrame;
    }
    // Reached for an unchanged series too, so setting the same one again starts it over without
    // loading.
    m_timeInFrame = 0;
    m_current = 0;
    m_dirty = true;
    m_hold = true;
    return true;
}

void CLoopCGSprite::SetClipRect(int x, int y, int width, int height) {
    const CPixelRect clip(x, y, width, height);
    if (clip.Equals(m_clip))
        return;
    m_clip = clip;
    m_dirty = true;
}

// Names are made anew from the stored pattern and not taken from the frames; a number the
// formatter refuses adds no entry.
void CLoopCGSprite::GetCGNames(std::vector<std::string>& names) const {
    for (int i = 0; i < m_count; ++i) {
        std::string name;
        if (FormatIntPattern(m_pattern, static_cast<int>(std::int64_t{m_first} + i), name))
            names.push_back(name);
    }
}

void CLoopCGSprite::UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY,
                                    float rotationX, float rotationY, float rotationZ,
                                    const CPartCamera& projection) {
    // Hidden frames are placed as well, so switching frames needs no new placement. The origin
    // offset follows each frame's own visible size.
    for (const auto& frame : m_frames)
        PlacePicture(*frame, m_clip, VisibleRect(*frame), x, y, originMode, scaleX, scaleY, rotationX,
                     rotationY, rotationZ, projection);
}

void CLoopCGSprite::SetZ(int z) {
    ForEachSprite([z](chipmunk::CSprite& s) { s.m_depth = z; });
}

// Compares handles, so at most one frame is shown; with no current frame the whole series is
// hidden.
void CLoopCGSprite::SetShow(bool shown) {
    const CLLSprite* current = Current();
    for (const auto& frame : m_frames)
        if (chipmunk::CSprite* sprite = frame->GetSprite())
            sprite->m_shown = shown && frame.get() == current;
}

void CLoopCGSprite::SetAlpha(int alpha) {
    ForEachSprite([alpha](chipmunk::CSprite& s) { s.m_alpha = alpha; });
}

void CLoopCGSprite::SetDrawFilter(int filter) {
    ForEachSprite([filter](chipmunk::CSprite& s) { s.m_drawFilter = filter; });
}

void CLoopCGSprite::SetAlphaClipper(int spriteNumber) {
    ForEachSprite([spriteNumber](chipmunk::CSprite& s) { s.m_alphaClipperNumber = spriteNumber; });
}

void CLoopCGSprite::SetAddColor(int r, int g, int b) {
    for (const auto& frame : m_frames)
        frame->SetAddColor(r, g, b);
}

void CLoopCGSprite::SetMultiplyColor(int r, int g, int b) {
    for (const auto& frame : m_frames)
        frame->SetMultiplyColor(r, g, b);
}

void CLoopCGSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    ForEachSprite([=](chipmunk::CSprite& s) {
        s.m_linearFilter = linearFilter;
        s.m_mipmap = mipmap ? 1 : 0;
    });
}

// True as soon as one frame has an engine sprite, even if the current one has none;
// GetSpriteNumber looks at the current frame alone.
bool CLoopCGSprite::HasContent() const {
    return std::any_of(m_frames.begin(), m_frames.end(),
                       [](const auto& f) { return f->GetSprite() != nullptr; });
}

int CLoopCGSprite::GetSpriteNumber() const {
    const CLLSprite* current = Current();
    return current && current->GetSprite() ? current->GetNumber() : -1;
}

// A frame without an engine sprite adds -1 and is not skipped, so positions in the appended run
// match frame indices.
void CLoopCGSprite::GetSpriteNumbers(std::vector<int>& numbers) const {
    for (const auto& frame : m_frames)
        numbers.push_back(frame->GetSprite() ? frame->GetNumber() : -1);
}

bool CLoopCGSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                            float rotationX, float rotationY, float rotationZ, const CPartCamera& projection,
                            bool pixelTest) {
    CLLSprite* current = Current();
    if (!current)
        return false;
    // Moves the frames to the given placement before testing, and they stay there; only the
    // current frame is tested.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotationX, rotationY, rotationZ, projection);
    return current->GetSprite() && current->HitTest(px, py, pixelTest);
}

int CLoopCGSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                           const CPartCamera&) const {
    const CLLSprite* current = Current();
    if (!current)
        return 0;
    // Uses the current frame's visible width, so the edge can shift while playing if the frames
    // differ in size. Scale and rotation do not count.
    return EdgeOf(x, COriginPosMode(originMode).GetXOffset(VisibleRect(*current).m_width));
}

int CLoopCGSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                          const CPartCamera&) const {
    const CLLSprite* current = Current();
    if (!current)
        return 0;
    return EdgeOf(y, COriginPosMode(originMode).GetYOffset(VisibleRect(*current).m_height));
}

int CLoopCGSprite::GetWidth() const {
    const CLLSprite* current = Current();
    return current && current->GetSprite() ? current->GetSprite()->m_width : 0;
}

int CLoopCGSprite::GetHeight() const {
    const CLLSprite* current = Current();
    return current && current->GetSprite() ? current->GetSprite()->m_height : 0;
}

void CLoopCGSprite::Update(int elapsed) {
    // Both values are divisors below. A frame time of 0 or less therefore gives a still picture.
    if (m_timePerFrame <= 0 || m_frames.empty())
        return;
    // The first frame after a start stays for at least one whole frame time.
    if (m_hold) {
        // The time passed in by this call is dropped whole, even when it is longer than a frame.
        m_hold = false;
        return;
    }
    // With 100 units per frame, 30 already spent and 250 elapsed, t is 280: two frames forward and
    // 80 units kept. From index 4 of five frames that leads to (4 + 2) % 5 = 1. The 64-bit sum
    // cannot overflow on a large elapsed time.
    const std::int64_t t = std::int64_t{elapsed} + m_timeInFrame;
    m_timeInFrame = static_cast<int>(t % m_timePerFrame);
    m_current =
        static_cast<int>((m_current + t / m_timePerFrame) % static_cast<std::int64_t>(m_frames.size()));
    // Set even when the index stayed the same.
    m_dirty = true;
}

// m_current is left alone: the frame now showing gets a full frame time again, and play goes on
// from there. SetLoopCG is the call that returns to index 0.
void CLoopCGSprite::Restart() {
    m_hold = true;
    m_timeInFrame = 0;
    m_dirty = true;
}

// The playing position is not written, so a loaded series begins at its first frame.
bool CLoopCGSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_pattern);
    writer.WriteInt(m_first);
    writer.WriteInt(m_count);
    writer.WriteInt(m_timePerFrame);
    writer.WriteInt(m_clip.m_x);
    writer.WriteInt(m_clip.m_y);
    writer.WriteInt(m_clip.m_width);
    writer.WriteInt(m_clip.m_height);
    return true;
}

bool CLoopCGSprite::Load(fileimage::CFileImageAnalyser& reader) {
    // The image is read to its end before anything changes; SetLoopCG then checks the pattern as
    // it does for one from a script.
    std::string pattern;
    std::int32_t first = 0, count = 0, time = 0, x = 0, y = 0, width = 0, height = 0;
    if (!reader.ReadCString(pattern) || !reader.ReadInt(first) || !reader.ReadInt(count) ||
        !reader.ReadInt(time) || !reader.ReadInt(x) || !reader.ReadInt(y) || !reader.ReadInt(width) ||
        !reader.ReadInt(height))
        return false;
    SetClipRect(x, y, width, height);
    return SetLoopCG(pattern, first, count, time);
}

}  // namespace partsengine
