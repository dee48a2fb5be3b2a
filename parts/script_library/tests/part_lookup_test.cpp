/*
 * Checks how a script's part number leads to a part. GetPart makes a missing part and reports
 * number 0 in a message box, while FindExistingPart and operation 31 look without making anything.
 * The fixture hands its message list and stack to the library and collects the boxes, so each test
 * can compare the answer with what was made or shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/contracts/guid.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/error_boxes.h"
#include "parts/sounds/sound_manager.h"
#include "parts/widgets/gui_parts_view.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

using partstest::CBoxes;

class PartLookupTest : public ::testing::Test {
protected:
    PartLookupTest() {
        CGUIPartsView::Register();
        m_stack.Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        SetTargets({&m_messages, &m_stack});
        mainsystem::Create();
        mainsystem::Register(static_cast<IMainSystem*>(&m_boxes));
    }
    // The library lets go of the stack before it is cleared. The factory entry is taken back
    // because the registration is not tied to the fixture's lifetime.
    ~PartLookupTest() override {
        mainsystem::Destroy();
        SetTargets({});
        m_stack.Clear();
        CGUIViewFactory::Register(kViewParts, nullptr);
    }

    CBoxes m_boxes;
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    CGUIControllerStack m_stack{&m_messages};
};

TEST_F(PartLookupTest, NumberBelowOneIsReportedOnceAndNewNumbersMakeParts) {
    EXPECT_EQ(GetPart(0), nullptr);
    ASSERT_EQ(m_boxes.m_shown.size(), 1u);
    // The message has to name the rejected number.
    EXPECT_NE(m_boxes.m_shown[0].find(" 0 "), std::string::npos);

    EXPECT_EQ(FindExistingPart(12), nullptr);
    EXPECT_FALSE(m_stack.Exists(12));
    CGUIComponent* part = GetPart(12);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(m_stack.Exists(12));
    EXPECT_EQ(FindExistingPart(12), part);
    EXPECT_EQ(part->GetView()->GetViewKind(), kViewParts);
    EXPECT_EQ(m_boxes.m_shown.size(), 1u);
}

TEST_F(PartLookupTest, GetPartIdMakesNothingAndMessagesKeepTheOldId) {
    HLLCell args[1] = {9};
    HLLCell result = 0;
    ASSERT_TRUE(HLLDispatch(31, args, &result));
    EXPECT_EQ(static_cast<std::int32_t>(result), -1);
    EXPECT_FALSE(m_stack.Exists(9));

    CGUIComponent* part = GetPart(9);
    part->GetModel().m_userValue = 7;
    // The click queues a message that takes the user value of that moment, 7. After the change,
    // operation 31 reads 8 from the part while operation 30 still reads 7 from the message.
    part->GetView()->GetPartsController()->GetSubject().NotifyClick(1, 2, 1);
    part->GetModel().m_userValue = 8;
    ASSERT_TRUE(HLLDispatch(31, args, &result));
    EXPECT_EQ(result, 8u);
    ASSERT_TRUE(HLLDispatch(30, args, &result));
    EXPECT_EQ(result, 7u);
}

}  // namespace
