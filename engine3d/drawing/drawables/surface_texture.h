#pragma once

#include "foundation/threads/ref_counter.h"

class ITexture;

namespace sealengine {

// The device texture made from one drawing surface; made later, when the
// view builds a frame.
class CSurfaceTexture {
public:
    CSurfaceTexture() = default;
    virtual ~CSurfaceTexture();
    CSurfaceTexture(const CSurfaceTexture&) = delete;
    CSurfaceTexture& operator=(const CSurfaceTexture&) = delete;

    int AddRef();
    // Deletes at 0; returns the count left.
    int Release();
    int GetRefCount();

    ITexture* GetTexture() const { return m_texture; }
    // Takes over the caller's reference; releases the old texture.
    void SetTexture(ITexture* texture);
    // A device texture exists and reports created.
    bool IsCreated() const;

private:
    thread::CRefCounter m_refs;
    ITexture* m_texture = nullptr;
};

}  // namespace sealengine
