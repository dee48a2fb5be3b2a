/*
 * Drives a stack of GUI controllers in two ways and checks part lookup, layering, saving and
 * input. The first group calls the stack directly, with no input device, and looks at numbers,
 * layers, removal, depths and the saved image. The second sends scripted mouse and key events
 * through a test window: an event is queued, the window is pumped, the stack is updated, and the
 * resulting messages, sounds and sources are compared. View registration is shared by the whole
 * process, so both fixtures register before parts are made and unregister after the stack has
 * dropped them. A last test checks the frame's draw sort.
 */
#include <gtest/gtest.h>

#include <functional>

#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/host_input_fixture.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/tests/recording_sprite.h"
#include "platform/window/messages.h"
#include "testing/input_test_window.h"

namespace {

using namespace partstest;
namespace vk = platform::window::vk;

using partsengine::testsupport_parts::CRecordingSprite;

// The real parts view; its slots play through the controller's sound manager.
void RegisterControllerViews() {
    CGUIPartsView::Register();
}

// The result is null when the part's view is of another class. Callers use it unchecked, so pass
// only parts that carry a parts view.
CGUIPartsView* PartsView(CGUIComponent* part) {
    return dynamic_cast<CGUIPartsView*>(part->GetView());
}

// A recording sprite in slot 1 of the part's parts view, to read its depth
// and updates.
CRecordingSprite* RecordSlot1(CGUIComponent* part) {
    // The pointer is returned so that a test can read the sprite after an update; it is of use
    // only while the part still exists.
    auto* sprite = new CRecordingSprite(kSpriteKindCG, true);
    part->GetView()->GetLLParts()->AttachSprite(1, sprite);
    return sprite;
}

// The factory table outlives a test, so every kind is set back to null to keep one test's
// registrations from reaching the next.
void UnregisterViews() {
    for (int kind = 0; kind < kViewKindCount; ++kind)
        CGUIViewFactory::Register(kind, nullptr);
}

// ---- Stack without input --------------------------------------------------------------

class ControllerStackTest : public testing::Test {
protected:
    // Views are registered before Init, because the stack creates parts with views from then on.
    ControllerStackTest() {
        RegisterControllerViews();
        m_stack.Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
    }
    ~ControllerStackTest() override {
        // A destructor body runs before the members are destroyed, so the parts have to be cleared
        // here by hand; otherwise they would still exist when their view kinds are unregistered.
        m_stack.Clear();
        UnregisterViews();
    }

    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    // Declared last so that it is destroyed first: it holds pointers to the message list and the
    // sound manager above.
    CGUIControllerStack m_stack{&m_messages};
};

// The lowest free engine number is handed out first, so a released one comes back before the range
// grows: with ...1002 free and ...1003 taken, the next is ...1002, and the one after that ...1004.
TEST_F(ControllerStackTest, NumbersComeFromTheBaseAndAreReused) {
    // The base controller took the first number.
    EXPECT_EQ(m_stack.GetBase()->GetNumber(), 1000001000);
    EXPECT_EQ(m_stack.AllocateNumber(), 1000001001);
    EXPECT_EQ(m_stack.AllocateNumber(), 1000001002);
    EXPECT_EQ(m_stack.AllocateNumber(), 1000001003);
    m_stack.ReleaseNumber(1000001002);
    // Releasing a number that was never allocated changes nothing. The count of 3 below is the
    // base, ...1001 and ...1003.
    m_stack.ReleaseNumber(5);
    EXPECT_EQ(m_stack.GetUsedNumberCount(), 3u);
    EXPECT_EQ(m_stack.AllocateNumber(), 1000001002);
    // A widget's inner part takes an engine number and gives it back when removed.
    CGUIComponent* inner = m_stack.GetBase()->MakeComponent();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetNumber(), 1000001004);
    // Removing the part by its number is enough to free the number; no separate ReleaseNumber call
    // is made.
    m_stack.RemoveComponent(1000001004);
    EXPECT_FALSE(m_stack.IsNumberUsed(1000001004));
}

