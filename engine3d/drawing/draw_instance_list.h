#pragma once

#include <vector>

#include "engine3d/drawing/draw_instance.h"

namespace sealengine {

// True when a must be drawn before b: opaque first, grouped by material key
// and then texture key (fewer state changes); translucent after, farthest
// first.
bool DrawOrderLess(CDrawInstance* a, CDrawInstance* b);

// One frame's drawables. Holds no references: the instance views own them.
class CDrawInstanceList {
public:
    virtual ~CDrawInstanceList() = default;

    // Every element in list order; false at the first that fails (the rest
    // are not drawn).
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine);
    // Stable, so equal drawables keep the order they were handed over in
    // from frame to frame.
    void Sort();

    std::vector<CDrawInstance*> m_list;
};

}  // namespace sealengine
