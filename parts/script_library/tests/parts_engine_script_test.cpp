// The "PartsEngine" library as a script sees it: the real script-runner runs
// an assembled script that reads the empty message queue and calls an
// operation number beyond the library's table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "testing/test_game.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace {

// Functions bind by declaration order, so operation n is the n-th declared.
std::string Script() {
    // Entries 29, 30 and 32 have real names and int results because the script calls them by name;
    // the others are void fillers that hold the numbering in place. Leaving one out would move
    // each later entry down by one, so Op365 would no longer be number 365.
    std::string text;
    for (int op = 0; op <= 365; ++op) {
        if (op == 29)
            text += ".hll PartsEngine int GetMessagePartNumber\n";
        else if (op == 30)
            text += ".hll PartsEngine int GetMessagePartId\n";
        else if (op == 32)
            text += ".hll PartsEngine int GetMessageType\n";
        else
            text += ".hll PartsEngine void Op" + std::to_string(op) + "\n";
    }
    // Each of the first three blocks pushes a global as the target, calls, stores the result with
    // ASSIGN and drops the leftover value with POP. Op365 is void, so nothing follows it to clean
    // up. It has to stay last: the three globals are then already stored when the call is refused.
    text += R"(
.global int number
.global int id
.global int kind

.function void main
    PUSHGLOBALPAGE
    PUSH gl:number
    CALLHLL hll:PartsEngine.GetMessagePartNumber
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:id
    CALLHLL hll:PartsEngine.GetMessagePartId
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:kind
    CALLHLL hll:PartsEngine.GetMessageType
    ASSIGN
    POP
    CALLHLL hll:PartsEngine.Op365
    RETURN
.main main
)";
    return text;
}

std::string RunnerPath() {
    return testsupport::BuiltProgram("script-runner");
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PartsEngineScript, EmptyQueueDefaultsThenAnUnknownOperationFails) {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // holds the real directory name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "parts-library-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path work = pattern;
    std::filesystem::create_directories(work / "game");
    testsupport::VxbImage image;
    testsupport::CVxbAssembler assembler;
    std::string error;
    ASSERT_TRUE(assembler.Assemble(Script(), image, error)) << error;
    ASSERT_TRUE(testsupport::CVxbWriter::Save(image, (work / "game" / "game.vxb").string()));

    const std::filesystem::path out = work / "out.txt";
    const std::filesystem::path err = work / "err.txt";
    // The cd makes the relative game/game.vxb resolve inside the work directory. It would break a
    // relative path to the runner, so that one is made absolute before the command is put
    // together.
    const std::string command = "cd '" + work.string() + "' && '" +
                                std::filesystem::absolute(RunnerPath()).string() + "' game/game.vxb >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    const std::string printed = ReadText(out);
    const std::string boxes = ReadText(err);
    EXPECT_TRUE(WIFEXITED(status)) << boxes;
    // The newline in each needle pins the end of the value, so a printed id of -10 would not pass
    // for -1.
    for (const char* line : {"[global] number = 0\n", "[global] id = -1\n", "[global] kind = 0\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed << boxes;
    // The machine reports the call that the library refused, as a box.
    const std::size_t box = boxes.find("[box] ");
    // The search for Op365 starts at this position, so the name counts only at or after the box
    // marker.
    ASSERT_NE(box, std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Op365", box), std::string::npos) << boxes;
    // With an error_code, a failed clean-up does not throw and cannot turn a passed test into a
    // failure.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

}  // namespace
