#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace graphengine {

// The registry of one kind of device object. It holds one reference on every
// live object, re-creates their device objects around a device rebuild and
// frees the objects that nobody but itself still references. T offers
// AddRef/Release, ReleaseDeviceObjects(), RestoreDeviceObjects() → bool and
// GetMemoryUse() → bytes.
template <class T>
class CGraphicsObjectManager {
public:
    CGraphicsObjectManager() = default;
    CGraphicsObjectManager(const CGraphicsObjectManager&) = delete;
    CGraphicsObjectManager& operator=(const CGraphicsObjectManager&) = delete;

    // Takes over one reference of the object.
    void Register(T* object) { m_live.push_back(object); }
    // The object's count fell to the registry's one.
    void AddDropCandidate(T* object) { m_candidates.insert(object); }

    void ReleaseAll() {
        std::vector<T*> live;
        live.swap(m_live);
        m_candidates.clear();
        for (T* object : live)
            object->Release();
    }

    // Frees the candidates that only the registry still holds; the others
    // were picked up again and stay.
    void DropIdle() {
        if (m_candidates.empty())
            return;
        std::set<T*> candidates;
        candidates.swap(m_candidates);
        for (T* object : candidates) {
            auto found = std::find(m_live.begin(), m_live.end(), object);
            if (found == m_live.end())
                continue;
            object->AddRef();
            if (object->Release() == 1) {
                m_live.erase(found);
                object->Release();
            }
        }
    }

    void ReleaseDeviceObjects() {
        for (T* object : m_live)
            object->ReleaseDeviceObjects();
    }

    // Stops at the first object that cannot be re-created.
    bool RestoreDeviceObjects() {
        for (T* object : m_live)
            if (!object->RestoreDeviceObjects())
                return false;
        return true;
    }

    std::uint64_t GetMemoryUse() const {
        std::uint64_t total = 0;
        for (T* object : m_live)
            total += object->GetMemoryUse();
        return total;
    }

    std::size_t GetCount() const { return m_live.size(); }

private:
    std::vector<T*> m_live;
    std::set<T*> m_candidates;
};

}  // namespace graphengine
