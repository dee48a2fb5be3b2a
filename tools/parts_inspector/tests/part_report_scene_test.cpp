// The part report over parts that show real content: a CG read from a QNT
// archive and Flat animations loaded from the game folder, on the global
// engine the inspector reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/3d_plugin_host.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/engine_state_image.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/movie_sprite.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/widgets/gui_parts_view.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/script_int_array.h"
#include "testing/writer_support.h"
#include "tools/parts_inspector/part_report.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"
#include "tools/parts_inspector/parts_list.h"

namespace partsengine::testsupport_parts {
namespace {

using dpparts::CPartsEngineWrapper;
using namespace ::testsupport;

// Part numbers of the scene, one part for each kind or playback condition. A new part goes before
// kLastPart and has to move it: the tests below take 9, the number after the last, for a part that
// does not exist.
enum : int {
    kCGPart = 1,
    kPlayingPart = 2,
    kEndedPart = 3,
    kStoppedPart = 4,
    kEmptyFlatPart = 5,
    kMoviePart = 6,
    kLoopPart = 7,
    kLayerPart = 8,
    kLastPart = kLayerPart
};

// A 3D engine of one scene: plug-in 5, whose scene fills 320 x 240 at
// (16, 8). Its state is written as nothing.
class CSceneHost : public I3DPluginHost {
public:
    // The single plug-in number handed out, and the one number the calls below accept. A report
    // line shows it as "51": the 5, then the marker that ends the line.
    static constexpr int kPlugin = 5;
    int CreatePlugin() override { return kPlugin; }
    bool BindPlugin(int plugin, int) override { return plugin == kPlugin; }
    bool UnbindPlugin(int plugin) override { return plugin == kPlugin; }
    bool ReleasePlugin(int) override { return true; }
    // Answers success without writing, so an engine holding the layer part can still be saved and
    // its two snapshots compared.
    bool SaveState(int plugin, fileimage::CFileImageMaker&) override { return plugin == kPlugin; }
    bool LoadState(int, fileimage::CFileImageAnalyser&) override { return false; }
    bool GetViewport(int plugin, int viewport[4]) override {
        if (plugin != kPlugin)
            return false;
        // In the order x, y, width, height. For another plug-in the caller's array is left as it
        // was.
        const int area[4] = {16, 8, 320, 240};
        for (int i = 0; i < 4; ++i)
            viewport[i] = area[i];
        return true;
    }
};

// "walk": 10 frames a second, image "a" on frames 0 to 9.
FlatBytes Walk() {
    // The writer and the header must name the same version.
    CFlatWriter w(6);
    FlatHeader header;
    header.version = 6;
    header.frameRate = 10;
    header.partWidth = 20;
    header.partHeight = 10;
    w.AddHeader(header);
    // The image is 20 x 10 at four bytes a pixel, 800 bytes all of value 200, and matches the part
    // size in the header.
    w.AddLibrary({w.Image("a", WritePNG(20, 10, 6, 8, FlatBytes(20 * 10 * 4, 200)))});
    // Start 0 and length 10 make frame 9 the last one, which the reports below give as the end
    // frame.
    w.AddTimeLine(FlatTimeLine({FlatGraphicLayer("a", 0, 10)}));
    return w.Build();
}

// One part of each kind, all in state 1, on the global engine. The three "walk" parts load the
// same file and differ only in what is done to their views afterwards, so a difference between
// their reports comes from playback alone.
class PartReportSceneTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_system.m_codeName = "game.vxb";
        m_system.m_debugMode = true;
        std::filesystem::create_directories(m_folder.Host("Data/Flat"));
        // SetFlatName("walk") further down looks for this file, so it has to be on disk before the
        // parts are filled.
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/walk.flat"), Walk()));
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        // The flat engine is initialised before the stack is given its address, and both need the
        // engine that Create makes.
        ASSERT_TRUE(GetEngine()->GetFlatEngine().Init());
        Stack().Init(&GetEngine()->GetFlatEngine(), &m_factory, &m_engine, &m_graph, &m_sounds);

