/*
 * Picks the built-in GLSL text for a shader key. Filter keys are first turned into a file name by
 * CShaderNumber and then into a program, shadow keys are compared whole, and material keys are
 * told apart by their low three bits. The sources are function-local statics built on first use,
 * so callers get pointers they must not free. Variants of one template differ only in the constant
 * definitions put before the shared text.
 */
#include "engine3d/drawing/shaders/shader_source.h"

#include <string>

#include "engine3d/drawing/shaders/shader_number.h"

// The texts of the .glsl files beside this one, generated at configure time.
namespace sealengine::shadertext {
extern const char* const material_vs;
extern const char* const material_ps;
extern const char* const filter_blur_ps;
extern const char* const filter_dof_ps;
extern const char* const filter_ssao_ps;
extern const char* const shadow_vs;
extern const char* const shadow_ps;
}  // namespace sealengine::shadertext

namespace sealengine {

namespace {

// A blur program of the family: its tap count and weighting, then the
// template.
struct BlurSource {
    // Must stay declared before source: members are initialised in declaration order, and source
    // keeps a pointer into this string. A copy would still point at the original's text.
    std::string text;
    ShaderSource source;
    BlurSource(const char* name, int taps, bool gaussian)
        : text("const int kTaps = " + std::to_string(taps) + ";\nconst int kGaussian = " +
               std::to_string(gaussian ? 1 : 0) + ";\n" + shadertext::filter_blur_ps),
          source{name, text.c_str()} {}
};

// The filter program named by a filter key's file name (null: none of ours).
const ShaderSource* FindFilterSource(const std::string& name) {
    static const ShaderSource kDof{"filter_dof_ps.glsl", shadertext::filter_dof_ps};
    static const ShaderSource kSsao{"filter_ssao_ps.glsl", shadertext::filter_ssao_ps};
    static const BlurSource kBlurs[] = {
        {"filter_blur_ps.glsl (3)", 3, false},   {"filter_blur_ps.glsl (5)", 5, false},
        {"filter_blur_ps.glsl (7)", 7, false},   {"filter_blur_ps.glsl (9)", 9, false},
        {"filter_blur_ps.glsl (11)", 11, false}, {"filter_blur_ps.glsl (15)", 15, false},
        {"filter_blur_ps.glsl (5g)", 5, true},
    };
    // The blur field is an index into kBlurs, so both tables must change together.
    // ps_shadeoff5w.fx and ps_shadeoff5.fx both use entry 1, the 5-tap program.
    static const struct {
        const char* file;
        int blur;
    } kNames[] = {
        {"ps_shadeoff3.fx", 0},   {"ps_shadeoff5.fx", 1},   {"ps_shadeoff7.fx", 2},
        {"ps_shadeoff9.fx", 3},   {"ps_shadeoff11.fx", 4},  {"ps_shadeoff3w.fx", 0},
        {"ps_shadeoff5w.fx", 1},  {"ps_shadeoff11w.fx", 4}, {"ps_shadeoff15w.fx", 5},
        {"ps_shadeoff5g.fx", 6},
    };
    if (name == "ps_dof.fx")
        return &kDof;
    if (name == "ps_ssao.fx")
        return &kSsao;
    for (const auto& entry : kNames)
        if (name == entry.file)
            return &kBlurs[entry.blur].source;
    // Names that CShaderNumber knows but that have no program here, such as ps_brightness.fx, end
    // in null.
    return nullptr;
}

}  // namespace

const ShaderSource* FindShaderSource(std::uint32_t key) {
    static const ShaderSource kMaterialVertex{"material_vs.glsl", shadertext::material_vs};
    static const ShaderSource kMaterialPixel{"material_ps.glsl", shadertext::material_ps};
    // Filter keys end in binary 101 and so pass this two-bit test. A key ending in 001 passes too,
    // but GetName returns an empty name for it.
    if ((key & 0x3) == 1) {
        static const CShaderNumber kNumbers;
        const std::string name = kNumbers.GetName(key);
        return name.empty() ? nullptr : FindFilterSource(name);
    }
    if (key == 0x2 || key == 0x4002) {
        static const std::string kStatic = std::string("const int kSkinned = 0;\n") + shadertext::shadow_vs;
        static const std::string kSkinned = std::string("const int kSkinned = 1;\n") + shadertext::shadow_vs;
        static const ShaderSource kStaticVertex{"shadow_vs.glsl", kStatic.c_str()};
        static const ShaderSource kSkinnedVertex{"shadow_vs.glsl", kSkinned.c_str()};
        return key == 0x2 ? &kStaticVertex : &kSkinnedVertex;
    }
    if (key == 0x6) {
        static const ShaderSource kShadowPixel{"shadow_ps.glsl", shadertext::shadow_ps};
        return &kShadowPixel;
    }
    // Keys of kind 0, and those of kind 2 not matched above, stop here.
    if ((key & 0x3) != 3)
        return nullptr;
    return (key & 0x4) != 0 ? &kMaterialPixel : &kMaterialVertex;
}

}  // namespace sealengine
