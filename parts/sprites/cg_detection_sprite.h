#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

class CPixelLibrary;
class CSpriteEngineWrapper;
class CSurfaceSource;

// Kind 19: an invisible hit area made of the opaque pixels of a CG, kept as
// an alpha mask. A CG without alpha is never hit. Owns no engine sprite.
class CCGDetectionSprite : public CSprite {
public:
    CCGDetectionSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);
    ~CCGDetectionSprite() override = default;
    CCGDetectionSprite(const CCGDetectionSprite&) = delete;
    CCGDetectionSprite& operator=(const CCGDetectionSprite&) = delete;

    // The same name answers true and keeps the mask; otherwise the CG's alpha
    // becomes the mask. False when the CG cannot be loaded (the mask is then
    // empty, name and size unchanged).
    bool SetCG(const std::string& name);
    const std::string& GetCGName() const { return m_cgName; }
    void SetClipRect(int x, int y, int width, int height);
    const CPixelRect& GetClipRect() const { return m_clipRect; }
    const std::vector<std::uint8_t>& GetMask() const { return m_mask; }

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    int GetKind() const override { return kSpriteKindCGDetection; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_changed; }
    void ClearDirty() override { m_changed = false; }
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
    // The pixel-test flag is not used: the mask is always consulted.
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY, float rotX,
                 float rotY, float rotZ, const CPartCamera& projection, bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                float rotZ, const CPartCamera& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
               float rotZ, const CPartCamera& projection) const override;
    int GetWidth() const override { return m_maskWidth; }
    int GetHeight() const override { return m_maskHeight; }
    void Update(int) override {}
    void Restart() override {}
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    bool MaskHit(std::int64_t index) const;

    int m_refCount = 1;
    std::string m_cgName;
    std::vector<std::uint8_t> m_mask;
    int m_maskWidth = 0;
    int m_maskHeight = 0;
    CSpriteEngineWrapper* m_engine;
    CSurfaceSource* m_factory;
    CPixelLibrary* m_graph;
    CPixelRect m_clipRect;
    bool m_changed = true;
};

}  // namespace partsengine
