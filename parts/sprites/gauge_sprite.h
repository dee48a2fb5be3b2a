#pragma once

#include <string>
#include <vector>

#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CPartCamera;
class CSpriteEngineWrapper;

// What the horizontal and vertical gauges share: one CG of which only the
// fraction numerator / denominator is shown. The two differ in their kind and
// in which part of the visible picture counts as filled.
class CGaugeSprite : public CSprite {
public:
    explicit CGaugeSprite(CSpriteEngineWrapper* engine);
    ~CGaugeSprite() override = default;
    CGaugeSprite(const CGaugeSprite&) = delete;
    CGaugeSprite& operator=(const CGaugeSprite&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    // The same name answers true; otherwise the picture is loaded (an empty
    // name drops it) and the name kept. False when loading fails.
    bool SetCG(const std::string& name);
    std::string GetCGName() const { return m_cgName; }
    void SetClipRect(int x, int y, int width, int height);
    const CPixelRect& GetClipRect() const { return m_clipRect; }
    void SetNumerator(float value);
    void SetDenominator(float value);
    float GetNumerator() const { return m_numerator; }
    float GetDenominator() const { return m_denominator; }

    // The part sprite operations.
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                         float rotZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int number) override;
    void SetAddColor(int r, int g, int b) override { m_sprite.SetAddColor(r, g, b); }
    void SetMultiplyColor(int r, int g, int b) override { m_sprite.SetMultiplyColor(r, g, b); }
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override { return m_sprite.GetSprite() != nullptr; }
    int GetSpriteNumber() const override { return HasContent() ? m_sprite.GetNumber() : -1; }
    void GetSpriteNumbers(std::vector<int>& numbers) const override { numbers.push_back(GetSpriteNumber()); }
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

    const CLLSprite& GetHandle() const { return m_sprite; }

protected:
    // The filled part of the visible rectangle (vw, vh > 0, denominator > 0,
    // filled in 0..denominator, the whole rectangle when it equals it):
    // its clip rectangle within the picture and its filled width and height.
    virtual CPixelRect GetFilledRect(const CPixelRect& visible, float filled, float denominator, int* filledWidth,
                                int* filledHeight) const = 0;
    // The clip rectangle that shows nothing.
    virtual CPixelRect GetEmptyRect(const CPixelRect& visible) const = 0;

private:
    int m_refCount = 1;
    std::string m_cgName;
    float m_numerator = 100.0f;
    float m_denominator = 100.0f;
    CLLSprite m_sprite;
    CPixelRect m_clipRect;
    bool m_dirty = true;
};

}  // namespace partsengine
