#pragma once

#include "parts/rect.h"
#include "parts/sprite.h"

namespace partsengine {

// An invisible hit area: a rectangle placed like a picture of its part (the
// background part of every controller covers the screen with one). Draws
// nothing and owns no engine sprite.
class CRectangleDetectionSprite : public CSprite {
public:
    CRectangleDetectionSprite() = default;

    // Rectangle mode with corners (0, 0), (width, 0), (0, height), (width, height).
    void SetRectangle(float width, float height);
    // x0, y0, x1, y1, x2, y2, x3, y3.
    void GetCorners(float corners[8]) const;
    bool IsRectangleMode() const { return m_rectangleMode; }
    void SetClipRect(int x, int y, int width, int height) { m_clip = CRect(x, y, width, height); }
    const CRect& GetClipRect() const { return m_clip; }

    int AddRef() override { return ++m_refs; }
    int Release() override;
    int GetKind() const override { return kSpriteKindRectangleDetection; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return false; }
    void ClearDirty() override {}
    void UpdateTransform(float, float, int, float, float, float, float, float, const CProjection&) override {}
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
    // The pixel test is never used: the area has no pixels.
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                 float rotationX, float rotationY, float rotationZ, const CProjection& projection,
                 bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                float rotationY, float rotationZ, const CProjection& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotationX, float rotationY,
               float rotationZ, const CProjection& projection) const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void Update(int) override {}
    void Restart() override {}
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

protected:
    ~CRectangleDetectionSprite() override = default;

private:
    int m_refs = 1;
    float m_corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    CRect m_clip;
    bool m_rectangleMode = true;
};

}  // namespace partsengine
