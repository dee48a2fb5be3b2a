#include "engine3d/resources/poly_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "engine3d/resources/combine_surface_list.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/pol_data.h"
#include "engine3d/resources/prp_model_keys.h"
#include "engine3d/resources/resource_surface.h"
#include "engine3d/scene/engine_error.h"
#include "foundation/path_functions.h"
#include "foundation/sjis_literal.h"
#include "foundation/string_functions.h"
#include "foundation/surface_interface.h"

namespace sealengine {

namespace {

// Equal records in all six fields; -0.0 and 0.0 compare equal as floats, so
// they share a key. A NaN record never equals anything and gets no key.
struct NormalKey {
    std::uint32_t bits[3];
    int vertex, object, subMaterial;
    bool operator==(const NormalKey& other) const {
        return std::memcmp(bits, other.bits, sizeof bits) == 0 && vertex == other.vertex &&
               object == other.object && subMaterial == other.subMaterial;
    }
};

struct NormalKeyHash {
    std::size_t operator()(const NormalKey& key) const {
        std::uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](std::uint32_t value) {
            hash ^= value;
            hash *= 1099511628211ull;
        };
        for (std::uint32_t word : key.bits)
            mix(word);
        mix(static_cast<std::uint32_t>(key.vertex));
        mix(static_cast<std::uint32_t>(key.object));
        mix(static_cast<std::uint32_t>(key.subMaterial));
        return static_cast<std::size_t>(hash);
    }
};

std::uint32_t FloatKey(float value) {
    const float canonical = value + 0.0f;  // -0.0 becomes 0.0
    std::uint32_t bits;
    std::memcpy(&bits, &canonical, sizeof bits);
    return bits;
}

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

class CPolyData::NormalIndex {
public:
    std::unordered_map<NormalKey, int, NormalKeyHash> m_map;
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

int CPolyData::Release() {
    int count;
    CResourceCacheManager<CPolyData>* cache = nullptr;
    std::string key;
    {
        thread::CCriticalLock lock(&m_section);
        count = --m_refCount;
        if (count == 1 && m_cache != nullptr) {
            cache = m_cache;
            key = m_name;
        }
    }
    // Outside the model's lock: the cache's Prune takes its own lock first
    // and then the model's.
    if (cache != nullptr)
        cache->MarkUnused(key);
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

void CPolyData::ClearCache() {
    thread::CCriticalLock lock(&m_section);
    m_cache = nullptr;
}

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

bool CPolyData::Create(const std::uint8_t* pol, std::size_t polSize, const char* properties,
                       std::size_t propertySize, const std::string& polFileName, ISurfaceFactory* factory,
                       IGraph* graph) {
    Clear();
    m_sourcePath = polFileName;
    {
        CPOLData data;
        data.SetScale(kPositionScale);
        if (pol == nullptr || !data.Read(pol, polSize))
            return false;
        if (!BuildMaterials(data) || !BuildBones(data) || !BuildMeshes(data))
            return false;
    }
    m_polygonCount = 0;
    for (const auto& mesh : m_meshes)
        m_polygonCount += static_cast<int>(mesh->m_faces.size());
    if (m_materials.HasNormalMap())
        ComputeTangents();
    if (properties != nullptr && propertySize > 0)
        ApplyProperties(properties, propertySize);
    if (!CombineSurfaces(factory, graph))
        return false;
    SortMeshes();
    MergeMeshes();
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
        m_materials.m_materials.emplace(static_cast<int>(i), std::move(material));
    }
    return true;
}

bool CPolyData::BuildBones(const CPOLData& pol) {
    m_bones.clear();
    for (int i = 0; i < pol.GetBoneCount(); ++i) {
        Bone bone;
        if (!pol.GetBone(i, bone.m_bindPose, bone.m_parent, bone.m_name))
            return false;
        m_bones.push_back(std::move(bone));
    }
    return true;
}

int CPolyData::FindNormal(const Normal& record) {
    if (m_normalIndex == nullptr)
        m_normalIndex = std::make_unique<NormalIndex>();
    const int next = static_cast<int>(m_normals.size());
    if (std::isnan(record.nx) || std::isnan(record.ny) || std::isnan(record.nz)) {
        m_normals.push_back(record);
        return next;
    }
    const NormalKey key{{FloatKey(record.nx), FloatKey(record.ny), FloatKey(record.nz)},
                        record.m_vertex,
                        record.m_object,
                        record.m_subMaterial};
    const auto [found, added] = m_normalIndex->m_map.emplace(key, next);
    if (added)
        m_normals.push_back(record);
    return found->second;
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
        const bool hasSub = found != m_materials.m_materials.end() && found->second != nullptr &&
                            !found->second->m_subMaterials.empty();
        const bool doubleSided = ContainsText(object.name, "(both)");

        const int base = static_cast<int>(m_vertices.size());
        const int vertexCount = pol.GetVertexCount(objectIndex);
        for (int v = 0; v < vertexCount; ++v) {
            Vertex vertex;
            if (!pol.GetVertex(objectIndex, v, vertex.x, vertex.y, vertex.z, vertex.m_boneIndices,
                               vertex.m_boneWeights))
                return false;
            m_vertices.push_back(std::move(vertex));
        }

        std::map<int, std::vector<CPolyFace>> groups;
        const int faceCount = pol.GetFaceCount(objectIndex);
        const int uvCount = static_cast<int>(object.uvs.size());
        for (int f = 0; f < faceCount; ++f) {
            CPOLData::Face source;
            if (!pol.GetFace(objectIndex, f, source))
                return false;
            const int subIndex = hasSub ? source.normalGroup : 0;
            CPolyFace face;
            for (int c = 0; c < 3; ++c) {
                CPolyVertex& corner = face.m_corners[c];
                corner.m_vertexIndex = base + source.vertex[c];
                corner.m_colour = source.colour[c];
                corner.m_extra = source.extra[c];
                for (int set = 0; set < 3; ++set) {
                    const int uv = source.uv[set][c];
                    if (uv < 0 || uv >= uvCount)
                        return false;
                    corner.m_uv[set][0] = object.uvs[uv].u;
                    corner.m_uv[set][1] = object.uvs[uv].v + 1.0f;
                }
                corner.m_normalIndex = FindNormal({source.normal[c][0], source.normal[c][1], source.normal[c][2],
                                                   corner.m_vertexIndex, objectIndex, subIndex});
                if (source.vertex[c] < 0 || corner.m_vertexIndex >= static_cast<int>(m_vertices.size()))
                    return ReportEngineError(common::SJ("オブジェクト名【 %s 】\n頂点インデックスが無効です").c_str(),
                                             object.name.c_str());
                const std::vector<int>& bones = m_vertices[corner.m_vertexIndex].m_boneIndices;
                for (std::size_t b = 0; b < 4; ++b)
                    corner.m_boneIndices[b] = b < bones.size() ? bones[b] : -1;
            }
            std::vector<CPolyFace>& group = groups[subIndex];
            group.push_back(face);
            if (doubleSided) {
                CPolyFace back = face;
                std::swap(back.m_corners[1], back.m_corners[2]);
                for (CPolyVertex& corner : back.m_corners) {
                    const Normal& front = m_normals[corner.m_normalIndex];
                    corner.m_normalIndex =
                        FindNormal({-front.nx, -front.ny, -front.nz, front.m_vertex, front.m_object, front.m_subMaterial});
                }
                group.push_back(back);
            }
        }
        for (const auto& [subIndex, faces] : groups)
            if (!AddMeshes(object.name, object.materialId, subIndex, object.hasUV2, object.hasUV3, faces))
                return false;
    }
    m_normalIndex.reset();
    return true;
}

bool CPolyData::AddMeshes(const std::string& objectName, int materialIndex, int subIndex, bool uv2, bool uv3,
                          const std::vector<CPolyFace>& faces) {
    const CPolyMaterial* material = GetMaterial(materialIndex, subIndex);
    const bool sprite = material != nullptr && material->m_sprite;
    auto start = [&]() {
        auto mesh = std::make_unique<CPolyMesh>(materialIndex, subIndex, uv2, uv3, sprite);
        mesh->SetNameFlags(objectName);
        return mesh;
    };
    std::unique_ptr<CPolyMesh> mesh = start();
    std::set<int> bones;
    for (std::size_t f = 0; f < faces.size();) {
        std::set<int> with = bones;
        for (const CPolyVertex& corner : faces[f].m_corners) {
            if (corner.m_vertexIndex < 0 || corner.m_vertexIndex >= static_cast<int>(m_vertices.size()))
                return ReportEngineError(common::SJ("オブジェクト名【 %s 】\n頂点インデックスが無効です").c_str(),
                                         objectName.c_str());
            const std::vector<int>& list = m_vertices[corner.m_vertexIndex].m_boneIndices;
            with.insert(list.begin(), list.end());
        }
        if (static_cast<int>(with.size()) > kBoneLimit) {
            // A face that alone carries more bones than a mesh may hold can
            // go nowhere: splitting again would never end.
            if (mesh->m_faces.empty())
                return false;
            mesh->Close(bones);
            m_meshes.push_back(std::move(mesh));
            mesh = start();
            bones.clear();
            continue;
        }
        bones = std::move(with);
        mesh->m_faces.push_back(faces[f]);
        ++f;
    }
    mesh->Close(bones);
    m_meshes.push_back(std::move(mesh));
    return true;
}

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
            Tangent t{(p1.x - p0.x) * (t2 - t0) - (p2.x - p0.x) * (t1 - t0),
                      (p1.y - p0.y) * (t2 - t0) - (p2.y - p0.y) * (t1 - t0),
                      (p1.z - p0.z) * (t2 - t0) - (p2.z - p0.z) * (t1 - t0)};
            if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) {
                t = {1.0f, 0.0f, 0.0f};
            } else {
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
    for (Tangent& t : m_tangents) {
        const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        if (length != 0.0f)
            t = {t.x / length, t.y / length, t.z / length};
    }
}

