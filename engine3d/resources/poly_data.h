#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/poly_face.h"
#include "engine3d/resources/poly_material_list.h"
#include "engine3d/resources/poly_mesh.h"
#include "engine3d/resources/resource_cache_manager.h"
#include "engine3d/resources/small_list.h"
#include "engine3d/groundwork/sqt.h"
#include "engine3d/resources/height_detection.h"
#include "foundation/threads/critical_section.h"

class IGraph;
class ISurfaceFactory;

namespace sealengine {

class CGameTextureManager;
class CPOLData;

// One loaded polygon model ready for drawing: the vertices of all objects,
// shared normal records, tangents when a normal map needs them, the bone
// hierarchy, the materials (atlas pages among them) and the meshes in
// drawing order, each within the bone palette. Built once by Create from
// the ".pol" and ".opr" bytes, then only read; the model cache and every
// drawable, skeleton and instance share it by reference count.
class CPolyData {
public:
    struct Bone {
        std::string m_name;
        int m_parent = -1;  // -1: no parent
        CSQT m_bindPose;
    };
    struct Vertex {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // Four entries at most from a file; held in the vertex up to that.
        CSmallList<int, 4> m_boneIndices;
        CSmallList<float, 4> m_boneWeights;  // parallel to the indices
    };
    // Corners share a record only when all six fields are equal.
    struct Normal {
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;
        int m_vertex = 0;
        int m_object = 0;
        int m_subMaterial = 0;
    };
    struct Tangent {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };

    static constexpr int kBoneLimit = 112;
    static constexpr int kCombinedMaterialBase = 1000;
    static constexpr float kPositionScale = 0.0254f;

    CPolyData(const std::string& name, CGameTextureManager* textureManager,
              CResourceCacheManager<CPolyData>* cache);
    virtual ~CPolyData();
    CPolyData(const CPolyData&) = delete;
    CPolyData& operator=(const CPolyData&) = delete;

    // Builds the model; on false the caller releases it. A faulty property
    // text never fails it. factory and graph compose the atlas pages.
    bool Create(const std::uint8_t* pol, std::size_t polSize, const char* properties, std::size_t propertySize,
                const std::string& polFileName, ISurfaceFactory* factory, IGraph* graph);
    void Clear();

    int AddRef();
    // At 1 with a cache, marks the name unused in it (after leaving the
    // model's lock); at 0 deletes the model. Returns the count left.
    int Release();
    // The cache forgets this model (it is emptying itself).
    void ClearCache();

    // The material under the index; with sub-materials, the one at subIndex
    // when valid and present, else the first.
    CPolyMaterial* GetMaterial(int materialIndex, int subIndex) const;
    bool HasCollisionMesh() const;
    // The first bone named with "(Root)"; else, of the bones without parent,
    // the first named with "Root" when there are two or more, else the first
    // of them; 0 when none qualifies.
    int GetRootBone() const;
    std::string DumpStatistics() const;

    const std::string& GetName() const { return m_name; }
    const std::string& GetSourcePath() const { return m_sourcePath; }
    int GetBoneLimit() const { return kBoneLimit; }
    const std::vector<Bone>& GetBones() const { return m_bones; }
    int GetBoneCount() const { return static_cast<int>(m_bones.size()); }
    const std::vector<std::unique_ptr<CPolyMesh>>& GetMeshes() const { return m_meshes; }
    const std::vector<Vertex>& GetVertices() const { return m_vertices; }
    const std::vector<Normal>& GetNormals() const { return m_normals; }
    const std::vector<Tangent>& GetTangents() const { return m_tangents; }
    const CPolyMaterialList& GetMaterials() const { return m_materials; }
    int GetPolygonCount() const { return m_polygonCount; }
    const CHeightDetection& GetHeightDetection() const { return m_heightDetection; }

    // Build steps, public for the tests that feed them data no file gives.
    bool BuildMaterials(const CPOLData& pol);
    bool BuildBones(const CPOLData& pol);
    bool BuildMeshes(const CPOLData& pol);
    // Splits one face group of an object into meshes within the bone limit;
    // false for a face whose vertex lies outside the model or whose corners
    // alone carry more bones than the limit.
    bool AddMeshes(const std::string& objectName, int materialIndex, int subIndex, bool uv2, bool uv3,
                   std::vector<CPolyFace> faces);
    void ComputeTangents();
    bool ApplyProperties(const char* text, std::size_t length);
    bool CombineSurfaces(ISurfaceFactory* factory, IGraph* graph);
    void SortMeshes();
    void MergeMeshes();
    // Vertices for tests that build meshes directly.
    std::vector<Vertex>& EditVertices() { return m_vertices; }

private:
    int FindNormal(const Normal& record);

    int m_refCount = 1;
    thread::CCriticalSection m_section;
    std::string m_name;
    CResourceCacheManager<CPolyData>* m_cache;
    CPolyMaterialList m_materials;
    std::vector<Bone> m_bones;
    std::vector<std::unique_ptr<CPolyMesh>> m_meshes;
    std::vector<Vertex> m_vertices;
    std::vector<Normal> m_normals;
    std::string m_sourcePath;
    int m_polygonCount = 0;
    CGameTextureManager* m_textureManager;
    std::vector<Tangent> m_tangents;
    CHeightDetection m_heightDetection;

    // Finds normal records by value while the meshes are built.
    class NormalIndex;
    std::unique_ptr<NormalIndex> m_normalIndex;
};

using CPolyDataCache = CResourceCacheManager<CPolyData>;

}  // namespace sealengine
