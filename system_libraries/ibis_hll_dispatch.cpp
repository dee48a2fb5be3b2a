#include <bit>
#include <cstdint>

#include "system_libraries/ibis_input_engine.h"

namespace ibis {

namespace {

constexpr int kLastOperation = 11;

int IntArg(const kolm3vm::HLLCell* arguments, int index) {
    return static_cast<int>(static_cast<std::uint32_t>(arguments[index]));
}

void SetRef(const kolm3vm::HLLCell* arguments, int index, int value) {
    if (int* cell = reinterpret_cast<int*>(arguments[index]))
        *cell = value;
}

void SetResult(kolm3vm::HLLCell* result, int value) {
    *result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

void SetResultFloat(kolm3vm::HLLCell* result, float value) {
    *result = static_cast<kolm3vm::HLLCell>(std::bit_cast<std::uint32_t>(value));
}

// The engine once bound; null when there is none or it cannot bind.
CIbisInputEngine* BoundEngine() {
    CIbisInputEngine* engine = GetInputEngine();
    return engine && engine->Bind() ? engine : nullptr;
}

}  // namespace

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > kLastOperation)
        return false;
    CIbisInputEngine* engine = BoundEngine();
    switch (function) {
        case 0: {
            int x = 0;
            int y = 0;
            const bool on = engine && engine->GetInputDevice()->GetCursorPos(&x, &y);
            if (on) {
                SetRef(arguments, 0, x);
                SetRef(arguments, 1, y);
            }
            SetResult(result, on ? 1 : 0);
            break;
        }
        case 1: {
            IMouseCursorPos* place = engine ? engine->GetMouseCursorPos() : nullptr;
            SetResult(result,
                      place && place->SetCursorPos(IntArg(arguments, 0), IntArg(arguments, 1)) ? 1 : 0);
            break;
        }
        case 2: {
            IHideMouseCursorByGame* hide = engine ? engine->GetHideByGame() : nullptr;
            if (hide)
                hide->SetHide(IntArg(arguments, 0) != 0);
            SetResult(result, hide ? 1 : 0);
            break;
        }
        case 3: {
            IHideMouseCursorByGame* hide = engine ? engine->GetHideByGame() : nullptr;
            SetResult(result, hide && hide->IsHidden() ? 1 : 0);
            break;
        }
        case 4:
            // The cursor object needs no binding.
            if (CIbisInputEngine* any = GetInputEngine())
                any->GetMouseCursor()->HideByRequest();
            break;
        case 5:
            if (IMouseWheel* wheel = engine ? engine->GetMouseWheel() : nullptr)
                wheel->Clear();
            break;
        case 6: {
            IMouseWheel* wheel = engine ? engine->GetMouseWheel() : nullptr;
            SetRef(arguments, 0, wheel ? wheel->GetForwardCount() : 0);
            SetRef(arguments, 1, wheel ? wheel->GetBackwardCount() : 0);
            break;
        }
        case 7:
            SetResult(result, IsKeyDown(IntArg(arguments, 0)) ? 1 : 0);
            break;
        case 8:
            if (CIbisInputEngine* any = GetInputEngine())
                any->NewJoystickFrame();
            break;
        case 9: {
            IJoystick* joystick = engine ? engine->GetJoystick() : nullptr;
            SetResult(result, joystick ? joystick->GetNumof() : 0);
            break;
        }
        case 10: {
            IJoystick* joystick = engine ? engine->PolledJoystick() : nullptr;
            SetResult(result,
                      joystick && joystick->IsDown(IntArg(arguments, 0), IntArg(arguments, 1)) ? 1 : 0);
            break;
        }
        case 11: {
            IJoystick* joystick = engine ? engine->PolledJoystick() : nullptr;
            SetResultFloat(result,
                           joystick ? joystick->GetAxis(IntArg(arguments, 0), IntArg(arguments, 1)) : 0.0f);
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace ibis
