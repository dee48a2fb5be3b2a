/*
 * Calls native library functions from scripts and checks how arguments, results and failures cross
 * that border. A small test library takes the place of the built-in name Math while a test runs;
 * it records what it receives in globals and writes back through reference arguments. The tests
 * assemble a script around a shared header, run it to named labels, and then compare the stack,
 * the script's globals and the number of live pages. A table of broken calls covers the failure
 * messages, and the last two tests check which names accept a dispatcher and what a script does at
 * load without one.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "hll_test_support.h"
#include "script_vm/hll_binder.h"
#include "script_vm/library_table.h"
#include "script_vm/script_types.h"

namespace {

using hlltest::HllFixture;
using hlltest::ScopedDispatcher;
using kolm3vm::HLLCell;

// What the test library saw of its last call of "Take".
struct Received {
    int number = 0;
    float real = 0;
    int flag = 0;
    std::string text;
    std::vector<int> elements;
    std::string structName;
    int structMembers = 0;
    // Whether the array passed by value and the same array passed by reference arrived as the same
    // cell value.
    bool sameArrayView = false;
};
// Outlives the call, so a test can look at it once the machine has stopped. Only Take writes it.
Received g_received;
// Greet hands out a pointer to this object, so it has to live on after the function returns. The
// next call overwrites its text.
common::CStringWrapper g_greeting;

// The test library's functions, registered under a built-in name while a test runs.
// Take(int, float, bool, string, ref int, array@int, Point, ref array@int, ref Point, ref string)
void TestLibraryTake(const kolm3vm::CLibraryCall& call) {
    // Cells are numbered by parameter, from 0 to 9, not by stack slot. A reference to an int takes
    // two pushed values in the script, page and slot, but is one argument here.
    Received& r = g_received;
    r.number = call.Int(0);
    r.real = call.Float(1);
    r.flag = call.Int(2);
    r.text = call.String(3)->Get();
    // Writes into the variable the script named, here the global target, while the call is still
    // running.
    call.SetRefInt(4, 77);
    IVMArray* array = call.Array(5);
    // The vector keeps its contents between calls, unlike the plain fields, which are simply
    // overwritten.
    r.elements.clear();
    for (int i = 0; i < array->GetNumof(); ++i)
        r.elements.push_back(*array->GetIntAddress(i));
    IVMStruct* object = call.Struct(6);
    r.structName = object->GetTypeName();
    r.structMembers = object->GetNumof();
    r.sameArrayView = call.Cell(5) == call.Cell(7);
    // Argument 8 refers to the global point, whereas argument 6 is an object made just for the
    // call. Writing 5 and 6 here must therefore show up in the global.
    IVMStruct* point = call.Struct(8);
    point->SetInt(0, 5);
    point->SetInt(1, 6);
    call.String(9)->Set("changed");
    call.SetInt(-1234);
}

// Flag(int) -> bool: the int as the result cell
void TestLibraryFlag(const kolm3vm::CLibraryCall& call) {
    // The full int goes into the result cell although the script declares bool, so the test can
    // see how the machine narrows it.
    call.SetInt(call.Int(0));
}

// Half(float) -> float
void TestLibraryHalf(const kolm3vm::CLibraryCall& call) {
    call.SetFloat(call.Float(0) / 2);
}

// Greet(string) -> string; null for the empty text
void TestLibraryGreet(const kolm3vm::CLibraryCall& call) {
    const std::string name = call.String(0)->Get();
    g_greeting.Set(("Hello, " + name).c_str());
    // A null pointer stands for a missing string result. The cast makes the pointer refer to the
    // IString base of the wrapper, the interface type in which strings cross the border.
    call.SetPointer(name.empty() ? nullptr : static_cast<IString*>(&g_greeting));
}

// Plain(int, int) -> int
void TestLibraryPlain(const kolm3vm::CLibraryCall& call) {
    call.SetInt(call.Int(0) + call.Int(1));
}

// 4 Fail(string) and 6 Pair(ref int, string) are not in the table: the library
// refuses them. 7 Delegate() answers a delegate, which the machine cannot take.
constexpr std::array<kolm3vm::SLibraryFunction, 6> kTestLibraryFunctions = {{
    {0, "Take", &TestLibraryTake},
    {1, "Flag", &TestLibraryFlag},
    {2, "Half", &TestLibraryHalf},
    {3, "Greet", &TestLibraryGreet},
    {5, "Plain", &TestLibraryPlain},
    {7, "Delegate", &kolm3vm::DoNothing},
}};

// The dispatcher registered for Math. The table is built on the first call and kept for later
// ones. A function number without an entry, such as 4 for Fail, makes the call return false.
bool TestLibrary(int function, HLLCell* arguments, HLLCell* result) {
    static const kolm3vm::CLibraryTable table(kTestLibraryFunctions);
    return table.Dispatch(function, arguments, result);
}

// Declarations shared by the scripts. Order matters twice: the globals take slots 0 to 3 (numbers,
// point, kept, target), which tests use as plain numbers, and the Math functions count from 0 in
// the order of their lines, which has to agree with the table above. A new function therefore
// belongs at the end of the Math lines.
const char* const kHeader = R"(
.struct Point
.member int x
.member int y
.endstruct
.global array@int numbers
.global struct:Point point
.global string kept
.global int target
.hll Math int Take int float bool string ref:int array@int struct:Point ref:array@int ref:struct:Point ref:string
.hll Math bool Flag int
.hll Math float Half float
.hll Math string Greet string
.hll Math int Fail string
.hll Math int Plain int int
.hll Math int Pair ref:int string
.hll Math #63 Delegate
.hll Math int TakeDelegate #63
.hll Math int TakeStruct struct:Point
.hll Math int TakeArray array@int
.hll Graph void Draw
)";

// Puts the test library in place and wraps a script body in the shared header. The base fixture
// supplies the machine, the runs to labels and the views of stack and pages.
class HllCall : public HllFixture {
protected:
    // The body becomes the inside of main, so labels written in it can serve as stops for RunTo.
    bool StartMain(const std::string& body) {
        return StartLabelled(std::string(kHeader) + ".function void main\n" + body +
                             "\n    RETURN\n.main main\n");
    }
    IVMGlobal* Globals() { return static_cast<IVMGlobal*>(m_vm->QueryInterface(kolm3vm::kIID_IVMGlobal)); }
    // For an array, struct or string global the slot holds the number of the page with the
    // contents, and this returns that number. For target the slot is the int itself, so it is read
    // directly instead.
    std::int32_t GlobalPage(int index) {
        return *reinterpret_cast<int*>(Page(m_vm->GetGlobalPageNumber())->GetSlotAddress(index));
    }

    // Registered when the fixture is built, before a test starts its script. A library without a
    // dispatcher would make the script fail to load.
    ScopedDispatcher m_library{"Math", &TestLibrary};
};

TEST_F(HllCall, ArgumentsOfEveryKindReachTheLibrary) {
    ASSERT_TRUE(StartMain(R"(
    PUSH 42
    F_PUSH 1.5
    PUSH 1
    S_PUSH "abc"
    PUSHGLOBALPAGE
    PUSH gl:target
    SH_GLOBALREF gl:numbers     ; by value: the argument holds its own reference
    DUP
    SP_INC
    PUSH st:Point               ; by value: a new object
    NEW
    SH_GLOBALREF gl:numbers
    SH_GLOBALREF gl:point
    SH_GLOBALREF gl:kept
before:
    CALLHLL hll:Math.Take
after:
)"));
    // The engine side fills the array before the script runs.
    auto* numbers = static_cast<IVMArray*>(Globals()->GetValue(0));
    const int size = 3;
    // Alloc takes a list of sizes and the number of dimensions, here a single dimension of 3. The
    // script only declares the array, so without this there would be no elements to pass.
    ASSERT_TRUE(numbers->Alloc(&size, 1));
    for (int i = 0; i < size; ++i)
        numbers->SetInt(i, 10 * (i + 1));

    RunTo("before");
    // Counted with the arguments already pushed, so the page of "abc" and that of the new Point
    // are included. The drop of two after the call is measured from here.
    const std::int32_t pagesBefore = PageCount();
    RunTo("after");
    ASSERT_TRUE(Reached("after")) << m_recorder.RecordedTexts().size();
    EXPECT_EQ(g_received.number, 42);
    EXPECT_EQ(g_received.real, 1.5f);
    EXPECT_EQ(g_received.flag, 1);
    EXPECT_EQ(g_received.text, "abc");
    EXPECT_EQ(g_received.elements, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(g_received.structName, "Point");
    EXPECT_EQ(g_received.structMembers, 2);
    // Passing by value does not give the library a copy of the array: both arguments lead to the
    // same view.
    EXPECT_TRUE(g_received.sameArrayView);
    EXPECT_EQ(Top(), -1234);

    // Writes through the reference arguments reached the script's variables.
    kolm3vm::CPage* global = Page(m_vm->GetGlobalPageNumber());
    std::int32_t value = 0;
    // Slot 3 is target, whose value sits on the global page itself. The struct and the string need
    // one more step through their page numbers.
    ASSERT_TRUE(global->GetInt(3, value));
    EXPECT_EQ(value, 77);
    kolm3vm::CPage* point = Page(GlobalPage(1));
    ASSERT_TRUE(point->GetInt(0, value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(Text(GlobalPage(2)), "changed");

    // The string and struct made for the call are gone, the array passed by
    // value is back to its one reference, the referenced pages kept theirs.
    EXPECT_EQ(PageCount(), pagesBefore - 2);
    // DUP and SP_INC gave the argument its own reference before the call. A count of 1 shows that
    // the machine gave back that one and left the global's alone.
    EXPECT_EQ(Page(GlobalPage(0))->m_refCount, 1);
    EXPECT_EQ(point->m_refCount, 1);
    EXPECT_EQ(Page(GlobalPage(2))->m_refCount, 1);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(HllCall, ResultsArePushedByTheirDeclaredType) {
    ASSERT_TRUE(StartMain(R"(
    PUSH 256
    CALLHLL hll:Math.Flag
    PUSH 0x1FF
    CALLHLL hll:Math.Flag
    PUSH 1
    CALLHLL hll:Math.Flag
    F_PUSH 3.0
    CALLHLL hll:Math.Half
    S_PUSH "Bob"
    CALLHLL hll:Math.Greet
    S_PUSH ""
    CALLHLL hll:Math.Greet
    PUSH -5
    PUSH 8
    CALLHLL hll:Math.Plain
done:
)"));
    RunTo("done");
    ASSERT_TRUE(Reached("done"));
    // Results are left on the stack and Top counts down from the newest, so the checks run in
    // reverse: Top(0) is Plain with -5 + 8 = 3, and Top(6) is the first Flag call.
    EXPECT_EQ(Top(0), 3);
    EXPECT_EQ(Text(Top(1)), "");  // a null IString gives a new empty string
    // The second Greet has already changed the shared wrapper to "Hello, ". The first text still
    // reads back whole, so the machine must keep its own copy of a string result.
    EXPECT_EQ(Text(Top(2)), "Hello, Bob");
    EXPECT_EQ(TopFloat(3), 1.5f);
    EXPECT_EQ(Top(4), 1);
    EXPECT_EQ(Top(5), 255);  // the low byte of a bool result
    EXPECT_EQ(Top(6), 0);    // 256 reads as 0
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// A failed call halts the machine with its message and still releases the
// pages it was given.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Instructions placed between the labels before and after. They push whatever arguments the
    // case needs and make the call.
    const char* code;
    const char* message;
    int pagesLeft = 0;  // pages made for the call that nothing released
};

// Each row breaks one step of a call: finding the library, the function or the dispatcher, reading
// an argument of some kind, or taking the result. Rows that leave out the last field expect no
// page to remain. In the two Pair rows the bad reference lies beneath a valid string, whose page
// must be released even though the call never happens.
const FailureCase kFailures[] = {
    {"LibraryOutsideTheTable", "CALLHLL 9 0", "【 CALLHLL 】命令\nHLL情報の取得に失敗しました"},
    {"FunctionOutsideTheLibrary", "CALLHLL 0 99", "HLL関数情報の取得に失敗：命令コード【 CALLHLL 】"},
    {"DispatcherRefuses", "S_PUSH \"x\"\nCALLHLL hll:Math.Fail",
     "【 CALLHLL 】命令\nHLL関数【 Fail 】呼び出しに失敗しました"},
    {"ComponentHasNoFunctions", "CALLHLL hll:Graph.Draw",
     "【 CALLHLL 】命令\nHLL関数ポインタの取得に失敗しました"},
    {"StringNamesNoPage", "PUSH 999\nCALLHLL hll:Math.Greet",
     "ページが見つからない：命令コード【 CALLHLL_STRING 】"},
    {"StringNamesAStructPage", "PUSH st:Point\nNEW\nCALLHLL hll:Math.Greet",
     "ページが見つからない：命令コード【 CALLHLL_STRING 】", 1},
    {"StructNamesNoPage", "PUSH 999\nCALLHLL hll:Math.TakeStruct",
     "構造体ページの取得に失敗：命令コード【 CALLHLL_STRUCT 】"},
    {"ArrayNamesNoPage", "PUSH -1\nCALLHLL hll:Math.TakeArray",
     "配列ページの取得に失敗：命令コード【 CALLHLL_ARRAY 】"},
    {"ReferenceToNoPage", "PUSH 999\nPUSH 0\nS_PUSH \"x\"\nCALLHLL hll:Math.Pair",
     "ページが見つからない：命令コード【 CALLHLL 】"},
    {"ReferenceOutsideThePage", "PUSHGLOBALPAGE\nPUSH 99\nS_PUSH \"x\"\nCALLHLL hll:Math.Pair",
     "Int参照変数が見つからない：命令コード【 CALLHLL 】"},
    {"DelegateArgument", "PUSH 0\nCALLHLL hll:Math.TakeDelegate",
     "対応してない形式のＨＬＬ引数 63：命令コード【 CALLHLL 】"},
    {"DelegateResult", "CALLHLL hll:Math.Delegate", "Hll関数戻り値の判定に失敗63：命令コード【 CALLHLL 】"},
};

// A fixture of its own for the table, so the plain HllCall tests need no parameter.
class HllCallFailure : public HllCall, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HllCallFailure, HaltsWithItsMessageAndReleasesThePages) {
    // Here the label stands ahead of the pushes, so the baseline leaves out pages made for the
    // call. That is why the count must return to it exactly, or exceed it by pagesLeft.
    ASSERT_TRUE(StartMain(std::string("before:\n") + GetParam().code + "\nafter:\n    PUSH 0\n"));
    RunTo("before");
    const std::int32_t pagesBefore = PageCount();
    // The call halts the machine on the way, so this run ends before the label is reached.
    RunTo("after");
    EXPECT_TRUE(Shown(GetParam().message))
        << (m_recorder.RecordedTexts().empty() ? "" : m_recorder.RecordedTexts()[0]);
    // One failure must give one message, so the cleanup that follows may not report anything
    // further.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_EQ(m_vm->GetRunState(), kolm3vm::RUN_STATE_HALTED);
    EXPECT_FALSE(m_vm->GetRunFlag());
    // The string pushed for the call went back.
    EXPECT_EQ(PageCount(), pagesBefore + GetParam().pagesLeft);
}

INSTANTIATE_TEST_SUITE_P(Cases, HllCallFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The built-in names, the libraries among them, and how owners register.
TEST(HllBinder, BuiltInNamesAndRegistration) {
    const std::vector<std::string> components = {
        "MainSystem", "SurfaceFactory", "Graph",          "DecodeCG",  "DecodeOGG",
        "EncodeCG",   "XXILoader",      "ViewTransition", "QPKLoader", "DecodeQGF"};
    const std::vector<std::string> libraries = {"Math",
                                                "MarmotModelEngine",
                                                "FileOperation",
                                                "IbisInputEngine",
                                                "DrawPluginManager",
                                                "AnteaterADVEngine",
                                                "VSFile",
                                                "SystemService",
                                                "PassRegister",
                                                "CommonSystemData",
                                                "InputString",
                                                "OutputLog",
                                                "MsgSkip",
                                                "KiwiSoundEngine",
                                                "CrayfishLogViewer",
                                                "ChipmunkSpriteEngine",
                                                "PartsEngine",
                                                "QPKFactory",
                                                "MainEXFile",
                                                "InstallInfo",
                                                "FileDialog",
                                                "SealEngine",
                                                "HTTPDownloader",
                                                "Clipboard",
                                                "Kolm3VM",
                                                "TextFileWriter",
                                                "CGManager"};
    // Guards the two lists above against a dropped or doubled entry: 10 components and 27
    // libraries.
    ASSERT_EQ(components.size() + libraries.size(), 37u);
    for (const std::string& name : components) {
        // Components count as built-in names but never take a dispatcher, so registration must
        // return false and leave nothing behind.
        EXPECT_TRUE(hllbinder::CHLLBinder(name).IsBuiltIn()) << name;
        EXPECT_FALSE(hllbinder::RegisterDispatcher(name, &TestLibrary)) << name;
        EXPECT_EQ(hllbinder::CHLLBinder(name).GetDispatcher(), nullptr) << name;
    }
    for (const std::string& name : libraries) {
        EXPECT_TRUE(hllbinder::CHLLBinder(name).IsBuiltIn()) << name;
        EXPECT_TRUE(hllbinder::IsBuiltInLibrary(name)) << name;
        // Remembered so the check after the block can show that ScopedDispatcher puts back what
        // was there, be it null or a dispatcher the library already had.
        const kolm3vm::HLLDispatchFunc before = hllbinder::CHLLBinder(name).GetDispatcher();
        {
            ScopedDispatcher registered(name, &TestLibrary);
            EXPECT_EQ(hllbinder::CHLLBinder(name).GetDispatcher(), &TestLibrary) << name;
        }
        // Only the machine's own library has a dispatcher of its own.
        EXPECT_EQ(hllbinder::CHLLBinder(name).GetDispatcher(), before) << name;
        EXPECT_EQ(before != nullptr, name == "Kolm3VM") << name;
    }
    // Names must match exactly: other case, a trailing space, a mere prefix and the empty name are
    // all refused.
    for (const char* name : {"math", "Math ", "Kolm3", ""}) {
        EXPECT_FALSE(hllbinder::CHLLBinder(name).IsBuiltIn()) << name;
        EXPECT_FALSE(hllbinder::RegisterDispatcher(name, &TestLibrary)) << name;
    }
}

TEST_F(HllCall, ALibraryWithoutItsDispatcherDoesNotBind) {
    const std::string source = R"(
.hll Clipboard int Get
.hll Graph void Draw
.function void main
    CALLHLL hll:Clipboard.Get
    RETURN
.main main
)";
    // Graph has no dispatcher either, but the message lists Clipboard alone: a missing component
    // does not stop the load. It fails only when a call is made, as the Graph.Draw row above
    // shows.
    EXPECT_FALSE(StartLabelled(source));
    EXPECT_TRUE(Shown("以下のHLL関数アドレス取得に失敗しました\n\nClipboard\n"));
    // Without this the message of the first attempt would still be there for the final check,
    // which expects none.
    m_recorder.ClearRecorded();
    // A failed start still leaves a machine in m_vm, so it is released and cleared before the
    // second start.
    m_vm->Release();
    m_vm = nullptr;

    // Once its owner has registered it, the same script loads.
    ScopedDispatcher clipboard("Clipboard", &TestLibrary);
    EXPECT_TRUE(StartLabelled(source));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

}  // namespace
