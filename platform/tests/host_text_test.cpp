#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/host_path.h"
#include "platform/text/host_font.h"
#include "platform/text/sjis.h"
#include "testing/temp_folder.h"

// What the player and the tools read: a path of this machine is written as
// the host writes it ('/', not the system's '\', which the Japanese fonts
// draw as "¥"), and the tools' font draws '\' and '~' as those characters,
// not as the yen sign and the overline of JIS X 0201 Roman.
namespace {

namespace pf = platform::file;
namespace pt = platform::text;
namespace fs = std::filesystem;

std::string Sjis(const std::string& utf8) {
    return pt::Utf8ToSjis(utf8);
}

class HostPathText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    testsupport::TempFolder m_folder{"veltorun-host-text"};
};

TEST_F(HostPathText, SeparatorsAreTheHostsAndTheTildeStays) {
    m_folder.Write("home/Documents/Shot~1.bmp", "x");
    // "\": the system's separators, any case of the names: the host's path.
    const std::string shown = pf::HostPathText(m_folder.System("HOME\\documents\\Shot~1.bmp"));
    EXPECT_EQ(shown, Sjis(m_folder.Host("home/Documents/Shot~1.bmp")));
    EXPECT_EQ(shown.find('\\'), std::string::npos);
    EXPECT_EQ(shown.front(), '/');
    // "~" is the tilde of the name, byte 0x7E both ways.
    EXPECT_NE(shown.find("Shot~1.bmp"), std::string::npos);
    // A drive and a relative path are the host's absolute path too.
    EXPECT_EQ(pf::HostPathText("C:" + m_folder.System("home")), Sjis(m_folder.Host("home")));
    const fs::path previous = fs::current_path();
    fs::current_path(m_folder.Host("home"));
    EXPECT_EQ(pf::HostPathText("Documents\\new.sav"), Sjis(m_folder.Host("home/Documents/new.sav")));
    fs::current_path(previous);
}

TEST_F(HostPathText, TrailByte5CStaysPartOfItsCharacter) {
    // "表" is 0x95 0x5C: a character, not a separator, in both ways.
    m_folder.Write("表示/a.txt", "x");
    EXPECT_EQ(pf::HostPathText(m_folder.System(Sjis("表示\\a.txt"))), Sjis(m_folder.Host("表示/a.txt")));
    // A path that does not convert keeps its bytes; only separators change.
    const std::string cut = std::string("\\tmp\\") + Sjis("表") + "\\x\x81";
    EXPECT_EQ(pf::HostPathText(cut), std::string("/tmp/") + Sjis("表") + "/x\x81");
}

TEST_F(HostPathText, YenAndOverlineOfAHostNameAreNeitherSeparatorNorTilde) {
    // Code page 932 writes U+00A5 and U+203E as 0x5C and 0x7E: such a host
    // name cannot be given to the system (it would name "a\b" or "c~d")...
    std::string sjis;
    EXPECT_FALSE(pf::HostNameToSjis("a\xC2\xA5" "b", sjis));
    EXPECT_FALSE(pf::HostNameToSjis("c\xE2\x80\xBE" "d", sjis));
    EXPECT_FALSE(pf::HostPathToSjis("/tmp/a\xC2\xA5" "b", sjis));
    EXPECT_TRUE(pf::HostNameToSjis("a~b", sjis));
    EXPECT_EQ(sjis, "a~b");
    // ...and shown to the player it reads as the full-width yen and macron.
    const std::string odd = "a\xC2\xA5" "b\xE2\x80\xBE" "c";
    fs::create_directories(m_folder.Host(odd));
    const fs::path previous = fs::current_path();
    fs::current_path(m_folder.Host(odd));
    std::string current;
    EXPECT_FALSE(pf::GetCurrentFolder(current));
    const std::string shown = pf::HostPathText("shot.bmp");
    fs::current_path(previous);
    EXPECT_EQ(shown, Sjis(m_folder.Host("a￥b￣c/shot.bmp")));
    EXPECT_EQ(shown.find('\\'), std::string::npos);
    EXPECT_EQ(shown.find('~'), std::string::npos);
}

