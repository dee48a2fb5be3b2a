/*
 * Lets scripts write to the tabs of the log viewer. Each handler fetches the COutputLog instance
 * anew and keeps nothing between calls. Apart from CreateTab, the handlers take a tab number as
 * argument 0 and check it through TabOf before acting. When the viewer or the tab is absent, those
 * with a result report false and the others do nothing, so a script runs on without a log.
 */
#include "system_libraries/outputlog/output_log_library.h"

#include "main_system/debug/output_log.h"

namespace outputlog {

namespace {

using kolm3vm::CLibraryCall;
using dplogviewer::CLogWnd;
using dplogviewer::COutputLog;

// The tab that argument 0 names; null without a log viewer or for a number
// that names no tab.
CLogWnd* TabOf(const COutputLog* log, const CLibraryCall& call) {
    return log ? log->GetTab(call.Int(0)) : nullptr;
}

void CreateTab(const CLibraryCall& call) {
    // Without a log viewer the script gets -1 in place of a tab number.
    COutputLog* log = COutputLog::GetInstance();
    // A new tab also for a name that exists.
    call.SetInt(log ? log->CreateTab(call.Text(0).c_str()) : -1);
}

void AddText(const CLibraryCall& call) {
    if (CLogWnd* tab = TabOf(COutputLog::GetInstance(), call))
        tab->AddText(call.Text(1).c_str());
}

void ClearTab(const CLibraryCall& call) {
    COutputLog* log = COutputLog::GetInstance();
    // The tab is looked up only as a check, since Clear takes the number. TabOf gives null for a
    // null log, so this test covers both.
    if (TabOf(log, call))
        log->Clear(call.Int(0));
}

void SaveTab(const CLibraryCall& call) {
    COutputLog* log = COutputLog::GetInstance();
    // Scripts save relative to the LOG folder only.
    call.SetBool(TabOf(log, call) && log->SaveLog(call.Text(1).c_str(), call.Int(0), false));
}

void SetSaveOnClose(const CLibraryCall& call) {
    // In the line below TabOf has to stand first: it stops the expression before a null log is
    // used.
    COutputLog* log = COutputLog::GetInstance();
    call.SetBool(TabOf(log, call) && log->SetSaveOnClose(call.Int(0), call.Text(1).c_str()));
}

void ClearSaveOnClose(const CLibraryCall& call) {
    COutputLog* log = COutputLog::GetInstance();
    call.SetBool(TabOf(log, call) && log->ClearSaveOnClose(call.Int(0)));
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "CreateTab", &CreateTab},
    {1, "AddText", &AddText},
    {2, "ClearTab", &ClearTab},
    {3, "SaveTab", &SaveTab},
    {4, "SetSaveOnClose", &SetSaveOnClose},
    {5, "ClearSaveOnClose", &ClearSaveOnClose},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built on the first dispatch or lookup and shared by later ones.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace outputlog
