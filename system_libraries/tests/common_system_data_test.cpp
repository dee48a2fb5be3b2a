// "CommonSystemData": the typed store, its file written and read back, the
// script library's calls, damaged files that change nothing and are kept as
// ".bak", and file names outside the game folder and the save root.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "system_libraries/commonsystemdata/common_system_data.h"
#include "system_libraries/tests/kept_data_fixture.h"

namespace {

using namespace keptdata;
using commonsystemdata::CProperty;

// The component is created after the base fixture is ready and destroyed before the base cleans
// up.
class CommonSystemDataTest : public KeptDataFixture {
protected:
    void SetUp() override {
        KeptDataFixture::SetUp();
        commonsystemdata::Create();
    }
    void TearDown() override {
        commonsystemdata::Destroy();
        KeptDataFixture::TearDown();
    }
    // Fetched at each use, since the tests call Create again midway.
    static commonsystemdata::CCommonSystemData& Data() { return *commonsystemdata::GetCommonSystemData(); }
    static std::int32_t Csd(int function, Slots slots = {}) {
        return Call(&commonsystemdata::HLLDispatch, function, slots);
    }
    std::string File() const { return m_folder.System("game\\system.csd"); }
};

TEST_F(CommonSystemDataTest, SetsAndGetsKeepTheirTypes) {
    EXPECT_EQ(Csd(2, Slots().Text("a").Int(1)), 1);
    // The first set fixes a name's type: "a" holds an int, so storing a text under it fails and
    // the 1 stays, as the next read shows.
    EXPECT_EQ(Csd(4, Slots().Text("a").Text("x")), 0);
    std::int32_t value = 0;
    EXPECT_EQ(Csd(6, Slots().Text("a").Ref(&value)), 1);
    EXPECT_EQ(value, 1);
    float f = 7.0f;
    // A get of the wrong type answers 0 and leaves the caller's variable alone, hence the preset
    // 7.
    EXPECT_EQ(Csd(7, Slots().Text("a").Ref(&f)), 0);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(Csd(3, Slots().Text("f").Float(1.5f)), 1);
    EXPECT_EQ(Csd(7, Slots().Text("f").Ref(&f)), 1);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(Csd(4, Slots().Text("s").Text("text")), 1);
    common::CStringWrapper text("old");
    EXPECT_EQ(Csd(8, Slots().Text("s").TextRef(text)), 1);
    EXPECT_EQ(text.Str(), "text");
    EXPECT_EQ(Csd(8, Slots().Text("missing").TextRef(text)), 0);
    EXPECT_EQ(text.Str(), "text");
    // Operation 5 stores a truth value: -3 reads back as 1. The 9 in flag shows that the read
    // really wrote.
    EXPECT_EQ(Csd(5, Slots().Text("g").Int(-3)), 1);
    std::int32_t flag = 9;
    EXPECT_EQ(Csd(9, Slots().Text("g").Ref(&flag)), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Csd(10), -99);
    EXPECT_EQ(Csd(-1), -99);
}

TEST_F(CommonSystemDataTest, FileRoundTripInNameOrder) {
    // With no name nothing is written.
    EXPECT_TRUE(commonsystemdata::Save());
    EXPECT_TRUE(m_folder.HostNames().size() == 3u);

    Csd(0, Slots().Text(File()));
    Csd(2, Slots().Text("b").Int(-2));
    Csd(2, Slots().Text("A").Int(1));
    Csd(3, Slots().Text("ab").Float(0.25f));
    Csd(4, Slots().Text("a").Text("x"));
    Csd(5, Slots().Text("flag").Int(5));
    ASSERT_TRUE(commonsystemdata::Save());
    const Bytes file = ReadHost("game/system.csd");
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'C', 'S', 'D', 0, 0, 0, 0, 0}));

    // A new Create starts with an empty store and needs the file name again, so everything found
    // below comes from the file.
    commonsystemdata::Create();
    Csd(0, Slots().Text(File()));
    EXPECT_EQ(Csd(1), 1);
    std::vector<std::string> names;
    for (const auto& [name, property] : Data().GetStore())
        names.push_back(name);
    // Names sort by byte value and case counts: "A" (65) comes before "a" (97), and "a" before the
    // longer "ab". They were set in a different order.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "ab", "b", "flag"}));
    std::int32_t flag = 0;
    EXPECT_EQ(Csd(9, Slots().Text("flag").Ref(&flag)), 1);
    EXPECT_EQ(flag, 1);
    float f = 0.0f;
    EXPECT_EQ(Csd(7, Slots().Text("ab").Ref(&f)), 1);
    EXPECT_EQ(f, 0.25f);

    // An empty store is the 4-byte count 0.
    commonsystemdata::Create();
    Csd(0, Slots().Text(File()));
    ASSERT_TRUE(commonsystemdata::Save());
    const Bytes empty = ReadHost("game/system.csd");
    // The int at offset 8 is the size of the content, low byte first; the count alone takes 4
    // bytes.
    EXPECT_EQ(Bytes(empty.begin() + 8, empty.begin() + 12), (Bytes{4, 0, 0, 0}));
}

