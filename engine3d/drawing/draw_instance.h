#pragma once

#include <cstdint>

#include "engine3d/groundwork/shared_object.h"

class IGraphEngine;

namespace sealengine {

class CRenderer;

// Pass numbers of the view.
enum DrawPass : int {
    kPassOpaque = 0,
    kPassEdge = 1,
    kPassDepthOnly = 2,
    kPassDepthMap = 3,
    kPassTranslucent = 4,
    kPassAdditive = 5,
};

// Everything the scene passes draw. Counted like the other shared engine
// objects because drawables may be made on the worker thread.
class CDrawInstance : public CSharedObject {
public:
    // Draws what this drawable has for the pass; true when it has nothing.
    virtual bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) = 0;
    // Translucent drawables are drawn after the opaque ones, back to front.
    virtual bool IsTranslucent() = 0;
    virtual float GetDepth() = 0;
    // Stage 0: the material-level key; stage 1: the texture key; 0 = none.
    virtual std::uintptr_t GetSortKey(int stage) = 0;

    // The count after the decrement; the drawable is deleted at 0.
    int Release() { return ReleaseShared(this); }
};

}  // namespace sealengine
