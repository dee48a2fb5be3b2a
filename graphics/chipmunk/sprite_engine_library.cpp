#include "graphics/chipmunk/sprite_engine_library.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "foundation/contracts/main_system_interfaces.h"
#include "foundation/system/processor_features.h"
#include "foundation/threads/clock.h"
#include "graphics/chipmunk/d3d_view.h"
#include "graphics/chipmunk/sprite_engine.h"

namespace chipmunk {

namespace {

constexpr std::uint32_t kPauseWait = 50;
constexpr std::uint32_t kMeasureWindow = 3000;
constexpr int kFastestRate = 90;
constexpr int kSlowestRate = 60;
// The shortest time from one paced frame's end to the next: the fastest rate.
constexpr std::int64_t kFrameSpacingUs = (1000000 + kFastestRate - 1) / kFastestRate;

void RealSleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepFunction g_sleep = &RealSleep;

std::int64_t SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepUntilSteady(std::int64_t microseconds) {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::microseconds(microseconds)));
}

PacingClockFunction g_pacingNow = &SteadyMicroseconds;
PacingSleepUntilFunction g_pacingSleepUntil = &SleepUntilSteady;

std::uint32_t Now(const CTrelEngine& engine) {
    return engine.m_timer ? engine.m_timer->GetTime() : common::GetTime();
}

void MeasureWorkingSet(CTrelEngine& engine) {
    if (!engine.m_debug)
        return;
    engine.m_workingSetMB = common::GetWorkingSetSizeMB();
    engine.m_peakWorkingSetMB = std::max(engine.m_peakWorkingSetMB, engine.m_workingSetMB);
}

void AdaptiveWaitStep(CTrelEngine& engine) {
    if (!engine.m_adaptiveWait)
        return;
    const std::uint32_t now = Now(engine);
    if (now - engine.m_measureStart < kMeasureWindow) {
        g_sleep(static_cast<std::uint32_t>(engine.m_waitTime));
        return;
    }
    // The frames counted since the window began, over three seconds whatever
    // the window's real length.
    const int rate = static_cast<int>(static_cast<long long>(engine.m_frameCount) * 1000 / kMeasureWindow);
    if (rate > kFastestRate)
        ++engine.m_waitTime;
    else if (rate < kSlowestRate && engine.m_waitTime > 0)
        --engine.m_waitTime;
    g_sleep(static_cast<std::uint32_t>(engine.m_waitTime));
    engine.m_frameCount = 0;
    engine.m_measureStart = Now(engine);
}

// Holds the frame until the spacing since the previous frame's end is over.
// A frame that ends late starts the spacing again from its own end, so that
// frames never come in a burst to make up for a slow one.
void KeepFrameSpacing(CTrelEngine& engine) {
    if (!engine.m_adaptiveWait)
        return;
    std::int64_t end = g_pacingNow();
    if (engine.m_nextFrameEndUs != 0 && end < engine.m_nextFrameEndUs) {
        g_pacingSleepUntil(engine.m_nextFrameEndUs);
        end = engine.m_nextFrameEndUs;
    }
    engine.m_nextFrameEndUs = end + kFrameSpacingUs;
}

}  // namespace

// A built view reaches the window at once: scripts have no other call that
// presents a frame, and the window presents again on paint and resize.
static void PresentBuiltView(CTrelEngine& engine) {
    if (engine.m_mainWindow != nullptr)
        engine.m_mainWindow->UpdateScreen();
}

void SetSleepFunction(SleepFunction sleep) {
    g_sleep = sleep ? sleep : &RealSleep;
}

void SetPacingClock(PacingClockFunction now, PacingSleepUntilFunction sleepUntil) {
    g_pacingNow = now ? now : &SteadyMicroseconds;
    g_pacingSleepUntil = sleepUntil ? sleepUntil : &SleepUntilSteady;
}

