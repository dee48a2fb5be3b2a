/*
 * Passes surface requests on to the one factory whose reference it holds, and answers null while
 * it holds none. SetFactory consumes the reference it is given in either branch, so the count
 * stays at one held.
 */
#include "parts/drawing/surface_source.h"

#include "foundation/contracts/surface_interface.h"

namespace partsengine {

CSurfaceSource::~CSurfaceSource() {
    // Null cannot equal a held factory, so this takes the releasing branch.
    SetFactory(nullptr);
}

void CSurfaceSource::SetFactory(ISurfaceFactory* factory) {
    if (m_factory == factory) {
        // The caller's reference is one too many when the same factory comes again.
        if (factory) {
            factory->Release();
        }
        return;
    }
    if (m_factory) {
        m_factory->Release();
    }
    m_factory = factory;
}

ISurface* CSurfaceSource::CreateColourAlpha(int width, int height, int bitsPerPixel) {
    return m_factory ? m_factory->CreateColourAlpha(width, height, bitsPerPixel) : nullptr;
}

ISurface* CSurfaceSource::CreateColour(int width, int height, int bitsPerPixel) {
    return m_factory ? m_factory->CreateColour(width, height, bitsPerPixel) : nullptr;
}

ISurface* CSurfaceSource::CreateAlpha(int width, int height) {
    return m_factory ? m_factory->CreateAlpha(width, height) : nullptr;
}

}  // namespace partsengine
