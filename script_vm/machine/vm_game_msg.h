#pragma once

#include "script_vm/script/jab_file.h"
#include "script_vm/vm_interface.h"

namespace kolm3vm {

// The number of messages of the loaded script.
class CVMGameMsg : public IVMGameMsg {
public:
    explicit CVMGameMsg(const CJabFile* script) : m_script(script) {}
    ~CVMGameMsg() override = default;
    int GetNumof() override { return m_script->GetMessageCount(); }

private:
    const CJabFile* m_script;
};

}  // namespace kolm3vm
