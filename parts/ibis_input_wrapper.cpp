/*
 * Answers cursor, wheel and key queries by asking the input engine anew on each call, so no engine
 * pointer is held between calls.
 */
#include "parts/ibis_input_wrapper.h"

#include "system_libraries/ibis_input_engine.h"

namespace partsengine {

bool CIbisInputWrapper::GetCursorPos(int& x, int& y) const {
    ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
    if (!engine || !engine->Bind())
        return false;
    return engine->GetInputDevice()->GetCursorPos(&x, &y);
}

bool CIbisInputWrapper::GetWheel(int& forward, int& backward) const {
    ibis::CIbisInputEngine* engine = ibis::GetInputEngine();
    // Bind comes before the wheel is asked for; on false both outputs keep the caller's values.
    if (!engine || !engine->Bind() || !engine->GetMouseWheel())
        return false;
    forward = engine->GetMouseWheel()->GetForwardCount();
    backward = engine->GetMouseWheel()->GetBackwardCount();
    return true;
}

bool CIbisInputWrapper::IsKeyDown(int virtualKey) const {
    return ibis::IsKeyDown(virtualKey);
}

}  // namespace partsengine
