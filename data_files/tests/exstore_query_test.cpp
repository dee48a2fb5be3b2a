/*
 * Checks the read side of the definition store by filling it from one small source text and
 * comparing every kind of lookup with the values written there. A lookup by name gives an integer
 * handle, and the typed, positional and keyed reads take that handle, while tree queries take a
 * path text instead. Reads deliver strings through an out object, so the fixture wraps them to
 * show whether anything was written. Each test gets a fresh store and runs twice, once for each
 * way of filling it. Expected handles, counts and texts all depend on the source text, so a change
 * there has to be carried through the tests.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/exstore/ex_file.h"
#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"
#include "testing/temp_folder.h"

namespace {

using common::CStringWrapper;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;

// One definition for each kind of value, plus the awkward cases: omitted cells with and without an
// initial value in their column, a nested table, a table without rows, and tree names that contain
// a period themselves. Row and column numbers in the tests count from 0 in the order written here.
const char* const kSource = R"(Count = 12
Rate = -2.5
Title = "タイトル"
Items ( key int id, string name = "none", float weight = 1.5, tags ( key string tag, int level = 1 ) )
{ 1, "剣", 3.0, { "edge", 2 ; "iron", ; } ;
  2, , , { "cloth", 5 ; } ; }
Names ( int price, key string code ) { 10, "a" ; 20, "b" ; }
NoRows ( int x )
Values = [ 1, -2.5, "三", ( 2 * 4 ) ]
menu * file ** open = "開く" ** "save.as" = [ 1, 2 ] * edit ** undo = 1 * "v.2" ** x = 1.5 * help
)";

// A text argument in Shift-JIS.
CStringWrapper S(const std::string& utf8) {
    // The store is filled with Shift-JIS bytes, so names and paths go through the same conversion
    // before they are compared with it.
    return CStringWrapper(Utf8ToSjis(utf8));
}

// The same store, filled from a compiled file made of the sources or from the
// sources themselves: every query answers the same.
class ExStoreQuery : public testing::TestWithParam<bool> {
protected:
    // The parameter chooses the route: false compiles the text in memory, true writes a compiled
    // file and loads it. A failed ASSERT ends SetUp, and gtest then skips the test body but still
    // runs TearDown.
    void SetUp() override {
        m_ex = new exfile::CEXFile();
        const std::string sjis = Utf8ToSjis(kSource);
        if (!GetParam()) {
            ASSERT_TRUE(m_ex->CompileMemory(sjis.data(), static_cast<int>(sjis.size())));
            return;
        }
        testsupport::CEXCompiledWriter writer;
        ASSERT_TRUE(writer.AddSource(sjis));
        ASSERT_TRUE(m_folder.Ok());
        // The writer takes the host's form of the path and the store takes the system's form; both
        // name the same code.ex.
        ASSERT_TRUE(writer.Save(m_folder.Host("code.ex")));
        ASSERT_TRUE(m_ex->Load(m_folder.System("code.ex").c_str()));
    }
    // Also runs after a fatal failure in SetUp, so the store is given up on that route too. It
    // goes through Release, not delete.
    void TearDown() override {
        if (m_ex)
            m_ex->Release();
    }

    // Gives the handle for a name, or 0 when nothing has that name. The wrapper is a local
    // variable because GetIndex takes a pointer, which has to stay good during the call.
    int H(const std::string& utf8) {
        CStringWrapper name = S(utf8);
        return m_ex->GetIndex(&name);
    }
    // A string read: the text it delivers, or "untouched".
    template <typename Read>
    std::string Text(Read read) {
        // The preset text tells a read that wrote nothing from one that delivered an empty string.
        CStringWrapper out("untouched");
        read(&out);
        return SjisToUtf8(out.Str());
    }

    exfile::CEXFile* m_ex = nullptr;
    testsupport::TempFolder m_folder{"exstore-query"};
    // As a member it is constructed before SetUp runs, so it is already in place while the store
    // is being filled.
    platform::dialog::CBoxRecorder m_recorder;
};

TEST_P(ExStoreQuery, WholeDefinitions) {
    const int count = H("Count");
    const int rate = H("Rate");
    const int title = H("Title");
    // Handle 0 is the failure answer, so the test stops here if the first lookup found nothing.
    ASSERT_GT(count, 0);
    // Type codes as these tests pin them: 1 int, 2 float, 3 string, 4 table, 5 array, 6 tree, and
    // 0 for no value.
    EXPECT_EQ(m_ex->GetType(count), 1);
    EXPECT_EQ(m_ex->GetInt(count), 12);
    EXPECT_EQ(m_ex->GetType(rate), 2);
    EXPECT_FLOAT_EQ(m_ex->GetFloat(rate), -2.5f);
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetString(title, out); }), "タイトル");
    EXPECT_EQ(m_ex->GetType(H("Items")), 4);
    EXPECT_EQ(m_ex->GetType(H("Values")), 5);
    EXPECT_EQ(m_ex->GetType(H("menu")), 6);
    EXPECT_TRUE(m_ex->IsValid(count));

    // Reads of another type answer the failure value.
    EXPECT_EQ(m_ex->GetInt(rate), 0);
    // Reads do not convert between number types: Count holds 12, yet reading it as a float gives
    // 0.0, not 12.0.
    EXPECT_EQ(m_ex->GetFloat(count), 0.0f);
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetString(count, out); }), "untouched");
    m_ex->GetString(title, nullptr);  // a missing out string: nothing happens

    // Names: quotes that no backslash escapes go; nothing else matches loosely.
    EXPECT_EQ(H("\"Count\""), count);
    // Both quotes drop out of the middle, which leaves Count. In the next case the backslash keeps
    // its quote in the name, so nothing matches.
    EXPECT_EQ(H("Co\"\"unt"), count);
    EXPECT_EQ(H("Co\\\"unt"), 0);
    EXPECT_EQ(H("count"), 0);
    EXPECT_EQ(H(""), 0);
    EXPECT_EQ(H("\"\""), 0);
    EXPECT_EQ(m_ex->GetIndex(nullptr), 0);
    EXPECT_GT(H("\"menu.file.save.as\""), 0);  // a leaf's value under its dotted path
    // A lookup by name treats the dotted path as one flat name, so the period inside save.as needs
    // no quotes of its own.
    EXPECT_EQ(H("menu.file.save.as"), H("\"menu.file.save.as\""));
}

TEST_P(ExStoreQuery, Counts) {
    EXPECT_EQ(m_ex->GetTableRowNumof(H("Items")), 2);
    // For a table this is the number of columns; the nested tags table counts as one of the four.
    EXPECT_EQ(m_ex->GetNumof(H("Items")), 4);
    EXPECT_EQ(m_ex->GetTableRowNumof(H("NoRows")), 0);
    // NoRows declares a column x, but without rows the column count is 0 as well.
    EXPECT_EQ(m_ex->GetNumof(H("NoRows")), 0);
    EXPECT_EQ(m_ex->GetNumof(H("Values")), 4);
    EXPECT_EQ(m_ex->GetTableRowNumof(H("Values")), 0);
    EXPECT_EQ(m_ex->GetNumof(H("Count")), 0);
    // The leaf's value is the array [ 1, 2 ], so its handle counts elements like any other array.
    EXPECT_EQ(m_ex->GetNumof(H("menu.file.save.as")), 2);
}

TEST_P(ExStoreQuery, Arrays) {
    const int values = H("Values");
    EXPECT_EQ(m_ex->GetArrayElementType(values, 0), 1);
    EXPECT_EQ(m_ex->GetArrayElementType(values, 1), 2);
    EXPECT_EQ(m_ex->GetArrayElementType(values, 2), 3);
    // The fourth element is written as ( 2 * 4 ) and is stored as its result, the int 8.
    EXPECT_EQ(m_ex->GetArrayInt(values, 3), 8);
    EXPECT_FLOAT_EQ(m_ex->GetArrayFloat(values, 1), -2.5f);
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetArrayString(values, 2, out); }), "三");
    // An element has a handle of its own, which the plain reads accept just like that of a whole
    // definition.
    const int element = m_ex->GetArrayElementIndex(values, 3);
    EXPECT_GT(element, values);
    EXPECT_EQ(m_ex->GetInt(element), 8);
    EXPECT_TRUE(m_ex->IsValidArrayIndex(values, 3));
    // The valid indices are 0 to 3, so these are the nearest ones outside on either side.
    for (int index : {-1, 4}) {
        EXPECT_FALSE(m_ex->IsValidArrayIndex(values, index));
        EXPECT_EQ(m_ex->GetArrayElementIndex(values, index), 0);
        EXPECT_EQ(m_ex->GetArrayElementType(values, index), 0);
        EXPECT_EQ(m_ex->GetArrayInt(values, index), 0);
    }
    EXPECT_EQ(m_ex->GetArrayInt(values, 1), 0);  // a float element
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetArrayString(values, 0, out); }), "untouched");
    EXPECT_FALSE(m_ex->IsValidArrayIndex(H("Items"), 0));  // not an array
}

TEST_P(ExStoreQuery, TableCellsByPosition) {
    const int items = H("Items");
    EXPECT_EQ(m_ex->GetTableCellType(items, 0, 1), 3);
    EXPECT_EQ(m_ex->GetTableInt(items, 1, 0), 2);
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetTableString(items, 0, 1, out); }), "剣");
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetTableString(items, 1, 1, out); }), "none");  // initial value
    // The second row leaves its weight cell empty, so the column's initial value 1.5 is read.
    EXPECT_FLOAT_EQ(m_ex->GetTableFloat(items, 1, 2), 1.5f);
    EXPECT_TRUE(m_ex->IsValidTableCell(items, 1, 3));
    EXPECT_EQ(m_ex->GetTableInt(items, 0, 1), 0);  // a string cell
    // Items has 2 rows and 4 columns, so each pair is just one step outside in a single direction.
    for (auto [row, column] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 4}}) {
        EXPECT_FALSE(m_ex->IsValidTableCell(items, row, column));
        EXPECT_EQ(m_ex->GetTableCellIndex(items, row, column), 0);
        EXPECT_EQ(m_ex->GetTableCellType(items, row, column), 0);
    }
    // A nested table is a table of its own, reached by its cell's handle.
    const int tags = m_ex->GetTableCellIndex(items, 0, 3);
    EXPECT_EQ(m_ex->GetType(tags), 4);
    EXPECT_EQ(m_ex->GetTableRowNumof(tags), 2);
    CStringWrapper iron("iron"), level("level");
    // The row of "iron" omits its level, so the nested column's initial value 1 answers. This
    // shows that initial values and string keys work inside nested tables too.
    EXPECT_EQ(m_ex->GetTableIntByStringKey(tags, &iron, &level), 1);
}

TEST_P(ExStoreQuery, TableCellsByKeyAndColumnName) {
    const int items = H("Items");
    const int names = H("Names");
    CStringWrapper name("name"), weight("weight"), price("price"), code("code"), none("missing");
    CStringWrapper a("a"), b("b"), upperB("B");
    // The answer is a row number, not the key: id 2 stands in row 1. A missing key gives -1
    // because 0 is a valid row.
    EXPECT_EQ(m_ex->FindTableRowByIntKey(items, 2), 1);
    EXPECT_EQ(m_ex->FindTableRowByIntKey(items, 3), -1);
    EXPECT_EQ(m_ex->GetTableIntByIntKey(items, 2, &weight), 0);  // a float cell
    EXPECT_FLOAT_EQ(m_ex->GetTableFloatByIntKey(items, 2, &weight), 1.5f);
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetTableStringByIntKey(items, 1, &name, out); }), "剣");
    EXPECT_EQ(m_ex->GetTableCellTypeByIntKey(items, 1, &name), 3);
    // Access by key and by position reach the same cell, so the handles have to be equal.
    EXPECT_EQ(m_ex->GetTableCellIndexByIntKey(items, 1, &name), m_ex->GetTableCellIndex(items, 0, 1));
    EXPECT_FALSE(m_ex->IsValidTableCellByIntKey(items, 3, &name));
    // Key 1 exists here and only the column name is unknown; the line before has it the other way
    // round.
    EXPECT_FALSE(m_ex->IsValidTableCellByIntKey(items, 1, &none));
    EXPECT_FALSE(m_ex->IsValidTableCellByIntKey(items, 1, nullptr));

    // Names: a string key after a plain int column; its texts match exactly.
    EXPECT_EQ(m_ex->FindTableRowByStringKey(names, &b), 1);
    EXPECT_EQ(m_ex->FindTableRowByStringKey(names, &upperB), -1);
    EXPECT_EQ(m_ex->FindTableRowByStringKey(names, nullptr), -1);
    EXPECT_EQ(m_ex->FindTableRowByIntKey(names, 20), -1);     // no int key column
    EXPECT_EQ(m_ex->FindTableRowByStringKey(items, &a), -1);  // no string key column
    // The key "b" is found in the second column, which gives row 1, and price is then read from
    // that row: 20.
    EXPECT_EQ(m_ex->GetTableIntByStringKey(names, &b, &price), 20);
    EXPECT_EQ(m_ex->GetTableIntByStringKey(names, &a, &price), 10);
    EXPECT_EQ(m_ex->GetTableCellTypeByStringKey(names, &a, &code), 3);
    EXPECT_TRUE(m_ex->IsValidTableCellByStringKey(names, &a, &price));
    EXPECT_FALSE(m_ex->IsValidTableCellByStringKey(names, nullptr, &price));
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetTableStringByStringKey(names, &b, &code, out); }), "b");
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetTableStringByStringKey(names, &b, &price, out); }),
              "untouched");

    EXPECT_EQ(m_ex->GetTableIntByColumnName(names, 1, &price), 20);
    EXPECT_EQ(m_ex->GetTableCellTypeByColumnName(names, 0, &code), 3);
    EXPECT_EQ(m_ex->GetTableCellIndexByColumnName(names, 1, &price), m_ex->GetTableCellIndex(names, 1, 0));
    // Names has rows 0 and 1, so row 2 is the first one past the end.
    EXPECT_FALSE(m_ex->IsValidTableCellByColumnName(names, 2, &price));
    EXPECT_FALSE(m_ex->IsValidTableCellByColumnName(names, 0, &none));
    EXPECT_FLOAT_EQ(m_ex->GetTableFloatByColumnName(items, 0, &weight), 3.0f);
    EXPECT_EQ(m_ex->GetTableFloatByStringKey(names, &a, &price), 0.0f);  // an int cell
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetTableStringByColumnName(names, 0, &code, out); }), "a");
    // A table without rows has no key to find.
    EXPECT_EQ(m_ex->FindTableRowByIntKey(H("NoRows"), 0), -1);
}

TEST_P(ExStoreQuery, TreePaths) {
    // A path with the number of direct branches and direct leaves expected below it; a path that
    // leads to no tree node counts 0 for both.
    struct Case {
        const char* path;
        int branches;
        int leaves;
    };
    // Tree paths are split at periods outside quotes. So menu."v.2" reaches the branch with its
    // one leaf, while menu.v.2 looks for a branch v and finds nothing. The node menu has four
    // branches and no leaves, since its values all sit one level deeper.
    for (const Case& c : std::vector<Case>{{"menu", 4, 0},
                                           {"menu.file", 0, 2},
                                           {"\"menu\".\"file\"", 0, 2},
                                           {"menu.\"v.2\"", 0, 1},
                                           {"menu.edit", 0, 1},
                                           {"menu.v.2", 0, 0},
                                           {"menu.file.", 0, 2},  // a trailing period ends nothing
                                           {"menu..file", 0, 0},
                                           {"menu.nothing", 0, 0},
                                           {"Count", 0, 0},
                                           {"", 0, 0}}) {
        CStringWrapper path = S(c.path);
        EXPECT_EQ(m_ex->GetTreeBranchNumof(&path), c.branches) << c.path;
        EXPECT_EQ(m_ex->GetTreeLeafNumof(&path), c.leaves) << c.path;
    }
    CStringWrapper menu("menu"), file("menu.file"), missing("menu.x");
    // Names come back in source order and without their quotes: file, edit, v.2, help are branches
    // 0 to 3.
    EXPECT_EQ(Text([&](IString* out) { EXPECT_TRUE(m_ex->GetTreeBranchName(&menu, 2, out)); }), "v.2");
    EXPECT_EQ(Text([&](IString* out) { EXPECT_TRUE(m_ex->GetTreeBranchName(&menu, 3, out)); }), "help");
    EXPECT_EQ(Text([&](IString* out) { EXPECT_TRUE(m_ex->GetTreeLeafName(&file, 0, out)); }), "open");
    EXPECT_EQ(Text([&](IString* out) { EXPECT_TRUE(m_ex->GetTreeLeafName(&file, 1, out)); }), "save.as");
    EXPECT_EQ(Text([&](IString* out) { EXPECT_FALSE(m_ex->GetTreeLeafName(&file, 2, out)); }), "untouched");
    // Branches and leaves are numbered separately: menu.file has a leaf 0 but no branch 0.
    EXPECT_EQ(Text([&](IString* out) { EXPECT_FALSE(m_ex->GetTreeBranchName(&file, 0, out)); }), "untouched");
    EXPECT_EQ(Text([&](IString* out) { EXPECT_FALSE(m_ex->GetTreeLeafName(&menu, -1, out)); }), "untouched");
    EXPECT_FALSE(m_ex->GetTreeLeafName(&missing, 0, nullptr));
    EXPECT_EQ(m_ex->GetTreeBranchNumof(nullptr), 0);
    // The leaf's value is read by its dotted path.
    EXPECT_EQ(Text([&](IString* out) { m_ex->GetString(H("menu.file.open"), out); }), "開く");
    // Unlike a tree path, this name goes to the lookup by name, so v.2 is found without quotes.
    EXPECT_FLOAT_EQ(m_ex->GetFloat(H("menu.v.2.x")), 1.5f);
}

// Handles that name nothing, or a value of another kind, answer 0, 0.0,
// false or -1 and leave out strings untouched.
TEST_P(ExStoreQuery, FailedQueriesAnswerTheFailureValues) {
    CStringWrapper column("price"), key("a");
    // The first three name no value; Count and menu are real values, but neither table nor array,
    // so every indexed read has to refuse them.
    for (int h : {0, -1, 100000, H("Count"), H("menu")}) {
        EXPECT_EQ(m_ex->GetTableRowNumof(h), 0) << h;
        EXPECT_EQ(m_ex->GetArrayElementIndex(h, 0), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellIndex(h, 0, 0), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellIndexByIntKey(h, 7, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellIndexByStringKey(h, &key, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellIndexByColumnName(h, 0, &column), 0) << h;
        EXPECT_EQ(m_ex->GetArrayElementType(h, 0), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellType(h, 0, 0), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellTypeByIntKey(h, 7, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellTypeByStringKey(h, &key, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableCellTypeByColumnName(h, 0, &column), 0) << h;
        EXPECT_FALSE(m_ex->IsValidArrayIndex(h, 0)) << h;
        EXPECT_FALSE(m_ex->IsValidTableCell(h, 0, 0)) << h;
        EXPECT_FALSE(m_ex->IsValidTableCellByIntKey(h, 7, &column)) << h;
        EXPECT_FALSE(m_ex->IsValidTableCellByStringKey(h, &key, &column)) << h;
        EXPECT_FALSE(m_ex->IsValidTableCellByColumnName(h, 0, &column)) << h;
        EXPECT_EQ(m_ex->GetArrayInt(h, 0), 0) << h;
        EXPECT_EQ(m_ex->GetArrayFloat(h, 0), 0.0f) << h;
        EXPECT_EQ(m_ex->FindTableRowByIntKey(h, 7), -1) << h;
        EXPECT_EQ(m_ex->FindTableRowByStringKey(h, &key), -1) << h;
        EXPECT_EQ(m_ex->GetTableInt(h, 0, 0), 0) << h;
        EXPECT_EQ(m_ex->GetTableFloat(h, 0, 0), 0.0f) << h;
        EXPECT_EQ(m_ex->GetTableIntByIntKey(h, 7, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableFloatByIntKey(h, 7, &column), 0.0f) << h;
        EXPECT_EQ(m_ex->GetTableIntByStringKey(h, &key, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableFloatByStringKey(h, &key, &column), 0.0f) << h;
        EXPECT_EQ(m_ex->GetTableIntByColumnName(h, 0, &column), 0) << h;
        EXPECT_EQ(m_ex->GetTableFloatByColumnName(h, 0, &column), 0.0f) << h;
        // All five string reads share one out string, so a write by any of them would show in the
        // single comparison below.
        const std::string untouched = Text([&](IString* out) {
            m_ex->GetArrayString(h, 0, out);
            m_ex->GetTableString(h, 0, 0, out);
            m_ex->GetTableStringByIntKey(h, 7, &column, out);
            m_ex->GetTableStringByStringKey(h, &key, &column, out);
            m_ex->GetTableStringByColumnName(h, 0, &column, out);
        });
        EXPECT_EQ(untouched, "untouched") << h;
    }
    // Count and menu are left out here because a type query or a plain read can succeed on them.
    for (int h : {0, -1, 100000}) {
        EXPECT_EQ(m_ex->GetType(h), 0);
        EXPECT_FALSE(m_ex->IsValid(h));
        EXPECT_EQ(m_ex->GetNumof(h), 0);
        EXPECT_EQ(m_ex->GetInt(h), 0);
        EXPECT_EQ(m_ex->GetFloat(h), 0.0f);
        EXPECT_EQ(Text([&](IString* out) { m_ex->GetString(h, out); }), "untouched");
    }
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());  // queries never show a message
}

// Runs each test once per way of filling the store. The lambda turns the parameter into the test
// name's suffix, which gtest allows to hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ExStoreQueries, ExStoreQuery, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FromCompiledFile" : "FromSources"; });

}  // namespace