bool CPolyData::ApplyProperties(const char* text, std::size_t length) {
    std::vector<CPolyMesh*> meshes;
    meshes.reserve(m_meshes.size());
    for (const auto& mesh : m_meshes)
        meshes.push_back(mesh.get());
    return ApplyModelProperties(text, length, meshes);
}

bool CPolyData::CombineSurfaces(ISurfaceFactory* factory, IGraph* graph) {
    CCombineSurfaceList list(1024, 1024);
    auto firstSurface = [](const CPolyMaterial* material) -> ISurface* {
        const auto& frames = material->m_textures.GetFrames();
        return frames.empty() || frames[0] == nullptr ? nullptr : frames[0]->GetSourceSurface();
    };
    std::set<CPolyMaterial*> combined;
    for (const auto& mesh : m_meshes) {
        CPolyMaterial* material = GetMaterial(mesh->m_materialIndex, mesh->m_subMaterialIndex);
        if (!mesh->CanCombine(material))
            continue;
        ISurface* surface = firstSurface(material);
        if (surface == nullptr)
            continue;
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
        image->Release();
        auto* texture = new CGameTexture(0);
        if (m_textureManager != nullptr)
            texture->SetReductionLevel(m_textureManager->GetReductionLevel());
        texture->SetSourceSurface(source);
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

    for (const auto& mesh : m_meshes) {
        const CPolyMaterial* material = GetMaterial(mesh->m_materialIndex, mesh->m_subMaterialIndex);
        if (!mesh->CanCombine(material))
            continue;
        ISurface* surface = firstSurface(material);
        if (surface == nullptr || !list.Contains(surface))
            continue;
        const int page = list.IndexOf(surface);
        if (page == -1)
            continue;
        float scaleU = 1.0f, offsetU = 0.0f, scaleV = 1.0f, offsetV = 0.0f;
        list.GetTextureTransform(surface, scaleU, offsetU, scaleV, offsetV);
        mesh->m_materialIndex = kCombinedMaterialBase + page;
        mesh->m_subMaterialIndex = 0;
        mesh->TransformUV(scaleU, offsetU, scaleV, offsetV);
    }

    for (CPolyMaterial* material : combined) {
        const bool used = std::any_of(m_meshes.begin(), m_meshes.end(), [&](const auto& mesh) {
            return GetMaterial(mesh->m_materialIndex, mesh->m_subMaterialIndex) == material;
        });
        if (!used)
            m_materials.Remove(material);
    }
    return true;
}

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
            if (m_meshes[j] == nullptr || !m_meshes[i]->IsMergeable(*m_meshes[j], kBoneLimit))
                continue;
            m_meshes[i]->Merge(*m_meshes[j]);
            m_meshes[j].reset();
        }
    }
    m_meshes.erase(std::remove(m_meshes.begin(), m_meshes.end(), nullptr), m_meshes.end());
}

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
    text += common::FormatString(common::SJ("オブジェクト数 = %d\n").c_str(), static_cast<int>(m_meshes.size()));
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
