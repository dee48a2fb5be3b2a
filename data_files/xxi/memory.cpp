/*
 * Also gives up the buffer's capacity, which clear alone would keep.
 */
#include "data_files/xxi/memory.h"

namespace xxi {

void CMemory::Free() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

}  // namespace xxi
