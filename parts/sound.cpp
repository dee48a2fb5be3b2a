/*
 * Reference counting for a sound that holds just a number: binding and playing both go through the
 * manager, and answer false once that pointer is null.
 */
#include "parts/sound.h"

#include "parts/sound_manager.h"

namespace partsengine {

CSound::~CSound() {
    if (m_manager != nullptr)
        m_manager->Forget(this);
}

int CSound::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CSound::SetData(std::int32_t number) {
    if (m_manager == nullptr || !m_manager->Bind(number))
        return false;
    m_number = number;
    return true;
}

bool CSound::Play() {
    return m_manager != nullptr && m_manager->Play(m_number);
}

}  // namespace partsengine
