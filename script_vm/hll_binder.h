#pragma once

#include <string>

#include "script_vm/hll_cell.h"

namespace hllbinder {

// Binds a script library by its name. Built-in libraries get their dispatcher
// from the registry below; the subsystems that own them register them at
// start-up (the virtual machine cannot link them itself: they build on it).
class CHLLBinder {
public:
    explicit CHLLBinder(std::string name) : m_name(std::move(name)) {}
    virtual ~CHLLBinder() = default;

    // One of the 37 names of the program's built-in components and libraries.
    bool IsBuiltIn() const;
    // The registered dispatcher of a built-in library; null for the ten
    // component names, for a library not registered yet and for any other name.
    kolm3vm::HLLDispatchFunc GetDispatcher() const;

private:
    std::string m_name;
};

// Registers the dispatcher of a built-in library (Shift-JIS name, exact
// match); false for a name that is not a built-in library. A second
// registration replaces the first; null removes it.
bool RegisterDispatcher(const std::string& name, kolm3vm::HLLDispatchFunc dispatcher);

// Finds script-library modules already loaded in the process and their
// exports; installed by the component that loads them.
struct ModuleLookup {
    void* (*findModule)(const std::string& name);
    void* (*findExport)(void* module, const std::string& function);
};
// Null (the default) means no module is loaded: every library that is not
// built in fails to bind.
void SetModuleLookup(const ModuleLookup* lookup);
const ModuleLookup* GetModuleLookup();

}  // namespace hllbinder
