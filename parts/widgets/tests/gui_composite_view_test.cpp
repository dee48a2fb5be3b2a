/*
 * Exercises the composite view base through a small two-part composite whose model the tests
 * change directly. A setter that changes a value notifies the view, which rebuilds its size at
 * once or, between BeginUpdate and EndUpdate, once at the end. Update then carries the outer
 * part's position, colours and visibility into the inner parts, and input on an inner part comes
 * back as a message of the outer one. The fixture registers the view makers before it creates the
 * widget and clears them after the part list is gone, because the factory's registrations outlast
 * a single test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "parts/part_tree/alpha_clipper_manager.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/widgets/gui_composite_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/sprites/make_clamped_color.h"

namespace {

using namespace partsengine;

// A widget model with a size and a text colour.
class CBoxModel : public CGUIWidgetModel {
public:
    // Both fields are stored before Notify, so a rebuild started by it never sees a new width with
    // an old height. An equal size returns early and causes no refresh.
    void SetSize(int width, int height) {
        if (width == m_width && height == m_height)
            return;
        m_width = width;
        m_height = height;
        Notify();
    }
    // The comparison uses the clamped colour, so setting red to 300 and then to 255 counts as one
    // change, not two.
    void SetTextColor(int r, int g, int b) {
        const CColor color = MakeClampedColor(r, g, b);
        if (color == m_color)
            return;
        m_color = color;
        Notify();
    }
    int m_width = 10;
    int m_height = 10;
    CColor m_color;
};

// Holds the model ahead of the view base, so the model outlives the base's destructor.
struct CBoxModelHolder {
    // Needs to stay the first base of CBoxView: bases are constructed in the order listed, so the
    // model already exists when its reference goes to the composite's constructor.
    CBoxModel m_ownModel;
};

// The test composite: two inner parts, the second 20 pixels right of the first.
class CBoxView : public CBoxModelHolder, public CGUICompositeView {
public:
    CBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
        : CGUICompositeView(kViewButton, part, list, controller, m_ownModel) {
        // Called from this constructor's body because virtual calls made from here reach the
        // overrides below; from the base constructor they would not.
        Construct(2);
    }

protected:
    // The view's size changes only here, so GetWidth keeps giving the old value until a rebuild
    // has run.
    void Rebuild() override {
        m_width = m_ownModel.m_width;
        m_height = m_ownModel.m_height;
    }
    // The offset is added to the composite's own left and top: with the part at x 5, the second
    // inner part lands at 5 + 20 = 25.
    void GetSubPartOffset(int index, float& x, float& y) override {
        x = index * 20.0f;
        y = 0;
    }
    // Colours go out blue first, and alpha is not written; LoadModel must read in the same order.
    bool SaveModel(fileimage::CFileImageMaker& writer) override {
        writer.WriteInt(m_ownModel.m_width);
        writer.WriteInt(m_ownModel.m_height);
        for (int v : {m_ownModel.m_color.b, m_ownModel.m_color.g, m_ownModel.m_color.r})
            writer.WriteInt(v);
        return true;
    }
    // The size is stored before the colour is read, so an image that ends after the size returns
    // false with the new size and the old colour in place. The fields are written directly,
    // without the setters, so nothing is notified from here.
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override {
        std::int32_t w = 0, h = 0, b = 0, g = 0, r = 0;
        if (!reader.ReadInt(w) || !reader.ReadInt(h))
            return false;
        m_ownModel.m_width = w;
        m_ownModel.m_height = h;
        if (!reader.ReadInt(b) || !reader.ReadInt(g) || !reader.ReadInt(r))
            return false;
        m_ownModel.m_color = MakeClampedColor(r, g, b);
        return true;
    }
};

class CompositeViewTest : public ::testing::Test {
protected:
    CompositeViewTest() {
        // Both registrations come before MakeButtonView, since the composite's inner parts get
        // parts views while it is being built.
        CGUIPartsView::Register();
        CGUIViewFactory::Register(
            kViewButton,
            [](CGUIComponent* part, CGUIComponentList* list, CGUIController* controller) -> CGUIView* {
                return new CBoxView(part, list, controller);
            });
        m_part = m_list->Get(1);
        // The static_cast holds only because the maker registered just above returns a CBoxView
        // for kViewButton.
        m_box = static_cast<CBoxView*>(m_part->MakeButtonView());
    }
    // The list is reset by hand because members are destroyed only after this body, and the views
    // should be gone before their makers are cleared. Registering nullptr keeps this test's makers
    // from reaching later tests.
    ~CompositeViewTest() override {
        m_list.reset();
        CGUIViewFactory::Register(kViewButton, nullptr);
        CGUIViewFactory::Register(kViewParts, nullptr);
    }

    // The clippers and messages are declared ahead of the list, which is given their addresses, so
    // they are built before it and destroyed after it.
    CAlphaClipperManager m_clippers;
    CGUIMessageList m_messages;
    std::unique_ptr<CGUIComponentList> m_list = std::make_unique<CGUIComponentList>(&m_messages, &m_clippers);
    CGUIComponent* m_part = nullptr;
    CBoxView* m_box = nullptr;
};

TEST_F(CompositeViewTest, BuiltOnceFromTheDefaultsWithInnerPartsViews) {
    EXPECT_EQ(m_box->GetRefreshCount(), 1);
    EXPECT_EQ(m_box->GetWidth(1), 10);
    ASSERT_EQ(m_box->GetSubPartCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* inner = dynamic_cast<CGUIPartsView*>(m_box->GetSubPart(i)->GetView());
        ASSERT_NE(inner, nullptr);
        EXPECT_FALSE(inner->GetModel().IsClickReport());
        // An inner part's number may also belong to a listed part, so the check is that the list
        // doesn't return this very object. Exists comes first so that Find is asked only for a
        // number that is there.
        EXPECT_FALSE(m_list->Exists(m_box->GetSubPart(i)->GetNumber()) &&
                     m_list->Find(m_box->GetSubPart(i)->GetNumber()) == m_box->GetSubPart(i));
    }
}

TEST_F(CompositeViewTest, TextColourIsClampedWithFullAlphaAlsoWhenLoaded) {
    m_box->m_ownModel.SetTextColor(-5, 300, 128);
    EXPECT_EQ(m_box->m_ownModel.m_color, (CColor{0, 255, 128, 255}));
    fileimage::CFileImageMaker writer;
    for (std::int32_t v : {10, 10, 128, 300, -5})  // size, then blue, green, red
        writer.WriteInt(v);
    // Blanks the colour so that the match below can come only from Load.
    m_box->m_ownModel.m_color = {};
    fileimage::CFileImageAnalyser reader(writer.GetVector());
    ASSERT_TRUE(m_box->Load(reader, false));
    EXPECT_EQ(m_box->m_ownModel.m_color, (CColor{0, 255, 128, 255}));
}

TEST_F(CompositeViewTest, EqualValuesDoNotRefresh) {
    const int before = m_box->GetRefreshCount();
    m_box->m_ownModel.SetSize(10, 10);
    EXPECT_EQ(m_box->GetRefreshCount(), before);
    // One differing dimension is enough for a refresh.
    m_box->m_ownModel.SetSize(11, 10);
    EXPECT_EQ(m_box->GetRefreshCount(), before + 1);
}

TEST_F(CompositeViewTest, SettersBetweenBeginAndEndRefreshOnceAtTheEnd) {
    const int before = m_box->GetRefreshCount();
    // While the update is open the setters store their values, but the view keeps its width of 10.
    // EndUpdate rebuilds once from the last values, so the width becomes 120 and the 100 in
    // between is never shown.
    m_box->BeginUpdate();
    m_box->m_ownModel.SetSize(100, 40);
    m_box->m_ownModel.SetTextColor(1, 2, 3);
    m_box->m_ownModel.SetSize(120, 40);
    EXPECT_EQ(m_box->GetRefreshCount(), before);
    EXPECT_EQ(m_box->GetWidth(1), 10);
    m_box->EndUpdate();
    EXPECT_EQ(m_box->GetRefreshCount(), before + 1);
    EXPECT_EQ(m_box->GetWidth(1), 120);

    // An empty pair has nothing to apply and adds no refresh.
    m_box->BeginUpdate();
    m_box->EndUpdate();
    EXPECT_EQ(m_box->GetRefreshCount(), before + 1);
}

TEST_F(CompositeViewTest, LeftFollowsTheOriginModeOverTheWidth) {
    m_box->m_ownModel.SetSize(100, 30);
    m_part->GetModel().m_x = 50;
    // With x 50 and width 100, the modes give 50 - 0 = 50, 50 - 50 = 0 or 50 - 100 = -50. Modes 0
    // and 10 lie outside the 1 to 9 range and act like the left edge.
    const std::pair<int, int> cases[] = {{1, 50}, {2, 0}, {3, -50}, {5, 0}, {9, -50}, {0, 50}, {10, 50}};
    for (auto [mode, left] : cases) {
        m_part->GetModel().m_originMode = mode;
        EXPECT_EQ(m_box->GetLeft(1), left) << mode;
    }
    // Mode 7 puts the origin at the bottom edge: y 40 less height 30 gives a top of 10.
    m_part->GetModel().m_originMode = 7;
    m_part->GetModel().m_y = 40;
    EXPECT_EQ(m_box->GetTop(1), 10);
    for (int state : {0, 1, 2, 3}) {
        EXPECT_FALSE(m_box->IsRotatable(state));
        EXPECT_FALSE(m_box->IsScalable(state));
    }
}

TEST_F(CompositeViewTest, UpdateCopiesAttributesAndHiddenSkipsTheRest) {
    m_part->GetModel().m_x = 5;
    m_part->GetModel().m_y = 6;
    m_part->SetAlpha(128);
    m_part->GetModel().SetAddColor(1, 2, 3);
    m_box->Update(16, false, false);
    CGUIComponent* second = m_box->GetSubPart(1);
    EXPECT_TRUE(second->GetModel().m_show);
    EXPECT_FLOAT_EQ(second->GetModel().m_x, 25.0f);
    EXPECT_FLOAT_EQ(second->GetModel().m_y, 6.0f);
    EXPECT_EQ(second->GetModel().m_alpha, 128);
    EXPECT_EQ(second->GetModel().m_addColor[2], 3);
    EXPECT_TRUE(dynamic_cast<CGUIPartsView*>(second->GetView())->GetModel().IsInputOn());

    // Once the part is hidden, Update passes on only the hidden flag. The new alpha of 64 does not
    // arrive, and the inner part keeps the 128 from the earlier update.
    m_part->GetModel().m_show = false;
    m_part->SetAlpha(64);
    m_box->Update(16, false, false);
    EXPECT_FALSE(second->GetModel().m_show);
    EXPECT_EQ(second->GetModel().m_alpha, 128);
    std::vector<CPartsController*> sources;
    m_box->CollectControllers(sources);
    EXPECT_TRUE(sources.empty());
}

// The inner parts take the widget part's totals through its ancestors, as
// the part's own total getters give them: plain and tinted chains, raw
// out-of-range values from images, hidden and conditional ancestors,
// clippers, links to other parts, and a chain deeper than usual.
TEST_F(CompositeViewTest, InnerPartsTakeThePartsTotalsAsItsGettersGiveThem) {
    // A size other than zero makes the origin mode matter in the cases that set one.
    m_box->m_ownModel.SetSize(40, 30);
    CGUIComponent* parts[3] = {m_part, m_list->Get(2), m_list->Get(3)};
    // Builds the chain 1, 2, 3, so in the cases m[0] is the widget's part, m[1] its parent and
    // m[2] the root.
    m_part->SetParent(2);
    parts[1]->SetParent(3);
    // The setup functions are lambdas without captures, which convert to plain function pointers.
    // The switch goes to both Update and IsTotalShown, so both judge conditional parts alike.
    struct Case {
        const char* name;
        bool conditionSwitch;
        void (*setup)(CGUIModel* models[3]);
    };
    const Case cases[] = {
        {"plain", false, [](CGUIModel* m[3]) { m[0]->m_x = 5; }},
        {"placed", false,
         [](CGUIModel* m[3]) {
             // Fractional and negative positions are mixed with a shake and a centred origin. The
             // result is compared with GetLeft and GetTop, not with a sum worked out here, so any
             // rounding must agree too.
             m[2]->m_x = 100.5f, m[2]->m_y = -3.25f, m[1]->m_shakeX = 7, m[1]->m_shakeY = -2;
             m[0]->m_x = -20.75f, m[0]->m_originMode = 5;
         }},
        {"tinted", false,
         [](CGUIModel* m[3]) {
             m[1]->m_alpha = 128, m[0]->m_fadeFactor = 0.5f;
             m[2]->SetAddColor(10, 20, 30), m[0]->SetMultiplyColor(100, 200, 255);
             m[1]->SetAddColor(250, 0, 5);
         }},
        {"tinted root only", false,
         [](CGUIModel* m[3]) { m[2]->m_alpha = 77, m[2]->SetMultiplyColor(3, 2, 1); }},
        {"raw values", false,
         [](CGUIModel* m[3]) {
             // These go straight into the fields, past the setters, to put totals outside 0 to 255
             // within reach.
             m[1]->m_addColor[0] = 300, m[1]->m_addColor[1] = -500, m[2]->m_alpha = 400;
             m[0]->m_multiplyColor[0] = -20, m[0]->m_multiplyColor[1] = 1000, m[2]->m_multiplyColor[2] = 128;
         }},
        {"endless fade", false,
         [](CGUIModel* m[3]) { m[2]->m_fadeFactor = std::numeric_limits<float>::infinity(); }},
        {"hidden root", false, [](CGUIModel* m[3]) { m[2]->m_show = false; }},
        {"conditional, switch off", false, [](CGUIModel* m[3]) { m[1]->m_conditionalShow = true; }},
        {"conditional, switch on", true, [](CGUIModel* m[3]) { m[1]->m_conditionalShow = true; }},
        {"clipper above", false, [](CGUIModel* m[3]) { m[2]->m_alphaClipper = 9; }},
        {"own clipper first", false,
         [](CGUIModel* m[3]) { m[2]->m_alphaClipper = 9, m[0]->m_alphaClipper = 8; }},
        {"check link", false, [](CGUIModel* m[3]) { m[1]->m_checkLink = 4, m[1]->m_alpha = 60; }},
        {"alpha link", false, [](CGUIModel* m[3]) { m[2]->m_alphaLink = 4, m[0]->SetAddColor(1, 2, 3); }},
    };
    for (const Case& c : cases) {
        CGUIModel* models[3];
        // The three parts are shared by all the cases, so every field that a case may set is put
        // back first. A new case that touches another field must have it reset here as well, or
        // its value leaks into the cases after it.
        for (int i = 0; i < 3; ++i) {
            CGUIModel& m = parts[i]->GetModel();
            m.m_x = m.m_y = 0, m.m_shakeX = m.m_shakeY = 0, m.m_originMode = 1;
            m.m_show = true, m.m_conditionalShow = false, m.m_alpha = 255, m.m_fadeFactor = 1.0f;
            for (int k = 0; k < 3; ++k)
                m.m_addColor[k] = 0, m.m_multiplyColor[k] = 255;
            m.m_alphaClipper = m.m_checkLink = m.m_alphaLink = 0;
            models[i] = &m;
        }
        c.setup(models);
        m_box->Update(16, false, c.conditionSwitch);
        const bool shown = m_part->IsTotalShown(c.conditionSwitch);
        // The getters may give totals beyond the colour range, while the inner parts are expected
        // to hold them limited to 0 to 255.
        auto clamped = [](std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); };
        for (int index = 0; index < 2; ++index) {
            CGUIComponent* sub = m_box->GetSubPart(index);
            const CGUIModel& got = sub->GetModel();
            ASSERT_EQ(got.m_show, shown) << c.name;
            // A hidden part gets no further attributes, so its other fields still hold an earlier
            // case's values and can't be compared.
            if (!shown)
                continue;
            EXPECT_EQ(got.m_x, static_cast<float>(m_box->GetLeft(1)) + 20.0f * index) << c.name;
            EXPECT_EQ(got.m_y, static_cast<float>(m_box->GetTop(1))) << c.name;
            EXPECT_EQ(got.m_alpha, clamped(m_part->GetTotalAlpha())) << c.name;
            EXPECT_EQ(sub->GetAlphaClipper(), m_part->GetTotalAlphaClipper()) << c.name;
            const std::int32_t add[3] = {m_part->GetTotalAddR(), m_part->GetTotalAddG(),
                                         m_part->GetTotalAddB()};
            const std::int32_t multiply[3] = {m_part->GetTotalMultiplyR(), m_part->GetTotalMultiplyG(),
                                              m_part->GetTotalMultiplyB()};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(got.m_addColor[k], clamped(add[k])) << c.name << " " << k;
                EXPECT_EQ(got.m_multiplyColor[k], clamped(multiply[k])) << c.name << " " << k;
            }
        }
    }

    // Ten ancestors, the top one tinted and moved.
    for (int number = 3; number < 12; ++number)
        m_list->Get(number)->SetParent(number + 1);
    m_list->Get(12)->GetModel().m_alpha = 99;
    m_list->Get(12)->GetModel().m_x = 33;
    m_box->Update(16, false, false);
    EXPECT_EQ(m_box->GetSubPart(0)->GetModel().m_alpha, m_part->GetTotalAlpha());
    EXPECT_EQ(m_box->GetSubPart(0)->GetModel().m_x, static_cast<float>(m_box->GetLeft(1)));
}

TEST_F(CompositeViewTest, FirstUpdateReachesTheQueueOnceAndInnerInputIsRelayed) {
    // Set before the first Update, because the message queued by that update carries the user
    // value. The second Update must add nothing.
    m_part->GetModel().m_userValue = 3;
    m_box->Update(0, false, false);
    m_box->Update(0, false, false);
    ASSERT_EQ(m_messages.GetMessages().size(), 1u);
    EXPECT_EQ(m_messages.GetMessages().front()->m_kind, 23);
    EXPECT_EQ(m_messages.GetMessages().front()->m_userValue, 3);

    CPartsController* inner = m_box->GetSubPart(0)->GetView()->GetPartsController();
    // The event is raised on an inner part's controller, yet the message names part 1, so the
    // script sees one widget and not its pieces.
    inner->GetSubject().NotifyMouseEnter(4, 5);
    ASSERT_EQ(m_messages.GetMessages().size(), 2u);
    EXPECT_EQ(m_messages.GetMessages().back()->m_kind, 1);
    EXPECT_EQ(m_messages.GetMessages().back()->m_part, 1);
}

TEST_F(CompositeViewTest, ShortLoadKeepsTheModelAttached) {
    fileimage::CFileImageMaker writer;
    // The image ends after the size, so LoadModel stores 70 by 20 and then fails on the first
    // colour value.
    writer.WriteInt(70);
    writer.WriteInt(20);
    fileimage::CFileImageAnalyser reader(writer.GetVector());
    EXPECT_FALSE(m_box->Load(reader, false));
    EXPECT_EQ(m_box->m_ownModel.m_width, 70);
    // The cast gives the address of the view's IUpdateEvent base, the type in which the model
    // holds its observer.
    EXPECT_EQ(m_box->m_ownModel.GetUpdateObserver(), static_cast<IUpdateEvent*>(m_box));
    const int before = m_box->GetRefreshCount();
    // Proves that the link works and isn't merely stored: a setter after the failed load still
    // causes exactly one refresh.
    m_box->m_ownModel.SetSize(80, 20);
    EXPECT_EQ(m_box->GetRefreshCount(), before + 1);
}

}  // namespace
