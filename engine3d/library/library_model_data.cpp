/*
 * Library functions that inspect a loaded model and edit the skeleton of its instance, and that
 * also handle an instance's lines and particle effect. Calls pass through nested wrappers:
 * BoolOnModel and its siblings find the instance and its model, OnBone or OnShape check the index
 * in slot 2, and the innermost step does the work. Steps write their ref slots themselves, while
 * the outer wrapper writes the result. The model is passed as const; changes to bones and shapes
 * go to the instance's skeleton.
 */
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_instance_helpers.h"
#include "engine3d/library/motion_model_data_helpers.h"
#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/resource_surface.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_engine_module.h"
#include "foundation/files/file_functions.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// The instance's model once it has loaded; null while a job may still build
// (or drop) it and its skeleton.
const CPolyData* ModelOf(const CInstance& instance) {
    return instance.IsPolyDataLoading() ? nullptr : instance.GetPolyData();
}

// Most functions of the family read or change the called instance's loaded
// model or its skeleton: one step on both. An invalid plug-in or instance
// number, or an instance without a loaded model, answers the function's
// failure result (false, the given int, 0.0) and runs nothing.
template <typename Result>
using ModelStep = Result (*)(CInstance& instance, const CPolyData& model, const CLibraryCall& call);

// The step takes references, so it may run only after both pointers are tested. A false result can
// mean a missing model or a step that failed; the caller cannot tell which.
template <ModelStep<bool> Step>
void BoolOnModel(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    const CPolyData* model = instance ? ModelOf(*instance) : nullptr;
    call.SetBool(model && Step(*instance, *model, call));
}

// Each row picks its own failure number: 0 for counts and sizes, -1 for types and indices, where 0
// could be a real answer.
template <ModelStep<std::int32_t> Step, std::int32_t Invalid>
void IntOnModel(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    const CPolyData* model = instance ? ModelOf(*instance) : nullptr;
    call.SetInt(model ? Step(*instance, *model, call) : Invalid);
}

// A missing model answers 0.0, which a caller cannot tell from a real value of 0.0.
template <ModelStep<float> Step>
void FloatOnModel(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    const CPolyData* model = instance ? ModelOf(*instance) : nullptr;
    call.SetFloat(model ? Step(*instance, *model, call) : 0.0f);
}

// The model's reports as text into the string in slot 2, empty without a
// model. Writes no result: the cell keeps what the caller put there.
template <std::string (*Report)(const CPolyData& model)>
void ModelReport(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    // An invalid instance leaves the caller's string as it was, whereas a valid instance without a
    // model gets it emptied below.
    if (instance == nullptr)
        return;
    const CPolyData* model = ModelOf(*instance);
    call.SetRefText(2, model ? Report(*model) : std::string());
}

std::string Statistics(const CPolyData& model) {
    return model.DumpStatistics();
}

std::string MaterialReport(const CPolyData& model) {
    return model.GetMaterials().DumpText();
}

// The mesh at n, or null when n is negative or past the end. The pointer is borrowed from the
// model, so it must not be kept beyond the call.
const CPolyMesh* MeshAt(const CPolyData& model, int n) {
    const auto& meshes = model.GetMeshes();
    return n >= 0 && static_cast<std::size_t>(n) < meshes.size() ? meshes[static_cast<std::size_t>(n)].get()
                                                                 : nullptr;
}

// These are the bones stored in the model, with name and parent. The bones that OnBone works on
// belong to the instance's skeleton and are a different type.
const CPolyData::Bone* ModelBoneAt(const CPolyData& model, int n) {
    const auto& bones = model.GetBones();
    return n >= 0 && static_cast<std::size_t>(n) < bones.size() ? &bones[static_cast<std::size_t>(n)]
                                                                : nullptr;
}

