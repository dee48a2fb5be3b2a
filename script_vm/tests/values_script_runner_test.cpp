/*
 * Runs the real runner program on an assembled script file and checks its exit status, its list of
 * globals on standard output and its boxes on standard error.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "vm_test_support.h"

namespace {

// 1 + 2 + ... + 10 twice: with plain references and compares, and with the
// fused local instructions.
const char* kSums = R"(
.global int plain
.global int fused
.function void main
    .local int i
    .local int total
    PUSHLOCALPAGE
    PUSH lc:i
    PUSH 1
    ASSIGN
    POP
plain:
    PUSHLOCALPAGE
    PUSH lc:i
    REF
    PUSH 10
    GT
    IFNZ plainDone
    PUSHLOCALPAGE
    PUSH lc:total
    PUSHLOCALPAGE
    PUSH lc:i
    REF
    PLUSA
    POP
    PUSHLOCALPAGE
    PUSH lc:i
    INC
    JUMP plain
plainDone:
    PUSHGLOBALPAGE
    PUSH gl:plain
    SH_LOCALREF lc:total
    ASSIGN
    POP
    SH_LOCALASSIGN lc:total 0
    SH_LOCALASSIGN lc:i 1
fused:
    PUSHLOCALPAGE
    PUSH lc:total
    SH_LOCALREF lc:i
    PLUSA
    POP
    SH_LOCALINC lc:i
    SH_IF_LOC_LT_IMM lc:i 11 fused
    PUSHGLOBALPAGE
    PUSH gl:fused
    SH_LOCALREF lc:total
    ASSIGN
    POP
    RETURN
.main main
)";

// A file that can't be opened gives an empty text, so the checks on the contents fail instead of
// this function.
std::string ReadFile(const std::string& path) {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The plain loop tests before its body and leaves when i is 11, as 11 > 10; the fused loop tests
// after its body and repeats while i < 11. Both add 1 to 10, which makes 55.
TEST(ValuesScriptRunner, PrintsBothSums) {
    const std::string runner = vmtest::RunnerPath();
    vmtest::TempFolder folder;
    const std::string script = folder.File("sums.vxb");
    ASSERT_TRUE(testsupport::WriteHostFile(script, vmtest::Assemble(kSums)));
    const std::string out = folder.File("out.txt");
    const std::string err = folder.File("err.txt");
    // The single quotes keep paths with spaces whole; a path must not hold a single quote itself.
    const std::string command = "'" + runner + "' '" + script + "' >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so this has to be tested first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string output = ReadFile(out);
    EXPECT_NE(output.find("[global] plain = 55\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[global] fused = 55\n"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(err), "[box] main関数の処理が終わりました\n");
}

}  // namespace
