/*
 * Checks the process-wide main EX file, which puts an optional overlay of EX sources in front of a
 * compiled main store. Names are looked up in the overlay first; its handles are returned with
 * kHandleOffset added, so that a later query can tell from the number which store to ask. The
 * first tests cover the object's lifetime, start-up, routing and reloading. The others go through
 * HLLDispatch, where each argument and the result is one cell and out arguments are addresses.
 * SetUp makes the object and redirects the base folder, and TearDown undoes both.
 */
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/files/file_path.h"
#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "foundation/contracts/main_system_services.h"
#include "testing/ex_compiled_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace {

using common::CStringWrapper;
using kolm3vm::HLLCell;
using mainex::CMainEXFile;
using platform::text::SjisToUtf8;
using platform::text::Utf8ToSjis;

// Handles above this value belong to the overlay, those below it to the main store.
constexpr int kOffset = CMainEXFile::kHandleOffset;

// The order matters: definitions get their handles in turn, and the dispatch cases expect OnlyMain
// as 2 and F as 3. New entries in front of them would shift those numbers.
const char* const kMainSource = R"(X = 1
OnlyMain = 5
F = 1.5
Title = "題名"
Arr = [ 10, 2.5, "m" ]
Shop ( key int id, string name, float price ) { 1, "apple", 0.5 ; 2, "pear", 1.25 ; }
Codes ( key string code, int n ) { "x", 7 ; }
menu * a = 1 * b ** c = 2
)";

// X is defined here as well, with another value, so a test can tell which store answered. It
// stands first because tests expect it at kOffset + 1. The tree has a different name from the main
// one, so that both can be queried.
const char* const kOverlaySource = R"(X = 2
T ( key int id, string s ) { 1, "over" ; 2, "two" ; }
menu2 * c = 3 * d = 4
)";

// A game folder with a compiled main EX file and EX sources, and the
// process-wide main EX file made afresh.
class MainEx : public testing::Test {
protected:
    // Saves the base folder before replacing it, because that setting is shared by the whole
    // process. The files are written before the object is made, but nothing is loaded yet; each
    // test chooses its own way of loading.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_savedBase = filesystem::GetBaseFolderPath();
        filesystem::SetBaseFolderPath(m_folder.SystemFolder());
        WriteCompiled("game.ex", kMainSource);
        WriteSource("Data/EX/over.txtex", kOverlaySource);
        ASSERT_TRUE(mainex::Create());
        m_ex = mainex::GetMainEXFile();
        ASSERT_NE(m_ex, nullptr);
    }
    void TearDown() override {
        mainex::Destroy();
        filesystem::SetBaseFolderPath(m_savedBase);
    }

    void WriteCompiled(const std::string& name, const std::string& utf8) {
        testsupport::CEXCompiledWriter writer;
        ASSERT_TRUE(writer.AddSource(Utf8ToSjis(utf8)));
        ASSERT_TRUE(writer.Save(m_folder.Host(name)));
    }
    void WriteSource(const std::string& name, const std::string& utf8) {
        ASSERT_TRUE(m_folder.Write(name, Utf8ToSjis(utf8)));
    }
    // The path names game.jab although SetUp wrote game.ex: Load swaps the extension to find the
    // compiled file, as start-up does with the code name.
    bool LoadDebug(bool debug) {
        const std::string compiled = m_folder.System("game.jab");
        const std::string folder = m_folder.System("Data\\EX");
        return m_ex->Load(debug, compiled.c_str(), folder.c_str());
    }
    int H(const std::string& utf8) {
        CStringWrapper name(Utf8ToSjis(utf8));
        return m_ex->GetIndex(&name);
    }
    // The wrapper starts with a known text, so "untouched" in the result means that GetString
    // wrote nothing.
    std::string Text(int handle) {
        CStringWrapper out("untouched");
        m_ex->GetString(handle, &out);
        return SjisToUtf8(out.Str());
    }

    testsupport::TempFolder m_folder{"mainex"};
    std::string m_savedBase;
    // Borrowed from GetMainEXFile without a reference of its own. It must not be used after
    // mainex::Destroy, unless a test holds a reference from QueryInterface.
    CMainEXFile* m_ex = nullptr;
    platform::dialog::CBoxRecorder m_recorder;
};

