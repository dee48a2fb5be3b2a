#pragma once

#include <string>

// Outside modules (script-library and plug-in DLLs) as shared objects.
//
// A module is named by a bare name, "Foo" or "Foo.dll", and lives in one
// folder that the caller names (the game's DLL folder): the file is
// "<folder>\Foo.so". The file is opened with dlopen by its full host path
// only, so the system's library search path is never consulted. A name with a
// separator ('\', '/' or ':'), a ".." or a NUL is refused.
//
// Modules loaded here are remembered under their base name ("Foo"), so that a
// later lookup by that name finds the module already loaded in the process;
// names compare without ASCII case, as the original platform's module lookup
// did. Window thread only.
namespace platform::system {

using ModuleHandle = void*;

// True when the name can name a module file directly inside a folder.
bool IsBareModuleName(const std::string& name);

// The base name a module is remembered under: the name without a trailing
// ".dll" or ".so" (either case).
std::string ModuleBaseName(const std::string& name);

// Loads the module `name` from the folder (a system path: Shift-JIS,
// backslashes). Null when the name is refused, the file is missing or the host
// cannot load it; `error` (when given) then says why, in UTF-8. Each
// successful load must be matched by one FreeModule.
ModuleHandle LoadModule(const std::string& folder, const std::string& name, std::string* error = nullptr);

// A module loaded by LoadModule and not freed yet, by its base name; null
// when there is none.
ModuleHandle FindLoadedModule(const std::string& name);

// The address of an exported symbol of the module, or null.
void* FindModuleSymbol(ModuleHandle module, const std::string& symbol);

// Drops one load of the module; false for a handle LoadModule did not give.
bool FreeModule(ModuleHandle module);

}  // namespace platform::system
