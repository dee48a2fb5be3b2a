#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine3d/shaders/shader_source.h"
#include "graphics/shader_archive.h"

class IGraphEngine;
class IPixelShader;
class IVertexShader;

namespace sealengine {

// Turns shader keys into device shaders, one for the whole 3D component.
// Every program is ours: a key's text is its prelude (the options as
// constants) followed by our GLSL source, compiled by the driver at the key's
// first request and cached. The game's "Data\Shader.slk" is still opened and
// checked by Load; its entries (another device's byte code) are never used.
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
    // of that name exists. False only when that file is no shader archive.
    bool Load();
    // Releases every cached shader and closes the archive.
    void Clear();

    // The shader of the key with one reference for the caller, or null (the
    // failure reported; a key that failed fails again, reported again,
    // without being compiled again).
    IVertexShader* GetVertexShader(std::uint32_t key);
    IPixelShader* GetPixelShader(std::uint32_t key);

    // Reports the message of a key that failed (once per request).
    static bool ReportFailure(const std::string& message);

private:
    template <class Shader>
    Shader* Get(std::uint32_t key, bool pixel, std::map<std::uint32_t, Shader*>& cache);

    IGraphEngine* m_engine;
    std::string m_gameFolder;
    SourceLookup m_sources;
    graphengine::CShaderArchive m_archive;
    std::map<std::uint32_t, IVertexShader*> m_vertexShaders;
    std::map<std::uint32_t, IPixelShader*> m_pixelShaders;
    // Keys whose program is missing or did not compile, with their message.
    std::map<std::uint32_t, std::string> m_failed;
};

}  // namespace sealengine