        Slots(kCGPart)->SetSpriteKind(kSpriteKindCG, 1);
        ASSERT_TRUE(static_cast<CCGSprite*>(Slots(kCGPart)->GetSprite(1))->SetCG("hgauge", 1));
        for (int part : {kPlayingPart, kEndedPart, kStoppedPart})
            ASSERT_TRUE(Slots(part)->GetFlatSprite(1)->SetFlatName("walk"));
        // Asking for the Flat sprite is enough to make the slot a Flat one; no name is set, so it
        // stays without an animation.
        Slots(kEmptyFlatPart)->GetFlatSprite(1);
        ASSERT_TRUE(Slots(kMoviePart)->GetMovieSprite(1)->Create(64, 32, 1, 2, 3));
        // Three frames counted from 9, num09, num10 and num11, so the numbering passes from a
        // padded digit to two digits.
        ASSERT_TRUE(Slots(kLoopPart)->GetLoopCGSprite(1)->SetLoopCG("num%02d", 9, 3, 40));
        // Played to its last frame.
        Slots(kEndedPart)->GetFlatSprite(1)->GetView()->GetRootLayerView()->SetFrame(9);
        // Stopping is a flag apart from the frame position: this part stays on frame 0 and is
        // reported as stopped but not as ended.
        Slots(kStoppedPart)->GetFlatSprite(1)->GetView()->m_stopped = true;
        // Must come before CreatePlugin, which gets its plug-in number from this host.
        Set3DPluginHost(&m_scenes);
        ASSERT_TRUE(Slots(kLayerPart)->Get3DLayerSprite(1)->CreatePlugin());
    }
    // The engine goes while the host is still set, since the layer part holds a plug-in of that
    // host until then.
    void TearDown() override {
        Destroy();
        Set3DPluginHost(nullptr);
        PartSpriteFixture::TearDown();
    }

    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }
    static CLLParts* Slots(int part) { return Stack().Get(part)->MakePartsView()->GetLLParts(); }

    partstest::CRecordingSoundManager m_sounds;
    CSceneHost m_scenes;
};

// The literals here are UTF-8 while reports are written in Shift-JIS, so expected lines are put
// together in UTF-8 and converted once, just before comparing.
std::vector<std::string> Sjis(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const std::string& line : utf8)
        out.push_back(common::SJ(line.c_str()));
    return out;
}

// The lines a report writes for its images, three for each sprite: a blank one, a heading counted
// from 1, and the sprite number. Each ends in the marker "1", so a blank line is "1" alone and
// sprite 31 reads "311". An empty list gives no lines.
std::vector<std::string> SpriteBlocks(const std::vector<int>& numbers) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The heading takes 23 bytes in UTF-8, three for each of the two characters, plus the
        // terminator.
        char head[32];
        std::snprintf(head, sizeof(head), "----- %3d 枚目 -----1", static_cast<int>(i + 1));
        lines.insert(lines.end(), {"1", head, "スプライト番号   : " + std::to_string(numbers[i]) + "1"});
    }
    return lines;
}

