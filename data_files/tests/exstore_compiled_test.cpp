/*
 * Checks CAnalyseEX, which reads compiled definition files into a CDefineDataList. A fixture text
 * is compiled, written out by CEXCompiledWriter and read back, and DumpFactory turns both lists
 * into text lines that must match handle for handle. Other tests build records or file layouts by
 * hand to pin down field order, depth limits and what stays in the list after a failure. Damage
 * goes in at two levels: into the unpacked records, which BuildAround then packs into a file, or
 * into the bytes of the finished file. Tests that compare message boxes create a CBoxRecorder
 * before reading.
 */
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/define_data_list.h"
#include "data_files/exstore/analyse_ex.h"
#include "data_files/exstore/ex_compiler.h"
#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"

namespace {

using exfile::CAnalyseEX;
using exfile::CDefineData;
using exfile::CDefineDataFactory;
using exfile::CDefineDataList;
using exfile::CFormatData;
using exfile::CTree;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;
using testsupport::CEXCompiledWriter;
using Bytes = std::vector<std::uint8_t>;

// Every kind of value the sources can make: keyed tables with initial values
// and nested tables, a table without rows, arrays, trees with array leaves
// and quoted node names, double-byte texts.
const char* const kFixtureSource = R"(#define N = 4
Count = ( N * 3 )
Rate = -2.5
Title = "タイトル"
Blank = ""
Items ( key int id, string name = "none", float weight = 1.5, tags ( key string tag, int level = 1 ) )
{ 1, "剣", 3.0, { "edge", 2 ; "iron", ; } ;
  2, , , { "cloth", 5 ; } ; }
Names ( key string code, int price ) { "a", 10 ; "b", 20 ; }
NoRows ( int x )
Values = [ 1, -2.5, "三", ( 2 * 4 ) ]
menu * file ** open = "開く" ** "save.as" = [ 1, 2 ] * edit ** undo = 1 * "v.2" ** x = 1.5 * help
)";

// Compiles UTF-8 text into the list's factory after converting it to Shift-JIS. A non-empty log is
// recorded as a test failure but does not stop the helper, so the caller still has to check the
// returned flag.
bool CompileSource(const std::string& utf8, CDefineDataList& list) {
    exfile::CEXCompiler compiler;
    const std::string sjis = Utf8ToSjis(utf8);
    const bool ok = compiler.CompileMemory(sjis, list.Factory());
    EXPECT_EQ(compiler.Log(), "") << SjisToUtf8(compiler.Log());
    return ok;
}

// Writes each handle after a space, so a row with handles 3 and 4 gives " 3 4". A null pointer is
// written as "null" instead of being followed, which lets a dump of half-read definitions finish.
std::string Handles(const std::vector<CDefineData*>& items) {
    std::string out;
    for (const CDefineData* item : items)
        out.append(" ").append(item ? std::to_string(item->Handle()) : "null");
    return out;
}

// Describes a table's columns as name, colon, type number, an optional ":key" and the initial
// value, each column ended by a comma. A nested table column calls this function again for its own
// columns. Floats go through std::to_string, so an initial value of 1.5 appears as "=1.500000",
// and a difference beyond six decimals would not show.
std::string DumpFormats(const std::vector<CFormatData>& formats) {
    std::string out = "(";
    for (const CFormatData& f : formats) {
        out += f.GetName() + ":" + std::to_string(f.Type()) + (f.IsKey() ? ":key" : "");
        if (f.HasInitial()) {
            if (f.Type() == CFormatData::kInt)
                out += "=" + std::to_string(f.GetIntDefault());
            if (f.Type() == CFormatData::kFloat)
                out += "=" + std::to_string(f.GetFloatDefault());
            if (f.Type() == CFormatData::kString)
                out += "=\"" + f.GetStringDefault() + "\"";
        }
        if (f.Type() == CFormatData::kTable)
            out += DumpFormats(f.NestedFormats());
        out += ",";
    }
    return out + ")";
}

// Walks the tree depth first. A node holding a definition shows its handle and each child is
// followed by a comma, so a leaf c with handle 12 becomes "c=#12{}". Child order is part of the
// text and therefore of the comparison.
std::string DumpTree(const CTree& node) {
    std::string out = node.GetName();
    if (node.Value())
        out += "=#" + std::to_string(node.Value()->Handle());
    out += "{";
    for (const auto& child : node.Children())
        out += DumpTree(*child) + ",";
    return out + "}";
}

