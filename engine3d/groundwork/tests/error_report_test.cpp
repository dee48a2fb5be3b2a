/*
 * Checks when an engine error opens a message box and when it waits in a queue, then how the frame
 * timer turns clock time into steps. A report opens its box at once if it comes from the thread in
 * g_mainThreadId while g_showErrorsAtOnce is set; otherwise its text is queued until
 * FlushEngineErrors joins the queue into one box. The fixture sets and restores that shared state
 * around each error test, and its recorder supplies the texts shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/timer.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"
#include "testing/test_timer.h"

namespace {

// The window thread is this one and boxes may open, as between frames; each
// test leaves the program-wide state as it found it.
class EngineErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        sealengine::g_mainThreadId = std::this_thread::get_id();
        sealengine::g_showErrorsAtOnce = true;
        sealengine::g_errorQueue.clear();
    }
    void TearDown() override {
        sealengine::g_mainThreadId = std::thread::id();
        sealengine::g_showErrorsAtOnce = true;
        sealengine::g_errorQueue.clear();
    }

    // As a fixture member it exists before SetUp and outlives TearDown, so it covers the whole
    // test body.
    platform::dialog::CBoxRecorder m_recorder;
};

using Texts = std::vector<std::string>;

TEST_F(EngineErrorTest, OnTheWindowThreadOutsideAFrameTheBoxOpensBeforeTheCallReturns) {
    EXPECT_FALSE(sealengine::ReportEngineError(
        common::SJ("ライトパラメータデータ【 %s 】\nの読み込みに失敗しました").c_str(), "light.litp"));
    EXPECT_EQ(m_recorder.RecordedTexts(),
              Texts{"ライトパラメータデータ【 light.litp 】\nの読み込みに失敗しました"});
    sealengine::FlushEngineErrors();  // nothing was queued
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
}

TEST_F(EngineErrorTest, DuringAFrameMessagesWaitForTheFlushAndShowInOneBoxInOrder) {
    // Clearing the flag is enough to queue messages, even on the window thread.
    sealengine::g_showErrorsAtOnce = false;
    EXPECT_FALSE(sealengine::ReportEngineError("first %d", 1));
    EXPECT_FALSE(sealengine::ReportEngineError("%s", "second"));
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    sealengine::g_showErrorsAtOnce = true;
    sealengine::FlushEngineErrors();
    // The flush ends each queued message with a line feed; a box opened at once shows its text
    // without one.
    EXPECT_EQ(m_recorder.RecordedTexts(), Texts{"first 1\nsecond\n"});
    sealengine::FlushEngineErrors();  // the queue is empty now
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
}

TEST_F(EngineErrorTest, WorkerThreadMessagesWaitForTheNextFlush) {
    // The flag is still set here, so the thread id alone sends these messages to the queue.
    std::thread worker([] {
        for (int i = 0; i < 3; ++i)
            sealengine::ReportEngineError("job %d failed", i);
    });
    // Joining first guarantees that all three messages are queued before the checks and the flush.
    worker.join();
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    sealengine::FlushEngineErrors();
    EXPECT_EQ(m_recorder.RecordedTexts(), Texts{"job 0 failed\njob 1 failed\njob 2 failed\n"});
}

TEST_F(EngineErrorTest, BeforeInitEveryMessageIsQueued) {
    // A default thread id matches no running thread, so this thread no longer counts as the window
    // thread.
    sealengine::g_mainThreadId = std::thread::id();
    sealengine::ReportEngineError("early");
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_EQ(sealengine::g_errorQueue, Texts{"early"});
}

TEST_F(EngineErrorTest, PercentSignsInArgumentsShowVerbatim) {
    // The per cent signs arrive as argument text, so formatting the finished message a second time
    // would change it. This one is shown at once, the next goes through the queue; both routes
    // must keep the signs.
    sealengine::ReportEngineError("%s", "100%s%n");
    sealengine::g_showErrorsAtOnce = false;
    sealengine::ReportEngineError("file %s", "a%d.pol");
    sealengine::FlushEngineErrors();
    EXPECT_EQ(m_recorder.RecordedTexts(), (Texts{"100%s%n", "file a%d.pol\n"}));
}

TEST_F(EngineErrorTest, ALongMessageIsCutAfterItsLastWholeCharacter) {
    sealengine::g_showErrorsAtOnce = false;
    // 16,382 single bytes, then a two-byte character that would end at 16,384.
    const std::string text = std::string(16382, 'a') + common::SJ("あ") + "tail";
    sealengine::ReportEngineError("%s", text.c_str());
    ASSERT_EQ(sealengine::g_errorQueue.size(), 1u);
    // The character is dropped with both its bytes, so no lone lead byte is left at the end.
    EXPECT_EQ(sealengine::g_errorQueue[0], std::string(16382, 'a'));
}

TEST(EngineTimer, StepRule) {
    struct Case {
        const char* name;
        bool reset;
        std::int64_t advanceMs;  // before the step; negative moves the clock back
        int step;
    };
    // The rows share one clock and one timer, so their order matters. A step is the elapsed
    // milliseconds kept within 1 to 100: 0 gives 1 and 150 gives 100. A clock that went backwards
    // also gives 100.
    const Case cases[] = {
        {"after a reset", true, 40, 1},      {"no time passed", false, 0, 1},
        {"one frame", false, 16, 16},        {"at the limit", false, 100, 100},
        {"a stall", false, 150, 100},        {"went backwards", false, -5, 100},
        {"again after a reset", true, 7, 1}, {"next frame", false, 33, 33},
    };
    testsupport::CTestTimer clock;
    sealengine::CTimer timer;
    timer.SetTimer(&clock);
    EXPECT_EQ(timer.Advance(), 1);  // the first read
    for (const Case& c : cases) {
        // After a reset the next step is 1 however far the clock moves, as with the 40 ms of the
        // first row.
        if (c.reset)
            timer.Reset();
        // -5 converts to 4,294,967,291, which equals -5 in 32-bit wrapping arithmetic.
        clock.AdvanceMs(static_cast<std::uint32_t>(c.advanceMs));
        EXPECT_EQ(timer.Advance(), c.step) << c.name;
        EXPECT_EQ(timer.GetStep(), c.step) << c.name;
    }

    // With no clock set, every call here yields the smallest step, 1.
    sealengine::CTimer withoutClock;
    EXPECT_EQ(withoutClock.Advance(), 1);
    EXPECT_EQ(withoutClock.Advance(), 1);
}

}  // namespace
