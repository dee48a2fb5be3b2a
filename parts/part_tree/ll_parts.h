#pragma once

#include <cstdint>
#include <memory>

#include "foundation/contracts/interface.h"
#include "parts/part_tree/component_state.h"
#include "parts/sprites/sprite.h"
#include "parts/sprites/sprite_services.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CCGSprite;
class CFlatSprite;
class CGUIModel;
class CLoopCGSprite;
class CSound;
class IComponentState;
// Text, gauges and numerals.
class CTextSprite;
class CHGaugeSprite;
class CVGaugeSprite;
class CNumeralSprite;
// Hit areas.
class CRectangleDetectionSprite;
class CCGDetectionSprite;
// Construction sprites.
class CConstructionSprite;
class CMovieSprite;
class C3DLayerSprite;

// The four state slots of one parts view: state 0 (held only), 1 normal,
// 2 on-cursor, 3 key down. Each slot holds a typed part sprite (a CG sprite
// at first); slots 1..3 are drawn, numbered, coloured and clipped. States
// outside 0..3 are ignored everywhere (typed accessors answer null). A slot
// whose kind could not be made holds no sprite. Aligned to a cache line: a
// frame reads and writes the first line only.
class alignas(64) CLLParts : public IInterface {
public:
    static constexpr int kStateCount = 4;

    // The services are borrowed; the slots start with CG sprites.
    CLLParts(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph,
             CSoundManager* soundManager, CFlatEngine* flatEngine);
    CLLParts(const CLLParts&) = delete;
    CLLParts& operator=(const CLLParts&) = delete;

    int AddRef() override { return ++m_refs; }
    int Release() override;

    // Hints for the frame's walks, each a pointer further down: the slots
    // object itself, then its sprites, then their engine records. Slot 0 is
    // held only: a frame never reads its sprite.
    void Prefetch() const { __builtin_prefetch(this); }
    void PrefetchSprites() const {
        ForEachSlot(LiveSlots(), [this](int s) { __builtin_prefetch(m_sprites[s]); });
    }
    void PrefetchRecords() const;

    // Makes the slot hold a sprite of the kind (any number outside 11..22 is a
    // CG sprite); a sprite of that kind already there stays.
    void SetSpriteKind(int kind, int state);
    // The slot's sprite, or null (no such state, or the kind failed).
    CSprite* GetSprite(int state) const;
    // Puts a sprite made elsewhere into the slot, taking over the caller's
    // reference; the old sprite is released. Ignored (sprite released) for a
    // state outside 0..3.
    void AttachSprite(int state, CSprite* sprite);

    // Typed accessors: the slot is made to hold the kind first, so a sprite of
    // another kind is discarded with its content. Null for a state outside
    // 0..3 or when the kind cannot be made. Kind 11 has none: SetSpriteKind
    // with 11, then GetSprite.
    CLoopCGSprite* GetLoopCGSprite(int state);
    CFlatSprite* GetFlatSprite(int state);
    // Typed accessors of the other kinds come with those kinds.

    // Text, gauges and numerals.
    CTextSprite* GetTextSprite(int state);
    CHGaugeSprite* GetHGaugeSprite(int state);
    CVGaugeSprite* GetVGaugeSprite(int state);
    CNumeralSprite* GetNumeralSprite(int state);

    // Hit areas.
    CRectangleDetectionSprite* GetRectangleDetectionSprite(int state);
    CCGDetectionSprite* GetCGDetectionSprite(int state);

    // Construction sprites.
    CConstructionSprite* GetConstructionSprite(int state);

    // Movie and 3D-layer sprites.
    CMovieSprite* GetMovieSprite(int state);
    C3DLayerSprite* Get3DLayerSprite(int state);

