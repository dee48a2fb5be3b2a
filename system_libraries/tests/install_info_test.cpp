/*
 * Checks how installed products are looked up: a text table maps titles to registry key paths, and
 * a title counts as installed when one of its keys opens. The fixture points XDG_CONFIG_HOME at a
 * temporary folder, so the table and the keys belong to the test alone. The first test goes
 * through the dispatcher from file to answer; the second feeds text straight to the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "platform/system/registry_store.h"
#include "system_libraries/installinfo/install_info.h"
#include "testing/temp_folder.h"
#include "testing/test_game.h"

namespace {

using installinfo::TableEntry;

// The player's configuration in a folder of the test's own.
class InstallInfo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    void WriteTable(const std::string& utf8) {
        ASSERT_TRUE(m_folder.Write("veltorun/InstallInfo.txt", utf8));
    }
    void MakeKey(const std::string& path) {
        ASSERT_TRUE(platform::system::CreateRegistryKey(platform::system::kRegistryLocalMachine, path));
    }
    int Dispatch(const std::string& title) {
        common::CStringWrapper text(title);
        kolm3vm::HLLCell arguments[1] = {reinterpret_cast<kolm3vm::HLLCell>(&text)};
        // Neither 0 nor 1, so a result that was never written is noticed.
        kolm3vm::HLLCell result = 0xDEAD;
        EXPECT_TRUE(installinfo::HLLDispatch(0, arguments, &result));
        return static_cast<int>(result);
    }

    testsupport::TempFolder m_folder;
    // Declared after m_folder because its initializer uses that folder's path.
    testsupport::CScopedEnvironment m_environment{{{"XDG_CONFIG_HOME", m_folder.Host()}}};
};

TEST_F(InstallInfo, ATitleIsInstalledWhenOneOfItsKeysOpens) {
    EXPECT_EQ(Dispatch("Sister"), 0);  // no file: an empty table

    std::string table =
        "# products\tSoftware\\Comment\n"
        "Sister\tSoftware\\Maker\\Missing\n"
        "Other\tSoftware\\Maker\\Other\r\n"
        "\n"
        "no tab here\n"
        "Sister\tSoftware\\Maker\\Sister\n"
        "姉妹作\tSoftware\\Maker\\姉妹\n";
    // Eleven fillers on top of the four title lines above already exceed the 14 entries that are
    // kept, so the line added last is cut off.
    for (int i = 4; i <= 14; ++i)
        table += "Filler " + std::to_string(i) + "\tSoftware\\Filler\n";
    table += "Fifteenth\tSoftware\\Maker\\Sister\n";
    WriteTable(table);
    ASSERT_EQ(installinfo::LoadTable().size(), 14u);

    EXPECT_EQ(Dispatch("Sister"), 0);  // no key exists yet
    MakeKey("Software\\Maker\\Sister");
    // The key named in the comment line exists, so the 0 for "# products" below can only come from
    // the line being skipped.
    MakeKey("Software\\Comment");
    // The table file is UTF-8 while titles and key paths are used in Shift-JIS, so loading has to
    // convert both columns.
    MakeKey(common::SJ("Software\\Maker\\姉妹"));
    // The first "Sister" entry still points to a missing key; the search goes on to the later
    // entry with the same title.
    EXPECT_EQ(Dispatch("Sister"), 1);  // its second key
    EXPECT_EQ(Dispatch(common::SJ("姉妹作")), 1);
    EXPECT_EQ(Dispatch("Other"), 0);
    EXPECT_EQ(Dispatch("sister"), 0);  // titles compare byte for byte
    // Neither the comment nor the fifteenth entry is read.
    EXPECT_EQ(Dispatch("# products"), 0);
    // Its key does exist, so the 0 shows that the entry was not loaded.
    EXPECT_EQ(Dispatch("Fifteenth"), 0);

    kolm3vm::HLLCell result = 0;
    EXPECT_FALSE(installinfo::HLLDispatch(1, nullptr, &result));
}

TEST_F(InstallInfo, TableLinesAreTitleTabKeyPathInUtf8) {
    // CRLF endings are stripped, and "#B" and the line with the invalid UTF-8 byte FF are dropped.
    // Only the first tab splits, so C keeps "Key\Two", a tab and "more" as its path. An empty
    // title or an empty path is kept, and the last line needs no newline.
    const std::vector<TableEntry> entries = installinfo::ParseTable(
        "A\tKey\\One\r\n#B\tKey\nbad \xFF\tKey\nC\tKey\\Two\tmore\n\tEmpty title\nD\t");
    EXPECT_EQ(entries, (std::vector<TableEntry>{
                           {"A", "Key\\One"}, {"C", "Key\\Two\tmore"}, {"", "Empty title"}, {"D", ""}}));
}

}  // namespace
