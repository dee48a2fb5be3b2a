#pragma once

#include <string>
#include <vector>

namespace sealengine {

class CGameTexture;
class CGameTextureManager;

// The frames of an animated texture: name, then name[1], name[2], ... as long
// as they exist; frame 0 first, one reference each.
class CGameTextureList {
public:
    CGameTextureList() = default;
    virtual ~CGameTextureList();
    CGameTextureList(const CGameTextureList&) = delete;
    CGameTextureList& operator=(const CGameTextureList&) = delete;

    // An empty name loads nothing and succeeds; a first frame that does not
    // load is reported and fails.
    bool Load(CGameTextureManager* manager, const std::string& name, const std::string& alphaName);
    void Clear();
    // Appends a frame, taking over the caller's reference.
    void Add(CGameTexture* texture) { m_frames.push_back(texture); }

    // "Tex.PNG", 2 gives "Tex[2].png"; a name without extension gets a
    // trailing dot; an empty name stays empty.
    static std::string MakeFrameFileName(const std::string& name, int index);

    const std::vector<CGameTexture*>& GetFrames() const { return m_frames; }

private:
    std::vector<CGameTexture*> m_frames;
};

}  // namespace sealengine
