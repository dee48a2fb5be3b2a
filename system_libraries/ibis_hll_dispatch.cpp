/*
 * Serves the script's cursor, wheel, key and joystick functions by number. HLLDispatch looks the
 * number up in a table whose entries wrap each handler in AfterBinding, which tries to bind the
 * shared engine first. Handlers then turn a null engine or a null interface into a plain answer
 * such as false or 0. Joystick reads share one poll until the script calls NewJoystickFrame.
 */
#include "system_libraries/ibis_input_engine.h"

namespace ibis {

namespace {

using kolm3vm::CLibraryCall;

// Every function first binds the engine (a try that fails is made again at
// the next call); Action gets the bound engine, or null when there is none or
// it cannot bind.
template <void (*Action)(CIbisInputEngine* engine, const CLibraryCall& call)>
void AfterBinding(const CLibraryCall& call) {
    // An engine that exists but cannot bind reaches the action as null, just like a missing one,
    // so an action needs a single test for both.
    CIbisInputEngine* engine = GetInputEngine();
    Action(engine && engine->Bind() ? engine : nullptr, call);
}

void GetCursorPos(CIbisInputEngine* engine, const CLibraryCall& call) {
    int x = 0;
    int y = 0;
    // Bind fails without an input device, so a non-null engine here has one. The script's
    // variables are written only on success and otherwise keep their old values.
    const bool on = engine && engine->GetInputDevice()->GetCursorPos(&x, &y);
    if (on) {
        call.SetRefInt(0, x);
        call.SetRefInt(1, y);
    }
    call.SetBool(on);
}

void SetCursorPos(CIbisInputEngine* engine, const CLibraryCall& call) {
    // Binding succeeds without the cursor placement interface, so it needs its own null test.
    IMouseCursorPos* place = engine ? engine->GetMouseCursorPos() : nullptr;
    call.SetBool(place && place->SetCursorPos(call.Int(0), call.Int(1)));
}

void SetHideCursorByGame(CIbisInputEngine* engine, const CLibraryCall& call) {
    IHideMouseCursorByGame* hide = engine ? engine->GetHideByGame() : nullptr;
    if (hide)
        hide->SetHide(call.Bool(0));
    // The result tells whether the request could be passed on, not whether the cursor is now
    // hidden.
    call.SetBool(hide != nullptr);
}

void IsHideCursorByGame(CIbisInputEngine* engine, const CLibraryCall& call) {
    IHideMouseCursorByGame* hide = engine ? engine->GetHideByGame() : nullptr;
    call.SetBool(hide && hide->IsHidden());
}

void HideCursorByRequest(CIbisInputEngine*, const CLibraryCall&) {
    // The cursor object needs no binding.
    if (CIbisInputEngine* any = GetInputEngine())
        any->GetMouseCursor()->HideByRequest();
}

void ClearWheel(CIbisInputEngine* engine, const CLibraryCall&) {
    if (IMouseWheel* wheel = engine ? engine->GetMouseWheel() : nullptr)
        wheel->Clear();
}

void GetWheel(CIbisInputEngine* engine, const CLibraryCall& call) {
    IMouseWheel* wheel = engine ? engine->GetMouseWheel() : nullptr;
    // Unlike GetCursorPos, both references are written even without a wheel, so the script reads 0
    // and not an old count.
    call.SetRefInt(0, wheel ? wheel->GetForwardCount() : 0);
    call.SetRefInt(1, wheel ? wheel->GetBackwardCount() : 0);
}

void IsKeyDownFunction(CIbisInputEngine*, const CLibraryCall& call) {
    // IsKeyDown fetches and binds the engine itself, so the parameter is not needed; after a
    // successful binding its own Bind returns at once.
    call.SetBool(IsKeyDown(call.Int(0)));
}

void NewJoystickFrame(CIbisInputEngine*, const CLibraryCall&) {
    // Only the polled flag is cleared, which an unbound engine allows too. The controllers are
    // read later, at the first state or axis request.
    if (CIbisInputEngine* any = GetInputEngine())
        any->NewJoystickFrame();
}

void GetJoystickNumof(CIbisInputEngine* engine, const CLibraryCall& call) {
    // Counting does not go through PolledJoystick, so it neither reads the controllers nor uses up
    // the frame's poll.
    IJoystick* joystick = engine ? engine->GetJoystick() : nullptr;
    call.SetInt(joystick ? joystick->GetNumof() : 0);
}

void IsJoystickDown(CIbisInputEngine* engine, const CLibraryCall& call) {
    // The first state or axis read of a frame polls and later ones reuse that reading, so
    // IsJoystickDown followed by GetJoystickAxis sees the same moment.
    IJoystick* joystick = engine ? engine->PolledJoystick() : nullptr;
    call.SetBool(joystick && joystick->IsDown(call.Int(0), call.Int(1)));
}

void GetJoystickAxis(CIbisInputEngine* engine, const CLibraryCall& call) {
    IJoystick* joystick = engine ? engine->PolledJoystick() : nullptr;
    call.SetFloat(joystick ? joystick->GetAxis(call.Int(0), call.Int(1)) : 0.0f);
}

// The numbers are what HLLDispatch receives, so an entry must keep its number when functions are
// added.
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "GetCursorPos", &AfterBinding<&GetCursorPos>},
    {1, "SetCursorPos", &AfterBinding<&SetCursorPos>},
    {2, "SetHideCursorByGame", &AfterBinding<&SetHideCursorByGame>},
    {3, "IsHideCursorByGame", &AfterBinding<&IsHideCursorByGame>},
    {4, "HideCursorByRequest", &AfterBinding<&HideCursorByRequest>},
    {5, "ClearWheel", &AfterBinding<&ClearWheel>},
    {6, "GetWheel", &AfterBinding<&GetWheel>},
    {7, "IsKeyDown", &AfterBinding<&IsKeyDownFunction>},
    {8, "NewJoystickFrame", &AfterBinding<&NewJoystickFrame>},
    {9, "GetJoystickNumof", &AfterBinding<&GetJoystickNumof>},
    {10, "IsJoystickDown", &AfterBinding<&IsJoystickDown>},
    {11, "GetJoystickAxis", &AfterBinding<&GetJoystickAxis>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace ibis
