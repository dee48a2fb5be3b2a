// Radio-button groups: the members' check changes, membership, the image,
// the activity loader, and groups and members going away in any order.
#include <gtest/gtest.h>

#include <algorithm>

#include "parts/activities/activity_data.h"
#include "parts/tests/list_part_store.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace widgettest;

class RadioButtonBoxTest : public testing::Test, public CWidgetFixture {
protected:
    CGUICheckBoxView* CheckBox(int number) {
        return dynamic_cast<CGUICheckBoxView*>(m_list->Get(number)->MakeCheckBoxView());
    }
    CGUIRadioButtonBoxView* Group(int number) {
        return dynamic_cast<CGUIRadioButtonBoxView*>(m_list->Get(number)->MakeRadioButtonBoxView());
    }
    // A left click on a member's box: hovered for a frame, then released.
    void Click(int number) {
        CGUICheckBoxView* box = CheckBox(number);
        IEventSender* inner = box->GetSubPart(0)->GetSender();
        box->OnMouseOver(inner, 0, 0, 5);
        box->Update(10, false, true);
        box->OnKeyUp(inner, 1);
        box->OnMouseLeave(inner, 0, 0);
        box->Update(10, false, true);
    }
    // The check-change messages only.
    std::vector<std::string> Checks() {
        std::vector<std::string> out;
        for (const std::string& line : Messages())
            if (line.find(" 22 ") != std::string::npos)
                out.push_back(line);
        return out;
    }
    static std::vector<std::int32_t> Members(CGUIRadioButtonBoxView* group) { return group->GetModel().GetMembers(); }
};

TEST_F(RadioButtonBoxTest, ClicksKeepOneMemberChecked) {
    CheckBox(2);
    CheckBox(3);
    CGUIRadioButtonBoxView* group = Group(1);
    group->AddMember(2);
    group->AddMember(3);
    Messages();
    Click(2);
    EXPECT_EQ(Checks(), (std::vector<std::string>{"2 22 1"}));
    Click(3);
    EXPECT_EQ(Checks(), (std::vector<std::string>{"2 22 0", "3 22 1"}));
    // Clicking the checked one: undone before the part hears of it.
    Click(3);
    EXPECT_EQ(Checks(), (std::vector<std::string>{"3 22 1"}));
    EXPECT_TRUE(CheckBox(3)->GetCheckState());
    EXPECT_FALSE(CheckBox(2)->GetCheckState());
    // The script unchecking the checked member: on again at once.
    CheckBox(3)->SetCheck(false);
    EXPECT_TRUE(CheckBox(3)->GetCheckState());
}

// Membership: what AddMember and RemoveMember do and refuse.
TEST_F(RadioButtonBoxTest, Membership) {
    CGUIRadioButtonBoxView* group = Group(1);
    CheckBox(2)->SetCheck(true);
    CheckBox(3)->SetCheck(true);
    CheckBox(4);
    m_list->Get(5)->MakeButtonView();
    group->AddMember(2);
    group->AddMember(3);  // checked while 2 is: 3 gives way
    EXPECT_TRUE(CheckBox(2)->GetCheckState());
    EXPECT_FALSE(CheckBox(3)->GetCheckState());
    group->AddMember(4);
    group->AddMember(2);  // already in: moved to the end
    EXPECT_EQ(Members(group), (std::vector<std::int32_t>{3, 4, 2}));
    EXPECT_TRUE(CheckBox(2)->GetCheckState());
    for (std::int32_t refused : {1, 5, 99, 0, -3})
        group->AddMember(refused);  // itself, a button, no part, no number
    EXPECT_EQ(Members(group), (std::vector<std::int32_t>{3, 4, 2}));
    EXPECT_FALSE(m_list->Exists(99));
    group->RemoveMember(4);
    group->RemoveMember(77);  // never a member: nothing
    EXPECT_EQ(Members(group), (std::vector<std::int32_t>{3, 2}));
    EXPECT_FALSE(CheckBox(4)->HasCheckListener(group));
    EXPECT_FALSE(m_list->Exists(77));
    // A member turned into a button is a check box again after the next refresh.
    m_list->Get(3)->MakeButtonView();
    group->AddMember(4);
    EXPECT_EQ(m_list->Get(3)->GetView()->GetViewKind(), kViewCheckBox);
    EXPECT_TRUE(CheckBox(3)->HasCheckListener(group));
    group->ClearMembers();
    EXPECT_TRUE(Members(group).empty());
    EXPECT_FALSE(CheckBox(2)->HasCheckListener(group));
}

TEST_F(RadioButtonBoxTest, ImagesOfTheMemberList) {
    CheckBox(5);
    CheckBox(7);
    CGUIRadioButtonBoxView* group = Group(1);
    group->AddMember(5);
    group->AddMember(7);
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(group->Save(writer));
    fileimage::CFileImageMaker expected;
    for (std::int32_t v : {2, 5, 7})
        expected.WriteInt(v);
    EXPECT_EQ(writer.GetVector(), expected.GetVector());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool fresh;
        bool loads;
        std::vector<std::int32_t> members;
    };
    auto ints = [](std::initializer_list<std::int32_t> values) {
        fileimage::CFileImageMaker w;
        for (std::int32_t v : values)
            w.WriteInt(v);
        return w.GetVector();
    };
    const std::vector<Case> cases = {
        {"saved", writer.GetVector(), false, true, {5, 7}},
        {"fresh", writer.GetVector(), true, true, {}},
        {"count -1", ints({-1, 5, 7}), false, true, {}},
        {"count 0", ints({0}), false, true, {}},
        {"huge count", ints({0x7FFFFFFF, 5, 7}), false, false, {5, 7}},
        {"repeated", ints({3, 7, 5, 7}), false, true, {5, 7}},
        {"empty", {}, false, false, {}},
        {"short number", {2, 0, 0, 0, 5, 0, 0, 0, 7, 0}, false, false, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIRadioButtonBoxView* loaded = Group(2);
        fileimage::CFileImageAnalyser reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(loaded->Load(reader, c.fresh), c.loads);
        EXPECT_EQ(Members(loaded), c.members);
        // Attached again: the members it has are listened to, and it still works.
        for (std::int32_t member : c.members)
            EXPECT_TRUE(CheckBox(member)->HasCheckListener(loaded));
        loaded->AddMember(7);
        EXPECT_EQ(Members(loaded).back(), 7);
        m_list->Remove(2);
    }
}

