// Activity files: the archive, the development folder, the lower-cased key,
// names that would leave the folder, and writes only in development mode.
#include "parts/activities/activity_engine.h"
#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "parts/activities/activity_data_list.h"
#include "parts/activities/activity_part_store.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace partsengine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the engine a temporary game folder, a registered main system and a debug log it can
// inspect. The archive and the loose folder hold the same title with different bytes, so the bytes
// a load returns tell which source answered.
class ActivityEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        filesystem::SetBaseFolderPath(m_folder.System());
        qpkfactory::Create();
        // The sink captures this fixture, so TearDown takes it out first, before the members it
        // writes to are gone.
        common::SetDebugLogSink([this](const char* text) { m_debug.emplace_back(text); });
        ::testsupport::CQPKWriter writer;
        // The archive entry is "Title" with 1, 2, 3; the loose file is "title.pact" with 9, 8.
        writer.Add("Title", Bytes{1, 2, 3});
        ASSERT_TRUE(writer.Save(m_folder.Host("codePact.qpk")));
        ASSERT_TRUE(m_folder.Write("Data/Activity/title.pact", Bytes{9, 8}));
    }
    void TearDown() override {
        common::SetDebugLogSink({});
        // The engine gives up its factory reference while the factory still exists.
        m_engine.Release();
        qpkfactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }

    ::testsupport::TempFolder m_folder{"veltorun-activity"};
    ::testsupport::CTestMainSystem m_system;
    CActivityEngine m_engine;
    std::vector<std::string> m_debug;
};

TEST_F(ActivityEngineTest, OutsideDevelopmentTheArchiveIsReadByTheUnchangedName) {
    ASSERT_TRUE(m_engine.Init());
    EXPECT_FALSE(m_engine.IsDevelopment());
    EXPECT_EQ(m_engine.GetLooseFolder(), m_folder.System("Data\\Activity"));
    // Starts out filled, so leftover content would show in the comparison.
    Bytes bytes = {7};
    ASSERT_TRUE(m_engine.Load(bytes, "Title"));
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    EXPECT_TRUE(m_engine.Exists("Title"));
    // A loose file is not looked at outside development mode.
    ASSERT_TRUE(m_folder.Write("Data/Activity/other.pact", Bytes{1}));
    EXPECT_FALSE(m_engine.Exists("Other"));
    EXPECT_FALSE(m_engine.Load(bytes, "Other"));
    // A failed load empties the output as well, so the bytes of the previous load cannot be
    // mistaken for a result.
    EXPECT_TRUE(bytes.empty());
    // One message for two lookups: Load reports the missing name, Exists stays silent.
    ASSERT_EQ(m_debug.size(), 1u);
    EXPECT_EQ(m_debug[0], common::SJ("アクティビティファイルが存在しません【Other】"));
    // Refused for the mode alone; the name itself is acceptable.
    EXPECT_FALSE(m_engine.WriteFile("Title", Bytes{1}));
}

TEST_F(ActivityEngineTest, DevelopmentReadsTheLooseFileByItsLowerCaseTitle) {
    // Set before Init, which copies the flag into the engine; a later change would not reach it.
    m_system.m_debugMode = true;
    ASSERT_TRUE(m_engine.Init());
    // The three names lose their extension and their capitals, so they meet at the same file,
    // "title.pact".
    for (const char* name : {"Title", "Title.pact", "TITLE.dat"}) {
        Bytes bytes;
        ASSERT_TRUE(m_engine.Load(bytes, name)) << name;
        EXPECT_EQ(bytes, (Bytes{9, 8})) << name;
        EXPECT_TRUE(m_engine.Exists(name)) << name;
    }
    // A loose file that is missing falls back to the archive.
    ASSERT_TRUE(m_folder.Write("Data/Activity/x", Bytes{}));
    EXPECT_FALSE(m_engine.Exists("Other"));
}

