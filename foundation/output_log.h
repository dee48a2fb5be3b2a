#pragma once

#include <vector>

#include "foundation/log_wnd.h"

namespace dplogviewer {

// The log viewer's one object, present while the tool exists: its tabs in
// creation order and the tab that takes the program's debug output (the
// first it creates; out of range means none). Window thread only.
class COutputLog {
public:
    COutputLog() = default;
    virtual ~COutputLog();
    COutputLog(const COutputLog&) = delete;
    COutputLog& operator=(const COutputLog&) = delete;

    // The tool's object, or null while there is none.
    static COutputLog* GetInstance();
    // Set by the tool when it is created, and null when it ends (the
    // destructor clears it for an object that is still the instance).
    static void SetInstance(COutputLog* log);

    // The tab for debug output, or null.
    CLogWnd* DebugTab() const;

    std::vector<CLogWnd*> m_tabs;  // not owned
    int m_debugTab = -1;
};

}  // namespace dplogviewer
