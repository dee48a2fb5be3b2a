#pragma once

#include "foundation/contracts/compression_interface.h"
#include "foundation/threads/ref_counter.h"

namespace nutria {

// The compressor object handed out by id: deflates at a fixed level (-1 zlib's
// default, 0 stored ... 9 smallest) through DeflateZlibStream (zlib_stream.h).
class CZlibCompressor : public ICompressor {
public:
    explicit CZlibCompressor(int level) : m_level(level) {}

    int AddRef() override;
    int Release() override;
    IMemory* Compress(const void* source, std::size_t size) override;

protected:
    ~CZlibCompressor() override = default;

private:
    thread::CRefCounter m_refs;
    int m_level;
};

}  // namespace nutria
