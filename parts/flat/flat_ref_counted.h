#pragma once

namespace partsengine {

// The shared count of the Flat objects: made with 1, deleted when Release
// brings it to 0.
class CFlatRefCounted {
public:
    CFlatRefCounted() = default;
    CFlatRefCounted(const CFlatRefCounted&) = delete;
    CFlatRefCounted& operator=(const CFlatRefCounted&) = delete;

    virtual int AddRef() { return ++m_refs; }
    virtual int Release() {
        const int refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    int GetRefCount() const { return m_refs; }

protected:
    virtual ~CFlatRefCounted() = default;

private:
    int m_refs = 1;
};

// Releases a Flat object when the holder goes.
template <typename T>
struct CFlatReleaser {
    void operator()(T* object) const {
        if (object)
            object->Release();
    }
};

}  // namespace partsengine