TEST_F(ControllerStackTest, PartsAreFoundBaseFirstAndMadeInTheCurrentLayer) {
    // Nothing pushed: a controller is pushed and the part made there.
    CGUIComponent* part = m_stack.Get(42);
    ASSERT_EQ(m_stack.GetPushed().size(), 1u);
    EXPECT_EQ(m_stack.GetPushed()[0]->GetList().Find(42), part);
    // The controller pushed on demand draws its own number from the same pool as parts, here the
    // first one after the base's.
    EXPECT_EQ(m_stack.GetPushed()[0]->GetNumber(), 1000001001);
    // The same number in the base controller wins.
    CGUIComponent* basePart = m_stack.GetBase()->GetList().Get(42);
    EXPECT_EQ(m_stack.Get(42), basePart);
    EXPECT_TRUE(m_stack.Exists(42));
    // Removal follows the same search order as Get, so one call takes away just the base's 42 and
    // uncovers the pushed one.
    m_stack.RemoveComponent(42);
    EXPECT_EQ(m_stack.Get(42), part);
    // Part number 0 is never made: Get gives null for it instead of creating a part, and leaves
    // nothing behind.
    EXPECT_EQ(m_stack.Get(0), nullptr);
    EXPECT_FALSE(m_stack.Exists(0));
}

TEST_F(ControllerStackTest, PushPopAndCurrent) {
    m_stack.PushController(m_stack.AllocateNumber(), 0);  // A
    m_stack.PushController(m_stack.AllocateNumber(), 1);  // B
    m_stack.PushController(m_stack.AllocateNumber(), 2);  // C
    const std::int32_t a = m_stack.GetPushed()[0]->GetNumber();
    m_stack.SelectCurrent(a);
    // Index -1 inserts just above the current one.
    m_stack.PushController(77, -1);
    ASSERT_EQ(m_stack.GetPushed().size(), 4u);
    EXPECT_EQ(m_stack.GetPushed()[1]->GetNumber(), 77);
    // The inserted controller also becomes the current one. The order is now A, 77, B, C.
    EXPECT_EQ(m_stack.GetCurrentIndex(), 1);
    m_stack.SelectCurrent(m_stack.GetBase()->GetNumber());
    EXPECT_EQ(m_stack.GetCurrent(), m_stack.GetBase());
    // With the base current, the index falls back to the last pushed one: four controllers give 3.
    // It cannot be used to tell whether the current controller is a pushed one.
    EXPECT_EQ(m_stack.GetCurrentIndex(), 3);  // not among the pushed
    // Selecting an unknown number does not keep the old choice; it leaves no current controller at
    // all.
    m_stack.SelectCurrent(12345);
    EXPECT_EQ(m_stack.GetCurrent(), nullptr);

    // Popping collects the layer's user values in draw order.
    m_stack.SelectCurrent(77);
    // Both parts are made in 77, the current layer. Nothing sets their depth, so the draw order is
    // the order of creation, 5 before 3, and not the order of their numbers.
    m_stack.Get(5)->GetModel().m_userValue = 50;
    m_stack.Get(3)->GetModel().m_userValue = 30;
    // The 99 shows that the pop replaces the contents of the vector and does not append to them.
    std::vector<std::int32_t> values{99};
    // Index -1 pops the current controller, and the one below it, A, becomes current.
    m_stack.PopController(-1, values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{50, 30}));
    EXPECT_EQ(m_stack.GetCurrent(), m_stack.GetPushed()[0]);

    // Popping the only pushed controller leaves a fresh, empty, current one.
    for (int i = 0; i < 2; ++i)
        m_stack.PopController(5, values);
    // Puts a part in the last controller, so that the zero count at the end proves it was replaced
    // or emptied.
    m_stack.Get(8);
    m_stack.PopController(0, values);
    ASSERT_EQ(m_stack.GetPushed().size(), 1u);
    EXPECT_EQ(m_stack.GetCurrent(), m_stack.GetPushed()[0]);
    EXPECT_EQ(m_stack.GetPushed()[0]->GetList().GetCount(), 0u);
}

