/*
 * Changes the owner count under the object's own lock, so concurrent AddRef and ReleaseShared
 * calls do not lose an update.
 */
#include "engine3d/groundwork/shared_object.h"

namespace sealengine {

int CSharedObject::AddRef() {
    thread::CCriticalLock lock(&m_lock);
    return ++m_refCount;
}

int CSharedObject::GetRefCount() {
    thread::CCriticalLock lock(&m_lock);
    return m_refCount;
}

int ReleaseShared(CSharedObject* object) {
    if (!object)
        return 0;
    // Kept outside the object, whose lock is a member and must be left before the delete destroys
    // it.
    int count;
    {
        thread::CCriticalLock lock(&object->m_lock);
        count = --object->m_refCount;
    }
    if (count == 0)
        delete object;
    return count;
}

}  // namespace sealengine
