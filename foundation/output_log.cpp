/*
 * Keeps a non-owning pointer to the current log object and looks up its debug tab by index.
 */
#include "foundation/output_log.h"

namespace dplogviewer {
namespace {

COutputLog*& Instance() {
    static COutputLog* instance = nullptr;
    return instance;
}

}  // namespace

COutputLog::~COutputLog() {
    // An object that was already replaced must not clear its successor's registration.
    if (Instance() == this)
        Instance() = nullptr;
}

COutputLog* COutputLog::GetInstance() {
    return Instance();
}

void COutputLog::SetInstance(COutputLog* log) {
    Instance() = log;
}

CLogWnd* COutputLog::DebugTab() const {
    if (m_debugTab < 0 || static_cast<std::size_t>(m_debugTab) >= m_tabs.size())
        return nullptr;
    return m_tabs[m_debugTab];
}

}  // namespace dplogviewer
