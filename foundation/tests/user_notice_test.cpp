/*
 * Drives the usernotice message boxes without a screen and checks what they leave behind: a line
 * on stderr, and the text, caption, owner and answer that a CBoxRecorder keeps for each box. Texts
 * go in as Shift-JIS and come out of both places as UTF-8. Caption and owner are shared state that
 * outlasts a single box, so a test that sets them puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"

namespace {

class UserNotice : public ::testing::Test {
protected:
    // The last argument replaces a value inherited from the environment. The variable is not unset
    // afterwards, so it holds for the rest of the process.
    void SetUp() override { setenv("VELTORUN_HEADLESS", "1", 1); }
};

}  // namespace

// Runs first in this file: nothing has set the caption or the owner yet.
TEST_F(UserNotice, BoxesHaveNoCaptionAndNoOwnerUntilSet) {
    platform::dialog::CBoxRecorder recorder;
    usernotice::ErrorBox("before");
    usernotice::SetCaption(common::SJ("テストゲーム"));
    usernotice::SetOwner(0x5150);
    usernotice::InfoBox("after");
    // Put back before the assertions, because a failing ASSERT_EQ returns at once and would leave
    // both settings to later tests.
    usernotice::SetCaption("");
    usernotice::SetOwner(platform::kNoWindow);

    const auto records = recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caption, "");
    EXPECT_EQ(records[0].owner, platform::kNoWindow);
    EXPECT_EQ(records[1].caption, "テストゲーム");
    EXPECT_EQ(records[1].owner, 0x5150u);
}

TEST_F(UserNotice, HeadlessBoxPrintsOneLineAndTakesItsDefault) {
    const std::string format = common::SJ("読み込みに失敗しました\n【 %s 】 %d");
    // In Shift-JIS the second byte of 表 is 0x5C, the backslash. The name must come out whole while
    // the real line break in the format is printed as a backslash and an n.
    const std::string file = common::SJ("表示.txt");
    const std::string expected = "[box] 読み込みに失敗しました\\n【 表示.txt 】 7\n";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(usernotice::ErrorBox(format.c_str(), file.c_str(), 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

    testing::internal::CaptureStderr();
    EXPECT_EQ(usernotice::OkCancelBox(format.c_str(), file.c_str(), 7), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

    testing::internal::CaptureStderr();
    EXPECT_EQ(usernotice::InfoBox(format.c_str(), file.c_str(), 7), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

TEST_F(UserNotice, QueuedAnswersAreTakenInOrderThenTheDefault) {
    platform::dialog::CBoxRecorder recorder;
    recorder.QueueAnswer(2);
    recorder.QueueAnswer(1);
    recorder.QueueAnswer(2);
    EXPECT_EQ(usernotice::OkCancelBox("first"), 2);
    EXPECT_EQ(usernotice::OkCancelBox("second"), 1);
    // An error box takes the answer too, and still reports failure.
    EXPECT_FALSE(usernotice::ErrorBox("third"));
    // Three answers were queued for four boxes, so this one finds the queue empty and takes the
    // default, 1.
    EXPECT_EQ(usernotice::OkCancelBox("fourth"), 1);
    EXPECT_EQ(recorder.RecordedTexts(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    EXPECT_EQ(recorder.Records()[2].answer, 2);

    recorder.ClearRecorded();
    recorder.QueueAnswer(2);
    // Clearing drops waiting answers as well as records: the 2 queued just above is gone, and
    // "fifth" gets 1.
    recorder.ClearRecorded();
    EXPECT_EQ(usernotice::OkCancelBox("fifth"), 1);
    EXPECT_EQ(recorder.RecordedTexts(), std::vector<std::string>{"fifth"});
}

TEST_F(UserNotice, LongTextsAreCutWithoutSplittingACharacter) {
    struct Case {
        std::size_t asciiBefore;
        std::size_t expectedBytes;
    };
    // "表" is two bytes. At 16381 bytes before it, it ends exactly at the
    // 16383-byte limit; one byte later it would straddle it and is dropped.
    const Case cases[] = {{16381, 16383}, {16382, 16382}, {20000, 16383}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asciiBefore);
        platform::dialog::CBoxRecorder recorder;
        const std::string text = std::string(c.asciiBefore, 'a') + common::SJ("表") + "tail";
        testing::internal::CaptureStderr();  // the long [box] line
        usernotice::ErrorBox("%s", text.c_str());
        testing::internal::GetCapturedStderr();
        const auto texts = recorder.RecordedTexts();
        ASSERT_EQ(texts.size(), 1u);
        // The record is UTF-8, where 表 takes three bytes. The limit counts Shift-JIS bytes, so the
        // text is converted back before it is measured.
        const std::string sjis = platform::text::Utf8ToSjis(texts[0]);
        EXPECT_EQ(sjis.size(), c.expectedBytes);
        EXPECT_EQ(sjis, text.substr(0, c.expectedBytes));
    }
}

TEST_F(UserNotice, YesNoBoxDefaultsToYesAndTakesQueuedAnswers) {
    platform::dialog::CBoxRecorder recorder;
    usernotice::SetOwner(0x7777);
    const std::string question = common::SJ("ゲームを終了しますか？");
    EXPECT_EQ(usernotice::YesNoBox("%s", question.c_str()), 6);
    // Queued only after the first box, which therefore shows the default, 6 for yes.
    recorder.QueueAnswer(7);
    EXPECT_EQ(usernotice::YesNoBox("%s", question.c_str()), 7);
    usernotice::SetOwner(platform::kNoWindow);
    const auto records = recorder.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "ゲームを終了しますか？");
    EXPECT_EQ(records[0].owner, 0x7777u);
}
