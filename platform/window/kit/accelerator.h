#pragma once

#include <vector>

#include "platform/window/window.h"

namespace win32only {

// An accelerator table, filled by its owner from the program's table.
class CAccelerator {
public:
    CAccelerator() = default;
    ~CAccelerator();
    CAccelerator(const CAccelerator&) = delete;
    CAccelerator& operator=(const CAccelerator&) = delete;

    // Replaces the table. False when it cannot be made.
    bool Load(const std::vector<platform::window::Accelerator>& entries);
    // See platform::window::TranslateAccelerator; false without a table.
    bool Translate(platform::WindowHandle window, const platform::window::Message& message) const;

private:
    platform::window::AccelHandle m_table = 0;
};

}  // namespace win32only
