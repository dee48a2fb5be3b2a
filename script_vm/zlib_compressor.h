#pragma once

#include "foundation/contracts/compression_interface.h"

namespace kolm3vm {

// Holds at most one compressor, with one reference.
class CZlibCompressor {
public:
    CZlibCompressor() = default;
    virtual ~CZlibCompressor() { Reset(); }
    CZlibCompressor(const CZlibCompressor&) = delete;
    CZlibCompressor& operator=(const CZlibCompressor&) = delete;

    // Releases the held object and takes the given one (its reference moves here).
    void Reset(ICompressor* object = nullptr) {
        if (m_object)
            m_object->Release();
        m_object = object;
    }
    ICompressor* Get() const { return m_object; }

private:
    ICompressor* m_object = nullptr;
};

}  // namespace kolm3vm
