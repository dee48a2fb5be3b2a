#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace sealengine {

// The filter shaders of the post effects by file name: number n (1-15) has
// the pixel key n × 16 + 8 (shader model 3.0) + 5.
class CShaderNumber {
public:
    CShaderNumber();
    virtual ~CShaderNumber() = default;

    // 0 when the name is not in the table. shaderModel 30 sets the 3.0 bit.
    std::uint32_t GetKey(const std::string& name, int shaderModel) const;
    // Empty when the key is no filter key or its number is not in the table.
    std::string GetName(std::uint32_t key) const;

private:
    std::map<std::string, int> m_numbers;
};

}  // namespace sealengine
