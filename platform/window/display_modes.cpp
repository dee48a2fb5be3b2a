#include "platform/window/display_modes.h"

#include "platform/host/desktop_interface.h"
#include "platform/system/desktop_loader.h"

namespace platform::window {
namespace {

// No screen: one mode, the game's size, and no change ever happens.
class CNoScreenModes final : public IDisplayModeSource {
public:
    bool EnumerateModes(std::vector<DisplayMode>& modes) override {
        modes = {CurrentMode()};
        return true;
    }
    // Also the single entry EnumerateModes reports, so the list and the current mode agree.
    DisplayMode CurrentMode() override { return {1280, 720, 32}; }
    bool ChangeMode(const DisplayMode&) override { return true; }
    bool RestoreMode() override { return true; }
};

// Returns the pointer by reference, so SetDisplayModeSource writes the same slot the getter reads.
IDisplayModeSource*& Chosen() {
    static IDisplayModeSource* source = nullptr;
    return source;
}

}  // namespace

IDisplayModeSource& GetDisplayModeSource() {
    if (Chosen())
        return *Chosen();
    // Asked again on each call; the answer is not cached here.
    if (IDesktop* desktop = system::GetWindowDesktop()) {
        if (IDisplayModeSource* modes = desktop->DisplayModes())
            return *modes;
    }
    static CNoScreenModes none;
    return none;
}

void SetDisplayModeSource(IDisplayModeSource* source) {
    Chosen() = source;
}

}  // namespace platform::window
