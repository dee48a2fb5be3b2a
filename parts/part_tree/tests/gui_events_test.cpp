/*
 * Follows GUI events from window input to queued messages. The first tests call a part's observer
 * methods directly, compare the message left in the queue, and pass queues through their byte
 * image. The middle tests drive a parts view's controller one polled frame at a time and compare
 * the lines an observer on the part logs, so the order of events and the accumulated hover and
 * repeat times count too. The last test joins both halves, from a mouse button press to the queued
 * kinds and values. Input must be injected before a frame, since a frame pumps the window first
 * and polls afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "parts/part_tree/gui_controller_stack.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/host_input_fixture.h"
#include "parts/tests/recording_sprite.h"
#include "platform/window/messages.h"
#include "testing/input_test_window.h"

namespace {

using namespace partstest;

// ---- Each event becomes one message ------------------------------------------------

struct MessageCase {
    const char* name;
    // The part under test is passed as the observer. The row's lambda picks the slot and its
    // arguments, and those arguments must come back in variables in the same order.
    std::function<void(IEventObserver&, IEventSender*)> send;
    std::int32_t kind;
    std::vector<CGUIMessageVariable> variables;
};

// Sets the value alone and leaves the type at its default, unlike kTrue below, which has to name
// kBool.
CGUIMessageVariable Int(std::int32_t value) {
    CGUIMessageVariable variable;
    variable.m_int = value;
    return variable;
}

// The fixture base supplies m_list and m_messages, so a message sent by a part in the list lands
// in a queue the test can read.
class MessageKindTest : public testing::TestWithParam<MessageCase>, public CGUIFixture {};

// Runs once per row of the table below. It first checks the message as queued, then saves, loads
// and saves again, so a field lost on either side of the image shows up.
TEST_P(MessageKindTest, EventRelayedByAPartIsQueuedWithItsValues) {
    const MessageCase& c = GetParam();
    CGUIComponent* part = m_list->Get(12);
    // Set before the event goes out, because the queued message must report the part's user value
    // as well as its number.
    part->GetModel().m_userValue = 7;
    // As the part's view relays it: the view is the sender, the part re-sends.
    c.send(*part, nullptr);
    // The size check has to be fatal: the next line indexes the first message, which would be out
    // of range if the event had queued nothing.
    ASSERT_EQ(m_messages.GetMessages().size(), 1u);
    const CGUIMessage& message = *m_messages.GetMessages()[0];
    EXPECT_EQ(message.m_part, 12);
    EXPECT_EQ(message.m_userValue, 7);
    EXPECT_EQ(message.m_kind, c.kind);
    EXPECT_EQ(message.m_variables, c.variables);
    EXPECT_TRUE(message.m_text.empty());

    // The queue image round-trips byte for byte; texts come back empty.
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(m_messages.Save(image));
    CGUIMessageList loaded;
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(loaded.Load(reader));
    ASSERT_EQ(loaded.GetMessages().size(), 1u);
    EXPECT_EQ(loaded.GetMessages()[0]->m_variables, c.variables);
    // Comparing fields alone would miss bytes that Load skips or misreads without failing. Saving
    // the loaded queue and comparing the two images covers the parts of the format that no field
    // check names.
    fileimage::CFileImageMaker again;
    ASSERT_TRUE(loaded.Save(again));
    EXPECT_EQ(again.GetVector(), image.GetVector());
}

using O = IEventObserver;
// Built by a lambda called on the spot, so the constant can be const although two of its fields
// are assigned after construction.
const CGUIMessageVariable kTrue = [] {
    CGUIMessageVariable variable;
    variable.m_type = CGUIMessageVariable::kBool;
    variable.m_bool = true;
    return variable;
}();

// One row for each observer slot under test. Arguments mostly differ within a row so that a swap
// is visible: Drag sends 1, 2, 3, 4 and expects exactly that order. MouseLeave uses -1 to show
// that coordinates keep their sign. The last argument turns the row name into the test name, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Slots, MessageKindTest,
    testing::Values(
        MessageCase{"FirstUpdate", [](O& o, IEventSender* s) { o.OnFirstUpdate(s); }, 23, {}},
        MessageCase{
            "MouseEnter", [](O& o, IEventSender* s) { o.OnMouseEnter(s, 3, 4); }, 1, {Int(3), Int(4)}},
        MessageCase{"MouseMove", [](O& o, IEventSender* s) { o.OnMouseMove(s, 5, 6); }, 2, {Int(5), Int(6)}},
        MessageCase{
            "MouseLeave", [](O& o, IEventSender* s) { o.OnMouseLeave(s, -1, 0); }, 3, {Int(-1), Int(0)}},
        MessageCase{"Wheel", [](O& o, IEventSender* s) { o.OnWheel(s, 2, 0); }, 4, {Int(2), Int(0)}},
        MessageCase{
            "Click", [](O& o, IEventSender* s) { o.OnClick(s, 8, 9, 4); }, 5, {Int(8), Int(9), Int(4)}},
        MessageCase{"MouseOver",
                    [](O& o, IEventSender* s) { o.OnMouseOver(s, 1, 2, 30); },
                    6,
                    {Int(1), Int(2), Int(30)}},
        MessageCase{"DragBegin", [](O& o, IEventSender* s) { o.OnDragBegin(s); }, 7, {}},
        MessageCase{"Drag",
                    [](O& o, IEventSender* s) { o.OnDrag(s, 1, 2, 3, 4); },
                    8,
                    {Int(1), Int(2), Int(3), Int(4)}},
        MessageCase{"DragEnd", [](O& o, IEventSender* s) { o.OnDragEnd(s); }, 9, {}},
        MessageCase{"DragEnter", [](O& o, IEventSender* s) { o.OnDragEnter(s, 40); }, 10, {Int(40)}},
        MessageCase{"DragOver",
                    [](O& o, IEventSender* s) { o.OnDragOver(s, 40, 1, 2); },
                    11,
                    {Int(40), Int(1), Int(2)}},
        MessageCase{
            "Drop", [](O& o, IEventSender* s) { o.OnDrop(s, 40, 3, 4); }, 12, {Int(40), Int(3), Int(4)}},
        MessageCase{"DragLeave", [](O& o, IEventSender* s) { o.OnDragLeave(s, 40); }, 13, {Int(40)}},
        MessageCase{"KeyDown", [](O& o, IEventSender* s) { o.OnKeyDown(s, 1); }, 14, {Int(1)}},
        MessageCase{"KeyPressing", [](O& o, IEventSender* s) { o.OnKeyPressing(s, 32); }, 15, {Int(32)}},
        MessageCase{"KeyRepeat", [](O& o, IEventSender* s) { o.OnKeyRepeat(s, 1); }, 16, {Int(1)}},
        MessageCase{"KeyUp", [](O& o, IEventSender* s) { o.OnKeyUp(s, 1); }, 17, {Int(1)}},
        MessageCase{"FocusIn", [](O& o, IEventSender* s) { o.OnFocusIn(s); }, 18, {}},
        MessageCase{"FocusOut", [](O& o, IEventSender* s) { o.OnFocusOut(s); }, 19, {}},
        MessageCase{"Scroll", [](O& o, IEventSender* s) { o.OnScroll(s, 10, 90); }, 20, {Int(10), Int(90)}},
        MessageCase{"TextChanged", [](O& o, IEventSender* s) { o.OnTextChanged(s); }, 21, {}},
        MessageCase{"CheckChanged", [](O& o, IEventSender* s) { o.OnCheckChanged(s, true); }, 22, {kTrue}},
        MessageCase{"ItemSelected", [](O& o, IEventSender* s) { o.OnItemSelected(s, 3); }, 24, {Int(3)}}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST(MessageQueueImageTest, TypedVariablesAndEmptyCounts) {
    CGUIMessageList queue;
    // Both images hold no messages. The first has a count of 0; the second has four 0xFF bytes,
    // which is -1 as a signed 32-bit count. A negative count must load as an empty queue and not
    // as a huge one, and the spare byte 9 after it must not make the load fail.
    for (std::vector<std::uint8_t> bytes :
         {std::vector<std::uint8_t>{0, 0, 0, 0}, std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 9}}) {
        fileimage::CFileImageAnalyser reader(bytes);
        EXPECT_TRUE(queue.Load(reader));
        EXPECT_TRUE(queue.GetMessages().empty());
    }
    // One message with a float, a string, a bool byte of 2 (false) and an
    // unknown type 9 that reads nothing more.
    fileimage::CFileImageMaker image;
    // In order: one message, part 5, user value 6, kind 20, four variables, and type 2 for the
    // first variable. The float's bits follow as the next integer.
    for (std::int32_t value : {1, 5, 6, 20, 4, 2})
        image.WriteInt(value);
    // The image stores the float as its raw 32 bits, so bit_cast is needed here; a plain
    // conversion of 0.25 to an integer would write 0.
    image.WriteInt(std::bit_cast<std::int32_t>(0.25f));
    image.WriteInt(4);
    image.WriteString("text");
    image.WriteInt(3);
    // The bool takes a single byte, so it is pushed directly; WriteInt would add four bytes and
    // shift everything after it.
    image.GetVector().push_back(2);
    image.WriteInt(9);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(queue.Load(reader));
    const CGUIMessage& message = *queue.GetMessages()[0];
    EXPECT_EQ(message.m_part, 5);
    EXPECT_EQ(message.m_userValue, 6);
    EXPECT_EQ(message.m_kind, 20);
    ASSERT_EQ(message.m_variables.size(), 4u);
    EXPECT_FLOAT_EQ(message.m_variables[0].m_float, 0.25f);
    EXPECT_EQ(message.m_variables[1].m_string, "text");
    EXPECT_FALSE(message.m_variables[2].m_bool);
    // The unknown type still takes a place in the list and keeps its number, so the count of four
    // holds.
    EXPECT_EQ(message.m_variables[3].m_type, 9);
    // A cut string fails.
    std::vector<std::uint8_t> cut = image.GetVector();
    // The tail after the string is 9 bytes: 4 for type 3, 1 for the bool and 4 for type 9.
    // Removing 12 therefore cuts 3 bytes into the string itself.
    cut.resize(cut.size() - 12);
    fileimage::CFileImageAnalyser shortReader(cut);
    EXPECT_FALSE(queue.Load(shortReader));
}

// Dropped messages are handed out again: a hovered part queues one every
// frame. What the last use held (variables of every type, a text) must not
// show through.
TEST(MessageRecyclingTest, AMessageHandedOutAgainHoldsOnlyItsNewValues) {
    // Holds all three messages alive together, so Make has to give three separate ones before any
    // is dropped.
    std::vector<std::unique_ptr<CGUIMessage>> dropped;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CGUIMessage> message = CGUIMessage::Make(5, 6, 20);
        message->AddInt(9);
        message->AddBool(true);
        CGUIMessageVariable text;
        text.m_type = CGUIMessageVariable::kString;
        // A hundred characters exceed the usual small-string buffer, so the text has storage of
        // its own that could survive reuse.
        text.m_string = std::string(100, 'x');
        message->m_variables.push_back(text);
        message->m_text = std::string(100, 'y');
        dropped.push_back(std::move(message));
    }
    dropped.clear();
    // Each message here dies at the end of its round, so later rounds may also get back the one
    // just used. The integer 1 added in one round must then be gone in the next.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CGUIMessage> message = CGUIMessage::Make(12, 7, 6);
        EXPECT_EQ(message->m_part, 12);
        EXPECT_EQ(message->m_userValue, 7);
        EXPECT_EQ(message->m_kind, 6);
        EXPECT_TRUE(message->m_variables.empty());
        EXPECT_TRUE(message->m_text.empty());
        message->AddInt(1);
        EXPECT_EQ(message->m_variables, std::vector<CGUIMessageVariable>{Int(1)});
    }
}

// ---- The input source through injected events --------------------------------------

namespace vk = platform::window::vk;

// The input source of a real parts view, registered with its controller,
// over the real main window. The source is polled a frame at a time as the
// controller's input pass polls it (10 time units a frame); the events are
// read where the part relays them.
class InputSourceContext {
public:
    // Builds the stack, finds part 5's view and controller, and attaches the log. It returns false
    // if the window failed, if the view is not a CGUIPartsView, or if the part's controller does
    // not list the source. Callers must check it first, because m_view and m_source stay null on
    // the early exits.
    bool Ready() {
        if (!m_window.Ok())
            return false;
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        CGUIComponent* part = m_stack->Get(5);
        m_view = dynamic_cast<CGUIPartsView*>(part->GetView());
        if (!m_view)
            return false;
        // Pictures in the three display states, so the state the source
        // sets is the state shown.
        for (int state = 1; state <= 3; ++state)
            m_view->GetLLParts()->AttachSprite(state,
                                               new testsupport_parts::CRecordingSprite(kSpriteKindCG, true));
        // Turned on for every case by default; the right-click case switches it off again.
        m_view->GetModel().SetInputOn(true);
        m_source = m_view->GetPartsController();
        part->AddObserver(&m_log);
        const std::vector<CPartsController*>& registered = part->GetController()->GetInputSources();
        return std::find(registered.begin(), registered.end(), m_source) != registered.end();
    }
    // Members die in reverse order of declaration, which would destroy m_log before m_stack while
    // a part still has it as an observer. Dropping the stack first keeps the log, the queue and
    // the sounds alive for as long as the parts can refer to them.
    ~InputSourceContext() { m_stack.reset(); }

    // One frame: the source under the mouse (or not) is polled.
    void Frame(bool over = true) {
        // Delivers the injected window events first, so that the polls below see them in this same
        // frame.
        m_window.Pump();
        if (over)
            m_source->MouseOver();
        else
            m_source->MouseOut();
        m_source->PollWheel();
        m_source->PollKeys();
        // Time is added after the polls, so the first hovered frame reports 0, the second 10 and
        // the third 20. The same order makes frame n after a key press see n * 10 units of repeat
        // time.
        m_source->AddHoverTime(10);
        m_source->AddRepeatTime(10);
    }
    // The log from here on.
    void Mark() { m_log.m_lines.clear(); }
    // The cases expect 3 while the left button is held inside, 2 after a release inside and 1 once
    // the mouse is out.
    int State() { return m_view->GetState(); }

    CGUIFixture m_views;  // the view kinds, registered while the context lives
    testsupport::CInputTestWindow m_window;
    CInstalledHostInput m_hostInput;
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    std::unique_ptr<CGUIControllerStack> m_stack;
    CGUIPartsView* m_view = nullptr;
    CPartsController* m_source = nullptr;
    // Declared after m_stack, which is why the destructor has to reset the stack by hand.
    CEventLog m_log;
};

// run injects the input and may trim the log; whatever lines remain afterwards are compared with
// expected, order included.
struct InputCase {
    const char* name;
    std::function<void(InputSourceContext&)> run;
    std::vector<std::string> expected;
};

class InputSourceTest : public testing::TestWithParam<InputCase> {
protected:
    // Lets go of every key and button the cases use, even when a case ended with one held, as the
    // space bar case does. The pump must come before the reset, because the window belongs to the
    // context. No frame is polled here, so nothing more is logged.
    void TearDown() override {
        if (m_context) {
            for (int key : {vk::kSpace, int{'A'}, int{'B'}})
                m_context->m_window.KeyUp(key);
            for (int button = 0; button < 3; ++button)
                m_context->m_window.ButtonUp(button, 0, 0);
            m_context->m_window.Pump();
        }
        m_context.reset();
    }
    std::unique_ptr<InputSourceContext> m_context;
};

// Activates the window and puts the mouse at 10, 20 before the case runs, so cases start from a
// known position and only inject what differs.
TEST_P(InputSourceTest, Sequence) {
    m_context = std::make_unique<InputSourceContext>();
    ASSERT_TRUE(m_context->Ready());
    InputSourceContext& c = *m_context;
    c.m_window.Activate(true);
    c.m_window.MoveMouse(10, 20);
    GetParam().run(c);
    EXPECT_EQ(c.m_log.m_lines, GetParam().expected);
}

// Holds the space bar for 700 units; keeps only key events with their time.
void SpaceTimeline(InputSourceContext& c) {
    // One frame before the key goes down takes the mouse events of arriving, and Mark then clears
    // them from the log.
    c.Frame();
    c.Mark();
    c.m_window.KeyDown(vk::kSpace);
    // Frame 0 is the press, and the prefix is the time since then. The expected repeats fall at 0,
    // 510, 600 and 690: at frame 50 exactly 500 units have passed and nothing repeats yet, then
    // after frame 51 one comes every 90 units.
    for (int frame = 0; frame <= 70; ++frame) {
        c.m_log.m_prefix = std::to_string(frame * 10) + " ";
        c.Frame();
    }
    std::vector<std::string> kept;
    for (const std::string& line : c.m_log.m_lines) {
        if (line.find("KeyPressing") == std::string::npos && line.find("Key") != std::string::npos)
            kept.push_back(line);
    }
    // 71 frames run and the first reports the press, which leaves 70 with KeyPressing. They are
    // counted before the log is replaced by the trimmed lines.
    EXPECT_EQ(std::count_if(c.m_log.m_lines.begin(), c.m_log.m_lines.end(),
                            [](const std::string& l) { return l.find("KeyPressing") != std::string::npos; }),
              70);
    c.m_log.m_lines = kept;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputSourceTest,
    testing::Values(InputCase{"SpaceBarRepeats",
                              SpaceTimeline,
                              {"0 KeyDown 32", "0 KeyRepeat 32", "510 KeyRepeat 32", "600 KeyRepeat 32",
                               "690 KeyRepeat 32"}},
                    InputCase{"SecondKeyRestartsTheDelay",
                              [](InputSourceContext& c) {
                                  c.Frame();
                                  c.m_window.KeyDown('A');
                                  // Holds A for 300 units, short of its first delayed repeat.
                                  for (int frame = 0; frame < 30; ++frame)
                                      c.Frame();
                                  c.m_window.KeyDown('B');
                                  c.Mark();
                                  // Had A kept its own delay, it would repeat at 210 on this
                                  // scale, 510 units after its press. The table expects no line
                                  // there: both keys, 65 and 66, repeat together at 510 after B
                                  // went down.
                                  for (int frame = 0; frame <= 51; ++frame) {
                                      c.m_log.m_prefix = std::to_string(frame * 10) + " ";
                                      c.Frame();
                                  }
                                  std::vector<std::string> kept;
                                  for (const std::string& line : c.m_log.m_lines)
                                      if (line.find("Repeat") != std::string::npos ||
                                          line.find("Down") != std::string::npos)
                                          kept.push_back(line);
                                  c.m_log.m_lines = kept;
                              },
                              {"0 KeyDown 66", "0 KeyRepeat 66", "510 KeyRepeat 65", "510 KeyRepeat 66"}},
                    InputCase{"LeftPressedInsideReleasedOutside",
                              [](InputSourceContext& c) {
                                  c.Frame();
                                  c.m_window.ButtonDown(0, 10, 20);
                                  c.Frame();
                                  EXPECT_EQ(c.State(), 3);
                                  c.Mark();
                                  c.m_window.MoveMouse(300, 20);
                                  c.m_window.ButtonUp(0, 300, 20);
                                  // The move and the release arrive in the same pump. MouseOut
                                  // runs before the keys are polled, so MouseLeave is logged ahead
                                  // of KeyUp, and no Click may appear because the release was
                                  // outside.
                                  c.Frame(false);
                                  EXPECT_EQ(c.State(), 1);
                              },
                              {"MouseLeave 300 20", "KeyUp 1"}},
                    InputCase{"RightClickOnAViewThatIsNotClickEnabled",
                              [](InputSourceContext& c) {
                                  // With input off, the key events still come through but no Click
                                  // does.
                                  c.m_view->GetModel().SetInputOn(false);
                                  c.Frame();
                                  c.Mark();
                                  c.m_window.ButtonDown(1, 10, 20);
                                  c.Frame();
                                  c.m_window.ButtonUp(1, 10, 20);
                                  c.Frame();
                                  // Hovering logs a MouseOver line each frame with a growing time,
                                  // so those lines are removed to leave the button's own events.
                                  std::erase_if(c.m_log.m_lines, [](const std::string& l) {
                                      return l.rfind("MouseOver", 0) == 0;
                                  });
                              },
                              {"KeyDown 2", "KeyRepeat 2", "KeyUp 2"}},
                    InputCase{"LeftClickInsideClicksBeforeKeyUp",
                              [](InputSourceContext& c) {
                                  c.Frame();
                                  c.m_window.ButtonDown(0, 10, 20);
                                  c.Frame();
                                  c.Mark();
                                  c.m_window.ButtonUp(0, 10, 20);
                                  c.Frame();
                                  EXPECT_EQ(c.State(), 2);
                              },
                              {"MouseOver 10 20 20", "Click 10 20 1", "KeyUp 1"}},
                    InputCase{"ButtonHeldOutsideOnlyPresses",
                              [](InputSourceContext& c) {
                                  c.Frame(false);
                                  c.m_window.ButtonDown(0, 10, 20);
                                  c.Frame(false);
                                  c.Mark();
                                  // Sixty frames are 600 units, past the 510 at which a key held
                                  // over the view repeats. Only KeyPressing lines may appear, so
                                  // nothing is left once they are erased.
                                  for (int frame = 0; frame < 60; ++frame)
                                      c.Frame(false);
                                  std::erase_if(c.m_log.m_lines,
                                                [](const std::string& l) { return l == "KeyPressing 1"; });
                              },
                              {}},
                    InputCase{"WheelTwoNotchesInOneFrame",
                              [](InputSourceContext& c) {
                                  c.Frame();
                                  c.Mark();
                                  // Clears any wheel count left in the window, so the two notches
                                  // injected next are all that the frame reads.
                                  c.m_window.Window().GetMouseWheel().Clear();
                                  c.m_window.Wheel(2);
                                  c.Frame();
                                  std::erase_if(c.m_log.m_lines, [](const std::string& l) {
                                      return l.rfind("MouseOver", 0) == 0;
                                  });
                              },
                              {"Wheel 2 0"}},
                    InputCase{"EnterWithoutMovement",
                              [](InputSourceContext& c) {
                                  // The mouse stays put, yet one MouseMove is expected in the
                                  // second frame, between the hover times 0 and 10. The third
                                  // frame adds only a MouseOver.
                                  for (int frame = 0; frame < 3; ++frame)
                                      c.Frame();
                              },
                              {"MouseEnter 10 20", "MouseOver 10 20 0", "MouseMove 10 20",
                               "MouseOver 10 20 10", "MouseOver 10 20 20"}},
                    InputCase{"DragWithoutTheDragFlag",
                              [](InputSourceContext& c) {
                                  // While the flag is off, the controller still tracks the drag
                                  // but sends no events, so none of these calls shows in the
                                  // expected lines.
                                  c.m_source->Drag(1, 2, 3, 4);
                                  EXPECT_TRUE(c.m_source->IsDragging());
                                  c.m_source->EndDrag();
                                  EXPECT_FALSE(c.m_source->IsDragging());
                                  c.m_view->GetModel().SetDraggable(true);
                                  // The first Drag with the flag on sends both DragBegin and Drag;
                                  // the second sends only Drag.
                                  c.m_source->Drag(1, 2, 3, 4);
                                  c.m_source->Drag(1, 2, 5, 6);
                                  c.m_source->EndDrag();
                              },
                              {"DragBegin", "Drag 1 2 3 4", "Drag 1 2 5 6", "DragEnd"}},
                    InputCase{"DragOverDropAndLeave",
                              [](InputSourceContext& c) {
                                  CGUIComponent* dragged = c.m_stack->Get(31);
                                  CPartsController* source = dragged->GetView()->GetPartsController();
                                  // The first call over the target gives only DragEnter, with the
                                  // dragged part's number 31. The position 1, 2 is not reported,
                                  // and DragOver starts with the second call.
                                  c.m_source->DragOver(source, 1, 2);
                                  c.m_source->DragOver(source, 3, 4);
                                  c.m_source->Drop(source, 3, 4);
                                  c.m_source->DragLeave(source);
                                  // A second leave without a new enter must stay silent, so just
                                  // one DragLeave is expected.
                                  c.m_source->DragLeave(source);
                              },
                              {"DragEnter 31", "DragOver 31 3 4", "Drop 31 3 4", "DragLeave 31"}}),
    [](const testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(InputSourceChainTest, LeftClickQueuesKeyAndClickMessagesWithTheUserValue) {
    testsupport::CInputTestWindow window;
    ASSERT_TRUE(window.Ok());
    {
        // The inner scope destroys the fixture and the installed input before the window they work
        // with.
        CInstalledHostInput hostInput;
        CGUIFixture fixture;
        CGUIComponent* part = fixture.m_list->Get(3);
        part->GetModel().m_userValue = 7;
        // A picture under the cursor in slot 1 (the recording sprite hits everywhere).
        part->GetView()->GetLLParts()->AttachSprite(
            1, new testsupport_parts::CRecordingSprite(kSpriteKindCG, true));
        // The cast is to a reference, so a view of another kind throws instead of giving a null
        // pointer.
        dynamic_cast<CGUIPartsView&>(*part->GetView()).GetModel().SetInputOn(true);
        CPartsController& source = *part->GetView()->GetPartsController();
        window.Activate(true);
        window.MoveMouse(10, 20);
        // Unlike Frame above, this asks HitTest whether the mouse is over the part and adds no
        // time, so no delayed repeat can occur.
        const auto frame = [&] {
            window.Pump();
            if (source.HitTest(true, 10, 20))
                source.MouseOver();
            source.PollKeys();
        };
        frame();
        window.ButtonDown(0, 10, 20);
        frame();
        window.ButtonUp(0, 10, 20);
        frame();
        std::vector<std::string> kinds;
        for (const auto& message : fixture.m_messages.GetMessages()) {
            EXPECT_EQ(message->m_part, 3);
            EXPECT_EQ(message->m_userValue, 7);
            std::string line = std::to_string(message->m_kind);
            for (const CGUIMessageVariable& variable : message->m_variables) {
                line.push_back(' ');
                line += std::to_string(variable.m_int);
            }
            // Kind 6 is MouseOver, queued on each hovered frame; leaving it out keeps the list to
            // the events that mark a change.
            if (message->m_kind != 6)
                kinds.push_back(line);
        }
        // Frame by frame: the first gives enter (1), the second move (2), key down (14) and key
        // repeat (16), and the third click (5) and key up (17). The click must be queued before
        // the key up.
        EXPECT_EQ(kinds,
                  (std::vector<std::string>{"1 10 20", "2 10 20", "14 1", "16 1", "5 10 20 1", "17 1"}));
    }
}

}  // namespace