// QueryInterface adds a reference for the caller, while the process holds one of its own. Release
// returns the count that is left, so the numbers 1 and 0 show who still owns the object.
TEST_F(MainEx, HandedOutWithAReferenceUnderItsId) {
    IEXFile* ex = mainex::QueryInterface(mainex::kIID_MainEXFile);
    ASSERT_EQ(ex, m_ex);
    EXPECT_EQ(ex->Release(), 1);  // the caller's reference; the process keeps its own
    EXPECT_EQ(mainex::QueryInterface(mainsystem::kIID_IKolm0Ini2), nullptr);
    // A caller's reference keeps the object past the tear-down.
    ex = mainex::QueryInterface(mainex::kIID_MainEXFile);
    mainex::Destroy();
    EXPECT_EQ(mainex::QueryInterface(mainex::kIID_MainEXFile), nullptr);
    // The object still answers after the tear-down, as the reference taken above keeps it alive. A
    // null name gives 0.
    EXPECT_EQ(ex->GetIndex(nullptr), 0);
    // This was the last reference, so m_ex is no longer valid and the test goes on with
    // GetMainEXFile.
    EXPECT_EQ(ex->Release(), 0);
    // Create replaces the object.
    ASSERT_TRUE(mainex::Create());
    EXPECT_NE(mainex::GetMainEXFile(), nullptr);
}

