/*
 * Applies a property text to a model's meshes in two stages: the whole text is parsed into
 * CPRPData, then the definitions are carried out in file order. "Mesh" and "MeshPart" choose the
 * meshes that the keys after them change, so moving a definition across such a key changes its
 * targets. The other known keys, apart from the ignored edge keys, check the count and type of
 * their values before they write to the chosen meshes.
 */
#include "engine3d/resources/prp_model_keys.h"

#include <string>

#include "engine3d/resources/poly_mesh.h"
#include "engine3d/resources/prp_data.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {
namespace {

// A quoted "true" is a String, not an Identifier, and fails this test.
bool OneIdentifier(const CPRPDefine& define) {
    return define.m_values.size() == 1 && define.m_values[0].m_type == CPRPValue::Identifier;
}

// Integers and reals may be mixed, so (0, 0.5) passes for a count of 2.
bool Numbers(const CPRPDefine& define, std::size_t count) {
    if (define.m_values.size() != count)
        return false;
    for (const CPRPValue& value : define.m_values)
        if (!value.IsNumber())
            return false;
    return true;
}

}  // namespace

bool ApplyModelProperties(const char* text, std::size_t length, const std::vector<CPolyMesh*>& meshes) {
    CPRPData data;
    if (!data.Parse(text, length))
        return ReportEngineError("%s", common::SJ("PRPデータの解析に失敗しました").c_str());

    // While this name is empty every mesh is selected, so keys before the first "Mesh" or
    // "MeshPart" apply to the whole model.
    std::string current;
    bool partOfName = false;
    for (const CPRPDefine& define : data.m_definitions) {
        // The selection is rebuilt for each definition because the one before may have changed the
        // name. With "arm", "MeshPart" selects both "arm" and "left_arm", while "Mesh" selects
        // only "arm". If nothing matches, the values are still checked but no mesh changes.
        std::vector<CPolyMesh*> selected;
        for (CPolyMesh* mesh : meshes) {
            if (current.empty() ||
                (partOfName ? mesh->m_name.find(current) != std::string::npos : mesh->m_name == current))
                selected.push_back(mesh);
        }
        const std::string& key = define.m_identifier;
        const auto& values = define.m_values;
        // The check comes before the loop, so a malformed definition changes none of its meshes.
        auto flag = [&](auto set) {
            if (!OneIdentifier(define))
                return false;
            const std::string& word = values[0].m_identifier;
            for (CPolyMesh* mesh : selected)
                set(*mesh, word);
            return true;
        };
        // The count check also keeps the indices that the setters pass to number() inside the
        // value list.
        auto numbers = [&](std::size_t count, auto set) {
            if (!Numbers(define, count))
                return false;
            for (CPolyMesh* mesh : selected)
                set(*mesh);
            return true;
        };
        auto number = [&values](std::size_t i) { return values[i].GetNumber(); };
        bool ok = true;
        // The name must be a quoted string; a bare word fails. Values after the first are ignored.
        if (key == "Mesh" || key == "MeshPart") {
            ok = !values.empty() && values[0].m_type == CPRPValue::String;
            if (ok) {
                current = values[0].m_string;
                partOfName = key == "MeshPart";
            }
        } else if (key == "DrawShadow") {
            // Words are compared case-sensitively and anything but "true" clears the flag, so
            // "TRUE" acts like "false". The other true/false keys work the same way.
            ok = flag([](CPolyMesh& m, const std::string& w) { m.m_receivesShadow = w == "true"; });
        } else if (key == "ZWrite") {
            ok = flag([](CPolyMesh& m, const std::string& w) { m.m_depthWrite = w == "true"; });
        } else if (key == "UVScroll") {
            ok = numbers(2, [&](CPolyMesh& m) {
                m.m_uvScroll[0] = number(0);
                m.m_uvScroll[1] = number(1);
            });
        } else if (key == "SpecularColor") {
            ok = numbers(3, [&](CPolyMesh& m) {
                for (int i = 0; i < 3; ++i)
                    m.m_specularColour[i] = number(i);
                // The text gives three numbers. The fourth component goes from its default of 0.0
                // to 1.0, so a mesh given plain white still differs from an untouched one when
                // IsMergeable compares them.
                m.m_specularColour[3] = 1.0f;
            });
        } else if (key == "SpecularPower") {
            ok = numbers(1, [&](CPolyMesh& m) { m.m_specularPower = number(0); });
        } else if (key == "ParallaxScale") {
            ok = numbers(1, [&](CPolyMesh& m) { m.m_parallaxScale = number(0); });
        } else if (key == "ReliefScale") {
            ok = numbers(1, [&](CPolyMesh& m) { m.m_reliefScale = number(0); });
        } else if (key == "HeightDetection") {
            ok = flag([](CPolyMesh& m, const std::string& w) { m.m_heightDetection = w == "true"; });
        } else if (key == "BlendMode") {
            // Any word other than "Add" turns additive blending off.
            ok = flag([](CPolyMesh& m, const std::string& w) { m.m_additiveBlend = w == "Add"; });
        } else if (key == "MeshCombinable") {
            // IsMergeable needs this flag on both meshes, so clearing it on one is enough to keep
            // that mesh from being merged.
            ok = flag([](CPolyMesh& m, const std::string& w) { m.m_mergeAllowed = w == "true"; });
        } else if (key == "SkyDome") {
            ok = flag([](CPolyMesh& m, const std::string& w) { m.m_skyDome = w == "true"; });
        } else if (key == "Edge" || key == "EdgeSize" || key == "EdgeColor") {
            // Accepted with any values; nothing to apply.
        } else {
            return ReportEngineError(common::SJ("PRPデータに解析できない定義名【 %s 】が現れました").c_str(),
                                     key.c_str());
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace sealengine
