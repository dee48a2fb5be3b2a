/*
 * Keeps track of the vertex and pixel shader in use and switches between them by key. A selection
 * goes from the current shader to the own map and then to the manager, and whatever the manager
 * hands out stays in the map until Reset releases it. Both kinds share one template, so they
 * follow the same steps.
 */
#include "engine3d/drawing/shader.h"

#include <cstdio>
#include <string>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/shader_manager.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

// The unnamed pointer is a tag: its type picks the overload, which lets Select call the right
// manager method for its Shader type.
IVertexShader* FromManager(CShaderManager* manager, std::uint32_t key, IVertexShader*) {
    return manager->GetVertexShader(key);
}
IPixelShader* FromManager(CShaderManager* manager, std::uint32_t key, IPixelShader*) {
    return manager->GetPixelShader(key);
}

// The shared steps of selecting a vertex or a pixel shader.
template <class Shader>
bool Select(std::uint32_t key, CShaderManager* manager, std::map<std::uint32_t, Shader*>& own,
            Shader*& current, std::uint32_t& currentKey) {
    // The pointer is tested as well as the key, since a key of 0 also stands for no current
    // shader.
    if (current != nullptr && key == currentKey)
        return true;
    // Forgotten before the attempt, so any failure below leaves no current shader, and the next
    // request for the old key applies it again.
    current = nullptr;
    currentKey = 0;
    Shader* shader = nullptr;
    auto found = own.find(key);
    if (found != own.end()) {
        shader = found->second;
    } else {
        shader = manager != nullptr ? FromManager(manager, key, static_cast<Shader*>(nullptr)) : nullptr;
        if (shader == nullptr)
            return false;
        // Stored before Apply, so a shader that fails to apply is still released by Reset, and a
        // later request tries it again without asking the manager.
        own[key] = shader;  // the reference the manager gave us
    }
    if (!shader->Apply()) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%08x", key);
        return ReportEngineError("%s%s%s", common::SJ("シェーダ【 ").c_str(), name,
                                 common::SJ(" 】\nの開始に失敗しました").c_str());
    }
    current = shader;
    currentKey = key;
    return true;
}

}  // namespace

CShader::CShader(IGraphEngine* engine, CShaderManager* manager, CResourceManager* resources)
    : m_engine(engine),
      m_shaderModel30(engine != nullptr && engine->SupportsShaderModel30()),
      m_manager(manager),
      m_resources(resources) {}

CShader::~CShader() {
    Reset();
}

void CShader::Reset() {
    m_specularTable.Release();
    End();
    // Cleared by hand as well, because End returns early when a shader refuses, and the releases
    // below must not leave these pointers behind.
    m_pixelShader = nullptr;
    m_vertexShader = nullptr;
    m_pixelKey = m_vertexKey = 0;
    for (auto& [key, shader] : m_vertexShaders)
        shader->Release();
    for (auto& [key, shader] : m_pixelShaders)
        shader->Release();
    m_vertexShaders.clear();
    m_pixelShaders.clear();
}

bool CShader::CreateSpecularTable() {
    return m_resources != nullptr && m_engine != nullptr &&
           m_specularTable.Create(m_resources, m_specularExponentScale, m_engine);
}

bool CShader::SelectVertexShader(std::uint32_t key) {
    return Select(key, m_manager, m_vertexShaders, m_vertexShader, m_vertexKey);
}

bool CShader::SelectPixelShader(std::uint32_t key) {
    return Select(key, m_manager, m_pixelShaders, m_pixelShader, m_pixelKey);
}

bool CShader::End() {
    // A pixel shader that refuses to end stays current, and the vertex shader is then left
    // untouched, so a repeated call starts at the same point.
    if (m_pixelShader != nullptr) {
        if (!m_pixelShader->End())
            return false;
        m_pixelShader = nullptr;
        m_pixelKey = 0;
    }
    if (m_vertexShader != nullptr) {
        if (!m_vertexShader->End())
            return false;
        m_vertexShader = nullptr;
        m_vertexKey = 0;
    }
    return true;
}

}  // namespace sealengine
