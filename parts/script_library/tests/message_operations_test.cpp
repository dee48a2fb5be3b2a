// The script's readers of the message queue (operations 27 to 38) on the
// messages a real input pass makes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/tests/sprite_fixture.h"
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

// A part that shows a real CG, set up by the operations, in a parts engine
// whose stack draws through the sprite engine; the main system's window
// takes the injected input and the engine's controller pass (operation 8)
// turns it into messages.
class MessageThroughEngineTest : public testsupport_parts::SpriteFixture {
protected:
    void SetUp() override {
        // The window's main system first: the input layer takes its devices
        // from it. The sprite services then answer for the main system.
        ASSERT_TRUE(m_window.Ok());
        ASSERT_TRUE(ibis::Create());
        ASSERT_TRUE(ibis::GetInputEngine()->Bind());
        SpriteFixture::SetUp();
        if (HasFatalFailure())
            return;
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        CGUIEngine& engine = *GetEngine();
        engine.GetSurfaceFactory().SetFactory(surfacefactory::GetSurfaceFactory());
        engine.GetGraph().SetGraph(graph::GetGraph());
        engine.GetStack().Init(nullptr, &engine.GetSurfaceFactory(), &engine.GetSpriteEngine(),
                               &engine.GetGraph(), &engine.GetSoundManager());
    }
    void TearDown() override {
        Destroy();
        CGUIViewFactory::Register(kViewParts, nullptr);
        ibis::Destroy();
        m_window.ButtonUp(0, 0, 0);
        m_window.Pump();
        SpriteFixture::TearDown();
    }
    static std::int32_t Op(int op, std::vector<HLLCell> args) {
        args.resize(4, 0);
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    // One frame: the window takes its events, then the engine's update.
    void Frame() {
        m_window.Pump();
        Op(8, {16, 0, 1});
    }

    testsupport::CInputTestWindow m_window;
};

TEST_F(MessageThroughEngineTest, CursorEnterPressAndReleaseReadByTheScript) {
    // "cg16" at (5, 10) with an exact hit: the cursor at (10, 20) is over
    // its opaque left-bottom quadrant, (20, 20) over the transparent one.
    common::CStringWrapper name("cg16");
    ASSERT_EQ(Op(262, {4, reinterpret_cast<HLLCell>(&name), 0, 1}), 1);
    ASSERT_EQ(Op(262, {4, reinterpret_cast<HLLCell>(&name), 0, 2}), 1);
    Op(44, {4, std::bit_cast<std::uint32_t>(5.0f), std::bit_cast<std::uint32_t>(10.0f)});
    Op(39, {4, 7});
    Op(342, {4, 1});
    Op(349, {4, 1});
    m_window.Activate(true);
    m_window.MoveMouse(20, 20);
    Op(9, {});  // the script's input latch: input passes begin
    Frame();
    EXPECT_EQ(static_cast<std::int32_t>(Call(32)), 0);  // transparent: nothing under the cursor
    m_window.MoveMouse(10, 20);
    Frame();
    EXPECT_EQ(Op(355, {4}), 2);  // under the cursor: the picture of state 2
    m_window.ButtonDown(0, 10, 20);
    Frame();
    m_window.ButtonUp(0, 10, 20);
    Frame();
    // Moves and the per-frame hover after the first are left out here; the
    // press gives the part the focus (18) before its button messages.
    std::vector<std::string> lines;
    bool hovered = false;
    for (const std::string& line : ReadQueue()) {
        if (line.rfind("2 ", 0) == 0 || (line.rfind("6 ", 0) == 0 && std::exchange(hovered, true)))
            continue;
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1 id7 part4: 10 20", "6 id7 part4: 10 20 0",
                                               "18 id7 part4:", "14 id7 part4: 1", "16 id7 part4: 1",
                                               "5 id7 part4: 10 20 1", "17 id7 part4: 1"}));
    EXPECT_TRUE(GetEngine()->GetMessages().GetMessages().empty());
}

}  // namespace