// Start-up takes the code name "game.jab" from the main system and loads game.ex from the base
// folder. The overlay source is present on disk as well, so X giving 1 rather than 2 shows that it
// was left alone.
TEST_F(MainEx, StartUpLoadsTheFileNamedAfterTheCodeName) {
    testsupport::CTestMainSystem system;
    system.m_codeName = "game.jab";
    ASSERT_TRUE(mainex::LoadMainEX(&system));
    IEXFile* ex = mainex::QueryInterface(mainex::kIID_MainEXFile);
    ASSERT_NE(ex, nullptr);
    CStringWrapper name("OnlyMain");
    const int handle = ex->GetIndex(&name);
    EXPECT_GT(handle, 0);
    EXPECT_LT(handle, kOffset);
    EXPECT_EQ(ex->GetInt(handle), 5);
    // Outside debug mode the sources are not read.
    EXPECT_LT(H("X"), kOffset);
    EXPECT_EQ(m_ex->GetInt(H("X")), 1);
    ex->Release();

    // A base folder with its backslash gives the same path.
    filesystem::SetBaseFolderPath(m_folder.System());
    EXPECT_TRUE(mainex::LoadMainEX(&system));
    EXPECT_EQ(m_ex->GetInt(H("OnlyMain")), 5);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// Tells a missing file, which is fine, from a damaged one, which fails. Start-up also fails
// without the ini service, without a main system and without the main EX object.
TEST_F(MainEx, StartUpFailures) {
    testsupport::CTestMainSystem system;
    system.m_codeName = "other.jab";  // no such file: an empty store, no error
    EXPECT_TRUE(mainex::LoadMainEX(&system));
    EXPECT_EQ(H("OnlyMain"), 0);

    WriteSource("broken.ex", "not compiled");
    system.m_codeName = "broken.jab";
    EXPECT_FALSE(mainex::LoadMainEX(&system));
    // One box comes from the reader and one from the store that names the file.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 2u);

    system.m_codeName = "game.jab";
    system.m_missing.push_back(mainsystem::kIID_IKolm0Ini2);
    EXPECT_FALSE(mainex::LoadMainEX(&system));
    EXPECT_FALSE(mainex::LoadMainEX(nullptr));
    // Makes the service available again, so that the last failure can be due to the destroyed
    // object alone.
    system.m_missing.clear();
    mainex::Destroy();
    EXPECT_FALSE(mainex::LoadMainEX(&system));
}

// Follows one kind of query after another to the right store. Results that are handles are shifted
// too, so a cell of the overlay table T can be passed straight back to GetString.
TEST_F(MainEx, OverlayAnswersFirstInDebugMode) {
    ASSERT_TRUE(LoadDebug(true));
    const int x = H("X");
    // X is handle 1 inside the overlay, and the caller sees it with the offset added.
    EXPECT_EQ(x, kOffset + 1);
    EXPECT_EQ(m_ex->GetInt(x), 2);
    EXPECT_EQ(m_ex->GetType(x), 1);
    const int onlyMain = H("OnlyMain");
    EXPECT_LT(onlyMain, kOffset);
    EXPECT_EQ(m_ex->GetInt(onlyMain), 5);

    const int t = H("T");
    EXPECT_GT(t, kOffset);
    EXPECT_EQ(m_ex->GetTableRowNumof(t), 2);
    const int cell = m_ex->GetTableCellIndex(t, 1, 1);
    EXPECT_GT(cell, kOffset);
    EXPECT_EQ(Text(cell), "two");
    CStringWrapper s("s");
    // The key 1 selects row 0 and the name s selects column 1, so both calls have to give the same
    // cell.
    EXPECT_EQ(m_ex->GetTableCellIndexByIntKey(t, 1, &s), m_ex->GetTableCellIndex(t, 0, 1));
    // Adding the offset to a 0 as well would turn "not found" into a number that looks like an
    // overlay handle.
    EXPECT_EQ(m_ex->GetTableCellIndex(t, 5, 0), 0);  // a missing overlay cell stays 0
    EXPECT_EQ(m_ex->FindTableRowByIntKey(t, 2), 1);
    EXPECT_EQ(m_ex->GetArrayElementIndex(t, 0), 0);
    const int arr = H("Arr");
    EXPECT_LT(m_ex->GetArrayElementIndex(arr, 2), kOffset);
    EXPECT_EQ(m_ex->GetArrayInt(arr, 0), 10);
    EXPECT_FALSE(m_ex->IsValid(kOffset + 9999));
    EXPECT_FALSE(m_ex->IsValid(kOffset));  // overlay handle 0

    // Trees: the overlay's answer when it has one, else the main store's.
    CStringWrapper menu("menu"), menu2("menu2");
    EXPECT_EQ(m_ex->GetTreeLeafNumof(&menu2), 2);
    EXPECT_EQ(m_ex->GetTreeLeafNumof(&menu), 1);
    EXPECT_EQ(m_ex->GetTreeBranchNumof(&menu), 1);
    CStringWrapper name;
    EXPECT_TRUE(m_ex->GetTreeBranchName(&menu, 0, &name));
    EXPECT_EQ(name.Str(), "b");
    EXPECT_TRUE(m_ex->GetTreeLeafName(&menu2, 1, &name));
    EXPECT_EQ(name.Str(), "d");
    // menu has a single leaf, a, as b is a branch, so leaf index 1 is out of range.
    EXPECT_FALSE(m_ex->GetTreeLeafName(&menu, 1, &name));
}

// Outside debug mode there is no overlay, so X is plain handle 1 with the main value. A shifted
// handle is then invalid and reads as 0.
TEST_F(MainEx, WithoutOverlayEveryHandleGoesToTheMainStore) {
    ASSERT_TRUE(LoadDebug(false));
    const int x = H("X");
    EXPECT_EQ(x, 1);
    EXPECT_EQ(m_ex->GetInt(x), 1);
    EXPECT_FALSE(m_ex->IsValid(kOffset + x));
    EXPECT_EQ(m_ex->GetInt(kOffset + x), 0);
    EXPECT_EQ(H("T"), 0);
}

TEST_F(MainEx, LoadAndReload) {
    // Before any load every query fails; -1 for the row searches.
    EXPECT_EQ(H("X"), 0);
    // Row searches answer -1 because 0 is a valid row.
    EXPECT_EQ(m_ex->FindTableRowByIntKey(1, 1), -1);
    EXPECT_EQ(Text(1), "untouched");
    EXPECT_FALSE(m_ex->Load(true, nullptr, "x"));
    EXPECT_FALSE(m_ex->Load(true, "x", nullptr));
    // The fills of a single store are no part of the main file.
    EXPECT_TRUE(m_ex->Load("anything"));
    EXPECT_TRUE(m_ex->CompileFolder("anything"));
    EXPECT_TRUE(m_ex->CompileFile("anything"));
    // These calls report success but load nothing, which the lookup of X on the next line
    // confirms.
    EXPECT_TRUE(m_ex->CompileMemory("X = 3", 5));
    EXPECT_EQ(H("X"), 0);

    ASSERT_TRUE(LoadDebug(true));
    // Rewrites both files after the load, so the new values can only come from Reload reading them
    // again. X is now missing from the main file and is answered by the overlay.
    WriteCompiled("game.ex", "OnlyMain = 6");
    WriteSource("Data/EX/over.txtex", "X = 3");
    EXPECT_TRUE(m_ex->Reload());
    EXPECT_EQ(m_ex->GetInt(H("OnlyMain")), 6);
    EXPECT_EQ(m_ex->GetInt(H("X")), 3);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());

    // A store that fails to reload is reported after its own boxes; Reload still succeeds.
    WriteSource("game.ex", "damaged");
    WriteSource("Data/EX/over.txtex", "X = ");
    EXPECT_TRUE(m_ex->Reload());
    const std::vector<std::string> boxes = m_recorder.RecordedTexts();
    // The compiled file gives two boxes, from the reader and from its store, followed by the
    // report at index 2. The source gives one box with its log, followed by the report at index 4.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[2], "外部定義ファイル【Data\\Define】の解析に失敗しました。");
    EXPECT_EQ(boxes[4], "外部定義ファイル【Data\\Define】の解析に失敗しました。");

    // A failing source compile fails a debug-mode load.
    WriteCompiled("game.ex", "OnlyMain = 7");
    // The overlay source is still the broken one from above. The main store is loaded all the
    // same, so OnlyMain already has its new value when Load returns false.
    EXPECT_FALSE(LoadDebug(true));
    EXPECT_EQ(m_ex->GetInt(H("OnlyMain")), 7);
}

