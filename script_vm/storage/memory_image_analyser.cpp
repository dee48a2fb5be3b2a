/*
 * Takes n bytes from the bounded reader, checking the remainder before allocating and leaving text
 * unchanged on failure.
 */
#include "script_vm/storage/memory_image_analyser.h"

namespace kolm3vm {

bool CMemoryImageAnalyser::ReadString(std::string& text, std::size_t n) {
    if (m_reader.GetRemaining() < n)
        return false;
    std::string bytes(n, '\0');
    if (!m_reader.ReadBytes(bytes.data(), n))
        return false;
    text = std::move(bytes);
    return true;
}

}  // namespace kolm3vm
