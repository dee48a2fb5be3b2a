/*
 * Binds one sound layer to a playable sound and plays it when the playhead arrives on a new key.
 * The constructor binds through ApplyProxy, which can run again later to swap the sound without
 * touching the current key. Data, layer, key and sound are held by counted references, while the
 * proxy and sound manager are not counted here and must outlive the view.
 */
#include "parts/flat/flat_layer_sound_view.h"

#include "foundation/memory/i_memory.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_sound.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_proxy_data.h"
#include "parts/sounds/sound.h"
#include "parts/sounds/sound_manager.h"

namespace partsengine {

CFlatLayerSoundView::CFlatLayerSoundView(CFlatData* data, CFlatLayerData* layer, CFlatProxyData* proxy,
                                         CSoundManager* soundManager)
    : m_data(data), m_layer(layer), m_proxy(proxy), m_soundManager(soundManager) {
    m_data->AddRef();
    m_layer->AddRef();
    ApplyProxy();
}

CFlatLayerSoundView::~CFlatLayerSoundView() {
    if (m_currentKey)
        m_currentKey->Release();
    if (m_sound)
        m_sound->Release();
    m_layer->Release();
    m_data->Release();
}

const std::string& CFlatLayerSoundView::GetResourceName() const {
    return m_layer->m_resourceName;
}

void CFlatLayerSoundView::ApplyProxy() {
    if (m_sound) {
        m_sound->Release();
        m_sound = nullptr;
    }
    const std::string& name = m_layer->m_resourceName;
    IMemory* bytes = m_data->GetSound(name);
    if (!bytes)
        return;
    // A substitute is looked up only once the animation's data has the name, so one for an unknown
    // name goes unused. It needs a reference of its own because m_sound is released on rebinding
    // and destruction.
    if (m_proxy) {
        if (CSound* substitute = m_proxy->GetSoundObject(name)) {
            substitute->AddRef();
            m_sound = substitute;
            return;
        }
    }
    if (m_soundManager && bytes->GetSize() > 0)
        m_sound = m_soundManager->CreateFromMemory(bytes->GetBuffer(), bytes->GetSize());
}

void CFlatLayerSoundView::Arrive(int frame, bool shown) {
    CFlatKeyDataSound* key =
        m_layer->m_kind == CFlatLayerData::kKindSound ? m_layer->GetSoundKey(frame) : nullptr;
    if (key == m_currentKey)
        return;
    if (m_currentKey)
        m_currentKey->Release();
    // The key becomes current even when hidden or without a sound, so showing the layer later on
    // the same key does not play it late.
    m_currentKey = key;
    if (!key)
        return;
    key->AddRef();
    if (m_sound && shown)
        m_sound->Play();
}

bool CFlatLayerSoundView::IsSettledAt(int frame) const {
    const CFlatKeyDataSound* key =
        m_layer->m_kind == CFlatLayerData::kKindSound ? m_layer->GetSoundKey(frame) : nullptr;
    return key == m_currentKey;
}

}  // namespace partsengine
