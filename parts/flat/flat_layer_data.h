#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "parts/flat/flat_ref_counted.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

class CFlatKeyDataGraphic;
class CFlatKeyDataScript;
class CFlatKeyDataSound;

// One layer of a timeline: a span of frames, one resource and its keys.
class CFlatLayerData : public CFlatRefCounted {
public:
    static constexpr int kKindGraphic = 3;
    static constexpr int kKindSound = 4;
    static constexpr int kKindScript = 5;
    // The last frame a layer may reach (over 4.8 hours at 60 frames a
    // second): spans from the file are stepped through by every part load.
    static constexpr std::int64_t kMaxLastFrame = 1048575;

    // Resets the layer and reads one layer record. False when the record ends
    // early, a graphic layer's frame count is negative or its keys cannot be
    // there, the span ends past kMaxLastFrame, or a sound or script frame
    // comes twice.
    static bool Read(fileimage::CFileImageAnalyser& reader, CFlatLayerData& layer, int version);
    void Reset();

    // The span's last frame, start + count - 1, in 64 bits.
    std::int64_t GetLastFrame() const { return std::int64_t{m_startFrame} + m_frameCount - 1; }
    // The graphic key of the frame, or null outside the span.
    CFlatKeyDataGraphic* GetGraphicKey(int frame) const;
    CFlatKeyDataSound* GetSoundKey(int frame) const;
    CFlatKeyDataScript* GetScriptKey(int frame) const;

    int m_kind = 0;
    std::string m_layerName;
    std::string m_resourceName;
    int m_startFrame = 0;
    int m_frameCount = 0;
    // One key a frame of the span (index = frame - start frame); owned.
    std::vector<CFlatKeyDataGraphic*> m_graphicKeys;
    std::map<int, CFlatKeyDataSound*> m_soundKeys;
    std::map<int, CFlatKeyDataScript*> m_scriptKeys;

protected:
    ~CFlatLayerData() override;
};

}  // namespace partsengine
