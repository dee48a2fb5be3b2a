#pragma once

#include <string>
#include <vector>

#include "parts/sprites/change_count.h"
#include "parts/sprites/construction_sprite_data.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

class CPixelLibrary;
class CSpriteEngineWrapper;
class CSurfaceSource;

// Kind 18: a picture built by a list of drawing steps. Step types:
//   0 create colour + alpha, opaque black   1 create colour only
//   2 start from a CG                       3 fill colour
//   4 blend a colour in by a rate            5 fill alpha only
//   6 fill colour and alpha                  7 / 8 text, blended / copied
//   9 vertical gradient                     10 rectangle outline
//  11 / 12 CG part, blended / copied        13 / 14 the same, stretched
//  15 grayscale  16 add filter  17 multiply filter (area or whole picture)
//  18 line
// Steps only change the picture when Build runs them.
class CConstructionSprite : public CSprite {
public:
    CConstructionSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);
    ~CConstructionSprite() override;
    CConstructionSprite(const CConstructionSprite&) = delete;
    CConstructionSprite& operator=(const CConstructionSprite&) = delete;

    // The creating steps (0, 1, 2) empty the list first.
    bool AddCreateStep(int width, int height);
    bool AddCreatePixelOnlyStep(int width, int height);
    // False, with the list emptied, for a CG that does not exist.
    bool AddCreateFromCGStep(const std::string& name);
    bool AddFillStep(int x, int y, int width, int height, int r, int g, int b);
    bool AddBlendFillStep(int x, int y, int width, int height, int r, int g, int b, int a);
    bool AddAlphaOnlyFillStep(int x, int y, int width, int height, int a);
    bool AddFillWithAlphaStep(int x, int y, int width, int height, int r, int g, int b, int a);
    bool AddTextBlendStep(int x, int y, const std::string& text, const CCharSpriteProperty& style,
                          int characterSpacing, int lineSpacing);
    bool AddTextCopyStep(int x, int y, const std::string& text, const CCharSpriteProperty& style,
                         int characterSpacing, int lineSpacing);
    bool AddGradientStep(int x, int y, int width, int height, int r, int g, int b, int endR, int endG,
                         int endB);
    bool AddRectangleStep(int x, int y, int width, int height, int r, int g, int b);
    // False without adding for a CG that does not exist.
    bool AddCGPartBlendStep(const std::string& name, int x, int y, int width, int height, int cutX, int cutY,
                            int cutWidth, int cutHeight, int flag);
    bool AddCGPartCopyStep(const std::string& name, int x, int y, int width, int height, int cutX, int cutY,
                           int cutWidth, int cutHeight, int flag);
    bool AddGrayscaleFilterStep(int x, int y, int width, int height, bool wholePicture);
    bool AddAddFilterStep(int x, int y, int width, int height, int r, int g, int b, bool wholePicture);
    bool AddMultiplyFilterStep(int x, int y, int width, int height, int r, int g, int b, bool wholePicture);
    bool AddLineStep(int x1, int y1, int x2, int y2, int r, int g, int b, int a);

    void AddStep(const CConstructionSpriteData& step) { Steps().push_back(step); }
    // Room for `count` more steps, for a caller about to add many.
    void ReserveSteps(int count) {
        if (count > 0)
            Steps().reserve(m_steps.size() + static_cast<std::size_t>(count));
    }
    void ClearSteps() { Steps().clear(); }
    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    // A copy of step n, or a fresh record (type -1) outside the list.
    CConstructionSpriteData GetStep(int n) const;
    // Runs every step on a new picture; true when every step succeeded. Each
    // failing step writes one debug line and the run goes on.
    bool Build();

    // Ignored when any value is negative.
    void SetClipRect(int x, int y, int width, int height);
    const CPixelRect& GetClipRect() const { return m_clipRect; }
    const CLLSprite& GetPicture() const { return Picture(); }
    // True after a Load until the loaded steps have run.
    bool IsBuildPending() const { return m_buildPending; }

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    int GetKind() const override { return kSpriteKindConstruction; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_changed; }
    void ClearDirty() override { m_changed = false; }
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotX, float rotY,
                         float rotZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int number) override;
    void SetAddColor(int r, int g, int b) override { Picture().SetAddColor(r, g, b); }
    void SetMultiplyColor(int r, int g, int b) override { Picture().SetMultiplyColor(r, g, b); }
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override { return Picture().GetSprite() != nullptr; }
    int GetSpriteNumber() const override { return HasContent() ? m_picture.GetNumber() : -1; }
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
    // The picture changes only by Build, a clip or a Load (each marks the
    // sprite dirty); a loaded list still to run keeps the part updated.
    bool IsTimeDriven() const override { return m_buildPending; }
    void Restart() override {}
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    // The picture, after running the steps a Load left for its first use.
    CLLSprite& Picture() const;
    // The list for a change: a pending build runs first, so the loaded
    // picture is the one kept until the next Build.
    std::vector<CConstructionSpriteData>& Steps();
    bool RunStep(const CConstructionSpriteData& step);
    bool HasAlphaMap() const;
    bool RunText(const CConstructionSpriteData& step);
    bool RunCGPart(const CConstructionSpriteData& step);
    // Puts a source onto the picture: blended, or copied (colour and alpha
    // when the picture has an alpha map, else colour only).
    bool Paste(int x, int y, ISurface* source, int width, int height, bool blend);

    CSpriteEngineWrapper* m_engine;
    CSurfaceSource* m_factory;
    CPixelLibrary* m_graph;
    int m_refCount = 1;
    CLLSprite m_picture;
    std::vector<CConstructionSpriteData> m_steps;
    CPixelRect m_clipRect;
    // Setting it also tells the frame step that a settled part changed.
    CChangedFlag m_changed = true;
    // Load reads the steps; the picture is built when first needed.
    bool m_buildPending = false;
};

}  // namespace partsengine
