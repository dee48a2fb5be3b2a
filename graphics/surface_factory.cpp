/*
 * Makes plain surfaces and keeps the one global factory that hands them out. The three creation
 * methods differ in the colour and alpha flags they pass to MakeSurface. Callers take the factory
 * through GetSurfaceFactory and must release it.
 */
#include "graphics/surface_factory.h"

#include <new>

#include "graphics/surface.h"

namespace surfacefactory {
namespace {

CSurfaceFactory* g_factory = nullptr;

ISurface* MakeSurface(int width, int height, bool hasColour, bool hasAlpha) {
    CSurface* surface = new (std::nothrow) CSurface();
    if (surface == nullptr)
        return nullptr;
    if (!surface->Create(width, height, hasColour, hasAlpha)) {
        // The destructor is protected, so a surface that could not be sized is disposed of through
        // its count.
        surface->Release();
        return nullptr;
    }
    return surface;
}

}  // namespace

int CSurfaceFactory::AddRef() {
    return m_refs.Increment();
}

int CSurfaceFactory::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

ISurface* CSurfaceFactory::CreateColourAlpha(int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 32)
        return nullptr;
    return MakeSurface(width, height, true, true);
}

ISurface* CSurfaceFactory::CreateColour(int width, int height, int bitsPerPixel) {
    if (bitsPerPixel != 32)
        return nullptr;
    return MakeSurface(width, height, true, false);
}

ISurface* CSurfaceFactory::CreateAlpha(int width, int height) {
    return MakeSurface(width, height, false, true);
}

bool Create() {
    Destroy();
    g_factory = new (std::nothrow) CSurfaceFactory();
    return true;
}

void Destroy() {
    if (g_factory == nullptr)
        return;
    CSurfaceFactory* factory = g_factory;
    // Cleared before the release, so the global never points at a deleted factory. A caller still
    // holding a reference keeps the factory alive past this point.
    g_factory = nullptr;
    factory->Release();
}

ISurfaceFactory* GetSurfaceFactory() {
    if (g_factory == nullptr)
        return nullptr;
    // This reference belongs to the caller, who pairs it with Release.
    g_factory->AddRef();
    return g_factory;
}

}  // namespace surfacefactory
