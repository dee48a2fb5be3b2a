#pragma once

#include <map>
#include <vector>

namespace graphengine {

// What a shader last uploaded at each first register, so that an upload of
// the same floats to the same register costs no device call. Emptied by the
// shader's Apply, ClearConstants and Destroy.
class CShaderConstantCache {
public:
    // send(first register, floats, register count) → bool is the device
    // upload; a failure leaves the cache as it was.
    template <class Send>
    bool Upload(int firstRegister, const std::vector<float>& floats, Send send) {
        auto found = m_values.find(firstRegister);
        if (found != m_values.end() && found->second == floats)
            return true;
        if (!send(firstRegister, floats.data(), static_cast<int>(floats.size() / 4)))
            return false;
        m_values[firstRegister] = floats;
        return true;
    }
    void Clear() { m_values.clear(); }

    // The constant setters' float blocks.
    static std::vector<float> Float(float value) { return {value, 0.0f, 0.0f, 0.0f}; }
    static std::vector<float> Vector(float x, float y, float z, float w) { return {x, y, z, w}; }
    // Row-major 4 × 4 matrices, transposed: one column a register.
    static std::vector<float> Matrices(const float* matrices, int count) {
        std::vector<float> out(static_cast<std::size_t>(count) * 16);
        for (int m = 0; m < count; ++m)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    out[m * 16 + c * 4 + r] = matrices[m * 16 + r * 4 + c];
        return out;
    }

private:
    std::map<int, std::vector<float>> m_values;
};

}  // namespace graphengine
