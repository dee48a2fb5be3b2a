#pragma once

// The main system's debug-mode service: whether the game runs in development
// mode (loose asset folders, extra checks).
class IDebugMode {
public:
    virtual bool IsDebugMode() = 0;

protected:
    virtual ~IDebugMode() = default;
};
