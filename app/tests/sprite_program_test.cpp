// The program's own component table with the sprite engine: the main system
// starts (the CG manager and the sprite engine initialised in its second
// phase), a sprite made in the sprite engine is drawn through the main
// window's graphics engine and presented, and the window's pixels are read
// back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/component_registration.h"
#include "foundation/files/file_path.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/d3d_view.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "main_system/component_table.h"
#include "main_system/main_system.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/dialog/box_recorder.h"
#include "platform/file/host_path.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/window/window.h"
#include "testing/egl_test_context.h"
#include "testing/test_game.h"

namespace {

// A main that returns at once is enough here, because the test makes and presents the sprite
// itself through C++ calls.
const char* kSpriteMainReturns = R"(
.function void main
    RETURN
.main main
)";

class SpriteProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_game.Ok());
        // Held in a member so that the game's environment stays in force for the whole test body,
        // not just for SetUp.
        m_environment = std::make_unique<testsupport::CScopedEnvironment>(m_game.Environment());
        platform::window::SetBackend(platform::window::Backend::kInProcess);
        filesystem::SetBaseFolderPath(m_game.GameSystem());
        ASSERT_TRUE(platform::file::SetCurrentFolder(m_game.GameSystem()));
        m_game.WriteSettings();
        ASSERT_TRUE(m_game.WriteScript(kSpriteMainReturns));
        app::RegisterComponents(m_table);
    }
    void TearDown() override {
        // The test body sets m_window just before it registers the context, so a run that skips or
        // fails earlier still has kNoWindow and unregisters nothing.
        if (m_window != platform::kNoWindow)
            platform::gpu::UnregisterWindowContext(m_window);
        // The backend choice outlives the fixture, so it is put back for whatever test runs next
        // in this process.
        platform::window::SetBackend(platform::window::Backend::kAuto);
    }

    testsupport::CTestGame m_game;
    // Declared after m_game and so destroyed before it.
    std::unique_ptr<testsupport::CScopedEnvironment> m_environment;
    kolm0::CComponentTable m_table;
    platform::dialog::CBoxRecorder m_boxes;
    platform::WindowHandle m_window = platform::kNoWindow;
};

TEST_F(SpriteProgramTest, StartsWithTheSpriteEngineAndPresentsASprite) {
    kolm0::CMainSystem mainSystem(m_table);
    // Answers 2^40 bytes free for every path, so the start does not depend on the disk of the
    // machine running the test.
    mainSystem.SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
    ASSERT_TRUE(mainSystem.Init("", 1)) << testing::PrintToString(m_boxes.RecordedTexts());
    // The second phase initialised both: the sprite engine holds the main window.
    ASSERT_NE(cgmanager::GetManager(), nullptr);
    ASSERT_NE(chipmunk::GetEngine(), nullptr);
    ASSERT_NE(chipmunk::GetEngine()->m_mainWindow, nullptr);
    auto* window = static_cast<IMainWindow3*>(mainSystem.QueryInterface(mainsystem::kIID_MainWindow4));
    const int width = window->GetWidth(), height = window->GetHeight();
    ASSERT_GT(width, 0);

    // The window's drawing goes to a pbuffer of the game's size.
    auto context = std::make_unique<testsupport::CEglTestContext>(width, height);
    // Skipping returns from the body here, before m_window is set.
    if (!context->IsValid())
        GTEST_SKIP() << "no EGL context on this machine";
    m_window = window->GetHWND();
    ASSERT_NE(m_window, platform::kNoWindow);
    platform::gpu::RegisterWindowContext(m_window, context.get());

    // With its corner moved to (17, 9), the 40 by 30 rectangle covers x 17 to 56 (17 + 40 - 1) and
    // y 9 to 38 (9 + 30 - 1).
    ASSERT_TRUE(chipmunk::CreateSpriteColorRect(1, 40, 30, 0xE0, 0x20, 0x10, 255));
    chipmunk::GetOrCreateSprite(1)->m_x = 17;
    chipmunk::GetOrCreateSprite(1)->m_y = 9;
    ASSERT_TRUE(chipmunk::SetRenderMode(1));
    ASSERT_TRUE(chipmunk::BuildView());
    ASSERT_TRUE(window->UpdateScreen());
    const std::vector<std::uint8_t> pixels = context->ReadWindow();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height * 4);
    // Pixels are rows of four bytes with blue first, so the bytes are swapped to give red, green,
    // blue; (17, 9) starts at byte (9 * width + 17) * 4.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return std::vector<int>{p[2], p[1], p[0]};
    };
    // The first and last covered pixels have the sprite's colour, while one step left, right or
    // below is black, so an offset or size wrong by one pixel fails.
    EXPECT_EQ(at(17, 9), (std::vector<int>{0xE0, 0x20, 0x10}));
    EXPECT_EQ(at(56, 38), (std::vector<int>{0xE0, 0x20, 0x10}));
    EXPECT_EQ(at(16, 9), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(57, 38), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(17, 39), (std::vector<int>{0, 0, 0}));

    ASSERT_TRUE(chipmunk::SetRenderMode(0));
    mainSystem.ShutdownComponents();
    // Shutdown leaves no sprite engine, so sprite calls belong before it.
    EXPECT_EQ(chipmunk::GetEngine(), nullptr);
    EXPECT_TRUE(m_boxes.RecordedTexts().empty()) << testing::PrintToString(m_boxes.RecordedTexts());
}

}  // namespace
