/*
 * Calls the motion functions by number through Call and checks each effect either through the
 * matching getter number or directly on the instance behind At. Most tests make an instance of
 * "Model\\Figure", build their arguments with I, F and S, and expect 1 from a call that succeeds.
 * An instance holds two motions with a playback state each, current and next, so the tests load,
 * set, advance, swap and release them and look at both sides. Frame tests advance the fake timer
 * by hand, and the pending-load test holds back the worker with a gate.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine3d/library/tests/motion_model_data_fixture.h"
#include "engine3d/resources/motion.h"
#include "engine3d/scene/seal_engine_module.h"
#include "foundation/text/sjis_literal.h"

namespace motionmodeltest {
namespace {

using sealengine::CInstance;

class MotionFunctionsTest : public MotionModelFixture {};

TEST_F(MotionFunctionsTest, LoadingAndExistence) {
    const int figure = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const int bare = NewInstance(CInstance::kSkinnedModel);
    Text walk("Walk"), swim("Swim"), run("Run"), none("");
    struct Case {
        const char* what;
        int function;
        int instance;
        Text* name;
        HLLCell result;
    };
    // Run from top to bottom on shared instances: the fourth row leaves "Walk" as the current
    // motion and the last leaves "Run" as the next one, which the checks after the loop rely on.
    // The failing rows must not disturb that. The bare instance has no resource name, so even an
    // existing motion name is not found for it.
    const Case cases[] = {
        {"exists", 59, figure, &walk, 1},
        {"missing file", 59, figure, &swim, 0},
        {"no resource name", 59, bare, &walk, 0},
        {"load", 58, figure, &walk, 1},
        {"load a missing motion", 66, figure, &swim, 0},
        {"load next", 66, figure, &run, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.function, {I(kPlugin), I(c.instance), S(*c.name)}), c.result) << c.what;
    ASSERT_NE(At(figure).GetMotion(), nullptr);
    EXPECT_EQ(At(figure).GetMotion()->GetName(), "Walk");
    EXPECT_EQ(At(figure).GetNextMotion()->GetName(), "Run");
    // Track names compare exactly.
    Text bone2("Bone2"), lower("bone2");
    // The motion's tracks are Root, Bone1, Bone2 and Tail, numbered from 0, so "Bone2" gives 2; a
    // name without a track gives -1.
    EXPECT_EQ(CallInt(106, {I(kPlugin), I(figure), S(bone2)}), 2);
    EXPECT_EQ(CallInt(106, {I(kPlugin), I(figure), S(lower)}), -1);

    // An empty name releases the motion and succeeds.
    EXPECT_EQ(Call(58, {I(kPlugin), I(figure), S(none)}), 1u);
    EXPECT_EQ(At(figure).GetMotion(), nullptr);
    EXPECT_EQ(CallInt(106, {I(kPlugin), I(figure), S(walk)}), -1);

    // An instance that was never loaded: the loader's message names the motion
    // (queued here, as inside a model step, to be read back).
    sealengine::g_showErrorsAtOnce = false;
    // Drops what earlier calls queued, so that the count of two below covers just the two failing
    // loads.
    TakeErrors();
    EXPECT_EQ(Call(58, {I(kPlugin), I(bare), S(walk)}), 0u);
    EXPECT_EQ(Call(66, {I(kPlugin), I(bare), S(run)}), 0u);
    const std::vector<std::string> errors = TakeErrors();
    // Stops the test here on a mismatch, since the lines below index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], common::SJ("モーション【 Walk 】のロードにおいて、オブジェクトがロードされていませんでした"));
    EXPECT_EQ(errors[1],
              common::SJ("ネクストモーション【 Run 】のロードにおいて、オブジェクトがロードされていませんでした"));
}

TEST_F(MotionFunctionsTest, ValuesRoundTrip) {
    const int n = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const HLLCell p = I(kPlugin), i = I(n);
    // Defaults first, then each setter and its getter.
    EXPECT_EQ(CallFloat(101, {p, i}), 30.0f);
    EXPECT_EQ(CallFloat(152, {p, i}), 0.1f);
    EXPECT_EQ(CallFloat(155, {p, i}), 0.5f);
    EXPECT_EQ(Call(160, {p, i}), 1u);
    EXPECT_EQ(CallInt(100, {p, i, I(0)}), -1);
    struct FloatCase {
        int set, get;
        float value;
    };
    // The negative -2.5 shows that setter 154 stores its value without clamping it to zero.
    for (const FloatCase& c : {FloatCase{102, 101, 60.0f}, FloatCase{153, 152, 0.75f}, FloatCase{154, 155, -2.5f}}) {
        EXPECT_EQ(Call(c.set, {p, i, F(c.value)}), 1u) << c.set;
        EXPECT_EQ(CallFloat(c.get, {p, i}), c.value) << c.get;
    }
    struct BoolCase {
        int set, get;
    };
    for (const BoolCase& c : {BoolCase{72, 73}, BoolCase{75, 74}, BoolCase{159, 160}, BoolCase{162, 161}}) {
        // Any nonzero cell counts as true and reads back as exactly 1, so 7 becomes 1. The 0 comes
        // between two true values, so each setter is seen both clearing and setting its flag.
        for (const HLLCell on : {HLLCell{7}, HLLCell{0}, HLLCell{1}}) {
            EXPECT_EQ(Call(c.set, {p, i, on}), 1u) << c.set;
            EXPECT_EQ(Call(c.get, {p, i}), on != 0 ? 1u : 0u) << c.get;
        }
    }
    // The blend weight is read from the field itself, because this test has no getter number for
    // it.
    EXPECT_EQ(Call(71, {p, i, F(0.25f)}), 1u);
    EXPECT_EQ(At(n).m_blendWeight, 0.25f);

    // Targets: slots 0..15; others change nothing and still succeed.
    EXPECT_EQ(Call(99, {p, i, I(15), I(3)}), 1u);
    EXPECT_EQ(CallInt(100, {p, i, I(15)}), 3);
    // The nearest slots outside the range, one on each side. The getter answers -1 for them, and
    // the full list compared below shows that no neighbouring slot took the 4.
    for (const int slot : {-1, 16}) {
        EXPECT_EQ(Call(99, {p, i, I(slot), I(4)}), 1u) << slot;
        EXPECT_EQ(CallInt(100, {p, i, I(slot)}), -1) << slot;
    }
    EXPECT_EQ(At(n).m_targets, (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                          -1, 3}));

    // The playback states, each setter on its own field.
    EXPECT_EQ(Call(62, {p, i, I(2)}), 1u);
    EXPECT_EQ(Call(63, {p, i, F(4.5f)}), 1u);
    EXPECT_EQ(Call(64, {p, i, F(1.0f), F(9.0f)}), 1u);
    EXPECT_EQ(Call(65, {p, i, F(3.0f), F(7.0f)}), 1u);
    EXPECT_EQ(Call(67, {p, i, I(1)}), 1u);
    EXPECT_EQ(Call(68, {p, i, F(2.0f)}), 1u);
    EXPECT_EQ(Call(69, {p, i, F(0.0f), F(20.0f)}), 1u);
    EXPECT_EQ(Call(70, {p, i, F(5.0f), F(6.0f)}), 1u);
    EXPECT_EQ(CallInt(60, {p, i}), 2);
    EXPECT_EQ(CallFloat(61, {p, i}), 4.5f);
    const sealengine::CMotionState& now = At(n).m_motionState;
    const sealengine::CMotionState& next = At(n).m_nextMotionState;
    // The extra parentheses around the vectors are needed: the preprocessor does not treat braces
    // as grouping, so their commas would otherwise split the macro's arguments.
    EXPECT_EQ((std::vector<float>{now.m_firstFrame, now.m_lastFrame, now.m_loopStart, now.m_loopEnd}),
              (std::vector<float>{1, 9, 3, 7}));
    EXPECT_EQ(next.m_mode, 1);
    EXPECT_EQ((std::vector<float>{next.m_frame, next.m_firstFrame, next.m_lastFrame, next.m_loopStart,
                                  next.m_loopEnd}),
              (std::vector<float>{2, 0, 20, 5, 6}));
}

// Frames after each model step of the test timer (30 frames a second; the
// first step after a reset is 1 ms, then 100 ms each): frame += ms x 30 / 1000.
TEST_F(MotionFunctionsTest, PlayOnceAndLoopFrames) {
    // Both instances are advanced by the same UpdateModels call, so a single clock drives the
    // play-once and the looping case side by side.
    const int once = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const int loop = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    Text walk("Walk");
    for (const int n : {once, loop})
        ASSERT_EQ(Call(58, {I(kPlugin), I(n), S(walk)}), 1u);
    const HLLCell p = I(kPlugin);
    ASSERT_EQ(Call(64, {p, I(once), F(0), F(10)}), 1u);
    ASSERT_EQ(Call(62, {p, I(once), I(1)}), 1u);
    // The loop section 5..10 lies inside the range 0..30: playback starts at 0, runs into the
    // section and from then on stays within it.
    ASSERT_EQ(Call(64, {p, I(loop), F(0), F(30)}), 1u);
    ASSERT_EQ(Call(65, {p, I(loop), F(5), F(10)}), 1u);
    ASSERT_EQ(Call(62, {p, I(loop), I(2)}), 1u);
    struct Step {
        int onceMode;
        float onceFrame;
        float loopFrame;
    };
    // 1 ms gives 0.03 frames and 100 ms gives 3. On the fifth step both reach 12.03: the first is
    // cut to its last frame 10 and its mode drops to 0, the second goes back by the section's
    // length, 12.03 - 5 = 7.03. Two steps wrap again: 10.03 becomes 5.03 and 11.03 becomes 6.03.
    const Step steps[] = {
        {1, 0.03f, 0.03f},  {1, 3.03f, 3.03f},  {1, 6.03f, 6.03f},  {1, 9.03f, 9.03f},
        {0, 10.0f, 7.03f},  // past the last frame: stopped there; the loop wraps back by 5
        {0, 10.0f, 5.03f},  {0, 10.0f, 8.03f},  {0, 10.0f, 6.03f},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        // The clock stays put before the first step, which is the 1 ms one.
        if (k > 0)
            m_timer.now += 100;
        ASSERT_TRUE(sealengine::GetModule()->UpdateModels());
        EXPECT_EQ(CallInt(60, {p, I(once)}), steps[k].onceMode) << k;
        // Compared with a tolerance because 0.03 has no exact float form and the sums round.
        EXPECT_NEAR(CallFloat(61, {p, I(once)}), steps[k].onceFrame, 1e-4) << k;
        EXPECT_EQ(CallInt(60, {p, I(loop)}), 2) << k;
        EXPECT_NEAR(CallFloat(61, {p, I(loop)}), steps[k].loopFrame, 1e-4) << k;
    }
}

TEST_F(MotionFunctionsTest, SwapTwiceRestoresBothStates) {
    const int n = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const HLLCell p = I(kPlugin), i = I(n);
    Text walk("Walk"), run("Run");
    ASSERT_EQ(Call(58, {p, i, S(walk)}), 1u);
    ASSERT_EQ(Call(66, {p, i, S(run)}), 1u);
    // Gives the two states different contents: mode 2 at frame 4 for the current one, frame 9 and
    // range 1..20 for the next one. The next mode is left at its default, so the 0 read after the
    // swap comes from there.
    ASSERT_EQ(Call(62, {p, i, I(2)}), 1u);
    ASSERT_EQ(Call(63, {p, i, F(4)}), 1u);
    ASSERT_EQ(Call(68, {p, i, F(9)}), 1u);
    ASSERT_EQ(Call(69, {p, i, F(1), F(20)}), 1u);

    // Number 76 exchanges the motions together with their states.
    EXPECT_EQ(Call(76, {p, i}), 1u);
    CInstance& it = At(n);
    EXPECT_EQ(CallInt(60, {p, i}), 0);
    EXPECT_EQ(CallFloat(61, {p, i}), 9.0f);
    EXPECT_EQ(it.m_motionState.m_lastFrame, 20.0f);
    EXPECT_EQ(it.m_nextMotionState.m_mode, 2);
    EXPECT_EQ(it.GetMotion()->GetName(), "Run");
    EXPECT_EQ(it.GetNextMotion()->GetName(), "Walk");
    // Names stay with their slots.
    EXPECT_EQ(it.GetMotionName(), "Walk");
    EXPECT_EQ(it.GetNextMotionName(), "Run");
    // The current motion's tracks answer the track index.
    Text tail("Tail");
    EXPECT_EQ(CallInt(106, {p, i, S(tail)}), 3);

    // A second swap has to bring back every value, which also proves that the first one lost
    // nothing, such as the frame 4 that was parked in the next state.
    EXPECT_EQ(Call(76, {p, i}), 1u);
    EXPECT_EQ(CallInt(60, {p, i}), 2);
    EXPECT_EQ(CallFloat(61, {p, i}), 4.0f);
    EXPECT_EQ(it.m_nextMotionState.m_frame, 9.0f);
    EXPECT_EQ(it.m_nextMotionState.m_firstFrame, 1.0f);
    EXPECT_EQ(it.GetMotion()->GetName(), "Walk");
    EXPECT_EQ(it.GetNextMotion()->GetName(), "Run");
}

// A worker held by a gate job keeps the loads of a background instance pending.
TEST_F(MotionFunctionsTest, PendingJobs) {
    const int n = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    // Set after NewInstance has loaded the model at once, so that only the motion loads below go
    // to the worker.
    At(n).SetBackground(true);
    const HLLCell p = I(kPlugin), i = I(n);
    Text walk("Walk"), run("Run"), bone1("Bone1");
    m_gate.Reset();
    // Must be queued before the loads: the worker then blocks on this job and cannot reach them
    // until the gate opens.
    Scene().GetWorkerThreads()->AddJob(new scenetest::GateJob(&m_gate));
    // These calls report success as soon as the load is queued, not when the motion is there.
    ASSERT_EQ(Call(58, {p, i, S(walk)}), 1u);
    ASSERT_EQ(Call(66, {p, i, S(run)}), 1u);
    // Gives the next state a nonzero frame, so that its reset to 0 by the release can be seen.
    ASSERT_EQ(Call(68, {p, i, F(3)}), 1u);
    // The track exists, but the motion is still loading.
    EXPECT_TRUE(At(n).IsMotionLoading());
    EXPECT_EQ(CallInt(106, {p, i, S(bone1)}), -1);

    // Releasing the next motion waits for the worker, then clears it.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        OpenGate();
    });
    EXPECT_EQ(Call(77, {p, i}), 1u);
    // A std::thread that is still joinable when destroyed ends the program, so the join must come
    // before the scope ends.
    opener.join();
    CInstance& it = At(n);
    EXPECT_FALSE(it.IsNextMotionLoading());
    EXPECT_EQ(it.GetNextMotion(), nullptr);
    // The release clears the motion and its state but keeps the name.
    EXPECT_EQ(it.GetNextMotionName(), "Run");
    EXPECT_EQ(it.m_nextMotionState.m_frame, 0.0f);
    EXPECT_EQ(it.m_nextMotionState.m_lastFrame, 0.0f);
    // Lets the remaining "Walk" load finish; the track lookup that gave -1 before now finds Bone1
    // at 1.
    Scene().GetWorkerThreads()->WaitIdle();
    EXPECT_EQ(CallInt(106, {p, i, S(bone1)}), 1);
}

}  // namespace
}  // namespace motionmodeltest
