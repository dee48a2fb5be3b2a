#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CPartCamera;

// Kind numbers of the part sprites; written into save images, so fixed.
enum ESpriteKind : int {
    kSpriteKindCG = 11,
    kSpriteKindLoopCG = 12,
    kSpriteKindText = 13,
    kSpriteKindHGauge = 14,
    kSpriteKindVGauge = 15,
    kSpriteKindNumeral = 16,
    kSpriteKindRectangleDetection = 17,
    kSpriteKindConstruction = 18,
    kSpriteKindCGDetection = 19,
    kSpriteKindFlat = 20,
    kSpriteKind3DLayer = 21,
    kSpriteKindMovie = 22,
};

// Everything a holder pushes into a sprite at once: the placement as
// UpdateTransform takes it, then alpha, draw filter, the final add and
// multiply colours and the render flags.
struct CSpriteState {
    float m_x, m_y;
    int m_originMode;
    float m_scaleX, m_scaleY, m_rotationX, m_rotationY, m_rotationZ;
    const CPartCamera* m_projection;
    int m_alpha;
    int m_drawFilter;
    int m_add[3];
    int m_multiply[3];
    int m_linearFilter;
    bool m_mipmap;
};

// The picture one state slot of a parts view shows. Every kind answers all of
// these operations, in this order; a new sprite has one reference, for its
// holder. Placement arguments (x, y, origin position mode 1..9, scale X and
// Y, rotations X, Y, Z in degrees, projection) are those of the owning part.
class CSprite {
public:
    virtual int AddRef() = 0;
    // At zero the sprite destroys itself and 0 is returned.
    virtual int Release() = 0;
    virtual int GetKind() const = 0;
    // Consecutive depth values the sprite occupies.
    virtual int GetSpriteCount() const = 0;
    // Content or geometry changed since the last ClearDirty (true when new).
    virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
    virtual void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY,
                                 float rotationX, float rotationY, float rotationZ,
                                 const CPartCamera& projection) = 0;
    virtual void SetZ(int z) = 0;
    virtual void SetShow(bool shown) = 0;
    virtual void SetAlpha(int alpha) = 0;
    virtual void SetDrawFilter(int filter) = 0;
    // The engine sprite whose alpha clips this one; -1 for none.
    virtual void SetAlphaClipper(int spriteNumber) = 0;
    virtual void SetAddColor(int r, int g, int b) = 0;
    virtual void SetMultiplyColor(int r, int g, int b) = 0;
    virtual void SetRenderFlags(int linearFilter, bool mipmap) = 0;
    virtual bool HasContent() const = 0;
    // The (first) engine sprite's number, -1 without one.
    virtual int GetSpriteNumber() const = 0;
    // Appends every engine sprite number the sprite uses.
    virtual void GetSpriteNumbers(std::vector<int>& numbers) const = 0;
    // Places the sprite as UpdateTransform does, then tests the screen point;
    // with pixelTest a transparent pixel is a miss.
    virtual bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                         float rotationX, float rotationY, float rotationZ, const CPartCamera& projection,
                         bool pixelTest) = 0;
    // Screen position of the picture's left (top) edge.
    virtual int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                        float rotationY, float rotationZ, const CPartCamera& projection) const = 0;
    virtual int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                       float rotationY, float rotationZ, const CPartCamera& projection) const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Time-driven content (looped CGs, Flat animations); nothing for others.
    virtual void Update(int elapsed) = 0;
    // UpdateTransform, SetAlpha, SetDrawFilter, SetAddColor, SetMultiplyColor,
    // SetRenderFlags and ClearDirty in one call, in that order. True when the
    // sprite was clean and kept the engine sprites it had, so that what
    // SetAlphaClipper gave them still holds; kinds that do not say answer
    // false (placing may make new pictures).
    virtual bool ApplyState(const CSpriteState& state) {
        UpdateTransform(state.m_x, state.m_y, state.m_originMode, state.m_scaleX, state.m_scaleY,
                        state.m_rotationX, state.m_rotationY, state.m_rotationZ, *state.m_projection);
        SetAlpha(state.m_alpha);
        SetDrawFilter(state.m_drawFilter);
        SetAddColor(state.m_add[0], state.m_add[1], state.m_add[2]);
        SetMultiplyColor(state.m_multiply[0], state.m_multiply[1], state.m_multiply[2]);
        SetRenderFlags(state.m_linearFilter, state.m_mipmap);
        ClearDirty();
        return false;
    }
    // SetZ(z), then the count of depth values taken (GetSpriteCount).
    virtual int PlaceZ(int z) {
        SetZ(z);
        return GetSpriteCount();
    }
    // Whether Update(elapsed) can ever do anything for this sprite; fixed
    // for its life, so a holder may ask once. Kinds that do not say answer
    // true.
    virtual bool IsStepped() const { return true; }
    // Dirty or driven by time (see IsTimeDriven): the holder must look again.
    virtual bool IsMoving() const { return IsDirty() || IsTimeDriven(); }
    // Whether Update(elapsed) may change the sprite when nothing else did.
    // A frame may leave a part alone only while every sprite it draws
    // answers false and none is dirty; kinds that do not say answer true.
    virtual bool IsTimeDriven() const { return true; }
    // Asks the memory for the sprite's engine records, which the frame is
    // about to write (a hint only; kinds that do not say ask for nothing).
    virtual void PrefetchRecords() const {}
    // An empty, clean sprite of one holder may let that holder pass it by
    // in a frame: it then keeps `bit` of `*flags` set until it changes, and
    // answers true. Kinds that do not say answer false.
    virtual bool WatchBlank(std::uint8_t* flags, std::uint8_t bit) {
        (void)flags;
        (void)bit;
        return false;
    }
    // What a holder does to each drawn sprite as its frame ends: ClearDirty,
    // then WatchBlank. Answers kSettleBlank when WatchBlank answered true,
    // and kSettleWasDirty when the sprite was dirty: its engine sprites may
    // have changed since the holder last gave them the clipper.
    enum : unsigned { kSettleBlank = 1, kSettleWasDirty = 2 };
    virtual unsigned Settle(std::uint8_t* flags, std::uint8_t bit) {
        const unsigned dirty = IsDirty() ? kSettleWasDirty : 0u;
        ClearDirty();
        return dirty | (WatchBlank(flags, bit) ? kSettleBlank : 0u);
    }
    // The holder of `flags` lets the sprite go: it stops clearing the bit.
    virtual void UnwatchBlank(const std::uint8_t* flags) { (void)flags; }
    virtual void Restart() = 0;
    virtual bool IsRotatable() const = 0;
    virtual bool IsScalable() const = 0;
    // The sprite's own data after its kind number in a state-slot image.
    virtual bool Save(fileimage::CFileImageMaker& writer) const = 0;
    // Reads what Save wrote and rebuilds the picture; false on short or bad data.
    virtual bool Load(fileimage::CFileImageAnalyser& reader) = 0;

protected:
    virtual ~CSprite() = default;
};

}  // namespace partsengine
