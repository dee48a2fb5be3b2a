#pragma once

#include "foundation/contracts/interface.h"

// A developer tool as the debug-tool host sees it. The tool objects are made
// with the components (the last creation step); the host takes a reference,
// initialises them, lists their captions in the debug menu and opens their
// windows from it.
class IJaffaDebugPlugin : public IInterface {
public:
    // False when the tool cannot work; the host then drops it.
    virtual bool Initialize() = 0;
    virtual void OpenWindow() = 0;
    virtual void CloseWindow() = 0;
    // The menu text (Shift-JIS); the tool keeps it alive.
    virtual const char* GetMenuCaption() = 0;
};