bool UpdateView() {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr)
        return false;
    ++engine->m_frameCount;
    if (engine->m_frameSkip && engine->m_frameSkipAllowed && !engine->m_frameSkipBlocked) {
        if (++engine->m_skipCounter < engine->m_skipInterval) {
            // The screen keeps the last built view; pacing restarts its window.
            engine->m_frameCount = 0;
            engine->m_measureStart = Now(*engine);
            engine->m_fps.Tick();
            return true;
        }
        engine->m_skipCounter = 0;
    }
    if (!BuildView())
        return false;
    PresentBuiltView(*engine);
    MeasureWorkingSet(*engine);
    return true;
}

void WaitFrame() {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr)
        return;
    if (engine->m_pauseWhenInactive && engine->m_mainWindow != nullptr &&
        !engine->m_mainWindow->IsWindowActive())
        g_sleep(kPauseWait);
    AdaptiveWaitStep(*engine);
    g_sleep(1);
    KeepFrameSpacing(*engine);
}

void SetAdaptiveWait(bool on) {
    CTrelEngine* engine = GetEngine();
    if (engine == nullptr || engine->m_adaptiveWait == on)
        return;
    engine->m_adaptiveWait = on;
    if (on) {
        engine->m_frameCount = 0;
        engine->m_measureStart = Now(*engine);
    }
}

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::SLibraryFunction;

// The longest argument list of the library (a colour: r, g, b).
constexpr int kMostArguments = 3;

// Functions that answer the view's success.
template <bool (*Do)()>
void AnswerOf(const CLibraryCall& call) {
    call.SetBool(Do());
}

template <bool (*Do)(int)>
void AnswerOfInt(const CLibraryCall& call) {
    call.SetBool(Do(call.Int(0)));
}

// The text property used for new text sprites; nothing changes without the engine.
template <int CTextSpriteProperty::*Field>
void SetTextInt(const CLibraryCall& call) {
    if (CTrelEngine* engine = GetEngine())
        engine->m_textProperty.*Field = call.Int(0);
}

template <float CTextSpriteProperty::*Field>
void SetTextFloat(const CLibraryCall& call) {
    if (CTrelEngine* engine = GetEngine())
        engine->m_textProperty.*Field = call.Float(0);
}

// (int r, int g, int b)
template <std::uint32_t CTextSpriteProperty::*Field>
void SetTextColor(const CLibraryCall& call) {
    if (CTrelEngine* engine = GetEngine())
        engine->m_textProperty.*Field = CTextSpriteProperty::PackColor(call.Int(0), call.Int(1), call.Int(2));
}

// Engine flags: stored as bools (non-zero is true), read back as 1 or 0 (0
// without the engine).
template <bool CTrelEngine::*Flag>
void SetFlag(const CLibraryCall& call) {
    if (CTrelEngine* engine = GetEngine())
        engine->*Flag = call.Int(0) != 0;
}

template <bool CTrelEngine::*Flag>
void GetFlag(const CLibraryCall& call) {
    const CTrelEngine* engine = GetEngine();
    call.SetBool(engine && engine->*Flag);
}

template <int CTrelEngine::*Field>
void GetField(const CLibraryCall& call) {
    const CTrelEngine* engine = GetEngine();
    call.SetInt(engine ? engine->*Field : 0);
}

// (string text, ref int width) -> bool; the width is written also when nothing was measured.
void MeasureText(const CLibraryCall& call) {
    int width = 0;
    const bool measured = GetTextWidth(call.String(0), width);
    call.SetRefInt(1, width);
    call.SetBool(measured);
}

// () -> float
void GetFPS(const CLibraryCall& call) {
    const CTrelEngine* engine = GetEngine();
    call.SetFloat(engine ? engine->m_fps.m_rate : 0.0f);
}

// (float progress) -> bool: one frame of a transition.
void BuildTransitionFrame(const CLibraryCall& call) {
    CTrelEngine* engine = GetEngine();
    bool built = false;
    if (engine) {
        ++engine->m_frameCount;
        built = BuildViewWithProgress(call.Float(0));
        if (built) {
            PresentBuiltView(*engine);
            MeasureWorkingSet(*engine);
        }
    }
    call.SetBool(built);
}

