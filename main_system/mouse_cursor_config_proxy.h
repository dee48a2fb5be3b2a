#pragma once

#include "main_system/main_system_interfaces.h"

namespace kolm0 {

// The cursor-hiding settings (IMouseCursorConfig). They belong to the input
// service's cursor object, which joins with the input issue; without one
// every call answers false, as the design has it.
class CMouseCursorConfigProxy : public IMouseCursorConfig {
public:
    CMouseCursorConfigProxy() = default;
    ~CMouseCursorConfigProxy() override = default;

    bool Set(int, int) override { return false; }
    bool Get(int, int*) override { return false; }
};

}  // namespace kolm0
