/*
 * Finds named files on disk or in the archive and turns their bytes into models, motions, light
 * lists, effects and surfaces. Loaders build the file names, fetch the bytes through
 * LoadResourceData or LoadResourceMemory, and hand them to the object that parses them. Surface
 * requests all pass through LoadSurface, which decodes, optionally combines colour with alpha,
 * wraps the result and caches it. Models and surfaces each have a cache and a lock that is held
 * from lookup to insertion. OpenArchive has to run first, since it sets the base folder, the debug
 * flag and the archive that the lookups depend on.
 */
#include "engine3d/resources/resource_manager.h"

#include <algorithm>
#include <cstring>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/graph_interface.h"

namespace sealengine {

namespace {

// Releases a reference when it leaves scope.
template <class T>
struct Held {
    // May stay null. A copied Held would release the same reference twice, so each one is filled
    // in place and not passed on.
    T* object = nullptr;
    ~Held() {
        if (object)
            object->Release();
    }
};

// Alpha lives either in a plane of its own or, when the surface gives no alpha address, in the
// fourth byte of the pixel. The fallback therefore needs a pixel of four bytes.
std::uint8_t AlphaAt(ISurface* surface, int x, int y) {
    if (const std::uint8_t* alpha = surface->GetAlphaAddress(x, y))
        return *alpha;
    return surface->GetPixelAddress(x, y)[3];
}

// Writes to the same place AlphaAt reads from. Where a separate plane exists, the pixel's fourth
// byte is left as it was.
void SetAlpha(ISurface* surface, int x, int y, std::uint8_t value) {
    if (std::uint8_t* alpha = surface->GetAlphaAddress(x, y))
        *alpha = value;
    else
        surface->GetPixelAddress(x, y)[3] = value;
}

// The alpha a map gives one pixel, plain or inverted.
std::uint8_t MapAlpha(ISurface* map, int x, int y, bool inverted) {
    const int bits = map->GetBitsPerPixel();
    const bool colour = map->HasColour();
    // Real alpha comes first; otherwise the first byte of the pixel serves as the alpha, so a grey
    // map pixel of 200 gives alpha 200.
    if (!inverted) {
        if (map->HasAlpha())
            return AlphaAt(map, x, y);
        if ((bits == 32 || bits == 24) && colour)
            return map->GetPixelAddress(x, y)[0];
        if (bits == 8)
            return map->GetPixelAddress(x, y)[0];
        // A map with no usable channel counts as fully opaque.
        return 255;
    }
    // The order of tests differs from the plain case: a 32-bit colour map is judged by its first
    // colour byte even when it also has alpha. A byte of 200 gives 255 - 200 = 55.
    if (bits == 32 && colour)
        return static_cast<std::uint8_t>(255 - map->GetPixelAddress(x, y)[0]);
    if (map->HasAlpha())
        return static_cast<std::uint8_t>(255 - AlphaAt(map, x, y));
    if ((bits == 24 && colour) || bits == 8)
        return static_cast<std::uint8_t>(255 - map->GetPixelAddress(x, y)[0]);
    // The inverse of the opaque default above.
    return 0;
}

bool CopyAlpha(ISurface* result, ISurface* map, bool inverted) {
    const int width = map->GetWidth();
    const int height = map->GetHeight();
    // Checked before any pixel is touched, because the loops do no bounds checks of their own and
    // SetAlpha may fall back to the fourth byte of a 32-bit pixel.
    if (result->GetBitsPerPixel() != 32 || !result->HasColour() || result->GetWidth() != width ||
        result->GetHeight() != height)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetAlpha(result, x, y, MapAlpha(map, x, y, inverted));
    return true;
}

}  // namespace

CResourceManager::CResourceManager(IGraph* graph, IDecodeCG* decoder, ISurfaceFactory* factory,
                                   IDebugMode* debugMode)
    : m_factory(factory), m_graph(graph), m_decoder(decoder), m_debugMode(debugMode) {
    if (m_factory)
        m_factory->AddRef();
}

CResourceManager::~CResourceManager() {
    // The caches go first: models were given the texture manager's raw pointer, so those that only
    // the cache holds are gone before the manager is deleted.
    ClearCaches();
    m_loader.Clear();
    m_textureManager.reset();
    if (m_decoder)
        m_decoder->Release();
    if (m_factory)
        m_factory->Release();
}

bool CResourceManager::OpenArchive(const std::string& gameFolder) {
    // Cache keys hold names without the game folder, so entries left from an earlier folder would
    // answer for files of the new one.
    ClearCaches();
    m_loader.Clear();
    // Sampled once here; a later change of debug mode has no effect until the next OpenArchive.
    m_debug = m_debugMode && m_debugMode->IsDebugMode();
    m_baseFolder = common::AppendBackslash(gameFolder);
    const std::string archive = m_baseFolder + common::SJ("Data\\3DData.red");
    if (filesystem::FileExists(archive))
        return m_loader.Open(archive);
    // A folder without an archive is accepted; HasEntry then decides name by name, and loose files
    // still work in debug mode.
    return true;
}

void CResourceManager::ClearCaches() {
    {
        // Each lock is confined to its own block, so the two are never held together here.
        thread::CCriticalLock lock(&m_surfaceSection);
        m_surfaceCache.Clear();
    }
    {
        thread::CCriticalLock lock(&m_modelSection);
        m_modelCache.Clear();
    }
}

void CResourceManager::SetGameTextureManager(CGameTextureManager* manager) {
    // Deletes the previous manager. GetPolyData passes the raw pointer to each model it builds, so
    // the manager should be in place before the first model is loaded.
    m_textureManager.reset(manager);
}

CPolyData* CResourceManager::GetPolyData(const std::string& name) {
    // Held through the whole build, so two threads asking for the same new name do not both load
    // it. The key is the name as given; unlike surface keys it is not resolved through archive
    // links.
    thread::CCriticalLock lock(&m_modelSection);
    if (CPolyData* found = m_modelCache.Find(name))
        return found;
    const std::string polName = MakePolFileName(name);
    CResourceData pol;
    // A missing file loads successfully with size 0, so the size test catches both the missing and
    // the empty case.
    if (!LoadResourceData(polName, pol) || pol.GetSize() == 0)
        return nullptr;
    CResourceData properties;
    // Fails only on a read error. Without a properties file the model is created from a null
    // pointer and size 0.
    if (!LoadResourceData(MakePrpFileName(name), properties))
        return nullptr;
    auto* model = new CPolyData(name, m_textureManager.get(), &m_modelCache);
    if (!model->Create(pol.GetData(), pol.GetSize(), reinterpret_cast<const char*>(properties.GetData()),
                       properties.GetSize(), polName, m_factory, m_graph)) {
        model->Release();
        return nullptr;
    }
    // The cache adds a reference of its own and the one from new goes to the caller. If the cache
    // refuses the key, that single reference is dropped here.
    if (!m_modelCache.Add(name, model)) {
        model->Release();
        return nullptr;
    }
    return model;
}

ISurface* CResourceManager::CreateSurface(int width, int height) {
    return m_factory ? m_factory->CreateColour(width, height, 32) : nullptr;
}

bool CResourceManager::LoosePath(const std::string& name, std::string& path) const {
    return filesystem::JoinInsideFolder(m_baseFolder, name, path);
}

bool CResourceManager::ExistsLooseFile(const std::string& name) {
    std::string path;
    // The order matters: outside debug mode the disk is not touched, and FileExists sees only a
    // path that LoosePath has accepted and filled in.
    return m_debug && LoosePath(name, path) && filesystem::FileExists(path);
}

bool CResourceManager::Exists(const std::string& name) {
    return ExistsLooseFile(name) || m_loader.HasEntry(name);
}

bool CResourceManager::LoadResourceData(const std::string& name, CResourceData& data) {
    // Emptied first so that a name found nowhere leaves size 0, which is how callers tell missing
    // data from a failed read.
    data.Reset();
    if (ExistsLooseFile(name)) {
        std::string path;
        // The result can be ignored, since ExistsLooseFile has just succeeded with the same name.
        LoosePath(name, path);
        return filesystem::LoadFile(path, data.Bytes());
    }
    if (m_loader.HasEntry(name)) {
        IMemory* memory = m_loader.Get(name);
        if (!memory)
            return ReportEngineError(common::SJ("QDRデータ【 %s 】の取得に失敗しました").c_str(),
                                     name.c_str());
        data.SetMemory(memory);
    }
    return true;
}

// For a name found nowhere this returns true and leaves memory untouched, so callers must set it
// to null beforehand and test it afterwards.
bool CResourceManager::LoadResourceMemory(const std::string& name, IMemory*& memory) {
    if (ExistsLooseFile(name)) {
        std::string path;
        LoosePath(name, path);
        memory = filesystem::LoadFileToMemory(path);
        return memory != nullptr;
    }
    return LoadArchiveMemory(name, memory);
}

bool CResourceManager::LoadArchiveMemory(const std::string& name, IMemory*& memory) {
    if (!m_loader.HasEntry(name))
        return true;
    IMemory* block = m_loader.Get(name);
    if (!block)
        return ReportEngineError(common::SJ("QDRデータ【 %s 】の取得に失敗しました").c_str(), name.c_str());
    // Assigned only after a successful read; on the other paths the caller's pointer keeps its
    // value.
    memory = block;
    return true;
}

std::string CResourceManager::ResolveLink(const std::string& name) {
    return m_loader.IsLink(name) ? m_loader.GetLinkName(name) : name;
}

// The last part of the name is repeated as the file name: "hero" gives "hero\hero.pol".
std::string CResourceManager::MakePolFileName(const std::string& name) {
    return common::AppendBackslash(name) + common::GetFileName(name) + ".pol";
}

std::string CResourceManager::MakePrpFileName(const std::string& name) {
    return common::AppendBackslash(name) + common::GetFileName(name) + ".opr";
}

std::string CResourceManager::MakeEffectFileName(const std::string& name) {
    return common::AppendBackslash(name) + common::GetFileName(name) + ".3de";
}

// Motions lie directly in the folder, without the repeated name: "hero" and "walk" give
// "hero\walk.mot".
std::string CResourceManager::MakeMotFileName(const std::string& folder, const std::string& name) {
    return common::AppendBackslash(folder) + name + ".mot";
}

bool CResourceManager::ExistsMotion(const std::string& folder, const std::string& name) {
    return Exists(MakeMotFileName(folder, name));
}

CMotionData* CResourceManager::LoadMotionData(const std::string& folder, const std::string& name) {
    CResourceData mot;
    if (!LoadResourceData(MakeMotFileName(folder, name), mot) || mot.GetSize() == 0)
        return nullptr;
    CResourceData mpr;
    // Missing is fine and passes null with size 0 to Create; only a failed read gives up the
    // motion.
    if (!LoadResourceData(common::AppendBackslash(folder) + name + ".mpr", mpr))
        return nullptr;
    auto* data = new CMotionData();
    if (!data->Create(mot.GetData(), mot.GetSize(), mpr.GetData(), mpr.GetSize())) {
        ReleaseShared(data);
        return nullptr;
    }
    return data;
}

CLightParamList* CResourceManager::LoadLightParamList(const std::string& name) {
    CResourceData data;
    if (!LoadResourceData(name, data) || data.GetSize() == 0)
        return nullptr;
    auto* list = new CLightParamList();
    // Works on the bytes inside data, which is declared earlier and so outlives it.
    fileimage::CFileImageAnalyser analyser(data.GetData(), data.GetSize());
    if (!list->Read(analyser)) {
        common::DebugPrintf("light-parameter file %s: no whole LITP block of version 0", name.c_str());
        ReleaseShared(list);
        return nullptr;
    }
    return list;
}

CParticleEffect* CResourceManager::LoadParticleEffect(const std::string& name) {
    const std::string fileName = MakeEffectFileName(name);
    IMemory* text = nullptr;
    if (!LoadResourceMemory(fileName, text) || !text)
        return nullptr;
    CParticleEffect* effect = new CParticleEffect(name, fileName, m_baseFolder);
    // The block's size is signed; without the clamp, a size of -1 would convert to the largest
    // std::size_t.
    const bool read = effect->Read(text->GetBuffer(), static_cast<std::size_t>(std::max(text->GetSize(), 0)));
    // Released before the result is checked, so success and failure both drop the text.
    text->Release();
    if (!read) {
        ReleaseShared(effect);
        return nullptr;
    }
    const std::string soundName = common::ChangeExtension(fileName, ".wav");
    IMemory* sound = nullptr;
    // True with a null sound means there is no such file, and the effect is returned without one.
    // The name differs only in its extension: "hero\hero.3de" looks for "hero\hero.wav".
    if (!LoadResourceMemory(soundName, sound)) {
        ReleaseShared(effect);
        return nullptr;
    }
    if (sound) {
        effect->SetSound(sound, soundName);
        sound->Release();
    }
    return effect;
}

CResourceSurface* CResourceManager::GetSurface(const std::string& name) {
    return LoadSurface(name, nullptr, false);
}

CResourceSurface* CResourceManager::GetSurfaceWithAlphaMap(const std::string& name,
                                                           const std::string& alphaName) {
    return LoadSurface(name, &alphaName, false);
}

CResourceSurface* CResourceManager::GetInverseAlphaSurface(const std::string& name) {
    return LoadSurface(name, nullptr, true);
}

CResourceSurface* CResourceManager::GetInverseAlphaSurfaceWithAlphaMap(const std::string& name,
                                                                       const std::string& alphaName) {
    return LoadSurface(name, &alphaName, true);
}

// Sets missing when there were no bytes to decode, and leaves it false when an archive read or the
// decoding failed. LoadSurface uses the difference to stay quiet about files that are simply
// absent. The encoded bytes are released on return.
ICGSurface* CResourceManager::DecodeImage(const std::string& name, bool loose, bool& missing) {
    missing = false;
    Held<IMemory> bytes;
    if (loose) {
        std::string path;
        LoosePath(name, path);
        bytes.object = filesystem::LoadFileToMemory(path);
    } else if (!LoadArchiveMemory(name, bytes.object)) {
        return nullptr;
    }
    if (!bytes.object || bytes.object->GetSize() == 0) {
        missing = true;
        return nullptr;
    }
    ICGSurface* image =
        m_decoder ? m_decoder->Decode(bytes.object->GetBuffer(), bytes.object->GetSize()) : nullptr;
    if (!image)
        common::DebugPrintf("image %s: not an image the decoder knows", name.c_str());
    return image;
}

CResourceSurface* CResourceManager::LoadSurface(const std::string& name, const std::string* alphaName,
                                                bool inverted) {
    // Covers decoding as well as the cache calls, so a second request for the same key waits and
    // then finds the finished surface.
    thread::CCriticalLock lock(&m_surfaceSection);
    // Links are resolved for the key so that two names for one archive entry share a surface.
    // "a.bmp" with map "b.bmp", inverted, becomes "a.bmp/b.bmp:A".
    std::string key = ResolveLink(name);
    if (alphaName) {
        key += '/';
        key += ResolveLink(*alphaName);
    }
    if (inverted)
        key += ":A";
    if (CResourceSurface* found = m_surfaceCache.Find(key))
        return found;

    // Decided by the colour image alone and applied to the map too: a loose image needs a loose
    // map, and an archive image takes its map from the archive even if a loose one exists.
    const bool loose = ExistsLooseFile(name);
    // Only this loader, and only for archive images, tells the player.
    const bool reports = inverted && alphaName && !loose;
    bool missing = false;
    Held<ICGSurface> colour;
    colour.object = DecodeImage(name, loose, missing);
    if (!colour.object) {
        if (reports && !missing)
            ReportEngineError(common::SJ("【 %s 】\nＣＧの展開に失敗しました").c_str(), name.c_str());
        return nullptr;
    }

    Held<ICGSurface> alpha;
    if (alphaName) {
        if (loose && !ExistsLooseFile(*alphaName)) {
            ReportEngineError(common::SJ("アルファマップファイル【 %s 】が存在しませんでした").c_str(),
                              alphaName->c_str());
            return nullptr;
        }
        alpha.object = DecodeImage(*alphaName, loose, missing);
        if (!alpha.object) {
            if (reports && !missing)
                ReportEngineError(common::SJ("【 %s 】\nＣＧの展開に失敗しました").c_str(),
                                  alphaName->c_str());
            return nullptr;
        }
    }

    Held<ISurface> result;
    if (!alphaName && !inverted) {
        // No pixels are copied; the decoded image itself is wrapped. The extra reference is needed
        // because colour and result each release one at the end of the function.
        result.object = colour.object;
        result.object->AddRef();
    } else {
        bool sizeMismatch = false;
        result.object = Combine(colour.object, alpha.object, inverted, sizeMismatch);
        if (!result.object) {
            // A size mismatch is reported only for plain alpha, with both sizes; with inverted
            // alpha it returns null silently, and other failures get the general message when
            // reports is set.
            if (sizeMismatch && alphaName && !inverted) {
                ReportEngineError(
                    common::SJ("統合されるテクスチャのサイズが一致しません。%d x %d != %d x %d").c_str(),
                    colour.object->GetWidth(), colour.object->GetHeight(), alpha.object->GetWidth(),
                    alpha.object->GetHeight());
            } else if (reports && !sizeMismatch) {
                ReportEngineError(common::SJ("【 %s 】\n【 %s 】\nサーフェス統合に失敗しました").c_str(),
                                  name.c_str(), alphaName->c_str());
            }
            return nullptr;
        }
    }

    // The wrapper takes its own reference to the surface, so the Held objects can let go. Its
    // count goes from 1 to 2 in Add: one for the caller, one for the cache. If Add refuses,
    // Release takes it from 1 to 0 and deletes it.
    auto* wrapper = new CResourceSurface(result.object, key, &m_surfaceCache);
    if (!m_surfaceCache.Add(key, wrapper)) {
        wrapper->Release();
        return nullptr;
    }
    return wrapper;
}

// Builds a new 32-bit surface from the colour image and an alpha source, and returns it with one
// reference for the caller. sizeMismatch lets the caller tell differing sizes from the other
// failures, which also return null.
ISurface* CResourceManager::Combine(ICGSurface* colour, ICGSurface* alpha, bool inverted,
                                    bool& sizeMismatch) {
    sizeMismatch = false;
    if (!colour->HasColour() || !m_factory)
        return nullptr;
    const int width = colour->GetWidth();
    const int height = colour->GetHeight();
    if (alpha && (alpha->GetWidth() != width || alpha->GetHeight() != height)) {
        sizeMismatch = true;
        return nullptr;
    }
    // Without a map the inverted form is built colour-only, alpha written into it.
    ISurface* result =
        alpha ? m_factory->CreateColourAlpha(width, height, 32) : m_factory->CreateColour(width, height, 32);
    if (!result)
        return nullptr;
    // Colour has to come before alpha: copying a 32-bit source row writes all four bytes of each
    // pixel and would overwrite alpha stored in the fourth.
    bool built = CopyColour(result, colour);
    if (built && alpha) {
        built = CopyAlpha(result, alpha, inverted);
    } else if (built && colour->HasAlpha()) {
        // Without a map the image serves as its own map, always inverted, since LoadSurface comes
        // here without a map only for inverted alpha.
        built = CopyAlpha(result, colour, true);
    } else if (built) {
        // An image without alpha counts as opaque, and the inverse of 255 is 0.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetAlpha(result, x, y, 0);
    }
    if (!built) {
        result->Release();
        return nullptr;
    }
    return result;
}

bool CResourceManager::CopyColour(ISurface* result, ISurface* source) {
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    if (result->GetBitsPerPixel() != 32 || !result->HasColour() || result->GetWidth() != width ||
        result->GetHeight() != height)
        return false;
    // No colour to copy: every byte becomes 255, which gives white with full alpha in the fourth
    // byte.
    if (!source->HasColour()) {
        for (int y = 0; y < height; ++y)
            std::memset(result->GetPixelAddress(0, y), 255, static_cast<std::size_t>(width) * 4);
        return true;
    }
    switch (source->GetBitsPerPixel()) {
        case 24:
        case 8: {
            // Bytes per source pixel, 3 or 1. An 8-bit pixel is spread over the three colour
            // bytes, so 200 becomes 200, 200, 200. The fourth byte is not written here; Combine
            // sets the alpha afterwards.
            const int step = source->GetBitsPerPixel() / 8;
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* from = source->GetPixelAddress(0, y);
                std::uint8_t* to = result->GetPixelAddress(0, y);
                for (int x = 0; x < width; ++x, from += step, to += 4) {
                    to[0] = from[0];
                    to[1] = from[step == 3 ? 1 : 0];
                    to[2] = from[step == 3 ? 2 : 0];
                }
            }
            return true;
        }
        case 32:
            if (m_graph) {
                m_graph->CopyRect(result, 0, 0, source, 0, 0, width, height);
            } else {
                // Copied row by row, because the two surfaces may have different pitches; a row
                // 640 pixels wide is 2560 bytes.
                for (int y = 0; y < height; ++y)
                    std::memcpy(result->GetPixelAddress(0, y), source->GetPixelAddress(0, y),
                                static_cast<std::size_t>(width) * 4);
            }
            return true;
        default:
            return true;
    }
}

}  // namespace sealengine