// Each distinct texture of the materials, by its source surface's size.
int TextureMemory(const CPolyData& model) {
    // The set drops duplicates: a texture shared by three materials is counted once.
    std::set<CGameTexture*> textures;
    for (const auto& [index, material] : model.GetMaterials().m_materials)
        if (material != nullptr)
            material->CollectTextures(textures);
    std::vector<std::pair<int, int>> sizes;
    for (CGameTexture* texture : textures) {
        // A texture without a source surface has no size to offer and adds nothing to the sum.
        CResourceSurface* surface = texture ? texture->GetSourceSurface() : nullptr;
        if (surface != nullptr)
            sizes.emplace_back(surface->GetWidth(), surface->GetHeight());
    }
    return librarycall::TextureMemorySum(sizes);
}

// Moves a by scale times b. A negative scale goes the opposite way, which is how DrawBoneLines
// gets opposite corners from one direction.
math::Vector3 Add(const math::Vector3& a, const math::Vector3& b, float scale) {
    return {a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale};
}

// The vector that leads from the first point to the second, not normalized.
math::Vector3 Towards(const math::Vector3& from, const math::Vector3& to) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

// The skeleton of the model instance as lines of the line instance: per bone
// a small diamond a quarter along the bone, joined to its origin and its tip.
void DrawBoneLines(CInstance& lines, const CInstance& model, const CPolyData& data, int marked1,
                   int marked2) {
    // Old lines go first, so a repeated call replaces the drawing instead of piling up on it.
    lines.GetLines().clear();
    const auto& bones = data.GetBones();
    const int count = static_cast<int>(bones.size());
    // One child per bone, -1 for none. The last child found wins: if bones 1 and 2 both have
    // parent 0, child[0] ends as 2. Parents outside the list are skipped, so they never index the
    // vector.
    std::vector<int> child(bones.size(), -1);
    for (int j = 0; j < count; ++j) {
        const int parent = bones[static_cast<std::size_t>(j)].m_parent;
        if (parent >= 0 && parent < count)
            child[static_cast<std::size_t>(parent)] = j;
    }
    for (int i = 0; i < count; ++i) {
        const math::Vector3 origin = model.GetBonePosition(i, {0.0f, 0.0f, 0.0f});
        // A bone without a child has no distance to measure and is drawn 0.1 long.
        float length = 0.1f;
        if (const int c = child[static_cast<std::size_t>(i)]; c >= 0) {
            const math::Vector3 d = Towards(origin, model.GetBonePosition(c, {0.0f, 0.0f, 0.0f}));
            length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        // The tip lies on the bone's own x axis at the measured length, not at the child itself.
        // With a child 2.0 away the tip is the bone's point (2, 0, 0), and without scaling the
        // diamond sits 0.5 from the origin.
        const math::Vector3 tip = model.GetBonePosition(i, {length, 0.0f, 0.0f});
        const math::Vector3 q = Add(origin, Towards(origin, tip), 0.25f);
        math::Vector3 u;
        math::Vector3 w;
        // The directions of the bone's y and z axes. Normalizing them keeps each corner 0.01 from
        // the diamond's centre however the bone is scaled.
        math::Vec3Normalize(Towards(origin, model.GetBonePosition(i, {0.0f, 1.0f, 0.0f})), &u);
        math::Vec3Normalize(Towards(origin, model.GetBonePosition(i, {0.0f, 0.0f, 1.0f})), &w);
        const math::Vector3 diamond[4] = {Add(q, u, 0.01f), Add(q, u, -0.01f), Add(q, w, 0.01f),
                                          Add(q, w, -0.01f)};
        // The first mark is tested first, so it wins when both name the same bone. A mark that
        // matches no bone, such as -1, colours nothing.
        const std::uint32_t colour = i == marked1 ? 0x0000C0u : i == marked2 ? 0xFF0000u : 0xC0C0C0u;
        const auto line = [&](const math::Vector3& a, const math::Vector3& b) {
            lines.AddLine(a, colour, b, colour);
        };
        // Corners 0 and 1 lie opposite each other, as do 2 and 3, so the outline joins each of the
        // first pair to each of the second. With the lines to origin and tip this makes 12 lines
        // per bone.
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
    // An effect that is still loading counts as no effect, so a half-built one is never written to
    // disk.
    const CParticleEffect* effect = instance.IsEffectLoading() ? nullptr : instance.GetEffect();
    CSealEngineModule* module = GetModule();
    CResourceManager* resources = module ? module->GetResourceManager() : nullptr;
    if (effect == nullptr || effect->GetEffectName().empty() || resources == nullptr)
        return false;
    std::string path;
    // When the join refuses the file name, nothing is saved and the answer is false.
    if (!filesystem::JoinInsideFolder(resources->GetBaseFolder(), effect->GetFileName(), path))
        return false;
    return effect->Save(path);
}

// The skeleton as lines: slot 1 names the line instance, slot 2 the model
// instance; false when either is invalid.
using LinesStep = bool (*)(CInstance& lines, CInstance& model, const CLibraryCall& call);

// Both instances are looked up in the plug-in from slot 0, so a model cannot be drawn into the
// lines of another plug-in. The step runs only when both exist.
template <LinesStep Step>
void OnLinesAndModel(const CLibraryCall& call) {
    CInstance* lines = InstanceAt(call.Int(0), call.Int(1));
    CInstance* model = InstanceAt(call.Int(0), call.Int(2));
    call.SetBool(lines && model && Step(*lines, *model, call));
}

// Slots 3 and 4 name the two bones to mark. Without a loaded model this answers false and leaves
// the earlier lines standing, unlike BoneShapeLines, which clears them while the model loads and
// answers true.
bool BoneLines(CInstance& lines, CInstance& model, const CLibraryCall& call) {
    const CPolyData* data = ModelOf(model);
    if (data)
        DrawBoneLines(lines, model, *data, call.Int(3), call.Int(4));
    return data != nullptr;
}

bool BoneShapeLines(CInstance& lines, CInstance& model, const CLibraryCall& call) {
    // A skeleton a job is still building has no shapes to draw yet.
    if (model.IsPolyDataLoading())
        lines.GetLines().clear();
    else
        lines.AddBoneShapeLines(model, call.Int(3), call.Int(4));
    return true;
}

// Reads three slots in a row as x, y and z: with first at 3 it takes slots 3, 4 and 5.
math::Vector3 VectorAt(const CLibraryCall& call, int first) {
    return {call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}

// The counterpart of VectorAt: the three slots from first on must be ref floats.
void VectorToRefs(const CLibraryCall& call, int first, const math::Vector3& v) {
    call.SetRefFloat(first, v.x);
    call.SetRefFloat(first + 1, v.y);
    call.SetRefFloat(first + 2, v.z);
}

// Steps that need no model.

bool BonePosition(CInstance& instance, const CLibraryCall& call) {
    // Slot 2 names the bone, slots 3 to 5 hold a point relative to it, and the refs in 6 to 8
    // receive the resulting position.
    VectorToRefs(call, 6, instance.GetBonePosition(call.Int(2), VectorAt(call, 3)));
    return true;
}

bool ClearLines(CInstance& instance, const CLibraryCall&) {
    instance.GetLines().clear();
    return true;
}

// Each end takes four slots: point in 2 to 4 with its colour in 5, then point in 6 to 8 with its
// colour in 9. The cast to unsigned keeps the bits, so a colour with its top bit set survives
// arriving as a negative int.
bool AddLine(CInstance& instance, const CLibraryCall& call) {
    instance.AddLine(VectorAt(call, 2), static_cast<std::uint32_t>(call.Int(5)), VectorAt(call, 6),
                     static_cast<std::uint32_t>(call.Int(9)));
    return true;
}

bool SaveInstanceEffect(CInstance& instance, const CLibraryCall&) {
    return SaveEffect(instance);
}

// Without a loaded effect the refs in slots 2 and 3 keep the caller's values.
bool EffectFrameRange(CInstance& instance, const CLibraryCall& call) {
    const CParticleEffect* effect = instance.IsEffectLoading() ? nullptr : instance.GetEffect();
    if (effect == nullptr)
        return false;
    int start = 0;
    int end = 0;
    effect->GetFrameRange(start, end);
    call.SetRefInt(2, start);
    call.SetRefInt(3, end);
    return true;
}

// Steps on the model's data; the index is slot 2.

std::int32_t MaterialCount(CInstance&, const CPolyData& model, const CLibraryCall&) {
    // This counts entries, including those whose material pointer is null, which TextureMemory
    // skips.
    return static_cast<std::int32_t>(model.GetMaterials().m_materials.size());
}

// The lookup goes through the instance, not through the model passed in. The ref in slot 3 is
// written only when a name was found.
bool MaterialName(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    std::string name;
    const bool found = instance.GetMaterialName(call.Int(2), name);
    if (found)
        call.SetRefText(3, name);
    return found;
}

std::int32_t BoneCount(CInstance&, const CPolyData& model, const CLibraryCall&) {
    return model.GetBoneCount();
}

// On a bad index the string in slot 3 stays as the caller left it.
bool BoneName(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyData::Bone* bone = ModelBoneAt(model, call.Int(2));
    if (bone)
        call.SetRefText(3, bone->m_name);
    return bone != nullptr;
}

// The parent is handed over as stored, so the caller has to expect a number that names no bone, as
// DrawBoneLines does.
bool BoneParent(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyData::Bone* bone = ModelBoneAt(model, call.Int(2));
    if (bone)
        call.SetRefInt(3, bone->m_parent);
    return bone != nullptr;
}

// Writes from the instance's skeleton, the same one StoreBoneValue edits, so bone changes made
// through this family are in it.
bool SaveBoneFile(CInstance& instance, const CPolyData&, const CLibraryCall&) {
    return instance.GetSkeleton().WriteBoneFile();
}

std::int32_t PolygonCount(CInstance&, const CPolyData& model, const CLibraryCall&) {
    return model.GetPolygonCount();
}

std::int32_t VertexCount(CInstance&, const CPolyData& model, const CLibraryCall&) {
    // Container sizes are unsigned and wider on 64-bit builds, so they are narrowed to the call's
    // 32-bit result.
    return static_cast<std::int32_t>(model.GetVertices().size());
}

std::int32_t NormalCount(CInstance&, const CPolyData& model, const CLibraryCall&) {
    return static_cast<std::int32_t>(model.GetNormals().size());
}

std::int32_t MeshCount(CInstance&, const CPolyData& model, const CLibraryCall&) {
    return static_cast<std::int32_t>(model.GetMeshes().size());
}

bool MeshName(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyMesh* mesh = MeshAt(model, call.Int(2));
    if (mesh)
        call.SetRefText(3, mesh->m_name);
    return mesh != nullptr;
}

// A missing mesh answers -1, the same number the table gives for a missing model, so callers test
// for one failure value.
std::int32_t MeshMaterial(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyMesh* mesh = MeshAt(model, call.Int(2));
    return mesh ? mesh->m_materialIndex : -1;
}

std::int32_t MeshSubMaterial(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyMesh* mesh = MeshAt(model, call.Int(2));
    return mesh ? mesh->m_subMaterialIndex : -1;
}

// Here a missing mesh answers 0, just like a mesh without faces.
std::int32_t MeshPolygonCount(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyMesh* mesh = MeshAt(model, call.Int(2));
    return mesh ? static_cast<std::int32_t>(mesh->m_faces.size()) : 0;
}

// False covers both a mesh without the flag and an index outside the list.
bool MeshAlpha(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    const CPolyMesh* mesh = MeshAt(model, call.Int(2));
    return mesh && mesh->m_alpha;
}

// Gives TextureMemory the signature that IntOnModel expects of a step.
std::int32_t TextureMemoryOf(CInstance&, const CPolyData& model, const CLibraryCall&) {
    return TextureMemory(model);
}

// Slots 2 and 3 give the place to look up. The height reaches the ref in slot 4 only when one was
// found, so the result must be checked before the ref is used.
bool ModelHeight(CInstance&, const CPolyData& model, const CLibraryCall& call) {
    float height = 0.0f;
    const bool found = model.GetHeightDetection().GetHeight(call.Float(2), call.Float(3), height);
    if (found)
        call.SetRefFloat(4, height);
    return found;
}

// Steps on one bone of the instance's skeleton, named by slot 2: a bone the
// skeleton lacks answers false. Reading goes through the skeleton as it
// stands; changing a bone counts as changing its transforms.
using BoneStep = bool (*)(CInstance& instance, int bone, const CLibraryCall& call);

template <BoneStep Step>
bool OnBone(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    const int n = call.Int(2);
    // The const view picks the const GetSkeleton, so checking the number does not itself count as
    // a change. The step runs only for a valid bone and can index without testing again.
    return std::as_const(instance).GetSkeleton().GetBones().IsValid(n) && Step(instance, n, call);
}

// For steps that only read. It does no range check and relies on OnBone having tested n.
const CBone& ReadBone(const CInstance& instance, int n) {
    return instance.GetSkeleton().GetBones()[n];
}

// For steps that write. Getting the bone this way already counts as a change, so readers should
// stay with ReadBone. As there, n must have been tested.
CBone& EditBone(CInstance& instance, int n) {
    return instance.GetSkeleton().GetBones()[n];
}

// The flag itself is the result, so a bone that does not swing and a bone that does not exist both
// read as false.
bool BoneSwing(CInstance& instance, int n, const CLibraryCall&) {
    return ReadBone(instance, n).m_swing;
}

// The instance can still refuse a bone that passed OnBone, and then the refs in slots 3 to 5 are
// left alone.
bool BoneAngles(CInstance& instance, int n, const CLibraryCall& call) {
    math::Vector3 degrees{};
    if (!instance.GetBoneAngles(n, degrees))
        return false;
    VectorToRefs(call, 3, degrees);
    return true;
}

// The member pointer lets one step serve both the minimum and the maximum angle.
template <math::Vector3 CBone::*Field>
bool BoneVectorToRefs(CInstance& instance, int n, const CLibraryCall& call) {
    VectorToRefs(call, 3, ReadBone(instance, n).*Field);
    return true;
}

// Slot 3 (slots 3 to 5 for a vector) stored into the bone.
template <auto Field>
bool StoreBoneValue(CInstance& instance, int n, const CLibraryCall& call) {
    // This has to be a reference, since a copy would take the new value and leave the bone
    // unchanged.
    auto& field = EditBone(instance, n).*Field;
    using Value = std::remove_reference_t<decltype(field)>;
    // The branch not taken is never instantiated, so ArgumentAs is not asked for a vector and
    // VectorAt is not assigned to a plain number.
    if constexpr (std::is_same_v<Value, math::Vector3>)
        field = VectorAt(call, 3);
    else
        field = ArgumentAs<Value>(call, 3);
    return true;
}

// A float of the bone as the result; 0.0 for a bone the skeleton lacks.
template <float CBone::*Field>
float BoneValue(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    // OnBone only fits steps that answer a bool, so this float step makes the same validity check
    // itself, again through the const view.
    const CBoneList& bones = std::as_const(instance).GetSkeleton().GetBones();
    const int n = call.Int(2);
    return bones.IsValid(n) ? bones[n].*Field : 0.0f;
}

// The skeleton's collision shapes, the shape named by slot 2.

const CBoneCollisionShape* ShapeAt(const CInstance& instance, int n) {
    // The instance is const here, so reading a shape uses the const skeleton, whereas OnShape
    // takes the list through the non-const one.
    const CBoneCollisionShapeList& shapes = instance.GetSkeleton().GetShapes();
    return n >= 0 && n < shapes.GetCount() ? &shapes[n] : nullptr;
}

std::int32_t ShapeCount(CInstance& instance, const CPolyData&, const CLibraryCall&) {
    return std::as_const(instance).GetSkeleton().GetShapes().GetCount();
}

// A shape outside the list answers -1, the same as a missing model.
std::int32_t ShapeType(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    const CBoneCollisionShape* shape = ShapeAt(instance, call.Int(2));
    return shape ? shape->m_shapeType : -1;
}

float ShapeRadius(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    const CBoneCollisionShape* shape = ShapeAt(instance, call.Int(2));
    return shape ? shape->m_radius : 0.0f;
}

std::int32_t ShapeBone(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    const CBoneCollisionShape* shape = ShapeAt(instance, call.Int(2));
    return shape ? shape->m_bone : -1;
}

// Adds a default-constructed shape; the caller fills in type, points, radius and bone with the
// setters afterwards.
bool AddShape(CInstance& instance, const CPolyData&, const CLibraryCall&) {
    instance.GetSkeleton().GetShapes().Add(CBoneCollisionShape());
    return true;
}

// Steps that change or write out one shape: a shape outside the list
// answers false.
using ShapeStep = bool (*)(CBoneCollisionShapeList& shapes, int shape, const CLibraryCall& call);

// The step gets the whole list and the tested number rather than a single shape, because
// RemoveShape needs the list to work on.
template <ShapeStep Step>
bool OnShape(CInstance& instance, const CPolyData&, const CLibraryCall& call) {
    CBoneCollisionShapeList& shapes = instance.GetSkeleton().GetShapes();
    const int n = call.Int(2);
    return n >= 0 && n < shapes.GetCount() && Step(shapes, n, call);
}

// Point chooses which end of the shape goes out through the refs in slots 3 to 5.
template <math::Vector3 CBoneCollisionShape::*Point>
bool ShapePointToRefs(CBoneCollisionShapeList& shapes, int n, const CLibraryCall& call) {
    VectorToRefs(call, 3, shapes[n].*Point);
    return true;
}

// Slot 3 (slots 3 to 5 for a point) stored into the shape.
template <auto Field>
bool StoreShapeValue(CBoneCollisionShapeList& shapes, int n, const CLibraryCall& call) {
    // Bound by reference so that the assignment reaches the shape in the list. The field's type
    // decides how many slots are read: one for the radius, three for a point.
    auto& field = shapes[n].*Field;
    using Value = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<Value, math::Vector3>)
        field = VectorAt(call, 3);
    else
        field = ArgumentAs<Value>(call, 3);
    return true;
}

bool RemoveShape(CBoneCollisionShapeList& shapes, int n, const CLibraryCall&) {
    return shapes.Remove(n);
}

// Rows read from the outside in. For SetBoneMinAngle, BoolOnModel requires a loaded model, OnBone
// checks the bone in slot 2, and StoreBoneValue puts slots 3 to 5 into m_minAngle. A step that
// must also work without a model, such as AddLine, goes through BoolOnInstance instead.
constexpr SLibraryFunction kFunctions[] = {
    {78, "GetModelMaterialCount", &IntOnModel<MaterialCount, 0>},
    {79, "GetModelMaterialName", &BoolOnModel<MaterialName>},
    {103, "GetModelBoneCount", &IntOnModel<BoneCount, 0>},
    {104, "GetModelBoneName", &BoolOnModel<BoneName>},
    {105, "GetModelBoneParent", &BoolOnModel<BoneParent>},
    {107, "GetBonePosition", &BoolOnInstance<BonePosition>},
    {108, "SaveBoneFile", &BoolOnModel<SaveBoneFile>},
    {109, "GetBoneSwing", &BoolOnModel<OnBone<BoneSwing>>},
    {110, "SetBoneSwing", &BoolOnModel<OnBone<StoreBoneValue<&CBone::m_swing>>>},
    {111, "GetBoneAngles", &BoolOnModel<OnBone<BoneAngles>>},
    {112, "GetBoneMinAngle", &BoolOnModel<OnBone<BoneVectorToRefs<&CBone::m_minAngle>>>},
    {113, "GetBoneMaxAngle", &BoolOnModel<OnBone<BoneVectorToRefs<&CBone::m_maxAngle>>>},
    {114, "SetBoneMinAngle", &BoolOnModel<OnBone<StoreBoneValue<&CBone::m_minAngle>>>},
    {115, "SetBoneMaxAngle", &BoolOnModel<OnBone<StoreBoneValue<&CBone::m_maxAngle>>>},
    {116, "SetBoneMass", &BoolOnModel<OnBone<StoreBoneValue<&CBone::m_mass>>>},
    {117, "SetBoneDamping", &BoolOnModel<OnBone<StoreBoneValue<&CBone::m_damping>>>},
    {118, "SetBoneCollisionFactor", &BoolOnModel<OnBone<StoreBoneValue<&CBone::m_collisionFactor>>>},
    {119, "GetBoneMass", &FloatOnModel<BoneValue<&CBone::m_mass>>},
    {120, "GetBoneDamping", &FloatOnModel<BoneValue<&CBone::m_damping>>},
    {121, "GetBoneCollisionFactor", &FloatOnModel<BoneValue<&CBone::m_collisionFactor>>},
    {122, "GetBoneShapeCount", &IntOnModel<ShapeCount, 0>},
    {123, "GetBoneShapeType", &IntOnModel<ShapeType, -1>},
    {124, "GetBoneShapePointA", &BoolOnModel<OnShape<ShapePointToRefs<&CBoneCollisionShape::m_pointA>>>},
    {125, "GetBoneShapePointB", &BoolOnModel<OnShape<ShapePointToRefs<&CBoneCollisionShape::m_pointB>>>},
    {126, "GetBoneShapeRadius", &FloatOnModel<ShapeRadius>},
    {127, "GetBoneShapeBone", &IntOnModel<ShapeBone, -1>},
    {128, "SetBoneShapeType", &BoolOnModel<OnShape<StoreShapeValue<&CBoneCollisionShape::m_shapeType>>>},
    {129, "SetBoneShapePointA", &BoolOnModel<OnShape<StoreShapeValue<&CBoneCollisionShape::m_pointA>>>},
    {130, "SetBoneShapePointB", &BoolOnModel<OnShape<StoreShapeValue<&CBoneCollisionShape::m_pointB>>>},
    {131, "SetBoneShapeRadius", &BoolOnModel<OnShape<StoreShapeValue<&CBoneCollisionShape::m_radius>>>},
    {132, "SetBoneShapeBone", &BoolOnModel<OnShape<StoreShapeValue<&CBoneCollisionShape::m_bone>>>},
    {133, "AddBoneShape", &BoolOnModel<AddShape>},
    {134, "RemoveBoneShape", &BoolOnModel<OnShape<RemoveShape>>},
    {135, "GetModelPolygonCount", &IntOnModel<PolygonCount, 0>},
    {136, "GetModelVertexCount", &IntOnModel<VertexCount, 0>},
    {137, "GetModelNormalCount", &IntOnModel<NormalCount, 0>},
    {138, "GetModelMeshCount", &IntOnModel<MeshCount, 0>},
    {139, "GetModelMeshName", &BoolOnModel<MeshName>},
    {140, "GetModelMeshMaterial", &IntOnModel<MeshMaterial, -1>},
    {141, "GetModelMeshSubMaterial", &IntOnModel<MeshSubMaterial, -1>},
    {142, "GetModelMeshPolygonCount", &IntOnModel<MeshPolygonCount, 0>},
    {143, "GetModelMeshAlpha", &BoolOnModel<MeshAlpha>},
    {144, "GetModelTextureMemory", &IntOnModel<TextureMemoryOf, 0>},
    {145, "GetModelReport", &ModelReport<Statistics>},
    {146, "GetModelMaterialReport", &ModelReport<MaterialReport>},
    {147, "GetModelHeight", &BoolOnModel<ModelHeight>},
    {148, "ClearInstanceLines", &BoolOnInstance<ClearLines>},
    {149, "AddInstanceLine", &BoolOnInstance<AddLine>},
    {163, "DrawBoneLines", &OnLinesAndModel<BoneLines>},
    {164, "DrawBoneShapeLines", &OnLinesAndModel<BoneShapeLines>},
    {165, "SaveInstanceEffect", &BoolOnInstance<SaveInstanceEffect>},
    {166, "GetInstanceEffectFrameRange", &BoolOnInstance<EffectFrameRange>},
};

}  // namespace

// The rows refer to a table with static storage, so they do not expire with this call.
FunctionRows ModelDataFunctions() {
    return kFunctions;
}

}  // namespace sealengine
