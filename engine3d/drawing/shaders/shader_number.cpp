/*
 * Converts filter shader file names to packed pixel keys and back through one table filled in the
 * constructor. The forward lookup uses the map's order, while the reverse one walks the entries
 * until a number matches.
 */
#include "engine3d/drawing/shaders/shader_number.h"

namespace sealengine {

CShaderNumber::CShaderNumber()
    : m_numbers{{"ps_brightness.fx", 1},  {"ps_pcf3x3.fx", 2},      {"ps_shadeoff3.fx", 3},
                {"ps_shadeoff5.fx", 4},   {"ps_shadeoff7.fx", 5},   {"ps_shadeoff9.fx", 6},
                {"ps_shadeoff11.fx", 7},  {"ps_shadeoff.fx", 8},    {"ps_ssao.fx", 9},
                {"ps_dof.fx", 10},        {"ps_shadeoff3w.fx", 11}, {"ps_shadeoff5w.fx", 12},
                {"ps_shadeoff11w.fx", 13}, {"ps_shadeoff15w.fx", 14}, {"ps_shadeoff5g.fx", 15}} {}

std::uint32_t CShaderNumber::GetKey(const std::string& name, int shaderModel) const {
    auto found = m_numbers.find(name);
    if (found == m_numbers.end())
        return 0;
    // ps_dof.fx has number 10, so model 30 gives 10 × 16 + 8 + 5 = 173 and any other model gives
    // 165.
    return static_cast<std::uint32_t>(found->second) * 16 + (shaderModel == 30 ? 8 : 0) + 5;
}

std::string CShaderNumber::GetName(std::uint32_t key) const {
    // A filter key is a pixel key of kind 1 with nothing above the number.
    if ((key & 0x7) != 5 || (key >> 8) != 0)
        return {};
    // The shift drops the shader model bit, so 173 and 165 both yield 10 and the same name.
    const int number = static_cast<int>(key >> 4);
    for (const auto& [name, n] : m_numbers)
        if (n == number)
            return name;
    return {};
}

}  // namespace sealengine
