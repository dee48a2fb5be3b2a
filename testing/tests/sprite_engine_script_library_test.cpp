// The "ChipmunkSpriteEngine" script library as a game's script sees it: the
// real script-runner runs an assembled script that sets a text style and
// measures texts, in host fonts and in the game's font pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "testing/font_pack_writer.h"
#include "testing/tests/script_runner_support.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace {

// Functions 0 to 7 of the library, in its order; the names are the script's.
const char* const kSpriteScript = R"(
.hll ChipmunkSpriteEngine int UpdateView
.hll ChipmunkSpriteEngine void SetFontType int
.hll ChipmunkSpriteEngine void SetFontSize int
.hll ChipmunkSpriteEngine void SetFontColor int int int
.hll ChipmunkSpriteEngine void SetBoldWeight float
.hll ChipmunkSpriteEngine void SetEdgeWeight float
.hll ChipmunkSpriteEngine void SetEdgeColor int int int
.hll ChipmunkSpriteEngine int GetTextWidth string ref:int

.global int half
.global int halfWidth
.global int full
.global int fullWidth
.global int packed
.global int packedWidth

.function void main
    PUSH 32
    CALLHLL hll:ChipmunkSpriteEngine.SetFontSize
    F_PUSH 1.5
    CALLHLL hll:ChipmunkSpriteEngine.SetEdgeWeight
    PUSH 300
    PUSH 0
    PUSH 0
    CALLHLL hll:ChipmunkSpriteEngine.SetFontColor
    PUSHGLOBALPAGE
    PUSH gl:half
    S_PUSH "A"
    PUSHGLOBALPAGE
    PUSH gl:halfWidth
    CALLHLL hll:ChipmunkSpriteEngine.GetTextWidth
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:full
    S_PUSH "あ"
    PUSHGLOBALPAGE
    PUSH gl:fullWidth
    CALLHLL hll:ChipmunkSpriteEngine.GetTextWidth
    ASSIGN
    POP
    PUSH 256
    CALLHLL hll:ChipmunkSpriteEngine.SetFontType
    PUSHGLOBALPAGE
    PUSH gl:packed
    S_PUSH "A"
    PUSHGLOBALPAGE
    PUSH gl:packedWidth
    CALLHLL hll:ChipmunkSpriteEngine.GetTextWidth
    ASSIGN
    POP
    RETURN
.main main
)";

TEST(SpriteEngineScriptLibrary, ScriptSetsATextStyleAndMeasuresTexts) {
    std::string pattern = (std::filesystem::temp_directory_path() / "chipmunk-library-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path work = pattern;
    const std::filesystem::path game = work / "game";
    std::filesystem::create_directories(game);

    testsupport::VxbImage image;
    testsupport::CVxbAssembler assembler;
    std::string error;
    ASSERT_TRUE(assembler.Assemble(kSpriteScript, image, error)) << error;
    ASSERT_TRUE(testsupport::CVxbWriter::Save(image, (game / "game.vxb").string()));
    // Font 0 at size 32 (cell key 128): "A" 50 samples wide.
    const auto pack = testsupport::BuildFontPack(
        {testsupport::FontPackFont{{{128, 0, {testsupport::SolidGlyph('A', 50, 128)}}}}});
    {
        std::ofstream out(game / "gameFont.fnl", std::ios::binary);
        out.write(reinterpret_cast<const char*>(pack.bytes.data()),
                  static_cast<std::streamsize>(pack.bytes.size()));
    }

    std::string printed, errors;
    EXPECT_TRUE(testsupport::RunGameScript(work, printed, errors)) << errors;
    // Size 32 with an edge of 1.5 (2 pixels each side): cells 16 and 32, and
    // the pack's ceil(50 / 4) = 13.
    for (const char* line :
         {"[global] half = 1\n", "[global] halfWidth = 20\n", "[global] full = 1\n",
          "[global] fullWidth = 36\n", "[global] packed = 1\n", "[global] packedWidth = 17\n"}) {
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed << errors;
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

}  // namespace