// One argument of a library call, as the virtual machine passes it.
struct Arg {
    enum Kind { kInt, kText, kHandle, kOutInt, kOutFloat, kOutText, kNull } kind;
    int value = 0;
    const char* text = "";
};
Arg I(int value) {
    return {Arg::kInt, value};
}
Arg T(const char* text) {
    return {Arg::kText, 0, text};
}
// The handle of a name, as the script got it before.
Arg Hd(const char* name, int plus = 0) {
    // Stores the name because the parameter lists are built before any store is loaded. The test
    // body looks the handle up once SetUp is done.
    return {Arg::kHandle, plus, name};
}
const Arg kOutInt{Arg::kOutInt};
const Arg kOutFloat{Arg::kOutFloat};
const Arg kOutText{Arg::kOutText};
const Arg kNull{Arg::kNull};

// One call by number. The last field is "i=", "f=" or "s=" followed by what the out argument
// holds, and stays empty if the call has none.
struct DispatchCase {
    int op;
    std::vector<Arg> args;
    int result;
    std::string out;  // what the out argument holds afterwards
};

// Calls "MainEXFile" the way the virtual machine does: one cell per
// argument, out ints and floats as addresses of 32-bit slots, strings as
// IString views, a result cell holding garbage before the call.
class MainExDispatch : public MainEx, public testing::WithParamInterface<DispatchCase> {
protected:
    // Loads in debug mode, so the cases can use names from the overlay and from the main store.
    void SetUp() override {
        MainEx::SetUp();
        ASSERT_TRUE(LoadDebug(true));
    }
};

// Fills the cells that nobody has set. If a call does not write its result, or reads more
// arguments than it was given, this value gets into the comparison.
constexpr HLLCell kUnwrittenCell = static_cast<HLLCell>(0xDEADBEEFu);

