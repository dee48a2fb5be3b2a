#pragma once

namespace partsengine {

// The parts engine's stateless way to the input engine: the cursor, the
// wheel and the key state, each binding the engine first.
class CIbisInputWrapper {
public:
    CIbisInputWrapper() = default;
    virtual ~CIbisInputWrapper() = default;

    // The cursor in game-screen pixels; false while the engine is unbound,
    // the game window inactive or the cursor off the game screen.
    bool GetCursorPos(int& x, int& y) const;
    // False when there is no wheel.
    bool GetWheel(int& forward, int& backward) const;
    bool IsKeyDown(int virtualKey) const;
};

}  // namespace partsengine
