/*
 * Tests the variable document against a real script machine, started by the debugger fixture and
 * read through its debug views. One script supplies globals of many types; BuildHeap adds the
 * arrays and delegate entries that the script itself does not make. The tests compare names, value
 * texts and widths, the call stack at breakpoints, the group file with its filter, and the page
 * reference counts. The global numbers in the enum, the function numbers and the line numbers in
 * the script are used as literals below, so a change to the script must be carried through all of
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "script_vm/delegate_instructions.h"
#include "script_vm/page_manager.h"
#include "script_vm/page_views.h"
#include "testing/debug_groups_writer.h"
#include "tools/script_debugger/tests/debugger_fixture.h"
#include "tools/variable_viewer/var_document.h"

namespace dpvariable::documenttest {
namespace {

using testsupport::DebugGroupEntry;
using testsupport::DebugGroupsDescription;

// Functions: 0 "0", 1 r, 2 G@0, 3 G@1, 4 G@2, 5 G@tick, 6 main. Structs: 0 Pt,
// 1 G. r recurses from n = 2 to 0 keeping v = n + 10; main calls G@0, which
// calls down to the method G@tick running on g, then r, then shows myHP, its
// local p and g.hp.
const char* kScript = R"(
.keyc 42
.struct Pt
.member int x
.endstruct
.struct G
.member array@struct:Pt pos
.member int hp
.endstruct
.global int HPmax
.global float gf
.global string gs
.global bool gb
.global functype fz
.global functype fr
.global struct:G g
.global array@int/2 grid
.global array@int never
.global array@struct:Pt pts
.global delegate dg
.global ref:string rs
.global ref:int ri
.global void ri_at
.global int myHP
.global int hidden
.global int ソHP
.gset gf 1.5
.gset gs "hi"
.gset gb 2
.gset fr fn:r
.gset rs 2
.gset ri 14
.gset myHP 7
.function void 0
    RETURN
.source t.txt
.function void r
    .param int n
    .local int v
.line 1
    PUSHLOCALPAGE
    PUSH lc:v
    SH_LOCALREF lc:n
    PUSH 10
    ADD
    ASSIGN
    POP
.line 2
    SH_IF_LOC_GE_IMM lc:n 1 recurse
    RETURN
.line 3
recurse:
    SH_LOCALREF lc:n
    PUSH 1
    SUB
    CALLFUNC fn:r
    RETURN
.function void G@0
    CALLFUNC fn:G@1
    RETURN
.function void G@1
    CALLFUNC fn:G@2
    RETURN
.function void G@2
    SH_GLOBALREF gl:g
    PUSH 5
    CALLMETHOD fn:G@tick
    RETURN
.function void G@tick
    .param int dx
.line 10
    SH_MEM_ASSIGN_IMM mb:G.hp 9
    RETURN
.function void main
    .local int p
    .local string tmp
.line 5
    CALLFUNC fn:G@0
.line 6
    PUSH 2
    CALLFUNC fn:r
.line 7
    SH_GLOBALREF gl:myHP
    I_STRING
.line 9
    CALLSYS 7
    S_POP
    SH_LOCALREF lc:p
    I_STRING
    CALLSYS 7
    S_POP
    SH_GLOBALREF gl:g
    PUSH 1
    REF
    I_STRING
    CALLSYS 7
    S_POP
.line 8
    RETURN
.main main
)";

// The order is that of the .global lines, as the values serve as global indexes. A global added to
// the script needs its entry at the same place here; the last one, kSoHP, is 16, which makes 17
// globals.
enum Global {
    kHPmax,
    kGf,
    kGs,
    kGb,
    kFz,
    kFr,
    kG,
    kGrid,
    kNever,
    kPts,
    kDg,
    kRs,
    kRi,
    kRiAt,
    kMyHP,
    kHidden,
    kSoHP
};

// The page view with the global page taken away.
class NoGlobalPage : public IVMDebugPage3 {
public:
    // The real view is borrowed and must outlive this object. The calls are forwarded to it,
    // except for the global page's index, which is -1 and makes the leak check fail at its root.
    explicit NoGlobalPage(IVMDebugPage3* real) : m_real(real) {}
    int GetPageNumof() override { return m_real->GetPageNumof(); }
    IMemory* GetPageMemory(int page) override { return m_real->GetPageMemory(page); }
    int GetLocalPage() override { return m_real->GetLocalPage(); }
    int GetLocalPage2() override { return m_real->GetLocalPage2(); }
    int GetStructPage() override { return m_real->GetStructPage(); }
    int GetPageType(int page) override { return m_real->GetPageType(page); }
    int GetPageStructType(int page) override { return m_real->GetPageStructType(page); }
    int GetPageStructTypeRel(int page) override { return m_real->GetPageStructTypeRel(page); }
    int GetGlobalPageIndex() override { return -1; }
    int GetSubDimensionCount(int page) override { return m_real->GetSubDimensionCount(page); }
    int GetArrayType(int page) override { return m_real->GetArrayType(page); }
    int GetCallDepth() override { return m_real->GetCallDepth(); }
    int GetCallPage(int depth) override { return m_real->GetCallPage(depth); }
    int GetArrayStructType(int page) override { return m_real->GetArrayStructType(page); }
    int GetPageRefCount(int page) override { return m_real->GetPageRefCount(page); }
    int GetPageThisPage(int page) override { return m_real->GetPageThisPage(page); }
    int GetStructStackDepth() override { return m_real->GetStructStackDepth(); }
    int GetStructStackEntry(int depth) override { return m_real->GetStructStackEntry(depth); }

private:
    IVMDebugPage3* m_real;
};

// Holds the document and starts a script under the debugger. It sets up no script itself, so that
// a test can bring its own source.
class VarDocumentFixture : public dpanalysis::test::DebuggerFixture {
protected:
    void StartScript(const std::string& source) {
        testsupport::DebugInfoDescription info;
        // The source has ten lines because the script's .line marks go up to 10, and the
        // breakpoints name these lines.
        info.sources = {{"t.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", {}}};
        Start(source, info);
        ASSERT_TRUE(m_doc.Attach(m_app.GetDebugVM().GetDebug(), m_app.GetDebugVM().GetPage(),
                                 m_app.GetDebugVM().GetJabFile()));
    }
    void Resume() { m_app.OnCommand(dpanalysis::kCommandResume); }
    kolm3vm::CPageManager& Pages() { return m_vm->GetPageManager(); }
    // For strings, structs, arrays and delegates the slot's value is a page number, which the
    // tests pass on to the page calls. A failed read is reported with the global's index and gives
    // -1.
    std::int32_t GlobalSlot(std::int32_t i) {
        std::int32_t value = -1;
        EXPECT_TRUE(m_doc.GetGlobalValue(i, value)) << i;
        return value;
    }
    // Writes the described group file into the test's folder and returns the path to load it by.
    // The default name is loaded again later by tests that reload.
    std::string WriteGroups(const DebugGroupsDescription& description,
                            const std::string& name = "code.DebugV") {
        const std::vector<std::uint8_t> bytes = testsupport::BuildDebugGroups(description);
        EXPECT_TRUE(m_folder.Write(name, std::string(bytes.begin(), bytes.end())));
        return m_folder.System(name);
    }

    CVarDocument m_doc;
};

class VarDocument : public VarDocumentFixture {
protected:
    void SetUp() override { StartScript(kScript); }

    // The heap parts the script leaves to the machine's own page functions:
    // allocated arrays and a delegate of two entries.
    void BuildHeap() {
        // The grid is 2 x 3: its page holds two slots, each naming a page of three ints. The array
        // pts gets two struct elements, and g's member pos, its slot 0, gets one.
        const int gridSizes[] = {2, 3};
        ASSERT_TRUE(kolm3vm::GetArrayView(Pages().GetPage(GlobalSlot(kGrid)))->Alloc(gridSizes, 2));
        const int two[] = {2};
        ASSERT_TRUE(kolm3vm::GetArrayView(Pages().GetPage(GlobalSlot(kPts)))->Alloc(two, 1));
        std::int32_t pos = -1;
        ASSERT_TRUE(m_doc.GetSlotValue(GlobalSlot(kG), 0, pos));
        const int one[] = {1};
        ASSERT_TRUE(kolm3vm::GetArrayView(Pages().GetPage(pos))->Alloc(one, 1));
        kolm3vm::CPage* delegate = Pages().GetPage(GlobalSlot(kDg));
        ASSERT_NE(delegate, nullptr);
        const std::int32_t g = GlobalSlot(kG);
        // The first entry has no object (-1) and function 1, r. The second binds function 5,
        // G@tick, to g's page together with that page's serial, which the entry's text shows
        // later.
        ASSERT_TRUE(kolm3vm::addDelegateMethod(*delegate, -1, 1, 0));
        ASSERT_TRUE(kolm3vm::addDelegateMethod(*delegate, g, 5, Pages().GetPage(g)->m_serial));
    }
};

// The main system as the document finds it: it hands out the machine or nothing.
class MachineHost : public IMainSystem {
public:
    // Any other interface id gives null, as does a host whose m_vm has not been set.
    void* QueryInterface(const GUID& id) override {
        return common::GUIDEquals(id, kolm3vm::kIID_IVM) ? m_vm : nullptr;
    }
    void* m_vm = nullptr;
};

TEST_F(VarDocument, AttachFindsTheMachineThroughTheMainSystem) {
    CVarDocument doc;
    // The main system is removed first, so that Attach meets three states in turn: no main system,
    // a host without a machine, and a host with one.
    mainsystem::Destroy();
    EXPECT_FALSE(doc.Attach());
    ASSERT_TRUE(mainsystem::Create());
    MachineHost host;
    ASSERT_TRUE(mainsystem::Register(&host));
    EXPECT_FALSE(doc.Attach());  // no machine
    // The pointer passes through void*, so it must be converted to IVM* first; the address of the
    // derived object need not be that of its IVM base.
    host.m_vm = static_cast<IVM*>(m_vm);
    ASSERT_TRUE(doc.Attach());
    EXPECT_EQ(doc.GetDebug(), m_app.GetDebugVM().GetDebug());
    EXPECT_EQ(doc.GetGlobalCount(), 17);
    // The host is a local of this test and must not stay registered after it.
    mainsystem::Destroy();
}

// Compares the texts the document makes for types, values and pages, then for members, elements
// and delegate entries. It runs before the script starts, so the globals hold what .gset and
// BuildHeap gave them.
TEST_F(VarDocument, TypeNamesValueTextsAndPageTexts) {
    BuildHeap();
    const std::int32_t g = GlobalSlot(kG), gs = GlobalSlot(kGs), grid = GlobalSlot(kGrid);
    const std::int32_t pts = GlobalSlot(kPts), dg = GlobalSlot(kDg), never = GlobalSlot(kNever);
    std::int32_t pos = -1, gridRow = -1, pt = -1;
    // These are the nested pages: pos is the array inside g, gridRow the second row of the grid,
    // and pt the second element of pts.
    ASSERT_TRUE(m_doc.GetSlotValue(g, 0, pos));
    ASSERT_TRUE(m_doc.GetSlotValue(grid, 1, gridRow));
    ASSERT_TRUE(m_doc.GetSlotValue(pts, 1, pt));
    // Page numbers are padded to seven places: 12 becomes "<     12>", nine characters in all.
    auto page = [](std::int32_t p) {
        char text[16];
        std::snprintf(text, sizeof text, "<%7d>", p);
        return std::string(text);
    };
    struct Case {
        Global global;
        std::string type, value;
    };
    // The string reference was set to 2, the index of gs, and shows gs's page. The int reference
    // fills two slots: ri shows 0 and ri_at shows 14, the index of myHP. A bool of 2 reads as
    // true, and function 0 reads as NULL, so the script's first function is a placeholder.
    const Case globals[] = {
        {kHPmax, "int", "0"},
        {kGf, "float", "1.50000"},
        {kGs, "string", "\"hi\""},
        {kGb, "bool", "true"},
        {kFz, "functype", "NULL"},
        {kFr, "functype", "&r"},
        {kG, "G", page(g)},
        {kGrid, "array@int@2", page(grid)},
        {kNever, "array@int@?", page(never)},  // never allocated
        {kPts, "array@Pt", page(pts)},
        {kDg, "delegate", page(dg)},
        {kRs, "ref string", page(gs)},
        {kRi, "ref int", "<      0>"},
        {kRiAt, "void", page(14)},
        {kMyHP, "int", "7"},
    };
    IVMDebugJabFile* jab = m_app.GetDebugVM().GetJabFile();
    for (const Case& c : globals) {
        const std::int32_t value = GlobalSlot(c.global);
        EXPECT_EQ(m_doc.GetTypeName(jab->GetGlobalType(c.global), value), c.type) << c.global;
        EXPECT_EQ(m_doc.FormatValue(jab->GetGlobalType(c.global), value), c.value) << c.global;
    }

    // Every code of the type table against a chosen page, and the raw texts.
    struct Code {
        std::int32_t code, value;
        std::string type;
    };
    const Code codes[] = {
        {0, 0, "void"},
        {13, -1, "struct"},
        {13, g, "G"},
        {14, grid, "array@int@2"},
        {14, gridRow, "array@int"},
        {14, -1, "array@int@?"},
        {15, gridRow, "array@float"},
        {16, gridRow, "array@string"},
        {17, pts, "array@Pt"},
        {17, pos, "array@Pt"},
        {18, 0, "ref int"},
        {19, 0, "ref float"},
        {20, 0, "ref string"},
        {21, g, "ref G"},
        {22, gridRow, "ref array@int"},
        {23, grid, "ref array@float@2"},
        {24, -1, "ref array@string@?"},
        {25, pt, "ref array@Pt@?"},
        {27, 0, "functype"},
        {30, gridRow, "array@functype"},
        {31, 0, "ref functype"},
        {32, gridRow, "ref array@functype"},
        {47, 0, "bool"},
        {50, gridRow, "array@bool"},
        {51, 0, "ref bool"},
        {52, grid, "ref array@bool@2"},
        {63, 0, "delegate"},
        {26, 0, "???"},
        {99, 0, "???"},
    };
    for (const Code& c : codes)
        EXPECT_EQ(m_doc.GetTypeName(c.code, c.value), c.type) << c.code;
    std::int32_t oneAndHalf = 0;
    const float f = 1.5f;
    // A slot is a 32-bit integer, so the float's bits are copied unchanged; a conversion would
    // give 1 instead.
    std::memcpy(&oneAndHalf, &f, 4);
    EXPECT_EQ(m_doc.FormatValue(11, oneAndHalf), "1.50000");
    EXPECT_EQ(m_doc.FormatValue(27, 0), "NULL");
    EXPECT_EQ(m_doc.FormatValue(27, 5), "&G@tick");
    EXPECT_EQ(m_doc.FormatValue(27, 999), "&???");
    EXPECT_EQ(m_doc.FormatValue(47, 2), "true");
    EXPECT_EQ(m_doc.FormatValue(47, 0), "false");
    EXPECT_EQ(m_doc.FormatValue(13, 12), "<     12>");
    EXPECT_EQ(m_doc.FormatValue(12, -1), "\"\"");

    // Page descriptions of every page type.
    const std::int32_t mainPage = m_app.GetDebugVM().GetPage()->GetCallPage(0);
    const std::int32_t pages = m_app.GetDebugVM().GetPage()->GetPageNumof();
    // Looks for the first page number with no page behind it. If all are in use the value stays at
    // the page count, which lies past the end and must read as "(empty)" too.
    std::int32_t freePage = pages;
    for (std::int32_t p = 0; p < pages && freePage == pages; ++p)
        if (!Pages().GetPage(p))
            freePage = p;
    struct PageCase {
        std::int32_t page;
        std::string text;
    };
    const PageCase pageCases[] = {
        {m_app.GetDebugVM().GetPage()->GetGlobalPageIndex(), common::SJ("ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ")},
        {mainPage, "main()"},
        {gs, "\"hi\""},
        {grid, "array@int@2"},
        {gridRow, "array@int"},
        {pts, "array@Pt"},
        {g, "G"},
        {pt, "Pt"},
        {dg, "delegate"},
        {freePage, "(empty)"},
        {pages + 5, "(empty)"},
    };
    for (const PageCase& c : pageCases)
        EXPECT_EQ(m_doc.GetPageText(c.page), c.text) << c.page;
    std::int32_t widest = 0;
    std::int64_t blocks = 0;
    // Works out the widest page text and the total block size page by page, to compare with the
    // document's own sums. Pages without memory add nothing to the total.
    for (std::int32_t p = 0; p < pages; ++p) {
        widest = std::max<std::int32_t>(widest, static_cast<std::int32_t>(m_doc.GetPageText(p).size()));
        if (IMemory* memory = m_app.GetDebugVM().GetPage()->GetPageMemory(p))
            blocks += memory->GetSize();
    }
    EXPECT_EQ(m_doc.GetPageTextWidth(), widest);
    EXPECT_EQ(m_doc.GetMemoryUse(), blocks);
    EXPECT_GT(blocks, 0);

    // A string page whose block holds no NUL ends at the block's end.
    IMemory* text = m_app.GetDebugVM().GetPage()->GetPageMemory(gs);
    ASSERT_NE(text, nullptr);
    const int size = text->GetSize();
    std::memset(text->GetBuffer(), 'A', static_cast<std::size_t>(size));
    EXPECT_EQ(m_doc.GetPageText(gs), "\"" + std::string(static_cast<std::size_t>(size), 'A') + "\"");
    // Puts a NUL back at the start, which leaves gs as an empty string for the rest of the test.
    text->GetBuffer()[0] = 0;

    // Struct members, array elements and the delegate's entries.
    EXPECT_EQ(m_doc.GetMemberCount(g), 2);
    std::string name;
    ASSERT_TRUE(m_doc.GetMemberName(g, 0, name));
    EXPECT_EQ(name, "pos");
    EXPECT_EQ(m_doc.GetMemberTypeName(g, 0), "array@Pt");
    EXPECT_EQ(m_doc.GetMemberValueText(g, 0), page(pos));
    EXPECT_EQ(m_doc.GetMemberNameWidth(g), 3);
    // g has members 0 and 1; index 2 is refused by the name call and gives an empty value text.
    EXPECT_FALSE(m_doc.GetMemberName(g, 2, name));
    EXPECT_EQ(m_doc.GetMemberValueText(g, 2), "");
    std::int32_t element = 0;
    ASSERT_TRUE(m_doc.GetArrayElementType(grid, element));
    EXPECT_EQ(element, 14);  // a level above the last: sub-array pages
    ASSERT_TRUE(m_doc.GetArrayElementType(gridRow, element));
    EXPECT_EQ(element, 10);
    // The minus sign counts in the width: "-12345" takes 6 characters, wider than the zeros beside
    // it.
    ASSERT_TRUE(m_doc.SetSlotValue(gridRow, 2, -12345));
    std::string elementText;
    ASSERT_TRUE(m_doc.GetArrayElementText(gridRow, 2, elementText));
    EXPECT_EQ(elementText, "-12345");
    EXPECT_EQ(m_doc.GetArrayElementWidth(gridRow), 6);
    EXPECT_FALSE(m_doc.GetArrayElementText(gridRow, 3, elementText));
    EXPECT_EQ(m_doc.GetSlotCount(grid), 2);
    EXPECT_EQ(m_doc.GetDelegateCount(dg), 2);
    std::string entry;
    ASSERT_TRUE(m_doc.GetDelegateEntryText(dg, 0, entry));
    EXPECT_EQ(entry, "    -1 <r> (0)");
    ASSERT_TRUE(m_doc.GetDelegateEntryText(dg, 1, entry));
    char expected[64];
    // The entry text is the object's page in six places, the function's name and the serial in
    // brackets.
    std::snprintf(expected, sizeof expected, "%6d <G@tick> (%d)", g, Pages().GetPage(g)->m_serial);
    EXPECT_EQ(entry, expected);
    EXPECT_FALSE(m_doc.GetDelegateEntryText(dg, 2, entry));
    std::int32_t object = 0;
    ASSERT_TRUE(m_doc.GetDelegateObject(dg, 1, object));
    EXPECT_EQ(object, g);
}

TEST_F(VarDocument, CurrentFunctionStackEditsAndLeakCheckAtPausePoints) {
    BuildHeap();
    Break(0, 10);  // inside the method
    Break(0, 2);   // each call of r
    Break(0, 7);   // before main shows its values
    Break(0, 9);   // with a temporary string on the stack
    Break(0, 8);   // after: the run ends there
    std::string report;
    int rHits = 0;
    // The steps run later, inside RunSteps, and capture by reference, so report and rHits must be
    // declared in this scope.
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        // G@tick on g, called down from main through the three special forms.
        EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;
        IVMDebugPage3* page = m_app.GetDebugVM().GetPage();
        // The depth counts the stack's bottom entry as well: that entry, main, the three special
        // functions and the method make 6, while the frame list starts at main and has 5.
        ASSERT_EQ(page->GetCallDepth(), 6);
        // The names G@0, G@1 and G@2 are shown as constructor, destructor and "!" form of G;
        // G@tick is shown as an ordinary method. The longest, "G::tick", gives the width of 7
        // checked below.
        const char* frames[] = {"main", "G::G", "G::~G", "G::!G", "G::tick"};
        for (std::int32_t i = 0; i < 5; ++i) {
            std::string name;
            ASSERT_TRUE(m_doc.GetCallFrameName(i, name)) << i;
            EXPECT_EQ(name, frames[i]);
        }
        std::int32_t frame = -1;
        ASSERT_TRUE(m_doc.GetCallFrame(4, frame));
        EXPECT_EQ(frame, page->GetLocalPage());
        EXPECT_EQ(m_doc.GetCallFrameNameWidth(), 7);
        EXPECT_EQ(m_doc.GetLocalCount(), 1);
        EXPECT_EQ(m_doc.GetLocalValueText(0), "5");
        // The struct stack holds g once more than its slot does.
        std::vector<std::int32_t> counters(static_cast<std::size_t>(page->GetPageNumof()), 0);
        ASSERT_TRUE(m_doc.CountPageRefs(page->GetGlobalPageIndex(), counters));
        ASSERT_TRUE(m_doc.CountFunctionStackRefs(counters));
        const std::int32_t g = GlobalSlot(kG);
        const std::int32_t before = counters[static_cast<std::size_t>(g)];
        ASSERT_TRUE(m_doc.CountStructStackRefs(counters));
        EXPECT_EQ(counters[static_cast<std::size_t>(g)], before + 1);
        EXPECT_EQ(page->GetPageRefCount(g), before + 1);
        Resume();
    });
    // The first two stops in r, with n = 2 and n = 1. The leak check must hold while calls are
    // still nested.
    for (int i = 0; i < 2; ++i)
        steps.push_back([&] {
            ++rHits;
            EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;
            Resume();
        });
    steps.push_back([&] {
        // The innermost call, n = 0.
        ++rHits;
        EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;
        ASSERT_EQ(m_doc.GetLocalCount(), 2);
        std::string name;
        ASSERT_TRUE(m_doc.GetLocalName(1, name));
        EXPECT_EQ(name, "v");
        EXPECT_EQ(m_doc.GetLocalValueText(0), "0");
        EXPECT_EQ(m_doc.GetLocalValueText(1), "10");
        EXPECT_EQ(m_doc.GetLocalTypeName(1), "int");
        EXPECT_EQ(m_doc.GetLocalNameWidth(), 1);
        EXPECT_EQ(m_doc.GetLocalTypeNameWidth(), 3);
        EXPECT_EQ(m_doc.GetLocalValueWidth(), 2);
        // The frames below show their own calls' locals.
        const char* values[] = {"12", "11", "10"};
        for (std::int32_t i = 1; i <= 3; ++i) {
            std::int32_t frame = -1;
            ASSERT_TRUE(m_doc.GetCallFrame(i, frame));
            EXPECT_EQ(m_doc.GetFrameLocalValueText(frame, 1), values[i - 1]);
            EXPECT_EQ(m_doc.GetFrameLocalTypeName(frame, 0), "int");
            EXPECT_EQ(m_doc.GetFrameLocalNameWidth(frame), 1);
        }
        std::int32_t frame = -1;
        // The list ends at frame 3, so 5 and -1 are both refused.
        EXPECT_FALSE(m_doc.GetCallFrame(5, frame));
        EXPECT_FALSE(m_doc.GetCallFrame(-1, frame));
        Resume();
    });
    steps.push_back([&] {
        // main's own frame, depth 2: the list holds main alone.
        EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;
        EXPECT_EQ(m_doc.GetCallFrameNameWidth(), 4);
        EXPECT_TRUE(m_doc.SetGlobalValue(kMyHP, 77));
        EXPECT_TRUE(m_doc.SetLocalValue(0, 33));
        EXPECT_TRUE(m_doc.SetSlotValue(GlobalSlot(kG), 1, 44));
        // Out of range: false and nothing written.
        const std::int32_t global = m_app.GetDebugVM().GetPage()->GetGlobalPageIndex();
        const std::int32_t slots = m_doc.GetSlotCount(global);
        // Slots 0 to 16 exist, so 17 is the first index past the end. The two reads below make
        // sure that the refused writes left hidden at 0 and myHP at 77.
        EXPECT_EQ(slots, 17);
        EXPECT_FALSE(m_doc.SetSlotValue(global, slots, 1));
        EXPECT_FALSE(m_doc.SetSlotValue(global, -1, 1));
        // The locals of main are p and tmp, so index 2 is the first one refused.
        EXPECT_FALSE(m_doc.SetLocalValue(2, 1));
        EXPECT_FALSE(m_doc.SetGlobalValue(17, 1));
        EXPECT_EQ(GlobalSlot(kHidden), 0);
        EXPECT_EQ(GlobalSlot(kMyHP), 77);
        Resume();
    });
    steps.push_back([&] {
        // The text of myHP waits on the value stack for the box. The check's
        // roots are the variables' stacks only, so it names that page alone.
        EXPECT_FALSE(m_doc.CheckPageLeaks(report));
        int temporary = -1, refs = -1, counted = -1;
        // The temporary string's page number is not known beforehand, so it is read from the
        // report. The whole line is then built again from it, and the comparison also proves that
        // no second line follows.
        ASSERT_EQ(std::sscanf(report.c_str(), "Page %d : Ref %d != %d\r\n", &temporary, &refs, &counted), 3)
            << report;
        char line[64];
        std::snprintf(line, sizeof line, "Page %d : Ref 1 != 0\r\n", temporary);
        EXPECT_EQ(report, line);
        EXPECT_EQ(m_doc.GetPageText(temporary), "\"77\"");
        Resume();
    });
    // The recorder is set up before the run, because the script's message boxes appear while
    // RunSteps is working.
    platform::dialog::CBoxRecorder recorder;
    RunSteps(steps);
    EXPECT_EQ(rHits, 3);
    const std::vector<std::string> shown = recorder.RecordedTexts();
    // An assertion, not an expectation, since the lines below index the first three texts.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "77");
    EXPECT_EQ(shown[1], "33");
    EXPECT_EQ(shown[2], "44");
}

TEST_F(VarDocument, FunctionStackOfDepthOneIsEmpty) {
    // Before the run the stack holds its bottom entry and main.
    IVMDebugPage3* page = m_app.GetDebugVM().GetPage();
    // Of the two entries one is the frame list's main. Its two locals, p and tmp, can already be
    // read although no instruction has run.
    EXPECT_EQ(page->GetCallDepth(), 2);
    std::string name;
    ASSERT_TRUE(m_doc.GetCallFrameName(0, name));
    EXPECT_EQ(name, "main");
    EXPECT_EQ(m_doc.GetCallFrameNameWidth(), 4);
    EXPECT_EQ(m_doc.GetLocalCount(), 2);
    EXPECT_EQ(m_doc.GetLocalTypeName(1), "string");
}

// Globals by group: HPmax and gf in the root group (no backslash, one), gs,
// g and myHP in battle, gb in System, fz and fr in a group whose name holds
// a trail byte 0x5C; hidden is not in the file.
DebugGroupsDescription Groups() {
    // The group is the part between the first and the second backslash, here battle. In the same
    // way "src\\ソ部\\deep\\c.jaf" belongs to ソ部 and not to deep, and a path with fewer than two
    // backslashes belongs to the root group.
    const std::string battle = "src\\battle\\a.jaf";
    DebugGroupsDescription d;
    d.entries = {{"HPmax", "a.jaf"},
                 {"gf", "\\a.jaf"},
                 {"gs", battle},
                 {"gb", "src\\System\\b.jaf"},
                 {"fz", common::SJ("src\\ソ部\\c.jaf")},
                 {"fr", common::SJ("src\\ソ部\\deep\\c.jaf")},
                 {"g", battle},
                 {"grid", battle},
                 {"never", battle},
                 {"pts", battle},
                 {"dg", battle},
                 {"rs", battle},
                 {"ri", battle},
                 {"ri_at", battle},
                 {"myHP", battle},
                 {common::SJ("ソHP"), "x.jaf"}};
    return d;
}

// Loads damaged and good group files, then follows the list of shown globals through filters,
// group switches and a reload. The order matters, since the filter and the groups carry over from
// one part to the next.
TEST_F(VarDocument, GroupsAndFilter) {
    // Refused files: the viewer does not open and nothing is kept.
    struct Refused {
        const char* what;
        std::function<void(DebugGroupsDescription&)> damage;
    };
    const Refused refused[] = {
        {"11 bytes", [](DebugGroupsDescription& d) { d.truncateTo = 11; }},
        {"another magic", [](DebugGroupsDescription& d) { d.magic = "JDG2"; }},
        {"version 2", [](DebugGroupsDescription& d) { d.version = 2; }},
        {"count past the end", [](DebugGroupsDescription& d) { d.extraCount = 1; }},
        {"name without its NUL", [](DebugGroupsDescription& d) { d.dropLastNameNul = true; }},
        {"cut inside the 16 bytes",
         [](DebugGroupsDescription& d) { d.truncateTo = testsupport::BuildDebugGroups(d).size() - 1; }},
    };
    for (const Refused& r : refused) {
        // Each damage starts from a fresh description and a new document, so no case can be hidden
        // by what an earlier one left behind. After a refusal there are no groups at all, not even
        // the two a good file begins with.
        DebugGroupsDescription d = Groups();
        r.damage(d);
        CVarDocument doc;
        ASSERT_TRUE(doc.Attach(m_app.GetDebugVM().GetDebug(), m_app.GetDebugVM().GetPage(),
                               m_app.GetDebugVM().GetJabFile()));
        EXPECT_FALSE(doc.Load(WriteGroups(d, "bad.DebugV"))) << r.what;
        EXPECT_EQ(doc.GetGroupCount(), 0) << r.what;
        EXPECT_EQ(doc.FindGroupOfName("HPmax"), -1) << r.what;
    }
    // A failed load does not use up the document's one reading of the group file: the load that
    // follows on the same document succeeds.
    EXPECT_FALSE(m_doc.Load(m_folder.System("missing.DebugV")));

    ASSERT_TRUE(m_doc.Load(WriteGroups(Groups())));
    const std::string root = common::SJ("ルート");
    struct GroupCase {
        const char* name;
        std::string group;
    };
    const GroupCase groupCases[] = {
        {"HPmax", root},
        {"gf", root},
        {"gs", "battle"},
        {"gb", "System"},
        {"fz", common::SJ("ソ部")},
        {"fr", common::SJ("ソ部")},
        {"myHP", "battle"},
    };
    for (const GroupCase& c : groupCases)
        EXPECT_EQ(m_doc.GetGroupName(m_doc.FindGroupOfName(c.name)), c.group) << c.name;
    EXPECT_EQ(m_doc.GetGroupCount(), 4);  // System, root, battle, the 0x5C group
    EXPECT_EQ(m_doc.FindGroupOfName("hidden"), -1);
    // The index -1, which hidden has, is named like the root group, although the global is not
    // listed with that group.
    EXPECT_EQ(m_doc.GetGroupName(-1), root);
    // The width covers all globals: the 6 comes from "hidden", which is not shown.
    EXPECT_EQ(m_doc.GetGlobalNameWidth(), 6);
    // The heap is not built in this test, yet the width holds: "array@int@2" and "array@int@?"
    // both have 11 characters.
    EXPECT_EQ(m_doc.GetGlobalTypeNameWidth(), static_cast<std::int32_t>(std::string("array@int@2").size()));

    auto shown = [&] {
        std::vector<std::int32_t> rows;
        for (std::int32_t i = 0; i < m_doc.GetShownGlobalCount(); ++i)
            rows.push_back(m_doc.GetShownGlobal(i));
        return rows;
    };
    using Rows = std::vector<std::int32_t>;
    // Index 15, hidden, is left out because the group file does not name it. Without a filter the
    // rows keep the order of the indexes.
    EXPECT_EQ(shown(), (Rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}));
    // There are 16 rows, 0 to 15, so row 16 gives -1.
    EXPECT_EQ(m_doc.GetShownGlobal(16), -1);
    EXPECT_EQ(m_doc.GetGlobalValueWidth(), 9);  // "<      N>"
    struct FilterCase {
        const char* filter;
        Rows rows;
    };
    // The match is case-sensitive and may begin at any character of the name: "g" finds dg as well
    // as gs, and "hp" finds nothing. With a text the rows come sorted by name; the empty text
    // brings back the order of the indexes.
    const FilterCase filters[] = {
        {"HP", {kHPmax, kMyHP, kSoHP}},  // name order
        {"\\", {}},                      // the trail byte of ソ is not a character start
        {common::SJ("ソ").c_str(), {kSoHP}},
        {"hp", {}},
        {"g", {kDg, kG, kGb, kGf, kGrid, kGs}},
        {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}},
    };
    for (const FilterCase& c : filters) {
        m_doc.SetFilter(std::string(c.filter));
        EXPECT_EQ(shown(), c.rows) << c.filter;
    }
    // Switching battle off hides its globals, with or without a filter.
    const std::int32_t battle = m_doc.FindGroupOfName("gs");
    // The switches are changed in place, and the list does not follow until SetFilter runs again.
    // Called without a text it keeps the current filter, here the empty one.
    m_doc.GetGroupSwitches()[static_cast<std::size_t>(battle)] = 0;
    m_doc.SetFilter();
    EXPECT_EQ(shown(), (Rows{kHPmax, kGf, kGb, kFz, kFr, kSoHP}));
    m_doc.SetFilter(std::string("HP"));
    EXPECT_EQ(shown(), (Rows{kHPmax, kSoHP}));
    // Battle is on again before the reload, or its globals would stay hidden in the lists checked
    // below.
    m_doc.GetGroupSwitches()[static_cast<std::size_t>(battle)] = 1;

    // The filter outlives a reload: Load lists everything, the set-up's
    // SetFilter without a text applies the old filter again.
    ASSERT_TRUE(m_doc.Load(m_folder.System("code.DebugV")));
    EXPECT_EQ(m_doc.GetShownGlobalCount(), 16);
    m_doc.SetFilter();
    EXPECT_EQ(shown(), (Rows{kHPmax, kMyHP, kSoHP}));
    EXPECT_EQ(m_doc.GetFilter(), "HP");
    // The group file is read once per document.
    ASSERT_TRUE(m_doc.Load(m_folder.System("missing.DebugV")));
    EXPECT_EQ(m_doc.GetGroupCount(), 4);
}

TEST(GroupFile, ReaderNumbersGroupsInFirstAppearance) {
    // Direct checks of the reader: group numbers follow first appearance.
    DebugGroupsDescription d = Groups();
    std::vector<std::string> groups;
    std::map<std::string, std::int32_t> groupOf;
    ASSERT_TRUE(ParseGroupFile(testsupport::BuildDebugGroups(d), groups, groupOf));
    // System and the root group come first, before any entry is read: the first entry belongs to
    // the root group, and yet System has number 0. The groups found in the entries follow from 2
    // on.
    EXPECT_EQ(groups,
              (std::vector<std::string>{"System", common::SJ("ルート"), "battle", common::SJ("ソ部")}));
    EXPECT_EQ(groupOf.at("gb"), 0);
    // Empty and zero-count files.
    d.entries.clear();
    groups.clear();
    // The map still holds the names of the first reading, so finding it empty afterwards shows
    // that the reader clears it. The two fixed groups are there even without entries.
    ASSERT_TRUE(ParseGroupFile(testsupport::BuildDebugGroups(d), groups, groupOf));
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groupOf.empty());
}

// Compares the reference counts the machine keeps with those found by walking from the variables.
// A report line gives the page, the machine's count and the counted one, so "Ref 3 != 2" means one
// reference too many.
TEST_F(VarDocument, PageLeakReports) {
    BuildHeap();
    std::string report;
    ASSERT_TRUE(m_doc.CheckPageLeaks(report)) << report;
    EXPECT_EQ(report, "");

    // gs's page is held by gs and the reference rs.
    const std::int32_t shared = GlobalSlot(kGs);
    ASSERT_EQ(GlobalSlot(kRs), shared);
    ASSERT_EQ(m_app.GetDebugVM().GetPage()->GetPageRefCount(shared), 2);
    // A new page starts with one reference, and no slot names it, so the walk counts 0. Its number
    // must be above gs's page, because the report lists the pages in rising order.
    const std::int32_t unreached = Pages().NewStringPage();
    ASSERT_GT(unreached, shared);
    char sharedLine[64], unreachedLine[64];
    std::snprintf(sharedLine, sizeof sharedLine, "Page %d : Ref 3 != 2\r\n", shared);
    std::snprintf(unreachedLine, sizeof unreachedLine, "Page %d : Ref 1 != 0\r\n", unreached);

    struct Case {
        const char* what;
        std::function<void()> change, undo;
        std::string report;
    };
    const Case cases[] = {
        {"unreached page", [] {}, [] {}, unreachedLine},
        {"shared page raised", [&] { Pages().AddRef(shared); }, [&] { Pages().DeletePage(shared); },
         std::string(sharedLine) + unreachedLine},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(m_doc.CheckPageLeaks(report)) << c.what;
        EXPECT_EQ(report, c.report) << c.what;
        c.undo();
    }
    // This was the page's one reference, so the page goes and the counts agree again.
    ASSERT_TRUE(Pages().DeletePage(unreached));
    EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;

    // No global page; no views at all.
    NoGlobalPage noGlobal(m_app.GetDebugVM().GetPage());
    // Without a global page the walk has no root, and the report holds the failure message instead
    // of page lines.
    CVarDocument broken;
    ASSERT_TRUE(broken.Attach(m_app.GetDebugVM().GetDebug(), &noGlobal, m_app.GetDebugVM().GetJabFile()));
    EXPECT_FALSE(broken.CheckPageLeaks(report));
    EXPECT_EQ(report, common::SJ("ページカウントに失敗しました"));
    CVarDocument detached;
    // The old text shows that even a document with no views clears the report before it returns
    // false.
    report = "old";
    EXPECT_FALSE(detached.CheckPageLeaks(report));
    EXPECT_EQ(report, "");

    // An erased element's slot holds -1 while its destructor runs.
    const std::int32_t pts = GlobalSlot(kPts);
    std::int32_t element = -1;
    ASSERT_TRUE(m_doc.GetSlotValue(pts, 0, element));
    ASSERT_TRUE(Pages().GetPage(pts)->ReleaseElementAt(0));
    EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;
    // A slot naming a free page fails the count.
    ASSERT_TRUE(m_doc.SetSlotValue(pts, 0, element));
    EXPECT_FALSE(m_doc.CheckPageLeaks(report));
    EXPECT_EQ(report, common::SJ("ページカウントに失敗しました"));
    // The slot goes back to -1, so that it no longer names a freed page when the test ends.
    ASSERT_TRUE(m_doc.SetSlotValue(pts, 0, -1));
}

// A chain of nested struct pages is counted without recursion.
TEST_F(VarDocumentFixture, DeepChainOfStructPages) {
    // A Node holds an array of Node, so a chain can be made as long as wanted. Each level takes
    // two pages, the array and its one element.
    StartScript(R"(
.keyc 42
.struct Node
.member array@struct:Node next
.endstruct
.global struct:Node head
.function void main
    RETURN
.main main
)");
    std::int32_t node = -1;
    ASSERT_TRUE(m_doc.GetGlobalValue(0, node));
    const int one[] = {1};
    // Slot 0 of the node names its array, and slot 0 of the array names the next node, where the
    // following pass goes on. After 100000 passes the chain is 200000 pages deep, far more than a
    // walk with one call per page could be expected to manage.
    for (int i = 0; i < 100000; ++i) {
        std::int32_t next = -1;
        ASSERT_TRUE(m_doc.GetSlotValue(node, 0, next));
        ASSERT_TRUE(kolm3vm::GetArrayView(Pages().GetPage(next))->Alloc(one, 1));
        ASSERT_TRUE(m_doc.GetSlotValue(next, 0, node));
    }
    std::string report;
    EXPECT_TRUE(m_doc.CheckPageLeaks(report)) << report;
    // An extra reference on the last node gives 2 against 1. The report naming just this page
    // shows that the walk reaches the far end of the chain.
    Pages().AddRef(node);
    EXPECT_FALSE(m_doc.CheckPageLeaks(report));
    char line[64];
    std::snprintf(line, sizeof line, "Page %d : Ref 2 != 1\r\n", node);
    EXPECT_EQ(report, line);
    Pages().DeletePage(node);
}

}  // namespace
}  // namespace dpvariable::documenttest
