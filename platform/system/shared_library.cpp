#include "platform/system/shared_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/file/host_path.h"
#include "platform/system/module_lifetime.h"
#include "platform/text/sjis.h"

namespace platform::system {

namespace {

struct LoadedModule {
    std::string base;
    ModuleHandle handle;
};

std::vector<LoadedModule>& Loaded() {
    static std::vector<LoadedModule> modules;
    return modules;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

}  // namespace

bool IsBareModuleName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    // Tested in UTF-8, so that a Shift-JIS trail byte 0x5C is not taken for a
    // backslash; a name that does not convert cannot name a host file anyway.
    std::string utf8;
    if (!text::TrySjisToUtf8(name, utf8))
        return false;
    if (utf8.find_first_of("/\\:") != std::string::npos || utf8.find("..") != std::string::npos)
        return false;
    return !ModuleBaseName(name).empty();
}

std::string ModuleBaseName(const std::string& name) {
    for (std::string_view extension : {".dll", ".so"}) {
        if (EndsWithIgnoringCase(name, extension))
            return name.substr(0, name.size() - extension.size());
    }
    return name;
}

ModuleHandle LoadModule(const std::string& folder, const std::string& name, std::string* error) {
    if (!IsBareModuleName(name)) {
        SetError(error, "refused module name");
        return nullptr;
    }
    const std::string base = ModuleBaseName(name);
    const std::string file = base + ".so";
    // An empty folder is the current one; a stray separator is skipped by the mapping.
    const std::string path = folder.empty() ? file : folder + "\\" + file;
    const std::string host = file::ResolvePath(path);
    // Only a full path keeps dlopen away from the library search path.
    if (host.empty() || host[0] != '/') {
        SetError(error, "module path cannot be resolved");
        return nullptr;
    }
    ModuleHandle handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL | kModuleLifetimeFlags);
    if (!handle) {
        const char* reason = dlerror();
        SetError(error, reason ? reason : "dlopen failed");
        return nullptr;
    }
    Loaded().push_back({base, handle});
    return handle;
}

ModuleHandle FindLoadedModule(const std::string& name) {
    const std::string base = ModuleBaseName(name);
    for (const LoadedModule& module : Loaded()) {
        if (EqualsIgnoringCase(module.base, base))
            return module.handle;
    }
    return nullptr;
}

void* FindModuleSymbol(ModuleHandle module, const std::string& symbol) {
    if (!module || symbol.empty())
        return nullptr;
    return dlsym(module, symbol.c_str());
}

bool FreeModule(ModuleHandle module) {
    auto& modules = Loaded();
    // The load made last goes first, so that a name loaded twice stays findable.
    auto it = std::find_if(modules.rbegin(), modules.rend(),
                           [module](const LoadedModule& entry) { return entry.handle == module; });
    if (!module || it == modules.rend())
        return false;
    modules.erase(std::next(it).base());
    dlclose(module);
    return true;
}

}  // namespace platform::system
