#pragma once

// Scroll bars, list boxes and combo boxes on the real input path: the
// in-process game window feeds the mouse, its buttons and the wheel to the
// main system's host input; a controller stack polls them a frame at a time (33 ms); the
// part sprites build their pictures in memory.
#include <memory>
#include <string>
#include <vector>

#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/sounds/sound_manager.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/host_input_fixture.h"
#include "parts/tests/sprite_engine_start.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "testing/input_test_window.h"

namespace widgetinput {

using namespace partsengine;

class CWidgetInputContext {
public:
    static constexpr int kFrame = 33;

    bool Ready() {
        if (!m_window.Ok())
            return false;
        graph::Create();
        surfacefactory::Create();
        partstest::StartSpriteEngine(m_factory, m_graph);
        CGUIPartsView::Register();
        CGUIButtonView::Register();
        CGUIScrollbarView::RegisterBoth();
        CGUIListBoxView::Register();
        CGUIComboBoxView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_engine, &m_graph, &m_sounds);
        m_window.Activate(true);
        m_window.MoveMouse(600, 470);
        m_window.Pump();
        m_stack->GetTop();
        m_stack->LatchAll();
        Frame();
        return true;
    }
    ~CWidgetInputContext() {
        m_window.ButtonUp(0, 0, 0);
        m_window.Pump();
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        chipmunk::Destroy();
    }

    // Part `number` at (x, y), made of the view kind.
    CGUIView* Make(int number, int kind, int x, int y) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = static_cast<float>(x);
        part->GetModel().m_y = static_cast<float>(y);
        part->GetModel().m_z = number;
        return part->MakeView(kind);
    }
    CGUIComponent* Part(int number) { return m_stack->Get(number); }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            m_window.Pump();
            m_stack->Update(kFrame, false, true);
        }
    }
    void Move(int x, int y) {
        m_window.MoveMouse(x, y);
        Frame();
    }
    void Down(int x, int y) {
        m_window.ButtonDown(0, x, y);
        Frame();
    }
    void Up(int x, int y) {
        m_window.ButtonUp(0, x, y);
        Frame();
    }
    // Notches toward the player are negative. The counts last until they
    // are cleared, as a game clears them after its frame.
    void Wheel(int notches) {
        m_window.Wheel(notches);
        Frame();
        m_window.Window().GetMouseWheel().Clear();
    }
    void Click(int x, int y) {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }
    // "part kind values" of each queued message but the per-frame ones (2
    // move, 6 over, 15 key pressing, 16 key repeat) and first updates (23);
    // the queue is emptied.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& message : m_messages.GetMessages()) {
            const int kind = message->m_kind;
            if (kind == 2 || kind == 6 || kind == 15 || kind == 16 || kind == 23)
                continue;
            std::string line = std::to_string(message->m_part) + " " + std::to_string(kind);
            for (const auto& v : message->m_variables) {
                line.push_back(' ');
                line += std::to_string(v.m_int);
            }
            out.push_back(line);
        }
        m_messages.GetMessages().clear();
        return out;
    }

    testsupport::CInputTestWindow m_window;
    partstest::CInstalledHostInput m_hostInput;
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    partsengine::CSurfaceSource m_factory;
    partsengine::CPixelLibrary m_graph;
    CSpriteEngineWrapper m_engine;
    std::unique_ptr<CGUIControllerStack> m_stack;
};

}  // namespace widgetinput
