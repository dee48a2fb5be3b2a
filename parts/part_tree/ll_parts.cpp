/*
 * Keeps the sprites of one part's four states and brings them up to date for each frame. Slots are
 * filled by SetSpriteKind, AttachSprite or Load; Update then shows the sprite of the resolved
 * state, pushes the part's placement and colours through ApplyComponentState and, last, settles
 * slots that have nothing to show. Bit masks with one bit per slot let the frame's walks skip idle
 * slots, so code that swaps a sprite must keep the masks in step. The last pushed values and the
 * last clipper number are remembered to save repeated writes, and a slot change forgets both.
 */
#include "parts/part_tree/ll_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/change_count.h"
#include "parts/part_tree/component_state.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/part_tree/gui_model.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/drawing/part_camera.h"
#include "parts/sounds/sound.h"
#include "parts/sounds/sound_manager.h"
#include "parts/sprites/sprite_factory.h"

// Text, gauges and numerals.
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

// Hit areas.
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/rectangle_detection_sprite.h"

// Construction sprites.
#include "parts/sprites/construction_sprite.h"

// Movie and 3D-layer sprites.
#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/movie_sprite.h"

namespace partsengine {

namespace {

// A kind number outside the table stands for the CG sprite.
int NormalKind(int kind) {
    return (kind >= kSpriteKindCG && kind <= kSpriteKindMovie) ? kind : kSpriteKindCG;
}

// The part's placement as HitTest, GetLeft and GetTop hand it to a sprite. The projection is the
// part's own, borrowed, so the record must not outlive the call it was made for.
struct CPlacement {
    float x, y;
    int originMode;
    float scaleX, scaleY, rotationX, rotationY, rotationZ;
    const CPartCamera* projection;
};

// Scales are held at zero or above: -0.5 becomes 0, and so does a NaN, since it fails the
// comparison. Write applies the same rule, so hit tests and edges agree with what is drawn.
CPlacement PlacementOf(const IComponentState& part) {
    const float sx = part.GetTotalScaleX();
    const float sy = part.GetTotalScaleY();
    return {part.GetTotalX(),         part.GetTotalY(),         part.GetOriginPosMode(),
            sx > 0 ? sx : 0.0f,       sy > 0 ? sy : 0.0f,       part.GetTotalRotationX(),
            part.GetTotalRotationY(), part.GetTotalRotationZ(), &part.GetProjection()};
}

// Whether two records hold the same bytes: a branch-free compare in words,
// cheaper than a library call for a record this small.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    // The loop reads whole 8-byte words, so a record of another size would leave its tail
    // uncompared.
    static_assert(sizeof(T) % sizeof(std::uint64_t) == 0);
    constexpr std::size_t kWords = sizeof(T) / sizeof(std::uint64_t);
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    std::uint64_t diff = 0;
    for (std::size_t i = 0; i < kWords; ++i) {
        std::uint64_t x, y;
        // Copied out rather than read through a cast pointer, which would break the aliasing
        // rules. Since bits are compared, 0.0 and -0.0 count as different, while a NaN equals an
        // identical NaN.
        std::memcpy(&x, pa + i * sizeof x, sizeof x);
        std::memcpy(&y, pb + i * sizeof y, sizeof y);
        diff |= x ^ y;
    }
    return diff == 0;
}

}  // namespace

CLLParts::CLLParts(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph,
                   CSoundManager* soundManager, CFlatEngine* flatEngine)
    : m_services{engine, factory, graph, soundManager, flatEngine} {
    // Empty CG sprites, with nothing to push: blank from the start, so that
    // the first frame passes the slots a part leaves empty, as later frames
    // do. A picture loaded into one makes it dirty and no longer blank.
    for (int s = 0; s < kStateCount; ++s) {
        m_sprites[s] = new CCGSprite(engine, factory, graph);
        // Comes before NoteBlank, because only a clean sprite counts as blank.
        m_sprites[s]->ClearDirty();
        NoteBlank(s);
        NoteSprite(s);
    }
}

CLLParts::~CLLParts() {
    if (m_sound2)
        m_sound2->Release();
    if (m_sound3)
        m_sound3->Release();
    ReleaseSprites();
}

int CLLParts::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    // The count was copied to a local first, as the object may be gone by now.
    return refs;
}

