#pragma once

#include "foundation/threads/critical_section.h"

namespace sealengine {

// Base of the engine objects that several owners hold (instances, motions,
// light parameters, particle effects, ...): a count that starts at 1, guarded
// by the object's own lock. Owners drop their reference with ReleaseShared.
class CSharedObject {
public:
    CSharedObject() = default;
    virtual ~CSharedObject() = default;
    CSharedObject(const CSharedObject&) = delete;
    CSharedObject& operator=(const CSharedObject&) = delete;

    // The count after the increment.
    int AddRef();
    int GetRefCount();

private:
    friend int ReleaseShared(CSharedObject* object);

    int m_refCount = 1;
    thread::CCriticalSection m_lock;
};

// Decrements the count under the object's lock; at 0 deletes the object (after
// leaving the lock). Returns the new count; 0 for no object.
int ReleaseShared(CSharedObject* object);

}  // namespace sealengine
