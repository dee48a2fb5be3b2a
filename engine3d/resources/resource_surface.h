#pragma once

#include <atomic>
#include <string>

#include "engine3d/resources/resource_cache_manager.h"
#include "foundation/threads/ref_counter.h"
#include "foundation/contracts/surface_interface.h"

namespace sealengine {

class CResourceSurface;
using CResourceSurfaceCache = CResourceCacheManager<CResourceSurface>;

// The cached form of an image: a surface that forwards every pixel query to
// the decoded surface it wraps, and reports to its cache when only the cache
// still holds it.
class CResourceSurface : public ISurface {
public:
    // Takes a reference to the surface of its own; the count starts at 1.
    CResourceSurface(ISurface* surface, const std::string& name, CResourceSurfaceCache* cache);

    int AddRef() override;
    // At 1 tells the cache (after leaving the count's lock); at 0 deletes.
    int Release() override;
    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    int GetBitsPerPixel() override;
    int GetPitch() override;
    int GetAlphaPitch() override;
    bool HasColour() override;
    bool HasAlpha() override;

    // The cache forgets the wrapper (it dropped it); a later release to 1 then
    // reports nothing.
    void ClearCache() { m_cache = nullptr; }
    const std::string& GetName() const { return m_name; }

protected:
    ~CResourceSurface() override;

private:
    thread::CRefCounter m_refs;
    ISurface* m_surface;
    const std::string m_name;
    std::atomic<CResourceSurfaceCache*> m_cache;
};

}  // namespace sealengine
