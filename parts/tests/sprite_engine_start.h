#pragma once

// The sprite engine as the parts tests, benchmarks and fuzzers run it: made
// over the process's graph and surface factory (the services its Init takes
// from a running main system), with the parts-side wrappers pointed at the
// same services.
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/surface_source.h"

namespace partstest {

inline chipmunk::CTrelEngine* StartSpriteEngine(partsengine::CSurfaceSource& factoryWrapper,
                                                partsengine::CPixelLibrary& graphWrapper) {
    chipmunk::Create();
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    if (!engine)
        return nullptr;
    engine->m_surfaceFactory = surfacefactory::GetSurfaceFactory();
    engine->m_graph = graph::GetGraph();
    engine->m_model.m_surfaceFactory = engine->m_surfaceFactory;
    engine->m_model.m_graph = engine->m_graph;
    factoryWrapper.SetFactory(surfacefactory::GetSurfaceFactory());
    graphWrapper.SetGraph(graph::GetGraph());
    return engine;
}

}  // namespace partstest
