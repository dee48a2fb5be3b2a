#pragma once

// Root of every component interface. Implementations start with a count of 1;
// Release destroys the object when the count reaches 0 and then returns 0.
class IInterface {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    virtual ~IInterface() = default;
};