// One line per handle: everything a query can see of the definition, with
// references written as handles.
std::vector<std::string> DumpFactory(const CDefineDataFactory& factory) {
    std::vector<std::string> lines;
    // Handles start at 1, so the loop includes Size() itself. Size() also counts handles whose
    // definition was removed.
    for (int handle = 1; handle <= factory.Size(); ++handle) {
        const CDefineData* d = factory.Get(handle);
        // Get returns null for a removed definition. It still gets a line, so that the position in
        // the dump stays equal to the handle minus one.
        if (!d) {
            lines.push_back(std::to_string(handle) + " removed");
            continue;
        }
        std::string line =
            std::to_string(handle) + " type " + std::to_string(d->Type()) + " '" + d->GetName() + "'";
        if (d->Type() == CDefineData::kInt)
            line += " " + std::to_string(d->GetInt());
        if (d->Type() == CDefineData::kFloat)
            line += " " + std::to_string(d->GetFloat());
        if (d->Type() == CDefineData::kString)
            line += " \"" + d->GetString() + "\"";
        // Formats, rows and elements are written whatever the type is. A definition of value 12
        // without any of them ends in " 12 () <>", and a scalar that wrongly picked up rows or
        // elements would show in the comparison.
        line += " " + DumpFormats(d->Formats());
        for (const CDefineData::Row& row : d->Rows())
            line += " [" + Handles(row) + "]";
        line += " <" + Handles(d->Elements()) + ">";
        if (d->Tree())
            line += " " + DumpTree(*d->Tree());
        // The parts were joined as Shift-JIS, the encoding of the stored names and strings.
        // Converting the finished line makes a failed comparison readable.
        lines.push_back(SjisToUtf8(line));
    }
    return lines;
}

// Sends the fixture from source to compiled file and back. As the dumps write references as
// handles, equality also requires that the reader hands out handles in the same order as the
// source compiler.
TEST(ExCompiledRoundTrip, LoadsIntoTheDefinitionsOfItsSources) {
    CDefineDataList sources;
    ASSERT_TRUE(CompileSource(kFixtureSource, sources));
    CEXCompiledWriter writer;
    ASSERT_TRUE(writer.AddDefinitions(sources.Factory()));

    platform::dialog::CBoxRecorder recorder;
    CDefineDataList loaded;
    ASSERT_TRUE(CAnalyseEX().Analyse(writer.Build(), loaded));
    EXPECT_TRUE(recorder.RecordedTexts().empty());
    EXPECT_EQ(DumpFactory(loaded.Factory()), DumpFactory(sources.Factory()));
    // Two empty lists would compare equal as well, so this makes sure that the fixture really
    // produced a sizeable set of definitions.
    ASSERT_GT(loaded.Factory().Size(), 30);

    // The name map too: top-level names and the dotted paths of tree leaves.
    for (const char* name : {"Count", "Rate", "Title", "Blank", "Items", "Names", "NoRows", "Values", "menu",
                             "menu.file.open", "menu.file.save.as", "menu.edit.undo", "menu.v.2.x"}) {
        const std::string sjis = Utf8ToSjis(name);
        // Lookup gives 0 for an unknown name. Without this check, a name missing from both
        // factories would pass the comparison that follows.
        EXPECT_NE(loaded.Factory().Lookup(sjis), 0) << name;
        EXPECT_EQ(loaded.Factory().Lookup(sjis), sources.Factory().Lookup(sjis)) << name;
    }
    // The reader never marks top-level definitions.
    for (int handle = 1; handle <= loaded.Factory().Size(); ++handle)
        EXPECT_FALSE(loaded.Factory().Get(handle)->IsTopLevel());
}

// A rotation keeps the number of set bits, so the amount to rotate can be worked out from the
// scrambled byte itself. For 0x03 that is 8 - 2 = 6 places left, giving 0xC0; for 0x01 it is 8 - 1
// = 7 places right, giving 0x02. 0x00 and 0xFF look the same after any rotation.
TEST(ExCompiledScramble, RotatesByTheCountOfSetBits) {
    EXPECT_EQ(CAnalyseEX::UnscrambleByte(0x03), 0xC0);  // two bits: left six times
    EXPECT_EQ(CAnalyseEX::UnscrambleByte(0x01), 0x02);  // one bit: right seven times
    EXPECT_EQ(CAnalyseEX::UnscrambleByte(0x00), 0x00);
    EXPECT_EQ(CAnalyseEX::UnscrambleByte(0xFF), 0xFF);
    // Goes through the whole range of a byte, which proves that the writer's scrambling and the
    // reader's unscrambling are inverses and that no two bytes scramble to the same value.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(CAnalyseEX::UnscrambleByte(CEXCompiledWriter::ScrambleByte(byte)), byte) << b;
    }
}

