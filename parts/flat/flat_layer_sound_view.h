#pragma once

#include <string>

#include "parts/flat/flat_ref_counted.h"

namespace partsengine {

class CFlatData;
class CFlatKeyDataSound;
class CFlatLayerData;
class CFlatProxyData;
class CSound;
class CSoundManager;

// One sound layer: its sound (the part's substitute or the animation's own
// bytes in a memory sound) and the key the playhead last arrived on.
class CFlatLayerSoundView : public CFlatRefCounted {
public:
    // Binds the sound as ApplyProxy does.
    CFlatLayerSoundView(CFlatData* data, CFlatLayerData* layer, CFlatProxyData* proxy,
                        CSoundManager* soundManager);

    // The key at the frame replaces the current one when it differs (a
    // missing key too); a new key plays the sound when shown.
    void Arrive(int frame, bool shown);
    // Whether arriving on the frame would change nothing and play nothing:
    // its key (or none) is already the current one.
    bool IsSettledAt(int frame) const;
    // Re-binds the sound: the substitute for the layer's resource, else a
    // new sound of the animation's bytes; silent when the resource is no sound.
    void ApplyProxy();
    const std::string& GetResourceName() const;

private:
    ~CFlatLayerSoundView() override;

    CFlatData* m_data;
    CFlatLayerData* m_layer;
    CFlatProxyData* m_proxy;
    CSoundManager* m_soundManager;
    CSound* m_sound = nullptr;
    CFlatKeyDataSound* m_currentKey = nullptr;
};

}  // namespace partsengine