// (int x, int y)
void SetDrawOffset(const CLibraryCall& call) {
    if (CTrelEngine* engine = GetEngine()) {
        engine->GetModel().m_drawOffsetX = call.Int(0);
        engine->GetModel().m_drawOffsetY = call.Int(1);
    }
}

// (int flag) -> 1
void EnableSecondScene(const CLibraryCall& call) {
    SetSecondSceneEnabled(call.Int(0) != 0);
    call.SetInt(1);
}

void PaceFrame(const CLibraryCall&) {
    WaitFrame();
}

// (int flag)
void SwitchAdaptiveWait(const CLibraryCall& call) {
    SetAdaptiveWait(call.Int(0) != 0);
}

constexpr std::array<SLibraryFunction, 34> kFunctions = {{
    {0, "UpdateView", &AnswerOf<&UpdateView>},
    {1, "SetFontType", &SetTextInt<&CTextSpriteProperty::m_fontType>},
    {2, "SetFontSize", &SetTextInt<&CTextSpriteProperty::m_size>},
    {3, "SetTextColor", &SetTextColor<&CTextSpriteProperty::m_textColor>},
    {4, "SetBoldWidth", &SetTextFloat<&CTextSpriteProperty::m_boldWidth>},
    {5, "SetEdgeWidth", &SetTextFloat<&CTextSpriteProperty::m_edgeWidth>},
    {6, "SetEdgeColor", &SetTextColor<&CTextSpriteProperty::m_edgeColor>},
    {7, "GetTextWidth", &MeasureText},
    {8, "GetFPS", &GetFPS},
    {9, "StartTransition", &AnswerOfInt<&StartTransition>},
    {10, "BuildViewWithProgress", &BuildTransitionFrame},
    {11, "EndTransition", &AnswerOf<&EndTransition>},
    {12, "SetRenderMode", &AnswerOfInt<&SetRenderMode>},
    {13, "GetRenderMode", &GetField<&CTrelEngine::m_renderMode>},
    {14, "SetDrawOffset", &SetDrawOffset},
    {15, "SetSecondSceneEnabled", &EnableSecondScene},
    {16, "IsSecondSceneEnabled", &GetFlag<&CTrelEngine::m_secondSceneEnabled>},
    {17, "CopyToSecondScene", &AnswerOf<&CopyToSecondScene>},
    {18, "WaitFrame", &PaceFrame},
    {19, "SetAdaptiveWait", &SwitchAdaptiveWait},
    {20, "GetAdaptiveWait", &GetFlag<&CTrelEngine::m_adaptiveWait>},
    {21, "SetPauseWhenInactive", &SetFlag<&CTrelEngine::m_pauseWhenInactive>},
    {22, "GetPauseWhenInactive", &GetFlag<&CTrelEngine::m_pauseWhenInactive>},
    {23, "SetFrameSkip", &SetFlag<&CTrelEngine::m_frameSkip>},
    {24, "GetFrameSkip", &GetFlag<&CTrelEngine::m_frameSkip>},
    {25, "SetFrameSkipAllowed", &SetFlag<&CTrelEngine::m_frameSkipAllowed>},
    {26, "GetFrameSkipAllowed", &GetFlag<&CTrelEngine::m_frameSkipAllowed>},
    {27, "SetFrameSkipBlocked", &SetFlag<&CTrelEngine::m_frameSkipBlocked>},
    {28, "GetFrameSkipBlocked", &GetFlag<&CTrelEngine::m_frameSkipBlocked>},
    {29, "GetWorkingSetSize", &GetField<&CTrelEngine::m_workingSetMB>},
    {30, "GetPeakWorkingSetSize", &GetField<&CTrelEngine::m_peakWorkingSetMB>},
    {31, "WriteZero", &kolm3vm::GiveInt<0>},
    {32, "NoOperation32", &kolm3vm::DoNothing},
    {33, "NoOperation33", &kolm3vm::DoNothing},
}};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    // A missing argument block reads as zeros: no string, no reference.
    std::array<kolm3vm::HLLCell, kMostArguments> zeros{};
    return FunctionTable().Dispatch(function, arguments ? arguments : zeros.data(), result);
}

}  // namespace chipmunk
