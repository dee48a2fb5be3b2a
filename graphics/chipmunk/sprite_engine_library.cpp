#include "graphics/chipmunk/sprite_engine_library.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/clock.h"
#include "foundation/processor_features.h"
#include "graphics/chipmunk/d3d_view.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "main_system/main_system_interfaces.h"

namespace chipmunk {

namespace {

constexpr std::uint32_t kPauseWait = 50;
constexpr std::uint32_t kMeasureWindow = 3000;
constexpr int kFastestRate = 90;
constexpr int kSlowestRate = 60;
constexpr int kLastFunction = 33;

void RealSleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepFunction g_sleep = &RealSleep;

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

// Argument cells: ints and floats in the low 32 bits, strings and references as pointers.
int IntArg(const kolm3vm::HLLCell* arguments, int index) {
    return arguments ? static_cast<int>(static_cast<std::uint32_t>(arguments[index])) : 0;
}

float FloatArg(const kolm3vm::HLLCell* arguments, int index) {
    const std::uint32_t bits = static_cast<std::uint32_t>(IntArg(arguments, index));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

IString* StringArg(const kolm3vm::HLLCell* arguments, int index) {
    return arguments ? reinterpret_cast<IString*>(arguments[index]) : nullptr;
}

int* RefArg(const kolm3vm::HLLCell* arguments, int index) {
    return arguments ? reinterpret_cast<int*>(arguments[index]) : nullptr;
}

void SetInt(kolm3vm::HLLCell* result, int value) {
    if (result)
        *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

void SetFloat(kolm3vm::HLLCell* result, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (result)
        *result = static_cast<kolm3vm::HLLCell>(bits);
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

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > kLastFunction)
        return false;
    CTrelEngine* engine = GetEngine();
    CTextSpriteProperty* text = engine ? &engine->m_textProperty : nullptr;
    switch (function) {
        case 0:
            SetInt(result, UpdateView() ? 1 : 0);
            break;
        case 1:
            if (text)
                text->m_fontType = IntArg(arguments, 0);
            break;
        case 2:
            if (text)
                text->m_size = IntArg(arguments, 0);
            break;
        case 3:
            if (text)
                text->m_textColor = CTextSpriteProperty::PackColor(IntArg(arguments, 0), IntArg(arguments, 1),
                                                                   IntArg(arguments, 2));
            break;
        case 4:
            if (text)
                text->m_boldWidth = FloatArg(arguments, 0);
            break;
        case 5:
            if (text)
                text->m_edgeWidth = FloatArg(arguments, 0);
            break;
        case 6:
            if (text)
                text->m_edgeColor = CTextSpriteProperty::PackColor(IntArg(arguments, 0), IntArg(arguments, 1),
                                                                   IntArg(arguments, 2));
            break;
        case 7: {
            int width = 0;
            const bool measured = GetTextWidth(StringArg(arguments, 0), width);
            if (int* target = RefArg(arguments, 1))
                *target = width;
            SetInt(result, measured ? 1 : 0);
            break;
        }
        case 8:
            SetFloat(result, engine ? engine->m_fps.m_rate : 0.0f);
            break;
        case 9:
            SetInt(result, StartTransition(IntArg(arguments, 0)) ? 1 : 0);
            break;
        case 10: {
            bool built = false;
            if (engine) {
                ++engine->m_frameCount;
                built = BuildViewWithProgress(FloatArg(arguments, 0));
                if (built) {
                    PresentBuiltView(*engine);
                    MeasureWorkingSet(*engine);
                }
            }
            SetInt(result, built ? 1 : 0);
            break;
        }
        case 11:
            SetInt(result, EndTransition() ? 1 : 0);
            break;
        case 12:
            SetInt(result, SetRenderMode(IntArg(arguments, 0)) ? 1 : 0);
            break;
        case 13:
            SetInt(result, engine ? engine->m_renderMode : 0);
            break;
        case 14:
            if (engine) {
                engine->GetModel().m_drawOffsetX = IntArg(arguments, 0);
                engine->GetModel().m_drawOffsetY = IntArg(arguments, 1);
            }
            break;
        case 15:
            SetSecondSceneEnabled(IntArg(arguments, 0) != 0);
            SetInt(result, 1);
            break;
        case 16:
            SetInt(result, engine && engine->m_secondSceneEnabled ? 1 : 0);
            break;
        case 17:
            SetInt(result, CopyToSecondScene() ? 1 : 0);
            break;
        case 18:
            WaitFrame();
            break;
        case 19:
            SetAdaptiveWait(IntArg(arguments, 0) != 0);
            break;
        case 20:
            SetInt(result, engine && engine->m_adaptiveWait ? 1 : 0);
            break;
        case 21:
            if (engine)
                engine->m_pauseWhenInactive = IntArg(arguments, 0) != 0;
            break;
        case 22:
            SetInt(result, engine && engine->m_pauseWhenInactive ? 1 : 0);
            break;
        case 23:
            if (engine)
                engine->m_frameSkip = IntArg(arguments, 0) != 0;
            break;
        case 24:
            SetInt(result, engine && engine->m_frameSkip ? 1 : 0);
            break;
        case 25:
            if (engine)
                engine->m_frameSkipAllowed = IntArg(arguments, 0) != 0;
            break;
        case 26:
            SetInt(result, engine && engine->m_frameSkipAllowed ? 1 : 0);
            break;
        case 27:
            if (engine)
                engine->m_frameSkipBlocked = IntArg(arguments, 0) != 0;
            break;
        case 28:
            SetInt(result, engine && engine->m_frameSkipBlocked ? 1 : 0);
            break;
        case 29:
            SetInt(result, engine ? engine->m_workingSetMB : 0);
            break;
        case 30:
            SetInt(result, engine ? engine->m_peakWorkingSetMB : 0);
            break;
        case 31:
            SetInt(result, 0);
            break;
        default:  // 32 and 33 do nothing
            break;
    }
    return true;
}

}  // namespace chipmunk
