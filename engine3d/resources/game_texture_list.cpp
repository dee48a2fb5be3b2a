/*
 * Collects the frames of an animated texture by probing numbered file names until one is missing.
 * Load empties the list, fetches frame 0 through the texture manager, which has to succeed, and
 * then adds frames 1, 2 and so on as far as they go. Each entry holds a reference that Clear gives
 * back.
 */
#include "engine3d/resources/game_texture_list.h"

#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

CGameTextureList::~CGameTextureList() {
    Clear();
}

void CGameTextureList::Clear() {
    for (CGameTexture* texture : m_frames)
        texture->Release();
    m_frames.clear();
}

std::string CGameTextureList::MakeFrameFileName(const std::string& name, int index) {
    if (name.empty())
        return name;
    return common::RemoveExtension(name) + "[" + std::to_string(index) + "]." +
           common::GetFileExtension(name);
}

bool CGameTextureList::Load(CGameTextureManager* manager, const std::string& name,
                            const std::string& alphaName) {
    Clear();
    if (name.empty())
        return true;
    CGameTexture* first = manager ? manager->GetTexture(name, alphaName, true) : nullptr;
    if (!first) {
        if (alphaName.empty())
            return ReportEngineError(common::SJ("テクスチャ【 %s 】\nの読み込みに失敗しました").c_str(),
                                     name.c_str());
        return ReportEngineError(common::SJ("テクスチャ【 %s 】\n【 %s 】\nの読み込みに失敗しました").c_str(),
                                 name.c_str(), alphaName.c_str());
    }
    m_frames.push_back(first);
    CResourceManager* resources = manager->GetResourceManager();
    for (int i = 1;; ++i) {
        if (!resources)
            return true;
        const std::string frame = MakeFrameFileName(name, i);
        const std::string frameAlpha = MakeFrameFileName(alphaName, i);
        auto exists = [&](const std::string& file) {
            return resources->ExistsLooseFile(file) || resources->GetLoader().HasEntry(file);
        };
        // The first gap ends the list: with Tex.png, Tex[1].png and Tex[3].png only two frames
        // load. With an alpha name, both files of a frame must exist.
        if (!exists(frame) || (!alphaName.empty() && !exists(frameAlpha)))
            return true;
        CGameTexture* texture = manager->GetTexture(frame, frameAlpha, true);
        // A later frame that exists but does not load just ends the animation; the frames so far
        // are kept and the call succeeds.
        if (!texture)
            return true;
        m_frames.push_back(texture);
    }
}

}  // namespace sealengine
