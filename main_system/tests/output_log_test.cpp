#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_system/debug/output_log.h"
#include "foundation/text/path_functions.h"

namespace {

using dplogviewer::CLogWnd;
using dplogviewer::COutputLog;

TEST(OutputLog, CreateMakesTheOneLogViewerWithItsDebugTab) {
    ASSERT_TRUE(dplogviewer::Create(7));
    COutputLog* first = COutputLog::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Instance(), 7u);
    ASSERT_EQ(first->GetTabCount(), 1);
    EXPECT_EQ(first->DebugTab(), first->GetTab(0));
    EXPECT_EQ(first->GetTab(0)->Name(), "Ouri");
    EXPECT_EQ(first->GetTab(1), nullptr);
    EXPECT_EQ(first->GetTab(-1), nullptr);
    // Without a main system there is no LOG folder, so nothing relative saves.
    EXPECT_EQ(first->GetTab(0)->LogFolder(), "");
    EXPECT_FALSE(first->SaveLog("x.txt", 0, false));
    EXPECT_FALSE(first->SetSaveOnClose(0, "x.txt"));

    // A second creation releases the first; a holder keeps it alive.
    first->AddRef();
    first->GetTab(0)->AddText("kept");
    ASSERT_TRUE(dplogviewer::Create(8));
    EXPECT_NE(COutputLog::GetInstance(), first);
    EXPECT_EQ(first->GetTab(0)->Lines(), std::vector<std::string>{"kept"});
    EXPECT_EQ(first->Release(), 0);

    dplogviewer::Destroy();
    EXPECT_EQ(COutputLog::GetInstance(), nullptr);
    dplogviewer::Destroy();  // nothing left to release
}

TEST(OutputLog, TabsKeepLinesTheLongestLineAndTheirFileImage) {
    CLogWnd tab("t");
    tab.AddText("");
    EXPECT_TRUE(tab.Lines().empty());
    EXPECT_TRUE(tab.MakeFileImage().empty());
    tab.AddText("abc\r\n\tx");
    tab.AddText("yz\n");
    EXPECT_EQ(tab.Lines(), (std::vector<std::string>{"abc\r", "\txyz", ""}));
    EXPECT_EQ(tab.LongestLine(), 4u);
    const std::string image = "abc\r\r\n\txyz\r\n\r\n";
    EXPECT_EQ(tab.MakeFileImage(), std::vector<std::uint8_t>(image.begin(), image.end()));

    tab.Clear();
    EXPECT_TRUE(tab.Lines().empty());
    EXPECT_EQ(tab.LongestLine(), 0u);
    // A lead byte before the end stands alone.
    tab.AddText("\x82");
    EXPECT_EQ(tab.Lines(), std::vector<std::string>{"\x82"});

    COutputLog log;
    EXPECT_EQ(log.CreateTab("a"), 1);
    EXPECT_EQ(log.CreateTab("a"), 2);
    log.GetTab(2)->AddText("x");
    log.Clear(2);
    log.Clear(3);  // no such tab: nothing
    EXPECT_TRUE(log.GetTab(2)->Lines().empty());
    EXPECT_FALSE(log.SetSaveOnClose(3, "x.txt"));
    EXPECT_FALSE(log.ClearSaveOnClose(3));
    EXPECT_TRUE(log.ClearSaveOnClose(2));
}

// Texts added in turn to an empty tab, and the lines they leave.
TEST(OutputLog, AddTextCutsLinesAtLineFeedsOnly) {
    struct Case {
        std::vector<std::string> texts;
        std::vector<std::string> lines;
    };
    const std::string wide(40000, 'w');
    const Case cases[] = {
        {{"A\nB"}, {"A", "B"}},
        {{"\n"}, {"", ""}},
        {{"A\n", "B"}, {"A", "B"}},
        {{wide}, {wide}},
        {{"A\r\nB"}, {"A\r", "B"}},
        {{"\t1\t"}, {"\t1\t"}},
        // A lead byte just before the end stands alone; the next text does
        // not join it.
        {{"x\x82", "\xA0"}, {"x\x82\xA0"}},
        {{"\x82\n"}, {"\x82\n"}},
    };
    for (const Case& c : cases) {
        CLogWnd tab;
        for (const std::string& text : c.texts)
            tab.AddText(text.c_str());
        EXPECT_EQ(tab.Lines(), c.lines) << c.texts[0].substr(0, 8);
    }
}

// Long texts are searched a word at a time: line feeds and double-byte
// characters at every place in them cut the lines as a byte-by-byte reading
// does.
TEST(OutputLog, AddTextFindsLineFeedsAndDoubleByteCharactersAnywhere) {
    const auto byteByByte = [](const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (lines.empty())
                lines.emplace_back();
            const auto c = static_cast<unsigned char>(text[i]);
            if (common::IsLeadByte(c) && i + 1 < text.size()) {
                lines.back() += text.substr(i++, 2);
            } else if (c == '\n') {
                lines.emplace_back();
            } else {
                lines.back() += text[i];
            }
        }
        return lines;
    };
    // A line feed, a double-byte character whose second byte is a line feed,
    // one with an ordinary second byte, a single byte of 0x80 and above, and
    // a line feed right after another.
    const std::string marks[] = {"\n", "\x82\n", "\xE0\x40", "\xA0", "\n\n"};
    const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t length = 0; length <= 20; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const std::string& mark : marks) {
                std::string text = plain.substr(0, length);
                text.insert(at, mark);
                // A lead byte at the end stands alone.
                for (const std::string& whole : {text, text + "\x82"}) {
                    CLogWnd tab;
                    tab.AddText(whole.c_str());
                    EXPECT_EQ(tab.Lines(), byteByByte(whole)) << length << " " << at << " " << mark.size();
                }
            }
        }
    }
}

}  // namespace
