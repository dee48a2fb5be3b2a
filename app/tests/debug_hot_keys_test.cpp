/*
 * Runs the main system in process and checks that held keys turn the script profiler on and that
 * it is off again by the end. A hook called on each window pump injects the key events and samples
 * the profiler's state, while a log sink gathers the debug text. Both feed local variables that
 * are checked once Run returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/component_registration.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "main_system/component_table.h"
#include "main_system/main_system.h"
#include "platform/dialog/box_recorder.h"
#include "platform/file/host_path.h"
#include "platform/window/window.h"
#include "script_vm/jaffa_vm.h"
#include "testing/test_game.h"
#include "testing/vxb_writer.h"

namespace {

namespace pw = platform::window;

// The program's registration run in process on a debug-mode game whose
// script pumps: the hot keys reach the profiler through the input engine.
TEST(DebugHotKeys, ProgramRegistrationBindsTheInputEngineForTheHotKeys) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    testsupport::CScopedEnvironment environment(game.Environment());
    pw::SetBackend(pw::Backend::kInProcess);
    filesystem::SetBaseFolderPath(game.GameSystem());
    ASSERT_TRUE(platform::file::SetCurrentFolder(game.GameSystem()));
    game.WriteSettings();
    std::string source = ".keyc 42\n.function void main\n";
    // The keys go up only on the tenth pump, so the script has to keep pumping at least that long.
    for (int i = 0; i < 30; ++i)
        source += "    CALLSYS 20\n";
    ASSERT_TRUE(game.WriteScript(source + "    RETURN\n.main main\n"));
    const auto head = testsupport::BuildDebugInfoHead(42);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Init runs.
    std::ofstream(game.GameHost("game.DebugA"), std::ios::binary)
        .write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));

    platform::dialog::CBoxRecorder boxes;
    kolm0::CComponentTable table;
    app::RegisterComponents(table);
    {
        kolm0::CMainSystem mainSystem(table);
        mainSystem.SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        ASSERT_TRUE(mainSystem.Init("", 1)) << testing::PrintToString(boxes.RecordedTexts());
        const platform::WindowHandle window = mainSystem.GetMainWindow().GetHWND();
        auto inject = [window](pw::HostEventKind kind, int key = 0) {
            pw::HostEvent event;
            event.kind = kind;
            event.key = key;
            pw::InjectEvent(window, event);
        };
        int pumps = 0;
        std::vector<bool> seen;
        // The hook captures the counter and the samples by reference, so it must be removed before
        // they go out of scope.
        const int hook = pw::AddPumpHook([&] {
            ++pumps;
            if (pumps == 1) {
                inject(pw::HostEventKind::kFocusGained);
                inject(pw::HostEventKind::kKeyDown, 0xBA);
                inject(pw::HostEventKind::kKeyDown, 0xBB);
            } else if (pumps == 10) {
                inject(pw::HostEventKind::kKeyUp, 0xBB);
                inject(pw::HostEventKind::kKeyUp, 0xBA);
            }
            const kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
            // A pump with no VM counts as inactive, so the sample is false rather than a null
            // dereference.
            seen.push_back(vm && vm->IsProfilerActive());
        });
        std::string output;
        common::SetDebugLogSink([&output](const char* text) { output += text; });
        EXPECT_EQ(mainSystem.Run(), 0);
        // The sink writes into output, which is destroyed before mainSystem; clearing it keeps
        // later log lines from reaching a dead string.
        common::SetDebugLogSink({});
        pw::RemovePumpHook(hook);
        EXPECT_GT(std::count(seen.begin(), seen.end(), true), 0);
        // Calling back() on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE(seen.empty());
        EXPECT_FALSE(seen.back());
        EXPECT_NE(output.find(common::SJ("総時間リスト")), std::string::npos) << output;
    }
    pw::SetBackend(pw::Backend::kAuto);
}

}  // namespace