// Turns the argument descriptions into cells, makes the call and compares the result and the out
// argument. The out slots start at -77 and "untouched", so a refused read can be told from one
// that wrote 0.
TEST_P(MainExDispatch, AnswersThroughTheCells) {
    const DispatchCase& c = GetParam();
    HLLCell block[26];
    std::fill(std::begin(block), std::end(block), kUnwrittenCell);
    // A deque keeps its elements in place when more are added at the end. The cells hold addresses
    // of these wrappers, which a growing vector would invalidate.
    std::deque<CStringWrapper> texts;
    std::int32_t outInt = -77;
    float outFloat = -77.0f;
    CStringWrapper outText("untouched");
    std::string out;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        const Arg& a = c.args[i];
        switch (a.kind) {
            case Arg::kInt:
                // Goes through an unsigned 32-bit value so that a negative number fills only the
                // low half of a wider cell instead of being sign-extended.
                block[i] = static_cast<HLLCell>(static_cast<std::uint32_t>(a.value));
                break;
            case Arg::kText:
                texts.emplace_back(Utf8ToSjis(a.text));
                block[i] = reinterpret_cast<HLLCell>(&texts.back());
                break;
            case Arg::kHandle:
                block[i] = static_cast<HLLCell>(static_cast<std::uint32_t>(H(a.text) + a.value));
                break;
            case Arg::kOutInt:
                block[i] = reinterpret_cast<HLLCell>(&outInt);
                break;
            case Arg::kOutFloat:
                block[i] = reinterpret_cast<HLLCell>(&outFloat);
                break;
            case Arg::kOutText:
                block[i] = reinterpret_cast<HLLCell>(&outText);
                break;
            case Arg::kNull:
                block[i] = 0;
                break;
        }
    }
    HLLCell result = kUnwrittenCell;
    ASSERT_TRUE(mainex::HLLDispatch(c.op, block, &result));
    // Only the low 32 bits carry the answer, and reading them as an int gives back -1 for a row
    // that was not found.
    EXPECT_EQ(static_cast<int>(static_cast<std::uint32_t>(result)), c.result);
    for (const Arg& a : c.args) {
        char buffer[64];
        if (a.kind == Arg::kOutInt)
            out = "i=" + std::to_string(outInt);
        if (a.kind == Arg::kOutFloat) {
            // %g drops trailing zeros, so 1.5 is compared as "f=1.5" and zero as "f=0".
            std::snprintf(buffer, sizeof buffer, "f=%g", outFloat);
            out = buffer;
        }
        if (a.kind == Arg::kOutText)
            out = "s=" + SjisToUtf8(outText.Str());
    }
    EXPECT_EQ(out, c.out);
}

