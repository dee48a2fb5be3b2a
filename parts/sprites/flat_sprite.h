#pragma once

#include <cstdint>
#include <string>

#include "parts/flat/flat_proxy_data.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

class CFlatEngine;
class CFlatView;
class CPixelLibrary;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceSource;

// Kind 20: a part state that plays a Flat animation through a Flat view,
// with the part's image and sound substitutes and its playback speed.
class CFlatSprite : public CSprite {
public:
    CFlatSprite(CSoundManager* soundManager, CSpriteEngineWrapper* engine, CSurfaceSource* factory,
                CPixelLibrary* graph, CFlatEngine* flatEngine);
    CFlatSprite(const CFlatSprite&) = delete;
    CFlatSprite& operator=(const CFlatSprite&) = delete;

    // False without a Flat engine or for an animation that cannot be loaded
    // (the sprite unchanged); the stored name again changes nothing; the
    // empty name drops the animation; another starts from its beginning.
    bool SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_name; }
    // Ignored when any value is negative.
    void SetClipRect(int x, int y, int width, int height);
    const CPixelRect& GetClipRect() const { return m_clip; }
    float GetSpeed() const { return m_proxy.m_speed; }
    void SetSpeed(float speed) { m_proxy.m_speed = speed; }
    // Elapsed animation time, scaled by the speed.
    std::int64_t GetElapsed() const;
    // The substitutes: set or remove in the proxy data, then apply the name.
    CFlatProxyData& GetProxyData() { return m_proxy; }
    void ApplyImageProxy(const std::string& name);
    void ApplySoundProxy(const std::string& name);
    void RemoveImageProxy(const std::string& name);
    void ResetImageProxies();
    void ResetSoundProxies();
    std::string GetInfoText() const;
    CFlatView* GetView() const { return m_view; }

    int AddRef() override { return ++m_refs; }
    int Release() override;
    int GetKind() const override { return kSpriteKindFlat; }
    int GetSpriteCount() const override;
    bool IsDirty() const override { return m_dirty; }
    // Advances and draws the animation.
    void ClearDirty() override;
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                         float rotationY, float rotationZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetRenderFlags(int, bool) override {}
    bool HasContent() const override;
    int GetSpriteNumber() const override { return -1; }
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
    ~CFlatSprite() override;

    int m_refs = 1;
    std::string m_name;
    bool m_dirty = true;
    CPixelRect m_clip;
    CFlatProxyData m_proxy;
    CFlatEngine* m_flatEngine;
    CFlatView* m_view;
};

}  // namespace partsengine
