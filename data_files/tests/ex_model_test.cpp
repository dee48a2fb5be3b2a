/*
 * Checks the compiled data model: the masking of stored values, the factory that hands out data
 * objects by handle, the duplicate check and the searches in tables. The factory tests create
 * objects directly or compile short sources into a factory and then reach the results by name and
 * handle. Handles are positions that start at 1, so 0 can mean that a name is unknown. Table
 * searches return row or column positions from 0 and use -1 for no match.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/define_data_list.h"
#include "data_files/ex/scramble.h"
#include "data_files/ex/token_list.h"
#include "data_files/tests/ex_test_support.h"
#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"

namespace {

using exfile::CDefineData;
using exfile::CDefineDataFactory;

using extest::Compile;

TEST(ExScramble, IsItsOwnInverseAndMasksEveryByte) {
    for (std::uint32_t x : {0u, 1u, 0xA7A7A7A7u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
        EXPECT_EQ(exfile::ScrambleInt(exfile::ScrambleInt(x)), x);
        EXPECT_NE(exfile::ScrambleInt(x), x);
    }
    // The length is passed because the text holds a zero byte; without it the string would end
    // after the "a".
    const std::string text("a\0\x81\x40", 4);
    EXPECT_EQ(exfile::UnscrambleString(exfile::ScrambleString(text)), text);
    const std::string scrambled = exfile::ScrambleString(text);
    // Every byte must change, including the zero byte and those of 0x80 or more.
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_NE(scrambled[i], text[i]);
    EXPECT_EQ(exfile::UnscrambleFloatValue(exfile::ScrambleFloatValue(-2.5f)), -2.5f);
    EXPECT_EQ(exfile::UnscrambleIntValue(exfile::ScrambleIntValue(INT_MIN)), INT_MIN);
}

TEST(ExFactory, HandlesNamesAndRemoval) {
    exfile::CDefineDataList list;
    CDefineDataFactory& factory = list.Factory();
    CDefineData* a = factory.Create();
    CDefineData* b = factory.Create();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Handle(), 1);
    EXPECT_EQ(b->Handle(), 2);
    EXPECT_EQ(a->Type(), CDefineData::kNone);
    EXPECT_EQ(a->GetInt(), 0);
    a->SetName("X");
    b->SetName("X");  // the first one keeps the name
    EXPECT_EQ(factory.Lookup("X"), 1);
    EXPECT_EQ(b->GetName(), "X");
    // An empty name is not entered, so looking it up gives 0 and not 2.
    factory.Register("", 2);
    EXPECT_EQ(factory.Lookup(""), 0);
    EXPECT_EQ(factory.Lookup("Y"), 0);

    // Removal leaves a gap instead of moving later objects: handle 2 still gives the same object,
    // and the next one created gets 3, not the free 1.
    factory.Remove(1);
    EXPECT_EQ(factory.Get(1), nullptr);
    EXPECT_EQ(factory.Get(2), b);
    EXPECT_EQ(factory.Get(3), nullptr);
    EXPECT_EQ(factory.Create()->Handle(), 3);  // handles stay positions

    list.Clear();
    EXPECT_EQ(factory.Size(), 0);
    EXPECT_EQ(factory.Lookup("X"), 0);
}

// The table comes first, so its cells 1 and "x" have handles 2 and 3. They are objects of the
// factory in their own right and survive the table.
TEST(ExFactory, RemovingATableLeavesItsCells) {
    CDefineDataFactory factory;
    ASSERT_TRUE(Compile("T ( int a, string s ) { 1, \"x\" ; }", factory));
    factory.Remove(factory.Lookup("T"));
    ASSERT_NE(factory.Get(2), nullptr);
    EXPECT_EQ(factory.Get(2)->GetInt(), 1);
    EXPECT_EQ(factory.Get(3)->GetString(), "x");
}

TEST(ExFactory, DuplicateCheck) {
    struct Case {
        const char* source;
        bool duplicate;
        std::vector<std::string> debug;
    };
    // Names need to be unique only within their own level: the a inside p does not clash with the
    // column a, nor the a below b with the one beside it. A different type does not make a
    // repeated name acceptable. Three extra definitions would give three texts; here A is defined
    // three times, so two are expected, one for each repetition. Repeats inside a table or tree
    // count as duplicates but add no debug text.
    const Case cases[] = {
        {"A = 1 B = [ 1, 1 ] T ( int a, p ( int a ) ) T2 * a * b ** a", false, {}},
        {"A = 1 B = 2 A = 3 A = 4",
         true,
         {"外部定義に重複がありました【A】", "外部定義に重複がありました【A】"}},
        {"T ( int a, string a )", true, {}},
        {"T ( int a, p ( int x, float x ) )", true, {}},
        {"R * a * b ** c * a", true, {}},
        {"R * a ** c ** c", true, {}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps the texts of one source out of the next comparison.
        platform::dialog::CBoxRecorder recorder;
        CDefineDataFactory factory;
        ASSERT_TRUE(Compile(c.source, factory)) << c.source;
        EXPECT_EQ(factory.CheckDuplicates(), c.duplicate) << c.source;
        EXPECT_EQ(recorder.RecordedDebugTexts(), c.debug) << c.source;
    }
}

TEST(ExDefineData, KeyAndColumnSearches) {
    CDefineDataFactory factory;
    // The adjacent literals join into one source. In T the only key is the second column, so the 5
    // in n is not found by an int key search, while "A" skips the "a" of row 1 and matches row 2.
    ASSERT_TRUE(
        Compile("T ( int n, key string name, float f ) { 5, \"b\", 1.0 ; 6, \"a\", 2.0 ; 7, \"A\", 3.0 ; }"
                "U ( int n, key int id ) { 5, 20 ; 6, 10 ; }"
                "V ( key string s, key int id ) { \"a\", 1 ; }"
                "E ( key int id )",
                factory));
    const CDefineData* t = factory.Get(factory.Lookup("T"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FindRowByStringKey("A"), 2);  // exact, case-sensitive
    EXPECT_EQ(t->FindRowByStringKey("c"), -1);
    EXPECT_EQ(t->FindRowByIntKey(5), -1);  // no int key column
    EXPECT_EQ(t->FindColumnByName("f"), 2);
    EXPECT_EQ(t->FindColumnByName("F"), -1);
    const CDefineData* u = factory.Get(factory.Lookup("U"));
    // The key 10 stands in the second row, whose position is 1.
    EXPECT_EQ(u->FindRowByIntKey(10), 1);
    EXPECT_EQ(u->FindRowByIntKey(5), -1);  // n is no key column
    // The first key column of the wanted type is searched, whatever stands before it.
    const CDefineData* v = factory.Get(factory.Lookup("V"));
    EXPECT_EQ(v->FindRowByIntKey(1), 0);
    EXPECT_EQ(v->FindRowByStringKey("a"), 0);
    const CDefineData* e = factory.Get(factory.Lookup("E"));
    EXPECT_EQ(e->FindRowByIntKey(0), -1);  // no rows
}

}  // namespace
