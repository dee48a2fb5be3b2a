// Activities: parts and their relations by name, the named values, two loads
// of one image, release with user values, damaged images.
#include "parts/activities/activity_data.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/activities/activity_data_list.h"
#include "parts/activities/activity_part_store.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/list_part_store.h"
#include "testing/script_int_array.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace partsengine {
namespace {

using namespace partstest;
using CIntArray = testsupport::CScriptIntArray;

using Bytes = std::vector<std::uint8_t>;

// Supplies a screen of four parts, three of them registered in an activity, and the store through
// which the activity reaches them. Screen builds afresh on the fixture's part list at each call,
// and tests then remove parts from that list to see how the activity copes.
class ActivityDataTest : public testing::Test, public CGUIFixture {
protected:
    // The check box view is made before the model is touched, and the user value is what release
    // and load tests later recognise the part by.
    CGUIComponent* Part(std::int32_t number, std::int32_t userValue) {
        CGUIComponent* part = m_list->Get(number);
        part->MakeCheckBoxView();
        part->GetModel().m_userValue = userValue;
        return part;
    }
    // "A" (5) with children B (6), an outside part (9) and C (7); B's fade
    // link is C, its check link the outside part; values of every kind.
    CActivityData Screen() {
        Part(5, 50);
        Part(6, 60);
        Part(7, 70);
        Part(9, 90);
        // Attached in the order 6, 9, 7, so the outside part sits between the two registered
        // children and a load has to close the gap.
        for (std::int32_t child : {6, 9, 7})
            EXPECT_TRUE(m_list->Get(child)->SetParent(5));
        // One link points to a registered part and one to an unregistered part, so a single image
        // shows both outcomes.
        m_list->Get(6)->SetFadeLink(7);
        m_list->Get(6)->SetCheckLink(9);
        CActivityData data;
        EXPECT_TRUE(data.RegisterPart(5, "A"));
        EXPECT_TRUE(data.RegisterPart(6, "B"));
        EXPECT_TRUE(data.RegisterPart(7, "C"));
        data.m_stringFlags = {"open", "seen"};
        // "z" before "a" would come back swapped if the texts were sorted, which makes the
        // insertion order visible.
        data.m_intents["go"].m_strings = {"z", "a"};
        data.m_intents["go"].m_value = -3;
        data.m_funcMaps["menu"][2].m_map = {{"k1", "v1"}, {"k2", ""}};
        data.m_numbers = {-1, 4};
        return data;
    }
    Bytes SaveOf(const CActivityData& data) {
        fileimage::CFileImageMaker writer;
        EXPECT_TRUE(data.Save(writer, &m_store));
        return writer.GetVector();
    }

