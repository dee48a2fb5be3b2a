#pragma once

namespace partsengine {

class CGUIComponent;

// Told about every part a list removes (the controller forgets its focus,
// drag and hover on it).
class IMakeGUIComponent {
public:
    virtual void ReleaseComponent(CGUIComponent* part) = 0;

protected:
    virtual ~IMakeGUIComponent() = default;
};

}  // namespace partsengine
