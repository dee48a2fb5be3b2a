/*
 * Holds the one sprite engine and the functions that act on its current sprites by number. Create
 * makes the engine, Init connects it to the main system's services, and Destroy deletes it. The
 * load, create and text functions each obtain a new surface and hand it to the numbered record
 * through one helper, which settles the reference count. Surfaces may be shared between holders,
 * so code that draws into one first asks for a writable surface, which is copied if anyone else
 * holds it.
 */
#include "graphics/chipmunk/sprite_engine.h"

#include <new>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/threads/clock.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/files/file_functions.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/get_surface.h"
#include "graphics/drawpluginmanager/draw_plugin_manager_interface.h"
#include "graphics/encode_cg_interface.h"
#include "graphics/encodecg/app.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/graph_interface.h"
#include "graphics/surface_factory.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace chipmunk {

namespace {

// Null before Create and after Destroy; the functions below test it and answer null or false, or
// do nothing.
CTrelEngine* g_engine = nullptr;

CSpriteList* CurrentList() {
    return g_engine ? &g_engine->GetCurrentSprites() : nullptr;
}

std::string Text(IString* text) {
    // A null wrapper and a null buffer both become an empty string, because std::string must not
    // be built from a null pointer.
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

// A blank surface of the same kind as the model; null when it has neither plane.
ISurface* CreateSameKind(ISurfaceFactory* factory, ISurface* model, int width, int height, int bitsPerPixel) {
    if (factory == nullptr)
        return nullptr;
    // Both planes are tested first; otherwise a surface with colour and alpha would match the
    // colour case and lose its alpha.
    if (model->HasColour() && model->HasAlpha())
        return factory->CreateColourAlpha(width, height, bitsPerPixel);
    if (model->HasColour())
        return factory->CreateColour(width, height, bitsPerPixel);
    if (model->HasAlpha())
        return factory->CreateAlpha(width, height);
    return nullptr;
}

// Gives the new surface (one reference, handed over) to the number's record.
bool GiveSurface(int number, ISurface* surface) {
    // The caller's reference is used up on every path. SetSurface adds the record's own, so the
    // one handed over is released afterwards, leaving the record's in place. A null surface
    // returns before the record is looked up, so a failed load neither creates a sprite nor
    // changes an existing one.
    if (surface == nullptr)
        return false;
    CSprite* sprite = GetOrCreateSprite(number);
    if (sprite == nullptr) {
        surface->Release();
        return false;
    }
    sprite->SetSurface(surface);
    surface->Release();
    return true;
}

std::uint32_t Now(ITimer* timer) {
    return timer ? timer->GetTime() : common::GetTime();
}

}  // namespace

bool Create() {
    delete g_engine;
    // A failed allocation leaves null here and still answers true; Init is where the missing
    // engine is reported.
    g_engine = new (std::nothrow) CTrelEngine();
    return true;
}

void Destroy() {
    delete g_engine;
    g_engine = nullptr;
}

CTrelEngine* GetEngine() {
    return g_engine;
}

// Runs after Create. Each missing service ends it with false, and whatever was stored up to then
// stays in the engine. The replaced manager, factory, graph and encoder are released, so the
// function can run again on the same engine.
bool Init() {
    CTrelEngine* engine = g_engine;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (engine == nullptr || mainSystem == nullptr)
        return false;
    engine->m_mainWindow =
        static_cast<IMainWindow*>(mainSystem->QueryInterface(mainsystem::kIID_MainWindow4));
    if (engine->m_mainWindow == nullptr)
        return false;

    auto* manager = static_cast<IDrawPluginManager*>(
        mainSystem->QueryInterface(drawpluginmanager::kIID_IDrawPluginManager));
    if (manager == nullptr)
        return false;
    // The new reference is taken before the old one is dropped, because a second Init may get the
    // same manager back and must not release it to zero in between.
    manager->AddRef();
    if (engine->m_drawPluginManager != nullptr)
        engine->m_drawPluginManager->Release();
    engine->m_drawPluginManager = manager;

    engine->m_timer = static_cast<ITimer*>(mainSystem->QueryInterface(mainsystem::kIID_ITimer));
    auto* ini = static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    if (engine->m_timer == nullptr || ini == nullptr)
        return false;

    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    if (factory == nullptr)
        return false;
    if (engine->m_surfaceFactory != nullptr)
        engine->m_surfaceFactory->Release();
    engine->m_surfaceFactory = factory;

    auto* graph = static_cast<IGraph*>(mainSystem->QueryInterface(graph::kIID_IGraph));
    if (graph == nullptr)
        return false;
    graph->AddRef();
    if (engine->m_graph != nullptr)
        engine->m_graph->Release();
    engine->m_graph = graph;

    IEncodeCG* encoder = encodecg::CreateEncoder();
    if (encoder == nullptr)
        return false;
    if (engine->m_encoder != nullptr)
        engine->m_encoder->Release();
    engine->m_encoder = encoder;

    auto* path = static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath));
    if (path == nullptr)
        return false;
    const char* gamePath = path->GetGamePath();
    const char* codeName = ini->GetCodeName();
    // No separator is inserted, so the game path has to bring its own: "Game/" with a code name
    // that reduces to "Sample" gives "Game/SampleFont.fnl".
    engine->m_fontPackPath = std::string(gamePath ? gamePath : "") +
                             common::RemoveExtension(codeName ? codeName : "") + "Font.fnl";

    // The text and dash creators and the model receive the factory and graph here, so this has to
    // follow the steps that store both.
    engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph,
                                               engine->m_fontPackPath);
    engine->m_dashCreater.Init(engine->m_surfaceFactory, engine->m_graph);
    engine->m_model.m_surfaceFactory = engine->m_surfaceFactory;
    engine->m_model.m_graph = engine->m_graph;
    engine->m_model.m_drawOffsetX = 0;
    engine->m_model.m_drawOffsetY = 0;

    engine->m_fps.m_timer = engine->m_timer;
    engine->m_fps.m_count = 0;
    engine->m_fps.m_rate = 0.0f;
    // Starts from the present time on the same clock that Tick reads. Left at 0, the first
    // interval would span the clock's whole value and the first rate would be close to zero.
    engine->m_fps.m_lastTime = Now(engine->m_timer);

    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(mainsystem::kIID_IDebugMode));
    engine->m_debug = debugMode != nullptr && debugMode->IsDebugMode();

    // Made once and kept by later Init calls; the same object is then registered under both
    // interface ids.
    if (engine->m_getSurface == nullptr) {
        engine->m_getSurface = new (std::nothrow) CGetSurface(engine);
        if (engine->m_getSurface == nullptr)
            return false;
    }
    manager->RegisterInterface(kIID_IChangeNumToISurface, engine->m_getSurface);
    manager->RegisterInterface(kIID_IChangeNumToISurface2, engine->m_getSurface);

    engine->m_frameCount = 0;
    engine->m_measureStart = Now(engine->m_timer);

    auto* callbacks = static_cast<ISetCallback*>(mainSystem->QueryInterface(mainsystem::kIID_ISetCallback));
    if (callbacks == nullptr)
        return false;
    // Added last, so an Init that fails at an earlier step registers no callback.
    callbacks->Add(&engine->m_finalizer);
    return true;
}

