/*
 * Declares a sprite that takes part in hit tests but draws nothing. The drawing setters are
 * therefore empty, and placement is not stored: HitTest, GetLeft and GetTop receive it with each
 * call. The state that lasts is the corners, their mode and the clip rectangle, which are also
 * what Save and Load carry.
 */
#pragma once

#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

// Kind 17: an invisible hit area, either a rectangle 0..x1 x 0..y2 placed
// like a picture of that size (rectangle mode), or a fixed quad of four
// corners relative to the part's position. Owns no engine sprite.
class CRectangleDetectionSprite : public CSprite {
public:
    CRectangleDetectionSprite() = default;
    ~CRectangleDetectionSprite() override = default;
    CRectangleDetectionSprite(const CRectangleDetectionSprite&) = delete;
    CRectangleDetectionSprite& operator=(const CRectangleDetectionSprite&) = delete;

    void SetRectangle(float width, float height);
    // Corners left-top, right-top, left-bottom, right-bottom.
    void SetQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
    // x0, y0, x1, y1, x2, y2, x3, y3.
    const float* GetCorners() const { return m_corners; }
    // Stored as given.
    void SetClipRect(int x, int y, int width, int height) { m_clipRect = CPixelRect(x, y, width, height); }
    const CPixelRect& GetClipRect() const { return m_clipRect; }

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    int GetKind() const override { return kSpriteKindRectangleDetection; }
    // Takes up one depth value like a drawn sprite, although SetZ ignores it.
    int GetSpriteCount() const override { return 1; }
    // False even for a new sprite, since there is no picture to bring up to date.
    bool IsDirty() const override { return false; }
    void ClearDirty() override {}
    void UpdateTransform(float, float, int, float, float, float, float, float, const CPartCamera&) override {}
    void SetZ(int) override {}
    void SetShow(bool) override {}
    void SetAlpha(int) override {}
    void SetDrawFilter(int) override {}
    void SetAlphaClipper(int) override {}
    void SetAddColor(int, int, int) override {}
    void SetMultiplyColor(int, int, int) override {}
    void SetRenderFlags(int, bool) override {}
    bool HasContent() const override { return true; }
    int GetSpriteNumber() const override { return -1; }
    void GetSpriteNumbers(std::vector<int>&) const override {}
    // The pixelTest argument has no effect, as there are no pixels whose transparency could be
    // tested.
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY, float rotX,
                 float rotY, float rotZ, const CPartCamera& projection, bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                float rotZ, const CPartCamera& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
               float rotZ, const CPartCamera& projection) const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void Update(int) override {}
    void Restart() override {}
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    // Starts at one for the creator's reference, so the matching Release deletes the sprite.
    int m_refCount = 1;
    // Four x, y pairs; in rectangle mode index 2 is the width and index 5 the height.
    float m_corners[8] = {};
    CPixelRect m_clipRect;
    // With the zeroed corners, a new sprite is a rectangle of size 0 by 0.
    bool m_rectangleMode = true;
};

}  // namespace partsengine
