/*
 * Turns a parsed POL file into a model of materials, bones, vertices, shared normals and meshes
 * that each stay within the bone limit. Create runs the stages in a fixed order: materials and
 * bones come first because the mesh stage looks them up, tangents are computed before surfaces are
 * combined because combining rewrites the UVs, and sorting and merging follow once the material
 * indices are final. Face corners refer to model-wide vertex and normal lists by index. The
 * model's lifetime is a reference count under its own lock, with a cache told when the count falls
 * to 1.
 */
#include "engine3d/resources/poly_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine3d/resources/combine_surface_list.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/pol_data.h"
#include "engine3d/resources/prp_model_keys.h"
#include "engine3d/resources/resource_surface.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "foundation/contracts/surface_interface.h"

namespace sealengine {

namespace {

// Copies a material and, by calling itself, its children. Textures with an empty name are left
// out, so positions in the new texture list can differ from those in the POL material.
std::unique_ptr<CPolyMaterial> MakeMaterial(const CPOLMaterial& source) {
    std::vector<CPolyTexture> entries;
    for (const CPOLTexture& texture : source.m_textures)
        if (!texture.m_name.empty())
            entries.emplace_back(texture.m_name, texture.m_kind, texture.m_factor1, texture.m_factor2);
    auto material = std::make_unique<CPolyMaterial>(source.m_name, static_cast<std::uint8_t>(source.m_multi),
                                                    entries);
    for (const auto& child : source.m_children)
        if (child != nullptr)
            material->m_subMaterials.push_back(MakeMaterial(*child));
    return material;
}

bool ContainsText(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// The normal records of each vertex as a chain in record order, so that a
// search visits only that vertex's records and finds the first equal one,
// as a search of all records from the start would.
class CPolyData::NormalIndex {
public:
    // The three lists work together: if vertex 3 owns records 10 and 14, then m_first[3] is 10,
    // m_next[10] is 14, m_next[14] is -1 and m_last[3] is 14.
    std::vector<int> m_first;  // per vertex: its first record, -1 when none
    std::vector<int> m_next;   // per record: the next record of its vertex, -1 at the end
    std::vector<int> m_last;   // per vertex: its last record
};

CPolyData::CPolyData(const std::string& name, CGameTextureManager* textureManager,
                     CResourceCacheManager<CPolyData>* cache)
    : m_name(name), m_cache(cache), m_textureManager(textureManager) {}

CPolyData::~CPolyData() {
    Clear();
}

int CPolyData::AddRef() {
    thread::CCriticalLock lock(&m_section);
    return ++m_refCount;
}

// The count is changed under the lock, but the cache call and the deletion come after it is
// released. The lock is a member of this object, so deleting while holding it would destroy it in
// use.
int CPolyData::Release() {
    int count;
    CResourceCacheManager<CPolyData>* cache = nullptr;
    std::string key;
    {
        thread::CCriticalLock lock(&m_section);
        count = --m_refCount;
        if (count == 1 && m_cache != nullptr) {
            // Copied into locals while the lock is held: once it is released, another thread may
            // clear the cache pointer or drop the last reference, so the members must not be read
            // again.
            cache = m_cache;
            key = m_name;
        }
    }
    // Outside the model's lock: the cache's Prune takes its own lock first
    // and then the model's.
    if (cache != nullptr)
        cache->MarkUnused(key);
    // Tests the local count, not the member, as another thread may have changed the member since.
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// After this Release no longer reports to the cache. It takes the same lock under which Release
// reads the pointer.
void CPolyData::ClearCache() {
    thread::CCriticalLock lock(&m_section);
    m_cache = nullptr;
}

// Drops what Create builds and keeps the name, the cache, the texture manager and the reference
// count. The normals and their index must go together, because the index holds positions in the
// normal list.
void CPolyData::Clear() {
    m_heightDetection.Clear();
    m_tangents.clear();
    m_bones.clear();
    m_meshes.clear();
    m_vertices.clear();
    m_normals.clear();
    m_materials.Clear();
    m_sourcePath.clear();
    m_polygonCount = 0;
    m_normalIndex.reset();
}

// Starts from an empty model, so it can be called again. When a stage fails, what the earlier
// stages built stays in place until the next Clear.
bool CPolyData::Create(const std::uint8_t* pol, std::size_t polSize, const char* properties,
                       std::size_t propertySize, const std::string& polFileName, ISurfaceFactory* factory,
                       IGraph* graph) {
    Clear();
    // Set after Clear, which empties it, and before BuildMaterials, which takes the texture folder
    // from it.
    m_sourcePath = polFileName;
    {
        // Lives only in this block, so the parsed file's memory is freed before the later stages
        // allocate theirs.
        CPOLData data;
        data.SetScale(kPositionScale);
        if (pol == nullptr || !data.Read(pol, polSize))
            return false;
        if (!BuildMaterials(data) || !BuildBones(data) || !BuildMeshes(data))
            return false;
    }
    m_polygonCount = 0;
    // Counts the faces as built, before any merging. An object marked as double-sided counts
    // twice, since its back faces are faces of their own.
    for (const auto& mesh : m_meshes)
        m_polygonCount += static_cast<int>(mesh->m_faces.size());
    if (m_materials.HasNormalMap())
        ComputeTangents();
    // The result is not looked at: properties that do not apply leave the model usable and do not
    // make Create fail.
    if (properties != nullptr && propertySize > 0)
        ApplyProperties(properties, propertySize);
    if (!CombineSurfaces(factory, graph))
        return false;
    SortMeshes();
    MergeMeshes();
    // Checked after merging, so the height data is made from the final meshes, and only when at
    // least one of them asks for it.
    const bool heights = std::any_of(m_meshes.begin(), m_meshes.end(),
                                     [](const auto& mesh) { return mesh->m_heightDetection; });
    if (heights) {
        m_heightDetection.Clear();
        if (!m_heightDetection.AddFaces(*this) || !m_heightDetection.Build())
            return false;
        m_heightDetection.SetBuilt();
    }
    return true;
}

bool CPolyData::BuildMaterials(const CPOLData& pol) {
    const std::string folder = common::GetFolder(m_sourcePath);
    const auto& materials = pol.GetMaterials();
    for (std::size_t i = 0; i < materials.size(); ++i) {
        if (materials[i] == nullptr)
            return false;
        std::unique_ptr<CPolyMaterial> material = MakeMaterial(*materials[i]);
        if (!material->LoadTextures(folder, m_textureManager))
            return false;
        // Keyed by position in the file, which is the number the objects' material ids are looked
        // up by.
        m_materials.m_materials.emplace(static_cast<int>(i), std::move(material));
    }
    return true;
}

bool CPolyData::BuildBones(const CPOLData& pol) {
    m_bones.clear();
    // Keeps the order of the POL bones, so the bone indices already stored in the weights are
    // valid for this list without conversion.
    for (int i = 0; i < pol.GetBoneCount(); ++i) {
        Bone bone;
        if (!pol.GetBone(i, bone.m_bindPose, bone.m_parent, bone.m_name))
            return false;
        m_bones.push_back(std::move(bone));
    }
    return true;
}

// Returns the place of an equal normal record, adding one when there is none. Vertex, object and
// sub-material are compared too, so two corners share a record only when all of these match; the
// same direction on another vertex gets its own.
int CPolyData::FindNormal(const Normal& record) {
    if (m_normalIndex == nullptr)
        m_normalIndex = std::make_unique<NormalIndex>();
    NormalIndex& index = *m_normalIndex;
    const int next = static_cast<int>(m_normals.size());
    const int vertex = record.m_vertex;
    const bool indexed = vertex >= 0 && vertex < static_cast<int>(m_vertices.size());
    if (indexed) {
        // The vertex list grows with each object, so the index is widened here when needed. Old
        // entries keep their chains and new vertices start with none.
        if (index.m_first.size() < m_vertices.size()) {
            index.m_first.resize(m_vertices.size(), -1);
            index.m_last.resize(m_vertices.size(), -1);
        }
        // Float comparison: -0.0 equals 0.0 and a NaN equals nothing.
        for (int i = index.m_first[vertex]; i >= 0; i = index.m_next[i]) {
            const Normal& n = m_normals[i];
            if (n.nx == record.nx && n.ny == record.ny && n.nz == record.nz && n.m_object == record.m_object &&
                n.m_subMaterial == record.m_subMaterial)
                return i;
        }
    } else {
        // Not reached by built faces (their vertices are checked); searched in full.
        for (int i = 0; i < next; ++i) {
            const Normal& n = m_normals[i];
            if (n.nx == record.nx && n.ny == record.ny && n.nz == record.nz && n.m_vertex == vertex &&
                n.m_object == record.m_object && n.m_subMaterial == record.m_subMaterial)
                return i;
        }
    }
    // Both lists grow together, so that m_next[i] belongs to m_normals[i]. Pushing to one without
    // the other would break the chains.
    m_normals.push_back(record);
    index.m_next.push_back(-1);
    if (indexed) {
        // Added at the tail, which keeps the chain in record order; the stored last record makes
        // this possible without walking the chain.
        if (index.m_last[vertex] >= 0)
            index.m_next[index.m_last[vertex]] = next;
        else
            index.m_first[vertex] = next;
        index.m_last[vertex] = next;
    }
    return next;
}

bool CPolyData::BuildMeshes(const CPOLData& pol) {
    const auto& objects = pol.GetObjects();
    // Objects grouped by material index, ascending; file order inside a group.
    std::vector<int> order(objects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&objects](int a, int b) { return objects[a].materialId < objects[b].materialId; });

    for (const int objectIndex : order) {
        const CPOLData::Object& object = objects[objectIndex];
        const auto found = m_materials.m_materials.find(object.materialId);
        // Decides whether the faces' normal group matters. A material id with no entry is not an
        // error here: the object is handled as one group.
        const bool hasSub = found != m_materials.m_materials.end() && found->second != nullptr &&
                            !found->second->m_subMaterials.empty();
        const bool doubleSided = ContainsText(object.name, "(both)");

        // Where this object's vertices begin in the model-wide list. Face indices count from the
        // object's own start, so with a base of 100 the file's vertex 5 becomes 105.
        const int base = static_cast<int>(m_vertices.size());
        const int vertexCount = pol.GetVertexCount(objectIndex);
        m_vertices.reserve(m_vertices.size() + static_cast<std::size_t>(vertexCount));
        // Most vertices carry one normal record a side.
        const std::size_t records = m_normals.size() + static_cast<std::size_t>(vertexCount) * (doubleSided ? 2 : 1);
        m_normals.reserve(records);
        if (m_normalIndex == nullptr)
            m_normalIndex = std::make_unique<NormalIndex>();
        m_normalIndex->m_next.reserve(records);
        // The vertices as GetVertex hands them out, each list sized once.
        for (const CPOLData::Vertex& source : object.vertices) {
            Vertex& vertex = m_vertices.emplace_back();
            vertex.x = source.x;
            vertex.y = source.y;
            vertex.z = source.z;
            vertex.m_boneIndices.reserve(source.weights.size());
            vertex.m_boneWeights.reserve(source.weights.size());
            for (const CPOLData::Weight& weight : source.weights) {
                vertex.m_boneIndices.push_back(weight.boneIndex);
                vertex.m_boneWeights.push_back(weight.weight);
            }
        }

        // An ordered map gives meshes in ascending sub-material order. Its elements also stay
        // where they are when others are added, so the group pointer kept below remains valid.
        std::map<int, std::vector<CPolyFace>> groups;
        const int faceCount = pol.GetFaceCount(objectIndex);
        const int uvCount = static_cast<int>(object.uvs.size());
        // This also creates the group, so an object without faces and without sub-materials still
        // yields one empty mesh.
        if (!hasSub)
            groups[0].reserve(static_cast<std::size_t>(faceCount) * (doubleSided ? 2 : 1));
        std::vector<CPolyFace>* group = nullptr;
        int groupIndex = 0;
        for (int f = 0; f < faceCount; ++f) {
            // The faces as GetFace hands them out: corners in reverse order.
            const CPOLData::Face& source = object.faces[static_cast<std::size_t>(f)];
            const int subIndex = hasSub ? source.normalGroup : 0;
            // Faces in a row often share a sub-material, so the map is searched only when the
            // index changes.
            if (group == nullptr || subIndex != groupIndex) {
                group = &groups[subIndex];
                groupIndex = subIndex;
            }
            CPolyFace& face = group->emplace_back();
            for (int c = 0; c < 3; ++c) {
                const int from = 2 - c;
                CPolyVertex& corner = face.m_corners[c];
                corner.m_vertexIndex = base + source.vertex[from];
                corner.m_colour = source.colour[from];
                corner.m_extra = source.extra[from];
                for (int set = 0; set < 3; ++set) {
                    // Sets the file lacks have index 0 and so copy the first UV entry. Whether
                    // they mean anything is told by the flags handed on to AddMeshes.
                    const int uv = source.uv[set][from];
                    if (uv < 0 || uv >= uvCount)
                        return false;
                    corner.m_uv[set][0] = object.uvs[uv].u;
                    // Shifts v by one whole unit in each set, so -0.25 becomes 0.75. Differences
                    // between corners are unaffected apart from rounding.
                    corner.m_uv[set][1] = object.uvs[uv].v + 1.0f;
                }
                if (source.vertex[from] < 0 || corner.m_vertexIndex >= static_cast<int>(m_vertices.size()))
                    return ReportEngineError(common::SJ("オブジェクト名【 %s 】\n頂点インデックスが無効です").c_str(),
                                             object.name.c_str());
                corner.m_normalIndex = FindNormal({source.normal[from][0], source.normal[from][1],
                                                   source.normal[from][2], corner.m_vertexIndex, objectIndex, subIndex});
                const auto& bones = m_vertices[corner.m_vertexIndex].m_boneIndices;
                // Fills four fixed slots and marks the unused ones with -1. No bone is lost, since
                // reading the POL data has already cut each vertex to four weights.
                for (std::size_t b = 0; b < 4; ++b)
                    corner.m_boneIndices[b] = b < bones.size() ? bones[b] : -1;
            }
            if (doubleSided) {
                // Copied only after the three corners are complete. Swapping two corners turns (a,
                // b, c) into (a, c, b), which reverses the winding, and the loop below gives the
                // corners opposite normals.
                CPolyFace back = face;
                std::swap(back.m_corners[1], back.m_corners[2]);
                for (CPolyVertex& corner : back.m_corners) {
                    const Normal& front = m_normals[corner.m_normalIndex];
                    // The negated record is built as a temporary before FindNormal runs. That
                    // matters because adding a record can move the normal list, after which the
                    // reference to the front record must not be used.
                    corner.m_normalIndex =
                        FindNormal({-front.nx, -front.ny, -front.nz, front.m_vertex, front.m_object, front.m_subMaterial});
                }
                group->push_back(back);
            }
        }
        for (auto& [subIndex, faces] : groups)
            if (!AddMeshes(object.name, object.materialId, subIndex, object.hasUV2, object.hasUV3, std::move(faces)))
                return false;
    }
    // Serves this build only. A later FindNormal call would start with an empty index and miss the
    // records that already exist.
    m_normalIndex.reset();
    return true;
}

// Cuts one group of faces into meshes in a single pass, keeping face order. With a limit of 4,
// say, faces using bones {1, 2}, {2, 3} and {4, 5} give two meshes: the first two faces need three
// bones together, and the third would raise that to five.
bool CPolyData::AddMeshes(const std::string& objectName, int materialIndex, int subIndex, bool uv2, bool uv3,
                          std::vector<CPolyFace> faces) {
    const CPolyMaterial* material = GetMaterial(materialIndex, subIndex);
    const bool sprite = material != nullptr && material->m_sprite;
    // First where each mesh ends and which bones it holds, then the faces:
    // a group that fits one mesh hands its faces over without a copy.
    std::vector<std::size_t> ends;
    // Parallel to the list of ends: entry m holds the bones of the faces before ends[m] and after
    // the previous end.
    std::vector<std::vector<int>> meshBones;
    // The current mesh's bones: flags for the model's bone indices (and -1),
    // a set for any other value.
    class BoneSet {
    public:
        explicit BoneSet(std::size_t boneCount) : m_flags(boneCount + 1, 0) {}
        bool Has(int bone) const {
            // Adding 1 after the cast maps -1 to slot 0, as unsigned arithmetic wraps, and bone 0
            // to slot 1. Lower values wrap to huge slots beyond the flags and go to the set.
            const std::size_t slot = static_cast<std::size_t>(bone) + 1;
            return slot < m_flags.size() ? m_flags[slot] != 0 : m_others.count(bone) != 0;
        }
        void Add(int bone) {
            const std::size_t slot = static_cast<std::size_t>(bone) + 1;
            if (slot < m_flags.size()) {
                if (m_flags[slot] == 0)
                    m_list.push_back(bone);
                m_flags[slot] = 1;
            } else if (m_others.insert(bone).second) {
                m_list.push_back(bone);
            }
        }
        std::size_t Size() const { return m_list.size(); }
        // Hands over the list in order of first use and leaves the set empty for the next mesh.
        // Only the flags of listed bones are cleared, so the cost follows the size of the mesh and
        // not that of the skeleton.
        std::vector<int> Take() {
            for (const int bone : m_list) {
                const std::size_t slot = static_cast<std::size_t>(bone) + 1;
                if (slot < m_flags.size())
                    m_flags[slot] = 0;
            }
            m_others.clear();
            return std::exchange(m_list, {});
        }

    private:
        std::vector<char> m_flags;
        std::unordered_set<int> m_others;
        std::vector<int> m_list;
    };
    BoneSet bones(m_bones.size());
    std::vector<int> fresh;  // the face's bones that the mesh does not have yet
    const int vertexCount = static_cast<int>(m_vertices.size());
    // The index advances only when a face is accepted. After a split the same face is tried again
    // against an empty bone set.
    for (std::size_t f = 0; f < faces.size();) {
        fresh.clear();
        for (const CPolyVertex& corner : faces[f].m_corners) {
            if (corner.m_vertexIndex < 0 || corner.m_vertexIndex >= vertexCount)
                return ReportEngineError(common::SJ("オブジェクト名【 %s 】\n頂点インデックスが無効です").c_str(),
                                         objectName.c_str());
            // Collects the new bones first and adds them only once the whole face fits; otherwise
            // a refused face would leave its bones in the finished mesh. An index of -1 counts as
            // a bone here.
            for (const int bone : m_vertices[corner.m_vertexIndex].m_boneIndices)
                if (!bones.Has(bone) && std::find(fresh.begin(), fresh.end(), bone) == fresh.end())
                    fresh.push_back(bone);
        }
        if (static_cast<int>(bones.Size() + fresh.size()) > kBoneLimit) {
            // A face that alone carries more bones than a mesh may hold can
            // go nowhere: splitting again would never end.
            if (f == (ends.empty() ? 0 : ends.back()))
                return false;
            ends.push_back(f);
            meshBones.push_back(bones.Take());
            continue;
        }
        for (const int bone : fresh)
            bones.Add(bone);
        ++f;
    }
    // Closes the last mesh, which no split has ended. For an empty face list this makes one mesh
    // from 0 to 0.
    ends.push_back(faces.size());
    meshBones.push_back(bones.Take());

    std::size_t begin = 0;
    for (std::size_t m = 0; m < ends.size(); ++m) {
        auto mesh = std::make_unique<CPolyMesh>(materialIndex, subIndex, uv2, uv3, sprite);
        mesh->SetNameFlags(objectName);
        // Moving is possible only when a single mesh takes the whole list; with several, each one
        // copies its own range.
        if (ends.size() == 1)
            mesh->m_faces = std::move(faces);
        else
            mesh->m_faces.assign(faces.begin() + static_cast<std::ptrdiff_t>(begin),
                                 faces.begin() + static_cast<std::ptrdiff_t>(ends[m]));
        mesh->Close(std::move(meshBones[m]));
        m_meshes.push_back(std::move(mesh));
        begin = ends[m];
    }
    return true;
}

// Gives each vertex a unit tangent by adding up the unit tangents of the faces around it. The
// result runs parallel to m_vertices, not to the normal records, so corners that share a vertex
// share its tangent.
void CPolyData::ComputeTangents() {
    m_tangents.assign(m_vertices.size(), Tangent{});
    const int count = static_cast<int>(m_vertices.size());
    for (const auto& mesh : m_meshes) {
        for (const CPolyFace& face : mesh->m_faces) {
            const CPolyVertex* c = face.m_corners;
            if (c[0].m_vertexIndex < 0 || c[0].m_vertexIndex >= count || c[1].m_vertexIndex < 0 ||
                c[1].m_vertexIndex >= count || c[2].m_vertexIndex < 0 || c[2].m_vertexIndex >= count)
                continue;
            const Vertex& p0 = m_vertices[c[0].m_vertexIndex];
            const Vertex& p1 = m_vertices[c[1].m_vertexIndex];
            const Vertex& p2 = m_vertices[c[2].m_vertexIndex];
            const float t0 = c[0].m_uv[0][1], t1 = c[1].m_uv[0][1], t2 = c[2].m_uv[0][1];
            // Weights the two edges so that their change in v cancels, leaving the direction along
            // which v is constant. For corners (0,0,0), (1,0,0), (0,1,0) with v values 0, 0, 1 it
            // gives (1,0,0).
            Tangent t{(p1.x - p0.x) * (t2 - t0) - (p2.x - p0.x) * (t1 - t0),
                      (p1.y - p0.y) * (t2 - t0) - (p2.y - p0.y) * (t1 - t0),
                      (p1.z - p0.z) * (t2 - t0) - (p2.z - p0.z) * (t1 - t0)};
            // Happens when the three v values are equal or the corners coincide. The x axis stands
            // in and is added to the sums like any other face tangent.
            if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) {
                t = {1.0f, 0.0f, 0.0f};
            } else {
                // Brought to length 1 before it is added, so a large face does not outweigh a
                // small one.
                const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
                if (length != 0.0f)
                    t = {t.x / length, t.y / length, t.z / length};
            }
            for (int i = 0; i < 3; ++i) {
                Tangent& sum = m_tangents[c[i].m_vertexIndex];
                sum.x += t.x;
                sum.y += t.y;
                sum.z += t.z;
            }
        }
    }
    // The sums are brought to length 1 as well. A vertex that no face uses keeps a zero tangent,
    // because a length of 0 is not divided by.
    for (Tangent& t : m_tangents) {
        const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        if (length != 0.0f)
            t = {t.x / length, t.y / length, t.z / length};
    }
}

// Passes plain pointers in the current mesh order; m_meshes remains the owner, so they are valid
// only for this call.
bool CPolyData::ApplyProperties(const char* text, std::size_t length) {
    std::vector<CPolyMesh*> meshes;
    meshes.reserve(m_meshes.size());
    for (const auto& mesh : m_meshes)
        meshes.push_back(mesh.get());
    return ApplyModelProperties(text, length, meshes);
}

// Works in four steps: collect the surfaces of eligible meshes, create one material for each page,
// point the meshes at the pages, then remove source materials that no mesh uses any more. Meshes
// whose surface the list does not take keep their own material.
bool CPolyData::CombineSurfaces(ISurfaceFactory* factory, IGraph* graph) {
    CCombineSurfaceList list(1024, 1024);
    auto firstSurface = [](const CPolyMaterial* material) -> ISurface* {
        const auto& frames = material->m_textures.GetFrames();
        return frames.empty() || frames[0] == nullptr ? nullptr : frames[0]->GetSourceSurface();
    };
    // Eligibility does not change below: the pages add materials no mesh names yet.
    std::vector<char> eligible(m_meshes.size());
    // A set, because several meshes can share one material and it should be considered for removal
    // once.
    std::set<CPolyMaterial*> combined;
    for (std::size_t m = 0; m < m_meshes.size(); ++m) {
        const auto& mesh = m_meshes[m];
        CPolyMaterial* material = GetMaterial(mesh->m_materialIndex, mesh->m_subMaterialIndex);
        eligible[m] = mesh->CanCombine(material) ? 1 : 0;
        if (!eligible[m])
            continue;
        ISurface* surface = firstSurface(material);
        if (surface == nullptr)
            continue;
        // Asks for membership first, so a surface shared by several meshes is added once but still
        // marks each material that uses it.
        if (list.Contains(surface) || list.Add(surface))
            combined.insert(material);
    }
    list.Finish();

    const auto& pages = list.GetSurfaces();
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const int index = kCombinedMaterialBase + static_cast<int>(n);
        // A model with more than a thousand materials of its own would lose
        // one here, and the meshes and the list below would point at it.
        if (m_materials.m_materials.count(index) != 0)
            return false;
        ISurface* image = pages[n]->CreateSurface(factory, graph);
        if (image == nullptr)
            return false;
        const std::string name = common::FormatString("Combine(%d) Numof(%d)", static_cast<int>(n),
                                                      static_cast<int>(pages[n]->GetRegistered().size()));
        auto material = std::make_unique<CPolyMaterial>(name, 0, std::vector<CPolyTexture>());
        auto* source = new CResourceSurface(image, name, nullptr);
        // Gives up this function's reference once the wrapper has been made from the image; the
        // image is not used here again.
        image->Release();
        auto* texture = new CGameTexture(0);
        if (m_textureManager != nullptr)
            texture->SetReductionLevel(m_textureManager->GetReductionLevel());
        texture->SetSourceSurface(source);
        // From here on the surface can live only through a reference taken by the texture, and
        // ApplyReduction below still uses it. This must therefore stay after SetSourceSurface.
        source->Release();
        if (!texture->ApplyReduction(source)) {
            texture->Release();
            return false;
        }
        texture->SetName(name);
        texture->UpdateNameCrc();
        material->m_textures.Add(texture);
        m_materials.m_materials.emplace(index, std::move(material));
    }

