// The sound inspector end to end: the real program, headless and in debug
// mode (dummy audio driver), runs a game made here that loops music on BGM
// channel 1 and an effect of group 12 on wave channel 3, prepares another
// effect on channel 4 and then presents frames forever. The scripted player
// opens the inspector from the debug menu, sorts by play state with playing
// channels first, chooses channel 3's line, captures the inspector, opens the
// kind dialog and ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/tool_game.h"
#include "testing/golden_image.h"
#include "testing/qpk_writer.h"
#include "testing/vxb_writer.h"
#include "testing/wav_writer.h"
#include "testing/xxi_writer.h"

namespace {

// The "KiwiSoundEngine" library binds by declaration order (0 to 24).
const char* const kSoundInspectorGame = R"(.keyc 42
.hll KiwiSoundEngine void SetPlayInBackground int
.hll KiwiSoundEngine bool ExistsBGM int
.hll KiwiSoundEngine bool PrepareBGM int int
.hll KiwiSoundEngine bool UnloadBGM int
.hll KiwiSoundEngine bool PlayBGM int
.hll KiwiSoundEngine bool StopBGM int
.hll KiwiSoundEngine bool IsPlayingBGM int
.hll KiwiSoundEngine bool SetBGMLoopCount int int
.hll KiwiSoundEngine int GetBGMLoopCount int
.hll KiwiSoundEngine bool PauseBGM int
.hll KiwiSoundEngine bool RestartBGM int
.hll KiwiSoundEngine bool IsPauseBGM int
.hll KiwiSoundEngine bool FadeBGM int int int int
.hll KiwiSoundEngine bool StopFadeBGM int
.hll KiwiSoundEngine bool IsFadeBGM int
.hll KiwiSoundEngine int GetBGMPosition int
.hll KiwiSoundEngine int GetBGMLength int
.hll KiwiSoundEngine bool SeekBGM int int
.hll KiwiSoundEngine int MulDiv int int
.hll KiwiSoundEngine bool ExistsWave int
.hll KiwiSoundEngine bool PrepareWave int int
.hll KiwiSoundEngine bool UnloadWave int
.hll KiwiSoundEngine bool PlayWave int
.hll KiwiSoundEngine bool StopWave int
.hll KiwiSoundEngine bool IsPlayingWave int
.hll ChipmunkSpriteEngine int UpdateView
.hll ChipmunkSpriteEngine void WaitFrame

.function void main
    PUSH 1
    CALLHLL hll:KiwiSoundEngine.SetPlayInBackground
    PUSH 1
    PUSH 1
    CALLHLL hll:KiwiSoundEngine.PrepareBGM
    POP
    PUSH 1
    PUSH 0
    CALLHLL hll:KiwiSoundEngine.SetBGMLoopCount
    POP
    PUSH 1
    CALLHLL hll:KiwiSoundEngine.PlayBGM
    POP
    PUSH 3
    PUSH 1
    CALLHLL hll:KiwiSoundEngine.PrepareWave
    POP
    PUSH 3
    CALLHLL hll:KiwiSoundEngine.PlayWave
    POP
    PUSH 4
    PUSH 2
    CALLHLL hll:KiwiSoundEngine.PrepareWave
    POP
loop:
    CALLSYS 20
    CALLHLL hll:ChipmunkSpriteEngine.UpdateView
    POP
    CALLHLL hll:ChipmunkSpriteEngine.WaitFrame
    JUMP loop
.main main
)";