// The floor is 1000000000: pushed parts numbered below it go in the first removal, while that
// number itself and everything in the base stay. The second removal takes those too and lists the
// base's values ahead of the pushed ones.
TEST_F(ControllerStackTest, BulkRemovalKeepsTheFloorAndTheBase) {
    m_stack.GetBase()->GetList().Get(7)->GetModel().m_userValue = 70;
    m_stack.Get(999999999)->GetModel().m_userValue = 1;
    m_stack.Get(1000000000)->GetModel().m_userValue = 2;
    std::vector<std::int32_t> values;
    m_stack.RemovePushedComponents(values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(m_stack.Exists(999999999));
    EXPECT_TRUE(m_stack.Exists(1000000000));
    EXPECT_TRUE(m_stack.Exists(7));
    m_stack.RemoveAllComponents(values);
    EXPECT_EQ(values, (std::vector<std::int32_t>{70, 2}));
    EXPECT_FALSE(m_stack.Exists(7));
    EXPECT_FALSE(m_stack.Exists(1000000000));
}

TEST_F(ControllerStackTest, UpdateGivesTheBaseTheHighestDepths) {
    CRecordingSprite* pushed = RecordSlot1(m_stack.Get(10));
    CRecordingSprite* base = RecordSlot1(m_stack.GetBase()->GetList().Get(11));
    // The first argument is the elapsed time, which the slots receive unchanged, hence the "Update
    // 10" looked for in the log.
    m_stack.Update(10, false, true);
    // Three slots a part: the pushed part's take 1..3, the base part's 4..6.
    EXPECT_EQ(pushed->m_z, 1);
    EXPECT_EQ(base->m_z, 4);
    EXPECT_EQ(std::count(base->m_log.begin(), base->m_log.end(), "Update 10"), 1);
}

TEST_F(ControllerStackTest, ImageRoundTripsAndRebuildsTheNumbers) {
    m_stack.SetBackgroundClickSound(31);
    m_stack.GetBase()->GetList().Get(3)->GetModel().m_x = 12;
    m_stack.Get(4);
    m_stack.PushController(m_stack.AllocateNumber(), -1);
    // The largest 32-bit number is used on purpose: number tracking has to cope with it without
    // storage that grows with the value.
    m_stack.Get(2147483647)->GetModel().m_y = 9;
    m_stack.Get(5);
    // Moves the selection away from the controller pushed last, so that the loaded image must
    // carry the choice and cannot pass by a default.
    m_stack.SelectCurrent(m_stack.GetPushed()[0]->GetNumber());
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(m_stack.Save(image));

    // Load runs on a stack that never had Init called.
    CGUIControllerStack loaded(&m_messages);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetBackgroundClickSound(), 31);
    EXPECT_EQ(loaded.GetPushed().size(), 2u);
    EXPECT_EQ(loaded.GetCurrent(), loaded.GetPushed()[0]);
    ASSERT_TRUE(loaded.Exists(2147483647));
    EXPECT_EQ(loaded.Get(2147483647)->GetModel().m_y, 9);
    // The numbers in use are a few, not a table up to 2^31.
    EXPECT_EQ(loaded.GetUsedNumberCount(), 4u);
    EXPECT_TRUE(loaded.IsNumberUsed(2147483647));
    // This takes one more number before the second save, yet the bytes still match, so the numbers
    // in use are not part of the image but are worked out again from the controllers and parts.
    EXPECT_EQ(loaded.AllocateNumber(), 1000001003);

    fileimage::CFileImageMaker again;
    ASSERT_TRUE(loaded.Save(again));
    EXPECT_EQ(again.GetVector(), image.GetVector());

    // An image with no pushed controller fails; so does any cut one.
    std::vector<std::uint8_t> bytes = image.GetVector();
    CGUIControllerStack empty(&m_messages);
    empty.Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
    fileimage::CFileImageMaker none;
    // Saving with nothing pushed succeeds; it is the load that turns such an image down.
    ASSERT_TRUE(empty.Save(none));
    // The cuts fall in the first bytes, in the middle and one byte short of the end, so even a
    // nearly whole image must be refused.
    for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        fileimage::CFileImageAnalyser r(part);
        CGUIControllerStack s(&m_messages);
        EXPECT_FALSE(s.Load(r)) << cut;
    }
    fileimage::CFileImageAnalyser zeroReader(none.GetVector());
    CGUIControllerStack s(&m_messages);
    EXPECT_FALSE(s.Load(zeroReader));
}

// ---- Scripted input through the whole stack ---------------------------------------------

namespace input {

// The real main window's input, a stack over it and parts whose state-1
// slot is a rectangle hit area; one frame is a pump and an update of 10
// time units.
class InputContext {
public:
    // Returns false when the test window could not be set up, and m_stack is then still null, so a
    // case must not run. The cursor is parked at (5, 5) and pumped so that each case starts from a
    // known place.
    bool Ready() {
        if (!m_window.Ok())
            return false;
        RegisterControllerViews();
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        m_window.Activate(true);
        m_window.MoveMouse(5, 5);
        m_window.Pump();
        return true;
    }
    ~InputContext() {
        // The stack goes first, while its view kinds, message list and sound manager still exist.
        m_stack.reset();
        UnregisterViews();
        // Some cases end with input held: FocusMovesWithKeyUps leaves the left button and A down.
        // All are let go here so that the next case does not start with them pressed.
        for (int button = 0; button < 3; ++button)
            m_window.ButtonUp(button, 0, 0);
        for (int key : {int{'A'}})
            m_window.KeyUp(key);
        m_window.Pump();
    }