    for (std::size_t m = 0; m < m_meshes.size(); ++m) {
        const auto& mesh = m_meshes[m];
        if (!eligible[m])
            continue;
        // Must be looked up before the indices below are changed, because afterwards the mesh
        // names the page's material and its original surface can no longer be found through it.
        ISurface* surface = firstSurface(GetMaterial(mesh->m_materialIndex, mesh->m_subMaterialIndex));
        if (surface == nullptr || !list.Contains(surface))
            continue;
        const int page = list.IndexOf(surface);
        if (page == -1)
            continue;
        float scaleU = 1.0f, offsetU = 0.0f, scaleV = 1.0f, offsetV = 0.0f;
        list.GetTextureTransform(surface, scaleU, offsetU, scaleV, offsetV);
        mesh->m_materialIndex = kCombinedMaterialBase + page;
        // The page materials are made without sub-materials, so 0 is used for every mesh that
        // moves to one. It also lets SortMeshes bring meshes together that had different
        // sub-materials before.
        mesh->m_subMaterialIndex = 0;
        mesh->TransformUV(scaleU, offsetU, scaleV, offsetV);
    }

    for (CPolyMaterial* material : combined) {
        // Needed because a mesh that could not be combined may still use the same material.
        // Compares what GetMaterial returns and not the indices, so a mesh that falls back to the
        // first sub-material counts as a user of it.
        const bool used = std::any_of(m_meshes.begin(), m_meshes.end(), [&](const auto& mesh) {
            return GetMaterial(mesh->m_materialIndex, mesh->m_subMaterialIndex) == material;
        });
        if (!used)
            m_materials.Remove(material);
    }
    return true;
}

// Orders by material, then sub-material, then opaque before alpha, then ordinary meshes before
// sprites; ties keep their order. It has to follow CombineSurfaces, which changes the first two
// keys. Material 2 opaque, 1 alpha, 1 opaque comes out as 1 opaque, 1 alpha, 2 opaque.
void CPolyData::SortMeshes() {
    std::stable_sort(m_meshes.begin(), m_meshes.end(), [](const auto& a, const auto& b) {
        if (a->m_materialIndex != b->m_materialIndex)
            return a->m_materialIndex < b->m_materialIndex;
        if (a->m_subMaterialIndex != b->m_subMaterialIndex)
            return a->m_subMaterialIndex < b->m_subMaterialIndex;
        if (a->m_alpha != b->m_alpha)
            return !a->m_alpha;
        return !a->m_sprite && b->m_sprite;
    });
}

void CPolyData::MergeMeshes() {
    for (std::size_t i = 0; i < m_meshes.size(); ++i) {
        if (m_meshes[i] == nullptr)
            continue;
        for (std::size_t j = i + 1; j < m_meshes.size(); ++j) {
            // Asked again for each candidate, because the mesh at i has changed with each merge
            // before it. A later mesh can thus be refused although it would have fitted at the
            // start.
            if (m_meshes[j] == nullptr || !m_meshes[i]->IsMergeable(*m_meshes[j], kBoneLimit))
                continue;
            m_meshes[i]->Merge(*m_meshes[j]);
            // Only emptied here, so that the positions of both loops stay valid; the gaps are
            // closed in one go at the end. The earlier mesh survives, which preserves the sorted
            // order.
            m_meshes[j].reset();
        }
    }
    m_meshes.erase(std::remove(m_meshes.begin(), m_meshes.end(), nullptr), m_meshes.end());
}

// Finds the material a mesh is drawn with, or null for an unknown index. A material with
// sub-materials is never returned itself: with three of them, index 1 gives the second, while 7 or
// -1 falls back to the first. The model keeps ownership of the result.
CPolyMaterial* CPolyData::GetMaterial(int materialIndex, int subIndex) const {
    const auto found = m_materials.m_materials.find(materialIndex);
    if (found == m_materials.m_materials.end() || found->second == nullptr)
        return nullptr;
    CPolyMaterial* material = found->second.get();
    const auto& subs = material->m_subMaterials;
    if (subs.empty())
        return material;
    if (subIndex >= 0 && subIndex < static_cast<int>(subs.size()) && subs[subIndex] != nullptr)
        return subs[subIndex].get();
    return subs[0].get();
}

bool CPolyData::HasCollisionMesh() const {
    return std::any_of(m_meshes.begin(), m_meshes.end(),
                       [](const auto& mesh) { return mesh != nullptr && mesh->m_collision; });
}

// Tries three rules in turn: the first bone whose name contains "(Root)", then, among two or more
// bones without a parent, the first whose name contains "Root", and last the first parentless
// bone. Returns 0 when nothing fits, even for a model without bones, so callers must check the
// bone count before using it as an index.
int CPolyData::GetRootBone() const {
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        if (ContainsText(m_bones[i].m_name, "(Root)"))
            return static_cast<int>(i);
    std::vector<int> parentless;
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].m_parent == -1)
            parentless.push_back(static_cast<int>(i));
    if (parentless.size() >= 2) {
        for (const int bone : parentless)
            if (ContainsText(m_bones[bone].m_name, "Root"))
                return bone;
    }
    return parentless.empty() ? 0 : parentless[0];
}

