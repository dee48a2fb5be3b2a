#pragma once

#include <cstdint>

namespace partsengine {

class CGUIComponent;

// What an activity asks of the parts it records, which live in the
// controller stack like every other part.
class IActivityPartStore {
public:
    virtual bool Exists(std::int32_t number) = 0;
    // The part of the number, made in the current controller when missing.
    virtual CGUIComponent* Get(std::int32_t number) = 0;
    // A fresh engine-allocated part number.
    virtual std::int32_t AllocateNumber() = 0;
    virtual void RemoveComponent(std::int32_t number) = 0;

protected:
    virtual ~IActivityPartStore() = default;
};

}  // namespace partsengine
