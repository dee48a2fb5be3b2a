#pragma once

#include <memory>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

#include "foundation/contracts/main_system_interfaces.h"
#include "system_libraries/mouse_cursor.h"

namespace ibis {

// The input service every reader of input shares: it binds once to the main
// system's input interfaces and hands them out. One global engine, made by
// the component creation (Create) and bound lazily by its users (Bind). It
// owns the mouse cursor that the main window drives.
class CIbisInputEngine {
public:
    CIbisInputEngine() = default;
    // Releases the joystick reference that binding took.
    virtual ~CIbisInputEngine();
    CIbisInputEngine(const CIbisInputEngine&) = delete;
    CIbisInputEngine& operator=(const CIbisInputEngine&) = delete;

    // True at once when bound. Otherwise asks the main system for the input
    // device, joystick, wheel, cursor placement, hide-by-game and window
    // activity, in that order; stays unbound (and tries again next time)
    // without a main system, an input device or the window activity.
    bool Bind();
    bool IsBound() const { return m_bound; }

    // Null until bound; the wheel, cursor placement and hide-by-game may
    // stay null. Borrowed from the main system.
    IInputDevice* GetInputDevice() const { return m_inputDevice; }
    IMouseWheel* GetMouseWheel() const { return m_mouseWheel; }
    IMouseCursorPos* GetMouseCursorPos() const { return m_cursorPos; }
    IHideMouseCursorByGame* GetHideByGame() const { return m_hideByGame; }
    IWindowActiveState* GetWindowActiveState() const { return m_windowActive; }
    // The main window's joystick, a reference held; null when it has none.
    IJoystick* GetJoystick() const { return m_joystick; }
    // The next joystick read polls the controllers again.
    void NewJoystickFrame() { m_joystickPolled = false; }
    // The joystick, polled once a frame: the first read after binding or
    // NewJoystickFrame updates it. Null when unbound or there is none.
    IJoystick* PolledJoystick();
    // The engine's cursor, made on first request and deleted with the engine.
    CMouseCursor* GetMouseCursor();

private:
    bool m_bound = false;
    IJoystick* m_joystick = nullptr;
    IInputDevice* m_inputDevice = nullptr;
    IMouseWheel* m_mouseWheel = nullptr;
    IMouseCursorPos* m_cursorPos = nullptr;
    IHideMouseCursorByGame* m_hideByGame = nullptr;
    IWindowActiveState* m_windowActive = nullptr;
    bool m_joystickPolled = false;
    std::unique_ptr<CMouseCursor> m_cursor;
};

// Component creation: replaces the global engine (its cursor deleted, its
// joystick reference released) with a new unbound one without cursor. True.
bool Create();
void Destroy();
// The global engine; null before Create and after Destroy.
CIbisInputEngine* GetInputEngine();

// The key (a virtual-key code) is down while the game window is active.
// F10 to F24 (121 to 135) are always up, as they belong to the window's own
// shortcuts; the mouse buttons count only while the cursor is on the game
// screen. False while the engine cannot be bound.
bool IsKeyDown(int virtualKey);

// The "IbisInputEngine" script library: cursor, wheel, keys and joysticks,
// functions 0 to 11 and the dispatcher; false for any other number.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace ibis
