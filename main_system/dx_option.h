#pragma once

#include "foundation/contracts/dx_option_interface.h"

namespace kolm0 {

class CSurfaceUpdater;

// The display options: 0 anti-aliasing level (0 off, 1 to 4), 1 vertical
// synchronisation (1 waits for the retrace). A change rebuilds the device
// through the owning presentation.
class CDXOption final : public IDXOption {
public:
    explicit CDXOption(CSurfaceUpdater* owner) : m_owner(owner) {}
    ~CDXOption() override = default;

    bool SetOption(int index, int value) override;
    bool GetOption(int index, int& value) override;

private:
    int m_antiAliasing = 0;
    int m_vsync = 0;
    CSurfaceUpdater* m_owner;
};

}  // namespace kolm0
