#pragma once

#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/l_surface_factory.h"

namespace decodecg {

// The image decoder component: recognises PMS, BMP, QNT, JPEG, QMX, PNG and
// TGA by their first or last bytes and decodes them into 32-bit surfaces.
// Keeps no state between calls but its factory reference.
class CDecodeCG : public IDecodeCG2 {
public:
    // Makes its surfaces with the given factory, or with the global one.
    explicit CDecodeCG(ISurfaceFactory* factory = nullptr) : m_factory(factory) {}
    CDecodeCG(const CDecodeCG&) = delete;
    CDecodeCG& operator=(const CDecodeCG&) = delete;

    int AddRef() override;
    int Release() override;
    ICGSurface* Decode(const void* data, int size) override;
    int DetectFormat(const void* data, int size) override;

protected:
    ~CDecodeCG() override = default;

private:
    int m_refs = 1;
    LSurfaceFactory m_factory;
};

// Component creation: releases the global decoder, if any, and makes a new
// one with the global surface factory (so that must exist first). True.
bool Create();
// Component tear-down: releases the global decoder and clears it.
void Destroy();
// The global decoder with one reference added for the caller, or null.
IDecodeCG2* GetDecodeCG();

}  // namespace decodecg