    // A clickable part at (x, y) of w x h, drawn above the parts made before
    // it; it does not report clicks unless a case turns that on.
    CGUIPartsView* Part(std::int32_t number, float x, float y, int w, int h) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = x;
        part->GetModel().m_y = y;
        // Depth equals the part number, so 11 covers 10 where they overlap.
        part->GetModel().m_z = number;
        CGUIPartsView* view = PartsView(part);
        view->GetLLParts()->GetRectangleDetectionSprite(1)->SetRectangle(static_cast<float>(w),
                                                                         static_cast<float>(h));
        view->GetModel().SetInputOn(true);
        view->GetModel().SetClickReport(false);
        return view;
    }
    CGUIController& Controller() { return *m_stack->GetTop(); }
    // Latches the input layer (pushed first when missing) and runs the frame
    // that makes the cursor position known.
    void Latch() {
        // GetTop is called for its side effect: a case without parts has no pushed controller yet,
        // and LatchAll needs one to latch.
        m_stack->GetTop();
        m_stack->LatchAll();
        Frame();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Pumping before the update lets an event queued by Move, Press or Release take effect
            // in that same frame.
            m_window.Pump();
            m_stack->Update(10, false, true);
        }
    }
    void Move(int x, int y) {
        m_window.MoveMouse(x, y);
        Frame();
    }
    void Press(int button, int x, int y) {
        m_window.ButtonDown(button, x, y);
        Frame();
    }
    void Release(int button, int x, int y) {
        m_window.ButtonUp(button, x, y);
        Frame();
    }
    // "part kind" of every queued message but the per-frame ones (mouse over
    // and move, key pressing and repeat), then the queue is emptied.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& message : m_messages.GetMessages()) {
            if (message->m_kind == 2 || message->m_kind == 6 || message->m_kind == 15 ||
                message->m_kind == 16)
                continue;
            out.push_back(std::to_string(message->m_part) + " " + std::to_string(message->m_kind));
        }
        // Emptying the queue lets a case call this just to discard earlier messages and then check
        // only what the next step adds.
        m_messages.GetMessages().clear();
        return out;
    }

    testsupport::CInputTestWindow m_window;
    CInstalledHostInput m_hostInput;
    CGUIMessageList m_messages;
    CRecordingSoundManager m_sounds;
    std::unique_ptr<CGUIControllerStack> m_stack;
};

// Message kinds: 1 enter, 3 leave, 5 click, 7 drag begin, 8 drag, 9 drag end,
// 14 key down, 17 key up, 18 focus in, 19 focus out.
struct Case {
    // Becomes part of the test's name, where gtest accepts only letters, digits and underscores
    // and needs every name to be unique.
    const char* name;
    std::function<void(InputContext&)> run;
};

class ControllerInputTest : public testing::TestWithParam<Case> {};