TEST_F(RadioButtonBoxTest, KindChangeOfTheGroupLetsGoOfItsMembers) {
    CGUIRadioButtonBoxView* group = Group(1);
    CheckBox(2);
    group->AddMember(2);
    m_list->Get(2)->MakeButtonView();
    m_list->Get(1)->MakeButtonView();  // the group's part becomes a button
    // As ClearMembers: the member is a check box again, not listened to.
    EXPECT_EQ(m_list->Get(2)->GetView()->GetViewKind(), kViewCheckBox);
    EXPECT_FALSE(CheckBox(2)->HasCheckListener(group));
}

// Two groups over the same check boxes, the first also naming the second's
// part (as an image may): a check change reaches both, and neither group's
// view is replaced while it or a check box is still using it (the sanitizer
// build would catch one used after it went).
TEST_F(RadioButtonBoxTest, AGroupNamedAsAMemberIsLeftAlone) {
    CheckBox(2);
    CheckBox(3);
    CGUIRadioButtonBoxView* second = Group(4);
    second->AddMember(2);
    second->AddMember(3);
    fileimage::CFileImageMaker image;
    for (std::int32_t v : {3, 2, 3, 4})
        image.WriteInt(v);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    CGUIRadioButtonBoxView* first = Group(1);
    ASSERT_TRUE(first->Load(reader, false));
    CheckBox(2)->SetCheck(true);
    CheckBox(3)->SetCheck(true);
    // (Two groups sharing members undo each other's changes; what counts
    // here is that both views stand.)
    EXPECT_EQ(m_list->Get(4)->GetView(), second);
    EXPECT_EQ(m_list->Get(1)->GetView(), first);
    first->ClearMembers();
    EXPECT_EQ(m_list->Get(4)->GetView(), second);
}

// Groups, members and the list going away in every order: nothing is made
// on parts being destroyed and nothing is touched after it went.
TEST_F(RadioButtonBoxTest, GroupAndMembersGoInEveryOrder) {
    std::vector<std::int32_t> order = {1, 2, 3};
    do {
        for (bool resetRest : {false, true}) {
            m_list = std::make_unique<CGUIComponentList>(&m_messages, &m_clippers);
            CheckBox(2)->SetCheck(true);
            CheckBox(3);
            CGUIRadioButtonBoxView* group = Group(1);
            group->AddMember(2);
            group->AddMember(3);
            // A second group holding the first as a member number (from an image).
            fileimage::CFileImageMaker image;
            for (std::int32_t v : {3, 1, 2, 3})
                image.WriteInt(v);
            fileimage::CFileImageAnalyser reader(image.GetVector());
            Group(4)->Load(reader, false);
            const std::size_t removals = resetRest ? 1 : order.size();
            for (std::size_t i = 0; i < removals; ++i)
                m_list->Remove(order[i]);
            for (std::int32_t number : m_list->GetNumbers())
                m_list->Get(number)->Update(10, false, true);
            m_list.reset();
        }
    } while (std::next_permutation(order.begin(), order.end()));
    m_list = std::make_unique<CGUIComponentList>(&m_messages, &m_clippers);
}

// An activity with a group of three named members loads under new numbers
// with the same members in the same order.
TEST_F(RadioButtonBoxTest, ActivityKeepsTheGroupsMembers) {
    partstest::CListStore store(*m_list);
    CActivityData saved;
    for (std::int32_t n : {11, 12, 13})
        CheckBox(n);
    CGUIRadioButtonBoxView* group = Group(10);
    for (std::int32_t n : {13, 11, 12})
        group->AddMember(n);
    CheckBox(14);
    group->AddMember(14);  // not registered: left out
    ASSERT_TRUE(saved.RegisterPart(10, "group"));
    ASSERT_TRUE(saved.RegisterPart(11, "a"));
    ASSERT_TRUE(saved.RegisterPart(12, "b"));
    ASSERT_TRUE(saved.RegisterPart(13, "c"));
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(saved.Save(writer, &store));
    CActivityData loaded;
    fileimage::CFileImageAnalyser reader(writer.GetVector());
    ASSERT_TRUE(loaded.Load(reader, &store));
    const std::int32_t number = loaded.m_partNames.at("group");
    ASSERT_NE(number, 10);
    auto* copy = dynamic_cast<CGUIRadioButtonBoxView*>(m_list->Get(number)->GetView());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Members(copy), (std::vector<std::int32_t>{loaded.m_partNames.at("c"), loaded.m_partNames.at("a"),
                                                        loaded.m_partNames.at("b")}));
    EXPECT_TRUE(CheckBox(loaded.m_partNames.at("a"))->HasCheckListener(copy));
    // Cut short anywhere, the load fails.
    for (std::size_t length = 0; length < writer.GetVector().size(); ++length) {
        CActivityData partial;
        fileimage::CFileImageAnalyser cut(writer.GetVector().data(), length);
        EXPECT_FALSE(partial.Load(cut, &store)) << length;
    }
}

}  // namespace
