#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "engine3d/library/library_families.h"
#include "engine3d/library/motion_model_data_helpers.h"
#include "engine3d/particles/particle_effect.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/resource_surface.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_engine_module.h"
#include "foundation/file_functions.h"

namespace sealengine {

namespace {

using librarycall::Failure;
using librarycall::PutText;

// What each number of the family answers for an invalid plug-in or instance,
// a missing model or effect and an index out of range; false for a number
// of another family.
bool FailureOf(int function, Failure& failure) {
    switch (function) {
        case 78:
        case 103:
        case 122:
        case 135:
        case 136:
        case 137:
        case 138:
        case 142:
        case 144:
            failure = Failure::kZero;
            return true;
        case 119:
        case 120:
        case 121:
        case 126:
            failure = Failure::kFloatZero;
            return true;
        case 123:
        case 127:
        case 140:
        case 141:
            failure = Failure::kMinusOne;
            return true;
        case 145:
        case 146:
            failure = Failure::kNone;
            return true;
        default:
            break;
    }
    if (function == 79 || (function >= 104 && function <= 149 && function != 106) ||
        (function >= 163 && function <= 166)) {
        failure = Failure::kFalse;
        return true;
    }
    return false;
}

// The instance's model once it has loaded; null while a job may still build
// (or drop) it and its skeleton.
const CPolyData* ModelOf(const CInstance& instance) {
    return instance.IsPolyDataLoading() ? nullptr : instance.GetPolyData();
}

const CPolyMesh* MeshAt(const CPolyData& model, int n) {
    const auto& meshes = model.GetMeshes();
    return n >= 0 && static_cast<std::size_t>(n) < meshes.size() ? meshes[static_cast<std::size_t>(n)].get()
                                                                 : nullptr;
}

const CPolyData::Bone* ModelBoneAt(const CPolyData& model, int n) {
    const auto& bones = model.GetBones();
    return n >= 0 && static_cast<std::size_t>(n) < bones.size() ? &bones[static_cast<std::size_t>(n)]
                                                                : nullptr;
}

// Each distinct texture of the materials, by its source surface's size.
int TextureMemory(const CPolyData& model) {
    std::set<CGameTexture*> textures;
    for (const auto& [index, material] : model.GetMaterials().m_materials)
        if (material != nullptr)
            material->CollectTextures(textures);
    std::vector<std::pair<int, int>> sizes;
    for (CGameTexture* texture : textures) {
        CResourceSurface* surface = texture ? texture->GetSourceSurface() : nullptr;
        if (surface != nullptr)
            sizes.emplace_back(surface->GetWidth(), surface->GetHeight());
    }
    return librarycall::TextureMemorySum(sizes);
}

math::Vector3 Add(const math::Vector3& a, const math::Vector3& b, float scale) {
    return {a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale};
}

math::Vector3 Towards(const math::Vector3& from, const math::Vector3& to) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

// The skeleton of the model instance as lines of the line instance: per bone
// a small diamond a quarter along the bone, joined to its origin and its tip.
void DrawBoneLines(CInstance& lines, const CInstance& model, const CPolyData& data, int marked1,
                   int marked2) {
    lines.GetLines().clear();
    const auto& bones = data.GetBones();
    const int count = static_cast<int>(bones.size());
    std::vector<int> child(bones.size(), -1);
    for (int j = 0; j < count; ++j) {
        const int parent = bones[static_cast<std::size_t>(j)].m_parent;
        if (parent >= 0 && parent < count)
            child[static_cast<std::size_t>(parent)] = j;
    }
    for (int i = 0; i < count; ++i) {
        const math::Vector3 origin = model.GetBonePosition(i, {0.0f, 0.0f, 0.0f});
        float length = 0.1f;
        if (const int c = child[static_cast<std::size_t>(i)]; c >= 0) {
            const math::Vector3 d = Towards(origin, model.GetBonePosition(c, {0.0f, 0.0f, 0.0f}));
            length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        const math::Vector3 tip = model.GetBonePosition(i, {length, 0.0f, 0.0f});
        const math::Vector3 q = Add(origin, Towards(origin, tip), 0.25f);
        math::Vector3 u;
        math::Vector3 w;
        math::Vec3Normalize(Towards(origin, model.GetBonePosition(i, {0.0f, 1.0f, 0.0f})), &u);
        math::Vec3Normalize(Towards(origin, model.GetBonePosition(i, {0.0f, 0.0f, 1.0f})), &w);
        const math::Vector3 diamond[4] = {Add(q, u, 0.01f), Add(q, u, -0.01f), Add(q, w, 0.01f),
                                          Add(q, w, -0.01f)};
        const std::uint32_t colour = i == marked1 ? 0x0000C0u : i == marked2 ? 0xFF0000u : 0xC0C0C0u;
        const auto line = [&](const math::Vector3& a, const math::Vector3& b) {
            lines.AddLine(a, colour, b, colour);
        };
        line(diamond[0], diamond[2]);
        line(diamond[0], diamond[3]);
        line(diamond[1], diamond[2]);
        line(diamond[1], diamond[3]);
        for (const math::Vector3& corner : diamond)
            line(origin, corner);
        for (const math::Vector3& corner : diamond)
            line(tip, corner);
    }
}

// The effect written back to its own file, joined inside the game folder.
bool SaveEffect(const CInstance& instance) {
    const CParticleEffect* effect = instance.IsEffectLoading() ? nullptr : instance.GetEffect();
    CSealEngineModule* module = GetModule();
    CResourceManager* resources = module ? module->GetResourceManager() : nullptr;
    if (effect == nullptr || effect->GetEffectName().empty() || resources == nullptr)
        return false;
    std::string path;
    if (!filesystem::JoinInsideFolder(resources->GetBaseFolder(), effect->GetFileName(), path))
        return false;
    return effect->Save(path);
}

// Numbers on the skeleton's bones (109-121): the bone is the third argument.
bool CallBoneFunction(int function, CInstance& instance, const LibraryCall& call) {
    const int n = call.Int(2);
    const CSkeleton& skeleton = instance.GetSkeleton();
    if (!skeleton.GetBones().IsValid(n))
        return false;
    const CBone& bone = skeleton.GetBones()[n];
    const auto put3 = [&](const math::Vector3& v) {
        SetRefFloat(call, 3, v.x);
        SetRefFloat(call, 4, v.y);
        SetRefFloat(call, 5, v.z);
        return true;
    };
    const auto edit = [&]() -> CBone& { return instance.GetSkeleton().GetBones()[n]; };
    const math::Vector3 given{call.Float(3), call.Float(4), call.Float(5)};
    switch (function) {
        case 109:
            return bone.m_swing;
        case 110:
            edit().m_swing = call.Bool(3);
            return true;
        case 111: {
            math::Vector3 degrees{};
            return instance.GetBoneAngles(n, degrees) && put3(degrees);
        }
        case 112:
            return put3(bone.m_minAngle);
        case 113:
            return put3(bone.m_maxAngle);
        case 114:
            edit().m_minAngle = given;
            return true;
        case 115:
            edit().m_maxAngle = given;
            return true;
        case 116:
            edit().m_mass = call.Float(3);
            return true;
        case 117:
            edit().m_damping = call.Float(3);
            return true;
        case 118:
            edit().m_collisionFactor = call.Float(3);
            return true;
        default:
            return false;
    }
}

float BoneValue(int function, const CInstance& instance, int n) {
    const CBoneList& bones = instance.GetSkeleton().GetBones();
    if (!bones.IsValid(n))
        return 0.0f;
    return function == 119   ? bones[n].m_mass
           : function == 120 ? bones[n].m_damping
                             : bones[n].m_collisionFactor;
}

// Setters and ref getters of the collision shapes (124, 125, 128-132, 134).
bool CallShapeFunction(int function, CInstance& instance, const LibraryCall& call) {
    CBoneCollisionShapeList& shapes = instance.GetSkeleton().GetShapes();
    const int n = call.Int(2);
    if (n < 0 || n >= shapes.GetCount())
        return false;
    if (function == 134)
        return shapes.Remove(n);
    CBoneCollisionShape& shape = shapes[n];
    const math::Vector3 given{call.Float(3), call.Float(4), call.Float(5)};
    switch (function) {
        case 124:
        case 125: {
            const math::Vector3& point = function == 124 ? shape.m_pointA : shape.m_pointB;
            SetRefFloat(call, 3, point.x);
            SetRefFloat(call, 4, point.y);
            SetRefFloat(call, 5, point.z);
            return true;
        }
        case 128:
            shape.m_shapeType = call.Int(3);
            return true;
        case 129:
            shape.m_pointA = given;
            return true;
        case 130:
            shape.m_pointB = given;
            return true;
        case 131:
            shape.m_radius = call.Float(3);
            return true;
        case 132:
            shape.m_bone = call.Int(3);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool CallModelDataFunction(int function, const LibraryCall& call) {
    Failure failure = Failure::kFalse;
    if (!FailureOf(function, failure))
        return false;
    if (function == 163 || function == 164) {
        CInstance* lines = InstanceAt(call.Int(0), call.Int(1));
        CInstance* model = InstanceAt(call.Int(0), call.Int(2));
        if (lines == nullptr || model == nullptr) {
            call.SetBool(false);
            return true;
        }
        if (function == 163) {
            const CPolyData* data = ModelOf(*model);
            if (data)
                DrawBoneLines(*lines, *model, *data, call.Int(3), call.Int(4));
            call.SetBool(data != nullptr);
        } else {
            // A skeleton a job is still building has no shapes to draw yet.
            if (model->IsPolyDataLoading())
                lines->GetLines().clear();
            else
                lines->AddBoneShapeLines(*model, call.Int(3), call.Int(4));
            call.SetBool(true);
        }
        return true;
    }
    CInstance* instance = InstanceAt(call.Int(0), call.Int(1));
    if (instance == nullptr) {
        librarycall::WriteFailure(failure, call);
        return true;
    }
    CInstance& it = *instance;
    const CPolyData* model = ModelOf(it);
    // The numbers that need no model.
    switch (function) {
        case 107: {
            const math::Vector3 point =
                it.GetBonePosition(call.Int(2), {call.Float(3), call.Float(4), call.Float(5)});
            SetRefFloat(call, 6, point.x);
            SetRefFloat(call, 7, point.y);
            SetRefFloat(call, 8, point.z);
            call.SetBool(true);
            return true;
        }
        case 145:
            PutText(call, 2, model ? model->DumpStatistics() : std::string());
            return true;
        case 146:
            PutText(call, 2, model ? model->GetMaterials().DumpText() : std::string());
            return true;
        case 148:
            it.GetLines().clear();
            call.SetBool(true);
            return true;
        case 149:
            it.AddLine({call.Float(2), call.Float(3), call.Float(4)}, static_cast<std::uint32_t>(call.Int(5)),
                       {call.Float(6), call.Float(7), call.Float(8)},
                       static_cast<std::uint32_t>(call.Int(9)));
            call.SetBool(true);
            return true;
        case 165:
            call.SetBool(SaveEffect(it));
            return true;
        case 166: {
            const CParticleEffect* effect = it.IsEffectLoading() ? nullptr : it.GetEffect();
            if (effect) {
                int start = 0;
                int end = 0;
                effect->GetFrameRange(start, end);
                SetRefInt(call, 2, start);
                SetRefInt(call, 3, end);
            }
            call.SetBool(effect != nullptr);
            return true;
        }
        default:
            break;
    }
    // Everything else reads or changes the loaded model or its skeleton.
    if (model == nullptr) {
        librarycall::WriteFailure(failure, call);
        return true;
    }
    const int n = call.Int(2);
    const CBoneCollisionShapeList& shapes = std::as_const(it).GetSkeleton().GetShapes();
    const CBoneCollisionShape* shape = n >= 0 && n < shapes.GetCount() ? &shapes[n] : nullptr;
    const CPolyMesh* mesh = MeshAt(*model, n);
    switch (function) {
        case 78:
            call.SetInt(static_cast<int>(model->GetMaterials().m_materials.size()));
            break;
        case 79: {
            std::string name;
            const bool found = it.GetMaterialName(n, name);
            if (found)
                PutText(call, 3, name);
            call.SetBool(found);
            break;
        }
        case 103:
            call.SetInt(model->GetBoneCount());
            break;
        case 104:
        case 105: {
            const CPolyData::Bone* bone = ModelBoneAt(*model, n);
            if (bone && function == 104)
                PutText(call, 3, bone->m_name);
            else if (bone)
                SetRefInt(call, 3, bone->m_parent);
            call.SetBool(bone != nullptr);
            break;
        }
        case 108:
            call.SetBool(it.GetSkeleton().WriteBoneFile());
            break;
        case 119:
        case 120:
        case 121:
            call.SetFloat(BoneValue(function, it, n));
            break;
        case 122:
            call.SetInt(shapes.GetCount());
            break;
        case 123:
            call.SetInt(shape ? shape->m_shapeType : -1);
            break;
        case 126:
            call.SetFloat(shape ? shape->m_radius : 0.0f);
            break;
        case 127:
            call.SetInt(shape ? shape->m_bone : -1);
            break;
        case 133:
            it.GetSkeleton().GetShapes().Add(CBoneCollisionShape());
            call.SetBool(true);
            break;
        case 135:
            call.SetInt(model->GetPolygonCount());
            break;
        case 136:
            call.SetInt(static_cast<int>(model->GetVertices().size()));
            break;
        case 137:
            call.SetInt(static_cast<int>(model->GetNormals().size()));
            break;
        case 138:
            call.SetInt(static_cast<int>(model->GetMeshes().size()));
            break;
        case 139:
            if (mesh)
                PutText(call, 3, mesh->m_name);
            call.SetBool(mesh != nullptr);
            break;
        case 140:
            call.SetInt(mesh ? mesh->m_materialIndex : -1);
            break;
        case 141:
            call.SetInt(mesh ? mesh->m_subMaterialIndex : -1);
            break;
        case 142:
            call.SetInt(mesh ? static_cast<int>(mesh->m_faces.size()) : 0);
            break;
        case 143:
            call.SetBool(mesh && mesh->m_alpha);
            break;
        case 144:
            call.SetInt(TextureMemory(*model));
            break;
        case 147: {
            float height = 0.0f;
            const bool found = model->GetHeightDetection().GetHeight(call.Float(2), call.Float(3), height);
            if (found)
                SetRefFloat(call, 4, height);
            call.SetBool(found);
            break;
        }
        default:
            if (function >= 109 && function <= 118)
                call.SetBool(CallBoneFunction(function, it, call));
            else
                call.SetBool(CallShapeFunction(function, it, call));
            break;
    }
    return true;
}

}  // namespace sealengine
