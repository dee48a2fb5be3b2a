/*
 * Provides the common part of sprites whose picture is filled from elsewhere: one engine sprite in
 * a handle, a reference count and a dirty flag. Colour calls go to the handle, while the other
 * drawing state is written to the engine sprite itself. Time and restarts have no effect at this
 * level, so a derived class that plays something overrides those methods.
 */
#pragma once

#include "parts/drawing/ll_sprite.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

// An engine sprite that something outside the part shows its picture in
// (a movie, a 3D scene). Placed at the part's position only: origin mode,
// scale, rotations and projection do not apply, and it never hits.
class CTargetSprite : public CSprite {
public:
    CTargetSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);
    // A copy would take over a count of references that were taken on another object.
    CTargetSprite(const CTargetSprite&) = delete;
    CTargetSprite& operator=(const CTargetSprite&) = delete;

    int AddRef() override { return ++m_refs; }
    int Release() override;
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void UpdateTransform(float x, float y, int, float, float, float, float, float,
                         const CPartCamera&) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override { m_picture.SetAddColor(r, g, b); }
    void SetMultiplyColor(int r, int g, int b) override { m_picture.SetMultiplyColor(r, g, b); }
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override { return m_picture.GetSprite() != nullptr; }
    int GetSpriteNumber() const override;
    // Appends to what the caller has already collected. One entry is added even without an engine
    // sprite, then -1, which keeps in step with the fixed count of 1.
    void GetSpriteNumbers(std::vector<int>& numbers) const override { numbers.push_back(GetSpriteNumber()); }
    bool HitTest(int, int, float, float, int, float, float, float, float, float, const CPartCamera&,
                 bool) override {
        return false;
    }
    // The cast cuts toward zero, so 10.9 gives 10 and -7.5 gives -7, while UpdateTransform stores
    // the position with its fraction.
    int GetLeft(float x, float, int, float, float, float, float, float, const CPartCamera&) const override {
        return static_cast<int>(x);
    }
    int GetTop(float, float y, int, float, float, float, float, float, const CPartCamera&) const override {
        return static_cast<int>(y);
    }
    void Update(int) override {}
    void Restart() override {}
    bool IsRotatable() const override { return false; }
    bool IsScalable() const override { return false; }

protected:
    // Protected so that holders give the sprite up through Release instead of deleting it.
    ~CTargetSprite() override = default;

    CLLSprite m_picture;
    // Starts true, so a new sprite counts as changed until the first ClearDirty; setting it again
    // is left to derived classes.
    bool m_dirty = true;

private:
    // The creator owns this first reference and needs no AddRef for it.
    int m_refs = 1;
};

}  // namespace partsengine