TEST_P(ControllerInputTest, Sequence) {
    InputContext context;
    ASSERT_TRUE(context.Ready());
    GetParam().run(context);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerInputTest,
    testing::Values(
        Case{"ButtonHeldAtLatchIsNoPress",
             [](InputContext& c) {
                 c.Part(10, 0, 0, 100, 100);
                 c.m_window.MoveMouse(20, 20);
                 // The button goes down and is pumped before Latch, so the controller first sees
                 // it as already held, and its later release is no click either.
                 c.m_window.ButtonDown(0, 20, 20);
                 c.m_window.Pump();
                 c.Latch();
                 c.Frame(3);
                 c.Release(0, 20, 20);
                 c.Frame();
                 // Hovered, but never pressed, focused or clicked.
                 EXPECT_EQ(c.Messages(), (std::vector<std::string>{"10 1"}));
                 EXPECT_FALSE(PartsView(c.m_stack->Get(10))->HasFocus());
             }},
        Case{"PressOnEmptySpace",
             [](InputContext& c) {
                 c.Part(10, 200, 200, 50, 50);
                 c.Latch();
                 c.Move(20, 20);
                 c.Press(0, 20, 20);
                 c.Move(30, 25);
                 CPartsController* background = c.Controller().GetBackgroundSource();
                 EXPECT_EQ(c.Controller().GetPressedSource(), background);
                 EXPECT_EQ(c.Controller().GetFocusedSource(), background);
                 EXPECT_TRUE(background->IsInside());
                 // The cursor moved by (10, 5) with the button held, but pressing empty space
                 // starts no drag.
                 EXPECT_FALSE(background->IsDragging());
                 EXPECT_TRUE(c.Messages().empty());
             }},
        Case{"PassThroughPartIsSkipped",
             [](InputContext& c) {
                 c.Part(10, 0, 0, 100, 100);
                 CGUIPartsView* cover = c.Part(11, 0, 0, 100, 100);
                 cover->GetModel().SetInputOn(false);
                 // Part 11 has the same rectangle as 10 and lies above it, so without this flag it
                 // would be the one in the way.
                 cover->GetModel().SetPassThrough(true);
                 c.Latch();
                 c.Move(20, 20);
                 c.Messages();
                 c.Press(0, 20, 20);
                 c.Release(0, 20, 20);
                 // A mouse button counts as a key as well: the press gives focus and then key
                 // down, the release gives the click before the key up.
                 EXPECT_EQ(c.Messages(), (std::vector<std::string>{"10 18", "10 14", "10 5", "10 17"}));
             }},
        Case{"DragThirtyPixelsThenRightCancel",
             [](InputContext& c) {
                 CGUIPartsView* view = c.Part(10, 100, 100, 50, 50);
                 view->GetModel().SetDraggable(true);
                 CGUIModel& model = c.m_stack->Get(10)->GetModel();
                 model.m_shakeX = 4;
                 c.Latch();
                 c.Move(110, 110);
                 c.Press(0, 110, 110);
                 c.Messages();
                 c.Move(140, 110);
                 EXPECT_EQ(model.m_x, 134.0f);  // 30 plus the shake offset at the press
                 EXPECT_EQ(model.m_y, 100.0f);
                 c.Press(1, 140, 110);
                 // The cancel undoes the 30 pixels of movement but keeps the shake offset: 134 -
                 // 30 = 104, not the original 100.
                 EXPECT_EQ(model.m_x, 104.0f);
                 // Drag begin with the move, the drag back to the start at the cancel.
                 EXPECT_EQ(c.Messages(), (std::vector<std::string>{"10 7", "10 8", "10 8", "10 9"}));
                 // Nothing more while the right button stays down.
                 c.Move(160, 120);
                 // The drag is already over, so letting go of the left button brings neither a
                 // click nor a key up.
                 c.Release(0, 160, 120);
                 EXPECT_EQ(model.m_x, 104.0f);
                 EXPECT_EQ(c.Messages(), (std::vector<std::string>{}));
                 EXPECT_EQ(c.Controller().GetPressedSource(), c.Controller().GetBackgroundSource());
             }},
        Case{"SoundsSilentForTheFirst300Units",
             [](InputContext& c) {
                 CGUIPartsView* view = c.Part(10, 0, 0, 100, 100);
                 view->SetStateSound(2, 77);
                 view->SetStateSound(3, 78);
                 c.Latch();
                 c.Move(20, 20);
                 c.Press(0, 20, 20);
                 c.Release(0, 20, 20);
                 c.Move(300, 300);
                 // Five frames of 10 units have passed since latching, 50 in all, well inside the
                 // silent time.
                 EXPECT_TRUE(c.m_sounds.GetPlayed().empty());
                 // Adds 300 units, for 350 in total, so the same gestures are now heard. Each
                 // sound plays once; the release adds no third.
                 c.Frame(30);
                 c.Move(20, 20);
                 c.Press(0, 20, 20);
                 c.Release(0, 20, 20);
                 EXPECT_EQ(c.m_sounds.GetPlayed(), (std::vector<std::int32_t>{77, 78}));
             }},
        Case{"BackgroundClickPlaysTheStackSound",
             [](InputContext& c) {
                 c.m_stack->SetBackgroundClickSound(55);
                 c.Latch();
                 c.Move(20, 20);
                 // Waits out the silent time at the start, or the click would make no sound.
                 c.Frame(30);
                 c.Press(0, 20, 20);
                 c.Release(0, 20, 20);
                 EXPECT_EQ(c.m_sounds.GetPlayed(), (std::vector<std::int32_t>{55}));
             }},
        Case{"MouseLeavingTheWindow",
             [](InputContext& c) {
                 c.Part(10, 0, 0, 100, 100);
                 c.Latch();
                 c.Move(20, 20);
                 c.Press(0, 20, 20);
                 c.Messages();
                 c.Move(5000, 5000);
                 EXPECT_EQ(c.Messages(), (std::vector<std::string>{"10 3"}));
                 // A position outside the window is not stored; the last one inside is kept, even
                 // with the button still down.
                 EXPECT_EQ(c.Controller().GetLastX(), 20);
                 EXPECT_EQ(c.Controller().GetLastY(), 20);
             }},
        Case{"FocusMovesWithKeyUps",
             [](InputContext& c) {
                 c.Part(10, 0, 0, 50, 50);
                 c.Part(11, 100, 0, 50, 50);
                 c.Latch();
                 c.Move(20, 20);
                 c.Press(0, 20, 20);
                 c.Release(0, 20, 20);
                 // A stays down while the focus moves. Part 10 therefore gets a key up for it, and
                 // part 11 gets two key downs, one for A and one for the mouse button.
                 c.m_window.KeyDown('A');
                 c.Frame();
                 c.Move(120, 20);
                 c.Messages();
                 c.Press(0, 120, 20);
                 // The controller observes a source before its part does: A's
                 // focus-out is queued as B's focus-in reaches the controller.
                 EXPECT_EQ(c.Messages(),
                           (std::vector<std::string>{"10 19", "11 18", "11 14", "11 14", "10 17"}));
             }},
        Case{"BackgroundIsHitAnywhereOnTheScreen",
             [](InputContext& c) {
                 int w = 0;
                 int h = 0;
                 // The ASSERT macros work here because the lambda returns void; a failure leaves
                 // the lambda only.
                 ASSERT_TRUE(GetHostInput().GetScreenSize(w, h));
                 ASSERT_GT(w, 1);
                 ASSERT_GT(h, 1);
                 // The pushed controller and the base each have a background of their own, and
                 // both must cover the screen.
                 for (CGUIController* controller : {&c.Controller(), c.m_stack->GetBase()}) {
                     CGUIView* view = controller->GetBackground()->GetView();
                     ASSERT_EQ(view->GetViewKind(), kViewParts);
                     EXPECT_EQ(view->GetStateKind(1), kSpriteKindRectangleDetection);
                     for (auto [x, y] :
                          {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 3}})
                         EXPECT_TRUE(view->HitTest(x, y, 1)) << x << "," << y;
                     EXPECT_FALSE(view->HitTest(w + 1, h / 2, 1));
                     EXPECT_FALSE(view->HitTest(w / 2, -2, 1));
                 }
             }},
        Case{"ClickedPartForOneFrame",
             [](InputContext& c) {
                 CGUIPartsView* view = c.Part(10, 0, 0, 100, 100);
                 // Part() turns click reports off, and without them the clicked part would not be
                 // recorded.
                 view->SetClickReport(true);
                 c.Latch();
                 c.Move(20, 20);
                 c.Press(0, 20, 20);
                 EXPECT_EQ(c.Controller().GetClickedPart(), 0);
                 c.Release(0, 20, 20);
                 EXPECT_EQ(c.Controller().GetClickedPart(), 10);
                 // The number lasts for the frame of the release only, so a reader has to fetch it
                 // before the next update.
                 c.Frame();
                 EXPECT_EQ(c.Controller().GetClickedPart(), 0);
             }}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace input

}  // namespace

