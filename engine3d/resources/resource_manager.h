#pragma once

#include <memory>
#include <string>

#include "engine3d/resources/qdr_loader.h"
#include "engine3d/resources/resource_cache_manager.h"
#include "engine3d/resources/resource_data.h"
#include "engine3d/resources/resource_surface.h"
#include "foundation/threads/critical_section.h"

class IDebugMode;
class IDecodeCG;
class IGraph;
class ICGSurface;
class ISurfaceFactory;

namespace sealengine {

class CGameTextureManager;
class CLightParamList;
class CMotionData;
class CParticleEffect;
class CPolyData;

// The one door through which the 3D engine reads its data. For each name it
// takes a loose file under the game folder (debug mode only; it wins over
// the archive) or the entry of "Data\3DData.red", builds the derived file
// names of models, motions and effects, and shares decoded surfaces through
// a cache. Loose names are joined inside the game folder: a name that would
// leave it is no loose file.
class CResourceManager {
public:
    // Takes a reference to the factory and over the caller's reference to
    // the decoder; graph and debugMode are borrowed. Any may be null.
    CResourceManager(IGraph* graph, IDecodeCG* decoder, ISurfaceFactory* factory, IDebugMode* debugMode);
    virtual ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // Empties the caches, reads the debug flag and opens the game folder's
    // archive when there is one: false only when it exists and fails to open.
    bool OpenArchive(const std::string& gameFolder);
    void ClearCaches();
    // A new 32-bit colour surface, or null without a factory.
    ISurface* CreateSurface(int width, int height);

    bool ExistsLooseFile(const std::string& name);
    bool Exists(const std::string& name);
    // True with no data when the name exists nowhere; false only when a read
    // failed (an archive entry that cannot be read is reported).
    bool LoadResourceData(const std::string& name, CResourceData& data);
    bool LoadResourceMemory(const std::string& name, IMemory*& memory);
    // The archive only.
    bool LoadArchiveMemory(const std::string& name, IMemory*& memory);
    // The link's target for an archive link, else the name.
    std::string ResolveLink(const std::string& name);

    static std::string MakePolFileName(const std::string& name);
    static std::string MakePrpFileName(const std::string& name);
    static std::string MakeEffectFileName(const std::string& name);
    static std::string MakeMotFileName(const std::string& folder, const std::string& name);
    bool ExistsMotion(const std::string& folder, const std::string& name);
    // The motion folder\name: its ".mot" (required, not empty) and ".mpr"
    // (optional) built into new motion data with one reference for the
    // caller; null when the ".mot" is missing, empty, unreadable or does not
    // read, or the ".mpr" exists and cannot be read.
    CMotionData* LoadMotionData(const std::string& folder, const std::string& name);

    // A new list, or null when the file is missing, empty or unreadable.
    CLightParamList* LoadLightParamList(const std::string& name);
    // The model built from "name\name.pol" and its optional ".opr", shared
    // through the model cache: a reference for the caller, or null when the
    // ".pol" is missing, empty or does not build.
    CPolyData* GetPolyData(const std::string& name);
    // The effect of the ".3de" file built from the name, with its ".wav"
    // beside it when there is one; null when the text is missing or does not
    // read, or the sound exists and cannot be read. One reference for the caller.
    CParticleEffect* LoadParticleEffect(const std::string& name);
    const std::string& GetBaseFolder() const { return m_baseFolder; }

    // Cached surfaces with a reference for the caller, or null. Keys: the
    // resolved name, "/" and the resolved alpha name with an alpha map, and
    // ":A" for inverted alpha.
    CResourceSurface* GetSurface(const std::string& name);
    CResourceSurface* GetSurfaceWithAlphaMap(const std::string& name, const std::string& alphaName);
    CResourceSurface* GetInverseAlphaSurface(const std::string& name);
    CResourceSurface* GetInverseAlphaSurfaceWithAlphaMap(const std::string& name,
                                                         const std::string& alphaName);

    CResourceSurfaceCache& GetSurfaceCache() { return m_surfaceCache; }
    CResourceCacheManager<CPolyData>& GetModelCache() { return m_modelCache; }
    // The manager takes ownership and deletes it after emptying its caches.
    void SetGameTextureManager(CGameTextureManager* manager);
    CGameTextureManager* GetGameTextureManager() const { return m_textureManager.get(); }
    ISurfaceFactory* GetSurfaceFactory() const { return m_factory; }
    CQDRLoader& GetLoader() { return m_loader; }

private:
    // False when the name would leave the game folder.
    bool LoosePath(const std::string& name, std::string& path) const;
    CResourceSurface* LoadSurface(const std::string& name, const std::string* alphaName, bool inverted);
    // The decoded image of a loose file or an archive entry; null when
    // missing, unreadable or no image.
    ICGSurface* DecodeImage(const std::string& name, bool loose, bool& missing);
    ISurface* Combine(ICGSurface* colour, ICGSurface* alpha, bool inverted, bool& sizeMismatch);
    bool CopyColour(ISurface* result, ISurface* source);

    bool m_debug = false;
    std::string m_baseFolder;
    ISurfaceFactory* m_factory;
    IGraph* m_graph;
    IDecodeCG* m_decoder;
    IDebugMode* m_debugMode;
    CQDRLoader m_loader;
    std::unique_ptr<CGameTextureManager> m_textureManager;
    thread::CCriticalSection m_modelSection;
    thread::CCriticalSection m_surfaceSection;
    CResourceSurfaceCache m_surfaceCache;
    CResourceCacheManager<CPolyData> m_modelCache;
};

}  // namespace sealengine
