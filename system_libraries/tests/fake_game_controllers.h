/*
 * Stands in for real game controllers: a test sets what is attached and what it reads, and the
 * counters and sets show how the code under test used it.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/window/game_controller.h"

namespace testsupport {

// Attached controllers whose readings a test sets; it records what the
// joystick opened, read and closed. Installed as the window stand-in's
// controller source for its lifetime.
class CFakeGameControllers : public platform::window::IGameControllerSource {
public:
    CFakeGameControllers() { platform::window::SetGameControllerSource(this); }
    // Clears the source instead of restoring an earlier one, so lifetimes must not overlap.
    ~CFakeGameControllers() override { platform::window::SetGameControllerSource(nullptr); }
    CFakeGameControllers(const CFakeGameControllers&) = delete;
    CFakeGameControllers& operator=(const CFakeGameControllers&) = delete;

    bool OpenControllers(std::vector<std::uint32_t>& ids) override {
        ++openCalls;
        ids.clear();
        // A failed open still counts and returns an empty id list.
        if (failOpen)
            return false;
        for (std::uint32_t id : attached) {
            open.insert(id);
            ids.push_back(id);
        }
        return true;
    }
    bool ReadController(std::uint32_t id, platform::window::GameControllerState& state) override {
        ++reads;
        // Refused reads are counted too, and leave state untouched.
        if (!open.count(id) || gone.count(id))
            return false;
        state = readings[id];
        return true;
    }
    void CloseController(std::uint32_t id) override {
        open.erase(id);
        closed.push_back(id);
    }

    std::vector<std::uint32_t> attached;
    std::map<std::uint32_t, platform::window::GameControllerState> readings;
    // Still open but no longer readable, like a controller unplugged during use.
    std::set<std::uint32_t> gone;
    bool failOpen = false;
    int openCalls = 0;
    int reads = 0;
    std::set<std::uint32_t> open;
    // In call order, repeated closes included.
    std::vector<std::uint32_t> closed;
};

}  // namespace testsupport