// ---- The tools' font ----------------------------------------------------------

// One character drawn white on black into its cell (advance x 16 rows).
struct Cell {
    int width = 0;
    int height = 16;
    std::vector<std::uint8_t> pixels;  // B, G, R, A
    int At(int x, int y) const { return pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Cell Draw(pt::CHostFont& font, const std::string& sjis) {
    Cell cell;
    cell.width = font.MeasureText(sjis);
    cell.pixels.assign(static_cast<std::size_t>(cell.width) * cell.height * 4, 0);
    font.DrawText(cell.pixels.data(), cell.width * 4, cell.width, cell.height, 0, 0, sjis, 0xFFFFFF);
    return cell;
}

// The mean column of the ink in rows [from, to).
double InkColumn(const Cell& cell, int from, int to) {
    double sum = 0;
    double weight = 0;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            sum += static_cast<double>(x) * cell.At(x, y);
            weight += cell.At(x, y);
        }
    }
    return weight > 0 ? sum / weight : -1;
}

// The mean row of the ink, and the columns it spans.
double InkRow(const Cell& cell, int& left, int& right) {
    double sum = 0;
    double weight = 0;
    left = cell.width;
    right = -1;
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            if (cell.At(x, y) < 64)
                continue;
            sum += static_cast<double>(y) * cell.At(x, y);
            weight += cell.At(x, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return weight > 0 ? sum / weight : -1;
}

class ToolFont : public ::testing::Test {
protected:
    void SetUp() override {
        pt::FontRequest request;
        request.pixelHeight = 16;
        ASSERT_TRUE(m_font.Open(request));
        // The tools' fonts come from fonts-ipafont-gothic, whose '\' is a yen sign.
        if (m_font.FilePath().find("ipag") == std::string::npos &&
            m_font.FilePath().find("japanese-gothic") == std::string::npos)
            GTEST_SKIP() << "not IPAGothic: " << m_font.FilePath();
    }
    pt::CHostFont m_font;
};

TEST_F(ToolFont, BackslashIsDrawnAsABackslashNotAYenSign) {
    const Cell backslash = Draw(m_font, "\\");
    const Cell slash = Draw(m_font, "/");
    const Cell a = Draw(m_font, "a");
    // The cell of a half-width character.
    EXPECT_EQ(backslash.width, a.width);
    // The slash mirrored, pixel for pixel.
    ASSERT_EQ(backslash.width, slash.width);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < backslash.width; ++x)
            ASSERT_EQ(backslash.At(x, y), slash.At(backslash.width - 1 - x, y)) << x << ", " << y;
    // Leaning left at the top, as a backslash does; a yen sign stands
    // upright, as the full-width "￥" still does.
    EXPECT_LT(InkColumn(backslash, 0, 8) + 1.0, InkColumn(backslash, 8, 16));
    const Cell yen = Draw(m_font, Sjis("￥"));
    EXPECT_NEAR(InkColumn(yen, 0, 8), InkColumn(yen, 8, 16), 1.0);
}

TEST_F(ToolFont, TildeIsAWaveInTheMiddleOfItsCell) {
    const Cell tilde = Draw(m_font, "~");
    const Cell a = Draw(m_font, "a");
    EXPECT_EQ(tilde.width, a.width);
    int left = 0;
    int right = 0;
    const double row = InkRow(tilde, left, right);
    // Not an overline at the top of the cell: at the height of the
    // lower-case letters' middle.
    EXPECT_GT(row, 16 * 0.35);
    EXPECT_LT(row, 16 * 0.8);
    // A wave across most of the cell, not an accent.
    EXPECT_GE(right - left + 1, tilde.width * 2 / 3);
    // Text around it keeps its cells.
    EXPECT_EQ(m_font.MeasureText("~a\\b"), 4 * a.width);
}

}  // namespace
