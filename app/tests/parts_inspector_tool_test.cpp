// The parts inspector end to end: the real program, headless and in debug
// mode, runs a game made here that builds a few parts and then presents
// frames forever. The scripted player opens the inspector from the debug
// menu, chooses part 12 in the parts list, captures the inspector, asks for
// the parts counts and ends the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/game_files.h"
#include "app/tests/tool_game.h"
#include "testing/golden_image.h"
#include "testing/test_surface.h"
#include "testing/vxb_writer.h"

namespace {

// The operations of "PartsEngine" bind by declaration order; those the game
// calls get their signatures, the rest a placeholder.
std::string InspectorPartsEngineDeclarations() {
    const std::pair<int, const char*> used[] = {
        {0, "int SubOp int ref:array@int ref:array@float ref:array@string"},
        {8, "void Update int bool bool"},
        {44, "void SetPos int float float"},
        {45, "void SetZ int int"},
        {57, "void SetShow int bool"},
        {262, "bool SetCG int string int int"},
        {267, "bool SetText int string int"},
        {268, "bool AddText int string int"},
        {276, "bool SetTextStyle int int int int int int float int int int float int"},
        {279, "bool SetTextColor int int int int int"},
        {291, "bool SetNumeralCG int string int"},
        {294, "bool SetNumeralNumber int int int"},
        {319, "bool AddCreateStep int int int int"},
        {322, "bool AddFillStep int int int int int int int int int"},
        {334, "bool BuildConstruction int int"},
    };
    std::ostringstream out;
    std::size_t next = 0;
    for (int op = 0; op <= 334; ++op) {
        if (next < std::size(used) && used[next].first == op)
            out << ".hll PartsEngine " << used[next++].second << "\n";
        else
            out << ".hll PartsEngine void Op" << op << "\n";
    }
    return out.str();
}

// Parts 12 (the 200 x 100 CG "big" at (12, -3)), 13 (the text "AB" at
// (250, 150) in two runs, "A" yellow and "B" cyan), 14 (the numeral 42 of
// the CGs "num0" to "num9" at (250, 250)), 15 (a construction of 64 x 32
// filled green), 16 (the CG "small", hidden) and 17 (the CG "small", a
// child of 12 at (20, 10) inside it); then frames forever.
std::string Game() {
    return std::string(R"(.keyc 42
.global array@int ints
.global array@float floats
.global array@string texts
.hll ChipmunkSpriteEngine int UpdateView
.hll ChipmunkSpriteEngine void WaitFrame
)") + InspectorPartsEngineDeclarations() +
           R"(
.function void place
    .param int part
    .param int x
    .param int y
    SH_LOCALREF lc:part
    SH_LOCALREF lc:x
    ITOF
    SH_LOCALREF lc:y
    ITOF
    CALLHLL hll:PartsEngine.SetPos
    SH_LOCALREF lc:part
    PUSH 1
    CALLHLL hll:PartsEngine.SetShow
    RETURN

.function void main
    PUSHGLOBALPAGE
    PUSH gl:ints
    PUSH 2
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:floats
    PUSH 1
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:texts
    PUSH 1
    PUSH 1
    A_ALLOC
    PUSH 12
    S_PUSH "big"
    PUSH 0
    PUSH 1
    CALLHLL hll:PartsEngine.SetCG
    POP
    PUSH 12
    PUSH 12
    PUSH -3
    CALLFUNC fn:place
    PUSH 13
    PUSH 256
    PUSH 16
    PUSH 255
    PUSH 255
    PUSH 0
    F_PUSH 0.0
    PUSH 0
    PUSH 0
    PUSH 0
    F_PUSH 0.0
    PUSH 1
    CALLHLL hll:PartsEngine.SetTextStyle
    POP
    PUSH 13
    S_PUSH "A"
    PUSH 1
    CALLHLL hll:PartsEngine.SetText
    POP
    PUSH 13
    PUSH 0
    PUSH 255
    PUSH 255
    PUSH 1
    CALLHLL hll:PartsEngine.SetTextColor
    POP
    PUSH 13
    S_PUSH "B"
    PUSH 1
    CALLHLL hll:PartsEngine.AddText
    POP
    PUSH 13
    PUSH 250
    PUSH 150
    CALLFUNC fn:place
    PUSH 14
    S_PUSH "num%d"
    PUSH 1
    CALLHLL hll:PartsEngine.SetNumeralCG
    POP
    PUSH 14
    PUSH 42
    PUSH 1
    CALLHLL hll:PartsEngine.SetNumeralNumber
    POP
    PUSH 14
    PUSH 250
    PUSH 250
    CALLFUNC fn:place
    PUSH 15
    PUSH 64
    PUSH 32
    PUSH 1
    CALLHLL hll:PartsEngine.AddCreateStep
    POP
    PUSH 15
    PUSH 0
    PUSH 0
    PUSH 64
    PUSH 32
    PUSH 40
    PUSH 200
    PUSH 60
    PUSH 1
    CALLHLL hll:PartsEngine.AddFillStep
    POP
    PUSH 15
    PUSH 1
    CALLHLL hll:PartsEngine.BuildConstruction
    POP
    PUSH 15
    F_PUSH 300.0
    F_PUSH 200.0
    CALLHLL hll:PartsEngine.SetPos
    PUSH 15
    PUSH 1
    CALLHLL hll:PartsEngine.SetShow
    PUSH 16
    S_PUSH "small"
    PUSH 0
    PUSH 1
    CALLHLL hll:PartsEngine.SetCG
    POP
    PUSH 16
    PUSH 400
    PUSH 300
    CALLFUNC fn:place
    PUSH 16
    PUSH 0
    CALLHLL hll:PartsEngine.SetShow
    PUSH 17
    S_PUSH "small"
    PUSH 0
    PUSH 1
    CALLHLL hll:PartsEngine.SetCG
    POP
    PUSH 17
    PUSH 20
    PUSH 10
    CALLFUNC fn:place
    SH_GLOBALREF gl:ints
    PUSH 0
    PUSH 12
    ASSIGN
    POP
    SH_GLOBALREF gl:ints
    PUSH 1
    PUSH 17
    ASSIGN
    POP
    PUSH 57
    SH_GLOBALREF gl:ints
    SH_GLOBALREF gl:floats
    SH_GLOBALREF gl:texts
    CALLHLL hll:PartsEngine.SubOp
    POP
loop:
    CALLSYS 20
    PUSH 16
    PUSH 0
    PUSH 1
    CALLHLL hll:PartsEngine.Update
    CALLHLL hll:ChipmunkSpriteEngine.UpdateView
    POP
    CALLHLL hll:ChipmunkSpriteEngine.WaitFrame
    JUMP loop
.main main
)";
}

