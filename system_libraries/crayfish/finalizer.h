#pragma once

#include "foundation/contracts/interface.h"

namespace crayfish {

// Handed to the main system's callback set, which releases it when the
// game's run ends (before a reset and at shutdown): the release finalizes
// the owner once and forgets it. It lives inside its owner.
template <typename Owner>
class CFinalizer : public IInterface {
public:
    CFinalizer() = default;
    ~CFinalizer() override = default;

    int AddRef() override { return 1; }
    int Release() override {
        Owner* owner = m_owner;
        m_owner = nullptr;
        if (owner != nullptr)
            owner->Finalize();
        return 0;
    }
    void Arm(Owner* owner) { m_owner = owner; }
    bool IsArmed() const { return m_owner != nullptr; }
    void Forget() { m_owner = nullptr; }

private:
    Owner* m_owner = nullptr;
};

}  // namespace crayfish
