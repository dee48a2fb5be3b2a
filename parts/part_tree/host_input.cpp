/*
 * Holds the one host input that callers reach through GetHostInput, with a built-in stand-by that
 * reads nothing.
 */
#include "parts/part_tree/host_input.h"

namespace partsengine {

namespace {

// No host yet: nothing can be read.
class CNoHostInput : public IHostInput {
public:
    bool GetCursorPos(int&, int&) override { return false; }
    bool GetWheel(int&, int&) override { return false; }
    bool IsKeyDown(int) override { return false; }
    bool GetScreenSize(int& width, int& height) override {
        // Written even though the answer is false, as HostScreenSize uses the numbers without
        // checking it.
        width = 0;
        height = 0;
        return false;
    }
};

CNoHostInput g_noHostInput;
// Not owned: reset it through SetHostInput before the host input is destroyed.
IHostInput* g_hostInput = nullptr;

}  // namespace

IHostInput& GetHostInput() {
    return g_hostInput ? *g_hostInput : g_noHostInput;
}

void SetHostInput(IHostInput* input) {
    g_hostInput = input;
}

}  // namespace partsengine
