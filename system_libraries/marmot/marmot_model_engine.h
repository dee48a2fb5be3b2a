#pragma once

#include <vector>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"
#include "system_libraries/marmot/marmot_model_engine_interface.h"

// The "MarmotModelEngine" script library and the model-update service behind
// it: an ordered list of borrowed models. Window thread only.
namespace marmot {

class CMarmotModelEngine : public IMarmotModelEngine {
public:
    CMarmotModelEngine() = default;
    ~CMarmotModelEngine() override = default;
    CMarmotModelEngine(const CMarmotModelEngine&) = delete;
    CMarmotModelEngine& operator=(const CMarmotModelEngine&) = delete;

    bool Register(IMarmotModel* model) override;
    bool Unregister(IMarmotModel* model) override;

    // Every listed model in order until one gives false (then false). A model
    // may (un)register models meanwhile: the round walks the list as it was
    // when the round began.
    bool UpdateModels();
    const std::vector<IMarmotModel*>& Models() const { return m_models; }

private:
    std::vector<IMarmotModel*> m_models;  // not owned
};

// Component creation: a new engine with an empty list. True.
bool Create();
void Destroy();
// Null while none exists.
CMarmotModelEngine* GetEngine();

// The library's one function, 0, and its dispatcher: false for any other
// number (and without an engine).
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace marmot