std::string CPolyData::DumpStatistics() const {
    std::string text;
    text += common::FormatString(common::SJ("頂点数 = %d\n").c_str(), static_cast<int>(m_vertices.size()));
    text += common::FormatString(common::SJ("法線数 = %d\n").c_str(), static_cast<int>(m_normals.size()));
    text += common::FormatString(common::SJ("ボーン数 = %d\n").c_str(), static_cast<int>(m_bones.size()));
    text += "\n";
    // Counts meshes as they stand now, after splitting and merging, so it can differ from the
    // number of objects in the POL file.
    text += common::FormatString(common::SJ("オブジェクト数 = %d\n").c_str(), static_cast<int>(m_meshes.size()));
    // The placeholders must stay in step with the arguments passed below, in number, order and
    // type, as nothing checks a format string that is only known at run time.
    const std::string& line = common::SJ(
        " \"%s\" 統合(%d)\n    Mat(%2d, %2d), Alpha(%d), Sprite(%d), UVWrap(%d), 使用ボーン数 = %3d, "
        "ポリゴン数 = %4d\n");
    for (std::size_t i = 0; i < m_meshes.size(); ++i) {
        text += common::FormatString("[%3d]", static_cast<int>(i));
        const CPolyMesh* mesh = m_meshes[i].get();
        if (mesh == nullptr) {
            text += "\n";
            continue;
        }
        // A set, so that a bone shared by many corners is counted once. An index of -1, for a
        // weight whose bone was not found, adds one to the figure.
        std::set<int> bones;
        for (const CPolyFace& face : mesh->m_faces)
            for (const CPolyVertex& corner : face.m_corners)
                if (corner.m_vertexIndex >= 0 && corner.m_vertexIndex < static_cast<int>(m_vertices.size())) {
                    const auto& list = m_vertices[corner.m_vertexIndex].m_boneIndices;
                    bones.insert(list.begin(), list.end());
                }
        text += common::FormatString(line.c_str(), mesh->m_name.c_str(), mesh->m_mergedCount, mesh->m_materialIndex,
                                     mesh->m_subMaterialIndex, mesh->m_alpha ? 1 : 0, mesh->m_sprite ? 1 : 0,
                                     mesh->HasUVWrap() ? 1 : 0, static_cast<int>(bones.size()),
                                     static_cast<int>(mesh->m_faces.size()));
    }
    return text;
}

}  // namespace sealengine
