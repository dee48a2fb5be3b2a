/*
 * Turns SDL pads and plain joysticks into one state layout of unsigned axes and buttons that read
 * 0x80 or 0. OpenControllers starts SDL's support, opens the devices not yet held and hands out
 * their instance ids; ReadController finds the handle by id, refreshes SDL and fills the state
 * through ReadPad or ReadStick. m_devices serves the lookup and m_order keeps the order of
 * opening; both hold the same ids and must change together.
 */
#include "platform/desktop/sdl_game_controllers.h"

#include <algorithm>

namespace platform::desktop {

namespace {

// SDL's signed axis (-32768..32767) as the unsigned reading (0..65535).
std::int32_t Raw(Sint16 value) {
    // The centre, 0, becomes 32768.
    return static_cast<std::int32_t>(value) + 32768;
}

// A d-pad or hat moves a resting stick to its end, so that pads whose
// direction keys are not a stick still steer.
void FoldDirections(bool left, bool right, bool up, bool down, window::GameControllerState& state) {
    constexpr std::int32_t kDeadZone = 8192;
    // Both axes must be near rest: a stick pushed 8192 or more along either one overrides the
    // directions on both.
    const bool resting = std::abs(state.x - window::kAxisRest) < kDeadZone &&
                         std::abs(state.y - window::kAxisRest) < kDeadZone;
    if (!resting)
        return;
    // Opposite directions held together cancel out and leave the axis at the stick's own reading.
    if (left != right)
        state.x = left ? 0 : 65535;
    if (up != down)
        state.y = up ? 0 : 65535;
}

void SetButton(window::GameControllerState& state, int index, bool pressed) {
    // An index outside the state's button array is ignored rather than written.
    if (index >= 0 && index < window::kControllerButtons)
        state.buttons[index] = pressed ? 0x80 : 0;
}

void ReadPad(SDL_GameController* pad, window::GameControllerState& state) {
    state.x = Raw(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    state.y = Raw(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.z = Raw(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    state.rz = Raw(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    auto pressed = [pad](SDL_GameControllerButton button) {
        return SDL_GameControllerGetButton(pad, button) != 0;
    };
    // The face buttons, shoulders and triggers first, as a pad numbers them.
    SetButton(state, 0, pressed(SDL_CONTROLLER_BUTTON_A));
    SetButton(state, 1, pressed(SDL_CONTROLLER_BUTTON_B));
    SetButton(state, 2, pressed(SDL_CONTROLLER_BUTTON_X));
    SetButton(state, 3, pressed(SDL_CONTROLLER_BUTTON_Y));
    SetButton(state, 4, pressed(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
    SetButton(state, 5, pressed(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    // Triggers are axes in SDL, so they count as pressed past about half their travel: 16384 is
    // still up, 16385 is down.
    SetButton(state, 6, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384);
    SetButton(state, 7, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384);
    SetButton(state, 8, pressed(SDL_CONTROLLER_BUTTON_BACK));
    SetButton(state, 9, pressed(SDL_CONTROLLER_BUTTON_START));
    SetButton(state, 10, pressed(SDL_CONTROLLER_BUTTON_LEFTSTICK));
    SetButton(state, 11, pressed(SDL_CONTROLLER_BUTTON_RIGHTSTICK));
    SetButton(state, 12, pressed(SDL_CONTROLLER_BUTTON_GUIDE));
    // Comes after the axes are read, since the folding tests and may overwrite the left stick's x
    // and y.
    FoldDirections(pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT), pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                   pressed(SDL_CONTROLLER_BUTTON_DPAD_UP), pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN), state);
}

void ReadStick(SDL_Joystick* stick, window::GameControllerState& state) {
    const int axes = SDL_JoystickNumAxes(stick);
    std::int32_t* targets[4] = {&state.x, &state.y, &state.z, &state.rz};
    // A stick with fewer than four axes leaves the remaining targets at the defaults
    // ReadController has set.
    for (int axis = 0; axis < 4 && axis < axes; ++axis)
        *targets[axis] = Raw(SDL_JoystickGetAxis(stick, axis));
    const int buttons = std::min(SDL_JoystickNumButtons(stick), window::kControllerButtons);
    for (int button = 0; button < buttons; ++button)
        SetButton(state, button, SDL_JoystickGetButton(stick, button) != 0);
    if (SDL_JoystickNumHats(stick) > 0) {
        // A diagonal sets two bits of the hat, so left and up together give x = 0 and y = 0.
        const Uint8 hat = SDL_JoystickGetHat(stick, 0);
        FoldDirections(hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, state);
    }
}

}  // namespace

CSdlGameControllers::~CSdlGameControllers() {
    // The process is ending: SDL may already be shut down, so nothing is closed here.
}

bool CSdlGameControllers::Open() {
    if (m_open)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    // Set only on success, so a failed start is tried again at the next call, while a successful
    // one is not repeated.
    m_open = true;
    return true;
}

bool CSdlGameControllers::OpenControllers(std::vector<std::uint32_t>& ids) {
    ids.clear();
    if (!Open())
        return false;
    SDL_GameControllerUpdate();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        // The index is only a place in SDL's current list, so devices are recognised by instance
        // id. Those already held are skipped, which lets this be called again to pick up new ones
        // without opening any twice.
        if (instance < 0 || m_devices.count(static_cast<std::uint32_t>(instance)))
            continue;
        Device device;
        if (SDL_IsGameController(index))
            device.pad = SDL_GameControllerOpen(index);
        else
            device.stick = SDL_JoystickOpen(index);
        if (!device.pad && !device.stick)
            continue;  // a device that cannot be opened is skipped
        m_devices.emplace(static_cast<std::uint32_t>(instance), device);
        m_order.push_back(static_cast<std::uint32_t>(instance));
    }
    // Gives every device still held, including those opened by earlier calls, in the order they
    // were opened.
    ids = m_order;
    return true;
}

bool CSdlGameControllers::ReadController(std::uint32_t id, window::GameControllerState& state) {
    // Reset before the lookup, so a failed read leaves a default state and not the previous one.
    state = window::GameControllerState();
    auto it = m_devices.find(id);
    if (it == m_devices.end())
        return false;
    SDL_GameControllerUpdate();
    if (it->second.pad) {
        // An unplugged device fails to read but keeps its entry until CloseController is called
        // for its id.
        if (!SDL_GameControllerGetAttached(it->second.pad))
            return false;
        ReadPad(it->second.pad, state);
        return true;
    }
    if (!SDL_JoystickGetAttached(it->second.stick))
        return false;
    ReadStick(it->second.stick, state);
    return true;
}

void CSdlGameControllers::CloseController(std::uint32_t id) {
    auto it = m_devices.find(id);
    if (it == m_devices.end())
        return;
    // OpenControllers fills just one of the two handles, so the one that is set tells which close
    // function fits.
    if (it->second.pad)
        SDL_GameControllerClose(it->second.pad);
    else
        SDL_JoystickClose(it->second.stick);
    m_devices.erase(it);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
}

}  // namespace platform::desktop
