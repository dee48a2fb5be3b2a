#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace testsupport {

// Lowers the process's file-size limit for one scope, standing in for a full
// disk: a write past the limit fails (SIGXFSZ is ignored meanwhile) instead
// of ending the process. The limit and the signal's handler are restored on
// leaving the scope.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0) {
            ADD_FAILURE() << "getrlimit failed";
            return;
        }
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        m_handlerSet = true;
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_limitSet = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!m_limitSet)
            ADD_FAILURE() << "setrlimit failed";
    }
    ~ScopedFileSizeLimit() {
        if (m_limitSet)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        if (m_handlerSet)
            ::signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // False when the limit could not be set; the test asserts it.
    bool Ok() const { return m_limitSet; }

private:
    struct rlimit m_saved {};
    sighandler_t m_previousHandler = SIG_DFL;
    bool m_handlerSet = false;
    bool m_limitSet = false;
};

}  // namespace testsupport
