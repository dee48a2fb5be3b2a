#include <gtest/gtest.h>

#include <utility>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "platform/system/end_request.h"

namespace {

namespace ps = platform::system;

// Longer than the half second in which a signal counts as the first again.
const timespec kPastOneRequest{0, 600'000'000};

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
// as without a handler. The child waits out the half second in which a signal
// counts as the first one delivered again.
TEST(EndRequestDeathTest, SecondSignalEndsTheProcessAtOnce) {
    for (const auto& [first, second] : {std::pair{SIGTERM, SIGINT}, std::pair{SIGHUP, SIGHUP}}) {
        EXPECT_EXIT(
            {
                ps::InstallEndRequestHandlers();
                ::raise(first);
                ::nanosleep(&kPastOneRequest, nullptr);
                ::raise(second);
                ::_exit(0);
            },
            testing::KilledBySignal(second), "")
            << "signals " << first << ", " << second;
    }
}

// `timeout` sends SIGTERM to the program and then to its process group: the
// two deliveries of one request end the game once, not by force.
TEST(EndRequestDeathTest, ARequestDeliveredTwiceAtOnceIsOneRequest) {
    EXPECT_EXIT(
        {
            ps::InstallEndRequestHandlers();
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            ::_exit(ps::EndRequested() == SIGTERM ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(EndRequest, TestsSetAndClearIt) {
    ps::RequestEnd(SIGTERM);
    EXPECT_EQ(ps::EndRequested(), SIGTERM);
    ps::ClearEndRequest();
    EXPECT_EQ(ps::EndRequested(), 0);
}

}  // namespace