IDrawD3DPluginManager* GetDrawD3DPluginManager(const GUID& id) {
    if (g_engine == nullptr || g_engine->m_drawD3DPluginManager == nullptr ||
        !common::GUIDEquals(id, kIID_IDrawD3DPluginManager))
        return nullptr;
    // The caller receives a reference of its own and has to release it.
    g_engine->m_drawD3DPluginManager->AddRef();
    return g_engine->m_drawD3DPluginManager;
}

CSprite* GetOrCreateSprite(int number) {
    CSpriteList* list = CurrentList();
    return list ? list->GetOrCreate(number) : nullptr;
}

bool DeleteSprite(int number) {
    if (CSpriteList* list = CurrentList())
        list->Remove(number);
    // True whether or not the number had a sprite, and also without an engine.
    return true;
}

// Copy on write. The returned pointer carries no extra reference: the record owns it, so the
// caller must not release it, and it may go once the sprite gets another surface. Null means no
// sprite, no surface or no copy; the sprite then keeps what it had.
ISurface* GetWritableSpriteSurface(int number) {
    CSpriteList* list = CurrentList();
    CSprite* sprite = list ? list->Find(number) : nullptr;
    if (sprite == nullptr || sprite->m_surface == nullptr)
        return nullptr;
    ISurface* surface = sprite->m_surface;
    // AddRef and Release are paired only to read the count. A surface held by the record alone
    // gives 1 + 1 = 2 and can be written directly. Text also held by the cache gives 3, so it is
    // copied and the cached picture stays unchanged.
    const int count = surface->AddRef();
    surface->Release();
    if (count == 2)
        return surface;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    ISurface* copy = CreateSameKind(g_engine->m_surfaceFactory, surface, width, height, 32);
    if (copy == nullptr)
        return nullptr;
    if (g_engine->m_graph != nullptr)
        g_engine->m_graph->CopyRect(copy, 0, 0, surface, 0, 0, width, height);
    // Only this record moves to the copy; other holders keep the old surface. After the release
    // below the record's reference is the only one, so the next call counts 2 and copies nothing.
    sprite->SetSurface(copy);
    copy->Release();
    return copy;
}

