#pragma once

#include <string>

#include "script_vm/hll_cell.h"

namespace kolm3vm {
struct CHLLLibrary;
}

// Binding of script libraries by name.
//
// The program knows 37 built-in names. Ten are components that scripts may
// name without calling them ("Graph", "DecodeCG", ...); 27 are script
// libraries, each served by one dispatcher. The virtual machine's own library
// "Kolm3VM" is bound here; every other dispatcher belongs to a subsystem built
// on the virtual machine, which cannot link it. Each owner therefore registers
// its dispatcher when the program starts, before the script is loaded:
//
//     hllbinder::RegisterDispatcher("QPKFactory", &qpkfactory::HLLDispatch);
//
// A script that names a built-in library whose dispatcher is not registered
// fails to load, listed as a library that could not be bound.
//
// Any other library name is a module (a shared object that the main system
// loaded from the game's DLL folder, platform/system/shared_library.h); its
// functions bind by their exported names.
namespace hllbinder {

class CHLLBinder {
public:
    explicit CHLLBinder(std::string name) : m_name(std::move(name)) {}
    virtual ~CHLLBinder() = default;

    // One of the 37 built-in names (exact comparison).
    bool IsBuiltIn() const;
    // The dispatcher of a built-in library; null for the ten component names,
    // for a library whose dispatcher is not registered and for any other name.
    kolm3vm::HLLDispatchFunc GetDispatcher() const;

private:
    std::string m_name;
};

// True for the 27 built-in names that are script libraries.
bool IsBuiltInLibrary(const std::string& name);

// Registers the dispatcher of a built-in library (Shift-JIS name, exact
// match); false for a name that is not one of the 27 libraries. A second
// registration replaces the first; null removes it ("Kolm3VM" then gets the
// virtual machine's own dispatcher back).
bool RegisterDispatcher(const std::string& name, kolm3vm::HLLDispatchFunc dispatcher);

// Binds one library of a loaded script: its dispatcher, or the addresses of
// its functions in the loaded module of its name. What cannot be bound is
// appended to `failures` ("NAME\n" for a library, "NAME.FUNCTION()\n" for a
// function); false when anything was.
bool BindLibrary(kolm3vm::CHLLLibrary& library, std::string& failures);

// How modules already loaded in the process are found. Without one installed
// (the default) the modules loaded through platform/system/shared_library.h
// are used; tests may install their own.
struct ModuleLookup {
    void* (*findModule)(const std::string& name);
    void* (*findExport)(void* module, const std::string& function);
};
void SetModuleLookup(const ModuleLookup* lookup);
const ModuleLookup* GetModuleLookup();

}  // namespace hllbinder
