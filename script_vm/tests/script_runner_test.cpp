/*
 * Tests the script runner as a separate process, through its exit status and printed text. Each
 * test puts a script into a temporary folder, and RunRunner starts the program through the shell
 * and collects both output streams from files there. A script that can't be loaded gives a
 * non-zero status, whereas an error while the script runs is visible only in the text.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "vm_test_support.h"

namespace {

using vmtest::RunnerPath;

// The status stays -1 when the process has no normal exit code to report.
struct RunResult {
    int status = -1;
    std::string output;  // standard output, then standard error
};

RunResult RunRunner(const std::string& argument, const vmtest::TempFolder& folder) {
    const std::string out = folder.File("stdout.txt");
    const std::string err = folder.File("stderr.txt");
    std::string command;
    // The pieces join to 'runner' 'argument' >'out' 2>'err'; the quotes keep paths with spaces in
    // one piece. Each redirection empties its file first, so a second run in the same folder
    // doesn't see the text of the first.
    for (const std::string& part : {std::string("'"), RunnerPath(), std::string("' '"), argument,
                                    std::string("' >'"), out, std::string("' 2>'"), err, std::string("'")}) {
        command += part;
    }
    RunResult result;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the macros have to unpack it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const std::string& file : {out, err}) {
        std::ifstream stream(file);
        std::stringstream text;
        text << stream.rdbuf();
        result.output += text.str();
    }
    return result;
}

TEST(ScriptRunner, RunsTheFirstStepsToTheEndOfMain) {
    // Without the variable the source path is relative, and the test must then be started from the
    // source root.
    const char* root = std::getenv("VELTORUN_SOURCE_DIR");
    const std::string source =
        (root ? std::string(root) + "/" : std::string()) + "script_vm/tests/first_steps.vxa";
    vmtest::TempFolder folder;
    const std::string script = folder.File("first.vxb");
    std::string error;
    ASSERT_TRUE(testsupport::AssembleFile(source, script, error)) << error;
    const RunResult result = RunRunner(script, folder);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("[box] main関数の処理が終わりました"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[global] total = 43\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[global] calls = 2\n"), std::string::npos);
    EXPECT_NE(result.output.find("[global] title = \"VeltoRun\"\n"), std::string::npos);
}

TEST(ScriptRunner, AScriptThatDoesNotLoadFails) {
    vmtest::TempFolder folder;
    const RunResult missing = RunRunner(folder.File("missing.vxb"), folder);
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("の読み込みに失敗しました"), std::string::npos) << missing.output;

    // Three bytes are enough to make a file that exists and can be opened but is no complete
    // script, unlike the missing one above.
    testsupport::WriteHostFile(folder.File("broken.vxb"), {'V', 'X', '2'});
    EXPECT_NE(RunRunner(folder.File("broken.vxb"), folder).status, 0);
}

TEST(ScriptRunner, AScriptErrorStillEndsTheRun) {
    vmtest::TempFolder folder;
    const std::string script = folder.File("error.vxb");
    // POP runs on an empty operand stack, so the script loads and fails only while running. The
    // status is still 0, and the message is the evidence of the error.
    testsupport::WriteHostFile(script, vmtest::Assemble(".function void main\nPOP\nRETURN\n.main main\n"));
    const RunResult result = RunRunner(script, folder);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("オペランドスタックに値がありません"), std::string::npos) << result.output;
}

}  // namespace
