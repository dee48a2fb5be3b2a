/*
 * Turns a sprite's draw flags into a numeric key, binds the shader stored under that key and
 * uploads the constants it needs. Load has to succeed first: it fills the archive and sets the
 * engine pointer, and while that pointer is null both Select methods return false. Each Select
 * method gets its shader through CachedShader, which goes to the archive only on a cache miss,
 * then applies it before setting constants. The two maps own a reference to each shader they hold
 * until ReleaseAll gives it back.
 */
#include "graphics/sprite_shader.h"

#include <vector>

#include "graphics/builtin_resources.h"
#include "graphics/graph_engine.h"
#include "graphics/sprite_shader_keys.h"

namespace graphengine {

namespace {

// The shader of a key from the cache, or read from the archive, created and
// cached; null on any failure.
template <class Shader, class MakeShader>
Shader* CachedShader(std::map<std::uint32_t, Shader*>& cache, CShaderArchive& archive, std::uint32_t key,
                     MakeShader make) {
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    std::vector<std::uint8_t> code;
    if (!archive.Read(key, code))
        return nullptr;
    Shader* shader = make();
    if (shader == nullptr)
        return nullptr;
    // A shader that fails here is not in the cache yet, so ReleaseAll would never reach it and it
    // has to be released on the spot.
    if (!shader->Create(code.data(), static_cast<int>(code.size()))) {
        shader->Release();
        return nullptr;
    }
    // Only successes are stored, so a key that failed is read and created again on its next use.
    cache.emplace(key, shader);
    return shader;
}

float ByteOf(std::uint32_t colour, int shift) {
    return static_cast<float>((colour >> shift) & 0xFF);
}

}  // namespace

CSpriteShader::~CSpriteShader() {
    ReleaseAll();
}

void CSpriteShader::ReleaseAll() {
    for (auto& [key, shader] : m_pixelShaders)
        shader->Release();
    for (auto& [key, shader] : m_vertexShaders)
        shader->Release();
    m_pixelShaders.clear();
    m_vertexShaders.clear();
    m_archive.LoadMemory(nullptr, 0);
    // With the engine gone, both Select methods refuse until a later Load succeeds.
    m_engine = nullptr;
}

bool CSpriteShader::Load(platform::InstanceHandle module, CGraphEngine* engine) {
    ReleaseAll();
    std::span<const std::uint8_t> resource =
        FindBuiltinResource(module, kSpriteShaderResourceType, kSpriteShaderResourceId);
    if (resource.empty() || !m_archive.LoadMemory(resource.data(), resource.size()))
        return false;
    // Set last, so a failed Load leaves the pointer null as ReleaseAll left it.
    m_engine = engine;
    return true;
}

bool CSpriteShader::SelectVertexShader(bool transformed, bool clipped, int screenWidth, int screenHeight) {
    if (m_engine == nullptr)
        return false;
    // A transformed and clipped sprite gets 128 + 2 + 1 = 131.
    const std::uint32_t key = kSpriteVertexKeyBase + (clipped ? kSpriteVertexClipped : 0) +
                              (transformed ? kSpriteVertexTransformed : 0);
    IVertexShader* shader =
        CachedShader(m_vertexShaders, m_archive, key, [this] { return m_engine->CreateVertexShader(); });
    if (shader == nullptr || !shader->Apply())
        return false;
    if (!clipped)
        return true;
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    // Used as scale and offset, 640 x 480 gives (320, -240, 320, 240): x from -1 to 1 becomes 0 to
    // 640, and y from 1 to -1 becomes 0 to 480.
    return shader->SetConstantVector(0, w * 0.5f, h * -0.5f, w * 0.5f, h * 0.5f);
}

bool CSpriteShader::SelectPixelShader(int drawType, bool textureAlpha, std::uint32_t multiplyColour,
                                      std::uint32_t addColour, bool clipped, float clipLeft, float clipTop,
                                      float clipRight, float clipBottom, float clipTextureWidth,
                                      float clipTextureHeight) {
    if (m_engine == nullptr)
        return false;
    // The colour bytes and the top byte are tested apart: 0x80FFFFFF is translucent but not
    // tinted, and 0xFFFFFFFF is neither.
    const bool tinted = (multiplyColour & 0x00FFFFFFu) != 0x00FFFFFFu;
    const bool translucent = (multiplyColour >> 24) != 0xFFu;
    const bool added = (addColour & 0x00FFFFFFu) != 0;
    // Draw type 1 with texture alpha and multiply colour 0x80FF0000 gives 1 + 4 + 8 + 32 = 45. The
    // draw type must stay within 0 to 3, or it would spill into the flag bits.
    const std::uint32_t key =
        static_cast<std::uint32_t>(drawType) + (translucent ? kSpritePixelTranslucent : 0) +
        (textureAlpha ? kSpritePixelTextureAlpha : 0) + (added ? kSpritePixelAdded : 0) +
        (tinted ? kSpritePixelTinted : 0) + (clipped ? kSpritePixelClipped : 0);
    IPixelShader* shader =
        CachedShader(m_pixelShaders, m_archive, key, [this] { return m_engine->CreatePixelShader(); });
    if (shader == nullptr || !shader->Apply())
        return false;
    bool ok = true;
    if (tinted || translucent) {
        const float scale = 1.0f / 255.0f;
        // The call stands before "&& ok" so that it still runs when an earlier constant has
        // failed. 0x80FF0000 is sent as red 1, green 0, blue 0, alpha 0.502.
        ok = shader->SetConstantVector(0, ByteOf(multiplyColour, 16) * scale,
                                       ByteOf(multiplyColour, 8) * scale, ByteOf(multiplyColour, 0) * scale,
                                       ByteOf(multiplyColour, 24) * scale) &&
             ok;
    }
    if (added)
        ok = shader->SetConstantVector(1, ByteOf(addColour, 16) / 255.0f, ByteOf(addColour, 8) / 255.0f,
                                       ByteOf(addColour, 0) / 255.0f, 0.0f) &&
             ok;
    if (clipped) {
        ok = shader->SetConstantVector(2, clipLeft, clipTop, clipRight, clipBottom) && ok;
        // Sent as reciprocals, 256 becoming 0.00390625, so both texture sizes must be nonzero when
        // clipped is set.
        ok =
            shader->SetConstantVector(3, 1.0f / clipTextureWidth, 1.0f / clipTextureHeight, 0.0f, 0.0f) && ok;
    }
    return ok;
}

}  // namespace graphengine