// Queries that answer in the result cell. The types seen here are 1 for int, 2 for float, 3 for
// string and 4 for table. Row searches give -1 when the key is missing, as for "y" in Codes, while
// existence checks give 0. A name in quotes finds the same definition as without them.
INSTANTIATE_TEST_SUITE_P(
    MainExQueries, MainExDispatch,
    testing::Values(
        DispatchCase{0, {}, 1, ""}, DispatchCase{1, {T("OnlyMain")}, 2, ""},
        DispatchCase{1, {T("X")}, kOffset + 1, ""}, DispatchCase{1, {T("\"F\"")}, 3, ""},
        DispatchCase{1, {kNull}, 0, ""}, DispatchCase{10, {Hd("Arr"), I(2)}, 3, ""},
        DispatchCase{7, {Hd("Shop")}, 2, ""}, DispatchCase{8, {Hd("Shop")}, 3, ""},
        DispatchCase{9, {Hd("Shop")}, 4, ""}, DispatchCase{9, {Hd("T")}, 4, ""},
        DispatchCase{11, {Hd("Shop"), I(0), I(2)}, 2, ""},
        DispatchCase{12, {Hd("Shop"), I(1), T("name")}, 3, ""},
        DispatchCase{13, {Hd("Codes"), T("x"), T("n")}, 1, ""},
        DispatchCase{14, {Hd("Shop"), I(1), T("price")}, 2, ""}, DispatchCase{15, {Hd("Shop")}, 1, ""},
        DispatchCase{15, {I(0)}, 0, ""}, DispatchCase{16, {Hd("Arr"), I(3)}, 0, ""},
        DispatchCase{17, {Hd("Shop"), I(1), I(2)}, 1, ""},
        DispatchCase{18, {Hd("Shop"), I(3), T("name")}, 0, ""},
        DispatchCase{19, {Hd("Codes"), T("x"), T("n")}, 1, ""},
        DispatchCase{20, {Hd("Shop"), I(0), T("nope")}, 0, ""}, DispatchCase{30, {Hd("Shop"), I(2)}, 1, ""},
        DispatchCase{31, {Hd("Codes"), T("x")}, 0, ""}, DispatchCase{31, {Hd("Codes"), T("y")}, -1, ""},
        DispatchCase{30, {Hd("T"), I(2)}, 1, ""}, DispatchCase{41, {T("menu")}, 1, ""},
        DispatchCase{42, {T("menu2")}, 2, ""}, DispatchCase{43, {T("menu"), I(0), kOutText}, 1, "s=b"},
        DispatchCase{44, {T("menu"), I(0), kOutText}, 1, "s=a"},
        DispatchCase{44, {T("menu"), I(1), kOutText}, 0, "s=untouched"}),
    [](const auto& info) { return "Op" + std::to_string(info.param.op) + "_" + std::to_string(info.index); });

// Reads that return 1 or 0 and write through an out argument. The result tells whether the value
// exists, not whether its type fits: F read as an int gives 1 and writes 0. If it does not exist,
// the result is 0 and the slot keeps its old content; a null address or null column name also
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    MainExGuardedReads, MainExDispatch,
    testing::Values(
        DispatchCase{21, {Hd("OnlyMain"), kOutInt}, 1, "i=5"},
        DispatchCase{21, {Hd("X"), kOutInt}, 1, "i=2"},  // the overlay's value
        DispatchCase{21, {Hd("F"), kOutInt}, 1, "i=0"},  // exists, but no int
        DispatchCase{21, {I(0), kOutInt}, 0, "i=-77"}, DispatchCase{21, {Hd("OnlyMain"), kNull}, 0, ""},
        DispatchCase{22, {Hd("F"), kOutFloat}, 1, "f=1.5"}, DispatchCase{22, {Hd("F"), kNull}, 0, ""},
        DispatchCase{23, {Hd("Title"), kOutText}, 1, "s=題名"}, DispatchCase{23, {Hd("Title"), kNull}, 0, ""},
        DispatchCase{24, {Hd("Arr"), I(0), kOutInt}, 1, "i=10"},
        DispatchCase{25, {Hd("Arr"), I(1), kOutFloat}, 1, "f=2.5"},
        DispatchCase{26, {Hd("Arr"), I(2), kOutText}, 1, "s=m"},
        DispatchCase{26, {Hd("Arr"), I(3), kOutText}, 0, "s=untouched"},
        DispatchCase{27, {Hd("Shop"), I(0), I(0), kOutInt}, 1, "i=1"},
        DispatchCase{27, {Hd("Shop"), I(9), I(0), kOutInt}, 0, "i=-77"},
        DispatchCase{28, {Hd("Shop"), I(1), I(2), kOutFloat}, 1, "f=1.25"},
        DispatchCase{29, {Hd("Shop"), I(0), I(1), kOutText}, 1, "s=apple"},
        DispatchCase{29, {Hd("T"), I(1), I(1), kOutText}, 1, "s=two"},
        DispatchCase{32, {Hd("Shop"), I(2), T("id"), kOutInt}, 1, "i=2"},
        DispatchCase{33, {Hd("Shop"), I(1), T("price"), kOutFloat}, 1, "f=0.5"},
        DispatchCase{34, {Hd("Shop"), I(2), T("name"), kOutText}, 1, "s=pear"},
        DispatchCase{34, {Hd("Shop"), I(2), kNull, kOutText}, 0, "s=untouched"},
        DispatchCase{35, {Hd("Codes"), T("x"), T("n"), kOutInt}, 1, "i=7"},
        DispatchCase{36, {Hd("Codes"), T("x"), T("n"), kOutFloat}, 1, "f=0"},
        DispatchCase{37, {Hd("Codes"), T("x"), T("code"), kOutText}, 1, "s=x"},
        DispatchCase{38, {Hd("Shop"), I(1), T("id"), kOutInt}, 1, "i=2"},
        DispatchCase{39, {Hd("Shop"), I(0), T("price"), kOutFloat}, 1, "f=0.5"},
        DispatchCase{40, {Hd("Shop"), I(1), T("name"), kOutText}, 1, "s=pear"},
        DispatchCase{40, {Hd("Shop"), I(2), T("name"), kOutText}, 0, "s=untouched"}),
    [](const auto& info) { return "Op" + std::to_string(info.param.op) + "_" + std::to_string(info.index); });

