#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine3d/scene/model/back_cg_model.h"
#include "engine3d/drawing/screen_quad.h"

class IGraphEngine;
class ITexture;

namespace sealengine {

class CGameTexture;
class CGameTextureManager;

// The device side of the background CGs: one game texture, device texture
// and screen sprite per entry, drawn before any 3D drawable.
class CBackCGView {
public:
    struct DrawValues {
        float m_alpha = 1.0f;
        float m_x = 0.0f;
        float m_y = 0.0f;
        float m_z = 0.0f;
        float m_scale = 1.0f;
        float m_offsetFactor = 1.0f;
        bool m_show = true;
    };

    CBackCGView() = default;
    virtual ~CBackCGView();
    CBackCGView(const CBackCGView&) = delete;
    CBackCGView& operator=(const CBackCGView&) = delete;

    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }
    // Loads the textures again only when a name or number changed, then
    // places one sprite per image at the viewport's corner plus the entry's
    // position (plus 8 x origin x offset factor). Reports what fails.
    bool Build(const float origin[3], const std::vector<CBackCGEntry>& entries, const int viewport[4],
               IGraphEngine* engine);
    // Every shown entry with a texture, through the fixed-function stages.
    bool Draw(IGraphEngine* engine);
    // Drops textures and sprites.
    void Release();

    std::vector<CGameTexture*> m_textures;
    std::vector<std::string> m_names;
    std::vector<int> m_numbers;
    std::vector<ITexture*> m_deviceTextures;
    std::vector<std::unique_ptr<CSprite>> m_sprites;
    std::vector<DrawValues> m_values;
    float m_origin[3] = {0.0f, 0.0f, 0.0f};
    float m_offsetScale = 8.0f;
    CGameTextureManager* m_textureManager = nullptr;

private:
    bool Loaded(const std::vector<CBackCGEntry>& entries) const;
    bool LoadTextures(const std::vector<CBackCGEntry>& entries, IGraphEngine* engine);
    void ReleaseTextures();
    void ReleaseDeviceTextures();
};

}  // namespace sealengine