void CLLParts::ReleaseSprites() {
    Forget();
    m_clipperKnown = false;
    for (int s = 0; s < kStateCount; ++s) {
        // Must come before the release: the sprite holds the address of m_blank, and another owner
        // may keep it alive after these slots are gone.
        Unwatch(s);
        if (m_sprites[s])
            m_sprites[s]->Release();
        m_sprites[s] = nullptr;
    }
    m_present = 0;
    m_stepped = 0;
}

void CLLParts::NoteBlank(int state) {
    const auto bit = static_cast<std::uint8_t>(1u << state);
    // The sprite is given the address of the mask and its own bit, so that it can clear the bit
    // itself when it changes. The mask must therefore stay at a fixed address while a sprite
    // watches it.
    if (m_sprites[state] && m_sprites[state]->WatchBlank(&m_blank, bit))
        m_blank |= bit;
}

void CLLParts::Unwatch(int state) {
    m_blank &= static_cast<std::uint8_t>(~(1u << state));
    if (m_sprites[state])
        m_sprites[state]->UnwatchBlank(&m_blank);
}

void CLLParts::SetSpriteKind(int kind, int state) {
    if (!IsState(state))
        return;
    CSprite*& slot = m_sprites[state];
    // Compared after normalising, so an unknown kind number leaves a CG sprite and its picture in
    // place instead of replacing it with an empty one.
    if (slot && slot->GetKind() == NormalKind(kind))
        return;
    Unwatch(state);
    if (slot)
        slot->Release();
    slot = CreateSprite(kind, m_services);
    // Runs even when no sprite could be made: NoteSprite then clears the slot's bits, and the
    // walks that use the sprite unchecked pass it over. A new sprite is not blank until Update
    // settles it.
    NoteSprite(state);
    MarkChanged();
}

CSprite* CLLParts::GetSprite(int state) const {
    return IsState(state) ? m_sprites[state] : nullptr;
}

// The caller's reference is used up on every path. Attaching the sprite the slot already holds
// works too: the slot's old reference is dropped and the caller's takes its place.
void CLLParts::AttachSprite(int state, CSprite* sprite) {
    if (!IsState(state)) {
        if (sprite)
            sprite->Release();
        return;
    }
    Unwatch(state);
    if (m_sprites[state])
        m_sprites[state]->Release();
    m_sprites[state] = sprite;
    NoteSprite(state);
    MarkChanged();
}

template <typename T>
T* CLLParts::GetTyped(int kind, int state) {
    if (!IsState(state))
        return nullptr;
    SetSpriteKind(kind, state);
    CSprite* sprite = m_sprites[state];
    // The kind is checked again because the slot may be empty after a failed creation, and the
    // cast is only valid for a sprite of exactly this kind.
    return (sprite && sprite->GetKind() == kind) ? static_cast<T*>(sprite) : nullptr;
}

CLoopCGSprite* CLLParts::GetLoopCGSprite(int state) {
    return GetTyped<CLoopCGSprite>(kSpriteKindLoopCG, state);
}

CFlatSprite* CLLParts::GetFlatSprite(int state) {
    return GetTyped<CFlatSprite>(kSpriteKindFlat, state);
}

// Text, gauges and numerals.

CTextSprite* CLLParts::GetTextSprite(int state) {
    return GetTyped<CTextSprite>(kSpriteKindText, state);
}

CHGaugeSprite* CLLParts::GetHGaugeSprite(int state) {
    return GetTyped<CHGaugeSprite>(kSpriteKindHGauge, state);
}

CVGaugeSprite* CLLParts::GetVGaugeSprite(int state) {
    return GetTyped<CVGaugeSprite>(kSpriteKindVGauge, state);
}

CNumeralSprite* CLLParts::GetNumeralSprite(int state) {
    return GetTyped<CNumeralSprite>(kSpriteKindNumeral, state);
}

// Hit areas.

CRectangleDetectionSprite* CLLParts::GetRectangleDetectionSprite(int state) {
    return GetTyped<CRectangleDetectionSprite>(kSpriteKindRectangleDetection, state);
}

CCGDetectionSprite* CLLParts::GetCGDetectionSprite(int state) {
    return GetTyped<CCGDetectionSprite>(kSpriteKindCGDetection, state);
}

