/*
 * Loads the named plug-in modules and hands the component supplier to those that export an entry
 * point for it. Load tries the override folder first and the DLL folder second for each name, and
 * stops at the first name found in neither. The handles stay in name order in m_modules, which
 * Load overwrites, so FreeAll has to run before a second Load.
 */
#include "main_system/load_dll.h"

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"

class IComponentSupplier;

namespace kolm0 {

namespace {

using SetComponentSupplierFunc = void (*)(IComponentSupplier*);

// The module name without folder and extension, as the duplicate check compares it.
std::string PlainName(const std::string& entry) {
    return common::RemoveExtension(common::GetFileName(entry));
}

platform::system::ModuleHandle LoadFrom(const std::string& folder, const std::string& entry) {
    if (folder.empty())
        return nullptr;
    return platform::system::LoadModule(common::RemoveLastBackslash(folder), entry);
}

}  // namespace

CLoadDLL::~CLoadDLL() {
    FreeAll();
}

bool CLoadDLL::Load(const std::string& dllFolder, IComponentSupplier* supplier,
                    const std::vector<std::string>& names, const std::string& overrideFolder) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each pair is compared once by plain name, so "x.dll" and "x.bin" count as the same. A
        // repeat is only reported; loading still goes on.
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            if (PlainName(names[i]) == PlainName(names[j])) {
                usernotice::ErrorBox(common::SJ("DLL【 %s 】は重複してロードされています").c_str(),
                                     names[i].c_str());
            }
        }
    }
    // Slots start null, so after a failure part-way FreeAll can tell loaded modules from names
    // never reached.
    m_modules.assign(names.size(), nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the two folders of the game are searched: a plug-in named by a
        // game's settings must never be picked up from the host's libraries.
        platform::system::ModuleHandle module = LoadFrom(overrideFolder, names[i]);
        if (!module)
            module = LoadFrom(dllFolder, names[i]);
        if (!module) {
            return usernotice::ErrorBox(common::SJ("DLL【 %s 】の読み込みに失敗しました").c_str(),
                                        names[i].c_str());
        }
        m_modules[i] = module;
        if (void* symbol = platform::system::FindModuleSymbol(module, "SetComponentSupplier"))
            reinterpret_cast<SetComponentSupplierFunc>(symbol)(supplier);
    }
    return true;
}

void CLoadDLL::FreeAll() {
    // The last loaded goes first, so a module is freed before those loaded ahead of it.
    for (auto module = m_modules.rbegin(); module != m_modules.rend(); ++module) {
        if (*module)
            platform::system::FreeModule(*module);
    }
    m_modules.clear();
}

}  // namespace kolm0
