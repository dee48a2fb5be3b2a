#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/host/game_controller_source.h"

namespace platform::desktop {

// Game controllers through SDL: pads SDL knows a mapping for are read as game
// controllers (left stick X/Y, right stick Z/Rz, the d-pad folded into X/Y
// while the stick rests, the triggers as buttons 6 and 7); other sticks as
// plain joysticks (axes 0 to 3, hat 0 folded into X/Y, buttons as numbered).
class CSdlGameControllers final : public window::IGameControllerSource {
public:
    ~CSdlGameControllers() override;
    // Starts SDL's controller support; false when it cannot.
    bool Open();

    bool OpenControllers(std::vector<std::uint32_t>& ids) override;
    bool ReadController(std::uint32_t id, window::GameControllerState& state) override;
    void CloseController(std::uint32_t id) override;

private:
    struct Device {
        SDL_GameController* pad = nullptr;
        SDL_Joystick* stick = nullptr;
    };

    bool m_open = false;
    // By SDL's instance id, which stays unique for the life of the process.
    std::map<std::uint32_t, Device> m_devices;
    std::vector<std::uint32_t> m_order;
};

}  // namespace platform::desktop
