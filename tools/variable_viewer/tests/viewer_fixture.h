#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "platform/window/window.h"
#include "script_vm/page_manager.h"
#include "script_vm/page_views.h"
#include "testing/debug_groups_writer.h"
#include "tools/script_debugger/tests/debugger_fixture.h"
#include "tools/script_tool_kit/tests/kit_fixture.h"
#include "tools/variable_viewer/app.h"

namespace dpvariable::test {

namespace pw = platform::window;

// Globals: HPmax 100, gf 1.5, gs "hi", gb true, fz, g (a G, whose pos holds
// four Pt), myHP 7. main pauses on line 2 and shows myHP, gf, gb and gs in
// boxes on line 3.
inline const char* kViewerScript = R"(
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
.global struct:G g
.global int myHP
.gset HPmax 100
.gset gf 1.5
.gset gs "hi"
.gset gb 1
.gset myHP 7
.function void 0
    RETURN
.source t.txt
.function void main
    .local int p
.line 1
    PUSH 0
    POP
.line 2
    PUSH 0
    POP
.line 3
    SH_GLOBALREF gl:myHP
    I_STRING
    CALLSYS 7
    S_POP
    PUSHGLOBALPAGE
    PUSH gl:gf
    REF
    PUSH -1
    FTOS
    CALLSYS 7
    S_POP
    SH_GLOBALREF gl:gb
    I_STRING
    CALLSYS 7
    S_POP
    PUSHGLOBALPAGE
    PUSH gl:gs
    S_REF
    CALLSYS 7
    S_POP
.line 4
    RETURN
.main main
)";

enum Global { kHPmax, kGf, kGs, kGb, kFz, kG, kMyHP };

// Groups: System (gb), the root group (HPmax, gf, fz) and battle (gs, g, myHP).
inline testsupport::DebugGroupsDescription ViewerGroups() {
    testsupport::DebugGroupsDescription d;
    const std::string battle = "src\\battle\\a.jaf";
    d.entries = {{"HPmax", "a.jaf"},          {"gf", "a.jaf"}, {"gs", battle}, {"gb", "src\\System\\b.jaf"},
                 {"fz", "a.jaf"},             {"g", battle},   {"myHP", battle}};
    return d;
}

// The real machine paused by the debugger, the viewer's tool object made and
// initialised through the main system, windows in process, a settings store
// of the test's own and a timer clock the test moves.
class ViewerFixture : public dpanalysis::test::DebuggerFixture {
protected:
    void SetUp() override {
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&kittest::TestClock);
        testsupport::DebugInfoDescription info;
        info.sources = {{"t.txt", "1\n2\n3\n4", {}}};
        Start(kViewerScript, info);
        const std::vector<std::uint8_t> bytes = testsupport::BuildDebugGroups(ViewerGroups());
        ASSERT_TRUE(m_folder.Write("code.DebugV", std::string(bytes.begin(), bytes.end())));
        m_main.m_services[kolm3vm::kIID_IVM] = static_cast<IVM*>(m_vm);
        mainsystem::Destroy();
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(static_cast<IMainSystem*>(&m_main)));
        ASSERT_TRUE(Create(0));
        m_viewer = GetInstance();
        ASSERT_TRUE(m_viewer->Initialize());
        // g.pos holds four elements.
        const int four[] = {4};
        std::int32_t pos = -1;
        ASSERT_TRUE(Doc().GetSlotValue(GlobalSlot(kG), 0, pos));
        ASSERT_TRUE(kolm3vm::GetArrayView(m_vm->GetPageManager().GetPage(pos))->Alloc(four, 1));
    }
    void TearDown() override {
        Destroy();
        mainsystem::Destroy();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        DebuggerFixture::TearDown();
    }

    CVarDocument& Doc() { return m_viewer->GetDocument(); }
    std::int32_t GlobalSlot(std::int32_t global) {
        std::int32_t value = -1;
        EXPECT_TRUE(m_viewer->GetDocument().GetGlobalValue(global, value));
        return value;
    }
    bool OpenViewer() { return m_viewer->Open(); }
    WindowHandle Frame() { return m_viewer->GetHandle(); }
    void Command(int command) { pw::SendMessage(Frame(), pw::msg::kCommand, static_cast<pw::WParam>(command), 0); }
    CVarWnd& List(int kind) {
        return kind == CVarWnd::kDetail ? m_viewer->m_detailList : m_viewer->m_pageLists[static_cast<std::size_t>(kind)];
    }
    // A click (or right click, or double click) on a row of a list.
    void Click(CVarWnd& list, int row, std::uint32_t message = pw::msg::kLButtonUp) {
        pw::SendMessage(list.GetHandle(), message, 0, pw::MakePoint(10, row * list.m_fontSize + 2));
    }
    // The shown row of a global.
    int RowOf(std::int32_t global) {
        for (int i = 0; i < Doc().GetShownGlobalCount(); ++i)
            if (Doc().GetShownGlobal(i) == global)
                return i;
        return -1;
    }
    std::uint32_t StoredValue(const char* key, const char* name, std::uint32_t missing = 0xDEAD) {
        win32only::CRegistry registry;
        std::uint32_t value = missing;
        if (!registry.Open(key, win32only::CRegistry::kCurrentUser) || !registry.ReadDWORD(name, value))
            return missing;
        return value;
    }
    void Store(const char* key, const char* name, std::uint32_t value) {
        win32only::CRegistry registry;
        ASSERT_TRUE(registry.Create(key, win32only::CRegistry::kCurrentUser));
        ASSERT_TRUE(registry.WriteDWORD(name, value));
    }
    // Fires the windows' due timers at the test clock moved on by `ms`.
    void Advance(int ms) {
        kittest::g_now += static_cast<std::uint64_t>(ms);
        kittest::Pump();
    }

    kittest::CScopedConfigHome m_config;
    platform::dialog::CBoxRecorder m_boxes;
    CApp* m_viewer = nullptr;
};

}  // namespace dpvariable::test
