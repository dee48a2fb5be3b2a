/*
 * Checks the debugger's data models without a running machine: the debug information loader,
 * address maps, display names, text widths, and the shared state with its breakpoint list and file
 * rows. The loader tests describe a file as a plain structure, have the test writer turn it into
 * bytes and load those, so changing one field of a valid description is enough to make a damaged
 * file. A load fills the function index passed to it and also the source names and shown flags of
 * the shared state, which SetSharedState has to install beforehand. The remaining tests build
 * their models by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/function_display_name.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "testing/debug_info_writer.h"
#include "tools/script_debugger/address_map.h"
#include "tools/script_debugger/breakpoint_list.h"
#include "tools/script_debugger/debug_info.h"
#include "tools/script_debugger/file_list_rows.h"
#include "tools/script_debugger/shared_state.h"

namespace dpanalysis {
namespace {

// Installs a shared state of its own for the length of each test. The test framework creates a new
// fixture object per test, so the loader and the index start out empty.
class DebugInfoTest : public ::testing::Test {
protected:
    void SetUp() override { SetSharedState(&m_state); }
    void TearDown() override { SetSharedState(nullptr); }

    // The bytes stay in a member, so they outlive the call until the next load replaces them.
    bool Load(const testsupport::DebugInfoDescription& description) {
        m_bytes = testsupport::BuildDebugInfo(description);
        return m_info.Load(m_bytes.data(), m_bytes.size(), m_index);
    }

    CSharedState m_state;
    CDebugInfo m_info;
    CFunctionList m_index;
    std::vector<std::uint8_t> m_bytes;
};

// A small file with something in each section, which the tests copy and then alter. The second
// address map and the second variable list are empty, so lookups also meet a section entry with
// nothing in it.
testsupport::DebugInfoDescription Valid() {
    testsupport::DebugInfoDescription d;
    d.addressMaps = {{0, -1, 10, -1, 20}, {}};
    d.sources = {{"a.txt", "x\ny\n", {}}, {"b\\c.txt", "\tA\r\n" + common::SJ("あい"), {}}};
    testsupport::DebugFunction f;
    f.name = "Foo@Bar";
    f.returnType = 13;
    f.returnStructName = "Foo";
    f.arguments = {{14, 1, "", "list"}, {17, 1, "Foo", "foos"}};
    f.file = "b\\c.txt";
    f.line = 2;
    d.functions = {f, f};
    d.functions[1].line = 9;  // same name: replaces the first in the index
    d.classes = {{"Foo", "b\\c.txt", 1, {f}}};
    testsupport::DebugVarSource v;
    v.kind = 2;
    v.name = "K";
    v.intValue = 7;
    v.floatValue = 1.5f;
    v.stringValue = "s";
    d.varSources = {{v}, {}};
    return d;
}

TEST_F(DebugInfoTest, ReadsEverySection) {
    ASSERT_TRUE(Load(Valid()));
    ASSERT_EQ(m_info.GetTexts().size(), 2u);
    const CTextMemory& lf = m_info.GetTexts()[0];
    ASSERT_EQ(lf.GetLineCount(), 3);  // two lines ended by LF, then an empty one
    EXPECT_STREQ(lf.GetLine(1), "y");
    EXPECT_STREQ(lf.GetLine(2), "");
    const CTextMemory& crlf = m_info.GetTexts()[1];
    ASSERT_EQ(crlf.GetLineCount(), 2);
    EXPECT_STREQ(crlf.GetLine(0), "\tA");
    // The leading tab takes four columns and the letter one, which makes 5. The next line holds
    // two double-byte characters of two columns each, hence 4.
    EXPECT_EQ(GetTextWidth(crlf.GetLine(0)), 5);
    EXPECT_EQ(GetTextWidth(crlf.GetLine(1)), 4);
    EXPECT_EQ(crlf.GetWidest(), 5);
    // Loading publishes the names in file order and marks each source as shown.
    EXPECT_EQ(m_state.m_sourceNames, (std::vector<std::string>{"a.txt", "b\\c.txt"}));
    EXPECT_EQ(m_state.m_sourceShown, (std::vector<std::int32_t>{1, 1}));

    // Lines with addresses 0, -1, 10, -1, 20.
    struct Case {
        std::uint32_t address;
        std::int32_t source, line;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{9, 0, 0}, Case{10, 0, 2}, Case{19, 0, 2}, Case{20, -1, -1},
                          Case{21, -1, -1}, Case{0xFFFFFFFFu, -1, -1}}) {
        // No case expects 5, so a lookup that finds nothing has to write -1 to both outputs.
        std::int32_t source = 5, line = 5;
        m_info.FindLine(c.address, source, line);
        EXPECT_EQ(source, c.source) << c.address;
        EXPECT_EQ(line, c.line) << c.address;
    }
    std::int32_t address = 0;
    EXPECT_TRUE(m_info.FindAddress(3, 0, address));  // falls back to line 2
    EXPECT_EQ(address, 10);
    EXPECT_FALSE(m_info.FindAddress(5, 0, address));  // past the file
    EXPECT_FALSE(m_info.FindAddress(-1, 0, address));
    EXPECT_FALSE(m_info.FindAddress(0, 1, address));  // no lines
    EXPECT_FALSE(m_info.FindAddress(0, 2, address));  // no such map

    // The list keeps both functions of the same name; a lookup by name in the index gives the
    // later one.
    ASSERT_EQ(m_info.GetFunctions().size(), 2u);
    const SFunctionInfo* found = m_index.Find("Foo@Bar");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->line, 9);
    EXPECT_EQ(found->arguments[1].structName, "Foo");
    ASSERT_EQ(m_info.GetClasses().size(), 1u);
    EXPECT_EQ(m_info.GetClasses()[0].methods[0].name, "Foo@Bar");
    const auto* list = m_info.GetVarSources().Find(0);
    ASSERT_TRUE(list && list->m_records.size() == 1);
    EXPECT_EQ(list->m_records[0].m_intValue, 7);
    EXPECT_EQ(list->m_records[0].m_stringValue, "s");
}

// The description still sets 7, 1.5 and "s", but with version 0 none of them reaches the loaded
// record. Its defaults are zero or empty, except for m_unread3, which is -1.
TEST_F(DebugInfoTest, VersionZeroVariableRecordsKeepTheirDefaults) {
    auto d = Valid();
    d.varVersion = 0;
    ASSERT_TRUE(Load(d));
    const CVarSourceRecord& r = m_info.GetVarSources().Find(0)->m_records[0];
    EXPECT_EQ(r.m_unread3, -1);
    EXPECT_EQ(r.m_intValue, 0);
    EXPECT_EQ(r.m_floatValue, 0.0f);
    EXPECT_EQ(r.m_stringValue, "");
}

// No sources and no maps still make a valid file. The lookup must replace the 0 put into source
// with -1.
TEST_F(DebugInfoTest, NoSourcesMapNothing) {
    testsupport::DebugInfoDescription d;
    ASSERT_TRUE(Load(d));
    std::int32_t source = 0, line = 0;
    m_info.FindLine(0, source, line);
    EXPECT_EQ(source, -1);
    EXPECT_TRUE(m_state.m_sourceNames.empty());
}

TEST_F(DebugInfoTest, DamagedFilesAreRefused) {
    using D = testsupport::DebugInfoDescription;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*damage)(D&);
    };
    // Each row spoils one field of a valid description, so that field alone is the reason for the
    // refusal.
    const Case cases[] = {
        {"wrong tag", [](D& d) { d.magic = "JDBX"; }},
        {"version 2", [](D& d) { d.version = 2; }},
        {"wrong key tag", [](D& d) { d.keyTag = "KEYX"; }},
        {"packed size 0", [](D& d) { d.packedSize = 0; }},
        {"unpacked size 0", [](D& d) { d.unpackedSize = 0; }},
        {"packed size past the end", [](D& d) { d.packedSize = 100000; }},
        {"a huge unpacked size", [](D& d) { d.unpackedSize = 0x7FFFFFFF; }},
        {"a damaged stream", [](D& d) { d.damageStream = true; }},
        {"a negative file count", [](D& d) { d.fileCount = -1; }},
        {"a file count past the body", [](D& d) { d.fileCount = 0x10000000; }},
        {"a source size past the body", [](D& d) { d.sources[0].claimedSize = 0x7FFFFFFF; }},
        {"a negative source size", [](D& d) { d.sources[0].claimedSize = -2; }},
        {"a record cut mid-field", [](D& d) { d.bodyCut = testsupport::BuildDebugBody(d).size() - 3; }},
        {"a wrong variable tag", [](D& d) { d.varTag = "JDG3"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new description for each row, because the damage is done in place and must not carry
        // over into the next one.
        D d = Valid();
        c.damage(d);
        EXPECT_FALSE(Load(d));
    }
    // Cuts of the file anywhere.
    const std::vector<std::uint8_t> whole = testsupport::BuildDebugInfo(Valid());
    // Tries each prefix, from no bytes to one byte short of the whole. Each is copied into a
    // vector of its own, so a read past the cut leaves that buffer instead of quietly finding the
    // rest of the file. At size 0 data() may be null.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(m_info.Load(cut.data(), cut.size(), m_index)) << size;
    }
    // A body that claims more bytes than the stream gives reads zeros there.
    D longer = Valid();
    // Only the claimed size grows, by 64 bytes. The row with 0x7FFFFFFF above shows that a claim
    // can also be too large to accept.
    longer.unpackedSize = static_cast<std::int32_t>(testsupport::BuildDebugBody(longer).size()) + 64;
    EXPECT_TRUE(Load(longer));
}

TEST(DebuggerAddressMap, LinesWhoseAddressesDoNotGrow) {
    struct Case {
        std::vector<std::int32_t> lines;
        std::uint32_t address;
        std::int32_t line;
        // The addresses known to give the same answer ([0, 0) when unknown).
        std::uint32_t begin;
        std::uint32_t end;
    };
    // The end of the last gap. Ends are exclusive, so address 0xFFFFFFFF itself lies outside such
    // a range.
    constexpr std::uint32_t kTop = 0xFFFFFFFFu;
    const Case cases[] = {
        // Ranges [50, 60) of line 0 and [10, 20) of line 2: apart, out of order.
        {{50, 60, 10, 20}, 55, 0, 50, 60},
        {{50, 60, 10, 20}, 15, 2, 10, 20},
        // No line: the gap between the ranges, before the first, after the last.
        {{50, 60, 10, 20}, 30, -1, 20, 50},
        {{50, 60, 10, 20}, 5, -1, 0, 10},
        {{50, 60, 10, 20}, 70, -1, 60, kTop},
        {{}, 3, -1, 0, kTop},
        // Line 1 covers [20, 60); line 2's [60, 40) is empty.
        {{0, 20, 60, 40}, 45, 1, 20, 60},
        // Overlapping ranges: [0, 50) of line 0 and [10, 30) of line 2; the
        // first in line order wins, with no range known.
        {{0, 50, 10, 30}, 15, 0, 0, 0},
        {{0, 50, 10, 30}, 60, -1, 0, 0},
        {{0, -1, 0, 8}, 4, 2, 0, 8},  // line 0's range [0, 0) is empty
    };
    for (const Case& c : cases) {
        CAddressMap map;
        map.Set(c.lines);
        EXPECT_EQ(map.FindLine(c.address), c.line) << c.address;
        // Again, now that the last lookup's range is at hand.
        std::uint32_t begin = 1, end = 1;
        // No row expects 1 for either bound, so outputs left untouched would fail, even in the
        // rows that expect [0, 0).
        EXPECT_EQ(map.FindLine(c.address, begin, end), c.line) << c.address;
        EXPECT_EQ(begin, c.begin) << c.address;
        EXPECT_EQ(end, c.end) << c.address;
    }
}

TEST(DebuggerNames, TypeNamesAndDisplayNames) {
    CVarSourceRecord r;
    r.m_structName = "Pt";
    // The structure name is set for the whole table but shows only for codes that refer to a
    // structure; 47 and 68 ignore it. Code 25 combines both prefixes, "ref " and "array@". Codes
    // without a name give "(?)".
    const std::pair<std::int32_t, const char*> types[] = {{10, "int"},
                                                          {13, "Pt"},
                                                          {17, "array@Pt"},
                                                          {21, "ref Pt"},
                                                          {25, "ref array@Pt"},
                                                          {47, "bool"},
                                                          {68, "ref array@delegate"},
                                                          {26, "(?)"},
                                                          {0, "(?)"}};
    for (const auto& [type, text] : types) {
        r.m_type = type;
        EXPECT_EQ(TypeName(r), text) << type;
    }
    // Only the code is passed here, so the result has the word struct where TypeName put Pt.
    EXPECT_EQ(TypeCodeName(21), "ref struct");

    // The character after '@' picks the form: 0 repeats the name, 1 puts '~' before it, and 2 puts
    // '!' before it and drops the rest. The Japanese name has 0x5C, the backslash, as its second
    // Shift-JIS byte, which must pass through as part of the character. The row of 5000 letters
    // must come out uncut.
    const std::pair<std::string, std::string> names[] = {
        {"Foo@Bar", "Foo::Bar"},
        {"Foo@0", "Foo::Foo"},
        {"Foo@1", "Foo::~Foo"},
        {"Foo@2xyz", "Foo::!Foo"},
        {"main", "main"},
        {common::SJ("表@0"), common::SJ("表::表")},
        {std::string(5000, 'a') + "@0", std::string(5000, 'a') + "::" + std::string(5000, 'a')},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(common::GetFunctionDisplayName(name), shown);
}

TEST(DebuggerNames, LinesEndingInALoneLeadByte) {
    // The lead byte counts alone and the scan stops at the text's end.
    CTextMemory text;
    // An array instead of a string literal, so the text is exactly four bytes and no zero follows
    // the lead byte 0x82.
    const char bytes[] = {'a', '\n', 'b', static_cast<char>(0x82)};
    text.SetText("t", bytes, sizeof bytes);
    ASSERT_EQ(text.GetLineCount(), 2);
    EXPECT_EQ(GetTextWidth(text.GetLine(1)), 2);
}

TEST(DebuggerSharedState, SourcesBreakpointsAndFileRows) {
    CSharedState state;
    SetSharedState(&state);
    // Makes 0 to 2 the valid indexes. Setting a name outside them is ignored, and reading one
    // gives an empty string.
    SetSourceCount(3);
    SetSourceName(0, "a\\x.txt");
    SetSourceName(1, "a\\y.txt");
    SetSourceName(2, "b\\z.txt");
    SetSourceName(3, "ignored");
    EXPECT_EQ(GetSourceName(3), "");
    EXPECT_EQ(GetSourceName(-1), "");
    // The whole path has to match, letter case included; -1 means not found.
    EXPECT_EQ(FindSourceIndex("a\\y.txt"), 1);
    EXPECT_EQ(FindSourceIndex("A\\Y.TXT"), -1);
    EXPECT_FALSE(HasBreakpointAt(0, 0));  // no list attached

    // Hiding a file keeps its row and only changes the mark in front of the name.
    state.m_sourceShown[1] = 0;
    std::vector<std::string> rows;
    for (const SFileListRow& row : BuildFileListRows())
        rows.push_back(row.m_kind == SFileListRow::kFolder ? row.m_text : FileRowText(row));
    EXPECT_EQ(rows, (std::vector<std::string>{"a\\", common::SJ("○ x.txt"), common::SJ("× y.txt"), "b\\",
                                              common::SJ("○ z.txt")}));

    CBreakpointList list;
    // HasBreakpointAt asks the list through this pointer, which is why it answered false before.
    state.m_breakpointWindow = &list;
    // The arguments are source, address and line. Lines count from 0 here but from 1 in the text,
    // so 9 shows as (10). The same call again removes the breakpoint.
    list.ToggleBreakpoint(0, 40, 9);
    EXPECT_EQ(list.GetBreakpoints()[0].m_text, common::SJ("○ a\\x.txt(10)"));
    EXPECT_TRUE(HasBreakpointAt(0, 9));
    list.ToggleBreakpoint(0, 40, 9);
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < 4; ++i)
        list.ToggleBreakpoint(2, 100 + i, i);
    const std::int32_t widest = list.GetWidest();
    list.SetSelection(1);
    list.DeleteSelected();
    EXPECT_EQ(list.GetSelection(), 1);  // now names the former row 2
    EXPECT_EQ(list.GetBreakpoints()[1].m_line, 2);
    EXPECT_EQ(list.GetWidest(), widest);
    list.ToggleSelectedEnabled();
    std::int32_t source = -1, line = -1;
    EXPECT_FALSE(list.FindEnabled(102, source, line));
    EXPECT_TRUE(HasBreakpointAt(2, 2));
    list.SetSelection(7);
    list.ToggleSelectedEnabled();  // no such row: nothing
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSelection(), -1);
    // The reset also detaches the breakpoint list, which itself lives on until the end of the
    // test.
    ResetSharedState();
    EXPECT_EQ(state.m_execFile, -1);
    EXPECT_EQ(state.m_breakpointWindow, nullptr);
    // The state is a local variable, so the shared pointer is cleared before it goes out of scope.
    SetSharedState(nullptr);
}

}  // namespace
}  // namespace dpanalysis
