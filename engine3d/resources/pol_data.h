#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/pol_material.h"
#include "engine3d/groundwork/sqt.h"

namespace sealengine {

// A ".pol" model file (versions 0 to 5) read from memory and kept close to
// the file; the model builder walks it through the accessors. Every index a
// face holds is checked against its table while reading, so the accessors
// and the builder never look outside the tables.
class CPOLData {
public:
    struct Weight {
        int boneId = 0;
        int boneIndex = -1;
        float weight = 0.0f;
    };
    struct Vertex {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        std::vector<Weight> weights;
    };
    struct UV {
        float u = 0.0f, v = 0.0f;
    };
    struct Face {
        int vertex[3] = {};
        int uv[3][3] = {};  // [set][corner]; indices into the object's whole UV table
        std::uint32_t colour[3] = {};
        std::uint8_t extra[3] = {};
        float normal[3][3] = {};
        int normalGroup = 0;
        float sortKey = 0.0f;
    };
    struct Object {
        std::string name;
        int materialId = 0;
        std::vector<Vertex> vertices;
        std::vector<UV> uvs;  // first set, then second, then third
        std::vector<Face> faces;
        bool hasUV2 = false;
        bool hasUV3 = false;
    };
    struct Bone {
        std::string name;
        int id = 0;
        int parentId = 0;
        CSQT transform;
    };

    // Deeper child materials are refused: a file of one-child records would
    // otherwise exhaust the stack.
    static constexpr int kMaxMaterialDepth = 32;

    CPOLData() = default;
    virtual ~CPOLData() = default;

    // Parses a whole file; on failure writes one debug line with the reason
    // and the offset, and returns false.
    bool Read(const std::uint8_t* data, std::size_t size);

    void SetScale(float scale) { m_scale = scale; }
    int GetVersion() const { return m_version; }

    const std::vector<std::unique_ptr<CPOLMaterial>>& GetMaterials() const { return m_materials; }
    const std::vector<Object>& GetObjects() const { return m_objects; }
    const std::vector<Bone>& GetBones() const { return m_bones; }
    int GetMaterialCount() const { return static_cast<int>(m_materials.size()); }
    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    int GetBoneCount() const { return static_cast<int>(m_bones.size()); }
    int GetFaceCount(int object) const;
    int GetVertexCount(int object) const;

    // Appends each weight's bone index and weight to the two lists.
    bool GetVertex(int object, int vertex, float& x, float& y, float& z, std::vector<int>& boneIndices,
                   std::vector<float>& weights) const;
    // Every per-corner field in reverse corner order (2, 1, 0): the file's
    // winding turned into the drawing winding.
    bool GetFace(int object, int face, Face& out) const;
    // The parent index is the position of the bone whose id is this bone's
    // parent id, -1 when none.
    bool GetBone(int index, CSQT& transform, int& parentIndex, std::string& name) const;
    int FindBoneById(int id) const;

private:
    class Reader;
    bool ReadMaterialsOld(Reader& reader);
    std::unique_ptr<CPOLMaterial> ReadMaterialNew(Reader& reader, int depth);
    bool ReadTextures(Reader& reader, std::vector<CPOLTexture>& textures);
    bool ReadObject(Reader& reader, Object& object);
    bool ReadFaces(Reader& reader, Object& object, int uvCount2, int uvCount3,
                   const std::vector<std::uint32_t>& colours, const std::vector<std::uint8_t>& alphas,
                   const std::vector<std::uint8_t>& extras);
    static void LimitWeights(Vertex& vertex);
    static void SortFacesByLowestY(Object& object);

    float m_scale = 1.0f;
    int m_version = -1;
    std::vector<std::unique_ptr<CPOLMaterial>> m_materials;
    std::vector<Object> m_objects;
    std::vector<Bone> m_bones;
};

}  // namespace sealengine