// Perspective divide followed by scaling to pixels around the centre of the projection, with y
// turned to point down. For a 640 × 480 projection, corner (1, 1, 0, 2) has f = 0.5 and gives x =
// 160, y = -120, z = 0. The w handed back is the undivided one.
void ProjectPoint(const CSprite& sprite, int corner, float& x, float& y, float& z, float& w) {
    // The mask keeps the index within the four corners: 4 reads corner 0, and -1 reads corner 3.
    const CSprite::Corner& c = sprite.m_corners[corner & 3];
    w = c.w;
    // A w of 0 would divide by zero, so such a corner is used undivided.
    const float f = c.w == 0.0f ? 1.0f : 1.0f / c.w;
    x = static_cast<float>(sprite.m_projectionWidth) * 0.5f * (c.x * f);
    y = -static_cast<float>(sprite.m_projectionHeight) * 0.5f * (c.y * f);
    z = c.z * f;
}

bool GetSpriteNumberList(const int*& first, int& count) {
    // Static because the caller gets a pointer into it. That pointer holds only until the next
    // call, which refills the vector.
    static std::vector<int> numbers;
    numbers.clear();
    if (CSpriteList* list = CurrentList())
        for (const auto& [number, sprite] : list->GetMap())
            numbers.push_back(number);
    first = numbers.empty() ? nullptr : numbers.data();
    count = static_cast<int>(numbers.size());
    return true;
}

bool LoadSpriteCG(IString* name, int number) {
    if (g_engine == nullptr || name == nullptr || name->Get() == nullptr)
        return false;
    return GiveSurface(number, cgmanager::LoadCG(name->Get()));
}

// Loads a picture and gives the sprite only the part of the rectangle that lies inside it. The
// surface has the clipped size, and its top left is the first pixel inside the picture, so an
// overhang on the left or top is not kept as a margin.
bool LoadSpriteCGRect(IString* name, int number, int x, int y, int width, int height) {
    if (g_engine == nullptr || name == nullptr || name->Get() == nullptr)
        return false;
    ISurface* cg = cgmanager::LoadCG(name->Get());
    if (cg == nullptr)
        return false;
    // Script values: clip in 64 bits so that no sum wraps.
    long long cx = x, cy = y, cw = width, ch = height;
    const long long imageWidth = cg->GetWidth(), imageHeight = cg->GetHeight();
    // With a 100 pixel wide picture, x = -10 and width = 50 become 0 and 40, while x = 80 and
    // width = 50 become 80 and 20. For x = 120 the width turns to -20, which the test below
    // rejects.
    if (cx < 0) {
        cw += cx;
        cx = 0;
    }
    if (cx + cw > imageWidth)
        cw = imageWidth - cx;
    if (cy < 0) {
        ch += cy;
        cy = 0;
    }
    if (cy + ch > imageHeight)
        ch = imageHeight - cy;
    if (cw <= 0 || ch <= 0) {
        cg->Release();
        return false;
    }
    ISurface* part = CreateSameKind(g_engine->m_surfaceFactory, cg, static_cast<int>(cw),
                                    static_cast<int>(ch), cg->GetBitsPerPixel());
    if (part == nullptr) {
        cg->Release();
        return false;
    }
    if (g_engine->m_graph != nullptr)
        g_engine->m_graph->CopyRect(part, 0, 0, cg, static_cast<int>(cx), static_cast<int>(cy),
                                    static_cast<int>(cw), static_cast<int>(ch));
    // The pixels are already in the part, so the full picture goes before the part is handed over.
    cg->Release();
    return GiveSurface(number, part);
}

