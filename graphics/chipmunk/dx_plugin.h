#pragma once

#include "foundation/contracts/graph_engine_interface.h"

namespace chipmunk {

class CTrelEngine;

// The sprite engine's place in the graphics engine's frame. The frame is
// built by the engine's update operation, so Build has nothing to do.
class CDXPlugin final : public IDXPlugin {
public:
    explicit CDXPlugin(CTrelEngine* engine) : m_engine(engine) {}

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    bool Build() override { return true; }
    bool Draw() override;
    void ReleaseResources() override;
    bool NeedsDevice() override { return true; }

    // Takes the graphics engine from the main system, makes sure of its
    // device and joins its frame; false on any failure.
    bool Register();
    IGraphEngine* GetGraphEngine() const { return m_graphEngine; }

private:
    ~CDXPlugin() override;

    int m_refCount = 1;
    CTrelEngine* m_engine;
    IGraphEngine* m_graphEngine = nullptr;
};

}  // namespace chipmunk
