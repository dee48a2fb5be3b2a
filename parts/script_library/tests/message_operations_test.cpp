#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/string_wrapper.h"
#include "parts/alpha_clipper_manager.h"
#include "parts/gui_component.h"
#include "parts/gui_component_list.h"
#include "parts/gui_message_list.h"
#include "parts/gui_view_factory.h"
#include "parts/ll_parts.h"
#include "parts/parts_controller.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/tests/recording_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "system_libraries/ibis_input_engine.h"
#include "testing/input_test_window.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

HLLCell Call(int op, std::int32_t index = 0, IString* out = nullptr) {
    HLLCell args[2] = {static_cast<HLLCell>(static_cast<std::uint32_t>(index)),
                       reinterpret_cast<HLLCell>(out)};
    HLLCell result = 0;
    EXPECT_TRUE(HLLDispatch(op, args, &result)) << op;
    return result;
}

// Each queued message as the script reads it through ops 29 to 38, popped
// with op 28: "kind id: values".
std::vector<std::string> ReadQueue() {
    std::vector<std::string> lines;
    while (static_cast<std::int32_t>(Call(32)) != 0) {
        char head[64];
        std::snprintf(head, sizeof head, "%d id%d part%d:", static_cast<int>(Call(32)),
                      static_cast<int>(static_cast<std::int32_t>(Call(30))), static_cast<int>(Call(29)));
        std::string line = head;
        const auto count = static_cast<std::int32_t>(Call(33));
        for (std::int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(Call(34, i), 1u);  // int variables
            EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(Call(36, i))), 0.0f);
            EXPECT_EQ(Call(37, i), 0u);
            common::CStringWrapper text("x");
            Call(38, i, &text);
            EXPECT_STREQ(text.Get(), "");
            line.push_back(' ');
            line.append(std::to_string(static_cast<std::int32_t>(Call(35, i))));
        }
        lines.push_back(line);
        Call(28);
    }
    return lines;
}

TEST(MessageOperations, CursorEnterPressAndReleaseReadByTheScript) {
    testsupport::CInputTestWindow window;
    ASSERT_TRUE(window.Ok());
    ASSERT_TRUE(ibis::Create());
    CGUIPartsView::Register();
    {
        CAlphaClipperManager clippers;
        CGUIMessageList messages;
        CGUIComponentList list(&messages, &clippers);
        SetTargets({&messages});
        CGUIComponent* part = list.Get(4);
        part->GetModel().m_userValue = 7;
        auto* view = dynamic_cast<CGUIPartsView*>(part->GetView());
        ASSERT_NE(view, nullptr);
        // A picture in slot 1 that the cursor is over.
        view->GetLLParts()->AttachSprite(1, new testsupport_parts::CRecordingSprite(kSpriteKindCG, true));
        view->GetModel().SetInputOn(true);
        CPartsController& source = *view->GetPartsController();
        window.Activate(true);
        window.MoveMouse(10, 20);
        const auto frame = [&] {
            window.Pump();
            if (source.HitTest(true, 10, 20))
                source.MouseOver();
            source.PollKeys();
        };
        frame();
        EXPECT_EQ(view->GetState(), 1);  // slot 2 empty: the fallback shows 1
        window.ButtonDown(0, 10, 20);
        frame();
        window.ButtonUp(0, 10, 20);
        frame();
        // Moves and the per-frame hover after the first are left out here.
        std::vector<std::string> lines;
        bool hovered = false;
        for (const std::string& line : ReadQueue()) {
            if (line.rfind("2 ", 0) == 0 || (line.rfind("6 ", 0) == 0 && std::exchange(hovered, true)))
                continue;
            lines.push_back(line);
        }
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"1 id7 part4: 10 20", "6 id7 part4: 10 20 0", "14 id7 part4: 1",
                                            "16 id7 part4: 1", "5 id7 part4: 10 20 1", "17 id7 part4: 1"}));
        EXPECT_TRUE(messages.GetMessages().empty());
        SetTargets({});
    }
    CGUIViewFactory::Register(kViewParts, nullptr);
    ibis::Destroy();
}

}  // namespace