// Construction sprites.

CConstructionSprite* CLLParts::GetConstructionSprite(int state) {
    return GetTyped<CConstructionSprite>(kSpriteKindConstruction, state);
}

// Movie and 3D-layer sprites.

CMovieSprite* CLLParts::GetMovieSprite(int state) {
    return GetTyped<CMovieSprite>(kSpriteKindMovie, state);
}

C3DLayerSprite* CLLParts::Get3DLayerSprite(int state) {
    return GetTyped<C3DLayerSprite>(kSpriteKind3DLayer, state);
}

// A state with content stands for itself. Key down without content falls to on-cursor if that has
// content, otherwise to normal: with only slots 1 and 2 filled, 3 gives 2; with only slot 1
// filled, both 2 and 3 give 1. State 1 is the answer even when it is empty too.
int CLLParts::ResolveFallback(int state) const {
    if (HasContent(state))
        return state;
    if (state == 3 && HasContent(2))
        return 2;
    return 1;
}

void CLLParts::SetState(int state, bool restart) {
    if (!IsState(state))
        return;
    const int shown = ResolveState(state);
    // The resolved state is compared and stored, not the requested one. Asking for 3 while it
    // falls back to 1 changes nothing if 1 is already showing, and the sprite is not restarted.
    if (shown == m_state)
        return;
    if (restart && m_sprites[shown])
        m_sprites[shown]->Restart();
    m_state = static_cast<std::int8_t>(shown);
    MarkChanged();
}

void CLLParts::SetStateSound(int state, std::int32_t number) {
    // An unchanged number keeps the sound it has; CreateStateSound called directly makes it anew.
    // Numbers for states 0 and 1 are stored, though no sound is made for them.
    if (!IsState(state) || m_soundNumbers[state] == number)
        return;
    m_soundNumbers[state] = number;
    CreateStateSound(state, number);
}

std::int32_t CLLParts::GetStateSound(int state) const {
    return IsState(state) ? m_soundNumbers[state] : 0;
}

void CLLParts::CreateStateSound(int state, std::int32_t number) {
    if (state != 2 && state != 3)
        return;
    CSound*& sound = state == 2 ? m_sound2 : m_sound3;
    if (sound)
        sound->Release();
    // Cleared before the lookup, so that number 0 or a missing sound manager leaves no pointer to
    // the released sound.
    sound = nullptr;
    if (number != 0 && m_services.m_soundManager)
        sound = m_services.m_soundManager->GetForData(number);
}

CSound* CLLParts::GetSound(int state) const {
    return state == 2 ? m_sound2 : state == 3 ? m_sound3 : nullptr;
}

void CLLParts::ApplyComponentState(int state, const IComponentState& part) {
    if (!IsState(state) || !m_sprites[state])
        return;
    CSprite* sprite = m_sprites[state];
    SApplied next;
    // The first push since the marks were cleared writes as it always did.
    if (m_pushes < 2)
        ++m_pushes;
    // The first push after ClearChanged takes this path and leaves no record. The second finds a
    // record without a sprite, so it differs, is written and is recorded. From the third on, a
    // push with the same values for the same clean sprite can be skipped. One record serves all
    // slots, so pushing to another slot replaces it.
    if (m_pushes < 2) {
        // Written, not compared: the projection is handed on as it is,
        // without its fields being read.
        Read(*sprite, part, next, false);
        Write(*sprite, next);
        return;
    }
    if (!m_applied)
        m_applied = std::make_unique<SApplied>();
    Read(*sprite, part, next, true);
    // A clean sprite given all of this last holds it still. One driven by
    // time is given everything every time, as its own steps may depend on it.
    if (!sprite->IsMoving() && SameBytes(next, *m_applied))
        return;
    *m_applied = next;
    Write(*sprite, next);
}