    // Shows the state (resolved through the fallback rule when it is on);
    // restart restarts the newly shown sprite.
    void SetState(int state, bool restart);
    int GetState() const { return m_state; }
    // The state the slots draw now: GetState through the fallback rule
    // (when on), as the sprites' content stands.
    int GetShownState() const { return ResolveState(m_state); }
    // SetState with the state would leave the slots as they are (a state
    // outside 0..3 included).
    bool Shows(int state) const { return !IsState(state) || ResolveState(state) == m_state; }
    void SetStateSound(int state, std::int32_t number);
    std::int32_t GetStateSound(int state) const;
    // States 2 and 3 only: (re)makes that state's sound for the number.
    void CreateStateSound(int state, std::int32_t number);
    CSound* GetSound(int state) const;

    // Whether the slot's sprite shows something (false for none).
    bool HasContent(int state) const {
        return IsState(state) && !IsBlank(state) && m_sprites[state] && m_sprites[state]->HasContent();
    }
    // Steps the time-driven content of slots 1..3 by elapsed.
    void UpdateSprites(int elapsed) {
        if (m_stepped & ~m_blank)
            StepSprites(elapsed);
    }
    // Per-frame work of the owning parts view.
    void Update(bool showFlag, bool listed, const IComponentState& part, const CGUIModel* model);
    // Pushes the part's placement, alpha, colours and render settings into
    // one slot's sprite.
    void ApplyComponentState(int state, const IComponentState& part);
    // Numbers slots 1..3 from depth; depth ends one past the last value used.
    void AssignZ(int& depth);
    // The clipper is another part's slots; null clips nothing.
    void SetAlphaClipper(const CLLParts* clipper);

    bool HitTest(const IComponentState& part, int px, int py, int state, bool pixelTest);
    int GetLeft(int state, const IComponentState& part) const;
    int GetTop(int state, const IComponentState& part) const;

    // Thumbnail settings of every CG-sprite slot; false as soon as one refuses.
    bool SetReductionSize(int size);
    bool SetThumbnailMode(bool on);

    bool Save(fileimage::CFileImageMaker& writer) const;
    bool Load(fileimage::CFileImageAnalyser& reader);

    bool IsChanged() const { return m_changed; }
    // Nothing changed since the last frame (slots, kinds, state, sprites),
    // and no sprite of a drawn slot is driven by time: the next frame's
    // Update would write the same values again.
    bool IsSettled() const;
    // Also forgets what was pushed: the next push, made for a change the
    // frame has yet to see, gives the sprites everything again.
    void ClearChanged() {
        m_changed = false;
        m_showChanged = false;
        m_pushes = 0;
        Forget();
    }
    bool GetFallback() const { return m_fallback; }
    void SetFallback(bool on) { m_fallback = on; }

protected:
    ~CLLParts() override;

private:
    static bool IsState(int state) { return state >= 0 && state < kStateCount; }
    // An empty slot (a CG sprite without picture, clean and held here
    // alone) does nothing in a frame: the walks pass it without reading it.
    bool IsBlank(int state) const { return (m_blank >> state) & 1; }
    // Bit s for each of slots 1..3 that holds a sprite and is not blank:
    // the slots a frame works on.
    unsigned LiveSlots() const { return m_present & ~unsigned{m_blank}; }
    // Calls f with each slot whose bit is set in `slots`, lowest first.
    template <typename F>
    static void ForEachSlot(unsigned slots, F&& f) {
        for (; slots != 0; slots &= slots - 1)
            f(__builtin_ctz(slots));
    }
    // Records in m_present and m_stepped what the slot's (new) sprite is.
    void NoteSprite(int state) {
        const auto bit = static_cast<std::uint8_t>(1u << state);
        m_present = static_cast<std::uint8_t>(m_present & ~bit);
        m_stepped = static_cast<std::uint8_t>(m_stepped & ~bit);
        if (state == 0 || !m_sprites[state])
            return;
        m_present |= bit;
        if (m_sprites[state]->IsStepped())
            m_stepped |= bit;
    }
    // Marks the slot blank when its sprite is such an empty CG sprite.
    void NoteBlank(int state);
    // Before the slot lets its sprite go: the sprite no longer clears the bit.
    void Unwatch(int state);
    // The state shown for the given one under the fallback rule (when on).
    // State 1 is what every fallback ends on.
    int ResolveState(int state) const { return !m_fallback || state == 1 ? state : ResolveFallback(state); }
    int ResolveFallback(int state) const;
    void ReleaseSprites();
    void MarkChanged();
    // Whether a non-blank sprite of slots 1..3 is dirty or driven by time.
    bool AnySpriteMoving() const { return AnyMoving(LiveSlots()); }
    bool AnyMoving(unsigned live) const;
    void StepSprites(int elapsed);
    struct SApplied;
    // What the part gives the sprite, every field of the record set (the
    // projection's fields only when `compared`: Write reads the projection
    // itself).
    static void Read(const CSprite& sprite, const IComponentState& part, SApplied& values, bool compared);
    void Write(CSprite& sprite, const SApplied& values);
    void Forget() {
        if (m_applied)
            m_applied->m_sprite = nullptr;
    }
    template <typename T>
    T* GetTyped(int kind, int state);

