#pragma once

namespace graphengine {

class CGraphEngine;

// The reference count of the engine's device objects: made with count 1,
// the engine adds the registry's reference. When a Release leaves only the
// registry's reference, Derived::OnIdle files the object as a drop
// candidate; at 0 it deletes itself. Window thread only, so unlocked.
template <class Interface, class Derived>
class CEngineObject : public Interface {
public:
    explicit CEngineObject(CGraphEngine* engine) : m_engine(engine) {}
    int AddRef() override { return ++m_count; }
    int Release() override {
        const int count = --m_count;
        if (count == 1)
            static_cast<Derived*>(this)->OnIdle();
        if (count == 0)
            delete static_cast<Derived*>(this);
        return count;
    }

protected:
    ~CEngineObject() override = default;
    CGraphEngine* m_engine;

private:
    int m_count = 1;
};

}  // namespace graphengine
