#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parts/sprites/cg_sprite.h"
#include "parts/part_tree/component_state.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/part_tree/gui_model.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/drawing/part_camera.h"
#include "parts/sounds/sound.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/part_sound_fixture.h"
#include "parts/tests/recording_sprite.h"

namespace {

using namespace partsengine;

// Sounds held by someone besides the manager itself.
std::size_t HeldSounds(const CSoundManager& manager) {
    std::size_t held = 0;
    for (CSound* sound : manager.GetSounds(CSoundManager::List::Bank))
        if (sound != nullptr && sound->GetRefCount() > 1)
            ++held;
    return held;
}
using partsengine::testsupport_parts::CRecordingSprite;
using Bytes = std::vector<std::uint8_t>;
using Log = std::vector<std::string>;

// A set without services; tests put recording sprites into its slots.
class LLPartsTest : public ::testing::Test {
protected:
    void TearDown() override { m_parts->Release(); }

    CRecordingSprite* Put(int state, bool content = false, int kind = kSpriteKindCG, int count = 1) {
        auto* sprite = new CRecordingSprite(kind, content, count);
        m_parts->AttachSprite(state, sprite);
        return sprite;
    }
    CRecordingSprite* Slot(int state) { return static_cast<CRecordingSprite*>(m_parts->GetSprite(state)); }
    void FillSlots(bool c0, bool c1, bool c2, bool c3) {
        Put(0, c0);
        Put(1, c1);
        Put(2, c2);
        Put(3, c3);
    }

