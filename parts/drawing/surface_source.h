#pragma once

class ISurface;
class ISurfaceFactory;

namespace partsengine {

// The surface factory as part sprites reach it: a held reference, or none
// before the engine object's start-up, when every request answers null.
class CSurfaceSource {
public:
    CSurfaceSource() = default;
    virtual ~CSurfaceSource();
    CSurfaceSource(const CSurfaceSource&) = delete;
    CSurfaceSource& operator=(const CSurfaceSource&) = delete;

    // Takes over the caller's reference, releasing the one held before.
    void SetFactory(ISurfaceFactory* factory);

    // New surfaces with one reference for the caller, or null.
    ISurface* CreateColourAlpha(int width, int height, int bitsPerPixel);
    ISurface* CreateColour(int width, int height, int bitsPerPixel);
    ISurface* CreateAlpha(int width, int height);

private:
    ISurfaceFactory* m_factory = nullptr;
};

}  // namespace partsengine