    // What a frame reads and writes comes first, within the object's first
    // cache line; the sounds and the services after it.
    CSprite* m_sprites[kStateCount] = {nullptr, nullptr, nullptr, nullptr};
    // See SApplied below.
    std::unique_ptr<SApplied> m_applied;
    // The engine sprite number SetAlphaClipper last gave slots 1..3, and the
    // blank bits then; valid only while m_clipperKnown. Given again when a
    // sprite is dirty or time-driven (it may have new engine sprites), after
    // a push that wrote to a sprite that may have made pictures (see
    // CSprite::ApplyState), once a dirty sprite was cleaned (perhaps by a
    // push outside the frame, which gives no clipper) and after any change
    // of the slots.
    int m_clipperNumber = -1;
    std::int8_t m_state = 1;
    bool m_changed = true;
    // The show flags the last Update gave slots 1..3 (bit s), and whether
    // one changed since the last ClearChanged.
    std::uint8_t m_lastShown = 0;
    bool m_showChanged = false;
    // Bit s: slot s is blank (see IsBlank); the sprite clears it on a change.
    std::uint8_t m_blank = 0;
    bool m_clipperKnown = false;
    bool m_fallback = true;
    std::uint8_t m_clipperBlank = 0;
    // Pushes since the changed marks were last cleared (counted to 2).
    std::uint8_t m_pushes = 0;
    // Bit s of slots 1..3: the slot holds a sprite; that sprite answered
    // IsStepped when it came.
    std::uint8_t m_present = 0;
    std::uint8_t m_stepped = 0;
    int m_refs = 1;
    std::int32_t m_soundNumbers[kStateCount] = {0, 0, 0, 0};
    CSound* m_sound2 = nullptr;
    CSound* m_sound3 = nullptr;
    CSpriteServices m_services;

    // What ApplyComponentState last read of the part for a sprite (floats
    // by their bits). Pushes asked for again before the changed marks are
    // cleared (a widget's inner parts updated without a list frame, a view
    // asked for its edges) find the same part values for the same clean
    // sprite and write nothing. Kept only from the second push between two
    // clears on (a list frame pushes once), so frames that clear the marks
    // carry and write no more than before. Forgotten when the marks are
    // cleared, whenever the slots change (a sprite let go may come back at
    // the same address) and when a hit test places the sprite by itself.
    // Compared whole, so without padding; filled field by field.
    struct SApplied {
        const CSprite* m_sprite;
        IComponentState::CSpriteValues m_values;
        // The projection's fields all follow from these three.
        float m_fieldOfView;
        int m_screenWidth, m_screenHeight;
        int m_unused;
    };
};

}  // namespace partsengine
