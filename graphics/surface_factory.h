#pragma once

#include "foundation/threads/ref_counter.h"
#include "foundation/contracts/surface_interface.h"

namespace surfacefactory {

// The component that makes plain interleaved surfaces. It holds nothing but
// its count: surfaces it made outlive it without harm.
class CSurfaceFactory : public ISurfaceFactory {
public:
    CSurfaceFactory() = default;
    CSurfaceFactory(const CSurfaceFactory&) = delete;
    CSurfaceFactory& operator=(const CSurfaceFactory&) = delete;

    int AddRef() override;
    int Release() override;
    // Colour and alpha; null unless bitsPerPixel is 32 and the size can be made.
    ISurface* CreateColourAlpha(int width, int height, int bitsPerPixel) override;
    // Colour only (byte 3 is not image data); the same checks.
    ISurface* CreateColour(int width, int height, int bitsPerPixel) override;
    // Alpha only, still 32 bits a pixel; null unless the size can be made.
    ISurface* CreateAlpha(int width, int height) override;

protected:
    ~CSurfaceFactory() override = default;

private:
    thread::CRefCounter m_refs;
};

// Component creation: releases an existing global factory, then makes a new
// one. Always true (the global stays null when memory runs out).
bool Create();
// Component tear-down: releases the global factory and clears it.
void Destroy();
// The global factory with one reference added for the caller, or null before
// Create or after Destroy.
ISurfaceFactory* GetSurfaceFactory();

}  // namespace surfacefactory
