#pragma once

#include <string>

#include "foundation/contracts/interface.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/cgmanager/cg_cache.h"
#include "graphics/cgmanager/debug_cg_loader.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

class IQPKFactory;
class IDecodeCG2;
class ISurfaceFactory;

// Finds pictures by name: the cache, then (debug mode) the loose "CG" folder,
// then the game's CG archive.
namespace cgmanager {

class CCGManager : public IInterface {
public:
    CCGManager() = default;
    CCGManager(const CCGManager&) = delete;
    CCGManager& operator=(const CCGManager&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    bool Init();
    ISurface* LoadCG(const std::string& name);
    ISurface* LoadCGFile(const std::string& path);
    bool ExistsCG(const std::string& name);
    bool GetCGInfo(const std::string& name, int& width, int& height, int& bitsPerPixel, int& hasColour,
                   int& hasAlpha);
    CCGCache* GetCache() { return m_cache; }

    // The cache capacity in bytes.
    long long m_capacity = 16777216;

protected:
    ~CCGManager() override;

private:
    void ReleaseServices();

    int m_refCount = 1;
    bool m_debug = false;
    IQPKFactory* m_qpkFactory = nullptr;
    IDecodeCG2* m_decoder = nullptr;
    ISurfaceFactory* m_surfaceFactory = nullptr;
    CCGCache* m_cache = nullptr;
    CDebugCGLoader m_debugLoader;
};

// The archive slot of the CG archive.
inline constexpr int kCGArchiveSlot = 2;

// Component life: Create releases the old manager and makes a new one (true);
// Destroy releases it.
bool Create();
void Destroy();
bool Init();
CCGManager* GetManager();

// Each answers a surface with one reference for the caller, or null.
ISurface* LoadCG(const std::string& name);
ISurface* LoadCGFile(const std::string& path);
bool ExistsCG(const std::string& name);
bool GetCGInfo(const std::string& name, int& width, int& height, int& bitsPerPixel, int& hasColour,
               int& hasAlpha);

// The "CGManager" script library: its functions and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace cgmanager
