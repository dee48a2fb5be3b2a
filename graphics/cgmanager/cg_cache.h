#pragma once

#include <list>
#include <string>

#include "foundation/contracts/interface.h"
#include "foundation/contracts/surface_interface.h"

namespace cgmanager {

// Recently used decoded pictures by name, most recent first, up to a byte
// capacity of pixel storage. Names are compared byte for byte.
class CCGCache : public IInterface {
public:
    explicit CCGCache(long long capacity) : m_capacity(capacity) {}
    CCGCache(const CCGCache&) = delete;
    CCGCache& operator=(const CCGCache&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    // The surface of that name with one reference for the caller (the entry
    // moves to the front), or null.
    ISurface* Find(const std::string& name);
    // Adds the surface (one reference of its own) at the front and drops the
    // least recently used entries above the capacity, never the new one.
    // False when the name is already cached.
    bool Add(const std::string& name, ISurface* surface);

    // What one surface costs: both planes' rows, 64-bit.
    static long long Cost(ISurface* surface);
    long long GetTotal() const { return m_total; }
    std::size_t GetCount() const { return m_entries.size(); }

protected:
    ~CCGCache() override;

private:
    struct Entry {
        std::string name;
        ISurface* surface;
    };

    int m_refCount = 1;
    std::list<Entry> m_entries;
    long long m_total = 0;
    long long m_capacity;
};

}  // namespace cgmanager
