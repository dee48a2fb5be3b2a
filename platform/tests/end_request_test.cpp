#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "platform/system/end_request.h"

namespace {

namespace ps = platform::system;

// Each case runs in a child process of its own (a death test): the handlers
// and the request are the process's.

// SIGTERM, SIGINT and SIGHUP each become the request and nothing more: the
// process goes on, the pump ends the game.
TEST(EndRequestDeathTest, EachSignalBecomesTheRequest) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                ps::InstallEndRequestHandlers();
                ps::InstallEndRequestHandlers();  // a second call changes nothing
                if (ps::EndRequested() != 0)
                    ::_exit(2);
                ::raise(signal);
                ::_exit(ps::EndRequested() == signal && ps::EndRequestFlag().load() == signal ? 0 : 3);
            },
            testing::ExitedWithCode(0), "")
            << "signal " << signal;
    }
}

// A second signal while the end runs ends the process at once, killed by it
// as without a handler.
TEST(EndRequestDeathTest, SecondSignalEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            ps::InstallEndRequestHandlers();
            ::raise(SIGTERM);
            ::raise(SIGINT);
            ::_exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(
        {
            ps::InstallEndRequestHandlers();
            ::raise(SIGHUP);
            ::raise(SIGHUP);
            ::_exit(0);
        },
        testing::KilledBySignal(SIGHUP), "");
}

TEST(EndRequest, TestsSetAndClearIt) {
    ps::RequestEnd(SIGTERM);
    EXPECT_EQ(ps::EndRequested(), SIGTERM);
    ps::ClearEndRequest();
    EXPECT_EQ(ps::EndRequested(), 0);
}

}  // namespace