// "big": 200 x 100, a blue left half and a half-transparent orange right
// half; "small": 16 x 16 opaque white; "num0" to "num9": 8 x 12 each, grey
// levels rising with the digit.
bool WriteInspectorCGArchive(const std::string& path) {
    std::vector<gamefiles::ArchiveCG> cgs = {
        {"big", 200, 100, [](int x, int) { return x < 100 ? 0xFF2040E0u : 0x80F08020u; }},
        {"small", 16, 16, [](int, int) { return 0xFFFFFFFFu; }},
    };
    for (std::uint32_t digit = 0; digit < 10; ++digit) {
        const std::uint32_t level = 40u + 20u * digit;
        cgs.push_back({"num" + std::to_string(digit), 8, 12,
                       [level](int, int) { return 0xFF000000u | level << 16 | level << 8 | level; }});
    }
    return gamefiles::WriteCGArchive(path, cgs);
}

TEST(PartsInspectorTool, OpensChoosesAPartAndCountsTheParts) {
    tooltest::ToolGame tool;
    ASSERT_TRUE(tool.Make(Game(), testsupport::BuildDebugInfoHead(42)));
    ASSERT_TRUE(WriteInspectorCGArchive(tool.game.GameHost("gameCG.qpk")));
    ASSERT_TRUE(gamefiles::WriteFontPack(tool.game.GameHost("gameFont.fnl")));
    // 40013 is the debug menu's fourth tool. Part 12 is the list's first
    // row: tab strip 24, the list's header 24 and margin 8 above it.
    const testsupport::ProgramResult result = tool.Run(
        "1:5 command 40013; 2:wait ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ; 2:1 focus; 2:1 move 20 60; 2:2 down 20 60; 2:6 up 20 60; "
        "2:12 command 40211; 2:14 terminate",
        "2:10");
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // The counts of the scene: CG 2 shown and 1 hidden, one text, one
    // numeral, one construction;
    // the run's end by the signal asks nothing.
    const std::vector<std::string> boxes = result.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << result.err;
    // Each line feed of a box stands as the two characters \n in its line.
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = boxes[0].find("\\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(boxes[0].substr(start, end - start));
    auto row = [](const char* name, int shown, int hidden) {
        char counts[64];
        std::snprintf(counts, sizeof counts, "　%7d　%10d　%5d", shown, hidden, shown + hidden);
        return std::string(name) + counts;
    };
    const std::vector<std::string> expected = {
        "　　　　　　　　　　パーツ名　表示数　非表示数　合計",
        row("　　　　　　　　　　　ボタン", 0, 0),
        row("　　　　　　チェックボックス", 0, 0),
        row("　　　　　　縦スクロールバー", 0, 0),
        row("　　　　　　横スクロールバー", 0, 0),
        row("　　　　　　テキストボックス", 0, 0),
        row("　　　　　　　リストボックス", 0, 0),
        row("　　　　　　　コンボボックス", 0, 0),
        row("マルチラインテキストボックス", 0, 0),
        row("　　　　　レイアウトボックス", 0, 0),
        row("　　　　ラジオボタンボックス", 0, 0),
        row("　　　　　　　　　　　　ＣＧ", 2, 1),
        row("　　　　　　　　　ループＣＧ", 0, 0),
        row("　　　　　　　　　　テキスト", 1, 0),
        row("　　　　　　　　　　横ゲージ", 0, 0),
        row("　　　　　　　　　　縦ゲージ", 0, 0),
        row("　　　　　　　　　　　　数字", 1, 0),
        row("　　　　　　　　　　矩形判定", 0, 0),
        row("　　　　　　　　　　　　構築", 1, 0),
        row("　　　　　　　　　　ＣＧ判定", 0, 0),
        row("　　　　　　　　　　フラット", 0, 0),
        row("　　　　　　　　　３Ｄレイヤ", 0, 0),
        row("　　　　　　　　　　　　　計", 5, 1),
    };
    EXPECT_EQ(lines, expected);

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(testsupport::ReadPNGFile((tool.frames / "frame-2-10.png").string(), width, height, pixels));
    const auto picture =
        testsupport::CompareWithGolden("parts_inspector_part12", width, height, pixels, {0, 0.0});
    EXPECT_TRUE(picture.matched) << picture.message;

    // The store holds the placement and every window's defaults.
    const std::string config = tool.game.Environment().at("XDG_CONFIG_HOME");
    tooltest::ExpectStored(config, "Software\\Marovek\\DPParts",
                           {{"CMainWindowWindowPosX", 100},
                            {"CMainWindowWindowWidth", 800},
                            {"CListWindowShowsNo", 1},
                            {"CListWindowShowsType", 1},
                            {"CListWindowShowsAddColor", 0},
                            {"CDPSpriteListWindowIsShowVisibleItem", 0},
                            {"CViewWindowDrawType", 3},
                            {"CViewWindowBGColor", 0xFF00FF},
                            {"CThumbnailWindowBGColor", 0xFF00FF}});
}

}  // namespace
