/*
 * Starts the main system on a temporary game and drives its main window by hand through losing and
 * regaining focus, reading the device volume of two sound channels after each change. The working
 * folder, the base folder and the window backend are process-wide, so they are set before the main
 * system starts and put back after it is gone. The two waves must be prepared before the first
 * reading, because a channel's level comes from its device buffer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/component_registration.h"
#include "foundation/files/file_path.h"
#include "main_system/component_table.h"
#include "main_system/main_system.h"
#include "platform/dialog/box_recorder.h"
#include "platform/file/host_path.h"
#include "platform/window/window.h"
#include "sound/kiwi_sound_engine.h"
#include "testing/sample_sound_banks.h"
#include "testing/test_game.h"

namespace {

namespace pw = platform::window;

// The program's own component table on a game with the sample's banks: the
// main window's focus reaches the sound engine it created.
TEST(WindowFocusSound, FocusLostSilencesEveryChannelAndFocusRegainedRestoresIt) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    testsupport::CScopedEnvironment environment(game.Environment());
    std::error_code noFolder;  // an earlier test in this process may have removed it
    const std::filesystem::path savedFolder = std::filesystem::current_path(noFolder);
    const std::string savedBase = filesystem::GetBaseFolderPath();
    pw::SetBackend(pw::Backend::kInProcess);
    filesystem::SetBaseFolderPath(game.GameSystem());
    ASSERT_TRUE(platform::file::SetCurrentFolder(game.GameSystem()));
    game.WriteSettings("VolumeValancer[0] = \"Master\", 80\nVolumeValancer[2] = \"Effect\", 50\n");
    ASSERT_TRUE(game.WriteScript(".function void main\n    RETURN\n.main main\n"));
    std::string error;
    ASSERT_TRUE(testsupport::WriteSampleSoundBanks(game.GameHost(), "game", error)) << error;
    platform::dialog::CBoxRecorder boxes;

    kolm0::CComponentTable table;
    app::RegisterComponents(table);
    {
        kolm0::CMainSystem mainSystem(table);
        // Reports 2^40 bytes (1 TiB) free, so the result does not depend on the disk of the
        // machine running the test.
        mainSystem.SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        ASSERT_TRUE(mainSystem.Init("", 1));
        ASSERT_NE(kiwi::GetWaveBank(), nullptr);
        ASSERT_TRUE(kiwi::PrepareWave(1, 1));
        ASSERT_TRUE(kiwi::PrepareWave(2, 2));
        // Yields 1 when the channel has no sound or no device buffer. Real levels run from -10000
        // (silence) to 0, so 1 cannot pass for one.
        const auto level = [](int channel) {
            auto* sound = kiwi::GetWaveBank()->GetChannel(channel, false);
            auto* buffer = sound ? static_cast<kiwi::CDirectSoundBuffer*>(sound->GetBuffer()) : nullptr;
            return buffer && buffer->GetDeviceBuffer() ? buffer->GetDeviceBuffer()->GetVolume() : 1;
        };
        // Master 80 scales Effect 50: 80 * 50 / 100 = 40.
        const int heard = kiwi::CDirectSoundBuffer::VolumeToLevel(40);
        ASSERT_EQ(level(1), heard) << "no sound device";
        kiwi::SetPlayInBackground(false);

        kolm0::CMainWindow& window = mainSystem.GetMainWindow();
        // Focus lost: the next tick, with no window of ours active, quiets every channel.
        pw::HostEvent focusLost;
        focusLost.kind = pw::HostEventKind::kFocusLost;
        ASSERT_TRUE(pw::InjectEvent(window.GetHWND(), focusLost));
        window.OnMessage(window.GetHWND(), pw::msg::kActivate, 0, 0);
        window.OnTimerTick();
        EXPECT_EQ(level(1), -10000);
        EXPECT_EQ(level(2), -10000);
        // Unlike the loss, the return is checked straight after the message, with no timer tick
        // between.
        window.OnMessage(window.GetHWND(), pw::msg::kActivate, 1, 0);
        EXPECT_EQ(level(1), heard);
        EXPECT_EQ(level(2), heard);
        EXPECT_EQ(mainSystem.Run(), 0);
    }
    pw::SetBackend(pw::Backend::kAuto);
    filesystem::SetBaseFolderPath(savedBase);
    // If the folder could not be read at the start, savedFolder is empty and there is nothing to
    // return to.
    if (!noFolder)
        std::filesystem::current_path(savedFolder);
}

}  // namespace
