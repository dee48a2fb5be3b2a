#pragma once

#include <cstdint>
#include <string>

#include "engine3d/resources/resource_surface.h"
#include "foundation/threads/ref_counter.h"

namespace sealengine {

class CResourceManager;

// The engine's handle on one image: the loaded surface, a reduced copy for
// lower texture quality, the name and its CRC-32. Made by the game texture
// manager, which shares textures by name.
class CGameTexture {
public:
    // Bias 0 for ordinary textures, -1 for game CG textures (reduced one
    // step less).
    explicit CGameTexture(int reductionBias = 0);
    virtual ~CGameTexture();
    CGameTexture(const CGameTexture&) = delete;
    CGameTexture& operator=(const CGameTexture&) = delete;

    int AddRef();
    // Deletes the texture at 0; returns the count left.
    int Release();
    int GetRefCount();

    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }
    void SetReductionLevel(int level) { m_reductionLevel = level; }
    int GetReductionLevel() const { return m_reductionLevel; }

    // Each releases what was loaded, loads the surface, applies the
    // reduction and keeps the name; a size that is not a power of two is
    // reported (where the load tests it) but not refused.
    bool LoadTexture(const std::string& name, bool test);
    bool LoadTextureWithAlphaMap(const std::string& name, const std::string& alphaName, bool test);
    bool LoadNormalTexture(const std::string& name);
    bool LoadNormalTextureWithAlphaMap(const std::string& name, const std::string& alphaName);
    // "CG\CG%05d.png"; no name is kept.
    bool LoadCGTexture(int number);

    // Makes the reduced copy for the shift level + bias by area averaging;
    // at a shift of 0 or below drops it. A shift of 31 or more gives 1 x 1.
    bool ApplyReduction(ISurface* source);
    static bool IsPowerOfTwoSize(ISurface* surface);
    // For textures built outside the manager (atlas pages): the source
    // surface (one reference added, the old ones released), the name and
    // the CRC-32 of the name.
    void SetSourceSurface(CResourceSurface* surface);
    void SetName(const std::string& name) { m_name = name; }
    void UpdateNameCrc();

    // The surface to draw from: the source, or the reduced copy when the
    // shift is 1 or more.
    ISurface* GetSurface() const;
    CResourceSurface* GetSourceSurface() const { return m_sourceSurface; }
    const std::string& GetName() const { return m_name; }
    std::uint32_t GetNameCrc() const { return m_nameCrc; }

private:
    bool Load(CResourceSurface* source, const std::string& name, bool test, const char* message);
    void ReleaseSurfaces();

    thread::CRefCounter m_refs;
    CResourceSurface* m_sourceSurface = nullptr;
    ISurface* m_reducedSurface = nullptr;
    std::string m_name;
    std::uint32_t m_nameCrc = 0;
    int m_reductionLevel = 0;
    int m_reductionBias;
    CResourceManager* m_resourceManager = nullptr;
};

}  // namespace sealengine