// Fills the record that Write works from and that SameBytes compares. The sprite's address is part
// of it, so equal values meant for another slot still count as different.
void CLLParts::Read(const CSprite& sprite, const IComponentState& part, SApplied& values, bool compared) {
    // Every field written, padding included, so that two records compare
    // whole. The part's values in one answer: the part record walks its
    // tree once.
    static_assert(sizeof(IComponentState::CSpriteValues) ==
                      sizeof(void*) + sizeof(IComponentState::CTotals) + 10 * sizeof(int),
                  "CSpriteValues is compared whole: no padding");
    static_assert(
        sizeof(SApplied) == sizeof(void*) + sizeof(IComponentState::CSpriteValues) + 4 * sizeof(int),
        "SApplied is compared whole: no padding");
    values.m_sprite = &sprite;
    part.GetSpriteValues(values.m_values);
    const CPartCamera& projection = *values.m_values.m_projection;
    // The projection pointer can stay the same while the camera behind it changes, so the fields
    // are recorded beside it. Without a comparison they are zero, and Write does not use them.
    values.m_fieldOfView = compared ? projection.m_fieldOfView : 0.0f;
    values.m_screenWidth = compared ? projection.m_screenWidth : 0;
    values.m_screenHeight = compared ? projection.m_screenHeight : 0;
    // Set although it carries nothing: the record starts uninitialised, and stray bytes here would
    // make equal records differ.
    values.m_unused = 0;
}

// Turns a record into the sprite's state, combining the part's own colours with its parent's. It
// uses only the record, so whatever influences the result must be in there, or a needed push could
// be skipped as unchanged.
void CLLParts::Write(CSprite& sprite, const SApplied& applied) {
    const IComponentState::CSpriteValues& values = applied.m_values;
    const IComponentState::CTotals& totals = values.m_totals;
    CSpriteState state;
    state.m_x = totals.m_x;
    state.m_y = totals.m_y;
    state.m_originMode = values.m_originMode;
    state.m_scaleX = totals.m_scaleX > 0 ? totals.m_scaleX : 0.0f;
    state.m_scaleY = totals.m_scaleY > 0 ? totals.m_scaleY : 0.0f;
    state.m_rotationX = totals.m_rotationX;
    state.m_rotationY = totals.m_rotationY;
    state.m_rotationZ = totals.m_rotationZ;
    state.m_projection = values.m_projection;
    state.m_alpha = totals.m_alpha;
    state.m_drawFilter = values.m_drawFilter;
    // Colours can come from save images unchecked: combine them in 64 bits.
    // Under a parent without tints (the usual case) the own colours come
    // through as they are, the add colour capped at 255.
    const int* parentAdd = totals.m_parentAdd;
    const int* parentMultiply = totals.m_parentMultiply;
    // OR being 0 means all three adds are 0. AND and OR both being 255 means all three multipliers
    // are exactly 255: AND alone would let 255, 511 and 255 through, and OR alone would let 1, 2
    // and 252 through.
    if ((parentAdd[0] | parentAdd[1] | parentAdd[2]) == 0 &&
        (parentMultiply[0] & parentMultiply[1] & parentMultiply[2]) == 255 &&
        (parentMultiply[0] | parentMultiply[1] | parentMultiply[2]) == 255) {
        for (int i = 0; i < 3; ++i) {
            state.m_add[i] = std::min(values.m_add[i], 255);
            state.m_multiply[i] = values.m_multiply[i];
        }
    } else {
        // Adds are summed and capped at 255, so 200 under a parent's 100 gives 255, while negative
        // sums stay negative. Multipliers are scaled with 255 as one: 128 under 128 gives 16384 /
        // 255, so 64.
        for (int i = 0; i < 3; ++i) {
            state.m_add[i] = static_cast<int>(
                std::clamp<std::int64_t>(std::int64_t{values.m_add[i]} + parentAdd[i], INT32_MIN, 255));
            state.m_multiply[i] = static_cast<int>(std::clamp<std::int64_t>(
                std::int64_t{values.m_multiply[i]} * parentMultiply[i] / 255, INT32_MIN, INT32_MAX));
        }
    }
    state.m_linearFilter = values.m_linearFilter;
    state.m_mipmap = values.m_mipmap != 0;
    // Placing may make pictures that hold no clipper yet.
    if (!sprite.ApplyState(state))
        m_clipperKnown = false;
}

void CLLParts::StepSprites(int elapsed) {
    // A slot that steps but is blank is left out, as is one whose sprite did not answer IsStepped
    // when it arrived.
    ForEachSlot(LiveSlots() & m_stepped, [&](int s) { m_sprites[s]->Update(elapsed); });
}