    // CGUIFixture is a base class and so is constructed before this member, which needs its part
    // list.
    CListStore m_store{*m_list};
};

TEST_F(ActivityDataTest, AnEmptyActivityIsVersionOneAndFiveZeroCounts) {
    const Bytes image = SaveOf(CActivityData());
    // Six little-endian integers of four bytes make 24 bytes: the version 1, then five zeros.
    EXPECT_EQ(image, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ActivityDataTest, TwoLoadsMakeTwoPartSetsWithRelationsByName) {
    const Bytes image = SaveOf(Screen());
    CActivityDataList list;
    // Both loads read the same bytes, but through a new reader, since the first one ends with
    // nothing remaining.
    for (const char* name : {"one", "two"}) {
        fileimage::CFileImageAnalyser reader(image);
        ASSERT_TRUE(list.LoadImage(name, reader, &m_store)) << name;
        EXPECT_EQ(reader.GetRemaining(), 0u);
    }
    // Kept outside the loop, so a number shared between the two activities is caught as well as
    // one repeated within an activity.
    std::set<std::int32_t> numbers;
    for (const char* name : {"one", "two"}) {
        CActivityData* data = list.Find(name);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->m_partNames.size(), 3u);
        const std::int32_t a = data->m_partNames.at("A");
        const std::int32_t b = data->m_partNames.at("B");
        const std::int32_t c = data->m_partNames.at("C");
        for (std::int32_t n : {a, b, c}) {
            EXPECT_GE(n, 1000001000);
            EXPECT_TRUE(numbers.insert(n).second);  // every part is new
        }
        // Only registered children, in the file's order; the outside link is unset.
        EXPECT_EQ(m_list->Get(a)->GetModel().m_children, (std::vector<std::int32_t>{b, c}));
        // Relations are compared with the new numbers, not with 5, 6 and 7: the image has to carry
        // them by name for both copies to be linked within themselves.
        EXPECT_EQ(m_list->Get(b)->GetModel().m_parent, a);
        EXPECT_EQ(m_list->Get(b)->GetFadeLink(), c);
        // The saved link pointed to part 9, which has no name in the activity, so it comes back as
        // 0.
        EXPECT_EQ(m_list->Get(b)->GetCheckLink(), 0);
        EXPECT_EQ(m_list->Get(c)->GetModel().m_userValue, 70);
        EXPECT_EQ(data->m_stringFlags, (std::set<std::string>{"open", "seen"}));
        EXPECT_EQ(data->GetIntentStrings("go"), (std::vector<std::string>{"z", "a"}));
        EXPECT_EQ(data->m_intents.at("go").m_value, -3);
        // The pair with an empty value is written but not kept.
        EXPECT_EQ(data->m_funcMaps.at("menu").at(2).m_map,
                  (std::map<std::string, std::string>{{"k1", "v1"}}));
        EXPECT_EQ(data->m_numbers, (std::set<std::int32_t>{-1, 4}));
    }
    // Under a name already used nothing is loaded.
    const std::size_t before = m_list->GetCount();
    fileimage::CFileImageAnalyser again(image);
    EXPECT_FALSE(list.LoadImage("one", again, &m_store));
    // An unchanged part count shows that the refused load did not create parts before it noticed
    // the name.
    EXPECT_EQ(m_list->GetCount(), before);
}

TEST_F(ActivityDataTest, SaveFailsForAPartThatIsGone) {
    CActivityData data = Screen();
    // The activity still lists "C" as 7, so the save meets a registered number with no part behind
    // it.
    m_list->Remove(7);
    fileimage::CFileImageMaker writer;
    EXPECT_FALSE(data.Save(writer, &m_store));
    // A missing store is refused in the same way, without being dereferenced.
    EXPECT_FALSE(data.Save(writer, nullptr));
}

TEST_F(ActivityDataTest, DamagedImagesFailAndAreNotStored) {
    const Bytes image = SaveOf(Screen());
    // Tries each proper prefix of the image, from 0 bytes to one byte short. A new list per cut
    // keeps an earlier result from affecting the next.
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        CActivityDataList list;
        fileimage::CFileImageAnalyser reader(image.data(), cut);
        EXPECT_FALSE(list.LoadImage("x", reader, &m_store)) << cut;
        EXPECT_EQ(list.Find("x"), nullptr);
    }
    // A duplicate part name.
    CActivityData twice;
    // Screen has already made part 5, so it can be registered in a second activity.
    ASSERT_TRUE(twice.RegisterPart(5, "A"));
    Bytes dup = SaveOf(twice);
    dup[4] = 2;  // two records, the second a copy of the first
    // The first 8 bytes are the version and the part count, and the last 16 are the four other
    // counts, all zero here; what lies between is the single part record. It is copied out first
    // because a vector's own range must not be inserted into itself.
    const Bytes record(dup.begin() + 8, dup.end() - 16);
    dup.insert(dup.end() - 16, record.begin(), record.end());
    CActivityDataList list;
    fileimage::CFileImageAnalyser reader(dup);
    EXPECT_FALSE(list.LoadImage("x", reader, &m_store));
    EXPECT_EQ(list.Find("x"), nullptr);
    // A negative count reads as empty.
    Bytes negative(24, 0);
    negative[0] = 1;
    // Bytes 8 to 11 hold the second count, after the version and the part count; four 0xFF bytes
    // read as -1.
    for (int i = 8; i < 12; ++i)
        negative[static_cast<std::size_t>(i)] = 0xFF;
    fileimage::CFileImageAnalyser negativeReader(negative);
    ASSERT_TRUE(list.LoadImage("y", negativeReader, &m_store));
    EXPECT_TRUE(list.Find("y")->m_stringFlags.empty());
}

