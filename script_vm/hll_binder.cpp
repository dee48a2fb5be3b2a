/*
 * Decides which script-library names are built in and keeps the table that maps them to their
 * dispatchers. Subsystems fill the table through RegisterDispatcher, and a CHLLBinder made with a
 * library's name looks its entry up in GetDispatcher, so registration has to come before the
 * lookup. Both sides test the name against kLibraryNames, a subset of kBuiltInNames. The file also
 * holds one process-wide pointer to the module lookup used for libraries that are not built in.
 */
#include "script_vm/hll_binder.h"

#include <array>
#include <map>
#include <string_view>

namespace hllbinder {

namespace {

// The array size is written out, so change it together with the list: a surplus name does not
// compile, and a missing one leaves an empty entry at the end that would match an empty name. A
// name added to kLibraryNames belongs here too, or IsBuiltIn denies a library that GetDispatcher
// serves.
constexpr std::array<std::string_view, 37> kBuiltInNames = {"MainSystem",
                                                            "SurfaceFactory",
                                                            "Math",
                                                            "MarmotModelEngine",
                                                            "FileOperation",
                                                            "Graph",
                                                            "DecodeCG",
                                                            "DecodeOGG",
                                                            "EncodeCG",
                                                            "XXILoader",
                                                            "IbisInputEngine",
                                                            "DrawPluginManager",
                                                            "ViewTransition",
                                                            "VSFile",
                                                            "SystemService",
                                                            "PassRegister",
                                                            "CommonSystemData",
                                                            "InputString",
                                                            "OutputLog",
                                                            "MsgSkip",
                                                            "KiwiSoundEngine",
                                                            "CrayfishLogViewer",
                                                            "QPKLoader",
                                                            "AnteaterADVEngine",
                                                            "DecodeQGF",
                                                            "ChipmunkSpriteEngine",
                                                            "PartsEngine",
                                                            "QPKFactory",
                                                            "MainEXFile",
                                                            "InstallInfo",
                                                            "FileDialog",
                                                            "SealEngine",
                                                            "HTTPDownloader",
                                                            "Clipboard",
                                                            "Kolm3VM",
                                                            "TextFileWriter",
                                                            "CGManager"};

// The built-in names that are script libraries (the rest are components).
constexpr std::array<std::string_view, 27> kLibraryNames = {"Math",
                                                            "MarmotModelEngine",
                                                            "FileOperation",
                                                            "IbisInputEngine",
                                                            "DrawPluginManager",
                                                            "AnteaterADVEngine",
                                                            "VSFile",
                                                            "SystemService",
                                                            "PassRegister",
                                                            "CommonSystemData",
                                                            "InputString",
                                                            "OutputLog",
                                                            "MsgSkip",
                                                            "KiwiSoundEngine",
                                                            "CrayfishLogViewer",
                                                            "ChipmunkSpriteEngine",
                                                            "PartsEngine",
                                                            "QPKFactory",
                                                            "MainEXFile",
                                                            "InstallInfo",
                                                            "FileDialog",
                                                            "SealEngine",
                                                            "HTTPDownloader",
                                                            "Clipboard",
                                                            "Kolm3VM",
                                                            "TextFileWriter",
                                                            "CGManager"};

// Compares whole names byte by byte, so case matters: "Math" is found and "math" is not. N is
// deduced, which lets both tables share the scan.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view entry : names) {
        if (entry == name)
            return true;
    }
    return false;
}

// A static inside the function is built on the first call, so a subsystem may register from its
// own static initializer without depending on the order in which source files are initialized.
std::map<std::string, kolm3vm::HLLDispatchFunc, std::less<>>& Registry() {
    static std::map<std::string, kolm3vm::HLLDispatchFunc, std::less<>> registry;
    return registry;
}

// Borrowed, not owned: the installed ModuleLookup must stay alive until another pointer or null
// replaces it.
const ModuleLookup* g_moduleLookup = nullptr;

}  // namespace

bool CHLLBinder::IsBuiltIn() const {
    return Contains(kBuiltInNames, m_name);
}

kolm3vm::HLLDispatchFunc CHLLBinder::GetDispatcher() const {
    // Stops component names here: "Graph" passes IsBuiltIn but is not in kLibraryNames, so it gets
    // null without a search of the registry.
    if (!Contains(kLibraryNames, m_name))
        return nullptr;
    auto& registry = Registry();
    auto it = registry.find(m_name);
    // The caller receives a copy of the function pointer. Registering again or removing the name
    // later changes what the next lookup returns, not a pointer already taken.
    return it == registry.end() ? nullptr : it->second;
}

bool RegisterDispatcher(const std::string& name, kolm3vm::HLLDispatchFunc dispatcher) {
    // Keeps the registry's keys within kLibraryNames. A misspelt name is refused here with false,
    // so callers can notice it at start-up and not at the first script call.
    if (!Contains(kLibraryNames, name))
        return false;
    if (dispatcher) {
        // The index operator inserts a new entry or overwrites the old one, so the last
        // registration wins.
        Registry()[name] = dispatcher;
    } else {
        // Erasing a name that was never registered does nothing, and the function still returns
        // true for it.
        Registry().erase(name);
    }
    return true;
}

// Stores the pointer without calling through it; null puts back the state in which no module can
// be found.
void SetModuleLookup(const ModuleLookup* lookup) {
    g_moduleLookup = lookup;
}
const ModuleLookup* GetModuleLookup() {
    return g_moduleLookup;
}

}  // namespace hllbinder
