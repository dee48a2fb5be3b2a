#include "system_libraries/outputlog/output_log_library.h"

#include "foundation/output_log.h"
#include "system_libraries/library_arguments.h"

namespace outputlog {

namespace {

constexpr int kLastFunction = 5;

}  // namespace

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > kLastFunction)
        return false;
    const systemlibrary::CLibraryArguments args(arguments, result);
    dplogviewer::COutputLog* log = dplogviewer::COutputLog::GetInstance();
    if (function == 0) {
        // A new tab also for a name that exists.
        args.SetInt(log ? log->CreateTab(args.Text(0).c_str()) : -1);
        return true;
    }
    const int tab = args.Int(0);
    dplogviewer::CLogWnd* logTab = log ? log->GetTab(tab) : nullptr;
    switch (function) {
        case 1:
            if (logTab)
                logTab->AddText(args.Text(1).c_str());
            break;
        case 2:
            if (logTab)
                log->Clear(tab);
            break;
        case 3:
            // Scripts save relative to the LOG folder only.
            args.SetBool(logTab && log->SaveLog(args.Text(1).c_str(), tab, false));
            break;
        case 4:
            args.SetBool(logTab && log->SetSaveOnClose(tab, args.Text(1).c_str()));
            break;
        case 5:
            args.SetBool(logTab && log->ClearSaveOnClose(tab));
            break;
    }
    return true;
}

}  // namespace outputlog
