/*
 * Compiles short EX texts held in memory and compares what the parser built, rendered back to
 * text, with an expected string. Dump and its helpers do the rendering recursively, so nested
 * tables and trees appear in full, while the error cases compare the first and last lines of the
 * log instead. Definitions live in a factory local to each test and are looked up by Shift-JIS
 * name, so literals are converted on the way in and results on the way out. The later tests fix
 * the handle numbering and take one sample from disk through includes, numeral check, defines and
 * parsing, in that order.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/token_list.h"
#include "data_files/tests/ex_test_support.h"
#include "platform/text/sjis.h"
#include "testing/temp_folder.h"

namespace {

using exfile::CDefineData;
using exfile::CDefineDataFactory;
using exfile::CFormatData;
using exfile::CTree;
using extest::Lines;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;

using extest::Compile;

// The f suffix keeps a float apart from an int in the expected strings: %g drops trailing zeros,
// so 5.0 would otherwise print as 5 just like the int. Six significant digits are kept, and the
// longest result fits the buffer easily.
std::string Float(float f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%gf", f);
    return buffer;
}

// The separator depends on whether out already holds text, not on the item's index, so a leading
// item described as empty text would leave no comma behind. F is deduced from the function passed
// in, so giving Dump, DumpFormat or DumpNode an overload would make the calls that pass it by name
// ambiguous.
template <typename T, typename F>
std::string Join(const std::vector<T>& items, F describe) {
    std::string out;
    for (const T& item : items)
        out += (out.empty() ? "" : ", ") + describe(item);
    return out;
}

// Declared ahead because DumpNode prints a node's value through Dump, while Dump prints a tree
// through DumpNode.
std::string Dump(const CDefineData* data);

std::string DumpFormat(const CFormatData& f) {
    // Type() is used directly as the index, so the order here has to follow the numeric values of
    // CFormatData's type enumerators, and a new type needs an entry or the read runs past the end.
    static const char* const kTypes[] = {"none", "int", "float", "string", "table"};
    std::string out = SjisToUtf8(f.GetName()) + ":" + kTypes[f.Type()];
    if (f.IsKey())
        out += ":key";
    // The default is read with the getter that matches the column's current type, which can differ
    // from the declared one: string s = ( 1 + 1 ) is expected as s:int=2, without quotes.
    if (f.HasInitial()) {
        out += "=";
        if (f.Type() == CFormatData::kInt)
            out += std::to_string(f.GetIntDefault());
        if (f.Type() == CFormatData::kFloat)
            out += Float(f.GetFloatDefault());
        if (f.Type() == CFormatData::kString)
            out += "\"" + SjisToUtf8(f.GetStringDefault()) + "\"";
    }
    // Nested columns recurse through Join, so pos ( int x, int y ) becomes pos:table(x:int,
    // y:int).
    if (f.Type() == CFormatData::kTable)
        out += "(" + Join(f.NestedFormats(), DumpFormat) + ")";
    return out;
}

std::string DumpNode(const CTree& node) {
    std::string out = SjisToUtf8(node.GetName());
    // A value is printed before the children, and a node with neither leaves just its name, as e
    // does in T{a=1, b{c=2, d="x"}, e}.
    if (node.Value())
        out += "=" + Dump(node.Value());
    // Children are held by unique_ptr while DumpNode takes a reference, so Join needs this adapter
    // and cannot be given DumpNode itself.
    auto child = [](const std::unique_ptr<CTree>& c) { return DumpNode(*c); };
    if (!node.Children().empty())
        out += "{" + Join(node.Children(), child) + "}";
    return out;
}

// A definition as text: 5, 2.5f, "a", [..], {formats | (row) ...}, T{a=1, b{..}}.
std::string Dump(const CDefineData* data) {
    // A null definition is turned into text instead of being dereferenced, so the comparison fails
    // with a readable difference.
    if (!data)
        return "missing";
    switch (data->Type()) {
        case CDefineData::kInt:
            return std::to_string(data->GetInt());
        case CDefineData::kFloat:
            return Float(data->GetFloat());
        case CDefineData::kString:
            return "\"" + SjisToUtf8(data->GetString()) + "\"";
        case CDefineData::kArray:
            return "[" + Join(data->Elements(), Dump) + "]";
        case CDefineData::kTable: {
            // The columns come first and the bar closes them. Each row brings its own leading
            // space, so a table without rows ends in "|}" with nothing between, as in {a:int |}.
            std::string out = "{" + Join(data->Formats(), DumpFormat) + " |";
            for (const CDefineData::Row& row : data->Rows())
                out += " (" + Join(row, Dump) + ")";
            return out + "}";
        }
        case CDefineData::kTree:
            // The root node carries the definition's own name, which is why a tree prints as
            // T{...} while the other kinds print without their name.
            return data->Tree() ? DumpNode(*data->Tree()) : "no tree";
        default:
            return "none";
    }
}

// One successful compilation: the EX text, the name to look up afterwards, and the definition in
// Dump's notation. The name may be a dotted path such as T.b.c, which reaches the value of a tree
// node.
struct ValueCase {
    const char* source;
    const char* name;
    const char* expected;
};

class ExParser : public testing::TestWithParam<ValueCase> {};

TEST_P(ExParser, Defines) {
    const ValueCase& c = GetParam();
    CDefineDataFactory factory;
    std::string log;
    // Fatal, because after a failed compilation the lookup below would add a second, misleading
    // failure. The log is shown since it holds the parser's reason.
    ASSERT_TRUE(Compile(c.source, factory, log)) << c.source << "\n" << SjisToUtf8(log);
    EXPECT_EQ(Dump(factory.Get(factory.Lookup(Utf8ToSjis(c.name)))), c.expected) << c.source;
    // Success alone is not enough: a report that does not fail the compilation, such as the one
    // for a key cell of another type, would be caught here.
    EXPECT_EQ(log, "");
}

// Conversions act on the finished operand and the sign comes last: - int 2.9 cuts 2.9 to 2 and
// then gives -2. Inside parentheses two ints divide as ints, so float ( 7 / 2 ) is 3f, while 7 /
// 2.0 is 3.5 and int makes it 3. Shift binds tighter than |, so 1 << 4 | 1 is 16 | 1 = 17.
INSTANTIATE_TEST_SUITE_P(
    ExParserValues, ExParser,
    testing::Values(ValueCase{"X = 5", "X", "5"}, ValueCase{"X = -5", "X", "-5"},
                    ValueCase{"X = +5", "X", "5"}, ValueCase{"X = float 5", "X", "5f"},
                    ValueCase{"X = int 2.9", "X", "2"}, ValueCase{"X = - int 2.9", "X", "-2"},
                    ValueCase{"X = 1.5", "X", "1.5f"}, ValueCase{"X = - 1.5", "X", "-1.5f"},
                    ValueCase{"X = \"abc\"", "X", "\"abc\""},
                    ValueCase{"X = \"日本\\n語\"", "X", "\"日本\n語\""},
                    ValueCase{"\"名前\" = 1", "名前", "1"}, ValueCase{"X = ( 1 << 4 | 1 )", "X", "17"},
                    ValueCase{"X = - ( 2 * 3 )", "X", "-6"}, ValueCase{"X = float ( 7 / 2 )", "X", "3f"},
                    ValueCase{"X = int ( 7 / 2.0 )", "X", "3"}, ValueCase{"X = - ( 7 / 2.0 )", "X", "-3.5f"},
                    ValueCase{"#define N = 4\nX = ( N * N )", "X", "16"},
                    ValueCase{"#EX #gamename G\nX = 1", "X", "1"},
                    // Line breaks mean nothing: two statements on a line, one over lines.
                    ValueCase{"A = 1 X\n=\n2", "X", "2"}));

// Each element keeps its own type and may carry its own sign and conversion, so one array can mix
// ints, floats and strings. A comma before the closing bracket is accepted and adds no visible
// element, though FollowSourceOrder shows that it still uses up a handle.
INSTANTIATE_TEST_SUITE_P(
    ExParserArrays, ExParser,
    testing::Values(ValueCase{"X = [ 1, 2.5, \"a\", ( 2 * 3 ) ]", "X", "[1, 2.5f, \"a\", 6]"},
                    ValueCase{"X = [ 1, ]", "X", "[1]"}, ValueCase{"X = [ int 1.5 ]", "X", "[1]"},
                    ValueCase{"X = [ float 1 ]", "X", "[1f]"},
                    ValueCase{"X = [ -1, + 2, - float ( 3 ) ]", "X", "[-1, 2, -3f]"}));

// An empty cell takes its column's default: 1, , , ; becomes (1, "none", 1f, 16). A row counts
// once its semicolon is reached, so the unfinished 3, before the closing brace is dropped.
// Conversions happen before the column's type is applied, so int 2.5 in a float column is cut to 2
// and stored as 2f. Repeated float keys are accepted, unlike the int and string keys in
// ExParserErrorsTables.
INSTANTIATE_TEST_SUITE_P(
    ExParserTables, ExParser,
    testing::Values(
        ValueCase{"T ( key int id, string name = \"none\", float rate = 1.0, int n = ( 2 * 8 ) )\n"
                  "{ 1, , , ; 2, \"two\", 2.5, -3 ; }",
                  "T",
                  "{id:int:key, name:string=\"none\", rate:float=1f, n:int=16 | (1, \"none\", 1f, 16) "
                  "(2, \"two\", 2.5f, -3)}"},
        ValueCase{"T ( int a, int b = 5 ) { 1, ; 2, 3 ; }", "T", "{a:int, b:int=5 | (1, 5) (2, 3)}"},
        ValueCase{"T ( int a, int b ) { 1, 2 ; 3, }", "T", "{a:int, b:int | (1, 2)}"},
        ValueCase{"T ( float f ) { 1.0 ; ( 1 ) ; int 2.5 ; }", "T", "{f:float | (1f) (1f) (2f)}"},
        ValueCase{"T ( int i ) { - 2 ; float 3 ; ( 7 / 2.0 ) ; }", "T", "{i:int | (-2) (3) (3)}"},
        ValueCase{"T ( float a = int 2.5, float b = - 1.5 ) { , ; }", "T",
                  "{a:float=2f, b:float=-1.5f | (2f, -1.5f)}"},
        // A string column with an expression: the column and the cell take its type.
        ValueCase{"T ( string s = ( 1 + 1 ), string t ) { , ( 1 + 1 ) ; }", "T",
                  "{s:int=2, t:string | (2, 2)}"},
        ValueCase{"T ( int a, pos ( int x, int y ) ) { 1, { 2, 3 ; 4, 5 ; } ; }", "T",
                  "{a:int, pos:table(x:int, y:int) | (1, {x:int, y:int | (2, 3) (4, 5)})}"},
        ValueCase{"T ( key float k ) { 1.0 ; 1.0 ; }", "T", "{k:float:key | (1f) (1f)}"},
        ValueCase{"T ( key int id, s ( key int k ) ) { 1, { 1 ; 2 ; } ; 2, { 1 ; } ; }", "T",
                  "{id:int:key, s:table(k:int:key) | (1, {k:int:key | (1) (2)}) (2, {k:int:key | (1)})}"},
        // A table of one row skips the key check, its nested tables included.
        ValueCase{"T ( s ( key int k ) ) { { 1 ; 1 ; } ; }", "T",
                  "{s:table(k:int:key) | ({k:int:key | (1) (1)})}"},
        // Without a data block the table has no rows and the next statement follows.
        ValueCase{"T ( int a ) X = 1", "T", "{a:int |}"}, ValueCase{"T ( int a ) X = 1", "X", "1"}));

// The number of stars gives the depth, so ** c after * b becomes a child of b, and the next single
// star returns to the first level. A name that follows without a star ends the tree and starts a
// new statement: in T * a X = 1 the node a has no value and X is a definition of its own.
INSTANTIATE_TEST_SUITE_P(
    ExParserTrees, ExParser,
    testing::Values(ValueCase{"T * a = 1 * b ** c = 2 ** d = \"x\" * e", "T", "T{a=1, b{c=2, d=\"x\"}, e}"},
                    ValueCase{"T * a = 1 * b ** c = 2 ** d = \"x\" * e", "T.b.c", "2"},
                    ValueCase{"T * a = 1 * b ** c = 2 ** d = \"x\" * e", "T.b.d", "\"x\""},
                    ValueCase{"T\n* a\n** b\n*** c = [ 1, 2 ]\n* d", "T", "T{a{b{c=[1, 2]}}, d}"},
                    ValueCase{"T * \"項目\" = 1", "T.項目", "1"}, ValueCase{"T * a X = 1", "X", "1"},
                    ValueCase{"T * a = 1 X = 2", "X", "2"}, ValueCase{"T * a X = 1", "T", "T{a}"}));

// A failing text with two lines of its log. Lines between them are not compared, and a failure
// reported once has the same text in both.
struct ErrorCase {
    const char* source;
    const char* first;  // the innermost report
    const char* last;   // the statement's report
};

class ExParserErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ExParserErrors, Report) {
    const ErrorCase& c = GetParam();
    CDefineDataFactory factory;
    std::string log;
    // Not fatal, so when a text unexpectedly compiles, the checks on the log still run and show
    // what was reported.
    EXPECT_FALSE(Compile(c.source, factory, log)) << c.source;
    const std::vector<std::string> lines = Lines(log);
    // front() and back() are undefined on an empty vector, so the test has to stop here when
    // nothing was logged.
    ASSERT_FALSE(lines.empty()) << c.source;
    EXPECT_EQ(lines.front(), c.first) << c.source;
    EXPECT_EQ(lines.back(), c.last) << c.source;
}

#define LOC(line, name, type) "　【Line：" #line "】【Name：" name "】【Type：TOKEN_" #type "】"

INSTANTIATE_TEST_SUITE_P(
    ExParserErrorsStatements, ExParserErrors,
    testing::Values(
        ErrorCase{"X = 5 ;", "定義データは 必ず定義名から記述してください" LOC(1, ";", SEMICOLON),
                  "定義データは 必ず定義名から記述してください" LOC(1, ";", SEMICOLON)},
        // Only the parenthesised part is the value.
        ErrorCase{"X = ( 1 + 2 ) * 3", "定義データは 必ず定義名から記述してください" LOC(1, "*", ASTERISK),
                  "定義データは 必ず定義名から記述してください" LOC(1, "*", ASTERISK)},
        ErrorCase{"#define N = 5\nN = 3", "定義データは 必ず定義名から記述してください" LOC(2, "5", NUMERAL),
                  "定義データは 必ず定義名から記述してください" LOC(2, "5", NUMERAL)},
        ErrorCase{"\"a.b\" = 1", "定義名にはドット【.】を含めないでください" LOC(1, "a.b", STRING),
                  "定義名にはドット【.】を含めないでください" LOC(1, "a.b", STRING)},
        ErrorCase{"X\n", "定義名の後は【=】【(】【*】のみ有効です" LOC(2, "#EOF", SYSTEM),
                  "定義名の後は【=】【(】【*】のみ有効です" LOC(2, "#EOF", SYSTEM)},
        ErrorCase{"X = - \"abc\"", "定義の右辺が不正です" LOC(1, "abc", STRING),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = int [ 1 ]", "定義の右辺が不正です" LOC(1, "[", BLOCK_ARRAY_S),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = string 5", "【string】【key】への明示的型変換は行えません" LOC(1, "string", DATATYPE),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = ( 1 + 2", "式の構文が正しくありません" LOC(1, "(", BLOCK_DEFINE_S),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = ( x.y )", "式の作成に失敗しました" LOC(1, ")", BLOCK_DEFINE_E),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X =\n( 5 / 0\n)", "式の計算に失敗しました" LOC(3, ")", BLOCK_DEFINE_E),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = [ ]", "配列にデータが記入されていません" LOC(1, "[", BLOCK_ARRAY_S),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = [ [ 1 ] ]", "配列にデータが記入されていません" LOC(1, "[", BLOCK_ARRAY_S),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = [ 1 2 ]", "配列定義の最後は]で終わらせてください" LOC(1, "[", BLOCK_ARRAY_S),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = [ ( 1", "式の構文が正しくありません", "定義の解析に失敗しました" LOC(1, "=", EQUAL)},
        ErrorCase{"X = [ key 1 ]", "【string】【key】への明示的型変換は行えません" LOC(1, "key", DATATYPE),
                  "定義の解析に失敗しました" LOC(1, "=", EQUAL)}));

// A plain literal has to match its column: 1 is refused for a float both as a default and as a
// cell, although ( 1 ) and int 2.5 are converted in ExParserTables. The closing report tells the
// stages apart. Syntax and type errors end in the general table report, whereas repeated keys, a
// second key column and a format mismatch have reports of their own. The nested key case needs its
// second outer row, since a table of one row skips the key check.
INSTANTIATE_TEST_SUITE_P(
    ExParserErrorsTables, ExParserErrors,
    testing::Values(
        ErrorCase{"T ( float f = 1 )", "【int】【float】への型変換が行えませんでした" LOC(1, "1", NUMERAL),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int i = 1.5 )", "【int】【float】への型変換が行えませんでした" LOC(1, "1.5", NUMERAL),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( key int id = 3 )", "キーに初期値を与えることはできません" LOC(1, "=", EQUAL),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( ) { }", "フォーマットの宣言が不正です" LOC(1, ")", BLOCK_DEFINE_E),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a, )", "フォーマットの宣言が不正です" LOC(1, ")", BLOCK_DEFINE_E),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a x )", "フォーマットの宣言が不正です" LOC(1, "x", DATANAME),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int 5 )", "フォーマット名がありませんでした" LOC(1, "5", NUMERAL),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( p int )", "フォーマットの宣言が不正です" LOC(1, "int", DATATYPE),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( p ( ) )", "フォーマットの宣言が不正です" LOC(1, ")", BLOCK_DEFINE_E),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a = \"s\" )", "stringにstring以外の型を代入しようとしています" LOC(1, "s", STRING),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a = x )", "初期値は【数値】【文字列】【式】のみ有効です" LOC(1, "x", DATANAME),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a = 1 x )",
                  "フォーマット定義の構文が正しくありません【,】【)】のみ有効です" LOC(1, "x", DATANAME),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a ) { 1 }", "２次元配列の構文が正しくありません" LOC(1, "}", BLOCK_DATA_E),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a ) { }", "２次元配列のデータがありませんでした" LOC(1, "}", BLOCK_DATA_E),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a ) { ; }", "２次元配列のデータがありませんでした" LOC(1, ";", SEMICOLON),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( float f ) { 1 ; }",
                  "【int】【float】への型変換が行えませんでした" LOC(1, "1", NUMERAL),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a ) { \"s\" ; }",
                  "stringにstring以外の型を代入しようとしています" LOC(1, "s", STRING),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a ) { { 1 ; } ; }",
                  "フォーマットとデータの内容に矛盾があります" LOC(1, "{", BLOCK_DATA_S),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( p ( int x ) ) { { } ; }",
                  "２次元配列のデータがありませんでした" LOC(1, "}", BLOCK_DATA_E),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a ) { x ; }", "２次元配列のデータとして扱えない型です" LOC(1, "x", DATANAME),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( int a, int b ) { 1 ; 2 ; }",
                  "２次元配列の構文が正しくありません" LOC(1, ";", SEMICOLON),
                  "２次元配列定義の解析に失敗しました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( key int id, string name ) { 1, \"one\" ; 2, \"two\" ; 1, \"x\" ; }",
                  "２次元配列のキーデータに重複がありました【1】",
                  "２次元配列定義のキーに重複がありました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( key string k ) { \"a\" ; \"b\" ; \"a\" ; }",
                  "２次元配列のキーデータに重複がありました【a】",
                  "２次元配列定義のキーに重複がありました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( key int a, key int b ) { 1, 2 ; 3, 4 ; }",
                  "フォーマットに２つ以上のkey修飾子が存在します【a】【b】",
                  "２次元配列定義のキーに重複がありました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( s ( key int k ) ) { { 1 ; 1 ; } ; { 2 ; } ; }",
                  "２次元配列のキーデータに重複がありました【1】",
                  "２次元配列定義のキーに重複がありました" LOC(1, "(", BLOCK_DEFINE_S)},
        ErrorCase{"T ( p ( int x ) ) { ( 1 ) ; }", "多次元配列のフォーマットに矛盾が発生しました",
                  "２次元配列定義のフォーマットに不正がありました" LOC(1, "(", BLOCK_DEFINE_S)}));

// A node may lie at most one level below the one before it, and a node with a value cannot take
// children. Stars add up across spaces, so T * * already counts as two levels and is refused for
// its depth, while T * is refused for the missing name.
INSTANTIATE_TEST_SUITE_P(
    ExParserErrorsTrees, ExParserErrors,
    testing::Values(
        ErrorCase{"T ** a", "ツリー定義は一度に２階層以上深く設定できません" LOC(1, "a", DATANAME),
                  "ツリー定義の解析に失敗しました" LOC(1, "*", ASTERISK)},
        ErrorCase{"T * a = 1 ** b",
                  "ツリー定義のノードは定義データを宣言することができません" LOC(1, "b", DATANAME),
                  "ツリー定義の解析に失敗しました" LOC(1, "*", ASTERISK)},
        ErrorCase{"T *", "ツリー定義のノードは 必ず【定義名】【文字列】にしてください" LOC(1, "#EOF", SYSTEM),
                  "ツリー定義の解析に失敗しました" LOC(1, "*", ASTERISK)},
        ErrorCase{"T * *", "ツリー定義は一度に２階層以上深く設定できません" LOC(1, "#EOF", SYSTEM),
                  "ツリー定義の解析に失敗しました" LOC(1, "*", ASTERISK)},
        ErrorCase{"T * a = ;", "定義の右辺が不正です" LOC(1, ";", SEMICOLON),
                  "ツリー定義の解析に失敗しました" LOC(1, "*", ASTERISK)}));

// Compares the whole log, including the middle line that ErrorCase leaves out: the expression
// fails first, then the right-hand side that contains it, then the tree statement.
TEST(ExParserLog, FailuresAreReportedByEveryLevel) {
    CDefineDataFactory factory;
    std::string log;
    EXPECT_FALSE(Compile("T * a = ( 1 / 0 )", factory, log));
    const std::vector<std::string> expected = {
        "式の計算に失敗しました" LOC(1, ")", BLOCK_DEFINE_E),
        "右辺の取得に失敗しました" LOC(1, "=", EQUAL),
        "ツリー定義の解析に失敗しました" LOC(1, "*", ASTERISK),
    };
    EXPECT_EQ(Lines(log), expected);
}

#undef LOC

// A key cell of another type is reported but does not fail the table.
TEST(ExParserLog, KeyCellOfAnotherTypeIsOnlyReported) {
    CDefineDataFactory factory;
    std::string log;
    // The parenthesised 1 stays an int in a string column, which is how this key cell comes to
    // have another type. A true result therefore does not imply an empty log.
    EXPECT_TRUE(Compile("T ( key string k ) { ( 1 ) ; \"a\" ; }", factory, log));
    EXPECT_EQ(Lines(log), std::vector<std::string>{"２次元配列のキーの型と要素の型が一致していません【】"});
}

// Definitions are created in the order the parser meets them: the statement
// first, then its parts, each when its position is reached.
TEST(ExParserHandles, FollowSourceOrder) {
    // Handles count from 1. Columns use none, so T is 5 and its only cell 6, and the root node of
    // R shares the handle of its statement, which leaves 8 for the value of x.
    CDefineDataFactory factory;
    std::string log;
    ASSERT_TRUE(Compile("A = [ 1, 2, ] T ( int a ) { 1 ; } R * x = 3", factory, log));
    EXPECT_EQ(factory.Lookup("A"), 1);  // elements 2, 3 and the untyped one for "]"
    EXPECT_EQ(factory.Get(4)->Type(), CDefineData::kNone);
    EXPECT_EQ(factory.Lookup("T"), 5);  // cell 6
    EXPECT_EQ(factory.Lookup("R"), 7);
    EXPECT_EQ(factory.Lookup("R.x"), 8);
    EXPECT_EQ(factory.Size(), 8);
    // Just the statement's own definition is top level. R.x can be looked up by name and still is
    // not, so being named and being top level are separate things.
    EXPECT_TRUE(factory.Get(1)->IsTopLevel());
    EXPECT_FALSE(factory.Get(2)->IsTopLevel());
    EXPECT_FALSE(factory.Get(8)->IsTopLevel());
}

// Nothing is rolled back on failure, so A stays usable. The count of 4 is A, B, the element 1, and
// the element whose expression failed; parsing then stops before C.
TEST(ExParserHandles, FailedStatementKeepsWhatItCreated) {
    CDefineDataFactory factory;
    std::string log;
    EXPECT_FALSE(Compile("A = 1 B = [ 1, ( 1 / 0 ) ] C = 3", factory, log));
    EXPECT_EQ(factory.Lookup("A"), 1);
    EXPECT_EQ(factory.Lookup("B"), 0);  // never named
    EXPECT_EQ(factory.Lookup("C"), 0);  // never reached
    EXPECT_EQ(factory.Size(), 4);
}

// A source file as a game writes one: comments, an include with a define,
// Japanese names, and characters whose second byte is a backslash (ソ, 表).
TEST(ExSample, SourceFileCompiles) {
    const testsupport::TempFolder folder("ex_sample");
    ASSERT_TRUE(folder.Ok());
    // The source asks for 定数.txt but the file is stored as 定数.inc: the extension written in an
    // #include is replaced by .inc.
    ASSERT_TRUE(folder.Write("定数.inc", Utf8ToSjis("// 画面\n#define 幅 = 640\n")));
    ASSERT_TRUE(folder.Write(
        "main.txtex",
        Utf8ToSjis("// 全体の設定\r\n"
                   "#EX\r\n"
                   "#include \"定数.txt\"\r\n"
                   "Ｅ＿タイトル = \"ソフト表示\"  // 題名\r\n"
                   "画面幅 = ( 幅 * 2 )\r\n"
                   "色 = [ ( 1 << 4 | 1 ), -2, 0.5, \"赤\" ]\r\n"
                   "キャラ ( key int id, string 名前, float 速さ = 1.5, 位置 ( int x, int y ) )\r\n"
                   "{\r\n"
                   "    1, \"ソーマ\", , { 0, 0 ; } ;\r\n"
                   "    2, \"表\", 2.0, { 1, 2 ; 3, 4 ; } ;\r\n"
                   "}\r\n"
                   "メニュー\r\n"
                   "* ファイル\r\n"
                   "** 開く = 1\r\n"
                   "** 保存 = 幅\r\n"
                   "* 表示 = \"end\"\r\n")));

    // Declared before the list because the list and the parser report through its address.
    std::string log;
    exfile::CTokenList list(&log);
    std::vector<std::string> included;
    ASSERT_TRUE(list.Load(folder.System("main.txtex")));
    // Includes have to be expanded before the other passes, so that the numerals of the included
    // file are checked and its define of 幅 is known when names are replaced. Without that define,
    // 幅 would reach the parser as a plain name.
    ASSERT_TRUE(list.ExpandIncludes(included));
    ASSERT_TRUE(list.CheckNumerals());
    ASSERT_TRUE(list.ApplyDefines());
    CDefineDataFactory factory;
    ASSERT_TRUE(exfile::CAnalyseFile(&log).Parse(list, factory)) << SjisToUtf8(log);
    // Here false is the good result, unlike for the passes above.
    EXPECT_FALSE(factory.CheckDuplicates());
    EXPECT_EQ(log, "");

    const auto dump = [&](const char* name) { return Dump(factory.Get(factory.Lookup(Utf8ToSjis(name)))); };
    EXPECT_EQ(dump("Ｅ＿タイトル"), "\"ソフト表示\"");
    // 幅 is 640 from the include, so 640 * 2 gives 1280.
    EXPECT_EQ(dump("画面幅"), "1280");
    EXPECT_EQ(dump("色"), "[17, -2, 0.5f, \"赤\"]");
    // The first row leaves 速さ empty and gets the default 1.5f. Each 位置 cell is a table of its own
    // that repeats its columns.
    EXPECT_EQ(
        dump("キャラ"),
        "{id:int:key, 名前:string, 速さ:float=1.5f, 位置:table(x:int, y:int) | "
        "(1, \"ソーマ\", 1.5f, {x:int, y:int | (0, 0)}) (2, \"表\", 2f, {x:int, y:int | (1, 2) (3, 4)})}");
    EXPECT_EQ(dump("メニュー"), "メニュー{ファイル{開く=1, 保存=640}, 表示=\"end\"}");
    EXPECT_EQ(dump("メニュー.ファイル.保存"), "640");
    // The result is a row index counted from 0, not a handle: key 2 stands in the second row,
    // hence 1.
    EXPECT_EQ(factory.Get(factory.Lookup(Utf8ToSjis("キャラ")))->FindRowByIntKey(2), 1);
}

}  // namespace