TEST_F(ActivityDataTest, ReleaseGivesUserValuesInNameOrderAndRemovesTheActivity) {
    CActivityDataList list;
    list.GetOrCreate("menu") = Screen();
    // The part goes while the activity keeps its name, which leaves a gap in the middle of the
    // list.
    m_list->Remove(6);
    CIntArray array;
    ASSERT_TRUE(list.ReleaseActivity("menu", &m_store, &array));
    // In name order A, B, C: 50 from part 5, -1 for the removed part 6 and 70 from part 7. The gap
    // keeps its place, so positions still match names.
    EXPECT_EQ(array.m_values, (std::vector<int>{50, -1, 70}));
    EXPECT_FALSE(m_list->Exists(5));
    EXPECT_FALSE(m_list->Exists(7));
    // Part 9 was a child of part 5 but was not registered, so it outlives the release.
    EXPECT_TRUE(m_list->Exists(9));
    // The first release also removed the activity from the list, so the name is now unknown.
    EXPECT_FALSE(list.ReleaseActivity("menu", &m_store, &array));
}

TEST_F(ActivityDataTest, ArraysCarryTheActivityImage) {
    CActivityDataList list;
    list.GetOrCreate("menu") = Screen();
    CIntArray array;
    ASSERT_TRUE(list.SaveToArray("menu", &m_store, &array));
    // Loaded under another name because "menu" is still in use and would be refused.
    ASSERT_TRUE(list.LoadFromArray(&array, "copy", &m_store));
    EXPECT_EQ(list.Find("copy")->m_partNames.size(), 3u);
    EXPECT_FALSE(list.SaveToArray("missing", &m_store, &array));
    // Spoils the first integer of the packed image; the failed load must leave no entry behind.
    array.m_values[0] = -1;
    EXPECT_FALSE(list.LoadFromArray(&array, "bad", &m_store));
    EXPECT_EQ(list.Find("bad"), nullptr);
}

TEST_F(ActivityDataTest, NamesAloneComeBackAsEmptyActivities) {
    CActivityDataList list;
    list.GetOrCreate("b") = Screen();
    ASSERT_TRUE(list.Create("a"));
    EXPECT_FALSE(list.Create("a"));
    fileimage::CFileImageMaker writer;
    list.SaveNames(writer);
    fileimage::CFileImageAnalyser reader(writer.GetVector());
    // Loading into the list that was saved shows that "b" loses its content instead of keeping the
    // old activity.
    ASSERT_TRUE(list.LoadNames(reader));
    ASSERT_NE(list.Find("b"), nullptr);
    EXPECT_TRUE(list.Find("b")->m_partNames.empty());
    EXPECT_TRUE(list.Find("b")->m_stringFlags.empty());
    const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF};
    fileimage::CFileImageAnalyser negativeReader(negative);
    // A name count of -1 is accepted and read as no names.
    EXPECT_TRUE(list.LoadNames(negativeReader));
}

TEST_F(ActivityDataTest, PartNameQueries) {
    CActivityData data;
    EXPECT_TRUE(data.RegisterPart(3, "b"));
    EXPECT_TRUE(data.RegisterPart(8, "a"));
    // A registration is refused when either half is taken: here the number 3, below the name "a".
    EXPECT_FALSE(data.RegisterPart(3, "c"));
    EXPECT_FALSE(data.RegisterPart(4, "a"));
    EXPECT_EQ(data.GetPartName(3), "b");
    EXPECT_EQ(data.GetPartName(4), "");
    std::string name = "keep";
    std::int32_t number = -7;
    // Two entries have the indices 0 and 1, so 2 is just past the end and the outputs must stay as
    // they were.
    EXPECT_FALSE(data.GetPartEntry(2, name, number));
    EXPECT_EQ(name, "keep");
    ASSERT_TRUE(data.GetPartEntry(0, name, number));
    // Index 0 gives "a" although "b" was registered first: entries follow name order.
    EXPECT_EQ(name, "a");
    EXPECT_EQ(number, 8);
    // Erasing an absent name still counts as success.
    EXPECT_TRUE(data.ErasePartName("zz"));
    EXPECT_TRUE(data.ErasePartName("a"));
    EXPECT_FALSE(data.HasPartNumber(8));
    CActivityFuncMap map;
    map.m_map = {{"x", "1"}, {"y", "2"}};
    std::string key, value;
    map.GetEntry(1, key, value);
    EXPECT_EQ(key + value, "y2");
    EXPECT_EQ(map.Find("q"), "");
}

}  // namespace
}  // namespace partsengine
