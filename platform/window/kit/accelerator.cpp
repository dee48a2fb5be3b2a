/*
 * Owns one accelerator table handle, where 0 means no table: Load destroys the old table before
 * making the next, and Translate gives false while the handle is 0.
 */
#include "platform/window/kit/accelerator.h"

namespace win32only {

namespace pw = platform::window;

CAccelerator::~CAccelerator() {
    if (m_table)
        pw::DestroyAcceleratorTable(m_table);
}

bool CAccelerator::Load(const std::vector<pw::Accelerator>& entries) {
    if (m_table)
        pw::DestroyAcceleratorTable(m_table);
    m_table = pw::CreateAcceleratorTable(entries);
    return m_table != 0;
}

bool CAccelerator::Translate(platform::WindowHandle window, const pw::Message& message) const {
    return m_table && pw::TranslateAccelerator(window, m_table, message);
}

}  // namespace win32only
