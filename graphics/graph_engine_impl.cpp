/*
 * Filters device state changes through cached copies. A setter fails without a device, returns
 * true at once when the cached value already matches, and otherwise calls the device and records
 * the value only once the device accepts it, so a refused change is tried again next time.
 * Bindings are cached as plain pointers, so an object has to go through Forget before it dies.
 * ResetStates unbinds what the cache knows as bound and empties the state maps; ReleaseDevice does
 * that first and then lets go of declarations and device.
 */
#include "graphics/graph_engine_impl.h"

#include "graphics/vertex_element_kinds.h"

namespace graphengine {

using namespace platform::gpu;

// The device is still called here if ReleaseDevice has not run before, so it has to outlive this
// object or be released earlier.
CGraphEngine::CImpl::~CImpl() {
    ReleaseDevice();
}

bool CGraphEngine::CImpl::SetRenderState(RenderState state, std::uint32_t value) {
    if (m_device == nullptr)
        return false;
    // A state without an entry has an unknown device value, so its first setting is sent whatever
    // the value. Setting 1, 1, 0 on an empty map makes two device calls: the second 1 is answered
    // from the map.
    auto found = m_renderStates.find(static_cast<int>(state));
    if (found != m_renderStates.end() && found->second == value)
        return true;
    if (!m_device->SetRenderState(state, value))
        return false;
    m_renderStates[static_cast<int>(state)] = value;
    return true;
}

bool CGraphEngine::CImpl::SetSamplerState(int sampler, SamplerState state, std::uint32_t value) {
    if (m_device == nullptr)
        return false;
    // Indexing creates an empty inner map for a sampler seen for the first time. If the device
    // then refuses the value, the map stays empty, which still means that nothing is known.
    auto& states = m_samplerStates[sampler];
    auto found = states.find(static_cast<int>(state));
    if (found != states.end() && found->second == value)
        return true;
    if (!m_device->SetSamplerState(sampler, state, value))
        return false;
    states[static_cast<int>(state)] = value;
    return true;
}

bool CGraphEngine::CImpl::SetTextureStageState(int stage, StageState state, std::uint32_t value) {
    if (m_device == nullptr)
        return false;
    // The same state has a separate value in each stage, hence one map per stage.
    auto& states = m_stageStates[stage];
    auto found = states.find(static_cast<int>(state));
    if (found != states.end() && found->second == value)
        return true;
    if (!m_device->SetTextureStageState(stage, state, value))
        return false;
    states[static_cast<int>(state)] = value;
    return true;
}

bool CGraphEngine::CImpl::SetTexture(int stage, IGpuTexture* texture) {
    if (m_device == nullptr)
        return false;
    auto found = m_textures.find(stage);
    // A stage never bound is known to be empty.
    if ((found == m_textures.end() && texture == nullptr) ||
        (found != m_textures.end() && found->second == texture))
        return true;
    if (!m_device->SetTexture(stage, texture))
        return false;
    m_textures[stage] = texture;
    return true;
}

// Answers from the cache alone, without asking the device, and adds no entry for an unknown stage.
IGpuTexture* CGraphEngine::CImpl::GetTexture(int stage) const {
    auto found = m_textures.find(stage);
    return found != m_textures.end() ? found->second : nullptr;
}

std::shared_ptr<IGpuVertexDeclaration> CGraphEngine::CImpl::GetVertexDeclaration(
    const std::vector<std::uint32_t>& kinds, std::uint32_t& stride) {
    // The stride is written before any check, so the caller receives it even when the result is
    // null.
    stride = StrideOfKinds(kinds);
    if (stride == 0 || m_device == nullptr)
        return nullptr;
    auto found = m_declarations.find(kinds);
    if (found != m_declarations.end())
        return found->second;
    std::shared_ptr<IGpuVertexDeclaration> declaration =
        m_device->CreateVertexDeclaration(ElementsOfKinds(kinds));
    // A failure is not stored, so the next request for the same kinds asks the device again.
    if (!declaration)
        return nullptr;
    // The map keeps one reference and the caller gets another; DropUnusedDeclarations relies on
    // this count.
    m_declarations.emplace(kinds, declaration);
    return declaration;
}

void CGraphEngine::CImpl::DropUnusedDeclarations() {
    for (auto it = m_declarations.begin(); it != m_declarations.end();) {
        // A count of 1 means that only the map still holds the declaration. It may nevertheless be
        // the one currently bound, so Forget has to run while the pointer is valid, before erase
        // destroys the object.
        if (it->second.use_count() == 1) {
            Forget(it->second.get());
            it = m_declarations.erase(it);
        } else {
            ++it;
        }
    }
}

bool CGraphEngine::CImpl::SetVertexDeclaration(IGpuVertexDeclaration* declaration) {
    if (m_device == nullptr)
        return false;
    // Declaration and FVF replace each other, so each setter clears the other's cached value
    // before comparing its own. Take SetFvf(2), SetVertexDeclaration(d), SetFvf(2): without this
    // line the last call would find 2 in the cache and be skipped, leaving d in force.
    m_fvf = 0;
    if (m_declaration == declaration)
        return true;
    if (!m_device->SetVertexDeclaration(declaration))
        return false;
    m_declaration = declaration;
    return true;
}

bool CGraphEngine::CImpl::SetFvf(std::uint32_t fvf) {
    if (m_device == nullptr)
        return false;
    m_declaration = nullptr;
    if (m_fvf == fvf)
        return true;
    if (!m_device->SetFvf(fvf))
        return false;
    m_fvf = fvf;
    return true;
}

bool CGraphEngine::CImpl::SetStreamSource(IGpuVertexBuffer* buffer, std::uint32_t stride) {
    if (m_device == nullptr)
        return false;
    // Both parts have to match: the same buffer with another stride is a different binding and is
    // sent again.
    if (m_stream == buffer && m_stride == stride)
        return true;
    if (!m_device->SetStreamSource(buffer, stride))
        return false;
    m_stream = buffer;
    m_stride = stride;
    return true;
}

bool CGraphEngine::CImpl::SetIndices(IGpuIndexBuffer* buffer) {
    if (m_device == nullptr)
        return false;
    if (m_indices == buffer)
        return true;
    if (!m_device->SetIndices(buffer))
        return false;
    m_indices = buffer;
    return true;
}

bool CGraphEngine::CImpl::SetVertexShader(IGpuShader* shader) {
    if (m_device == nullptr)
        return false;
    if (m_vertexShader == shader)
        return true;
    if (!m_device->SetVertexShader(shader))
        return false;
    m_vertexShader = shader;
    return true;
}

bool CGraphEngine::CImpl::SetPixelShader(IGpuShader* shader) {
    if (m_device == nullptr)
        return false;
    if (m_pixelShader == shader)
        return true;
    if (!m_device->SetPixelShader(shader))
        return false;
    m_pixelShader = shader;
    return true;
}

// Clears cached pointers without calling the device. A later object may be allocated at the same
// address, and a stale pointer would then compare equal and suppress a bind that is needed.
void CGraphEngine::CImpl::Forget(const void* object) {
    if (object == nullptr)
        return;
    if (m_stream == object) {
        m_stream = nullptr;
        m_stride = 0;
    }
    if (m_indices == object)
        m_indices = nullptr;
    if (m_declaration == object)
        m_declaration = nullptr;
    if (m_vertexShader == object)
        m_vertexShader = nullptr;
    if (m_pixelShader == object)
        m_pixelShader = nullptr;
    // The search covers all stages, since one texture can be bound to several at once.
    for (auto& [stage, texture] : m_textures)
        if (texture == object)
            texture = nullptr;
}

void CGraphEngine::CImpl::ResetStates() {
    m_declaration = nullptr;
    m_fvf = 0;
    if (m_stream != nullptr) {
        if (m_device != nullptr)
            m_device->SetStreamSource(nullptr, 0);
        m_stream = nullptr;
        m_stride = 0;
    }
    if (m_indices != nullptr) {
        if (m_device != nullptr)
            m_device->SetIndices(nullptr);
        m_indices = nullptr;
    }
    if (m_device != nullptr) {
        // These defaults go through the setters, so values the cache already holds are not sent
        // twice. They have to come before the maps are cleared below.
        SetRenderState(RenderState::kAlphaBlendEnable, 0);
        SetRenderState(RenderState::kSrcBlend, static_cast<std::uint32_t>(Blend::kOne));
        SetRenderState(RenderState::kDestBlend, static_cast<std::uint32_t>(Blend::kZero));
        for (int stage = 0; stage < 3; ++stage) {
            SetTextureStageState(stage, StageState::kColorOp, static_cast<std::uint32_t>(StageOp::kDisable));
            SetTextureStageState(stage, StageState::kColorArg1, kArgTexture);
            SetTextureStageState(stage, StageState::kColorArg2, kArgCurrent);
        }
        for (int stage = 0; stage < 3; ++stage) {
            SetTextureStageState(stage, StageState::kAlphaOp, static_cast<std::uint32_t>(StageOp::kDisable));
            SetTextureStageState(stage, StageState::kAlphaArg1, kArgTexture);
            SetTextureStageState(stage, StageState::kAlphaArg2, kArgCurrent);
        }
        SetRenderState(RenderState::kTextureFactor, 0xFFFFFFFFu);
    }
    // Unbinding comes before m_textures.clear(), because a stage without an entry counts as empty
    // and a later null for it would be skipped.
    for (int stage = 0; stage < 8; ++stage)
        if (GetTexture(stage) != nullptr)
            SetTexture(stage, nullptr);
    if (m_device != nullptr) {
        SetSamplerState(0, SamplerState::kAddressU, static_cast<std::uint32_t>(Address::kClamp));
        SetSamplerState(0, SamplerState::kAddressV, static_cast<std::uint32_t>(Address::kClamp));
    }
    if (m_pixelShader != nullptr)
        SetPixelShader(nullptr);
    if (m_vertexShader != nullptr)
        SetVertexShader(nullptr);
    // Without a device the two setters above fail and leave their pointers set, so they are
    // cleared here as well.
    m_pixelShader = nullptr;
    m_vertexShader = nullptr;
    m_textures.clear();
    // With the maps empty, the next setting of any state reaches the device, even one that repeats
    // a default sent above.
    m_stageStates.clear();
    m_samplerStates.clear();
    m_renderStates.clear();
    if (m_device != nullptr) {
        // Sent past the cache, which stays empty.
        m_device->SetRenderState(RenderState::kZEnable, 0);
        m_device->SetRenderState(RenderState::kZWriteEnable, 0);
    }
}

void CGraphEngine::CImpl::ReleaseDevice() {
    // Unbinding needs the device, so it runs before m_device is cleared. It also drops the cached
    // declaration pointer before the map releases its references. A second call finds no device
    // and only clears members.
    ResetStates();
    m_declarations.clear();
    m_device = nullptr;
}

}  // namespace graphengine
