#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CProjection;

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
                                 const CProjection& projection) = 0;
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
                         float rotationX, float rotationY, float rotationZ, const CProjection& projection,
                         bool pixelTest) = 0;
    // Screen position of the picture's left (top) edge.
    virtual int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                        float rotationY, float rotationZ, const CProjection& projection) const = 0;
    virtual int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                       float rotationY, float rotationZ, const CProjection& projection) const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Time-driven content (looped CGs, Flat animations); nothing for others.
    virtual void Update(int elapsed) = 0;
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
