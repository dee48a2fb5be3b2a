/*
 * Mirrors a picture in two passes of the held IGraph, one for colour and one for alpha. The class
 * holds one reference on that IGraph, and SetGraph is where it is given up.
 */
#include "parts/drawing/pixel_library.h"

#include "graphics/graph_interface.h"

namespace partsengine {

CPixelLibrary::CPixelLibrary(IGraph* graph) : m_graph(graph) {}

CPixelLibrary::~CPixelLibrary() {
    // Null differs from any held pointer, so this releases the last reference; with none held it
    // returns at once.
    SetGraph(nullptr);
}

void CPixelLibrary::SetGraph(IGraph* graph) {
    if (m_graph == graph) {
        return;
    }
    if (m_graph) {
        m_graph->Release();
    }
    m_graph = graph;
}

void CPixelLibrary::CopyMirrorX(ISurface* dst, ISurface* src, int width, int height) {
    if (!m_graph) {
        return;
    }
    m_graph->CopyRGBMirrorX(dst, 0, 0, src, 0, 0, width, height);
    m_graph->CopyAlphaMirrorX(dst, 0, 0, src, 0, 0, width, height);
}

void CPixelLibrary::CopyMirrorY(ISurface* dst, ISurface* src, int width, int height) {
    if (!m_graph) {
        return;
    }
    m_graph->CopyRGBMirrorY(dst, 0, 0, src, 0, 0, width, height);
    m_graph->CopyAlphaMirrorY(dst, 0, 0, src, 0, 0, width, height);
}

}  // namespace partsengine