std::vector<std::uint8_t> Tone(std::uint32_t frames) {
    const auto image =
        testsupport::BuildWav(testsupport::WavSpec{}, testsupport::MakeTonePcm(2, 44100, 16, frames));
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Wave sound 1 loops without end in group 12, sound 2 plays once in group
// 2; music sound 1 loops in group 1. The group table: 12 -> 2 -> 0, the
// others below the master.
bool WriteSounds(tooltest::ToolGame& tool) {
    testsupport::CQPKWriter wave;
    wave.Add("00001", Tone(44100));
    wave.Add("00002", Tone(4410));
    testsupport::CXXIBinaryWriter waveInfo;
    waveInfo.rows.push_back({{1, 0, 0xFFFFFFFFu, 100}, {}});
    waveInfo.rows.push_back({{0, 0, 12, 100}, {}});
    waveInfo.rows.push_back({{1, 0, 2, 50}, {}});
    testsupport::CQPKWriter music;
    music.Add("00001", Tone(44100));
    const std::string musicInfo =
        "Version = 1\nNumofLink = 2\nNumofDWORD = 5\nDWORD {\n  1, 0, 0, 44100, 1, 100\n}\n";
    std::string rows;
    for (int group = 0; group <= 12; ++group)
        rows += std::to_string(group) + ", " + (group == 12 ? "2" : group < 6 ? "0" : "-1") + " ; ";
    return wave.Save(tool.game.GameHost("gameWA.qpk")) &&
           WriteBytes(tool.game.GameHost("gameWA.wai"), waveInfo.Build()) &&
           music.Save(tool.game.GameHost("gameBA.qpk")) &&
           WriteBytes(tool.game.GameHost("gameBA.bgi"), testsupport::EncodeXXIText(musicInfo)) &&
           tool.game.WriteMainEX("Ｅ＿ＳＥボリューム計算 ( key int 番号, int 親サウンドグループ番号 ) { " +
                                 rows + "}\n");
}

TEST(SoundInspectorTool, OpensSortsChoosesAChannelAndKeepsItsSettings) {
    tooltest::ToolGame tool;
    ASSERT_TRUE(tool.Make(kSoundInspectorGame, testsupport::BuildDebugInfoHead(42)));
    ASSERT_TRUE(WriteSounds(tool));
    // 40014 is the debug menu's fifth tool. "　状態　" spans x 383 to 447 of
    // the list's header; channel 3 is the second line (header 24, margin
    // 15, lines of 16) once playing channels come first.
    const testsupport::ProgramResult result = tool.Run(
        "1:5 command 40014; 2:wait サウンドデバッガ; 2:1 focus; 2:1 move 390 10; 2:2 down 390 10; 2:3 up 390 "
        "10; "
        "2:4 down 390 10; 2:5 up 390 10; 2:6 move 100 58; 2:7 down 100 58; 2:8 up 100 58; 2:8 move 100 590; "
        "2:11 command 40209; 2:13 terminate",
        "2:10", {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::string> boxes = result.Boxes();
    // The run's end by the signal asks nothing.
    ASSERT_EQ(boxes.size(), 1u) << result.err;
    // The kind dialog has check boxes and buttons only: its line is empty.
    EXPECT_EQ(boxes[0], "");

    // The list left of x 543 (66 cells of 8 pixels from 15) and the volume
    // pane below the bar at y 242: positions move with time, so the list's
    // columns from x 543 on are blacked out before the comparison.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(testsupport::ReadPNGFile((tool.frames / "frame-2-10.png").string(), width, height, pixels));
    EXPECT_EQ(width, 800);
    const int listBottom = 242;
    for (int y = 0; y < std::min(height, listBottom); ++y)
        for (int x = 543; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c] = c == 3 ? 255 : 0;
    const auto picture =
        testsupport::CompareWithGolden("sound_inspector_channel3", width, height, pixels, {0, 0.0});
    EXPECT_TRUE(picture.matched) << picture.message;

    const std::string config = tool.game.Environment().at("XDG_CONFIG_HOME");
    tooltest::ExpectStored(config, "Software\\Marovek\\DPSound",
                           {{"CMainWindowWindowPosX", 100},
                            {"CMainWindowWindowPosY", 100},
                            {"CMainWindowWindowWidth", 800},
                            {"CMainWindowWindowHeight", 600},
                            {"ShowsMaster", 1},
                            {"ShowsBGM", 1},
                            {"ShowsSE", 1},
                            {"ShowsVoice", 1},
                            {"ShowsGimicSE", 1},
                            {"ShowsBackVoice", 1},
                            {"ShowsEtc", 1}});
    for (const char* name : {"CSoundListWindowWindowPosX", "CSoundListWindowWindowPosY",
                             "CSoundListWindowwWindowWidth", "CSoundListWindowWindowHeight"})
        EXPECT_NE(tooltest::StoredValue(config, "Software\\Marovek\\DPSound", name), 0xDEADu) << name;
}

}  // namespace
