#include "engine3d/drawing/shader_manager.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/shader_param.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

std::string HexKey(std::uint32_t key) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", key);
    return text;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

IVertexShader* NewShader(IGraphEngine* engine, IVertexShader*) {
    return engine->CreateVertexShader();
}
IPixelShader* NewShader(IGraphEngine* engine, IPixelShader*) {
    return engine->CreatePixelShader();
}

std::string MissingEntryMessage(std::uint32_t key, bool pixel) {
    return common::SJ(pixel ? "ピクセルシェーダ【 " : "頂点シェーダ【 ") + HexKey(key) +
           common::SJ(" 】の作成に失敗しました");
}

}  // namespace

CShaderManager::CShaderManager(IGraphEngine* engine, bool debug, const std::string& gameFolder,
                               SourceLookup sources)
    : m_engine(engine), m_gameFolder(gameFolder), m_sources(std::move(sources)) {
    static_cast<void>(debug);
}

CShaderManager::~CShaderManager() {
    Clear();
}

bool CShaderManager::ReportFailure(const std::string& message) {
    return ReportEngineError("%s", message.c_str());
}

bool CShaderManager::Load() {
    Clear();
    const std::string path = JoinPath(JoinPath(m_gameFolder, "Data"), "Shader.slk");
    // A folder of that name, like no file at all, leaves the archive closed.
    if (!filesystem::FileExists(path))
        return true;
    // A game that ships the file draws with it alone, even when it holds no
    // entries (every key then fails as missing).
    m_gameShaders = m_archive.LoadFile(path);
    return m_gameShaders;
}

void CShaderManager::Clear() {
    for (auto& [key, shader] : m_vertexShaders)
        shader->Release();
    for (auto& [key, shader] : m_pixelShaders)
        shader->Release();
    m_vertexShaders.clear();
    m_pixelShaders.clear();
    m_failed.clear();
    m_archive.Close();
    m_gameShaders = false;
}

template <class Shader>
Shader* CShaderManager::Get(std::uint32_t key, bool pixel, std::map<std::uint32_t, Shader*>& cache) {
    auto found = cache.find(key);
    if (found != cache.end()) {
        found->second->AddRef();
        return found->second;
    }
    auto failed = m_failed.find(key);
    if (failed != m_failed.end()) {
        if (!failed->second.empty())
            ReportFailure(failed->second);
        return nullptr;
    }
    std::optional<std::string> failure;
    Shader* shader = m_gameShaders ? FromArchive<Shader>(key, pixel, failure)
                         : FromSource<Shader>(key, pixel, failure);
    if (shader == nullptr) {
        if (failure) {
            m_failed[key] = *failure;
            if (!failure->empty())
                ReportFailure(*failure);
        }
        return nullptr;
    }
    shader->AddRef();  // the cache's reference
    cache[key] = shader;
    return shader;
}

template <class Shader>
Shader* CShaderManager::FromArchive(std::uint32_t key, bool pixel, std::optional<std::string>& failure) {
    std::vector<std::uint8_t> code;
    // An entry that cannot be read (a stored size of 0 among them) counts as
    // a missing one.
    if (!m_archive.Read(key, code)) {
        failure = MissingEntryMessage(key, pixel);
        return nullptr;
    }
    if (code.empty()) {
        failure = std::string();  // an entry read as no bytes fails silently
        return nullptr;
    }
    Shader* shader = m_engine != nullptr ? NewShader(m_engine, static_cast<Shader*>(nullptr)) : nullptr;
    if (shader == nullptr)
        return nullptr;  // no object made: asked again next time
    if (!shader->Create(code.data(), static_cast<int>(code.size()))) {
        shader->Release();
        // Byte code the device refuses: reported for pixel shaders only.
        failure = pixel ? common::SJ("ピクセルシェーダの作成に失敗しました") : std::string();
        return nullptr;
    }
    return shader;
}

template <class Shader>
Shader* CShaderManager::FromSource(std::uint32_t key, bool pixel, std::optional<std::string>& failure) {
    const ShaderSource* source = m_sources ? m_sources(key) : nullptr;
    if (source == nullptr || source->text == nullptr) {
        // No program serves the key, as an archive without its entry.
        failure = MissingEntryMessage(key, pixel);
        return nullptr;
    }
    const std::string text = shaderkey::Prelude(key) + source->text;
    Shader* shader = m_engine != nullptr ? NewShader(m_engine, static_cast<Shader*>(nullptr)) : nullptr;
    if (shader == nullptr)
        return nullptr;  // no object made: asked again next time
    if (!shader->Create(text.data(), static_cast<int>(text.size()))) {
        // Our file and key, and what the driver said.
        const std::string name = std::string(source->fileName) + " " + HexKey(key);
        const std::string log = shader->GetCreateLog();
        shader->Release();
        failure = common::SJ(pixel ? "ピクセルシェーダファイル【 " : "頂点シェーダファイル【 ") + name +
                  common::SJ(" 】\nのコンパイルに失敗しました\n") + log;
        return nullptr;
    }
    return shader;
}

IVertexShader* CShaderManager::GetVertexShader(std::uint32_t key) {
    return Get(key, false, m_vertexShaders);
}

IPixelShader* CShaderManager::GetPixelShader(std::uint32_t key) {
    return Get(key, true, m_pixelShaders);
}

}  // namespace sealengine
