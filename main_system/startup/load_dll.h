#pragma once

#include <string>
#include <vector>

#include "platform/system/shared_library.h"

class IComponentSupplier;

namespace kolm0 {

// The plug-in libraries named by the LoadDLL setting. A plug-in may export
// "SetComponentSupplier" (one argument, the IComponentSupplier*, no result),
// called once right after loading; it stays loaded until the next FreeAll.
class CLoadDLL {
public:
    CLoadDLL() = default;
    // Frees the libraries.
    virtual ~CLoadDLL();
    CLoadDLL(const CLoadDLL&) = delete;
    CLoadDLL& operator=(const CLoadDLL&) = delete;

    // Names whose file names without folder and extension are equal are
    // reported (loading goes on). Each entry is a bare module name, loaded
    // from the override folder when one is given, else from the DLL folder;
    // never from the system's library search path. The first that loads from
    // neither is reported and ends with false (those loaded stay loaded).
    bool Load(const std::string& dllFolder, IComponentSupplier* supplier,
              const std::vector<std::string>& names, const std::string& overrideFolder);
    // Frees every library, the last loaded first.
    void FreeAll();

    std::size_t GetCount() const { return m_modules.size(); }

private:
    std::vector<platform::system::ModuleHandle> m_modules;
};

}  // namespace kolm0
