#pragma once

// A text box on the real input path: the in-process game window feeds keys,
// buttons, the mouse and typed text to the main system's host input and the
// text-input component; a controller stack polls them a frame at a time (33 ms); the
// sprite engine measures text in the host font's cells (font type 0: a
// half-width character is half the size, rounded up, a full-width one the
// size) and the part sprites build their pictures in memory.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "main_system/input/input_method.h"
#include "main_system/input/input_string.h"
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
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "platform/window/messages.h"
#include "system_libraries/clipboard_library.h"
#include "system_libraries/inputstring/app.h"
#include "testing/input_test_window.h"

namespace textboxtest {

using namespace partsengine;
namespace vk = platform::window::vk;

// A half-width character's width at the default font size 16 (a box's
// default height 30 was never set, so the size does not follow it yet).
inline constexpr int kHalf = 8;

// Records what the box asks of the input method.
class CRecordingMethod : public kolm0::IInputMethod {
public:
    void SetCompositionFont(const kolm0::CompositionFont& font) override {
        m_fontHeight = font.height;
        m_fontFace = font.face;
    }
    void SetCompositionPoint(int x, int y) override {
        m_pointX = x;
        m_pointY = y;
    }
    bool GetCandidates(std::vector<std::string>&) override { return false; }
    void SetOpenStatus(bool open) override { m_calls.push_back(open ? "open" : "close"); }

    int m_fontHeight = 0;
    std::string m_fontFace;
    int m_pointX = -1;
    int m_pointY = -1;
    std::vector<std::string> m_calls;
};

class CTextBoxContext {
public:
    static constexpr int kLeft = 100;
    static constexpr int kTop = 50;
    static constexpr int kFrame = 33;

    bool Ready() {
        if (!m_window.Ok() || !inputstring::Create() || !clipboard::Create())
            return false;
        m_window.Window().GetInputString().SetInputMethod(&m_method);
        graph::Create();
        surfacefactory::Create();
        partstest::StartSpriteEngine(m_factory, m_graph);
        CGUIPartsView::Register();
        CGUITextBoxView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_engine, &m_graph, &m_sounds);
        m_window.Activate(true);
        m_window.MoveMouse(5, 5);
        m_window.Pump();
        m_stack->GetTop();
        m_stack->LatchAll();
        m_box = Box(1, kLeft, kTop);
        Frame();
        m_messages.GetMessages().clear();
        return m_box != nullptr;
    }
    ~CTextBoxContext() {
        for (int key : {vk::kShift, vk::kControl, vk::kLeft, vk::kBack})
            m_window.KeyUp(key);
        m_window.ButtonUp(0, 0, 0);
        m_window.Pump();
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        chipmunk::Destroy();
        m_window.Window().GetInputString().SetInputMethod(nullptr);
        clipboard::Destroy();
        inputstring::Destroy();
    }

    // A text box part at (x, y), 200 x 30 with its font following the height.
    CGUITextBoxView* Box(int number, int x, int y) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = static_cast<float>(x);
        part->GetModel().m_y = static_cast<float>(y);
        part->GetModel().m_z = number;
        CGUITextBoxView* view = GetTextBoxView(part);
        if (view)
            view->GetModel().SetSize(200, 30);
        return view;
    }
    kolm0::CInputString& Input() { return m_window.Window().GetInputString(); }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            m_window.Pump();
            m_stack->Update(kFrame, false, true);
        }
    }
    // A click at the box's text x (pixels right of the text area's left
    // edge), kept inside the box.
    void ClickAt(int textX, CGUITextBoxView* box = nullptr) {
        CGUITextBoxView* target = box ? box : m_box;
        const int x = std::min(target->GetLeft(1) + 3 + textX, target->GetLeft(1) + target->GetWidth(1) - 2);
        const int y = (box ? box : m_box)->GetTop(1) + 10;
        m_window.MoveMouse(x, y);
        Frame();
        m_window.ButtonDown(0, x, y);
        Frame();
        m_window.ButtonUp(0, x, y);
        Frame();
    }
    void Key(int key) {
        m_window.KeyDown(key);
        Frame();
        m_window.KeyUp(key);
        Frame();
    }
    void KeyWith(int modifier, int key) {
        m_window.KeyDown(modifier);
        Frame();
        Key(key);
        m_window.KeyUp(modifier);
        Frame();
    }
    void Type(const std::string& utf8) {
        m_window.Text(utf8);
        Frame();
    }
    // The box's text as the script reads it, in UTF-8 where it converts.
    std::string Text() const { return m_box->GetModel().GetText(); }
    // Kinds of the queued messages, the per-frame ones (6 mouse over, 2 move,
    // 15 key pressing) left out; the queue is emptied.
    std::vector<int> Messages() {
        std::vector<int> kinds;
        for (const auto& message : m_messages.GetMessages())
            if (message->m_kind != 6 && message->m_kind != 2 && message->m_kind != 15)
                kinds.push_back(message->m_kind);
        m_messages.GetMessages().clear();
        return kinds;
    }
    int Count(int kind) {
        int n = 0;
        for (int k : Messages())
            n += k == kind;
        return n;
    }

    testsupport::CInputTestWindow m_window;
    partstest::CInstalledHostInput m_hostInput;
    CRecordingMethod m_method;
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    partsengine::CSurfaceSource m_factory;
    partsengine::CPixelLibrary m_graph;
    CSpriteEngineWrapper m_engine;
    std::unique_ptr<CGUIControllerStack> m_stack;
    CGUITextBoxView* m_box = nullptr;
};

}  // namespace textboxtest
