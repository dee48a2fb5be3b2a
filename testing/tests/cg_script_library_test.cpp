// The "CGManager" script library as a game's script sees it: the real
// script-runner runs an assembled script in a game folder holding a CG archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/contracts/surface_interface.h"
#include "graphics/encodecg/app.h"
#include "graphics/surface_factory.h"
#include "testing/qpk_writer.h"
#include "testing/tests/script_runner_support.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace {

// Runs the CG calls end to end: a script is assembled into game.vxb, a generated picture is packed
// into gameCG.qpk beside it, and the real script-runner executes the script. The script keeps each
// return value and each ref result in a global. The runner prints those as "[global] name = value"
// lines, which carry the results back to the test. Both files must be in the game folder before
// the runner starts.
const char* const kCgScript = R"(
.hll CGManager int ExistsCG string
.hll CGManager int GetCGInfo string ref:int ref:int ref:int ref:int ref:int

.global int exists
.global int absent
.global int info
.global int width
.global int height
.global int bits
.global int colour
.global int alpha

.function void main
    PUSHGLOBALPAGE
    PUSH gl:exists
    S_PUSH "EV01"
    CALLHLL hll:CGManager.ExistsCG
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:absent
    S_PUSH "nothere"
    CALLHLL hll:CGManager.ExistsCG
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:info
    S_PUSH "ev01"
    PUSHGLOBALPAGE
    PUSH gl:width
    PUSHGLOBALPAGE
    PUSH gl:height
    PUSHGLOBALPAGE
    PUSH gl:bits
    PUSHGLOBALPAGE
    PUSH gl:colour
    PUSHGLOBALPAGE
    PUSH gl:alpha
    CALLHLL hll:CGManager.GetCGInfo
    ASSIGN
    POP
    RETURN
.main main
)";

// A 12 × 7 colour-only picture as a QNT file.
std::vector<std::uint8_t> PictureQNT() {
    surfacefactory::Create();
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    ISurface* surface = factory->CreateColour(12, 7, 32);
    IEncodeCG* encoder = encodecg::CreateEncoder();
    IMemory* bytes = encoder->EncodeQNT(surface, 0);
    // The bytes are copied out here because the encoder's memory is released on the next line,
    // while the vector outlives it.
    std::vector<std::uint8_t> out(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize());
    bytes->Release();
    encoder->Release();
    surface->Release();
    factory->Release();
    surfacefactory::Destroy();
    return out;
}

TEST(CGScriptLibrary, ScriptAsksTheCGArchiveOfItsGameFolder) {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string, and the
    // path is taken from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "cg-library-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path work = pattern;
    const std::filesystem::path game = work / "game";
    std::filesystem::create_directories(game);

    testsupport::VxbImage image;
    testsupport::CVxbAssembler assembler;
    std::string error;
    ASSERT_TRUE(assembler.Assemble(kCgScript, image, error)) << error;
    ASSERT_TRUE(testsupport::CVxbWriter::Save(image, (game / "game.vxb").string()));
    testsupport::CQPKWriter writer;
    // The entry is stored as "ev01.qnt" while the script asks for "EV01" and "ev01", so a lookup
    // has to ignore both case and extension to find it.
    writer.Add("ev01.qnt", PictureQNT());
    ASSERT_TRUE(writer.Save((game / "gameCG.qpk").string()));

    std::string printed, errors;
    // A failed expectation does not leave the test, so the output is still searched and the folder
    // still removed.
    EXPECT_TRUE(testsupport::RunGameScript(work, printed, errors)) << errors;
    for (const char* line :
         {"[global] exists = 1\n", "[global] absent = 0\n", "[global] info = 1\n", "[global] width = 12\n",
          "[global] height = 7\n", "[global] bits = 32\n", "[global] colour = 1\n", "[global] alpha = 0\n"}) {
        // The newline in each wanted line closes the number: "width = 12" cannot be satisfied by
        // 120.
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed << errors;
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

}  // namespace