// Covers input that is unusual but accepted. A file without records succeeds with an empty list,
// and surplus bytes are skipped because the reader goes by the stored counts and lengths rather
// than by the end of the data.
TEST(ExCompiledRecords, EmptyBodyAndRepeatedNames) {
    platform::dialog::CBoxRecorder recorder;
    CEXCompiledWriter empty;
    CDefineDataList list;
    EXPECT_TRUE(CAnalyseEX().Analyse(empty.Build(), list));
    EXPECT_EQ(list.Factory().Size(), 0);

    // Bytes after the header's used fields, after the last record and after
    // the packed body are ignored.
    CEXCompiledWriter writer;
    writer.AddRecord(1, CEXCompiledWriter::CPayload().Text("A").I32(1));
    // Repeats the name A and adds four bytes after the value. The record is still read: it gets
    // handle 2 and the value 2, although the name keeps pointing to handle 1.
    writer.AddRecord(1, CEXCompiledWriter::CPayload().Text("A").I32(2).U32(99));
    // The explicit length 6 is needed to get the NUL and the four letters after it into the name,
    // since a std::string made from the bare literal would stop at the NUL.
    writer.AddRecord(3, CEXCompiledWriter::CPayload().Text(std::string("B\0junk", 6)).Text("text"));
    writer.GetLayout().headerExtra = {1, 2, 3};
    writer.GetLayout().trailing = {9, 9};
    Bytes records = writer.BuildRecords();
    // This byte lies inside the unpacked body, behind the last record, whereas the trailing bytes
    // set above follow the packed body in the file.
    records.push_back(0xAB);
    ASSERT_TRUE(CAnalyseEX().Analyse(writer.BuildAround(records), list));
    EXPECT_EQ(list.Factory().Size(), 3);
    EXPECT_EQ(list.Factory().Lookup("A"), 1);  // the first keeps the name
    EXPECT_EQ(list.Factory().Get(2)->GetInt(), 2);
    EXPECT_EQ(list.Factory().Lookup("B"), 3);  // a name ends at its first NUL
    EXPECT_EQ(list.Factory().Get(3)->GetString(), "text");
    EXPECT_TRUE(recorder.RecordedTexts().empty());
}

