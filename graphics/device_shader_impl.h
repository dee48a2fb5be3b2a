/*
 * Keeps a shader's byte code so that the device object can be dropped and made again, and binds it
 * through the engine's state cache. Create builds the device shader and stores the code, Apply
 * binds it and End unbinds it. The SetConstant methods turn their values into float lists for
 * Upload, which sends them to the device by way of m_constants. ReleaseDeviceObjects leaves the
 * code in place for RestoreDeviceObjects to feed back to Create.
 */
#pragma once

// The members of CDeviceShader; included by the two shader kinds' sources,
// which instantiate them.
#include "graphics/device_shader.h"
#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"

namespace graphengine {

// A failed Create leaves neither shader nor code, since the old ones are gone before the new one
// is tried. The log is filled only when the device refuses the code; empty code or a missing
// device leaves it empty.
template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::Create(const void* code, int length) {
    // The caller may hand in our own code (a restore), so copy it first.
    std::vector<std::uint8_t> bytes;
    if (code != nullptr && length > 0)
        bytes.assign(static_cast<const std::uint8_t*>(code), static_cast<const std::uint8_t*>(code) + length);
    Destroy();
    m_createLog.clear();
    platform::gpu::IGpuDevice* device = this->m_engine->GetDevice();
    if (bytes.empty() || device == nullptr)
        return false;
    m_shader = IsPixel ? device->CreatePixelShader(bytes.data(), bytes.size())
                       : device->CreateVertexShader(bytes.data(), bytes.size());
    if (!m_shader) {
        m_createLog = device->GetShaderLog();
        return false;
    }
    // Stored only once the device has accepted it, so a restore has no refused code to retry.
    m_code = std::move(bytes);
    return true;
}

template <class Interface, class Derived, bool IsPixel>
void CDeviceShader<Interface, Derived, IsPixel>::Destroy() {
    ReleaseDeviceObjects();
    m_code.clear();
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::Apply() {
    if (!m_shader)
        return false;
    CGraphEngine::CImpl& cache = this->m_engine->GetStateCache();
    if (!(IsPixel ? cache.SetPixelShader(m_shader.get()) : cache.SetVertexShader(m_shader.get())))
        return false;
    // Forgets the values sent before this bind, so that constants set from now on are uploaded
    // again.
    m_constants.Clear();
    return true;
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::End() {
    m_constants.Clear();
    CGraphEngine::CImpl& cache = this->m_engine->GetStateCache();
    // Unbinds only if this shader is still the bound one. If another has been applied since, that
    // one stays and the call still succeeds.
    if (!m_shader || (IsPixel ? cache.GetPixelShader() : cache.GetVertexShader()) != m_shader.get())
        return true;
    return IsPixel ? cache.SetPixelShader(nullptr) : cache.SetVertexShader(nullptr);
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::ClearConstants() {
    m_constants.Clear();
    return true;
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::Upload(int reg, const std::vector<float>& floats) {
    // The device is looked up inside the callback, so it matters only when the cache has something
    // to send; its absence then counts as a failed upload.
    return m_constants.Upload(reg, floats, [this](int first, const float* data, int count) {
        platform::gpu::IGpuDevice* device = this->m_engine->GetDevice();
        if (device == nullptr)
            return false;
        return IsPixel ? device->SetPixelShaderConstantF(first, data, count)
                       : device->SetVertexShaderConstantF(first, data, count);
    });
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::SetConstantFloat(int reg, float value) {
    return Upload(reg, CShaderConstantCache::Float(value));
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::SetConstantVector(int reg, float x, float y, float z,
                                                                   float w) {
    return Upload(reg, CShaderConstantCache::Vector(x, y, z, w));
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::SetConstantArray(int reg, const float* floats,
                                                                  int vectorCount) {
    if (floats == nullptr || vectorCount < 1)
        return false;
    // A vector is four floats, so a vectorCount of 3 reads 12 floats from the caller's array. The
    // cast makes the product in std::size_t rather than int.
    return Upload(reg, std::vector<float>(floats, floats + static_cast<std::size_t>(vectorCount) * 4));
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::SetConstantMatrix(int reg, const float* matrix) {
    return matrix != nullptr && Upload(reg, CShaderConstantCache::Matrices(matrix, 1));
}

template <class Interface, class Derived, bool IsPixel>
void CDeviceShader<Interface, Derived, IsPixel>::OnIdle() {
    // Only the branch for this stage is compiled, so Derived has to suit just its own registry.
    if constexpr (IsPixel)
        this->m_engine->GetPixelShaders().AddDropCandidate(static_cast<Derived*>(this));
    else
        this->m_engine->GetVertexShaders().AddDropCandidate(static_cast<Derived*>(this));
}

template <class Interface, class Derived, bool IsPixel>
void CDeviceShader<Interface, Derived, IsPixel>::ReleaseDeviceObjects() {
    if (m_shader) {
        // The cache must drop the pointer before the shader is freed. A stale one could equal the
        // address of a newer shader, and End would then take that shader for the bound one.
        this->m_engine->GetStateCache().Forget(m_shader.get());
        m_shader.reset();
    }
    m_constants.Clear();
}

template <class Interface, class Derived, bool IsPixel>
bool CDeviceShader<Interface, Derived, IsPixel>::RestoreDeviceObjects() {
    // Without stored code there is nothing to rebuild, which counts as success.
    if (m_code.empty())
        return true;
    const std::vector<std::uint8_t> code = m_code;
    return Create(code.data(), static_cast<int>(code.size()));
}

}  // namespace graphengine
