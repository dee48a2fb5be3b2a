// The whole inspector over a scene of real parts: it marks the selected
// part's sprites, shows its picture and changes nothing in the engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "parts/sprites/cg_sprite.h"
#include "parts/engine_state_image.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/widgets/gui_parts_view.h"
#include "platform/window/window.h"
#include "platform/window/tool_window.h"
#include "testing/golden_image.h"
#include "testing/script_int_array.h"
#include "tools/parts_inspector/dp_parts.h"

namespace partsengine::testsupport_parts {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

// Time for the window timers, read through TestClock and moved forward by Tick, so a test decides
// when a timer is due. It is not set back between tests and keeps growing.
std::uint64_t g_now = 1000;
std::uint64_t TestClock() { return g_now; }

// Packs a client position the way mouse messages carry it: x in the low 16 bits, y above them, so
// At(60, 10) is 10 * 65536 + 60 = 655420. Both must be non-negative; a negative x would set the
// bits of y as well.
pw::LParam At(int x, int y) { return static_cast<pw::LParam>(x | y << 16); }

// Parts 12 and 17 each show the CG "hgauge" in state 1, on the global engine the inspector reads.
// Windows run in process on a clock the test moves, and the user's configuration folder is swapped
// for one of the test's own.
class InspectorSceneTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        // A failed ASSERT in the base leaves only the base's SetUp, so it has to be asked for
        // here.
        if (HasFatalFailure())
            return;
        m_config = m_folder.Host("config");
        std::filesystem::create_directories(m_config);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        // The text is copied because setenv may invalidate the pointer getenv returned; m_hadOld
        // tells an unset variable from an empty one.
        m_old = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        Stack().Init(nullptr, &m_factory, &m_engine, &m_graph, &m_sounds);
        for (int part : {12, 17}) {
            Slots(part)->SetSpriteKind(kSpriteKindCG, 1);
            ASSERT_TRUE(static_cast<CCGSprite*>(Slots(part)->GetSprite(1))->SetCG("hgauge", 1));
        }
        Stack().Get(12)->GetModel().m_x = 12.0f;
        Stack().Get(12)->GetModel().m_y = -3.0f;
    }
    // The inspector goes first, while the engine it reads still exists.
    // SelectedPartIsMarkedAndShown ends with the mouse button down, so the capture is released,
    // and leftover messages are dispatched before the engine is destroyed. Clock, backend and
    // environment belong to the whole process and must be put back for later tests.
    void TearDown() override {
        dpparts::Destroy();
        pw::ReleaseCapture();
        Pump();
        Destroy();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        PartSpriteFixture::TearDown();
    }
    // Dispatches until the queue is empty, including what the handlers themselves post. The clock
    // stands still meanwhile.
    static void Pump() {
        pw::Message m;
        while (pw::PeekMessage(m))
            pw::DispatchMessage(m);
    }
    // Empties the queue after each step of 33, so Tick(50) gives the timers fifty turns, where one
    // jump of 1650 would be a single turn.
    static void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            g_now += 33;
            Pump();
        }
    }
    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }
    static CLLParts* Slots(int part) { return Stack().Get(part)->MakePartsView()->GetLLParts(); }
    static std::vector<int> SpriteNumbers() {
        std::vector<int> numbers;
        for (const auto& entry : chipmunk::GetEngine()->GetCurrentSprites().GetMap())
            numbers.push_back(entry.first);
        return numbers;
    }
    // The tick lets the new windows handle their first messages before a test touches them. The
    // frame belongs to the plug-in and must not be used after dpparts::Destroy.
    static dpparts::CMainWindow* Open() {
        dpparts::Create(0);
        dpparts::GetPlugin()->OpenWindow();
        Tick();
        return dpparts::GetPlugin()->GetMainWindow();
    }
    // Row `row` of the parts list chosen (the button held over a tick).
    static void ChoosePartRow(dpparts::CMainWindow* frame, int row) {
        const platform::WindowHandle list = frame->GetTabWindow()->m_partsPage->m_list->GetHandle();
        // Rows are 12 high, the first starts at 32, and the extra 2 lands inside the row: row 0
        // gives y = 34, row 1 gives 46.
        const int y = 24 + 8 + row * 12 + 2;
        pw::SendMessage(list, msg::kMouseMove, 0, At(20, y));
        pw::SendMessage(list, msg::kLButtonDown, 0, At(20, y));
        Tick();
        pw::SendMessage(list, msg::kLButtonUp, 0, At(20, y));
        Tick();
    }

    partstest::CRecordingSoundManager m_sounds;
    std::string m_config;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(InspectorSceneTest, SelectedPartIsMarkedAndShown) {
    dpparts::CMainWindow* frame = Open();
    ChoosePartRow(frame, 0);
    ASSERT_EQ(frame->GetTabWindow()->m_partsPage->GetSelectedNumber(), 12);
    std::vector<int> shown;
    dpparts::CPartsEngineWrapper::GetSpriteNumbers(12, 1, shown);
    ASSERT_EQ(shown.size(), 1u);
    // The view shows part 12's CG.
    EXPECT_EQ(frame->GetViewWindow()->m_currentNumber, shown[0]);
    EXPECT_EQ(frame->GetViewWindow()->m_pixels.GetWidth(), 200u);
    // The sprite tab opens with the part's sprite marked.
    pw::SendMessage(frame->GetTabWindow()->GetHandle(), msg::kMouseMove, 0, At(60, 10));
    pw::SendMessage(frame->GetTabWindow()->GetHandle(), msg::kLButtonDown, 0, At(60, 10));
    const std::vector<std::int32_t>& marked = frame->GetTabWindow()->m_spritePage->m_list->m_view.m_markedNumbers;
    // The scene fills state 1 alone, so its sprite is marked once; a sprite shared by several
    // states would be listed once for each.
    EXPECT_EQ(std::count(marked.begin(), marked.end(), shown[0]), 1) << "states 1 to 3, in that order";
    EXPECT_EQ(marked.front(), shown[0]);
}

