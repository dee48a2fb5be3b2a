/*
 * Tests both directions of the command line: ReadCommandLine turning a string into options, and
 * MakeCommandLine turning separate arguments into such a string. The first half starts from preset
 * options so that untouched fields show, and records message boxes to count complaints. The second
 * half feeds the made line back to the cutter.
 */
#include "main_system/startup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_system/startup/cmd_line_cutter.h"
#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"

namespace {

// Expected for an unreadable H value; an unreadable P value is dropped without a box.
const char kBadH[] = "実行引数【 H 】のパラメータが不明です";

struct OptionCase {
    const char* name;
    const char* line;
    std::string dll;
    platform::WindowHandle ide;
    std::vector<unsigned int> pids;
    int badH;  // error boxes shown
};

class CommandLineTest : public testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineTest, Options) {
    const OptionCase& c = GetParam();
    platform::dialog::CBoxRecorder boxes;
    // Values from before: a rejected command line leaves them.
    kolm0::CommandLineOptions options;
    // The presets differ from the values the rows set, so a field that was wrongly written or
    // wrongly kept is noticed.
    options.dllFolderOverride = "before";
    options.ideWindow = 7;
    kolm0::ReadCommandLine(c.line, options);
    EXPECT_EQ(options.dllFolderOverride, c.dll);
    EXPECT_EQ(options.ideWindow, c.ide);
    EXPECT_EQ(options.waitProcessIds, c.pids);
    // Builds badH copies of the text, so 0 demands that no box of any kind appeared.
    EXPECT_EQ(boxes.RecordedTexts(), std::vector<std::string>(c.badH, kBadH));
}

// H is read as hexadecimal with or without 0x, so -H=10 gives 16, while P is decimal and collects
// each valid value. A line the cutter rejects changes nothing, even when good options come before
// the bad part.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(OptionCase{"Empty", "", "before", 7, {}, 0},
                    OptionCase{"AllThree", "-D=plugins /H=0x1F -P=12 /P=34", "plugins", 0x1F, {12, 34}, 0},
                    OptionCase{"QuotedFolder", "-D=\"my plugins\"", "my plugins", 7, {}, 0},
                    OptionCase{"LaterDReplaces", "-D=a -D=b", "b", 7, {}, 0},
                    OptionCase{"EmptyDMeansNoOverride", "-D=a -D=", "", 7, {}, 0},
                    OptionCase{"HexWithoutPrefix", "-H=ff", "before", 0xFF, {}, 0},
                    OptionCase{"BadHGoesOn", "-H=zz -D=x -H=10", "x", 0x10, {}, 1},
                    OptionCase{"EmptyHIsBad", "-H=", "before", 7, {}, 1},
                    OptionCase{"BadPIgnored", "-P=abc -P=5", "before", 7, {5}, 0},
                    OptionCase{
                        "NamesAreCaseSensitive", "-d=x -h=1 -p=2 plain \"quoted\"", "before", 7, {}, 0},
                    OptionCase{"RejectedLineIgnoredWhole", "-D=a -H=1 -P=2 -X 3", "before", 7, {}, 0},
                    OptionCase{"UnclosedQuoteRejects", "-D=a \"open", "before", 7, {}, 0}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Each argument has to come back from the cutter as one item, so both the exact text and the recut
// items are compared.
TEST(MakeCommandLineTest, ArgumentsSurviveTheCutter) {
    using Item = kolm0::CCmdLineCutter::Item;
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
        std::vector<Item> items;
    };
    // An option with spaces is quoted after its equals sign, where the cutter looks for a quote,
    // and an empty argument becomes a pair of quotes so that it is not lost. The katakana row
    // matters because the second Shift_JIS byte of its first character is 5C, the backslash.
    const std::vector<Case> cases = {
        {{}, "", {}},
        {{"-D=plugins", "/P=12"}, "-D=plugins /P=12", {{"D", "plugins"}, {"P", "12"}}},
        {{"-D=my plugins", "two words"},
         "-D=\"my plugins\" \"two words\"",
         {{"D", "my plugins"}, {"", "two words"}}},
        {{"", "-D="}, "\"\" -D=", {{"", ""}, {"D", ""}}},
        {{"say\"hi"}, "say\"hi", {{"", "say\"hi"}}},
        {{"-D=ソフト"},
         "-D=" + platform::text::Utf8ToSjis("ソフト"),
         {{"D", platform::text::Utf8ToSjis("ソフト")}}},
    };
    for (const Case& c : cases) {
        const std::string line = kolm0::MakeCommandLine(c.arguments);
        EXPECT_EQ(line, c.line);
        kolm0::CCmdLineCutter cutter;
        EXPECT_TRUE(cutter.Cut(line)) << line;
        EXPECT_EQ(cutter.GetItems(), c.items) << line;
    }
}

}  // namespace
