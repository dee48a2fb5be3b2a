#include "parts/drawing/pixel_library.h"

#include "graphics/graph_interface.h"

namespace partsengine {

CGraph::CGraph(IGraph* graph) : m_graph(graph) {}

CGraph::~CGraph() {
    SetGraph(nullptr);
}

void CGraph::SetGraph(IGraph* graph) {
    if (m_graph == graph) {
        return;
    }
    if (m_graph) {
        m_graph->Release();
    }
    m_graph = graph;
}

void CGraph::CopyMirrorX(ISurface* dst, ISurface* src, int width, int height) {
    if (!m_graph) {
        return;
    }
    m_graph->CopyRGBMirrorX(dst, 0, 0, src, 0, 0, width, height);
    m_graph->CopyAlphaMirrorX(dst, 0, 0, src, 0, 0, width, height);
}

void CGraph::CopyMirrorY(ISurface* dst, ISurface* src, int width, int height) {
    if (!m_graph) {
        return;
    }
    m_graph->CopyRGBMirrorY(dst, 0, 0, src, 0, 0, width, height);
    m_graph->CopyAlphaMirrorY(dst, 0, 0, src, 0, 0, width, height);
}

}  // namespace partsengine
