/*
 * Swaps the frame's reference-counted light parameter list and copies the shader debug number from
 * the debug mode.
 */
#include "engine3d/drawing/render_param.h"

#include "engine3d/groundwork/debug_mode.h"
#include "engine3d/groundwork/light_param_list.h"

namespace sealengine {

CRenderParam::~CRenderParam() {
    SetLightParamList(nullptr);
}

void CRenderParam::SetLightParamList(CLightParamList* list) {
    if (list == m_lightParams)
        return;
    if (list)
        list->AddRef();
    CLightParamList* old = m_lightParams;
    m_lightParams = list;
    // The old list goes last, when the member already points to the new one.
    ReleaseShared(old);
}

void CRenderParam::SetDebugMode(CDebugMode* debugMode) {
    m_debugMode = debugMode;
    m_debugDisplay = debugMode ? debugMode->GetShaderDebug() : 0;
}

}  // namespace sealengine
