/*
 * Keeps an ordered list of borrowed model pointers and lets a script advance them in that order
 * with one call. Models enter and leave through Register and Unregister. Script function 0 finds
 * the engine through GetEngine and runs UpdateModels, whose bool becomes the script's result.
 * Create has to run first, since the script call fails while no engine exists.
 */
#include "system_libraries/marmot/marmot_model_engine.h"

#include <algorithm>
#include <memory>


namespace marmot {

namespace {

std::unique_ptr<CMarmotModelEngine>& Engine() {
    static std::unique_ptr<CMarmotModelEngine> engine;
    return engine;
}

}  // namespace

bool CMarmotModelEngine::Register(IMarmotModel* model) {
    const auto listed = std::find(m_models.begin(), m_models.end(), model);
    // Erasing before appending keeps a pointer in the list at most once: with A, B, C listed,
    // registering A again gives B, C, A.
    if (listed != m_models.end())
        m_models.erase(listed);
    m_models.push_back(model);
    return true;
}

bool CMarmotModelEngine::Unregister(IMarmotModel* model) {
    const auto listed = std::find(m_models.begin(), m_models.end(), model);
    if (listed == m_models.end())
        return false;
    m_models.erase(listed);
    return true;
}

bool CMarmotModelEngine::UpdateModels() {
    // The copy still holds a model that is unregistered during the round, so a model must stay
    // alive until the round ends.
    const std::vector<IMarmotModel*> models = m_models;
    for (IMarmotModel* model : models) {
        if (model && !model->UpdateModels())
            return false;
    }
    return true;
}

bool Create() {
    // Replaces an existing engine together with its list, so pointers taken from GetEngine before
    // are no longer valid.
    Engine() = std::make_unique<CMarmotModelEngine>();
    return true;
}

void Destroy() {
    Engine().reset();
}

CMarmotModelEngine* GetEngine() {
    return Engine().get();
}

namespace {

// Fails without an engine.
bool UpdateModelsFunction(const kolm3vm::CLibraryCall& call) {
    CMarmotModelEngine* engine = GetEngine();
    if (!engine)
        return false;
    call.SetBool(engine->UpdateModels());
    return true;
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "UpdateModels", &UpdateModelsFunction},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace marmot
