/*
 * Presents a heap page as a resizable byte buffer whose size and storage are the page's own; the
 * reference count is only reported and frees nothing at zero.
 */
#include "script_vm/heap/recycle_memory_wrapper.h"

#include "script_vm/heap/page.h"

namespace kolm3vm {

int CRecycleMemoryWrapper::AddRef() {
    return ++m_refCount;
}

int CRecycleMemoryWrapper::Release() {
    --m_refCount;
    return m_refCount > 0 ? m_refCount : 0;
}

bool CRecycleMemoryWrapper::Alloc(int size) {
    // Emptied before the sign test, so a negative size fails with the page already at 0, while
    // Resize leaves it as it was.
    m_page->SetSize(0);
    if (size < 0)
        return false;
    return m_page->Resize(static_cast<std::uint32_t>(size));
}

bool CRecycleMemoryWrapper::Resize(int size) {
    if (size < 0)
        return false;
    return m_page->Resize(static_cast<std::uint32_t>(size));
}

void CRecycleMemoryWrapper::Clear() {
    m_page->SetSize(0);
}

int CRecycleMemoryWrapper::GetSize() {
    return static_cast<int>(m_page->GetSize());
}

std::uint8_t* CRecycleMemoryWrapper::GetBuffer() {
    return m_page->GetBuffer();
}

}  // namespace kolm3vm
