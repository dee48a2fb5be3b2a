#pragma once

#include "foundation/threads/critical_section.h"
#include "graphics/encode_cg_interface.h"

namespace encodecg {

// The QNT encoder component: writes a surface as a version-2 QNT file whose
// streams are deflated at level 9. Keeps no state between calls.
class CApp : public IEncodeCG {
public:
    CApp() = default;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    int AddRef() override;
    int Release() override;
    // Null for an empty surface, a colour surface neither 24- nor 32-bit, alpha
    // that is neither interleaved in 32 bits nor in a plane, or a failed
    // deflate or allocation.
    IMemory* EncodeQNT(ISurface* surface, int reserved) override;

protected:
    ~CApp() override = default;

private:
    thread::CCriticalSection m_lock;
    int m_refs = 1;
};

// A new encoder with one reference, or null when memory runs out.
IEncodeCG* CreateEncoder();

}  // namespace encodecg
