/*
 * Checks how a CMotionState moves its frame and how it is stored as bytes. Each table row builds a
 * state with State(), calls Advance once and compares the frame and mode left behind. The
 * remaining tests cover the limit on loop wrapping and a Save followed by a Load, including input
 * that is too short.
 */
#include "engine3d/resources/motion_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace {

using sealengine::CMotionState;

CMotionState State(int mode, float frame, float first, float last, float loopStart, float loopEnd) {
    CMotionState state;
    state.m_mode = mode;
    state.m_frame = frame;
    state.m_firstFrame = first;
    state.m_lastFrame = last;
    state.m_loopStart = loopStart;
    state.m_loopEnd = loopEnd;
    return state;
}

struct AdvanceCase {
    const char* name;
    CMotionState state;
    float milliseconds;
    float fps;
    float frame;
    int mode;
};

TEST(MotionStateTest, AdvanceTable) {
    // 100 ms at 30 fps is 3 frames. A loop over 10..20 takes 19 to 22 and wraps to 12; 1000 ms
    // takes it to 49 and wraps three times to 19. With start and end both 7 the frame becomes 7,
    // although 3 + 3 has not reached it.
    const AdvanceCase cases[] = {
        {"stopped does not move", State(0, 5, 0, 30, 0, 0), 1000, 30, 5, 0},
        {"play once moves on", State(1, 0, 0, 30, 0, 0), 100, 30, 3, 1},
        {"loop wraps by its length", State(2, 19, 0, 30, 10, 20), 100, 30, 12, 2},
        {"loop wraps several lengths", State(2, 19, 0, 30, 10, 20), 1000, 30, 19, 2},
        {"loop start equal to loop end holds", State(2, 3, 0, 30, 7, 7), 100, 30, 7, 2},
        {"play once past the end clamps and stops", State(1, 29, 0, 30, 0, 0), 100, 30, 30, 0},
        {"play once reaching the end exactly stops", State(1, 27, 0, 30, 0, 0), 100, 30, 30, 0},
        {"below the first frame clamps up", State(1, 5, 10, 30, 0, 0), 0, 30, 10, 1},
        {"loop outside the range still clamps", State(2, 5, 10, 30, 0, 40), 0, 30, 10, 2},
        {"negative time clamps at the first frame", State(1, 2, 0, 30, 0, 0), -1000, 30, 0, 1},
    };
    for (const AdvanceCase& c : cases) {
        CMotionState state = c.state;
        state.Advance(c.milliseconds, c.fps);
        EXPECT_NEAR(state.m_frame, c.frame, 1e-4f) << c.name;
        EXPECT_EQ(state.m_mode, c.mode) << c.name;
    }
}

TEST(MotionStateTest, HugeStepAndInvertedLoopEnd) {
    // The wrap runs at most 65,536 times: neither a step of hours nor a loop
    // end before its start hangs the model step, and the clamp still holds.
    CMotionState huge = State(2, 0, 0, 1e9f, 0, 1);
    // This steps to frame 60,000,000, where floats lie 4 apart. Taking off a loop length of 1 in
    // float arithmetic changes nothing there, so without the limit the wrap would not end.
    huge.Advance(1e9f, 60);
    EXPECT_GE(huge.m_frame, 0.0f);
    EXPECT_LE(huge.m_frame, 1e9f);

    // The loop length is 20 to 10, or -10, so each wrap moves the frame further up until the
    // limit, and the clamp brings it back to 30.
    CMotionState inverted = State(2, 25, 0, 30, 20, 10);
    inverted.Advance(0, 30);
    EXPECT_EQ(inverted.m_frame, 30.0f);
}

TEST(MotionStateTest, SaveLoadRoundTripAndShortData) {
    const CMotionState saved = State(2, 12.5f, 1.0f, 30.0f, -0.0f, 20.25f);
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(saved.Save(maker));
    const std::vector<std::uint8_t>& bytes = maker.GetVector();
    ASSERT_EQ(bytes.size(), 24u);
    // Mode first, then each float by its bits, lowest byte first.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    float frame = 0;
    std::memcpy(&frame, bytes.data() + 4, 4);
    EXPECT_EQ(frame, 12.5f);
    EXPECT_EQ(bytes[16 + 3], 0x80);  // -0 keeps its sign bit

    fileimage::CFileImageAnalyser reader(bytes);
    CMotionState loaded;
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(loaded.m_mode, 2);
    EXPECT_EQ(loaded.m_frame, 12.5f);
    EXPECT_EQ(loaded.m_firstFrame, 1.0f);
    EXPECT_EQ(loaded.m_lastFrame, 30.0f);
    // An equality check would not do, since -0 equals 0.
    EXPECT_TRUE(std::signbit(loaded.m_loopStart));
    EXPECT_EQ(loaded.m_loopEnd, 20.25f);

    // Every shorter image fails and leaves both the state and the cursor untouched.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fileimage::CFileImageAnalyser shortReader(bytes.data(), size);
        // Starts from values that differ from the saved ones, so a partly applied load would show.
        CMotionState kept = State(1, 4, 0, 8, 0, 0);
        EXPECT_FALSE(kept.Load(shortReader)) << size;
        EXPECT_EQ(kept.m_mode, 1) << size;
        EXPECT_EQ(kept.m_frame, 4.0f) << size;
        EXPECT_EQ(kept.m_lastFrame, 8.0f) << size;
        EXPECT_EQ(shortReader.GetRemaining(), size) << size;
    }
}

}  // namespace