// The order matters: visibility is set first, then values are pushed, and slots are settled last,
// when the pushes have had their effect on the sprites.
void CLLParts::Update(bool showFlag, bool listed, const IComponentState& part, const CGUIModel* model) {
    const int displayed = GetShownState();
    const bool shown = part.IsTotalShown(showFlag);
    const unsigned live = LiveSlots();
    ForEachSlot(live, [&](int s) { m_sprites[s]->SetShow(shown && s == displayed); });
    // Shown or hidden otherwise than by the last update (a push between
    // frames, for another condition switch): the next frame must look.
    const auto showing = static_cast<std::uint8_t>(shown && displayed >= 1 ? 1u << displayed : 0u);
    // One bit at most is set: state 2 on show gives 4, and a hidden part gives 0. State 0 gives 0
    // as well, since its slot is not drawn.
    if (showing != m_lastShown) {
        m_lastShown = showing;
        m_showChanged = true;
        NoteChange();
    }
    if (shown || listed) {
        // State 1 follows the part even while hidden or while another state shows.
        if (listed)
            ApplyComponentState(1, part);
        // Stays null for a blank or empty slot, so that its dirty state is not asked for; the
        // other conditions can still cause a push.
        CSprite* sprite = IsState(displayed) && !IsBlank(displayed) ? m_sprites[displayed] : nullptr;
        if (m_changed || (sprite && sprite->IsDirty()) || (model && model->m_changed) ||
            part.IsChangedInTree())
            ApplyComponentState(displayed, part);
    }
    // Clean slots without a picture are blank from here on.
    ForEachSlot(live, [this](int s) {
        const auto bit = static_cast<std::uint8_t>(1u << s);
        // The answer is a set of flags, so a slot can turn blank and report that it was dirty in
        // the same call.
        const unsigned settled = m_sprites[s]->Settle(&m_blank, bit);
        if (settled & CSprite::kSettleBlank)
            m_blank |= bit;
        if (settled & CSprite::kSettleWasDirty)
            m_clipperKnown = false;
    });
}

void CLLParts::PrefetchRecords() const {
    ForEachSlot(LiveSlots(), [this](int s) { m_sprites[s]->PrefetchRecords(); });
}

void CLLParts::MarkChanged() {
    m_changed = true;
    Forget();
    m_clipperKnown = false;
    NoteChange();
}

bool CLLParts::AnyMoving(unsigned live) const {
    // Each round clears the lowest set bit: 1010 in binary visits slot 1, then slot 3. The zero
    // test also guards __builtin_ctz, which is undefined for 0.
    for (; live != 0; live &= live - 1)
        if (m_sprites[__builtin_ctz(live)]->IsMoving())
            return true;
    return false;
}

bool CLLParts::IsSettled() const {
    return !m_changed && !m_showChanged && !AnySpriteMoving();
}

// PlaceZ answers how many depth values the sprite took. From depth 10, a blank slot 1 takes 10, a
// slot 2 that needs three takes 11 to 13, and slot 3 starts at 14. A slot without a sprite takes
// none.
void CLLParts::AssignZ(int& depth) {
    for (int s = 1; s < kStateCount; ++s) {
        if (!m_sprites[s])
            continue;
        // A blank slot's CG sprite takes its one depth value all the same.
        if (IsBlank(s)) {
            ++depth;
            continue;
        }
        depth += m_sprites[s]->PlaceZ(depth);
    }
}

void CLLParts::SetAlphaClipper(const CLLParts* clipper) {
    const CSprite* source = clipper ? clipper->m_sprites[1] : nullptr;
    const int number = source ? source->GetSpriteNumber() : -1;
    const unsigned live = LiveSlots();
    // The blank bits are compared as well, because a slot that was blank last time was not given
    // the number and needs it once it has content.
    if (m_clipperKnown && number == m_clipperNumber && m_blank == m_clipperBlank && !AnyMoving(live))
        return;
    m_clipperKnown = true;
    m_clipperNumber = number;
    m_clipperBlank = m_blank;
    ForEachSlot(live, [&](int s) { m_sprites[s]->SetAlphaClipper(number); });
}