namespace {

// The keyed sort of a frame gives exactly the order of sorting by DrawOrderLess.
TEST(DrawOrderSortTest, KeyedSortMatchesTheComparison) {
    // The keys repeat every 5, 4 and 3 parts, so all 60 combinations occur five times among the
    // 300, which gives plenty of ties to settle.
    partstest::CGUIFixture fixture;
    CGUIComponentList& list = *fixture.m_list;
    for (int i = 1; i <= 300; ++i) {
        CGUIComponent* part = list.Get(i);
        part->GetModel().m_z = (i * 7) % 5;
        part->GetModel().m_y = static_cast<float>((i * 13) % 4);
        part->GetModel().m_x = static_cast<float>((i * 29) % 3);
        // Builds chains of four: 1 is a root, 2 hangs on 1, 3 on 2, 4 on 3, and 5 starts anew. The
        // parent has always been made in an earlier round.
        if (i % 4 != 1)
            part->SetParent(i - 1);
    }
    std::vector<CGUIComponent*> expected = list.GetDrawList();
    // std::sort does not keep the order of equal items, so the exact match below relies on
    // DrawOrderLess telling any two parts apart, even when their depth and position agree.
    std::sort(expected.begin(), expected.end(), DrawOrderLess);
    list.SortDrawOrder();
    EXPECT_EQ(list.GetDrawList(), expected);
}

}  // namespace
