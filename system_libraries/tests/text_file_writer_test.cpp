/*
 * Drives the text writer through its script dispatcher and checks both the answers and the bytes
 * that reach disk. Op 0 opens a path, op 2 writes text and op 1 closes; the files are read back
 * once the writer has let go of them. The writer outlives a single call, so the fixture destroys
 * it after each test.
 */
#include "system_libraries/textfilewriter/text_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "system_libraries/tests/script_folders.h"

namespace {

using kolm3vm::HLLCell;

class TextFileWriterTest : public systemlibrariestest::ScriptFolders {
protected:
    void TearDown() override {
        // The writer goes first, so it no longer holds a file when the base fixture tears down.
        textfilewriter::Destroy();
        ScriptFolders::TearDown();
    }
    // Runs one operation through the dispatcher; the result cell's value.
    static HLLCell Call(int op, const std::string& text = "") {
        common::CStringWrapper argument(text);
        HLLCell arguments[1] = {reinterpret_cast<HLLCell>(&argument)};
        // Starts at neither 0 nor 1, so an operation that left the cell unwritten would fail the
        // callers' checks.
        HLLCell result = 99;
        EXPECT_TRUE(textfilewriter::HLLDispatch(op, arguments, &result));
        return result;
    }
};

struct WriteCase {
    const char* name;
    std::vector<std::string> writes;
    std::string bytes;
};

TEST_F(TextFileWriterTest, WritesWindowsLineEndsAcrossCalls) {
    // In 0x82 0x0A the LF is the second byte of a pair and gets no CR. A 0x83 that ends one text
    // does not claim the LF opening the next, which becomes CR LF.
    const WriteCase cases[] = {
        {"lone LF, then LF alone", {"a\nb", "\n"}, "a\r\nb\r\n"},
        {"CR ends one text, LF begins the next", {"a\r", "\nb"}, "a\r\nb"},
        {"CR LF in one text", {"a\r\nb"}, "a\r\nb"},
        {"lone CR stays", {"a\rb"}, "a\rb"},
        {"LF as a trail byte", {std::string("\x82\x0A", 2)}, std::string("\x82\x0A", 2)},
        {"lead byte at the end", {"x\x83"}, "x\x83"},
        {"lead byte ends one text, LF begins the next", {"x\x83", "\n"}, "x\x83\r\n"},
        {"0xF0 is no lead byte", {"\xF0\n"}, "\xF0\r\n"},
        {"empty text writes nothing", {"", "a"}, "a"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share out.txt, so each open has to truncate what the case before it wrote.
        ASSERT_EQ(Call(0, Game("out.txt")), 1u);
        for (const std::string& text : c.writes)
            EXPECT_EQ(Call(2, text), 1u);
        EXPECT_EQ(Call(1), 1u);
        EXPECT_EQ(m_root.Read("game/out.txt"), c.bytes);
        EXPECT_EQ(textfilewriter::GetWriter(), nullptr);
    }
}

TEST_F(TextFileWriterTest, WriteWithoutFileFailsAndCloseWithoutWriterSucceeds) {
    EXPECT_EQ(Call(2, "a"), 0u);
    EXPECT_EQ(Call(1), 1u);
    // Out of the table: refused, the result cell untouched.
    HLLCell result = 7;
    EXPECT_FALSE(textfilewriter::HLLDispatch(3, nullptr, &result));
    EXPECT_EQ(result, 7u);
}

TEST_F(TextFileWriterTest, ReopeningTruncatesAndSwitchesFiles) {
    ASSERT_EQ(Call(0, Save("a.txt")), 1u);
    Call(2, "first");
    ASSERT_EQ(Call(0, Save("a.txt")), 1u);
    Call(2, "x");
    // Switches files without op 1: the open itself closes a.txt, which keeps its "x".
    ASSERT_EQ(Call(0, Save("b.txt")), 1u);
    Call(2, "y");
    EXPECT_EQ(Call(1), 1u);
    EXPECT_EQ(m_root.Read("save/a.txt"), "x");
    EXPECT_EQ(m_root.Read("save/b.txt"), "y");
}

TEST_F(TextFileWriterTest, PathOutsideTheGameAndSaveFoldersIsRefused) {
    platform::dialog::CBoxRecorder recorder;
    for (const std::string& path : {Outside("x.txt"), Game("..\\..\\x.txt"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Call(0, path), 0u);
        // The writer stays, without a file.
        ASSERT_NE(textfilewriter::GetWriter(), nullptr);
        EXPECT_EQ(Call(2, "a"), 0u);
    }
    EXPECT_FALSE(m_root.Exists("x.txt"));
    const std::vector<std::string> debug = recorder.RecordedDebugTexts();
    // One debug text for each refused path, in loop order, so the first one names x.txt.
    ASSERT_EQ(debug.size(), 3u);
    EXPECT_NE(debug[0].find("x.txt"), std::string::npos) << debug[0];
}

TEST_F(TextFileWriterTest, TeardownClosesAWriterLeftOpen) {
    ASSERT_EQ(Call(0, Game("left.txt")), 1u);
    Call(2, "kept\n");
    textfilewriter::Destroy();
    EXPECT_EQ(textfilewriter::GetWriter(), nullptr);
    EXPECT_EQ(m_root.Read("game/left.txt"), "kept\r\n");
}

}  // namespace
