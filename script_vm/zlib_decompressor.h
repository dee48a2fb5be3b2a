#pragma once

#include "foundation/contracts/compression_interface.h"

namespace kolm3vm {

// Holds at most one decompressor, with one reference.
class CZlibDecompressor {
public:
    CZlibDecompressor() = default;
    virtual ~CZlibDecompressor() { Reset(); }
    CZlibDecompressor(const CZlibDecompressor&) = delete;
    CZlibDecompressor& operator=(const CZlibDecompressor&) = delete;

    // Releases the held object and takes the given one (its reference moves here).
    void Reset(IDecompressor* object = nullptr) {
        if (m_object)
            m_object->Release();
        m_object = object;
    }
    IDecompressor* Get() const { return m_object; }

private:
    IDecompressor* m_object = nullptr;
};

}  // namespace kolm3vm
