/*
 * Checks a single part through the fixture's list: the totals it adds up along its parents and
 * links, what its view is told during an update, how parent and child links are kept, the corners
 * it covers on screen, and which images it refuses. The table tests build a small tree, ask part 3
 * and compare with totals worked out by hand. The update test compares the answers given to views
 * with a fresh walk over the models. Fake views supply offsets, rates, check states and sizes, and
 * recorded boxes show the cycle reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "parts/tests/gui_fixture.h"
#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"

namespace {

using namespace partstest;

class GUIComponentTest : public testing::Test, public CGUIFixture {
protected:
    CGUIComponent* Part(std::int32_t number) { return m_list->Get(number); }
    platform::dialog::CBoxRecorder m_boxes;
};

// ---- Totals along the parent chain and the links ---------------------------------

struct TotalCase {
    const char* name;
    std::function<void(CGUIComponentList&)> build;  // part 3 is the one asked
    float x, y;
    int z, alpha, addR, multiplyR;
    float scaleX, rotateZ;
};

class TotalsTest : public GUIComponentTest, public testing::WithParamInterface<TotalCase> {};

TEST_P(TotalsTest, AlongParentsAndLinks) {
    const TotalCase& c = GetParam();
    c.build(*m_list);
    CGUIComponent* part = Part(3);
    part->Update(0, false, true);
    EXPECT_FLOAT_EQ(part->GetTotalX(), c.x);
    EXPECT_FLOAT_EQ(part->GetTotalY(), c.y);
    EXPECT_EQ(part->GetTotalZ(), c.z);
    EXPECT_EQ(part->GetTotalAlpha(), c.alpha);
    EXPECT_EQ(part->GetTotalAddR(), c.addR);
    EXPECT_EQ(part->GetTotalMultiplyR(), c.multiplyR);
    EXPECT_FLOAT_EQ(part->GetTotalScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(part->GetTotalRotateZ(), c.rotateZ);
    // What a push reads in one call is what the separate getters answer.
    CGUIModel& own = part->GetModel();
    own.m_originMode = 5;
    own.m_drawFilter = 2;
    own.m_smoothing = 0;
    own.m_textureFlag = true;
    own.m_addColor[2] = 7;
    own.m_multiplyColor[1] = 9;
    const IComponentState& state = part->GetComponentState();
    IComponentState::CSpriteValues one, separate;
    // The two fills differ, so a field that either call leaves unwritten shows up as a difference
    // in the memcmp. The struct must therefore have no padding bytes that stay unset.
    std::memset(&one, 0xAB, sizeof one);
    std::memset(&separate, 0xCD, sizeof separate);
    state.GetSpriteValues(one);
    // The qualified name skips the virtual call and runs the interface's own version, to be
    // compared with whichever version the virtual call above picked.
    state.IComponentState::GetSpriteValues(separate);
    EXPECT_EQ(std::memcmp(&one, &separate, sizeof one), 0);
    EXPECT_EQ(one.m_originMode, 5);
    EXPECT_EQ(one.m_mipmap, 1);
}

// Part 3 hangs under 2 and 2 under 1. Its totals come to x 10 + 1.5 + 2 (shake) + 0.25 = 13.75, y
// 20 + 1 = 21, z 5 - 2 + 1 = 4, scale 2 * 0.5 = 1 and rotation 30 + 15 = 45. Offsets are added as
// they are: the root's scale and rotation do not bend the position of the parts below.
void Chain(CGUIComponentList& list) {
    CGUIModel& root = list.Get(1)->GetModel();
    root.m_x = 10;
    root.m_y = 20;
    root.m_z = 5;
    root.m_alpha = 128;
    root.m_addColor[0] = 200;
    root.m_multiplyColor[0] = 128;
    root.m_scaleX = 2;
    root.m_rotationZ = 30;
    CGUIModel& middle = list.Get(2)->GetModel();
    middle.m_x = 1.5f;
    middle.m_shakeX = 2;
    middle.m_z = -2;
    middle.m_addColor[0] = 100;
    middle.m_scaleX = 0.5f;
    CGUIModel& leaf = list.Get(3)->GetModel();
    leaf.m_x = 0.25f;
    leaf.m_y = 1;
    leaf.m_z = 1;
    leaf.m_alpha = 200;
    leaf.m_multiplyColor[0] = 64;
    leaf.m_rotationZ = 15;
    list.Get(2)->SetParent(1);
    list.Get(3)->SetParent(2);
}

// The numbers after each builder are x, y, z, alpha, addR, multiplyR, scaleX and rotateZ of part
// 3. An untouched part answers 0, 0, 0, 255, 0, 255, 1, 0, so a case differs only where its own
// values, parents or links act.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalsTest,
    testing::Values(TotalCase{"Root", [](CGUIComponentList& l) { l.Get(3)->GetModel().m_x = 4; }, 4, 0, 0,
                              255, 0, 255, 1, 0},
                    // 128 * 200 / 255 = 100; add 200 + 100 clamps; 255 * 128 / 255 * 64 / 255 = 32.
                    TotalCase{"ThreeLevels", Chain, 13.75f, 21, 4, 100, 255, 32, 1, 45},
                    TotalCase{"ParentMissingFromTheList",
                              [](CGUIComponentList& l) {
                                  // Part 9 is not in the list, so part 3 counts as a root and its
                                  // totals are its own values.
                                  l.Get(3)->GetModel().m_parent = 9;
                                  l.Get(3)->GetModel().m_x = 1;
                              },
                              1, 0, 0, 255, 0, 255, 1, 0},
                    TotalCase{"ScrollLinksSubtractOffsets",
                              [](CGUIComponentList& l) {
                                  Fake(l.Get(4)->MakeHScrollbarView())->m_offset = 7;
                                  Fake(l.Get(5)->MakeVScrollbarView())->m_offset = 3;
                                  l.Get(3)->SetHScrollLink(4);
                                  l.Get(3)->SetVScrollLink(5);
                              },
                              -7, -3, 0, 255, 0, 255, 1, 0},
                    TotalCase{"AlphaLinkAtHalfRateHalves",
                              [](CGUIComponentList& l) {
                                  Fake(l.Get(4)->MakeVScrollbarView())->m_rate = 0.5f;
                                  l.Get(3)->SetAlphaLink(4);
                              },
                              0, 0, 0, 127, 0, 255, 1, 0},
                    TotalCase{"AlphaLinkToAPartsViewKeepsRateOne",
                              [](CGUIComponentList& l) {
                                  l.Get(4)->MakePartsView();
                                  l.Get(3)->SetAlphaLink(4);
                              },
                              0, 0, 0, 255, 0, 255, 1, 0},
                    TotalCase{"FadeLinkStartsAtZero", [](CGUIComponentList& l) { l.Get(3)->SetFadeLink(4); },
                              0, 0, 0, 255, 0, 255, 1, 0}),
    [](const testing::TestParamInfo<TotalCase>& info) { return info.param.name; });

TEST_F(GUIComponentTest, FadeLinkFollowsTheLinkedPartsHover) {
    UseFakePartsView();
    CGUIComponent* part = Part(3);
    Part(4);
    // A new fade link starts the factor at 0, so the part stays invisible until part 4 is hovered
    // over.
    part->SetFadeLink(4);  // factor 0
    EXPECT_EQ(part->GetTotalAlpha(), 0);
    Fake(Part(4))->m_state = 2;
    // State 2 on the linked part raises the factor: 50 of 100 gives 0.5, and 255 * 0.5 is cut to
    // 127.
    part->Update(50, false, true);  // half of the fade time
    EXPECT_EQ(part->GetTotalAlpha(), 127);
    part->Update(10, true, true);  // fast: 10 x speed 3
    EXPECT_FLOAT_EQ(part->GetModel().m_fadeFactor, 0.8f);
    Fake(Part(4))->m_state = 1;
    part->Update(100, false, true);
    // State 1 lowers it again; 100 would take 1.0 off 0.8, so the factor stops at 0.
    EXPECT_FLOAT_EQ(part->GetModel().m_fadeFactor, 0.0f);
}

TEST_F(GUIComponentTest, CheckLinkHidesWithoutChangedMarkAndShowsWithOne) {
    UseFakePartsView();
    CGUIComponent* part = Part(3);
    CFakeView* box = Fake(Part(4)->MakeCheckBoxView());
    box->m_check = true;
    part->SetCheckLink(4);
    part->Update(0, false, true);
    EXPECT_TRUE(part->IsTotalShown(true));
    part->GetModel().m_changed = false;
    box->m_check = false;
    part->Update(0, false, true);
    EXPECT_FALSE(part->IsTotalShown(true));
    EXPECT_FALSE(part->GetModel().m_changed);
    box->m_check = true;
    part->Update(0, false, true);
    EXPECT_TRUE(part->IsTotalShown(true));
    EXPECT_TRUE(part->GetModel().m_changed);
}

TEST_F(GUIComponentTest, ShownNeedsParentFlagAndConditionSwitch) {
    Part(2)->SetParent(1);
    EXPECT_TRUE(Part(2)->IsTotalShown(false));
    // A conditional parent hides its child only while the switch is off; with m_show off, as
    // below, the switch does not help.
    Part(1)->GetModel().m_conditionalShow = true;
    EXPECT_FALSE(Part(2)->IsTotalShown(false));
    EXPECT_TRUE(Part(2)->IsTotalShown(true));
    Part(1)->GetModel().m_show = false;
    EXPECT_FALSE(Part(2)->IsTotalShown(true));
}

// ---- What a view asks while the tree updates --------------------------------------

// A view that runs a hook in its update.
class CAskingView : public CFakeView {
public:
    explicit CAskingView(CGUIComponent* part) : CFakeView(kViewHScrollbar, part) {}
    void Update(int elapsed, bool fast, bool conditionSwitch) override {
        CFakeView::Update(elapsed, fast, conditionSwitch);
        if (m_hook)
            m_hook(m_part);
    }
    std::function<void(CGUIComponent*)> m_hook;
};

// The answers a view gets through the part, next to what a walk up the
// tree makes of the models there and then.
struct Asked {
    bool shown[2];
    std::int32_t clipper;
    IComponentState::CTotals totals;
};

Asked AskPart(CGUIComponent* part) {
    Asked a{};
    a.shown[0] = part->GetComponentState().IsTotalShown(false);
    a.shown[1] = part->IsTotalShown(true);
    a.clipper = part->GetTotalAlphaClipper();
    part->GetComponentState().GetTotals(a.totals);
    return a;
}

// Works the answers out again from the models. Visibility and clipper come from loops up the
// parents, the rest from the single getters of the part and its parent, so these loops rely on
// nothing the running update has gathered.
Asked WalkPart(CGUIComponent* part) {
    Asked a{};
    for (int on = 0; on < 2; ++on) {
        a.shown[on] = true;
        for (CGUIComponent* p = part; p; p = p->GetParent()) {
            const CGUIModel& m = p->GetModel();
            // Link number 0 means no link. A number the list does not hold, or a linked view that
            // is not a check box, hides nothing.
            CGUIComponent* linked = m.m_checkLink != 0 ? p->GetList()->Find(m.m_checkLink) : nullptr;
            CGUIView* box = linked ? linked->GetView() : nullptr;
            if (!m.m_show || (m.m_conditionalShow && on == 0) ||
                (box && box->GetViewKind() == kViewCheckBox && !box->GetCheckState()))
                a.shown[on] = false;
        }
    }
    // The nearest clipper wins: the loop stops at the first number other than 0, beginning with
    // the part itself.
    for (CGUIComponent* p = part; p && a.clipper == 0; p = p->GetParent())
        a.clipper = p->GetModel().m_alphaClipper;
    IComponentState::CTotals& t = a.totals;
    t.m_x = part->GetTotalX();
    t.m_y = part->GetTotalY();
    t.m_scaleX = part->GetTotalScaleX();
    t.m_scaleY = part->GetTotalScaleY();
    t.m_rotationX = part->GetTotalRotateX();
    t.m_rotationY = part->GetTotalRotateY();
    t.m_rotationZ = part->GetTotalRotateZ();
    t.m_alpha = part->GetTotalAlpha();
    CGUIComponent* parent = part->GetParent();
    // The parent's totals, without the part's own colours. A root gets 0 to add and 255 to
    // multiply, which change nothing.
    const std::int32_t add[3] = {parent ? parent->GetTotalAddR() : 0, parent ? parent->GetTotalAddG() : 0,
                                 parent ? parent->GetTotalAddB() : 0};
    const std::int32_t multiply[3] = {parent ? parent->GetTotalMultiplyR() : 255,
                                      parent ? parent->GetTotalMultiplyG() : 255,
                                      parent ? parent->GetTotalMultiplyB() : 255};
    for (int c = 0; c < 3; ++c) {
        t.m_parentAdd[c] = add[c];
        t.m_parentMultiply[c] = multiply[c];
    }
    return a;
}

void ExpectSameAnswers(const Asked& asked, const Asked& walked) {
    EXPECT_EQ(asked.shown[0], walked.shown[0]);
    EXPECT_EQ(asked.shown[1], walked.shown[1]);
    EXPECT_EQ(asked.clipper, walked.clipper);
    const IComponentState::CTotals& a = asked.totals;
    const IComponentState::CTotals& w = walked.totals;
    // The floats are compared exactly: the gathered totals must round the same way as the single
    // getters, so a changed order of additions or multiplications could fail here.
    EXPECT_EQ(a.m_x, w.m_x);
    EXPECT_EQ(a.m_y, w.m_y);
    EXPECT_EQ(a.m_scaleX, w.m_scaleX);
    EXPECT_EQ(a.m_scaleY, w.m_scaleY);
    EXPECT_EQ(a.m_rotationX, w.m_rotationX);
    EXPECT_EQ(a.m_rotationY, w.m_rotationY);
    EXPECT_EQ(a.m_rotationZ, w.m_rotationZ);
    EXPECT_EQ(a.m_alpha, w.m_alpha);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(a.m_parentAdd[c], w.m_parentAdd[c]) << c;
        EXPECT_EQ(a.m_parentMultiply[c], w.m_parentMultiply[c]) << c;
    }
}

// In the tree 1 -> 2 -> 3 -> 6, updated from its root, parts 3 and 6 ask
// through their views what the slots of a view ask, once before and once
// after part 3's view changes something (or nothing): each answer is what
// a walk up the tree makes of the models at that moment, whatever the
// parts above hold for their children's update.
TEST_F(GUIComponentTest, WhatAViewAsksDuringTheUpdateIsWhatTheTreeSays) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> change;  // in part 3's view update
    };
    auto nothing = [] {};
    const std::vector<Case> cases = {
        {"plain", nothing, nothing},
        {"moved, faded and tinted by its view", nothing,
         [this] {
             // The second question of part 3 must already see these values, though the update
             // began with the old ones.
             CGUIModel& m = Part(3)->GetModel();
             m.m_x += 5;
             m.m_shakeY = 3;
             m.m_scaleX = 2;
             m.m_rotationZ = 40;
             m.m_alpha = 100;
             m.m_addColor[1] = 20;
             m.m_multiplyColor[2] = 128;
         }},
        {"shown by switch above, hidden by its view",
         [this] { Part(1)->GetModel().m_conditionalShow = true; },
         [this] { Part(3)->GetModel().m_show = false; }},
        {"hidden middle part", [this] { Part(2)->GetModel().m_show = false; }, nothing},
        {"middle part behind an unchecked box",
         [this] {
             Part(5)->MakeCheckBoxView();
             Part(2)->SetCheckLink(5);
         },
         nothing},
        {"clipper set by its view", nothing, [this] { Part(3)->SetAlphaClipper(9); }},
        {"half-rate alpha link",
         [this] {
             Fake(Part(5)->MakeVScrollbarView())->m_rate = 0.5f;
             Part(3)->SetAlphaLink(5);
         },
         nothing},
        {"moved under another parent by its view", nothing,
         [this] {
             // From here on, answers about part 3 and its child 6 must follow part 4, not the 2
             // and 1 the update came down through.
             Part(4)->GetModel().m_x = 7;
             Part(4)->GetModel().m_alpha = 51;
             ASSERT_TRUE(Part(3)->SetParent(4));
         }},
        {"parent number written by its view", nothing, [this] { Part(3)->GetModel().m_parent = 1; }},
        {"a part made meanwhile", nothing, [this] { Part(8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list = std::make_unique<CGUIComponentList>(&m_messages, &m_clippers);
        CGUIViewFactory::Register(kViewHScrollbar, [](CGUIComponent* part, CGUIComponentList*,
                                                      CGUIController*) { return new CAskingView(part); });
        Chain(*m_list);
        Part(4);
        // Set on the root, the 7 is inherited by 2, 3 and 6, so a view that sets 9 on part 3 must
        // win over it.
        Part(1)->SetAlphaClipper(7);
        ASSERT_TRUE(Part(6)->SetParent(3));
        Part(6)->GetModel().m_y = 2.5f;
        Part(6)->GetModel().m_addColor[2] = 9;
        c.setup();
        std::vector<std::pair<Asked, Asked>> answers;
        // Asked and walked are taken at the same moment, as later changes would make the walk
        // answer for another state; they are compared after the update.
        auto ask = [&answers](CGUIComponent* part) { answers.emplace_back(AskPart(part), WalkPart(part)); };
        static_cast<CAskingView*>(Part(6)->MakeView(kViewHScrollbar))->m_hook = ask;
        // The hooks hold this round's locals by reference, so the list may not be updated once the
        // round is over.
        static_cast<CAskingView*>(Part(3)->MakeView(kViewHScrollbar))->m_hook = [&](CGUIComponent* part) {
            ask(part);
            c.change();
            ask(part);
        };
        Part(1)->Update(16, false, true);
        // Two answers come from part 3 and one from its child 6. With fewer, a hook did not run
        // and the comparison would prove little.
        ASSERT_EQ(answers.size(), 3u);
        for (const auto& [asked, walked] : answers)
            ExpectSameAnswers(asked, walked);
    }
}

// ---- Parents and children ---------------------------------------------------------

TEST_F(GUIComponentTest, CycleIsRefusedWithTheChainText) {
    ASSERT_TRUE(Part(2)->SetParent(1));
    EXPECT_FALSE(Part(1)->SetParent(2));
    EXPECT_EQ(Part(1)->GetModel().m_parent, 0);
    EXPECT_EQ(Part(1)->GetParent(), nullptr);
    EXPECT_FALSE(Part(5)->SetParent(5));
    EXPECT_EQ(Part(5)->GetModel().m_parent, 0);
    const std::vector<std::string> texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The recorder gives UTF-8, hence the conversion back. The chain begins with the child, climbs
    // from the wanted parent and ends where the child's number comes up again: 1, 2, 1.
    EXPECT_EQ(platform::text::Utf8ToSjis(texts[0]),
              common::SJ("パーツの親子関係に循環が発生しました。\n子 1 -> 2 -> 1 親"));
    EXPECT_EQ(platform::text::Utf8ToSjis(texts[1]),
              common::SJ("パーツの親子関係に循環が発生しました。\n子 5 -> 5 親"));
}

TEST_F(GUIComponentTest, RefindingAParentMovesTheChildToTheEnd) {
    Part(1);
    for (int child : {2, 3, 4})
        ASSERT_TRUE(Part(child)->SetParent(1));
    EXPECT_EQ(Part(1)->GetModel().m_children, (std::vector<std::int32_t>{2, 3, 4}));
    // The cache holds: asking again changes nothing.
    Part(2)->GetParent();
    EXPECT_EQ(Part(1)->GetModel().m_children, (std::vector<std::int32_t>{2, 3, 4}));
    // A part image drops the cache; finding the parent again appends.
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(Part(2)->Save(image));
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(Part(2)->Load(reader, false));
    EXPECT_EQ(Part(2)->GetParent(), Part(1));
    // Finding the parent takes 2 out of its old place and appends it, so {2, 3, 4} becomes {3, 4,
    // 2} with no entry doubled. GetParent can thus change the sibling order.
    EXPECT_EQ(Part(1)->GetModel().m_children, (std::vector<std::int32_t>{3, 4, 2}));
}

// A child list longer than a walk keeps on the stack, changed by the
// first child's update: each child listed as the walk began is updated
// once, the one moved to another parent meanwhile not at all.
TEST_F(GUIComponentTest, AWalkOverManyChildrenUpdatesEachListedChildOnce) {
    UseFakePartsView();
    constexpr int kChildren = 7;
    Part(1);
    for (int number = 2; number < 2 + kChildren; ++number)
        ASSERT_TRUE(Part(number)->SetParent(1));
    Part(20);
    CGUIViewFactory::Register(kViewHScrollbar, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
        return new CAskingView(part);
    });
    // Runs in the middle of the walk: 6 leaves for part 20, which is not updated here, and 9
    // joins.
    static_cast<CAskingView*>(Part(2)->MakeView(kViewHScrollbar))->m_hook = [this](CGUIComponent*) {
        ASSERT_TRUE(Part(6)->SetParent(20));
        ASSERT_TRUE(Part(9)->SetParent(1));
    };
    Part(1)->Update(0, false, true);
    // Children 3 to 8 follow the one with the hook. Part 6 no longer names 1 as its parent when
    // its turn comes, so it is passed over.
    for (int number = 3; number < 2 + kChildren; ++number)
        EXPECT_EQ(Fake(Part(number))->m_updates, number == 6 ? 0 : 1) << number;
    EXPECT_EQ(Fake(Part(2))->m_updates, 1);
    EXPECT_EQ(Fake(Part(9))->m_updates, 0);  // listed after the walk began
}

TEST_F(GUIComponentTest, CachedParentFollowsTheModelAndListChanges) {
    Part(1);
    Part(3);
    ASSERT_TRUE(Part(2)->SetParent(1));
    // The parent number written straight into the model is found at once.
    Part(2)->GetModel().m_parent = 3;
    EXPECT_EQ(Part(2)->GetParent(), Part(3));
    EXPECT_EQ(Part(3)->GetModel().m_children, (std::vector<std::int32_t>{2}));
    // Parts added and removed elsewhere leave the found parent and its
    // children as they are.
    Part(9);
    m_list->Remove(9);
    EXPECT_EQ(Part(2)->GetParent(), Part(3));
    EXPECT_EQ(Part(3)->GetModel().m_children, (std::vector<std::int32_t>{2}));
    // A number the list does not hold yet: no parent until the part is made.
    Part(2)->GetModel().m_parent = 12;
    EXPECT_EQ(Part(2)->GetParent(), nullptr);
    Part(12);
    // The failed lookup is not remembered: once part 12 exists, the unchanged number leads to it.
    EXPECT_EQ(Part(2)->GetParent(), Part(12));
    EXPECT_EQ(Part(2)->GetTotalZ(), Part(12)->GetModel().m_z + Part(2)->GetModel().m_z);
}

TEST_F(GUIComponentTest, RemovingAParentFreesItsChildren) {
    Part(1);
    ASSERT_TRUE(Part(2)->SetParent(1));
    Part(3)->SetAlphaClipper(7);
    m_list->Remove(1);
    // The number itself is cleared, so a new part made as 1 would not take 2 as its child.
    EXPECT_EQ(Part(2)->GetModel().m_parent, 0);
    EXPECT_EQ(Part(2)->GetParent(), nullptr);
    m_list->Remove(3);
    EXPECT_EQ(m_clippers.GetCount(7), 0);
    EXPECT_TRUE(m_clippers.Has(7));
}

// ---- Screen corners -------------------------------------------------------------

TEST_F(GUIComponentTest, PlainCornersFollowTheOriginMode) {
    UseFakePartsView();
    CGUIComponent* part = Part(1);
    part->GetModel().m_x = 100;
    part->GetModel().m_y = 50;
    part->GetModel().m_originMode = 5;
    Fake(part)->m_width = 5;
    Fake(part)->m_height = 9;
    part->GetModel().m_rotationZ = 360;  // a whole turn is plain
    Fake(part)->m_rotatable = true;
    float corners[8];
    part->GetScreenCorners(1, corners);
    // Pairs run left top, right top, left bottom, right bottom. The origin is the middle, with
    // halves cut down: 100 - 5 / 2 = 98 and 98 + 5 = 103; 50 - 9 / 2 = 46 and 46 + 9 = 55.
    const float expected[8] = {98, 46, 103, 46, 98, 55, 103, 55};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(corners[i], expected[i]) << i;
}

TEST_F(GUIComponentTest, TransformedCornersOnlyForRotatableSprites) {
    UseFakePartsView();
    CGUIComponent* part = Part(1);
    part->GetModel().m_projection = CPartCamera(640, 480);
    part->GetModel().m_x = 100;
    part->GetModel().m_y = 50;
    Fake(part)->m_width = 40;
    Fake(part)->m_height = 20;
    part->GetModel().m_rotationZ = 90;
    float corners[8];
    part->GetScreenCorners(1, corners);  // not rotatable: plain
    EXPECT_FLOAT_EQ(corners[2], 140);
    EXPECT_FLOAT_EQ(corners[3], 50);
    Fake(part)->m_rotatable = true;
    part->GetScreenCorners(1, corners);
    // A quarter turn puts the right-top corner below the left-top one.
    EXPECT_NEAR(corners[0], 100, 0.01);
    EXPECT_NEAR(corners[1], 50, 0.01);
    EXPECT_NEAR(corners[2], 100, 0.01);
    // The width of 40 now runs downwards: 50 + 40 = 90. The small tolerance covers rounding in the
    // transform.
    EXPECT_NEAR(corners[3], 90, 0.01);
    part->GetModel().m_rotationZ = 0.5f;
    part->GetScreenCorners(1, corners);
    EXPECT_NE(corners[3], 50.0f);
    // With no width there is nothing to transform, and all four corners fall on the part's
    // position, although the height is still 20.
    Fake(part)->m_width = 0;
    part->GetScreenCorners(1, corners);
    for (int i = 0; i < 8; i += 2) {
        EXPECT_FLOAT_EQ(corners[i], 100);
        EXPECT_FLOAT_EQ(corners[i + 1], 50);
    }
}

// ---- Images and the mends ----------------------------------------------------------

TEST_F(GUIComponentTest, PartImageWithUnknownViewKindIsRefused) {
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(Part(1)->Save(image));
    fileimage::CFileImageMaker model;  // the kind follows the part's model
    ASSERT_TRUE(Part(1)->GetModel().Save(model));
    // Saving the model alone gives its length, which is the place of the view kind in the part's
    // image. The check below confirms the place before bytes there are changed.
    const std::size_t kindAt = model.GetVector().size();
    ASSERT_EQ(image.GetVector()[kindAt], kViewParts);
    for (int kind : {11, -1, 4 /* no text box yet */}) {
        std::vector<std::uint8_t> bytes = image.GetVector();
        bytes[kindAt] = static_cast<std::uint8_t>(kind);
        // The kind is a 32-bit number, low byte first; filling the upper three bytes with 0xFF
        // makes the byte 0xFF into -1.
        bytes[kindAt + 1] = bytes[kindAt + 2] = bytes[kindAt + 3] = kind < 0 ? 0xFF : 0;
        fileimage::CFileImageAnalyser reader(bytes);
        EXPECT_FALSE(Part(2)->Load(reader, false)) << kind;
    }
    fileimage::CFileImageAnalyser good(image.GetVector());
    EXPECT_TRUE(Part(2)->Load(good, true));
}

}  // namespace