bool CLLParts::HitTest(const IComponentState& part, int px, int py, int state, bool pixelTest) {
    if (!IsState(state))
        return false;
    // Tests the sprite that would show for the state, fallback included, whereas GetLeft and
    // GetTop look at the very slot they are asked for.
    const int shown = ResolveState(state);
    CSprite* sprite = m_sprites[shown];
    if (!sprite)
        return false;
    // The sprite places itself for the test, maybe elsewhere than it was given.
    if (m_applied && sprite == m_applied->m_sprite)
        Forget();
    // Testing may place the sprite anew, so the next SetAlphaClipper must hand out its number
    // again.
    m_clipperKnown = false;
    const CPlacement p = PlacementOf(part);
    return sprite->HitTest(px, py, p.x, p.y, p.originMode, p.scaleX, p.scaleY, p.rotationX, p.rotationY,
                           p.rotationZ, *p.projection, pixelTest);
}

int CLLParts::GetLeft(int state, const IComponentState& part) const {
    if (!IsState(state))
        return 0;
    const CSprite* sprite = m_sprites[state];
    // With nothing to measure, the part's own position serves as the edge, cut towards zero: 12.7
    // gives 12 and -3.5 gives -3.
    if (!sprite || !sprite->HasContent())
        return static_cast<int>(part.GetTotalX());
    const CPlacement p = PlacementOf(part);
    return sprite->GetLeft(p.x, p.y, p.originMode, p.scaleX, p.scaleY, p.rotationX, p.rotationY, p.rotationZ,
                           *p.projection);
}

int CLLParts::GetTop(int state, const IComponentState& part) const {
    if (!IsState(state))
        return 0;
    const CSprite* sprite = m_sprites[state];
    if (!sprite || !sprite->HasContent())
        return static_cast<int>(part.GetTotalY());
    const CPlacement p = PlacementOf(part);
    return sprite->GetTop(p.x, p.y, p.originMode, p.scaleX, p.scaleY, p.rotationX, p.rotationY, p.rotationZ,
                          *p.projection);
}

// Goes through all four slots, the undrawn slot 0 included, and passes over other kinds. It stops
// at the first refusal, and slots before that keep the new size.
bool CLLParts::SetReductionSize(int size) {
    for (CSprite* sprite : m_sprites) {
        if (sprite && sprite->GetKind() == kSpriteKindCG &&
            !static_cast<CCGSprite*>(sprite)->SetReductionSize(size))
            return false;
    }
    MarkChanged();
    return true;
}

bool CLLParts::SetThumbnailMode(bool on) {
    for (CSprite* sprite : m_sprites) {
        if (sprite && sprite->GetKind() == kSpriteKindCG &&
            !static_cast<CCGSprite*>(sprite)->SetThumbnailMode(on))
            return false;
    }
    MarkChanged();
    return true;
}

// Writes the fallback flag as one byte, the slot count, then each slot's kind followed by its
// sprite's data. Load reads in the same order, so the two must change together. After false, the
// writer holds an incomplete image.
bool CLLParts::Save(fileimage::CFileImageMaker& writer) const {
    writer.GetVector().push_back(m_fallback ? 1 : 0);
    writer.WriteInt(kStateCount);
    for (const CSprite* sprite : m_sprites) {
        if (!sprite)
            return false;
        writer.WriteInt(sprite->GetKind());
        if (!sprite->Save(writer))
            return false;
    }
    return true;
}

bool CLLParts::Load(fileimage::CFileImageAnalyser& reader) {
    bool fallback = false;
    std::int32_t count = 0;
    if (!reader.ReadBool(fallback) || !reader.ReadInt(count))
        return false;
    // More slots than a parts view has would overrun them: refused whole.
    if (count > kStateCount)
        return false;
    m_fallback = fallback;
    // An image with fewer slots than kStateCount leaves the remaining ones as they were. When a
    // read fails part-way, the slots already loaded keep their new content.
    for (int s = 0; s < count; ++s) {
        std::int32_t kind = 0;
        if (!reader.ReadInt(kind))
            return false;
        // The kind comes first because it decides which sprite class reads the data that follows.
        // A sprite of the same kind is kept and loads over its present content.
        SetSpriteKind(kind, s);
        if (!m_sprites[s] || !m_sprites[s]->Load(reader))
            return false;
    }
    // Needed even though SetSpriteKind marks changes, since it returns early for a slot that
    // already has the right kind.
    MarkChanged();
    return true;
}

}  // namespace partsengine
