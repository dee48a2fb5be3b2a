#pragma once

#include <cstdint>
#include <vector>

#include "parts/flat/flat_ref_counted.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

class CFlatData;
class CFlatLayerData;

// A timeline: its layers in file order and the last frame they reach.
class CFlatTimeLineData : public CFlatRefCounted {
public:
    // Empties the timeline and reads a body; a layer count of 0 or with its
    // top bit set leaves it empty.
    bool Read(fileimage::CFileImageAnalyser& reader, int version);
    // Appends the layer that plays the animation's own sound at frame 0.
    bool AddRootSoundLayer();
    // Graphic layers, a nested timeline's counting as its own layers. -1
    // when the nesting runs in a cycle.
    int CountSpriteLayers(const CFlatData& data) const;
    void Clear();

    const std::vector<CFlatLayerData*>& GetLayers() const { return m_layers; }
    int GetEndFrame() const { return m_endFrame; }

private:
    ~CFlatTimeLineData() override;
    void Append(CFlatLayerData* layer);

    std::vector<CFlatLayerData*> m_layers;  // owned
    int m_endFrame = -1;
};

}  // namespace partsengine