// The parts page cut from the frame's canvas, down to the canvas's foot,
// where the frame's status bar shows the counts; 0xAARRGGBB a pixel.
void PageOfCanvas(dpparts::CMainWindow* frame, const std::vector<std::uint32_t>& canvas, int width, int height,
                  std::vector<std::uint8_t>& bytes, int& pageWidth, int& pageHeight) {
    pw::Rect page;
    ASSERT_TRUE(pw::GetWindowRect(frame->GetTabWindow()->m_partsPage->GetHandle(), page));
    pw::Point origin{0, 0};
    ASSERT_TRUE(pw::ClientToScreen(frame->GetHandle(), origin));
    // The page's rectangle is in screen coordinates, the canvas starts at the frame's client
    // origin. With the page at x = 110 and the origin at 100, the cut starts in column 10.
    const int left = page.left - origin.x;
    const int top = page.top - origin.y;
    // Clipped to the canvas, so the loops below never read past its right or lower edge.
    pageWidth = std::min(page.Width(), width - left);
    pageHeight = std::min(page.Height(), height - top);
    ASSERT_TRUE(left >= 0 && top >= 0 && pageWidth > 0 && pageHeight > 0);
    bytes.clear();
    for (int y = top; y < top + pageHeight; ++y)
        for (int x = left; x < left + pageWidth; ++x) {
            const std::uint32_t pixel = canvas[static_cast<std::size_t>(y) * width + x];
            // Lowest byte first, which gives blue, green, red, alpha: 0xFF102030 becomes 30 20 10
            // FF.
            for (int shift : {0, 8, 16, 24})
                bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
        }
}

// The parts page with part 12 chosen: the rows by number with the six
// default columns, part 12's state-1 report and the part tree. Drawn in
// process, and presented on SDL's offscreen driver, where what the window
// shows reads back as its canvas.
TEST_F(InspectorSceneTest, PartsPagePicture) {
    // Both rounds are compared with the same golden picture, so presenting must not alter a pixel.
    for (const pw::Backend backend : {pw::Backend::kInProcess, pw::Backend::kAuto}) {
        SCOPED_TRACE(backend == pw::Backend::kAuto ? "presented" : "in process");
        pw::SetBackend(backend);
        dpparts::CMainWindow* frame = Open();
        // kAuto may settle on another backend, which shows only once the window exists. By then
        // the in-process round has already been compared.
        if (backend == pw::Backend::kAuto && pw::WindowBackend(frame->GetHandle()) != pw::Backend::kDesktop) {
            dpparts::Destroy();
            Pump();
            GTEST_SKIP() << "no desktop window here";
        }
        ChoosePartRow(frame, 0);
        Tick(2);
        ASSERT_EQ(frame->GetTabWindow()->m_partsPage->GetSelectedNumber(), 12);
        std::vector<std::uint32_t> canvas;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(pw::ReadWindowCanvas(frame->GetHandle(), canvas, width, height));
        if (backend == pw::Backend::kAuto) {
            std::vector<std::uint32_t> shown;
            ASSERT_TRUE(pw::PresentWindowCanvas(frame->GetHandle(), &shown));
            ASSERT_EQ(shown.size(), canvas.size());
            // From here on the comparison judges what the window showed, no longer what was drawn
            // for it.
            canvas = shown;
        }
        std::vector<std::uint8_t> bytes;
        int pageWidth = 0;
        int pageHeight = 0;
        PageOfCanvas(frame, canvas, width, height, bytes, pageWidth, pageHeight);
        const auto result =
            ::testsupport::CompareWithGolden("parts_inspector_parts_page", pageWidth, pageHeight, bytes, {0, 0.0});
        EXPECT_TRUE(result.matched) << result.message;
        // The next round needs a window created under its own backend, so this one has to go
        // first.
        dpparts::Destroy();
        Pump();
    }
}

// A run with the inspector ticking on both pages ends as one without it.
TEST_F(InspectorSceneTest, ReadsOnly) {
    ::testsupport::CScriptIntArray before;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &before));
    // The sprite numbers are compared beside the saved state, so a sprite created or dropped in
    // the graphics engine is noticed in its own right.
    const std::vector<int> spritesBefore = SpriteNumbers();

    dpparts::CMainWindow* frame = Open();
    ChoosePartRow(frame, 1);
    Tick(50);
    pw::SendMessage(frame->GetTabWindow()->GetHandle(), msg::kMouseMove, 0, At(60, 10));
    pw::SendMessage(frame->GetTabWindow()->GetHandle(), msg::kLButtonDown, 0, At(60, 10));
    pw::SendMessage(frame->GetTabWindow()->GetHandle(), msg::kLButtonUp, 0, At(60, 10));
    Tick(50);
    // Closed before the second snapshot, so that opening, running and closing are all covered.
    dpparts::GetPlugin()->CloseWindow();

    ::testsupport::CScriptIntArray after;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &after));
    EXPECT_EQ(before.m_values, after.m_values);
    EXPECT_EQ(SpriteNumbers(), spritesBefore);
}

}  // namespace
}  // namespace partsengine::testsupport_parts