bool LoadSpriteFile(IString* path, int number) {
    if (g_engine == nullptr || path == nullptr || path->Get() == nullptr)
        return false;
    return GiveSurface(number, cgmanager::LoadCGFile(path->Get()));
}

bool SaveSpriteCG(int number, IString* path) {
    if (g_engine == nullptr || number <= 0 || g_engine->m_encoder == nullptr || path == nullptr)
        return false;
    // The list needs no null test, as the engine was checked above.
    CSprite* sprite = CurrentList()->Find(number);
    if (sprite == nullptr || sprite->m_surface == nullptr)
        return false;
    IMemory* bytes = g_engine->m_encoder->EncodeQNT(sprite->m_surface, 0);
    if (bytes == nullptr)
        return false;
    // A temporary file renamed over the target: a failed write keeps the old picture.
    const bool saved =
        filesystem::SaveFile(bytes->GetBuffer(), static_cast<std::size_t>(bytes->GetSize()), Text(path));
    // The result is kept in a variable so that the encoded bytes are released whether or not the
    // write succeeded.
    bytes->Release();
    return saved;
}

bool CreateSpriteSurface(int number, int width, int height) {
    if (g_engine == nullptr || g_engine->m_surfaceFactory == nullptr)
        return false;
    return GiveSurface(number, g_engine->m_surfaceFactory->CreateColour(width, height, 32));
}

bool CreateSpriteColorRect(int number, int width, int height, int r, int g, int b, int a) {
    if (g_engine == nullptr || g_engine->m_surfaceFactory == nullptr || g_engine->m_graph == nullptr)
        return false;
    // Colour and alpha planes are both made, so that the fill has somewhere to put a;
    // CreateSpriteSurface asks for colour only.
    ISurface* surface = g_engine->m_surfaceFactory->CreateColourAlpha(width, height, 32);
    if (surface == nullptr)
        return false;
    g_engine->m_graph->FillRect(surface, 0, 0, width, height, r, g, b, a);
    return GiveSurface(number, surface);
}

// The number comes last here but first in CreateSpriteColorRect. All are plain ints, so the
// compiler won't notice swapped arguments.
bool CreateSpriteDashRect(int width, int height, int number) {
    if (g_engine == nullptr)
        return false;
    return GiveSurface(number, g_engine->m_dashCreater.Create(g_engine->m_textProperty, width, height));
}

bool SetSpriteText(IString* text, int number) {
    if (g_engine == nullptr || text == nullptr || text->Get() == nullptr)
        return false;
    // The cache keeps its own reference; the one handed to us goes to the record.
    return GiveSurface(number,
                       g_engine->m_textSpriteManager.GetTextSurface(text->Get(), g_engine->m_textProperty));
}

bool GetTextWidth(IString* text, int& width) {
    if (g_engine == nullptr || text == nullptr || text->Get() == nullptr) {
        width = 0;
        return false;
    }
    // Measures with the same creator and text property that SetSpriteText draws with, so a change
    // to the property affects both.
    return MeasureTextWidth(g_engine->m_textSpriteManager.Creater(), g_engine->m_textProperty, text->Get(),
                            width);
}

bool DrawViewToSprite(int number) {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (g_engine == nullptr || mainSystem == nullptr)
        return false;
    // The query hands over a reference, given back once the view is drawn.
    auto* engine = static_cast<IGraphEngine*>(mainSystem->QueryInterface(mainsystem::kIID_IGraphEngine));
    if (engine == nullptr)
        return false;
    // The sprite must already have a surface, as none is created here. Asking for the writable one
    // keeps the view out of pictures shared with other holders.
    ISurface* surface = GetWritableSpriteSurface(number);
    const bool drawn = surface != nullptr && engine->DrawViewToSurface(surface);
    engine->Release();
    return drawn;
}

}  // namespace chipmunk
