#pragma once

#include "foundation/contracts/interface.h"

class IGraphEngine;

// Composes the old picture (B) and the new picture (A) of the sprite scene on
// the screen for a progress from 0 (B) to 1 (A). The sprite renderer draws
// both pictures into the object's render textures each frame.
class IViewTransitionD3D9 : public IInterface {
public:
    virtual bool Prepare(IGraphEngine* engine, int width, int height, int option) = 0;
    virtual bool Start(unsigned number) = 0;
    virtual bool End() = 0;
    virtual bool BeginNewScreen(IGraphEngine* engine) = 0;
    virtual bool EndNewScreen() = 0;
    virtual bool BeginOldScreen(IGraphEngine* engine) = 0;
    virtual bool EndOldScreen() = 0;
    virtual bool Draw(IGraphEngine* engine) = 0;
    virtual bool IsRunning() = 0;
    virtual void SetProgress(float progress) = 0;
    virtual ~IViewTransitionD3D9() = default;
};
