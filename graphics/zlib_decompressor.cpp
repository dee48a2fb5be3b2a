/*
 * Owns one zlib decompressor and passes each request on to it. Init must have succeeded first;
 * without a held decompressor, Decompress returns false.
 */
#include "graphics/zlib_decompressor.h"

#include "foundation/compression/zlib_objects.h"

namespace passregister {

CZlibDecompressor::~CZlibDecompressor() {
    Release();
}

void CZlibDecompressor::Release() {
    if (m_decompressor)
        m_decompressor->Release();
    // Cleared so that a second Release, such as the destructor's, does nothing.
    m_decompressor = nullptr;
}

bool CZlibDecompressor::Init() {
    Release();
    m_decompressor = nutria::CreateZlibDecompressor();
    return m_decompressor != nullptr;
}

bool CZlibDecompressor::Decompress(void* destination, std::size_t destinationSize, const void* source,
                                   std::size_t sourceSize) {
    return m_decompressor && m_decompressor->Decompress(destination, destinationSize, source, sourceSize);
}

}  // namespace passregister
