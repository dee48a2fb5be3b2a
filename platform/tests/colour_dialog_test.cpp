#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/dialog/colour_dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/box_recorder.h"

namespace {

using namespace platform::dialog;

// Headless the colour dialog says its starting colour and cancels, unless a
// colour was queued: that one is chosen with OK.
TEST(ColourDialog, HeadlessCancelsOrTakesTheQueuedColour) {
    setenv("VELTORUN_HEADLESS", "1", 1);
    CBoxRecorder recorder;
    ColourRequest request;
    request.colour = 0xFF00FF;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ShowColourDialog(request));
    EXPECT_EQ(request.colour, 0xFF00FFu);
    recorder.QueueColour(0x123456);
    EXPECT_TRUE(ShowColourDialog(request));
    EXPECT_EQ(request.colour, 0x123456u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[box] colour 255, 0, 255\n[box] colour 255, 0, 255\n");
    ASSERT_EQ(recorder.Records().size(), 2u);
    EXPECT_EQ(recorder.Records()[0].answer, kBoxCancel);
    EXPECT_EQ(recorder.Records()[1].answer, kBoxOk);
}

}  // namespace
