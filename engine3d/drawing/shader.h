#pragma once

#include <cstdint>
#include <map>

#include "engine3d/drawing/specular_table_texture.h"

class IGraphEngine;
class IPixelShader;
class IVertexShader;

namespace sealengine {

class CResourceManager;
class CShaderManager;

// A renderer's shaders: its own references to the shaders it has used (so a
// draw needs no manager lookup), the two set on the device and their keys,
// and the specular table sampled at stage 7.
class CShader {
public:
    static constexpr float kSpecularExponentScale = 32.0f;

    CShader(IGraphEngine* engine, CShaderManager* manager, CResourceManager* resources);
    virtual ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    // Releases the specular table, ends and forgets the current shaders and
    // releases every shader of the own maps.
    void Reset();
    bool CreateSpecularTable();

    // Makes the key's shader the current one: kept when the key is the
    // current key, else taken from the own map or the manager and applied.
    // False when there is none (no message) or it cannot be applied
    // (reported).
    bool SelectVertexShader(std::uint32_t key);
    bool SelectPixelShader(std::uint32_t key);
    // Ends the current pixel and then vertex shader and forgets them; false
    // at the first that refuses.
    bool End();

    IVertexShader* GetVertexShader() const { return m_vertexShader; }
    IPixelShader* GetPixelShader() const { return m_pixelShader; }
    std::uint32_t GetVertexKey() const { return m_vertexKey; }
    std::uint32_t GetPixelKey() const { return m_pixelKey; }
    bool SupportsShaderModel30() const { return m_shaderModel30; }
    IGraphEngine* GetEngine() const { return m_engine; }

    IGraphEngine* m_engine;
    bool m_shaderModel30;
    std::map<std::uint32_t, IVertexShader*> m_vertexShaders;
    std::map<std::uint32_t, IPixelShader*> m_pixelShaders;
    IVertexShader* m_vertexShader = nullptr;
    std::uint32_t m_vertexKey = 0;
    IPixelShader* m_pixelShader = nullptr;
    std::uint32_t m_pixelKey = 0;
    CSpecularTableTexture m_specularTable;
    float m_specularExponentScale = kSpecularExponentScale;
    CShaderManager* m_manager;
    CResourceManager* m_resources;
};

}  // namespace sealengine