TEST_F(PartReportSceneTest, CGAndFlatSections) {
    std::vector<int> cgNumbers;
    CPartsEngineWrapper::GetSpriteNumbers(kCGPart, 1, cgNumbers);
    ASSERT_EQ(cgNumbers.size(), 1u);
    EXPECT_EQ(CPartsEngineWrapper::GetWidth(kCGPart, 1), 200);

    // The lines expected at the top of a part's report. The last "1" of each is the line's marker
    // and no part of the value: "91" is frame 9, "01" frame 0 and "-11" is -1.
    struct Case {
        int part;
        std::vector<std::string> head;
    };
    const std::string cgNumber = std::to_string(cgNumbers[0]);
    const std::vector<Case> cases = {
        {kCGPart,
         {"種類             : ＣＧ1", "ＣＧ名           : hgauge1", "スプライト番号   : " + cgNumber + "1",
          "変形タイプ       : 左右反転1"}},
        {kPlayingPart,
         {"種類             : フラット1", "フラット名       : walk1", "再生状態         : 再生1",
          "停止状態         : 再生1", "終了フレーム     : 91", "現在フレーム     : 01"}},
        {kEndedPart,
         {"種類             : フラット1", "フラット名       : walk1", "再生状態         : 終了1",
          "停止状態         : 再生1", "終了フレーム     : 91", "現在フレーム     : 91"}},
        {kStoppedPart,
         {"種類             : フラット1", "フラット名       : walk1", "再生状態         : 再生1",
          "停止状態         : 停止1", "終了フレーム     : 91", "現在フレーム     : 01"}},
        // No animation loaded: the view has no timeline, which counts as ended.
        {kEmptyFlatPart,
         {"種類             : フラット1", "フラット名       : 1", "再生状態         : 終了1",
          "停止状態         : 再生1", "終了フレーム     : -11", "現在フレーム     : 01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        std::vector<int> numbers;
        CPartsEngineWrapper::GetSpriteNumbers(c.part, 1, numbers);
        std::vector<std::string> expected = c.head;
        // A CG has its one sprite number among the head lines already; Flat parts add the image
        // count and a block for each sprite.
        if (c.part != kCGPart) {
            expected.push_back("画像枚数         : " + std::to_string(numbers.size()) + "1");
            const std::vector<std::string> blocks = SpriteBlocks(numbers);
            expected.insert(expected.end(), blocks.begin(), blocks.end());
        }
        dpparts::CPartReport report;
        report.ReportState(c.part, 1);
        EXPECT_EQ(report.m_lines, Sjis(expected));
        EXPECT_EQ(report.m_spriteCount, static_cast<int>(numbers.size()));
        // Zero stands for no sprite, for a state that shows none.
        EXPECT_EQ(report.m_firstSprite, numbers.empty() ? 0 : numbers.front());
    }
    // A movie shows an engine sprite, yet writes no section.
    std::vector<int> movieNumbers;
    CPartsEngineWrapper::GetSpriteNumbers(kMoviePart, 1, movieNumbers);
    EXPECT_EQ(movieNumbers.size(), 1u);
    ASSERT_EQ(CPartsEngineWrapper::GetStateKind(kMoviePart, 1), kSpriteKindMovie);
    dpparts::CPartReport movie;
    movie.ReportState(kMoviePart, 1);
    EXPECT_TRUE(movie.m_lines.empty());
    EXPECT_EQ(movie.m_spriteCount, 0);
    EXPECT_EQ(movie.m_firstSprite, 0);
    // A loaded animation shows its image through an engine sprite.
    std::vector<int> flatNumbers;
    CPartsEngineWrapper::GetSpriteNumbers(kPlayingPart, 1, flatNumbers);
    // The loop above compares the report with this same list and would also pass if both were
    // empty, so a playing part is required to have sprites.
    EXPECT_FALSE(flatNumbers.empty());
}

// An archive CG takes only the plain and the two flipped types; the
// stretched ones need a picture file from the save folder.
TEST_F(PartReportSceneTest, TransformTypeNames) {
    // Indexed by the transform type passed to SetCG, so the order of the names matters.
    const char* names[3] = {"通常", "左右反転", "上下反転"};
    auto* sprite = static_cast<CCGSprite*>(Slots(kCGPart)->GetSprite(1));
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(sprite->SetCG("hgauge", type));
        dpparts::CPartReport report;
        // Called directly, without ReportState choosing the section by kind.
        report.ReportCG(kCGPart, 1);
        // Stops here if the section is shorter, since the type is read from the fourth line.
        ASSERT_EQ(report.m_lines.size(), 4u);
        EXPECT_EQ(report.m_lines[3],
                  common::SJ((std::string("変形タイプ       : ") + names[type] + "1").c_str()));
    }
}

TEST_F(PartReportSceneTest, LoopCGSectionOverRealFrames) {
    std::vector<int> numbers;
    CPartsEngineWrapper::GetSpriteNumbers(kLoopPart, 1, numbers);
    // One engine sprite for each frame; the loop below indexes the list by frame.
    ASSERT_EQ(numbers.size(), 3u);
    // Without the markers the values are 40 CGs a second and 3 CGs, as given to SetLoopCG.
    std::vector<std::string> expected{"種類             : ループＣＧ1", "切り替わり間隔   : 40 CG/秒1",
                                      "ＣＧ枚数         : 31"};
    for (int i = 0; i < 3; ++i) {
        char head[32];
        std::snprintf(head, sizeof(head), "----- %3d 枚目 -----1", i + 1);
        char name[8];
        // Frame i is named from 9 + i with the pattern used in SetUp, giving num09, num10 and
        // num11.
        std::snprintf(name, sizeof(name), "num%02d", 9 + i);
        expected.insert(expected.end(),
                        {"1", head, std::string("ＣＧ名           : ") + name + "1",
                         "スプライト番号   : " + std::to_string(numbers[static_cast<std::size_t>(i)]) + "1"});
    }
    dpparts::CPartReport report;
    report.ReportState(kLoopPart, 1);
    EXPECT_EQ(report.m_lines, Sjis(expected));
    EXPECT_EQ(report.m_spriteCount, 3);
    EXPECT_EQ(report.m_firstSprite, numbers[0]);
}

// Asks the Flat reads about slots that hold no Flat sprite and expects neutral answers. The two
// checks at the start show that the same call does tell an ended part from a playing one, so the
// false answers after them mean something.
TEST_F(PartReportSceneTest, FlatReadsAnswerOnlyForAFlatSlot) {
    using W = CPartsEngineWrapper;
    EXPECT_TRUE(W::IsFlatPlaybackEnd(kEndedPart, 1));
    EXPECT_FALSE(W::IsFlatPlaybackEnd(kPlayingPart, 1));
    // Another kind, another state, a missing part and numbers below 1.
    for (auto [part, state] : std::vector<std::pair<int, int>>{
             {kCGPart, 1}, {kEndedPart, 2}, {kEndedPart, 4}, {kEndedPart, -1}, {9, 1}, {0, 1}, {-5, 1}}) {
        SCOPED_TRACE(std::to_string(part) + " state " + std::to_string(state));
        EXPECT_FALSE(W::IsFlatPlaybackEnd(part, state));
        EXPECT_FALSE(W::IsFlatStopped(part, state));
        // Zero here, while a Flat slot without an animation gives -1, as the empty Flat part's
        // report shows.
        EXPECT_EQ(W::GetFlatEndFrame(part, state), 0);
        EXPECT_EQ(W::GetFlatCurrentFrame(part, state), 0);
        EXPECT_EQ(W::GetFlatName(part, state), "");
    }
    EXPECT_EQ(W::GetStateKind(kCGPart, 1), kSpriteKindCG);
    // Kind 0 is the answer for a state that does not exist.
    EXPECT_EQ(W::GetStateKind(kEndedPart, 4), 0);
    // The loop asked about part 9, and asking must not have created it.
    EXPECT_FALSE(Stack().Exists(9));
}

// A 3D layer's engine sprite is a 1 x 1 stand-in; the list and the report
// give the area its scene fills, asked of the 3D engine by the plug-in.
TEST_F(PartReportSceneTest, LayerShowsTheAreaOfItsScene) {
    const int sprite = CPartsEngineWrapper::GetSpriteNumber(kLayerPart, 1);
    ASSERT_GT(sprite, 0);
    ASSERT_EQ(CPartsEngineWrapper::GetStateKind(kLayerPart, 1), kSpriteKind3DLayer);
    EXPECT_EQ(CPartsEngineWrapper::GetWidth(kLayerPart, 1), 320);
    EXPECT_EQ(CPartsEngineWrapper::GetHeight(kLayerPart, 1), 240);

    dpparts::CDPPartsListWindow list;
    // The rows keep the order passed in, part 8 before part 1, so row 0 is the layer.
    list.Rebuild({kLayerPart, kCGPart});
    ASSERT_EQ(list.m_rows.size(), 2u);
    EXPECT_EQ(list.m_rows[0].m_width, 320);
    EXPECT_EQ(list.m_rows[0].m_height, 240);
    EXPECT_EQ(list.m_rows[1].m_width, 200);  // other kinds keep their view's size
    // The CG's own size, 200 x 20.
    EXPECT_EQ(list.m_rows[1].m_height, 20);

    dpparts::CPartReport report;
    report.ReportState(kLayerPart, 1);
    // Position and size come from the host's viewport {16, 8, 320, 240}: "16, 81" is 16, 8 and
    // "320 x 2401" is 320 x 240, each with its marker.
    EXPECT_EQ(report.m_lines, Sjis({"種類             : ３Ｄレイヤ1", "プラグイン番号   : 51",
                                    "表示位置         : 16, 81", "表示サイズ       : 320 x 2401",
                                    "スプライト番号   : " + std::to_string(sprite) + "1"}));
    EXPECT_EQ(report.m_spriteCount, 1);
    EXPECT_EQ(report.m_firstSprite, sprite);

    // Released, the layer holds neither plug-in nor engine sprite: 0 x 0.
    ASSERT_TRUE(Slots(kLayerPart)->Get3DLayerSprite(1)->ReleasePlugin());
    EXPECT_EQ(CPartsEngineWrapper::GetWidth(kLayerPart, 1), 0);
    dpparts::CPartReport released;
    released.ReportState(kLayerPart, 1);
    EXPECT_EQ(released.m_lines, Sjis({"種類             : ３Ｄレイヤ1", "プラグイン番号   : -11",
                                      "表示位置         : 0, 01", "表示サイズ       : 0 x 01",
                                      "スプライト番号   : -11"}));
    // The -1 printed for the sprite is not counted, and the first sprite falls back to 0.
    EXPECT_EQ(released.m_spriteCount, 0);
    EXPECT_EQ(released.m_firstSprite, 0);
}

// Runs the reads over existing and missing parts and states, then compares the saved state, the
// kinds in the slots and the engine's sprite numbers with those taken before. A read that created
// a part, a slot or a sprite on demand would show in one of them.
TEST_F(PartReportSceneTest, ReadingTheSceneChangesNothing) {
    auto slotKinds = [] {
        std::vector<int> kinds;
        std::vector<std::int32_t> numbers;
        GetEngine()->GetAllPartNumbers(numbers);
        for (std::int32_t number : numbers) {
            // Looks up with Find and GetView, not with Get and MakePartsView as Slots does, so
            // taking the measurement creates nothing itself.
            CLLParts* slots = Stack().Find(number)->GetView()->GetLLParts();
            // Four entries for each part, with -1 for an empty slot, so a slot filled by a read
            // changes the list even if no part was added.
            for (int state = 0; state < 4; ++state)
                kinds.push_back(slots && slots->GetSprite(state) ? slots->GetSprite(state)->GetKind() : -1);
        }
        return kinds;
    };
    ::testsupport::CScriptIntArray before;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &before));
    const std::vector<int> kindsBefore = slotKinds();
    auto spriteNumbers = [this] {
        std::vector<int> numbers;
        for (const auto& entry : Sprites().GetMap())
            numbers.push_back(entry.first);
        return numbers;
    };
    const std::vector<int> spritesBefore = spriteNumbers();

    // Parts -2 to 10 and states -1 to 4 make 78 pairs, passing both ends of the scene's parts and
    // of the states.
    for (int part = -2; part <= kLastPart + 2; ++part)
        for (int state = -1; state <= 4; ++state) {
            dpparts::CPartReport report;
            report.ReportState(part, state);
            // Each section is also asked for directly, whatever the part's kind, so the sections
            // meet slots of the wrong kind and empty ones, which ReportState alone would not send
            // them.
            report.ReportCG(part, state);
            report.ReportFlat(part, state);
            report.ReportLoopCG(part, state);
            report.Report3DLayer(part, state);
            std::int32_t viewport[4];
            CPartsEngineWrapper::GetLayerViewport(part, state, viewport);
            CPartsEngineWrapper::GetWidth(part, state);
        }

    ::testsupport::CScriptIntArray after;
    ASSERT_TRUE(SaveEngineState(*GetEngine(), &after));
    EXPECT_EQ(before.m_values, after.m_values);
    EXPECT_EQ(slotKinds(), kindsBefore);
    EXPECT_EQ(spriteNumbers(), spritesBefore);
    // Part 9 was among those read and must still not exist.
    EXPECT_FALSE(Stack().Exists(kLastPart + 1));
}

}  // namespace
}  // namespace partsengine::testsupport_parts
