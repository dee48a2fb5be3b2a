#pragma once

#include "parts/flat/flat_ref_counted.h"

namespace partsengine {

class CFlatData;
class CFlatKeyDataScript;
class CFlatLayerData;

// The playhead's memory of one script layer: the key it last arrived on, so
// that a key fires once each time the playhead arrives on its frame.
class CFlatLayerScriptView : public CFlatRefCounted {
public:
    CFlatLayerScriptView(CFlatData* data, CFlatLayerData* layer);

    // The key now due at the frame, or null: a key other than the current
    // one becomes current and is returned; no key releases the current one.
    CFlatKeyDataScript* Arrive(int frame);
    // Whether arriving on the frame would change nothing: its key (or none)
    // is already the current one.
    bool IsSettledAt(int frame) const;

private:
    ~CFlatLayerScriptView() override;

    CFlatData* m_data;
    CFlatLayerData* m_layer;
    CFlatKeyDataScript* m_currentKey = nullptr;
};

}  // namespace partsengine
