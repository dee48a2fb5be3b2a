#pragma once

#include <map>
#include <set>
#include <string>

#include "foundation/threads/critical_section.h"

namespace sealengine {

// Shares built objects (polygon models, decoded surfaces) by key. The cache
// holds one reference to each entry; an object whose count falls to 1 (only
// the cache left) reports its key with MarkUnused, and the next Prune deletes
// it unless it was handed out again meanwhile.
//
// T offers AddRef, Release (returns the count left) and ClearCache (forgets
// its cache). An object calls MarkUnused after leaving its own lock, never
// under it: Find and Prune take this cache's lock first and the object's
// after, and the other order on another thread would deadlock.
template <class T>
class CResourceCacheManager {
public:
    CResourceCacheManager() = default;
    virtual ~CResourceCacheManager() { Clear(); }
    CResourceCacheManager(const CResourceCacheManager&) = delete;
    CResourceCacheManager& operator=(const CResourceCacheManager&) = delete;

    // The object with a reference for the caller, or null.
    T* Find(const std::string& key) {
        thread::CCriticalLock lock(&m_section);
        const auto found = m_entries.find(key);
        if (found == m_entries.end())
            return nullptr;
        found->second->AddRef();
        return found->second;
    }

    // False, changing nothing, when the key is present; else the cache takes
    // a reference of its own.
    bool Add(const std::string& key, T* object) {
        thread::CCriticalLock lock(&m_section);
        if (!object || m_entries.count(key) != 0)
            return false;
        object->AddRef();
        m_entries.emplace(key, object);
        return true;
    }

    void MarkUnused(const std::string& key) {
        thread::CCriticalLock lock(&m_section);
        m_unused.insert(key);
    }

    // Deletes the objects marked unused that only the cache still holds.
    void Prune() {
        thread::CCriticalLock lock(&m_section);
        // A release below may mark again; the set is emptied afterwards anyway.
        const std::set<std::string> unused = m_unused;
        for (const std::string& key : unused) {
            const auto found = m_entries.find(key);
            if (found == m_entries.end())
                continue;
            T* object = found->second;
            object->AddRef();
            if (object->Release() == 1) {
                m_entries.erase(found);
                object->Release();
            }
        }
        m_unused.clear();
    }

    // Drops every entry whoever else holds it; the unused keys stay.
    void Clear() {
        thread::CCriticalLock lock(&m_section);
        for (auto& [key, object] : m_entries) {
            object->ClearCache();
            object->Release();
        }
        m_entries.clear();
    }

    std::size_t GetCount() {
        thread::CCriticalLock lock(&m_section);
        return m_entries.size();
    }

private:
    thread::CCriticalSection m_section;
    std::map<std::string, T*> m_entries;
    std::set<std::string> m_unused;
};

}  // namespace sealengine
