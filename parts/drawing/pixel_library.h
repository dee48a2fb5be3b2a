#pragma once

class IGraph;
class ISurface;

namespace partsengine {

// The pixel library as the parts engine hands it to its sprites: the
// engine object owns one (and its IGraph reference); sprites only borrow it.
class CPixelLibrary {
public:
    // Takes over the caller's reference (may be null).
    explicit CPixelLibrary(IGraph* graph = nullptr);
    virtual ~CPixelLibrary();
    CPixelLibrary(const CPixelLibrary&) = delete;
    CPixelLibrary& operator=(const CPixelLibrary&) = delete;

    // Takes over the caller's reference, releasing the one held before.
    void SetGraph(IGraph* graph);
    IGraph* GetGraph() const { return m_graph; }

    // Colour and alpha of the source's (0, 0, width, height) into the
    // destination's, mirrored left to right (X) or top to bottom (Y).
    // Nothing happens without a library.
    void CopyMirrorX(ISurface* dst, ISurface* src, int width, int height);
    void CopyMirrorY(ISurface* dst, ISurface* src, int width, int height);

private:
    IGraph* m_graph;
};

}  // namespace partsengine