    CSoundManager m_sounds;
    CLLParts* m_parts = new CLLParts(nullptr, nullptr, nullptr, &m_sounds, nullptr);
    CPartCamera m_projection{640, 480};
    CComponentStateValues m_part{m_projection};
};

TEST_F(LLPartsTest, NewSetShowsStateOneWithEmptyCGSpritesEverywhere) {
    EXPECT_EQ(m_parts->GetState(), 1);
    EXPECT_TRUE(m_parts->IsChanged());
    EXPECT_TRUE(m_parts->GetFallback());
    for (int s = 0; s < 4; ++s) {
        ASSERT_NE(m_parts->GetSprite(s), nullptr);
        EXPECT_EQ(m_parts->GetSprite(s)->GetKind(), kSpriteKindCG);
        EXPECT_FALSE(m_parts->GetSprite(s)->HasContent());
    }
    for (int s : {0, 2, 3}) {
        m_parts->SetState(s, false);
        EXPECT_EQ(m_parts->GetState(), 1) << "state " << s;
    }
}

struct FallbackCase {
    bool fallback;
    bool content[4];
    int request;
    int shown;
};

class LLPartsFallback : public LLPartsTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LLPartsFallback, SetStateResolvesThroughTheFallbackRule) {
    const FallbackCase& c = GetParam();
    FillSlots(c.content[0], c.content[1], c.content[2], c.content[3]);
    m_parts->SetFallback(c.fallback);
    m_parts->SetState(c.request, false);
    EXPECT_EQ(m_parts->GetState(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LLPartsFallback,
    ::testing::Values(FallbackCase{true, {0, 0, 1, 0}, 3, 2},   // empty 3 shows a filled 2
                      FallbackCase{true, {0, 0, 0, 0}, 3, 1},   // both empty: 1
                      FallbackCase{true, {0, 0, 0, 0}, 0, 1},   // empty 0 shows 1
                      FallbackCase{true, {0, 1, 0, 1}, 3, 3},   // content shows itself
                      FallbackCase{true, {0, 1, 0, 1}, 2, 1},   // empty 2 shows 1, never 3
                      FallbackCase{true, {1, 0, 0, 0}, 0, 0},   // a filled 0 shows itself
                      FallbackCase{false, {0, 0, 0, 0}, 3, 3},  // off: the empty slot itself
                      FallbackCase{false, {0, 0, 0, 0}, 0, 0},
                      FallbackCase{false, {0, 0, 0, 0}, 4, 1},  // outside 0..3: ignored
                      FallbackCase{false, {0, 0, 0, 0}, -1, 1}));

TEST_F(LLPartsTest, SetStateRestartsOnlyTheNewlyShownSpriteAndMarksTheChange) {
    FillSlots(false, true, true, true);
    m_parts->ClearChanged();
    m_parts->SetState(2, true);
    EXPECT_EQ(Slot(2)->m_log, (Log{"Restart"}));
    EXPECT_TRUE(m_parts->IsChanged());
    m_parts->ClearChanged();
    m_parts->SetState(2, true);  // already shown
    EXPECT_EQ(Slot(2)->m_log.size(), 1u);
    EXPECT_FALSE(m_parts->IsChanged());
    m_parts->SetState(3, false);
    EXPECT_TRUE(Slot(3)->m_log.empty());
}

TEST_F(LLPartsTest, TypedAccessorsKeepTheSameKindAndDiscardAnother) {
    CLoopCGSprite* loop = m_parts->GetLoopCGSprite(2);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(m_parts->GetSprite(2), loop);
    EXPECT_EQ(m_parts->GetLoopCGSprite(2), loop);
    m_parts->ClearChanged();
    m_parts->SetSpriteKind(kSpriteKindLoopCG, 2);
    EXPECT_FALSE(m_parts->IsChanged());

    CRecordingSprite* old = Put(1, true);
    old->AddRef();
    CFlatSprite* flat = m_parts->GetFlatSprite(1);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(old->m_refs, 1);  // the slot let go of the old sprite
    old->Release();
    EXPECT_EQ(flat->GetKind(), kSpriteKindFlat);

    // Every number outside the table is the CG sprite, kept as it is.
    CSprite* cg = m_parts->GetSprite(0);
    m_parts->SetSpriteKind(99, 0);
    m_parts->SetSpriteKind(-5, 0);
    EXPECT_EQ(m_parts->GetSprite(0), cg);
}

TEST_F(LLPartsTest, StatesOutsideTheSlotsAreIgnoredAndAccessorsAnswerNull) {
    CSprite* before[4];
    for (int s = 0; s < 4; ++s)
        before[s] = m_parts->GetSprite(s);
    for (int state : {-1, 4, -2147483647 - 1}) {
        EXPECT_EQ(m_parts->GetLoopCGSprite(state), nullptr);
        EXPECT_EQ(m_parts->GetFlatSprite(state), nullptr);
        EXPECT_EQ(m_parts->GetSprite(state), nullptr);
        m_parts->SetSpriteKind(kSpriteKindLoopCG, state);
        m_parts->SetStateSound(state, 5);
        m_parts->ApplyComponentState(state, m_part);
        EXPECT_EQ(m_parts->GetLeft(state, m_part), 0);
        EXPECT_EQ(m_parts->GetTop(state, m_part), 0);
        EXPECT_FALSE(m_parts->HitTest(m_part, 0, 0, state, false));
    }
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(m_parts->GetSprite(s), before[s]);
    EXPECT_EQ(HeldSounds(m_sounds), 0u);
}

TEST_F(LLPartsTest, AnEmptySlotFailsSaveAndLoadAndTheOthersStillWork) {
    m_parts->AttachSprite(3, nullptr);
    EXPECT_EQ(m_parts->GetSprite(3), nullptr);
    fileimage::CFileImageMaker writer;
    EXPECT_FALSE(m_parts->Save(writer));
    // The other slots still work around the empty one.
    int depth = 0;
    m_parts->AssignZ(depth);
    EXPECT_EQ(depth, 2);
    m_parts->SetState(3, false);
    m_parts->Update(true, true, m_part, nullptr);
    // A movie slot whose own data is cut short.
    const Bytes image = {1, 4, 0, 0, 0, kSpriteKindMovie, 0, 0, 0};
    fileimage::CFileImageAnalyser reader(image);
    EXPECT_FALSE(m_parts->Load(reader));
}

TEST_F(LLPartsTest, AssignZNumbersSlotsOneToThreeBySpriteCount) {
    CRecordingSprite* zero = Put(0);
    CRecordingSprite* one = Put(1);
    CRecordingSprite* two = Put(2, false, kSpriteKindFlat, 3);
    CRecordingSprite* three = Put(3);
    int depth = 10;
    m_parts->AssignZ(depth);
    EXPECT_EQ(one->m_z, 10);
    EXPECT_EQ(two->m_z, 11);
    EXPECT_EQ(three->m_z, 14);
    EXPECT_EQ(depth, 15);
    EXPECT_EQ(zero->m_z, -1);
}

TEST_F(LLPartsTest, EmptyCGSlotsPassedByInFramesStillSeeTheirChanges) {
    // After a frame the fresh slots are clean and empty: frames pass them by.
    m_parts->Update(true, false, m_part, nullptr);
    m_parts->ClearChanged();
    EXPECT_TRUE(m_parts->IsSettled());
    int depth = 0;
    m_parts->AssignZ(depth);
    EXPECT_EQ(depth, 3);  // each still takes its depth value
    // A change of a passed-by sprite is seen by the next frame.
    static_cast<CCGSprite*>(m_parts->GetSprite(2))->SetClipRect(0, 0, 4, 4);
    EXPECT_FALSE(m_parts->IsSettled());
    m_parts->Update(true, false, m_part, nullptr);
    EXPECT_TRUE(m_parts->IsSettled());
    // A sprite put into a passed-by slot is numbered like any other.
    CRecordingSprite* put = Put(3);
    depth = 10;
    m_parts->AssignZ(depth);
    EXPECT_EQ(put->m_z, 12);
    EXPECT_EQ(depth, 13);
}

TEST_F(LLPartsTest, AlphaClipperIsTheOtherSetsStateOneSprite) {
    FillSlots(false, false, false, false);
    CLLParts* clipper = new CLLParts(nullptr, nullptr, nullptr, nullptr, nullptr);
    auto* source = new CRecordingSprite();
    source->m_number = 7;
    clipper->AttachSprite(1, source);
    m_parts->SetAlphaClipper(clipper);
    EXPECT_EQ(Slot(0)->m_clipper, -2);
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(Slot(s)->m_clipper, 7);
    m_parts->SetAlphaClipper(nullptr);
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(Slot(s)->m_clipper, -1);
    clipper->Release();
}

TEST_F(LLPartsTest, ApplyComponentStatePushesThePartInOrder) {
    FillSlots(false, false, false, false);
    m_part.m_x = 12.5f;
    m_part.m_y = -3;
    m_part.m_originMode = 5;
    m_part.m_scaleX = -2;  // a negative total scale draws nothing
    m_part.m_scaleY = 1.5f;
    m_part.m_rotationZ = 30;
    m_part.m_alpha = 99;
    m_part.m_drawFilter = 2;
    m_part.m_addColor[0] = 200;
    m_part.m_parentAddColor[0] = 100;  // capped at 255
    m_part.m_addColor[1] = 10;
    m_part.m_parentAddColor[1] = 20;
    m_part.m_multiplyColor[0] = 128;
    m_part.m_parentMultiplyColor[0] = 128;  // 128 * 128 / 255 = 64.25
    m_part.m_multiplyColor[2] = 7;
    m_part.m_linearFilter = 0;
    m_part.m_mipmap = true;
    m_parts->ApplyComponentState(2, m_part);
    EXPECT_EQ(Slot(2)->m_log,
              (Log{"UpdateTransform 12.5,-3 m5 s0,1.5 r0,0,30", "SetAlpha 99", "SetDrawFilter 2",
                   "SetAddColor 255,30,0", "SetMultiplyColor 64,255,7", "SetRenderFlags 0 1", "ClearDirty"}));
    EXPECT_TRUE(Slot(1)->m_log.empty());
}

// A recording sprite that nothing drives by time: pushes of unchanged values
// may pass it by.
class CSettledSprite : public CRecordingSprite {
public:
    bool IsTimeDriven() const override { return false; }
};

struct RepushCase {
    const char* name;
    void (*change)(CComponentStateValues& part, CPartCamera& projection);
};

class LLPartsRepush : public LLPartsTest, public ::testing::WithParamInterface<RepushCase> {};

// A push of what the sprite holds already writes nothing; any one value that
// differs (the part's own or a total from its parents) is pushed whole.
TEST_P(LLPartsRepush, SamePushWritesNothingAndAnyChangeWritesAll) {
    auto* sprite = new CSettledSprite();
    m_parts->AttachSprite(1, sprite);
    // Pushed as a list frame pushes it, then again with the marks still set.
    for (int push = 0; push < 2; ++push) {
        sprite->m_log.clear();
        m_parts->ApplyComponentState(1, m_part);
        ASSERT_EQ(sprite->m_log.size(), 7u);
    }
    sprite->m_log.clear();
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_TRUE(sprite->m_log.empty());
    GetParam().change(m_part, m_projection);
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(sprite->m_log.size(), 7u);
    sprite->m_log.clear();
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_TRUE(sprite->m_log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LLPartsRepush,
    ::testing::Values(
        RepushCase{"Moved", [](CComponentStateValues& p, CPartCamera&) { p.m_x = 1; }},
        RepushCase{"MovedDown", [](CComponentStateValues& p, CPartCamera&) { p.m_y = 2; }},
        RepushCase{"Origin", [](CComponentStateValues& p, CPartCamera&) { p.m_originMode = 5; }},
        RepushCase{"Scaled", [](CComponentStateValues& p, CPartCamera&) { p.m_scaleY = 2; }},
        RepushCase{"Turned", [](CComponentStateValues& p, CPartCamera&) { p.m_rotationX = 10; }},
        RepushCase{"Alpha", [](CComponentStateValues& p, CPartCamera&) { p.m_alpha = 254; }},
        RepushCase{"Filter", [](CComponentStateValues& p, CPartCamera&) { p.m_drawFilter = 1; }},
        RepushCase{"AddColor", [](CComponentStateValues& p, CPartCamera&) { p.m_addColor[2] = 1; }},
        RepushCase{"ParentAdd", [](CComponentStateValues& p, CPartCamera&) { p.m_parentAddColor[0] = 9; }},
        RepushCase{"Multiply", [](CComponentStateValues& p, CPartCamera&) { p.m_multiplyColor[1] = 0; }},
        RepushCase{"ParentMultiply",
                   [](CComponentStateValues& p, CPartCamera&) { p.m_parentMultiplyColor[2] = 3; }},
        RepushCase{"Linear", [](CComponentStateValues& p, CPartCamera&) { p.m_linearFilter = 0; }},
        RepushCase{"Mipmap", [](CComponentStateValues& p, CPartCamera&) { p.m_mipmap = true; }},
        RepushCase{"FieldOfView", [](CComponentStateValues&, CPartCamera& c) { c.Set(640, 480, 45); }},
        RepushCase{"Screen", [](CComponentStateValues&, CPartCamera& c) { c.Set(800, 600, 30); }}),
    [](const ::testing::TestParamInfo<RepushCase>& info) { return std::string(info.param.name); });

// What happened on the sprite's side is pushed again even when the part's
// values are the same: a dirty (rebuilt) sprite, another sprite in the slot,
// a hit test that placed the sprite somewhere else, a sprite driven by time.
TEST_F(LLPartsTest, UnchangedValuesStillReachADirtyReplacedOrHitTestedSprite) {
    auto* sprite = new CSettledSprite();
    m_parts->AttachSprite(1, sprite);
    m_parts->ApplyComponentState(1, m_part);
    m_parts->ApplyComponentState(1, m_part);
    sprite->m_dirty = true;
    sprite->m_log.clear();
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(sprite->m_log.size(), 7u) << "dirty";

    auto* replacement = new CSettledSprite();
    replacement->m_dirty = false;
    m_parts->AttachSprite(1, replacement);
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(replacement->m_log.size(), 7u) << "replaced";

    // Tested where the part stood for a moment; back in its place, the part
    // is pushed there again.
    m_part.m_x = 50;
    m_parts->HitTest(m_part, 0, 0, 1, false);
    m_part.m_x = 0;
    replacement->m_log.clear();
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(replacement->m_log.front(), "UpdateTransform 0,0 m1 s1,1 r0,0,0") << "hit test";

    // Once the marks are cleared (a list frame ended), the next push is for
    // a change and writes everything again.
    m_parts->ApplyComponentState(1, m_part);
    m_parts->ClearChanged();
    replacement->m_log.clear();
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(replacement->m_log.size(), 7u) << "after a clear";

    auto* timed = Put(1);
    m_parts->ApplyComponentState(1, m_part);
    timed->m_log.clear();
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(timed->m_log.size(), 7u) << "time-driven";
}

// The clipper number goes to the sprites again whenever they may hold
// pictures that do not have it yet, or the number itself changed.
TEST_F(LLPartsTest, AlphaClipperIsGivenAgainWhenTheSpritesOrTheClipperChange) {
    auto* sprite = new CSettledSprite();
    sprite->m_content = true;
    m_parts->AttachSprite(1, sprite);
    CLLParts* clipper = new CLLParts(nullptr, nullptr, nullptr, nullptr, nullptr);
    auto* source = new CSettledSprite();
    source->m_number = 7;
    clipper->AttachSprite(1, source);
    // A frame: the sprite is clean and the empty CG slots are passed by.
    m_parts->Update(true, false, m_part, nullptr);
    auto given = [&] {
        sprite->m_clipper = -2;
        m_parts->SetAlphaClipper(clipper);
        return sprite->m_clipper;
    };
    EXPECT_EQ(given(), 7);
    EXPECT_EQ(given(), -2) << "nothing changed";
    source->m_number = 8;
    EXPECT_EQ(given(), 8) << "the clipper's number";
    sprite->m_dirty = true;
    EXPECT_EQ(given(), 8) << "dirty";
    sprite->m_dirty = false;
    // A push that wrote may have made pictures.
    m_part.m_x = 3;
    m_parts->ApplyComponentState(1, m_part);
    EXPECT_EQ(given(), 8) << "pushed";
    EXPECT_EQ(given(), -2) << "nothing changed since";
    // A sprite that changed and was cleaned between frames (by a push for
    // an edge, say, which gives no clipper) gets it at the next frame, the
    // marks cleared or not.
    auto* hidden = new CSettledSprite();
    hidden->m_content = true;
    m_parts->AttachSprite(2, hidden);
    m_parts->SetAlphaClipper(clipper);
    m_parts->ClearChanged();
    hidden->m_dirty = true;
    m_parts->Update(true, false, m_part, nullptr);
    ASSERT_FALSE(hidden->m_dirty);
    m_parts->ClearChanged();
    hidden->m_clipper = -2;
    EXPECT_EQ(given(), 8) << "cleaned between frames";
    EXPECT_EQ(hidden->m_clipper, 8) << "cleaned between frames";
    EXPECT_EQ(given(), -2) << "nothing changed since";
    auto* replacement = new CSettledSprite();
    replacement->m_dirty = false;
    m_parts->AttachSprite(1, replacement);
    m_parts->SetAlphaClipper(clipper);
    EXPECT_EQ(replacement->m_clipper, 8);
    m_parts->SetAlphaClipper(nullptr);
    EXPECT_EQ(replacement->m_clipper, -1);
    clipper->Release();
}

TEST_F(LLPartsTest, UpdateShowsTheDisplayedSlotAndKeepsStateOneFollowingThePart) {
    FillSlots(false, true, true, false);
    m_parts->SetState(3, false);  // empty 3 shows 2
    ASSERT_EQ(m_parts->GetState(), 2);
    m_parts->Update(true, true, m_part, nullptr);
    EXPECT_FALSE(Slot(1)->m_shown);
    EXPECT_TRUE(Slot(2)->m_shown);
    EXPECT_FALSE(Slot(3)->m_shown);
    EXPECT_EQ(Slot(1)->m_log.front(), "UpdateTransform 0,0 m1 s1,1 r0,0,0");
    EXPECT_EQ(Slot(2)->m_log.front(), "UpdateTransform 0,0 m1 s1,1 r0,0,0");
    EXPECT_TRUE(Slot(3)->m_log == Log{"ClearDirty"});

    // Hidden by a condition switch that is off: nothing shown; a listed part
    // still moves state 1, an unlisted one only clears the dirty flags.
    m_part.m_conditional = true;
    for (int s = 1; s < 4; ++s)
        Slot(s)->m_log.clear();
    m_parts->Update(false, true, m_part, nullptr);
    EXPECT_FALSE(Slot(2)->m_shown);
    EXPECT_EQ(Slot(1)->m_log.front(), "UpdateTransform 0,0 m1 s1,1 r0,0,0");
    for (int s = 1; s < 4; ++s)
        Slot(s)->m_log.clear();
    m_parts->Update(false, false, m_part, nullptr);
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(Slot(s)->m_log, Log{"ClearDirty"});
}

struct TriggerCase {
    bool changed, dirty, modelChanged, treeChanged;
};

class LLPartsTrigger : public LLPartsTest, public ::testing::WithParamInterface<TriggerCase> {};

// The displayed state (2 here) is pushed only when something changed; the
// unlisted part's state 1 is left alone.
TEST_P(LLPartsTrigger, DisplayedStateIsPushedOnlyWhenSomethingChanged) {
    const TriggerCase& c = GetParam();
    FillSlots(false, true, true, false);
    m_parts->SetState(2, false);
    if (!c.changed)
        m_parts->ClearChanged();
    Slot(2)->m_dirty = c.dirty;
    CGUIModel model;
    model.m_changed = c.modelChanged;
    m_part.m_changedInTree = c.treeChanged;
    m_parts->Update(true, false, m_part, &model);
    const bool expected = c.changed || c.dirty || c.modelChanged || c.treeChanged;
    EXPECT_EQ(Slot(2)->m_log.size() > 1, expected);
    EXPECT_EQ(Slot(1)->m_log, Log{"ClearDirty"});
    EXPECT_FALSE(Slot(2)->m_dirty);
}

INSTANTIATE_TEST_SUITE_P(Cases, LLPartsTrigger,
                         ::testing::Values(TriggerCase{false, false, false, false},
                                           TriggerCase{true, false, false, false},
                                           TriggerCase{false, true, false, false},
                                           TriggerCase{false, false, true, false},
                                           TriggerCase{false, false, false, true}));

TEST_F(LLPartsTest, HitTestAndEdgesUseThePartsPlacement) {
    FillSlots(false, false, true, false);
    m_part.m_x = 40.75f;
    m_part.m_y = 8;
    EXPECT_TRUE(m_parts->HitTest(m_part, 5, 6, 3, true));  // empty 3 hits through 2
    EXPECT_EQ(Slot(2)->m_log, Log{"HitTest 5,6 40.75,8 m1 s1,1 r0,0,0 1"});
    // No fallback for the edges: an empty slot answers the part's position.
    EXPECT_EQ(m_parts->GetLeft(3, m_part), 40);
    EXPECT_EQ(m_parts->GetTop(3, m_part), 8);
    EXPECT_EQ(m_parts->GetLeft(2, m_part), 1040);
    EXPECT_EQ(m_parts->GetTop(2, m_part), 1008);
}

// State sounds on the real sound engine: 6 is not in the bank, so its bind fails.
class LLPartsSoundTest : public testsupport::PartSoundTest {
protected:
    void TearDown() override {
        m_parts->Release();
        PartSoundTest::TearDown();
    }
    CLLParts* m_parts = new CLLParts(nullptr, nullptr, nullptr, &m_manager, nullptr);
};

TEST_F(LLPartsSoundTest, StateSoundsOfStatesTwoAndThreeComeFromTheSoundManager) {
    StartEngine({4, 5, 7});
    m_parts->SetStateSound(1, 4);
    EXPECT_EQ(m_parts->GetStateSound(1), 4);
    EXPECT_EQ(m_parts->GetSound(1), nullptr);
    m_parts->SetStateSound(2, 5);
    m_parts->SetStateSound(3, 5);
    ASSERT_NE(m_parts->GetSound(2), nullptr);
    EXPECT_EQ(m_parts->GetSound(2), m_parts->GetSound(3));  // one sound per number
    EXPECT_EQ(m_parts->GetSound(2)->GetBoundSound(), 5);
    EXPECT_EQ(HeldSounds(m_manager), 1u);
    m_parts->SetStateSound(2, 6);
    EXPECT_EQ(m_parts->GetStateSound(2), 6);
    EXPECT_EQ(m_parts->GetSound(2), nullptr);
    m_parts->SetStateSound(3, 0);
    EXPECT_EQ(m_parts->GetSound(3), nullptr);
    EXPECT_EQ(HeldSounds(m_manager), 0u);
    m_parts->SetStateSound(3, 7);
    EXPECT_EQ(HeldSounds(m_manager), 1u);  // released with the set
}

Bytes SaveOf(const CLLParts& parts) {
    fileimage::CFileImageMaker writer;
    EXPECT_TRUE(parts.Save(writer));
    return writer.GetVector();
}

TEST_F(LLPartsTest, SaveWritesFallbackCountAndEachSlotsKindAndData) {
    FillSlots(false, false, false, false);
    for (int s = 0; s < 4; ++s)
        Slot(s)->m_payload = 0x10 + s;
    Slot(2)->m_kind = kSpriteKindLoopCG;
    m_parts->SetFallback(false);
    EXPECT_EQ(SaveOf(*m_parts),
              (Bytes{0, 4, 0,  0, 0, 11, 0,    0, 0, 0x10, 0,  0, 0, 11, 0,    0, 0, 0x11, 0,
                     0, 0, 12, 0, 0, 0,  0x12, 0, 0, 0,    11, 0, 0, 0,  0x13, 0, 0, 0}));
    Slot(1)->m_failSave = true;
    fileimage::CFileImageMaker writer;
    EXPECT_FALSE(m_parts->Save(writer));
}

TEST_F(LLPartsTest, LoadWithoutSlotsSetsOnlyTheFallback) {
    FillSlots(false, false, false, false);
    CSprite* before = m_parts->GetSprite(2);
    for (std::uint8_t top : {0x00, 0x80}) {
        m_parts->ClearChanged();
        const Bytes image = {2, 0, 0, 0, top};  // a byte other than 1 is off
        fileimage::CFileImageAnalyser reader(image);
        EXPECT_TRUE(m_parts->Load(reader));
        EXPECT_FALSE(m_parts->GetFallback());
        EXPECT_EQ(m_parts->GetSprite(2), before);
        EXPECT_TRUE(m_parts->IsChanged());
        m_parts->SetFallback(true);
    }
}

TEST_F(LLPartsTest, LoadRefusesMoreSlotsThanTheSetHas) {
    FillSlots(false, false, false, false);
    fileimage::CFileImageMaker writer;
    writer.GetVector().push_back(0);
    writer.WriteInt(5);
    for (int s = 0; s < 5; ++s) {
        writer.WriteInt(kSpriteKindCG);
        writer.WriteInt(1);
    }
    const Bytes image = writer.GetVector();
    fileimage::CFileImageAnalyser reader(image);
    EXPECT_FALSE(m_parts->Load(reader));
    EXPECT_TRUE(m_parts->GetFallback());
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Slot(s)->m_payload, 0);
}

TEST_F(LLPartsTest, LoadMakesACGSpriteForAKindOutsideTheTable) {
    // Slot 0 of kind 99 carries CG data: an empty name, type 0, clip 1, 2, 3, 4.
    fileimage::CFileImageMaker writer;
    writer.GetVector().push_back(1);
    writer.WriteInt(1);
    writer.WriteInt(99);
    writer.WriteString("");
    for (int v : {0, 1, 2, 3, 4})
        writer.WriteInt(v);
    const Bytes image = writer.GetVector();
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(m_parts->Load(reader));
    ASSERT_EQ(m_parts->GetSprite(0)->GetKind(), kSpriteKindCG);
    const CPixelRect& clip = static_cast<CCGSprite*>(m_parts->GetSprite(0))->GetClipRect();
    EXPECT_EQ(clip.m_x, 1);
    EXPECT_EQ(clip.m_height, 4);
}

TEST_F(LLPartsTest, EveryTruncationOfAnImageFailsCleanly) {
    FillSlots(false, false, false, false);
    const Bytes image = SaveOf(*m_parts);
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        fileimage::CFileImageAnalyser reader(image.data(), cut);
        EXPECT_FALSE(m_parts->Load(reader)) << "cut " << cut;
    }
}

TEST_F(LLPartsTest, ThumbnailSettingsReachOnlyCGSprites) {
    m_parts->SetSpriteKind(kSpriteKindLoopCG, 1);
    m_parts->ClearChanged();
    EXPECT_TRUE(m_parts->SetReductionSize(4));
    EXPECT_TRUE(m_parts->IsChanged());
    EXPECT_TRUE(m_parts->SetThumbnailMode(true));  // empty CG sprites accept it
}

}  // namespace
