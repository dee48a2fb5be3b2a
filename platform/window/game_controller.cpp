/*
 * Chooses where controller input comes from, in a fixed order: a source that was set, then an
 * empty one for headless runs, then the desktop's.
 */
#include "platform/window/game_controller.h"

#include "platform/headless/headless.h"
#include "platform/host/desktop_interface.h"
#include "platform/system/desktop_loader.h"

namespace platform::window {

namespace {

// Headless runs read no controller, as if none were attached.
class CNoControllers final : public IGameControllerSource {
public:
    bool OpenControllers(std::vector<std::uint32_t>& ids) override {
        ids.clear();
        return true;
    }
    bool ReadController(std::uint32_t, GameControllerState& state) override {
        // Cleared even though the read fails, so the caller's earlier axes and buttons do not
        // linger.
        state = GameControllerState();
        return false;
    }
    void CloseController(std::uint32_t) override {}
};

IGameControllerSource*& Override() {
    static IGameControllerSource* source = nullptr;
    return source;
}

}  // namespace

IGameControllerSource* GetGameControllerSource() {
    if (Override())
        return Override();
    // Tested after the override, so a set source still works headless, and before GetDesktop,
    // which a headless run therefore never reaches here.
    if (dialog::HeadlessRequested()) {
        static CNoControllers none;
        return &none;
    }
    IDesktop* desktop = system::GetDesktop();
    return desktop ? desktop->GameControllers() : nullptr;
}

void SetGameControllerSource(IGameControllerSource* source) {
    Override() = source;
}

}  // namespace platform::window
