#pragma once

namespace partsengine {

// Told by a widget model that one of its settings changed.
class IUpdateEvent {
public:
    virtual void OnUpdate() = 0;

protected:
    virtual ~IUpdateEvent() = default;
};

}  // namespace partsengine
