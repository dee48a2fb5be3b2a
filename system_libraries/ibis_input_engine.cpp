/*
 * Keeps the one global input engine and connects it to the main system's interfaces. Create and
 * Destroy control its lifetime, while Bind fetches the interfaces when a user first needs them and
 * can be repeated until it succeeds. Key and joystick reads depend on that binding; the cursor
 * does not.
 */
#include "system_libraries/ibis_input_engine.h"

#include <memory>

#include "foundation/app.h"
#include "main_system/input/game_key_state.h"

namespace ibis {

namespace {

std::unique_ptr<CIbisInputEngine>& Engine() {
    // A static inside the function is constructed at first use, so callers do not depend on the
    // initialisation order of other globals.
    static std::unique_ptr<CIbisInputEngine> engine;
    return engine;
}

}  // namespace

CIbisInputEngine::~CIbisInputEngine() {
    if (m_joystick != nullptr)
        m_joystick->Release();
}

CMouseCursor* CIbisInputEngine::GetMouseCursor() {
    if (!m_cursor)
        m_cursor = std::make_unique<CMouseCursor>();
    return m_cursor.get();
}

bool CIbisInputEngine::Bind() {
    if (m_bound)
        return true;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    // The casts are unchecked, so each interface id must stay paired with its own type.
    m_inputDevice = static_cast<IInputDevice*>(mainSystem->QueryInterface(mainsystem::kIID_IInputDevice));
    // A failed earlier try may have taken a reference already.
    if (m_joystick != nullptr)
        m_joystick->Release();
    m_joystick = static_cast<IJoystick*>(mainSystem->QueryInterface(mainsystem::kIID_IJoystick));
    m_mouseWheel = static_cast<IMouseWheel*>(mainSystem->QueryInterface(mainsystem::kIID_IMouseWheel));
    m_cursorPos = static_cast<IMouseCursorPos*>(mainSystem->QueryInterface(mainsystem::kIID_IMouseCursorPos));
    m_hideByGame = static_cast<IHideMouseCursorByGame*>(
        mainSystem->QueryInterface(mainsystem::kIID_IHideMouseCursorByGame));
    m_windowActive =
        static_cast<IWindowActiveState*>(mainSystem->QueryInterface(mainsystem::kIID_IWindowActiveState));
    // Only these two are required, because IsKeyDown dereferences both without a test. Pointers
    // already fetched stay stored, but the next Bind asks for all of them again.
    if (!m_inputDevice || !m_windowActive)
        return false;
    m_joystickPolled = false;
    m_bound = true;
    return true;
}

IJoystick* CIbisInputEngine::PolledJoystick() {
    if (!m_bound || m_joystick == nullptr)
        return nullptr;
    // The flag keeps Update to one call per frame, however many states and axes are read.
    if (!m_joystickPolled) {
        m_joystick->Update();
        m_joystickPolled = true;
    }
    return m_joystick;
}

bool Create() {
    // The old engine is destroyed before the new one is constructed, so its joystick reference is
    // given back first.
    Engine().reset();
    Engine() = std::make_unique<CIbisInputEngine>();
    return true;
}

void Destroy() {
    Engine().reset();
}

CIbisInputEngine* GetInputEngine() {
    return Engine().get();
}

bool IsKeyDown(int virtualKey) {
    CIbisInputEngine* engine = GetInputEngine();
    if (!engine || !engine->Bind())
        return false;
    return mainsystem::IsGameKeyDown(*engine->GetWindowActiveState(), *engine->GetInputDevice(), virtualKey);
}

}  // namespace ibis