TEST_F(CommonSystemDataTest, LoadEdgeCases) {
    Csd(2, Slots().Text("kept").Int(3));
    Csd(0, Slots().Text(m_folder.System("game\\absent.csd")));
    // A file that does not exist counts as a successful load and leaves the store alone.
    EXPECT_EQ(Csd(1), 1);
    EXPECT_EQ(Data().GetStore().size(), 1u);

    ASSERT_TRUE(m_folder.Write("game/system.csd", ""));
    Csd(0, Slots().Text(File()));
    // An empty file does fail, and it is reported in a box that names the file.
    EXPECT_EQ(Csd(1), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "セーブファイル【 " + File() + " 】\nの読み込みに失敗しました");
}

// Each damage gives its answer with the store as it was; no box.
TEST_F(CommonSystemDataTest, DamagedFilesLeaveTheStore) {
    // The stored name is "k" while the store holds "pre", so a single entry taken from a damaged
    // file would show.
    fileimage::CFileImageMaker image;
    image.WriteInt(1);
    image.WriteString("k");
    image.WriteInt(1);
    image.WriteInt(5);
    for (const Damage& damage : PackedDamages()) {
        commonsystemdata::Create();
        Csd(2, Slots().Text("pre").Int(9));
        ASSERT_TRUE(m_folder.Write("game/system.csd", damage.make("CSD", image.GetVector())));
        Csd(0, Slots().Text(File()));
        // Some damages still answer 1, and even then the store must not change.
        EXPECT_EQ(Csd(1), damage.ok ? 1 : 0) << damage.name;
        ASSERT_EQ(Data().GetStore().size(), 1u) << damage.name;
        EXPECT_EQ(Data().GetStore().begin()->first, "pre") << damage.name;
    }
    EXPECT_TRUE(Boxes().empty());
}

// A file that did not load is kept once as ".bak" before the save replaces it.
TEST_F(CommonSystemDataTest, DamagedFileSurvivesAsBak) {
    const Bytes damaged = PackedFile("CSD", 7, 0, 0, {});
    ASSERT_TRUE(m_folder.Write("game/system.csd", damaged));
    Csd(0, Slots().Text(File()));
    // The failed load is what makes the next save keep a copy first.
    EXPECT_EQ(Csd(1), 0);
    Csd(2, Slots().Text("new").Int(1));
    ASSERT_TRUE(commonsystemdata::Save());
    EXPECT_EQ(ReadHost("game/system.csd.bak"), damaged);
    EXPECT_NE(ReadHost("game/system.csd"), damaged);
    // The next save leaves the copy alone; a file that loaded gets none.
    ASSERT_TRUE(m_folder.Write("game/system.csd.bak", "x"));
    // The "x" written over the copy would be lost if this save made another one.
    ASSERT_TRUE(commonsystemdata::Save());
    EXPECT_EQ(m_folder.Read("game/system.csd.bak"), "x");
    commonsystemdata::Create();
    // This name lies under the save root, which is accepted like the game folder.
    Csd(0, Slots().Text(m_folder.System("save\\good.csd")));
    ASSERT_TRUE(commonsystemdata::Save());
    EXPECT_EQ(Csd(1), 1);
    ASSERT_TRUE(commonsystemdata::Save());
    EXPECT_FALSE(m_folder.Exists("save/good.csd.bak"));
}

// Names leaving the two folders: Load false without a box, Save its box.
TEST_F(CommonSystemDataTest, NamesOutsideTheFoldersAreRefused) {
    for (const std::string& name :
         {m_folder.System("game\\..\\elsewhere\\x.csd"), m_folder.System("elsewhere\\x.csd"),
          m_folder.System("save\\SaveData\\..\\..\\elsewhere\\x.csd")}) {
        // Boxes from the round before would spoil the counts below.
        m_boxes.ClearRecorded();
        // A file really stands at the target. A missing one would answer 1, so the 0 below means
        // the name itself was refused, even where the path starts inside an accepted folder and
        // leaves it through "..".
        ASSERT_TRUE(m_folder.Write("elsewhere/x.csd", PackedFile("CSD", 0, 0, 0, {})));
        commonsystemdata::Create();
        Csd(0, Slots().Text(name));
        EXPECT_EQ(Csd(1), 0) << name;
        EXPECT_TRUE(Boxes().empty()) << name;
        // Removed before the save, so that finding the file afterwards could only mean the save
        // had written it.
        std::filesystem::remove(m_folder.Host("elsewhere/x.csd"));
        Csd(2, Slots().Text("a").Int(1));
        EXPECT_FALSE(commonsystemdata::Save()) << name;
        EXPECT_EQ(Boxes().size(), 1u) << name;
        EXPECT_FALSE(m_folder.Exists("elsewhere/x.csd")) << name;
    }
}

}  // namespace
