/*
 * Owns the one picture manager of the program and offers it through free functions and a script
 * library. Create must come first, then Init, which collects the services, opens the archive and
 * makes the cache; until Init has succeeded LoadCG finds nothing. A lookup by name tries the
 * cache, the debug folder and the archive in that order, and what it decodes goes into the cache.
 * The free functions forward to the manager and answer null or false when there is none. Script
 * calls come in through HLLDispatch and end in the same free functions.
 */
#include "graphics/cgmanager/cg_manager.h"

#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/surface_factory.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace cgmanager {

namespace {

CCGManager* g_manager = nullptr;

}  // namespace

CCGManager::~CCGManager() {
    ReleaseServices();
}

int CCGManager::Release() {
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

// Gives back one reference of each service held. The pointers are cleared afterwards because Init
// calls this at its start and the destructor calls it again, and neither may release the same
// service twice.
void CCGManager::ReleaseServices() {
    if (m_cache != nullptr)
        m_cache->Release();
    if (m_decoder != nullptr)
        m_decoder->Release();
    if (m_surfaceFactory != nullptr)
        m_surfaceFactory->Release();
    if (m_qpkFactory != nullptr)
        m_qpkFactory->Release();
    m_cache = nullptr;
    m_decoder = nullptr;
    m_surfaceFactory = nullptr;
    m_qpkFactory = nullptr;
}

bool CCGManager::Init() {
    ReleaseServices();
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (mainSystem == nullptr)
        return false;
    // The code adds its own reference to what QueryInterface answers, to balance the Release in
    // ReleaseServices. The ini object below gets none because it is used only within this method.
    auto* decoder = static_cast<IDecodeCG2*>(mainSystem->QueryInterface(decodecg::kIID_IDecodeCG2));
    if (decoder != nullptr) {
        decoder->AddRef();
        m_decoder = decoder;
    }
    // No AddRef here although ReleaseServices releases it: the reference that comes with the
    // returned factory is taken as the manager's own.
    m_surfaceFactory = surfacefactory::GetSurfaceFactory();
    auto* ini = static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    auto* qpk = static_cast<IQPKFactory*>(mainSystem->QueryInterface(qpkfactory::kIID_IQPKFactory));
    if (qpk != nullptr) {
        qpk->AddRef();
        m_qpkFactory = qpk;
    }
    // The services already taken stay until the next Init or the destructor. The cache is still
    // null at this point, so LoadCG answers null.
    if (m_decoder == nullptr || m_surfaceFactory == nullptr || ini == nullptr || m_qpkFactory == nullptr)
        return false;

    auto* debugMode = static_cast<IDebugMode*>(mainSystem->QueryInterface(mainsystem::kIID_IDebugMode));
    m_debug = debugMode != nullptr && debugMode->IsDebugMode();

    filesystem::CFilePath base;
    base.SetBaseFolder();
    base.AddLastBackslash();
    const char* codeName = ini->GetCodeName();
    // A code name "Game" gives "GameCG.qpk". The existence test needs the full path, while Open
    // gets the bare name.
    const std::string archiveName = common::RemoveExtension(codeName ? codeName : "") + "CG.qpk";
    const std::string archive = base.GetPath() + archiveName;
    // The archive component takes names inside the game folder only.
    if (filesystem::FileExists(archive) && !m_qpkFactory->Open(kCGArchiveSlot, archiveName.c_str()))
        usernotice::ErrorBox(common::SJ("CGQPKファイル【 %s 】の読み込みに失敗しました").c_str(),
                             archive.c_str());

    // The capacity is read here, so a change to m_capacity takes effect at the next Init.
    m_cache = new (std::nothrow) CCGCache(m_capacity);
    if (m_cache == nullptr)
        return false;

    filesystem::CFilePath folder;
    folder.SetBaseFolder();
    m_debugLoader.Init(m_debug, common::RemoveLastBackslash(folder.GetPath()) + "\\CG");
    return true;
}

ISurface* CCGManager::LoadCG(const std::string& name) {
    if (m_cache == nullptr)
        return nullptr;
    if (ISurface* cached = m_cache->Find(name))
        return cached;
    // The loose file is tried before the archive, so in debug mode it replaces the packed picture
    // of the same name. A file that is missing or fails to load gives null and falls through to
    // the archive.
    ISurface* surface = m_debugLoader.Load(name, m_decoder, m_surfaceFactory);
    if (surface == nullptr) {
        IQPKFile* archive = m_qpkFactory ? m_qpkFactory->Get(kCGArchiveSlot) : nullptr;
        if (archive == nullptr || m_decoder == nullptr || !archive->Exists(name.c_str()))
            return nullptr;
        IMemory* bytes = archive->Load(name.c_str());
        if (bytes == nullptr)
            return nullptr;
        surface = m_decoder->Decode(bytes->GetBuffer(), bytes->GetSize());
        // The packed bytes are released as soon as they are decoded; from here on only the surface
        // is needed.
        bytes->Release();
        if (surface == nullptr)
            return nullptr;
    }
    // The cache adds a reference of its own, so the one from decoding passes to the caller. If the
    // cache refuses the picture, that reference is dropped and the load fails.
    if (!m_cache->Add(name, surface)) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

// Decodes a file by its path, past the cache, the debug folder and the archive, so each call reads
// and decodes again.
ISurface* CCGManager::LoadCGFile(const std::string& path) {
    if (m_decoder == nullptr)
        return nullptr;
    std::vector<std::uint8_t> bytes;
    // Decode takes the size as an int, so anything above 0x7FFFFFFF bytes is refused before the
    // cast.
    if (!filesystem::LoadFile(path, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFFu)
        return nullptr;
    return m_decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
}

// Only looks names up and decodes nothing, so a picture reported here can still fail in LoadCG.
bool CCGManager::ExistsCG(const std::string& name) {
    IQPKFile* archive = m_qpkFactory ? m_qpkFactory->Get(kCGArchiveSlot) : nullptr;
    if (archive != nullptr && archive->Exists(name.c_str()))
        return true;
    return m_debugLoader.Knows(name);
}

bool CCGManager::GetCGInfo(const std::string& name, int& width, int& height, int& bitsPerPixel,
                           int& hasColour, int& hasAlpha) {
    // Loads the whole picture to read its properties. This puts it into the cache, where it can
    // push out older entries, but makes a following LoadCG cheap. On failure the output arguments
    // stay untouched.
    ISurface* surface = LoadCG(name);
    if (surface == nullptr)
        return false;
    width = surface->GetWidth();
    height = surface->GetHeight();
    bitsPerPixel = surface->GetBitsPerPixel();
    hasColour = surface->HasColour() ? 1 : 0;
    hasAlpha = surface->HasAlpha() ? 1 : 0;
    surface->Release();
    return true;
}

bool Create() {
    if (g_manager != nullptr)
        g_manager->Release();
    // The old manager lives on if someone else holds a reference to it. The new one has no
    // services until Init is called.
    g_manager = new (std::nothrow) CCGManager();
    return true;
}

void Destroy() {
    if (g_manager != nullptr)
        g_manager->Release();
    // Cleared so that the free functions see no manager and a later Create doesn't release the old
    // one again.
    g_manager = nullptr;
}

bool Init() {
    return g_manager != nullptr && g_manager->Init();
}

// Adds no reference: the pointer is borrowed, and null before Create and after Destroy.
CCGManager* GetManager() {
    return g_manager;
}

ISurface* LoadCG(const std::string& name) {
    return g_manager ? g_manager->LoadCG(name) : nullptr;
}

ISurface* LoadCGFile(const std::string& path) {
    return g_manager ? g_manager->LoadCGFile(path) : nullptr;
}

bool ExistsCG(const std::string& name) {
    return g_manager != nullptr && g_manager->ExistsCG(name);
}

bool GetCGInfo(const std::string& name, int& width, int& height, int& bitsPerPixel, int& hasColour,
               int& hasAlpha) {
    return g_manager != nullptr &&
           g_manager->GetCGInfo(name, width, height, bitsPerPixel, hasColour, hasAlpha);
}

namespace {

using kolm3vm::CLibraryCall;

// (string name) -> bool
void ExistsCGOf(const CLibraryCall& call) {
    call.SetBool(ExistsCG(call.Text(0)));
}

// (string name, ref int width, ref int height, ref int bits per pixel,
//  ref int has colour, ref int has alpha) -> bool; the references are written
// only for a CG that loads.
void GetCGInfoOf(const CLibraryCall& call) {
    int width = 0, height = 0, bits = 0, colour = 0, alpha = 0;
    const bool found = GetCGInfo(call.Text(0), width, height, bits, colour, alpha);
    // Argument 0 is the name, so the references start at 1. The values go through locals, which
    // leaves the script's variables as they were when nothing is found.
    if (found) {
        call.SetRefInt(1, width);
        call.SetRefInt(2, height);
        call.SetRefInt(3, bits);
        call.SetRefInt(4, colour);
        call.SetRefInt(5, alpha);
    }
    call.SetBool(found);
}

constexpr std::array<kolm3vm::SLibraryFunction, 2> kFunctions = {{
    {0, "ExistsCG", &ExistsCGOf},
    {1, "GetCGInfo", &GetCGInfoOf},
}};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built from kFunctions on the first call and shared by later ones, so it doesn't depend on
    // the order in which static objects are set up.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace cgmanager
