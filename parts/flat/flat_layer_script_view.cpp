/*
 * Reports a script key once on arrival at its frame, by comparing the key found there with the one
 * held from the last call.
 */
#include "parts/flat/flat_layer_script_view.h"

#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_script.h"
#include "parts/flat/flat_layer_data.h"

namespace partsengine {

CFlatLayerScriptView::CFlatLayerScriptView(CFlatData* data, CFlatLayerData* layer)
    : m_data(data), m_layer(layer) {
    m_data->AddRef();
    m_layer->AddRef();
}

CFlatLayerScriptView::~CFlatLayerScriptView() {
    if (m_currentKey)
        m_currentKey->Release();
    m_layer->Release();
    m_data->Release();
}

CFlatKeyDataScript* CFlatLayerScriptView::Arrive(int frame) {
    CFlatKeyDataScript* key =
        m_layer->m_kind == CFlatLayerData::kKindScript ? m_layer->GetScriptKey(frame) : nullptr;
    // Staying on a frame returns null, so its script is reported once. A frame without a key
    // clears the held one, so coming back reports it again.
    if (key == m_currentKey)
        return nullptr;
    if (m_currentKey)
        m_currentKey->Release();
    m_currentKey = key;
    if (key)
        key->AddRef();
    return key;
}

// Same lookup as Arrive, changing nothing: true means Arrive would return null and keep its key.
bool CFlatLayerScriptView::IsSettledAt(int frame) const {
    const CFlatKeyDataScript* key =
        m_layer->m_kind == CFlatLayerData::kKindScript ? m_layer->GetScriptKey(frame) : nullptr;
    return key == m_currentKey;
}

}  // namespace partsengine
