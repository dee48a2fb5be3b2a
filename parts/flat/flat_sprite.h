#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "parts/rect.h"
#include "parts/sprite.h"

namespace partsengine {

class CFlatEngine;
class CGraph;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceFactory;

// Kind 20: a Flat animation. Stand-in until the Flat player lands: it has a
// view but never Flat data, so it answers as a Flat sprite without an
// animation (no engine sprites, no content, size 0, no hit), keeps its clip
// rectangle, substitutions and speed, and writes and reads the Flat save
// piece unchanged. Only the empty name can be set: an image naming an
// animation fails its load rather than losing the name.
class CFlatSprite : public CSprite {
public:
    CFlatSprite(CSoundManager* soundManager, CSpriteEngineWrapper* engine, CSurfaceFactory* factory,
                CGraph* graph, CFlatEngine* flatEngine);
    CFlatSprite(const CFlatSprite&) = delete;
    CFlatSprite& operator=(const CFlatSprite&) = delete;

    // False without a Flat engine; the stored name again or the empty name
    // succeed; any animation fails (none can be loaded yet).
    bool SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_name; }
    // Ignored when any value is negative.
    void SetClipRect(int x, int y, int width, int height);
    const CRect& GetClipRect() const { return m_clip; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    // Elapsed animation time, scaled by the speed.
    std::int64_t GetElapsed() const { return m_elapsed; }

    int AddRef() override { return ++m_refs; }
    int Release() override;
    int GetKind() const override { return kSpriteKindFlat; }
    int GetSpriteCount() const override { return 0; }
    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void UpdateTransform(float, float, int, float, float, float, float, float, const CProjection&) override {}
    void SetZ(int) override {}
    void SetShow(bool) override {}
    void SetAlpha(int) override {}
    void SetDrawFilter(int) override {}
    void SetAlphaClipper(int) override {}
    void SetAddColor(int, int, int) override {}
    void SetMultiplyColor(int, int, int) override {}
    void SetRenderFlags(int, bool) override {}
    bool HasContent() const override { return false; }
    int GetSpriteNumber() const override { return -1; }
    void GetSpriteNumbers(std::vector<int>&) const override {}
    bool HitTest(int, int, float, float, int, float, float, float, float, float, const CProjection&,
                 bool) override {
        return false;
    }
    // Without animation data the part size is 0: the origin point itself.
    int GetLeft(float x, float, int, float, float, float, float, float, const CProjection&) const override {
        return static_cast<int>(x);
    }
    int GetTop(float, float y, int, float, float, float, float, float, const CProjection&) const override {
        return static_cast<int>(y);
    }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    void Update(int elapsed) override;
    void Restart() override {}
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    ~CFlatSprite() override = default;

    int m_refs = 1;
    std::string m_name;
    bool m_dirty = true;
    CRect m_clip;
    // Substitutions by resource name: CG names and sound numbers.
    std::map<std::string, std::string> m_imageProxies;
    std::map<std::string, std::int32_t> m_soundProxies;
    float m_speed = 1.0f;
    std::int64_t m_elapsed = 0;
    CFlatEngine* m_flatEngine;
};

}  // namespace partsengine
