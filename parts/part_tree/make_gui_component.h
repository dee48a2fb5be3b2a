#pragma once

namespace partsengine {

class CGUIComponent;

// Makes parts for widgets, and is told about every part a list removes
// (its engine-allocated number is given back).
class IMakeGUIComponent {
public:
    // A new part under a fresh engine-allocated number (widgets' inner parts).
    virtual CGUIComponent* MakeComponent() = 0;
    virtual void ReleaseComponent(CGUIComponent* part) = 0;

protected:
    virtual ~IMakeGUIComponent() = default;
};

}  // namespace partsengine
