/*
 * Drops a reference; the one reaching zero deletes the record.
 */
#include "sound/wave_format.h"

namespace kiwi {

int CWaveFormat::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

}  // namespace kiwi
