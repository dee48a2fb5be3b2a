#pragma once

#include "foundation/contracts/game_version_interface.h"

namespace kolm0 {

// The game's version number; the virtual machine sets it from the compiled script.
class CGameVersion : public IGameVersion {
public:
    CGameVersion() = default;
    ~CGameVersion() override = default;

    void SetVersion(int version) override { m_version = version; }
    int GetVersion() override { return m_version; }

private:
    int m_version = 100;
};

}  // namespace kolm0
