#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds ".pol" model files (versions 0 to 5) for tests, with each field in
// the width and form its version uses. Counts and markers can be overridden
// to make damaged files; cutting the result makes truncated ones.
namespace testsupport {

class CPOLWriter {
public:
    struct Texture {
        std::string name;
        std::int32_t kind = 1;
        float factor1 = 1.0f, factor2 = 1.0f;  // written from version 3 on
    };
    struct Material {
        std::string name;
        std::int32_t multi = 0;  // versions 4 and 5
        std::vector<Texture> textures;
        // Versions 0-3: sub-materials (their children and multi are not written);
        // versions 4-5: child records.
        std::vector<Material> children;
        std::optional<std::int32_t> subCount;  // replaces the written sub or child count
    };
    struct Weight {
        std::int32_t boneId = 0;
        float weight = 1.0f;
    };
    struct Vertex {
        float x = 0, y = 0, z = 0;
        std::vector<Weight> weights;
        std::optional<std::int32_t> weightCount;
    };
    struct Face {
        std::array<std::int32_t, 3> vertex{0, 1, 2};
        std::array<std::array<std::int32_t, 3>, 3> uv{};  // sets 2 and 3 written when they have pairs
        std::array<std::int32_t, 3> colour{};
        std::array<std::int32_t, 3> alpha{};  // written when the alpha table is not empty
        std::array<std::int32_t, 3> extra{};  // written when the extra table is not empty
        std::array<std::array<float, 3>, 3> normal{};
        std::int32_t normalGroup = 0;
    };
    struct Object {
        std::uint32_t marker = 0;  // 0xFFFFFFFF: an empty slot, nothing else is written
        std::string name;
        std::int32_t materialId = 0;
        std::vector<Vertex> vertices;
        std::array<std::vector<std::array<float, 2>>, 3> uvs;
        std::vector<std::uint32_t> colours;              // version 2 on
        std::vector<std::array<float, 3>> floatColours;  // before version 2
        std::vector<std::uint8_t> alphas, extras;
        std::vector<Face> faces;
        // Before version 2: the trailing block.
        std::uint32_t trailingOne = 1;
        std::vector<Object> trailingObjects;
        std::uint32_t trailingMarker = 0;
        std::optional<std::int32_t> vertexCount, uvCount1, colourCount, alphaCount, extraCount, faceCount;
    };
    struct Bone {
        std::string name;
        std::int32_t id = 0, parentId = -1;
        std::array<float, 3> position{};
        std::array<float, 4> rotationWXYZ{1, 0, 0, 0};
    };
    struct Model {
        std::string magic = "POL";  // written with its zero byte
        std::uint32_t version = 5;
        std::vector<Material> materials;
        std::vector<Object> objects;
        std::vector<Bone> bones;
        std::optional<std::int32_t> materialCount, objectCount, boneCount;
    };

    static std::vector<std::uint8_t> Write(const Model& model);
};

}  // namespace testsupport
