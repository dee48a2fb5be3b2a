#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine3d/drawing/shaders/shader_source.h"
#include "graphics/shader_archive.h"

class IGraphEngine;
class IPixelShader;
class IVertexShader;

namespace sealengine {

// Turns shader keys into device shaders, one for the whole 3D component.
// A game that ships "Data\Shader.slk" draws with its own shaders: each key's
// entry is shader byte code, handed to the device at the key's first request
// and cached. A game folder without that file draws with ours: a key's text
// is its prelude (the options as constants) followed by our GLSL source,
// compiled by the driver at the key's first request and cached.
class CShaderManager {
public:
    // The source of a key (null: the key has no program).
    using SourceLookup = std::function<const ShaderSource*(std::uint32_t key)>;

    // The debug flag chose a development compiler once; every program is
    // built from our sources whatever it says. The game folder is where
    // "Data\Shader.slk" lies.
    CShaderManager(IGraphEngine* engine, bool debug, const std::string& gameFolder,
                   SourceLookup sources = FindShaderSource);
    virtual ~CShaderManager();
    CShaderManager(const CShaderManager&) = delete;
    CShaderManager& operator=(const CShaderManager&) = delete;

    // Empties the caches, then opens the archive when a file (not a folder)
    // of that name exists; without one, our programs serve every key. False
    // only when that file is no shader archive.
    bool Load();
    // Releases every cached shader and closes the archive.
    void Clear();

    // The shader of the key with one reference for the caller, or null (the
    // failure reported; a key that failed fails again, reported again,
    // without being read or compiled again).
    IVertexShader* GetVertexShader(std::uint32_t key);
    IPixelShader* GetPixelShader(std::uint32_t key);

    // Reports the message of a key that failed (once per request).
    static bool ReportFailure(const std::string& message);

private:
    template <class Shader>
    Shader* Get(std::uint32_t key, bool pixel, std::map<std::uint32_t, Shader*>& cache);
    // The key's shader made from its archive entry, or from our source. On
    // null, `failure` holds the message the key fails with from now on
    // (empty: silently), or nothing when the engine made no shader object.
    template <class Shader>
    Shader* FromArchive(std::uint32_t key, bool pixel, std::optional<std::string>& failure);
    template <class Shader>
    Shader* FromSource(std::uint32_t key, bool pixel, std::optional<std::string>& failure);

    IGraphEngine* m_engine;
    std::string m_gameFolder;
    SourceLookup m_sources;
    graphengine::CShaderArchive m_archive;
    // Whether "Data\Shader.slk" was loaded: its entries serve every key.
    bool m_gameShaders = false;
    std::map<std::uint32_t, IVertexShader*> m_vertexShaders;
    std::map<std::uint32_t, IPixelShader*> m_pixelShaders;
    // Keys that failed, with their message (empty: failed silently).
    std::map<std::uint32_t, std::string> m_failed;
};

}  // namespace sealengine
