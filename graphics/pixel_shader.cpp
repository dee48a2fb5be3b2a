#include "graphics/pixel_shader.h"

#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"

namespace graphengine {

CPixelShader::~CPixelShader() {
    Destroy();
}

bool CPixelShader::Create(const void* code, int length) {
    // The caller may hand in our own code (a restore), so copy it first.
    std::vector<std::uint8_t> bytes;
    if (code != nullptr && length > 0)
        bytes.assign(static_cast<const std::uint8_t*>(code), static_cast<const std::uint8_t*>(code) + length);
    Destroy();
    platform::gpu::IGpuDevice* device = m_engine->GetDevice();
    if (bytes.empty() || device == nullptr)
        return false;
    m_shader = device->CreatePixelShader(bytes.data(), bytes.size());
    if (!m_shader)
        return false;
    m_code = std::move(bytes);
    return true;
}

void CPixelShader::Destroy() {
    ReleaseDeviceObjects();
    m_code.clear();
}

bool CPixelShader::Apply() {
    if (!m_shader || !m_engine->GetStateCache().SetPixelShader(m_shader.get()))
        return false;
    m_constants.Clear();
    return true;
}

bool CPixelShader::ClearConstants() {
    m_constants.Clear();
    return true;
}

bool CPixelShader::Upload(int reg, const std::vector<float>& floats) {
    return m_constants.Upload(reg, floats, [this](int first, const float* data, int count) {
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        return device != nullptr && device->SetPixelShaderConstantF(first, data, count);
    });
}

bool CPixelShader::SetConstantFloat(int reg, float value) {
    return Upload(reg, CShaderConstantCache::Float(value));
}

bool CPixelShader::SetConstantVector(int reg, float x, float y, float z, float w) {
    return Upload(reg, CShaderConstantCache::Vector(x, y, z, w));
}

bool CPixelShader::SetConstantArray(int reg, const float* floats, int vectorCount) {
    if (floats == nullptr || vectorCount < 1)
        return false;
    return Upload(reg, std::vector<float>(floats, floats + static_cast<std::size_t>(vectorCount) * 4));
}

bool CPixelShader::SetConstantMatrix(int reg, const float* matrix) {
    return matrix != nullptr && Upload(reg, CShaderConstantCache::Matrices(matrix, 1));
}

void CPixelShader::OnIdle() {
    m_engine->GetPixelShaders().AddDropCandidate(this);
}

void CPixelShader::ReleaseDeviceObjects() {
    if (m_shader) {
        m_engine->GetStateCache().Forget(m_shader.get());
        m_shader.reset();
    }
    m_constants.Clear();
}

bool CPixelShader::RestoreDeviceObjects() {
    if (m_code.empty())
        return true;
    const std::vector<std::uint8_t> code = m_code;
    return Create(code.data(), static_cast<int>(code.size()));
}

}  // namespace graphengine
