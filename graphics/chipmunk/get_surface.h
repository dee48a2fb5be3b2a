#pragma once

#include "graphics/chipmunk/change_num_to_surface_interface.h"

namespace chipmunk {

class CTrelEngine;

// The sprite-surface service the engine registers with the draw plug-in manager.
class CGetSurface : public IChangeNumToISurface2 {
public:
    explicit CGetSurface(CTrelEngine* engine) : m_engine(engine) {}
    CGetSurface(const CGetSurface&) = delete;
    CGetSurface& operator=(const CGetSurface&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    ISurface* GetSurface(int number) override;
    ISurface* GetSurfaceNoCopy(int number) override;
    // The engine is going away: both operations answer null from now on.
    void Detach() { m_engine = nullptr; }

protected:
    ~CGetSurface() override = default;

private:
    int m_refCount = 1;
    CTrelEngine* m_engine;
};

}  // namespace chipmunk