// Covers numbers 2 to 6, whose results are handles. They are checked by reading the value behind
// the handle, so the test does not depend on how cells are numbered.
TEST_F(MainEx, DispatchHandlesPlainQueriesAndRefusesUnknownNumbers) {
    ASSERT_TRUE(LoadDebug(true));
    CStringWrapper name("name"), price("price"), x("x"), n("n");
    const int shop = H("Shop");
    const int codes = H("Codes");
    const int t = H("T");
    auto call = [](int op, std::vector<HLLCell> args) {
        // Pads the block to the same 26 cells as in the other dispatch test, with the filler
        // behind the real arguments.
        args.resize(26, kUnwrittenCell);
        HLLCell result = kUnwrittenCell;
        EXPECT_TRUE(mainex::HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<int>(static_cast<std::uint32_t>(result));
    };
    // Passes the address of the caller's wrapper, so the wrapper has to outlive the call.
    auto str = [](CStringWrapper& text) { return reinterpret_cast<HLLCell>(&text); };
    // The handle answers name the cells the plain queries name.
    EXPECT_EQ(call(2, {static_cast<HLLCell>(H("Arr")), 1}), m_ex->GetArrayElementIndex(H("Arr"), 1));
    EXPECT_EQ(m_ex->GetFloat(call(2, {static_cast<HLLCell>(H("Arr")), 1})), 2.5f);
    EXPECT_EQ(Text(call(3, {static_cast<HLLCell>(shop), 1, 1})), "pear");
    EXPECT_EQ(Text(call(4, {static_cast<HLLCell>(shop), 1, str(name)})), "apple");
    EXPECT_EQ(m_ex->GetInt(call(5, {static_cast<HLLCell>(codes), str(x), str(n)})), 7);
    EXPECT_EQ(m_ex->GetFloat(call(6, {static_cast<HLLCell>(shop), 0, str(price)})), 0.5f);
    const int overlayCell = call(3, {static_cast<HLLCell>(t), 0, 1});
    EXPECT_GT(overlayCell, kOffset);
    EXPECT_EQ(Text(overlayCell), "over");
    EXPECT_EQ(call(3, {static_cast<HLLCell>(t), 5, 1}), 0);

    // Takes one number below the range, the one right after 44, the highest number used above, and
    // one far beyond. Refusal means false with the result cell left as it was.
    for (int op : {-1, 45, 1000}) {
        HLLCell block[26] = {};
        HLLCell result = kUnwrittenCell;
        EXPECT_FALSE(mainex::HLLDispatch(op, block, &result)) << op;
        EXPECT_EQ(result, kUnwrittenCell);
    }
    // Without the object nothing answers.
    mainex::Destroy();
    HLLCell block[26] = {};
    HLLCell result = kUnwrittenCell;
    // Number 0 is a valid call, so the refusal here comes from the missing object and not from the
    // number.
    EXPECT_FALSE(mainex::HLLDispatch(0, block, &result));
    EXPECT_EQ(result, kUnwrittenCell);
}

}  // namespace