TEST_F(ActivityEngineTest, NamesLeavingTheFolderAreRefusedAndWritesAreWhole) {
    m_system.m_debugMode = true;
    // A real file outside the activity folder: without it, a load that escaped would fail anyway
    // and prove nothing.
    ASSERT_TRUE(m_folder.Write("Data/secret.pact", Bytes{5, 5}));
    ASSERT_TRUE(m_engine.Init());
    Bytes bytes;
    // Covers both separators, parent steps, rooted paths and a drive prefix; the last name would
    // create a new file where the others would hit the existing one.
    for (const char* name : {"..\\secret", "../secret", "\\secret", "/secret", "C:secret", "..\\x"}) {
        EXPECT_FALSE(m_engine.Load(bytes, name)) << name;
        EXPECT_FALSE(m_engine.Exists(name)) << name;
        EXPECT_FALSE(m_engine.WriteFile(name, Bytes{1})) << name;
    }
    // The contents are compared too, since a refused write must not have touched the file before
    // returning false.
    EXPECT_EQ(m_folder.Read("Data/secret.pact"), std::string("\x05\x05"));
    EXPECT_FALSE(m_folder.Exists("x.pact"));
    EXPECT_FALSE(m_folder.Exists("Data/x.pact"));

    // Written without a case change, replacing the file whole.
    ASSERT_TRUE(m_engine.WriteFile("Menu.dat", Bytes{4, 3, 2}));
    EXPECT_EQ(m_folder.Read("Data/Activity/Menu.pact"), std::string("\x04\x03\x02"));
    // One byte over three: a write that did not replace the whole file would leave the old tail
    // behind.
    ASSERT_TRUE(m_engine.WriteFile("Menu", Bytes{6}));
    EXPECT_EQ(m_folder.Read("Data/Activity/Menu.pact"), std::string("\x06"));
}

TEST_F(ActivityEngineTest, InitNeedsTheArchiveFactoryAndTheSettings) {
    qpkfactory::Destroy();
    EXPECT_FALSE(m_engine.Init());
    // The factory is restored so that the second failure can come only from the missing settings
    // interface.
    qpkfactory::Create();
    m_system.m_missing.push_back(mainsystem::kIID_IKolm0Ini2);
    EXPECT_FALSE(m_engine.Init());
}

// Activities without parts need nothing of the controller stack.
class CNoParts : public IActivityPartStore {
public:
    bool Exists(std::int32_t) override { return false; }
    CGUIComponent* Get(std::int32_t) override { return nullptr; }
    std::int32_t AllocateNumber() override { return 0; }
    void RemoveComponent(std::int32_t) override {}
};

TEST_F(ActivityEngineTest, ActivityFilesRoundTripAndDamagedOnesChangeNothing) {
    m_system.m_debugMode = true;
    ASSERT_TRUE(m_engine.Init());
    CNoParts store;
    CActivityDataList list;
    list.SetEngine(&m_engine);
    // An activity of numbers alone, so saving and loading it do not need a real part.
    list.GetOrCreate("menu").m_numbers = {3, 1};
    ASSERT_TRUE(list.SaveFile("menu", "Menu", &store));
    const std::string file = m_folder.Read("Data/Activity/Menu.pact");
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file.size() % 4, 0u);
    // 24 bytes for the version and five counts, plus two numbers of 4 bytes, give 32.
    EXPECT_EQ(file[0], 24 + 8);  // the unpacked size
    // The file was written as "Menu.pact" and is looked up as "menu.pact", so this load relies on
    // file names matching regardless of case.
    ASSERT_TRUE(list.LoadFile("copy", "menu.pact", &store));
    EXPECT_EQ(list.Find("copy")->m_numbers, (std::set<std::int32_t>{1, 3}));

    // The path check of the engine also holds when the write comes through the list.
    EXPECT_FALSE(list.SaveFile("menu", "..\\x", &store));
    EXPECT_FALSE(m_folder.Exists("Data/x.pact"));
    // An unknown activity is refused before a file is made for it.
    EXPECT_FALSE(list.SaveFile("missing", "Missing", &store));
    EXPECT_FALSE(m_folder.Exists("Data/Activity/Missing.pact"));

    struct Damage {
        const char* name;
        std::string bytes;
    };
    // The first four bytes are the little-endian size: FF FF FF FF is -1 and FF FF FF 7F is
    // 2147483647. The other cases keep the true size but cut the stream behind it. The explicit
    // length 4 fixes how many bytes are taken.
    const Damage cases[] = {
        {"negative size", std::string("\xFF\xFF\xFF\xFF", 4) + file.substr(4)},
        {"largest size", std::string("\xFF\xFF\xFF\x7F", 4) + file.substr(4)},
        {"short stream", file.substr(0, file.size() - 8)},
        {"size only", file.substr(0, 4)},
    };
    for (const Damage& c : cases) {
        ASSERT_TRUE(m_folder.Write("Data/Activity/bad.pact", c.bytes));
        // The same name serves for each case, which works because a failed load does not occupy
        // it.
        EXPECT_FALSE(list.LoadFile("bad", "bad", &store)) << c.name;
        EXPECT_EQ(list.Find("bad"), nullptr) << c.name;
    }
    // "menu" and "copy" remain; neither the refused saves nor the damaged loads added an entry.
    EXPECT_EQ(list.GetCount(), 2u);
}

}  // namespace
}  // namespace partsengine
