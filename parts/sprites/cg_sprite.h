#pragma once

#include <cstdint>
#include <string>

#include "parts/sprites/change_count.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

// What a CG sprite shows of a width x height picture: the whole picture when
// the clip width or height is 0 or less, else the clip rectangle cut to it.
CPixelRect GetCGVisibleRect(const CPixelRect& clip, int width, int height);

// The screen edge of a picture whose origin point lies at origin and whose
// origin offset is offset, truncated toward zero and held within the int range.
int EdgeOf(float origin, int offset);

// Places one picture in normal mode, as CG and loop CG frames are placed: the
// clip rectangle goes to the engine sprite; untransformed (scale 1, whole
// turns) the picture moves to the origin point plus the origin offsets of
// the visible size, otherwise a non-empty visible area becomes a quad.
void PlacePicture(CLLSprite& handle, const CPixelRect& clip, const CPixelRect& visible, float x, float y,
                  int originMode, float scaleX, float scaleY, float rotationX, float rotationY,
                  float rotationZ, const CPartCamera& projection);

// Kind 11: one CG by name, or an image file of the save folder named with the
// save prefix; optionally mirrored, clipped, or shown as its thumbnail
// enlarged back by the reduction size. Aligned to a cache line: a frame
// reads the first two lines only, the depth numbering the first.
class alignas(64) CCGSprite : public CSprite {
public:
    CCGSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);
    CCGSprite(const CCGSprite&) = delete;
    CCGSprite& operator=(const CCGSprite&) = delete;

    // Transform 0 keeps the picture, 1 mirrors it left-right, 2 top-bottom;
    // other types fail. False when the CG or file is missing or fails to
    // load: the sprite then keeps its name and type.
    bool SetCG(const std::string& name, int transform);
    const std::string& GetCGName() const { return m_name; }
    int GetTransform() const { return m_transform; }
    // Ignored when any value is negative.
    void SetClipRect(int x, int y, int width, int height);
    const CPixelRect& GetClipRect() const { return m_clip; }
    CLLSprite& GetHandle() { return m_handle; }
    // Clean, without an engine record and held once: every change of the
    // sprite (what makes it dirty, loading a picture among them) clears the
    // holder's bit.
    bool WatchBlank(std::uint8_t* flags, std::uint8_t bit) override {
        if (m_dirty || m_handle.GetSprite() || m_refs > 1)
            return false;
        m_blankFlags = flags;
        m_blankBit = bit;
        return true;
    }
    void UnwatchBlank(const std::uint8_t* flags) override {
        if (m_blankFlags == flags)
            m_blankFlags = nullptr;
    }

    int AddRef() override { return ++m_refs; }
    int Release() override;
    int GetKind() const override { return kSpriteKindCG; }
    int GetSpriteCount() const override { return 1; }
    bool IsDirty() const override { return m_dirty; }
    bool IsMoving() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    // Placing never changes the engine record: true when the sprite was
    // clean and is held once (another holder may have cleaned it).
    bool ApplyState(const CSpriteState& state) override;
    int PlaceZ(int z) override {
        SetZ(z);
        return 1;
    }
    unsigned Settle(std::uint8_t* flags, std::uint8_t bit) override {
        const unsigned changed = m_dirty || m_refs > 1 ? kSettleWasDirty : 0u;
        m_dirty = false;
        return changed | (WatchBlank(flags, bit) ? kSettleBlank : 0u);
    }
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                         float rotationY, float rotationZ, const CPartCamera& projection) override;
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawFilter(int filter) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override { m_handle.SetAddColor(r, g, b); }
    void SetMultiplyColor(int r, int g, int b) override { m_handle.SetMultiplyColor(r, g, b); }
    void SetRenderFlags(int linearFilter, bool mipmap) override;
    bool HasContent() const override { return m_handle.GetSprite() != nullptr; }
    int GetSpriteNumber() const override;
    void GetSpriteNumbers(std::vector<int>& numbers) const override { numbers.push_back(GetSpriteNumber()); }
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                 float rotationX, float rotationY, float rotationZ, const CPartCamera& projection,
                 bool pixelTest) override;
    int GetLeft(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                float rotationY, float rotationZ, const CPartCamera& projection) const override;
    int GetTop(float x, float y, int originMode, float scaleX, float scaleY, float rotationX, float rotationY,
               float rotationZ, const CPartCamera& projection) const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void Update(int) override {}
    bool IsStepped() const override { return false; }
    bool IsTimeDriven() const override { return false; }
    void PrefetchRecords() const override {
        // A frame writes the record's first two cache lines (the record is
        // aligned to one).
        if (const chipmunk::CSprite* record = m_handle.GetSprite())
            for (int offset : {0, 64})
                __builtin_prefetch(reinterpret_cast<const char*>(record) + offset, 1);
    }
    void Restart() override {}
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

    // Always true; a new size marks the sprite dirty.
    bool SetReductionSize(int size);
    // On: shows the thumbnail CG (when it exists) enlarged by the reduction
    // size; off: the CG itself again. False when loading fails.
    bool SetThumbnailMode(bool on);

private:
    ~CCGSprite() override = default;
    CPixelRect VisibleRect() const;
    // Loads name with the transform into the handle: a save-folder file or a
    // CG. Missing pictures are reported on the debug output.
    bool LoadPicture(const std::string& name, int transform);

    void MarkDirty() {
        m_dirty = true;
        if (m_blankFlags)
            *m_blankFlags &= static_cast<std::uint8_t>(~m_blankBit);
        NoteChange();
    }
    // Everything a frame reads of a drawn slot's sprite lies in the first
    // cache line, beside the virtual table: the flags, the clip rectangle
    // as plain numbers, the offsets of the last placement and the record.
    bool m_dirty = true;
    bool m_thumbnail = false;
    std::uint8_t m_blankBit = 0;
    int m_refs = 1;
    // m_clip's x, y, width and height.
    int m_clipValues[4] = {0, 0, 0, 0};
    // The origin offsets of the last unscaled, unturned placement and the
    // mode and picture size they were computed for: a sprite that merely
    // moves reuses them. A new clip rectangle voids them (width -1).
    struct CPlacedOffsets {
        int m_originMode = 0;
        int m_width = -1;
        int m_height = -1;
        int m_x = 0;
        int m_y = 0;
    };
    CPlacedOffsets m_placed;
    CLLSprite m_handle;
    std::uint8_t* m_blankFlags = nullptr;
    CPixelRect m_clip;
    int m_transform = 0;
    int m_reductionSize = 0;
    CSpriteEngineWrapper* m_engine;
    std::string m_name;
    std::string m_savePrefix;
    std::string m_thumbnailPrefix;
};

}  // namespace partsengine
