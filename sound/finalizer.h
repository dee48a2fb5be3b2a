#pragma once

#include "foundation/contracts/interface.h"

namespace kiwi {

// Handed to the main system's callback set, which releases it each time the
// script's run returns: the release finalizes the owner. The object lives
// inside its owner, so counting means nothing here.
template <typename Owner>
class CFinalizer : public IInterface {
public:
    explicit CFinalizer(Owner* owner) : m_owner(owner) {}
    ~CFinalizer() override = default;

    int AddRef() override { return 1; }
    int Release() override {
        if (m_owner != nullptr)
            m_owner->Finalize();
        m_owner = nullptr;
        return 0;
    }
    void Forget() { m_owner = nullptr; }

private:
    Owner* m_owner;
};

}  // namespace kiwi
