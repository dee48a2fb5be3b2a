#pragma once

#include "foundation/contracts/compression_interface.h"
#include "foundation/threads/ref_counter.h"

namespace nutria {

// The decompressor object handed out by id: inflates through
// InflateZlibStreamExactly (zlib_stream.h).
class CZlibDecompressor : public IDecompressor {
public:
    CZlibDecompressor() = default;

    int AddRef() override;
    int Release() override;
    bool Decompress(void* destination, std::size_t destinationSize, const void* source,
                    std::size_t sourceSize) override;

protected:
    ~CZlibDecompressor() override = default;

private:
    thread::CRefCounter m_refs;
};

}  // namespace nutria
