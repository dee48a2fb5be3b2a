#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

// Kind 12: a numbered series of CGs shown one after another, one frame per
// time-per-frame units. The name pattern takes exactly one integer
// conversion (see FormatIntPattern).
class CLoopCGSprite : public CSprite {
public:
    explicit CLoopCGSprite(CSpriteEngineWrapper* engine);
    CLoopCGSprite(const CLoopCGSprite&) = delete;
    CLoopCGSprite& operator=(const CLoopCGSprite&) = delete;

    // Loads the frames pattern(first) .. pattern(first + count - 1) unless
    // the same series is already loaded, then starts from the first frame.
    // False for a pattern that is not one integer conversion (nothing
    // changes) or at the first frame that fails (frames before it stay).
    bool SetLoopCG(const std::string& pattern, int first, int count, int timePerFrame);
    // Shared by every frame; negative values are accepted.
    void SetClipRect(int x, int y, int width, int height);
    // Appends every frame's name.
    void GetCGNames(std::vector<std::string>& names) const;
    const std::string& GetPattern() const { return m_pattern; }
    int GetFirst() const { return m_first; }
    int GetCount() const { return m_count; }
    int GetTimePerFrame() const { return m_timePerFrame; }
    const CPixelRect& GetClipRect() const { return m_clip; }
    int GetCurrentFrame() const { return m_current; }
    int GetTimeInFrame() const { return m_timeInFrame; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }

    int AddRef() override { return ++m_refs; }
    int Release() override;
    int GetKind() const override { return kSpriteKindLoopCG; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                         float rotationY, float rotationZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override;
    int GetSpriteNumber() const override;
    void GetSpriteNumbers(std::vector<int>& numbers) const override;
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                 float rotationX, float rotationY, float rotationZ, const CPartCamera& projection,
                 bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                float rotationY, float rotationZ, const CPartCamera& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotationX, float rotationY,
               float rotationZ, const CPartCamera& projection) const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void Update(int elapsed) override;
    void Restart() override;
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    ~CLoopCGSprite() override = default;
    // The current frame's handle, null when the index is outside the list.
    CLLSprite* Current() const;
    CPixelRect VisibleRect(const CLLSprite& frame) const;
    template <typename Apply>
    void ForEachSprite(Apply apply);

    int m_refs = 1;
    std::vector<std::unique_ptr<CLLSprite>> m_frames;
    std::string m_pattern;
    int m_first = 0;
    int m_count = 0;
    int m_timePerFrame = 0;
    bool m_hold = true;
    int m_timeInFrame = 0;
    int m_current = 0;
    CSpriteEngineWrapper* m_engine;
    CPixelRect m_clip;
    bool m_dirty = true;
};

}  // namespace partsengine
