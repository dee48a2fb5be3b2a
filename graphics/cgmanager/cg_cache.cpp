/*
 * Keeps surfaces in a list ordered by last use, each entry owning one reference, beside a running
 * total of their cost. Find moves a hit to the front, which leaves at the back what Add drops
 * first. Both search the list from front to back.
 */
#include "graphics/cgmanager/cg_cache.h"

#include <cstdlib>

namespace cgmanager {

CCGCache::~CCGCache() {
    for (Entry& entry : m_entries)
        entry.surface->Release();
}

int CCGCache::Release() {
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

long long CCGCache::Cost(ISurface* surface) {
    // The sign of a pitch doesn't matter for its cost. Widening comes before llabs so that even
    // the lowest int has a positive counterpart.
    const long long pitch = std::llabs(static_cast<long long>(surface->GetPitch()));
    const long long alphaPitch = std::llabs(static_cast<long long>(surface->GetAlphaPitch()));
    return (pitch + alphaPitch) * static_cast<long long>(surface->GetHeight());
}

ISurface* CCGCache::Find(const std::string& name) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->name != name)
            continue;
        m_entries.splice(m_entries.begin(), m_entries, it);
        ISurface* surface = m_entries.front().surface;
        surface->AddRef();
        return surface;
    }
    return nullptr;
}

bool CCGCache::Add(const std::string& name, ISurface* surface) {
    if (surface == nullptr)
        return false;
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return false;
    surface->AddRef();
    m_entries.push_front(Entry{name, surface});
    m_total += Cost(surface);
    // With a capacity of 16777216, four surfaces costing 4194304 each fit exactly and a fifth
    // drops the last one. A single surface above the capacity stays.
    while (m_total > m_capacity && m_entries.size() > 1) {
        Entry& last = m_entries.back();
        // The cost is computed anew here, so a cached surface must keep its pitches and height or
        // the total drifts.
        m_total -= Cost(last.surface);
        last.surface->Release();
        m_entries.pop_back();
    }
    return true;
}

}  // namespace cgmanager