// The value of a leaf is a full int payload with a name of its own, here "c", yet it has to be
// found under the path from the root, "a.b.c". Both the path and the value 42 are checked.
TEST(ExCompiledRecords, TreeLeafValuesTakeTheirDottedPath) {
    CEXCompiledWriter::CPayload leaf;
    leaf.Text("c").I32(42);
    CEXCompiledWriter::CPayload tree;
    // The first text is the name of the record and the second that of the root node. After a
    // node's name comes 0 for no value or 1 for a value, and the node ends with its number of
    // children.
    tree.Text("a").Text("a").I32(0).I32(1);                        // root a, one child
    tree.Text("b").I32(0).I32(1);                                  // b, one child
    // The 1 after the flag is the kind of the value, an int. Its payload is embedded before the
    // child count of 0 that ends the leaf.
    tree.Text("c").I32(1).I32(1).I32(8).Bytes(leaf.Get()).I32(0);  // leaf c with its int
    CEXCompiledWriter writer;
    writer.AddRecord(6, tree);
    CDefineDataList list;
    ASSERT_TRUE(CAnalyseEX().Analyse(writer.Build(), list));
    const CDefineData* value = list.Factory().Get(list.Factory().Lookup("a.b.c"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInt(), 42);
}

// A table nested depth levels deep (formats and rows), holding 7 at the bottom.
CEXCompiledWriter::CPayload NestedTable(int depth) {
    // Writes the whole nested format first and the data afterwards, as the rows do not repeat the
    // format. NestedTable(0) is a plain table with one int column, so a call with depth makes
    // depth + 1 tables in all.
    CEXCompiledWriter::CPayload p;
    p.Text("deep");
    for (int i = 0; i < depth; ++i)
        p.U32(1).U32(4).Text("t").U32(0).U32(0);
    p.U32(1).U32(1).Text("v").U32(0).U32(0);
    // One row of one cell per level, the cell being of kind 4, a table, whose own counts follow at
    // once. The line after the loop closes the chain with an int cell.
    for (int i = 0; i < depth; ++i)
        p.I32(1).I32(1).U32(4);
    p.I32(1).I32(1).U32(1).I32(7);
    return p;
}

// A chain of levels nodes under the root, the last a leaf holding 5.
CEXCompiledWriter::CPayload DeepTree(int levels) {
    // The loop starts at 1 because the leaf counts as the last level. DeepTree(3) gives the path
    // tree.n.n.leaf, which has three nodes under the root.
    CEXCompiledWriter::CPayload p;
    p.Text("tree").Text("tree").I32(0).I32(1);
    for (int i = 1; i < levels; ++i)
        p.Text("n").I32(0).I32(1);
    p.Text("leaf").I32(1).I32(1).I32(8).Text("leaf").I32(5).I32(0);
    return p;
}

// Uses exactly the limits the reader declares; the cases TableTooDeep and TreeTooDeep go one level
// further and expect a failure. Together they would show a limit that is off by one.
TEST(ExCompiledRecords, NestingUpToTheLimitsLoads) {
    CEXCompiledWriter writer;
    writer.AddRecord(4, NestedTable(CAnalyseEX::kMaxTableDepth));
    writer.AddRecord(6, DeepTree(CAnalyseEX::kMaxTreeDepth));
    CDefineDataList list;
    ASSERT_TRUE(CAnalyseEX().Analyse(writer.Build(), list));
    const CDefineData* cell = list.Factory().Get(1);
    // Runs once more than kMaxTableDepth, because the outermost table comes on top of the nested
    // ones. Each round steps into the single cell, so the cell left at the end is the int.
    for (int i = 0; i <= CAnalyseEX::kMaxTableDepth; ++i) {  // the table, then one cell a level
        ASSERT_EQ(cell->Type(), CDefineData::kTable);
        ASSERT_EQ(cell->Formats().size(), 1u);
        // Uses at() so that a missing row or cell throws and fails the test, where operator[]
        // would read out of bounds.
        cell = cell->Rows().at(0).at(0);
    }
    EXPECT_EQ(cell->GetInt(), 7);
    std::string path = "tree";
    for (int i = 1; i < CAnalyseEX::kMaxTreeDepth; ++i)
        path += ".n";
    const CDefineData* leaf = list.Factory().Get(list.Factory().Lookup(path + ".leaf"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetInt(), 5);
}

const char* const kHeaderFailure = "外部定義ファイル\nヘッダの読み込みに失敗しました。";
const char* const kDataFailure = "外部定義ファイル\nデータの読み込みに失敗しました。";
// The code is the kind of the record or value that failed, such as 1 for an int, 3 for a string, 4
// for a table, 5 for an array and 6 for a tree.
std::string ErrorCode(int kind) {
    return std::string(kDataFailure) + "【エラーコード：" + std::to_string(kind) + "】";
}

// Puts an intact int record in front of the one under test. It takes handle 1, so a list size of 2
// afterwards means that the failing record had already been given its handle, and 1 means that it
// had not.
Bytes WithRecord(std::uint32_t kind, const CEXCompiledWriter::CPayload& payload) {
    CEXCompiledWriter writer;
    writer.AddRecord(1, CEXCompiledWriter::CPayload().Text("before").I32(1));
    writer.AddRecord(kind, payload);
    return writer.Build();
}

// Applies the change after the record has been added and just before the file is built, so that a
// wrong length or count set by a test is what ends up in the file.
Bytes WithLayout(const std::function<void(CEXCompiledWriter::Layout&)>& change) {
    CEXCompiledWriter writer;
    writer.AddRecord(1, CEXCompiledWriter::CPayload().Text("A").I32(1));
    change(writer.GetLayout());
    return writer.Build();
}

// Takes the bytes by value, so shortening them leaves the caller's copy whole. The mutation tests
// rely on this when they cut the same records again and again.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// One damaged file and the reaction expected from the reader. The name becomes part of the test
// name, which googletest limits to letters, digits and underscores. An empty list of boxes means
// that the read has to fail without showing any message.
struct DamageCase {
    const char* name;
    // A function rather than finished bytes, so each file is built while its own test runs.
    std::function<Bytes()> build;
    std::vector<std::string> boxes;  // UTF-8
    int definitions = -1;            // list size afterwards, -1 unchecked
};

class ExCompiledDamage : public testing::TestWithParam<DamageCase> {};

// Compares the complete list of boxes in order, so an extra message fails the test just as a
// missing one does.
TEST_P(ExCompiledDamage, FailsWithTheMessagesOfTheFormat) {
    const DamageCase& c = GetParam();
    platform::dialog::CBoxRecorder recorder;
    CDefineDataList list;
    EXPECT_FALSE(CAnalyseEX().Analyse(c.build(), list));
    EXPECT_EQ(recorder.RecordedTexts(), c.boxes);
    if (c.definitions >= 0) {
        EXPECT_EQ(list.Factory().Size(), c.definitions);
    }
}

using P = CEXCompiledWriter::CPayload;

// Damage outside the records. Where a box is expected, its text tells whether the header or the
// data stage gave up; a wrong magic, an unexpected version, a missing record count and a missing
// unpacked length fail silently. The cut at 20 bytes ends right behind the header, and the one at
// 28 ends before the unpacked length.
INSTANTIATE_TEST_SUITE_P(
    ExCompiledHeader, ExCompiledDamage,
    testing::Values(
        DamageCase{"SevenBytes", [] { return Bytes(7, 0); }, {kHeaderFailure}},
        DamageCase{"HeaderBeyondFile",
                   [] { return WithLayout([](auto& l) { l.headerLength = 4096; }); },
                   {kHeaderFailure}},
        DamageCase{"WrongMagic", [] { return WithLayout([](auto& l) { l.magic = "EXTG"; }); }, {}},
        DamageCase{"Version2", [] { return WithLayout([](auto& l) { l.version = 2; }); }, {}},
        DamageCase{"HeaderWithoutCount",
                   [] {
                       // A header of 8 bytes stops short of the record count, so the read fails
                       // before it reaches any record.
                       return WithLayout([](auto& l) {
                           l.headerLength = 8;
                           l.headerTag = "HEAD";
                       });
                   },
                   {}},
        DamageCase{"NothingAfterHeader", [] { return Cut(WithLayout([](auto&) {}), 20); }, {kDataFailure}},
        DamageCase{"NoUnpackedLength", [] { return Cut(WithLayout([](auto&) {}), 28); }, {}},
        DamageCase{"PackedBeyondFile",
                   [] { return WithLayout([](auto& l) { l.packedLength = 4096; }); },
                   {kDataFailure}},
        DamageCase{"PackedBodyNoStream",
                   [] { return WithLayout([](auto& l) { l.packedBody = Bytes(40, 0x5A); }); },
                   {kDataFailure}},
        // Mended: an inflate that does not fill the announced size is reported,
        // and an announced size the packed bytes cannot give is never allocated.
        DamageCase{"InflatedShorterThanAnnounced",
                   [] { return WithLayout([](auto& l) { l.unpackedLength = 64; }); },
                   {kDataFailure},
                   0},
        DamageCase{"InflatedLongerThanAnnounced",
                   [] { return WithLayout([](auto& l) { l.unpackedLength = 4; }); },
                   {kDataFailure},
                   0},
        DamageCase{"AnnouncedSizeBeyondAnyInflate",
                   [] { return WithLayout([](auto& l) { l.unpackedLength = 0xFFFFFFFFu; }); },
                   {kDataFailure},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage in single records. A failing payload is reported with the code of its kind, while a
// record length of zero and an unknown kind show no box. The unknown kind still uses up a handle,
// hence the list size of 2; the zero length does not, hence 1.
INSTANTIATE_TEST_SUITE_P(
    ExCompiledRecordList, ExCompiledDamage,
    testing::Values(
        DamageCase{"MoreRecordsThanWritten",
                   [] { return WithLayout([](auto& l) { l.recordCount = 2; }); },
                   {kDataFailure},
                   1},
        DamageCase{"RecordLengthZero", [] { return WithRecord(1, P()); }, {}, 1},
        DamageCase{"UnknownKind", [] { return WithRecord(7, P().Text("x").I32(1)); }, {}, 2},
        DamageCase{"IntWithoutValue", [] { return WithRecord(1, P().Text("x")); }, {ErrorCode(1)}, 2},
        DamageCase{
            "NameBeyondPayload", [] { return WithRecord(3, P().U32(1000).U32(0)); }, {ErrorCode(3)}, 2},
        DamageCase{"NestedColumnOverIntCell",
                   [] {
                       // The format promises a table in column c, but the cell carries kind 1. The
                       // reader has to notice the contradiction, because it would otherwise keep
                       // an int where the format describes nested rows.
                       return WithRecord(4, P().Text("T")
                                                .U32(1)
                                                .U32(4)
                                                .Text("c")
                                                .U32(0)
                                                .U32(0)  // column c: table
                                                .U32(1)
                                                .U32(1)
                                                .Text("v")
                                                .U32(0)
                                                .U32(0)  // of one int column
                                                .I32(1)
                                                .I32(1)
                                                .U32(1)
                                                .I32(5));  // but the cell is an int
                   },
                   {ErrorCode(4)}},
        DamageCase{"TreeValueOfKindTable",
                   [] {
                       // A leaf may not hold a table, kind 4. The failure is reported with code 6,
                       // that of the enclosing tree record.
                       return WithRecord(
                           6, P().Text("T").Text("T").I32(0).I32(1).Text("a").I32(1).I32(4).I32(8));
                   },
                   {ErrorCode(6)}},
        DamageCase{"TreeLeafPayloadShort",
                   [] {
                       // The embedded int ends after its name. Two boxes follow, from the inside
                       // out: code 1 for the value and code 6 for the tree that holds it.
                       return WithRecord(
                           6, P().Text("T").Text("T").I32(0).I32(1).Text("a").I32(1).I32(1).I32(8).Text("a"));
                   },
                   {ErrorCode(1), ErrorCode(6)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mended: counts are bounded by the bytes left before anything is made for
// them, and nesting beyond the limits fails the record.
INSTANTIATE_TEST_SUITE_P(
    ExCompiledBounds, ExCompiledDamage,
    testing::Values(
        DamageCase{"ArrayCountBeyondBytes",
                   [] { return WithRecord(5, P().Text("A").I32(0x7FFFFFFF).U32(1).U32(0)); },
                   {ErrorCode(5)},
                   2},
        DamageCase{"FormatCountBeyondBytes",
                   [] { return WithRecord(4, P().Text("T").U32(0x7FFFFFFF)); },
                   {ErrorCode(4)},
                   2},
        DamageCase{"CellsBeyondBytes",
                   [] { return WithRecord(4, P().Text("T").U32(0).I32(0x10000).I32(0x10000).U32(1).I32(1)); },
                   {ErrorCode(4)},
                   2},
        DamageCase{"EmptyRowsBeyondBytes",
                   [] { return WithRecord(4, P().Text("T").U32(0).I32(0).I32(0x7FFFFFFF)); },
                   {ErrorCode(4)},
                   2},
        DamageCase{"NestedRowsBeyondBytes",
                   [] {
                       // The outer counts of 1 by 1 are plausible and the impossible ones sit in
                       // the nested table, so the bound has to be applied at each level. Their
                       // product is about 4.6e18, far beyond 32 bits.
                       return WithRecord(
                           4, P().Text("T").U32(0).I32(1).I32(1).U32(4).I32(0x7FFFFFFF).I32(0x7FFFFFFF));
                   },
                   {ErrorCode(4)}},
        DamageCase{"TreeChildrenBeyondBytes",
                   [] { return WithRecord(6, P().Text("T").Text("T").I32(0).I32(0x7FFFFFFF)); },
                   {ErrorCode(6)},
                   2},
        DamageCase{"TableTooDeep",
                   [] { return WithRecord(4, NestedTable(CAnalyseEX::kMaxTableDepth + 1)); },
                   {ErrorCode(4)}},
        DamageCase{"TreeTooDeep",
                   [] { return WithRecord(6, DeepTree(CAnalyseEX::kMaxTreeDepth + 1)); },
                   {ErrorCode(6)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows what a failure in the middle of a record leaves behind. The payload announces three
// elements but ends after the kind of the third.
TEST(ExCompiledDamage, FailedPayloadLeavesAnEmptyHandle) {
    platform::dialog::CBoxRecorder recorder;
    CDefineDataList list;
    // The array record fails at its third element: its definition is removed,
    // the elements it made stay.
    EXPECT_FALSE(CAnalyseEX().Analyse(
        WithRecord(5, P().Text("A").I32(3).U32(1).U32(0).I32(1).U32(1).U32(0).I32(2).U32(1)), list));
    // Handle 1 is the record in front, 2 the array, and 3 and 4 its two complete elements. The
    // third never got a handle, and the removed array still counts towards the size.
    ASSERT_EQ(list.Factory().Size(), 4);
    EXPECT_EQ(list.Factory().Get(2), nullptr);
    EXPECT_EQ(list.Factory().Get(3)->GetInt(), 1);
    EXPECT_EQ(list.Factory().Lookup("A"), 2);  // the name stays mapped to the empty handle
}

// Mutated files: never a crash, and every definition left behind can be walked.
class ExCompiledMutation : public testing::Test {
protected:
    // Keeps the records unpacked so that tests can damage them before packing. The expected dump
    // comes from the source definitions, not from a first read of the compiled file.
    void SetUp() override {
        CDefineDataList list;
        ASSERT_TRUE(CompileSource(kFixtureSource, list));
        ASSERT_TRUE(m_writer.AddDefinitions(list.Factory()));
        m_records = m_writer.BuildRecords();
        m_expected = DumpFactory(list.Factory());
    }

    // Reads into a new list on each call and dumps it even when the read failed, since definitions
    // made before the failure stay in the list. Walking them is itself a check: a dangling row,
    // element or tree value could show up here.
    bool Load(const Bytes& file, std::vector<std::string>* dump = nullptr) {
        CDefineDataList list;
        const bool ok = CAnalyseEX().Analyse(file, list);
        const std::vector<std::string> lines = DumpFactory(list.Factory());  // walks rows, elements and trees
        if (dump)
            *dump = lines;
        return ok;
    }

    CEXCompiledWriter m_writer;
    Bytes m_records;
    std::vector<std::string> m_expected;
    platform::dialog::CBoxRecorder m_recorder;
};

// The header keeps announcing the full number of records, so any shortened body has to fail, the
// empty one included. Steps of 3 bytes end at each possible offset within a four-byte word.
TEST_F(ExCompiledMutation, TruncatedRecordsFail) {
    for (std::size_t size = 0; size < m_records.size(); size += 3)
        EXPECT_FALSE(Load(m_writer.BuildAround(Cut(m_records, size)))) << size;
}

// Damages the records before they are packed, so the packed stream is intact and the record parser
// itself has to cope. Even rounds flip one bit and odd rounds overwrite a word with a value near a
// limit, such as 0x7FFFFFFF. The fixed seed makes a failing round repeatable.
TEST_F(ExCompiledMutation, DamagedRecordsNeverCrash) {
    std::mt19937 random(20240611);
    const std::uint32_t words[] = {0, 1, 4, 6, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x10000};
    int failed = 0;
    for (int i = 0; i < 400; ++i) {
        Bytes records = m_records;
        const std::size_t at = random() % records.size();
        if (i % 2 == 0) {
            records[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        } else {
            // Rounds down to a multiple of four, so position 10 selects the word at 8.
            const std::size_t word = at / 4 * 4;
            const std::uint32_t value = words[random() % std::size(words)];
            // Stores the value with its low byte first, 0x10000 becoming 00 00 01 00. The size
            // check is needed when the records end in the middle of the last word.
            for (std::size_t b = 0; b < 4 && word + b < records.size(); ++b)
                records[word + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
        if (!Load(m_writer.BuildAround(records)))
            ++failed;
    }
    // Most damage to the record structure shows; values may change silently.
    EXPECT_GT(failed, 100);
}

// Damages the finished file, packed body included. A read may fail or give the expected dump; what
// it may not do is succeed with different definitions.
TEST_F(ExCompiledMutation, DamagedFilesFailOrReadTheSame) {
    const Bytes file = m_writer.Build();
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        Bytes damaged = file;
        const std::size_t at = random() % damaged.size();
        // The mask lies between 1 and 255, so the byte is certain to change. A mask of 0 would
        // test the intact file.
        damaged[at] ^= static_cast<std::uint8_t>(1u + random() % 255);
        if (at >= 16 && at < 20)
            continue;  // a smaller record count reads fewer records, rightly
        std::vector<std::string> dump;
        // Tags are not checked, and zlib may not see a flip in its padding bits.
        if (Load(damaged, &dump)) {
            EXPECT_EQ(dump, m_expected) << "byte " << at;
        }
    }
}

}  // namespace
