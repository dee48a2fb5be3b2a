#pragma once

#include <cstdint>
#include <map>

#include "graphics/shader_archive.h"
#include "platform/handles.h"

class IPixelShader;
class IVertexShader;

namespace graphengine {

class CGraphEngine;

// The built-in sprite shaders: reads the program's "SLK" 143 archive and
// picks, creates on first use and applies a vertex and a pixel program for
// each sprite from its draw flags (keys in sprite_shader_keys.h).
class CSpriteShader {
public:
    CSpriteShader() = default;
    ~CSpriteShader();
    CSpriteShader(const CSpriteShader&) = delete;
    CSpriteShader& operator=(const CSpriteShader&) = delete;

    // Starts afresh (every cached shader released) and loads the built-in
    // archive; false when the resource is missing or empty or does not load.
    bool Load(platform::InstanceHandle module, CGraphEngine* engine);
    void ReleaseAll();

    bool SelectVertexShader(bool transformed, bool clipped, int screenWidth, int screenHeight);
    bool SelectPixelShader(int drawType, bool textureAlpha, std::uint32_t multiplyColour,
                           std::uint32_t addColour, bool clipped, float clipLeft, float clipTop,
                           float clipRight, float clipBottom, float clipTextureWidth,
                           float clipTextureHeight);

    // What the caches hold, for the debug views and tests.
    bool HasVertexShader(std::uint32_t key) const { return m_vertexShaders.count(key) != 0; }
    bool HasPixelShader(std::uint32_t key) const { return m_pixelShaders.count(key) != 0; }
    std::size_t GetVertexShaderCount() const { return m_vertexShaders.size(); }
    std::size_t GetPixelShaderCount() const { return m_pixelShaders.size(); }

private:
    CGraphEngine* m_engine = nullptr;
    CShaderArchive m_archive;
    std::map<std::uint32_t, IVertexShader*> m_vertexShaders;
    std::map<std::uint32_t, IPixelShader*> m_pixelShaders;
};

}  // namespace graphengine
