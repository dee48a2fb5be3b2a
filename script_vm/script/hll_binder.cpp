/*
 * Resolves a script library's name to what will serve its calls: a dispatcher from a fixed table,
 * or the exported addresses of a module already loaded in the process. RegisterDispatcher fills
 * the table that BindLibrary later reads through CHLLBinder, so registration has to come before
 * binding. Names outside the built-in set go through the installed ModuleLookup, or the
 * shared-library default when none is set. The dispatcher table and the lookup pointer are shared
 * by the whole process.
 */
#include "script_vm/script/hll_binder.h"

#include <array>
#include <string_view>

#include "platform/system/shared_library.h"
#include "script_vm/script/jab_records.h"
#include "script_vm/script/kolm3vm_library.h"

namespace hllbinder {

namespace {

// The built-in names that are components, not script libraries.
constexpr std::array<std::string_view, 10> kComponentNames = {
    "MainSystem", "SurfaceFactory", "Graph",     "DecodeCG",       "DecodeOGG",
    "EncodeCG",   "XXILoader",      "QPKLoader", "ViewTransition", "DecodeQGF"};

// A null dispatcher means that the name is known but nothing is registered for it, which
// BindLibrary reports as a failure.
struct LibraryEntry {
    std::string_view name;
    kolm3vm::HLLDispatchFunc dispatcher;
};

// The built-in script libraries in the order their names are tried.
std::array<LibraryEntry, 27>& Libraries() {
    // Being local to the function, the table is ready at the first call, so another file's
    // start-up code can register before this file's own globals are set up.
    static std::array<LibraryEntry, 27> libraries = {{
        {"Math", nullptr},
        {"MarmotModelEngine", nullptr},
        {"FileOperation", nullptr},
        {"IbisInputEngine", nullptr},
        {"DrawPluginManager", nullptr},
        {"AnteaterADVEngine", nullptr},
        {"VSFile", nullptr},
        {"SystemService", nullptr},
        {"PassRegister", nullptr},
        {"CommonSystemData", nullptr},
        {"InputString", nullptr},
        {"OutputLog", nullptr},
        {"MsgSkip", nullptr},
        {"KiwiSoundEngine", nullptr},
        {"CrayfishLogViewer", nullptr},
        {"ChipmunkSpriteEngine", nullptr},
        {"PartsEngine", nullptr},
        {"QPKFactory", nullptr},
        {"MainEXFile", nullptr},
        {"InstallInfo", nullptr},
        {"FileDialog", nullptr},
        {"SealEngine", nullptr},
        {"HTTPDownloader", nullptr},
        {"Clipboard", nullptr},
        {"Kolm3VM", &kolm3vm::HLLDispatch},
        {"TextFileWriter", nullptr},
        {"CGManager", nullptr},
    }};
    return libraries;
}

// Gives a pointer into the shared table, so RegisterDispatcher can change the entry in place.
LibraryEntry* FindLibrary(std::string_view name) {
    for (LibraryEntry& entry : Libraries()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

void* FindSharedModule(const std::string& name) {
    return platform::system::FindLoadedModule(name);
}

void* FindSharedExport(void* module, const std::string& function) {
    return platform::system::FindModuleSymbol(module, function);
}

constexpr ModuleLookup kSharedLibraries = {&FindSharedModule, &FindSharedExport};

// Null selects kSharedLibraries in GetModuleLookup.
const ModuleLookup* g_moduleLookup = nullptr;

}  // namespace

bool CHLLBinder::IsBuiltIn() const {
    for (std::string_view name : kComponentNames) {
        if (name == m_name)
            return true;
    }
    return IsBuiltInLibrary(m_name);
}

// The ten component names are not in the library table, so they give null here just like unknown
// names. BindLibrary tells the two apart with IsBuiltInLibrary.
kolm3vm::HLLDispatchFunc CHLLBinder::GetDispatcher() const {
    const LibraryEntry* entry = FindLibrary(m_name);
    return entry ? entry->dispatcher : nullptr;
}

bool IsBuiltInLibrary(const std::string& name) {
    return FindLibrary(name) != nullptr;
}

bool RegisterDispatcher(const std::string& name, kolm3vm::HLLDispatchFunc dispatcher) {
    LibraryEntry* entry = FindLibrary(name);
    if (!entry)
        return false;
    if (!dispatcher && entry->name == "Kolm3VM")
        dispatcher = &kolm3vm::HLLDispatch;
    entry->dispatcher = dispatcher;
    return true;
}

// A built-in name is decided entirely by the table: even when its dispatcher is missing, no module
// of the same name is looked for.
bool BindLibrary(kolm3vm::CHLLLibrary& library, std::string& failures) {
    CHLLBinder binder(library.m_name);
    if (binder.IsBuiltIn()) {
        // The pointer is copied into the library record, so a later RegisterDispatcher call takes
        // effect only when a library is bound again.
        library.m_dispatcher = binder.GetDispatcher();
        // A component name binds without a dispatcher (its calls fail when
        // made); a library must have its dispatcher registered by now.
        if (library.m_dispatcher || !IsBuiltInLibrary(library.m_name))
            return true;
        failures += library.m_name + "\n";
        return false;
    }
    const ModuleLookup* lookup = GetModuleLookup();
    void* module = lookup->findModule ? lookup->findModule(library.m_name) : nullptr;
    if (!module) {
        failures += library.m_name + "\n";
        return false;
    }
    bool bound = true;
    // The loop goes on after a missing export, so that one pass lists every function that could
    // not be found.
    for (kolm3vm::CHLLFunction& function : library.m_functions) {
        function.m_boundAddress = lookup->findExport ? lookup->findExport(module, function.m_name) : nullptr;
        if (!function.m_boundAddress) {
            failures += library.m_name + "." + function.m_name + "()\n";
            bound = false;
        }
    }
    return bound;
}

// Keeps the pointer, not a copy: the lookup object must live as long as it is installed.
void SetModuleLookup(const ModuleLookup* lookup) {
    g_moduleLookup = lookup;
}

const ModuleLookup* GetModuleLookup() {
    return g_moduleLookup ? g_moduleLookup : &kSharedLibraries;
}

}  // namespace hllbinder
