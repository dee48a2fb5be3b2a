/*
 * Wraps one zlib decompressor object: the constructor obtains it, Decompress forwards to it and
 * the destructor gives it back.
 */
#include "data_files/exstore/zlib_decompressor.h"

#include "foundation/compression/zlib_objects.h"

namespace exfile {

CZlibDecompressor::CZlibDecompressor()
    : m_decompressor(static_cast<IDecompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibDecompressor))) {}

CZlibDecompressor::~CZlibDecompressor() {
    if (m_decompressor)
        m_decompressor->Release();
}

bool CZlibDecompressor::Decompress(void* destination, std::size_t destinationSize, const void* source,
                                   std::size_t sourceSize) {
    // A null object ends the expression with false before the call is made.
    return m_decompressor && m_decompressor->Decompress(destination, destinationSize, source, sourceSize);
}

}  // namespace exfile
