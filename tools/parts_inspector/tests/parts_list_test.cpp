/*
 * Checks how rows of parts become fixed-width text lines, how clicks on captions choose a sort,
 * which rows fit a client area, and how the choice of columns is stored and read back. The text
 * and sort tests fill rows by hand and need no engine or window. The settings tests redirect the
 * configuration folder through the environment, and the build tests start the global engine with
 * fake views; both put the process-wide state back in TearDown. A hand-made button row ties the
 * two halves together, because the live button must give exactly the same text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "platform/system/registry_store.h"
#include "tools/parts_inspector/parts_list.h"

namespace {

using namespace partsengine;
using dpparts::CDPPartsListWindow;
using dpparts::CListItem;
using dpparts::CPartsListRow;
using common::SJ;

// Clears the set first because a default-built one already has columns switched on. An empty list
// therefore means no columns at all, and an index must lie below the size of m_show.
CListItem Columns(std::initializer_list<int> shown) {
    CListItem columns;
    columns.m_show.fill(false);
    for (int column : shown)
        columns.m_show[static_cast<std::size_t>(column)] = true;
    return columns;
}

// Takes the row by value, so choosing columns here leaves the caller's row as it was. With an
// empty list the result is just the final shown digit.
std::string Text(CPartsListRow row, std::initializer_list<int> shown) {
    row.m_columns = Columns(shown);
    return row.GetText();
}

// These values must stay in step with the live button made in PartsListBuildTest::SetUp, whose
// text is compared with this row's.
CPartsListRow ButtonRow() {
    CPartsListRow row;
    row.m_number = 12;
    row.m_kind = 0;
    row.m_x = 12;
    row.m_y = -3;
    row.m_width = 200;
    row.m_height = 100;
    row.m_shown = 1;
    return row;
}

TEST(PartsListRowTest, ColumnTextsAndMarker) {
    EXPECT_EQ(Text(ButtonRow(), {0, 1, 2, 3}),
              "         12" + std::string("     ") + SJ("ﾎﾞﾀﾝ") + "   (   12,   -3)" + "   [  200,  100]   20000" + "1");
    // The columns take 11 + 9 + 16 + 24 = 60 bytes and the shown digit adds one. The size is in
    // bytes: the half-width kana of the kind take one byte each in Shift-JIS.
    EXPECT_EQ(Text(ButtonRow(), {0, 1, 2, 3}).size(), 61u);

    CPartsListRow hidden = ButtonRow();
    hidden.m_shown = 0;
    EXPECT_EQ(Text(hidden, {}), "0");
    EXPECT_EQ(Text(ButtonRow(), {}), "1");

    struct Case {
        const char* what;
        CPartsListRow row;
        int column;
        std::string text;
    };
    // Starts from a default row, so a case differs from it only in the fields its lambda sets.
    auto with = [](auto set) {
        CPartsListRow row;
        set(row);
        return row;
    };
    const std::vector<Case> cases = {
        {"kind 10", with([](CPartsListRow& r) { r.m_kind = 10; }), 1, "      ???"},
        {"kind 22", with([](CPartsListRow& r) { r.m_kind = 22; }), 1, "      ???"},
        {"kind -1", with([](CPartsListRow& r) { r.m_kind = -1; }), 1, "      ???"},
        {"kind CG", with([](CPartsListRow& r) { r.m_kind = 11; }), 1, "       CG"},
        {"filter 5", with([](CPartsListRow& r) { r.m_filter = 5; }), 8, "   ???"},
        {"filter add", with([](CPartsListRow& r) { r.m_filter = 1; }), 8, "  " + SJ("加算")},
        {"origin 0", with([](CPartsListRow& r) { r.m_origin = 0; }), 11, "  ???"},
        {"origin 9", with([](CPartsListRow& r) { r.m_origin = 9; }), 11, " " + SJ("右下")},
        {"flags", with([](CPartsListRow& r) { r.m_click = true; }), 10, "   " + SJ("○")},
        {"flag off", CPartsListRow{}, 13, "      " + SJ("×")},
        {"colours", with([](CPartsListRow& r) { r.m_addR = 1, r.m_addG = 22, r.m_addB = 255; }), 6,
         "   [  1, 22,255]"},
        {"scale", with([](CPartsListRow& r) { r.m_scaleX = 1.5f, r.m_scaleY = -1.5f; }), 18,
         "     [ 1.5000,-1.-5000]"},
        {"angle", with([](CPartsListRow& r) { r.m_rotateX = 123.25f, r.m_rotateY = 270.5f, r.m_rotateZ = -1.5f; }),
         19, "     [  23.2500,  70.5000,  -1.-5000]"},
        {"wide size",
         with([](CPartsListRow& r) { r.m_width = 100000, r.m_height = 2; }), 3, "   [100000,    2]  200000"},
        {"area past int32 wraps",
         with([](CPartsListRow& r) { r.m_width = 65536, r.m_height = 65537; }), 3, "   [65536,65537]   65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The added "0" is the shown digit of a row whose m_shown was left at its default.
        EXPECT_EQ(Text(c.row, {c.column}), c.text + "0");
    }
}

// Each column's text is as wide as its captions, so rows and header line up.
TEST(PartsListRowTest, EveryColumnIsAsWideAsItsCaptions) {
    CPartsListRow row;
    row.m_origin = 5;
    for (int column = 0; column < CListItem::kCount; ++column) {
        SCOPED_TRACE(column);
        std::size_t captions = 0;
        // One column can own several captions, so their widths are summed. Column 3, for example,
        // holds width, height and area in its 24 characters.
        for (int caption = 0; caption < dpparts::kCaptionCount; ++caption) {
            if (dpparts::GetCaptionColumn(caption) == column)
                captions += dpparts::GetCaption(caption).size();
        }
        // The extra character is the shown digit, which has no caption and is not part of
        // GetShownWidth.
        EXPECT_EQ(Text(row, {column}).size(), captions + 1);
        EXPECT_EQ(CDPPartsListWindow::GetShownWidth(Columns({column})), static_cast<std::int32_t>(captions));
    }
    // Repeats the check for the default columns together, which also shows that nothing is put
    // between two columns.
    EXPECT_EQ(CDPPartsListWindow::GetShownWidth(CListItem{}) + 1,
              static_cast<std::int32_t>(CPartsListRow{}.GetText().size()));
}

std::vector<int> Numbers(const CDPPartsListWindow& list) {
    std::vector<int> numbers;
    for (const CPartsListRow& row : list.m_rows)
        numbers.push_back(row.m_number);
    return numbers;
}

TEST(PartsListSortTest, KeysTiesAndDirections) {
    CDPPartsListWindow list;
    auto add = [&](int number, int width, int height, int z, int addG) {
        CPartsListRow row;
        row.m_number = number, row.m_width = width, row.m_height = height, row.m_z = z, row.m_addG = addG;
        list.m_rows.push_back(row);
    };
    // Parts 3, 1 and 2 share the area 100 with different widths, and parts 3 and 4 share z 5, so
    // the expected orders depend on the tie rule as well as on the key.
    add(3, 10, 10, 5, 0);
    add(1, 20, 5, 7, 9);
    add(2, 5, 20, -1, 1);
    add(4, 1, 1, 5, 1);

    struct Case {
        std::int32_t state;
        std::vector<int> order;
    };
    // The low bits of a state name the caption, with bit n for caption n, and this flag is
    // combined with them to reverse the order.
    const std::uint32_t down = dpparts::kSortDescending;
    // Descending is the exact mirror of ascending, ties included: by area 4, 1, 2, 3 becomes 3, 2,
    // 1, 4. A descending sort that still broke ties by rising number would give 1, 2, 3, 4 and
    // fail.
    for (const Case& c : std::vector<Case>{
             {1, {1, 2, 3, 4}},
             {static_cast<std::int32_t>(1u | down), {4, 3, 2, 1}},
             {1 << 6, {4, 1, 2, 3}},  // equal areas by number
             {static_cast<std::int32_t>((1u << 6) | down), {3, 2, 1, 4}},
             {1 << 8, {2, 3, 4, 1}},
             {1 << 9, {3, 2, 4, 1}},
             {1 << 4, {4, 2, 3, 1}},
         }) {
        SCOPED_TRACE(c.state);
        list.SortRows(c.state);
        EXPECT_EQ(Numbers(list), c.order);
    }

    // A caption without a key leaves the order as it stands, both ways.
    list.SortRows(1 << 6);
    // The area order 4, 1, 2, 3 is the starting point because it differs from the order by number
    // in both directions, so falling back to the number would be noticed.
    for (std::int32_t state : {1 << 11, static_cast<std::int32_t>((1u << 11) | down), 1 << 26,
                               static_cast<std::int32_t>((1u << 26) | down)}) {
        list.SortRows(state);
        EXPECT_EQ(Numbers(list), (std::vector<int>{4, 1, 2, 3}));
    }
}

TEST(PartsListSortTest, ClicksOnCaptions) {
    const std::int32_t down = static_cast<std::int32_t>(dpparts::kSortDescending);
    std::int32_t state = 1;
    state = dpparts::NextSortState(state, 6);
    EXPECT_EQ(state, 1 << 6);
    state = dpparts::NextSortState(state, 6);
    EXPECT_EQ(state, (1 << 6) | down);
    state = dpparts::NextSortState(state, 6);
    EXPECT_EQ(state, 1 << 6);
    // Moving to another caption starts ascending, even when the previous caption was sorted
    // descending.
    state = dpparts::NextSortState(state | down, 2);
    EXPECT_EQ(state, 1 << 2);
    EXPECT_EQ(dpparts::NextSortState(1, 0), 1 | down);
}

TEST(PartsListTest, VisibleRowsUseTheCurrentColumns) {
    CDPPartsListWindow list;
    for (int number = 1; number <= 10; ++number) {
        CPartsListRow row;
        row.m_number = number;
        // The rows start with no columns, so the number can appear in the text only if the set
        // given to SetListItem below is the one used.
        row.m_columns = Columns({});
        list.m_rows.push_back(row);
    }
    list.SetListItem(Columns({0}));
    struct Case {
        int first, clientHeight;
        std::size_t count;
    };
    // The count is clientHeight / 12 + 1, which leaves room for a partly visible last row, limited
    // to the rows left after first. So 60 gives 6 from row 0 but 3 from row 7, and starting at 10,
    // past the end, gives none.
    for (const Case& c : std::vector<Case>{{0, 0, 1}, {0, 11, 1}, {0, 12, 2}, {0, 60, 6}, {7, 60, 3}, {10, 60, 0},
                                           {0, 500, 10}}) {
        SCOPED_TRACE(c.first * 1000 + c.clientHeight);
        const std::vector<std::string> texts = list.GetVisibleRowTexts(c.first, 12, c.clientHeight);
        ASSERT_EQ(texts.size(), c.count);
        if (c.count > 0) {
            // The format is the 11 characters of the number column followed by the shown digit 0.
            EXPECT_EQ(texts[0], common::FormatString(" %10d0", c.first + 1));
        }
    }
}

// The column set under a scratch settings folder.
class PartsListSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("veltorun_parts_list_" + std::to_string(static_cast<long>(getpid())));
        // Clears leftovers of an earlier run that had the same process id, since the first load
        // must find no stored values.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        // Copied before setenv runs, because the pointer from getenv may no longer be valid
        // afterwards.
        m_old = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_folder);
    }

    static constexpr const char* kKey = "Software\\Marovek\\DPParts";
    std::filesystem::path m_folder;
    std::string m_old;
    // Tells an unset variable from one set to an empty string, so that TearDown can restore either
    // state.
    bool m_hadOld = false;
};

TEST_F(PartsListSettingsTest, LoadKeepsDefaultsForMissingValuesAndSaveWritesAll) {
    CDPPartsListWindow list;
    list.LoadSettings();
    // Nothing is stored yet, so this is the built-in default set.
    EXPECT_EQ(list.GetListItem().m_show, Columns({0, 1, 2, 3, 4, 5}).m_show);
    ASSERT_TRUE(list.SaveSettings());

    platform::system::RegistryValues values;
    ASSERT_TRUE(platform::system::ReadRegistryKey(win32only::CRegistry::kCurrentUser, kKey, values));
    ASSERT_EQ(values.size(), 21u);
    int ones = 0, zeros = 0;
    for (const auto& [name, value] : values) {
        ASSERT_EQ(value.data.size(), 4u) << name;
        // Looks at the first byte only, and zeros counts whatever is not 1. The 6 ones are the
        // default columns, and with the 15 others they make up the 21 values.
        const std::uint32_t v = static_cast<std::uint8_t>(value.data[0]);
        (v == 1 ? ones : zeros) += 1;
    }
    EXPECT_EQ(ones, 6);
    EXPECT_EQ(zeros, 15);

    // Value 2 hides, absent values keep their defaults.
    values.erase("CListWindowShowsSize");
    values.erase("CListWindowShowsAddColor");
    // The explicit length 4 keeps the zero bytes; without it the string would end at the first of
    // them.
    values["CListWindowShowsNo"].data = std::string("\x02\0\0\0", 4);
    values["CListWindowShowsHitPixel"].data = std::string("\x01\0\0\0", 4);
    ASSERT_TRUE(platform::system::WriteRegistryKey(win32only::CRegistry::kCurrentUser, kKey, values));
    CDPPartsListWindow loaded;
    loaded.LoadSettings();
    // Column 0 goes because of the 2 and column 17 comes in because of the 1. The erased size
    // value leaves column 3 shown, and the erased add colour value leaves column 6 hidden.
    EXPECT_EQ(loaded.GetListItem().m_show, Columns({1, 2, 3, 4, 5, 17}).m_show);
}

// kMissing is never requested from the stack in SetUp, so it stands for a number without a part.
enum : int { kShownButton = 12, kHiddenButton = 13, kCheckBox = 14, kMissing = 40 };

// A few live parts on the global engine.
class PartsListBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake view supplies a fixed 200 by 100 size, matching ButtonRow, so no image has to
        // be loaded.
        CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            auto* view = new partstest::CFakeView(kViewButton, part);
            view->m_width = 200;
            view->m_height = 100;
            return view;
        });
        CGUIViewFactory::Register(kViewCheckBox, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            return new partstest::CFakeView(kViewCheckBox, part);
        });
        // The engine must exist before Stack() is used, as that goes through the engine pointer.
        ASSERT_TRUE(Create());
        Stack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        CGUIComponent* button = Stack().Get(kShownButton);
        button->MakeButtonView();
        // The fractions check that positions are cut towards zero: 12.75 becomes 12 and -3.5
        // becomes -3, where rounding down would give -4.
        button->GetModel().m_x = 12.75f;
        button->GetModel().m_y = -3.5f;
        button->GetModel().m_z = 7;
        CGUIComponent* hidden = Stack().Get(kHiddenButton);
        hidden->MakeButtonView();
        hidden->GetModel().m_show = false;
        Stack().Get(kCheckBox)->MakeCheckBoxView();
    }
    void TearDown() override {
        Destroy();
        // The factory table outlives the fixture, so the fakes are removed to keep them out of
        // later tests.
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
    }
    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }

    // The engine is given a pointer to this member. Destroy() in TearDown runs before the
    // fixture's members are destroyed, so the pointer does not outlast it.
    CSoundManager m_sounds;
};

TEST_F(PartsListBuildTest, RowsAndCountsFromTheEngine) {
    CDPPartsListWindow list;
    const std::vector<std::int32_t> numbers = {kShownButton, kHiddenButton, kCheckBox, kMissing, 0};
    list.Rebuild(numbers);
    // Rows keep the order of the numbers passed in; the trailing 0 would move to the front if
    // Rebuild sorted by number.
    ASSERT_EQ(Numbers(list), (std::vector<int>{kShownButton, kHiddenButton, kCheckBox, kMissing, 0}));
    // Refers into m_rows, so it must not be used after the second Rebuild below, which changes
    // that vector.
    const CPartsListRow& button = list.m_rows[0];
    EXPECT_EQ(Text(button, {0, 1, 2, 3}).size(), 61u);
    EXPECT_EQ(Text(button, {0, 1, 2, 3}), Text(ButtonRow(), {0, 1, 2, 3}));
    EXPECT_EQ(button.m_z, 7);
    EXPECT_EQ(button.m_alpha, 255);
    EXPECT_EQ(button.m_mulR, 255);
    EXPECT_EQ(button.m_origin, 1);
    EXPECT_FLOAT_EQ(button.m_scaleX, 1.0f);
    EXPECT_EQ(list.m_rows[1].m_shown, 0);
    // A number without a part still gets a row, filled with defaults such as origin 1, alpha clip
    // -1 and width 0.
    EXPECT_EQ(list.m_rows[3].m_origin, 1);
    EXPECT_EQ(list.m_rows[3].m_alphaClip, -1);
    EXPECT_EQ(list.m_rows[3].m_width, 0);

    EXPECT_EQ(CDPPartsListWindow::CountOf(list.m_shownCounts, 0), 1);
    EXPECT_EQ(CDPPartsListWindow::CountOf(list.m_hiddenCounts, 0), 3);  // the hidden button and both non-parts
    EXPECT_EQ(CDPPartsListWindow::CountOf(list.m_shownCounts, 1), 1);
    EXPECT_EQ(CDPPartsListWindow::CountOf(list.m_hiddenCounts, 1), 0);

    // The hide flag drops the rows of hidden parts; every part is still counted.
    list.m_hideHidden = true;
    list.Rebuild(numbers);
    // The rows for kMissing and 0 go as well, since they count as hidden. The hidden count stays
    // at 3 rather than reaching 6 because Rebuild starts its counts afresh.
    EXPECT_EQ(Numbers(list), (std::vector<int>{kShownButton, kCheckBox}));
    EXPECT_EQ(CDPPartsListWindow::CountOf(list.m_hiddenCounts, 0), 3);
}

}  // namespace
