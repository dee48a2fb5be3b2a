/*
 * Holds the state of one 3D scene, restores it from a flat image and converts between viewport
 * points and world space. Save and Load walk the same fields in the same order with no tags
 * between them, so a change to one needs the matching change in the other. Picking turns a
 * viewport point into a world ray and hands it to an instance's height detection. Teardown waits
 * for the worker threads around clearing the instances, since they and the ground depend on each
 * other.
 */
#include "engine3d/scene/model/seal_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/resources/poly_data.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/groundwork/view_pyramid.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/worker_thread_manager.h"

namespace sealengine {

namespace {

// The bits are copied unchanged into an integer, so the value survives exactly: 1.0f is written as
// 0x3F800000.
void WriteFloat(fileimage::CFileImageMaker& maker, float value) {
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    maker.WriteInt(bits);
}

void WriteBool(fileimage::CFileImageMaker& maker, bool value) {
    maker.GetVector().push_back(value ? 1 : 0);
}

// Into [0, 360) in one step, whatever the size of the angle (a loop of
// single turns would never end for a huge one).
float WrapDegrees(float angle) {
    // NaN and infinities have no place on the circle and come back unchanged.
    if (!std::isfinite(angle))
        return angle;
    // The remainder keeps the sign of the angle: 725 gives 5 at once, while -30 stays -30 and
    // needs the turn added below to become 330.
    float wrapped = std::fmod(angle, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360 in float, which is outside the
    // half-open range.
    if (wrapped >= 360.0f)
        wrapped = 0.0f;
    return wrapped;
}

// ScreenToRay inverts this product and WorldToScreen applies it, so sharing it keeps the two
// conversions consistent.
math::Matrix ViewProjection(const CCamera& camera, const CProjection& projection) {
    math::Matrix out;
    math::MatrixMultiply(CameraViewMatrix(camera), projection.m_matrix, &out);
    return out;
}

}  // namespace

CSealModel::CSealModel(thread::CWorkerThreadManager* workers)
    : m_lightParams(new CLightParamList()), m_workers(workers) {
    m_instances.SetWorkerThreads(workers);
}

CSealModel::~CSealModel() {
    // Worker jobs that are still queued or running must finish before the instances they may use
    // are released.
    if (m_workers)
        m_workers->WaitIdle();
    // The explicit clear is needed: m_ground is declared after m_instances, so the compiler-made
    // member destruction would take the ground away first.
    m_instances.Clear();
    // Releasing a model posts the ground's rebuild: it must run before the
    // ground goes.
    if (m_workers)
        m_workers->WaitIdle();
    m_ground.Clear();
    ReleaseShared(m_lightParams);
    m_lightParams = nullptr;
}

bool CSealModel::Reset() {
    if (m_workers)
        m_workers->WaitIdle();
    m_instances.Clear();
    if (m_workers)
        m_workers->WaitIdle();
    m_ground.Clear();
    // The model's setters only store the managers. They reach the list here, so instances created
    // earlier take whatever the list held then.
    m_instances.SetResourceManager(m_resourceManager);
    m_instances.SetTextureManager(m_textureManager);
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = 800;
    m_viewport[3] = 600;
    m_projection.Setup(800, 600, 10.0f, 70.0f, 45.0f);
    // The light list is reset in place rather than replaced, so pointers obtained through
    // GetLightParams stay valid.
    m_lightParams->Reset();
    return true;
}

int CSealModel::GetSwitch(int key) const {
    // A lookup with find adds no entry, so asking for an absent key does not change what Save
    // writes.
    const auto it = m_switches.find(key);
    return it == m_switches.end() ? 0 : it->second;
}

bool CSealModel::ScreenToRay(float x, float y, math::Vector3& nearPoint, math::Vector3& farPoint) const {
    const float width = static_cast<float>(m_viewport[2]);
    const float height = static_cast<float>(m_viewport[3]);
    // The test is written as a negation so that NaN fails it too. A viewport of zero width or
    // height also fails here, which keeps the divisions below from dividing by zero.
    if (!(x >= 0.0f && x < width && y >= 0.0f && y < height))
        return false;
    // Maps the point to -1..1 with y turned upwards: in an 800 x 600 viewport, (200, 150) becomes
    // (-0.5, 0.5). The viewport's own offset takes no part, so x and y count from its corner.
    const float nx = 2.0f * x / width - 1.0f;
    const float ny = 1.0f - 2.0f * y / height;
    math::Matrix inverse;
    if (!math::MatrixInverse(ViewProjection(m_camera, m_projection), &inverse))
        return false;
    // The same point is taken back to world space at depth 0 and depth 1, which gives the two ends
    // of the ray.
    nearPoint = math::Vec3TransformCoord(inverse, {nx, ny, 0.0f});
    farPoint = math::Vec3TransformCoord(inverse, {nx, ny, 1.0f});
    return true;
}

bool CSealModel::PickInstance(int number, float x, float y, math::Vector3& hit) const {
    math::Vector3 nearPoint, farPoint;
    if (!ScreenToRay(x, y, nearPoint, farPoint))
        return false;
    const CInstance* instance = m_instances.GetInstance(number);
    if (!instance)
        return false;
    // While the model is still loading its data is not asked for, and the pick is treated as if
    // there were no model.
    const CPolyData* model = instance->IsPolyDataLoading() ? nullptr : instance->GetPolyData();
    if (!model) {
        // Only this failure zeroes the hit; a point outside the viewport or an unknown instance
        // number leaves it as the caller had it.
        hit = {0.0f, 0.0f, 0.0f};
        return false;
    }
    return model->GetHeightDetection().Pick(nearPoint, farPoint, CameraViewMatrix(m_camera), hit);
}

bool CSealModel::WorldToScreen(const math::Vector3& point, int& x, int& y) const {
    // The planes are tested before projecting, because a point behind the eye can land inside the
    // screen range after the perspective divide. The inside is the side where the plane equation
    // is zero or more.
    const CViewPyramid pyramid = BuildViewPyramid(m_camera, m_projection);
    for (const math::Plane& plane : pyramid.m_planes)
        if (!(plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d >= 0.0f))
            return false;
    const math::Vector3 p = math::Vec3TransformCoord(ViewProjection(m_camera, m_projection), point);
    if (!(p.x >= -1.0f && p.x < 1.0f && p.y >= -1.0f && p.y < 1.0f))
        return false;
    const int width = m_viewport[2], height = m_viewport[3];
    // The reverse of the mapping in ScreenToRay: in an 800 x 600 viewport, (-0.5, 0.5) becomes
    // pixel (200, 150).
    const int px = static_cast<int>((p.x + 1.0f) * 0.5f * static_cast<float>(width));
    const int py = static_cast<int>((0.5f - p.y * 0.5f) * static_cast<float>(height));
    // The edges need clamping: p.y of exactly -1 gives 600 in a viewport 600 high, one past the
    // last row, and becomes 599.
    x = std::max(0, std::min(px, width - 1));
    y = std::max(0, std::min(py, height - 1));
    return true;
}

void CSealModel::WriteVector3(fileimage::CFileImageMaker& maker, const float v[3]) {
    for (int i = 0; i < 3; ++i)
        WriteFloat(maker, v[i]);
}

bool CSealModel::ReadVector3(fileimage::CFileImageAnalyser& analyser, float v[3]) {
    // A failure part way leaves the components already read in the array.
    for (int i = 0; i < 3; ++i)
        if (!analyser.ReadFloat(v[i]))
            return false;
    return true;
}

void CSealModel::WriteVector4(fileimage::CFileImageMaker& maker, const float v[4]) {
    for (int i = 0; i < 4; ++i)
        WriteFloat(maker, v[i]);
}

bool CSealModel::ReadVector4(fileimage::CFileImageAnalyser& analyser, float v[4]) {
    for (int i = 0; i < 4; ++i)
        if (!analyser.ReadFloat(v[i]))
            return false;
    return true;
}

void CSealModel::WriteFloatList(fileimage::CFileImageMaker& maker, const std::vector<float>& list) {
    maker.WriteInt(static_cast<std::int32_t>(list.size()));
    for (float value : list)
        WriteFloat(maker, value);
}

bool CSealModel::ReadFloatList(fileimage::CFileImageAnalyser& analyser, std::vector<float>& list) {
    std::int32_t count = 0;
    if (!analyser.ReadInt(count))
        return false;
    // Each float takes four bytes, so a count of 3 needs 12 bytes left. The product is formed in
    // 64 bits, where a large count cannot wrap round and pass.
    if (count < 0 || static_cast<std::uint64_t>(count) * 4u > analyser.GetRemaining())
        return false;
    // The allocation comes after the size check, so it is bounded by the bytes actually present.
    list.assign(static_cast<std::size_t>(count), 0.0f);
    for (float& value : list)
        if (!analyser.ReadFloat(value))
            return false;
    return true;
}

bool CSealModel::Save(fileimage::CFileImageMaker& maker) const {
    // The ground and the debug mode are not part of the image. A false return leaves the bytes
    // written so far in the maker.
    if (!m_instances.SaveState(maker))
        return false;
    const float position[3] = {m_camera.m_x, m_camera.m_y, m_camera.m_z};
    WriteVector3(maker, position);
    WriteFloat(maker, m_camera.m_angleY);
    WriteFloat(maker, m_camera.m_angleX);
    WriteBool(maker, m_dofOn);
    WriteVector3(maker, m_dofValues);
    maker.WriteInt(m_shadowMode);
    maker.WriteInt(m_shadowSplitMode);
    WriteVector3(maker, m_sceneVector1);
    WriteVector3(maker, m_shadowLightDirection);
    WriteVector3(maker, m_sceneVector2);
    WriteVector3(maker, m_sceneVector3);
    WriteFloat(maker, m_sceneValue1);
    WriteFloat(maker, m_shadowBias);
    maker.WriteInt(m_shadowMapSizeShift);
    // These lists carry their own counts, so their lengths may differ from the defaults without
    // shifting the fields that follow.
    WriteFloatList(maker, m_splitValuesA);
    WriteFloatList(maker, m_splitValuesB);
    WriteFloatList(maker, m_splitDistances);
    WriteFloat(maker, m_shadowValue);
    maker.WriteInt(m_fogLevel);
    WriteFloat(maker, m_sceneValues23[0]);
    WriteFloat(maker, m_sceneValues23[1]);
    WriteVector4(maker, m_sceneColour);
    WriteFloat(maker, m_softFogEdgeDistance);
    WriteFloat(maker, m_edgeValue1);
    WriteFloat(maker, m_edgeValue2);
    // Alpha first in the image.
    const float edgeArgb[4] = {m_edgeColour[3], m_edgeColour[0], m_edgeColour[1], m_edgeColour[2]};
    WriteVector4(maker, edgeArgb);
    maker.WriteInt(m_projection.m_width);
    maker.WriteInt(m_projection.m_height);
    WriteFloat(maker, m_projection.m_near);
    WriteFloat(maker, m_projection.m_far);
    WriteFloat(maker, m_projection.m_angle);
    for (int v : m_viewport)
        maker.WriteInt(v);
    maker.WriteInt(m_renderMode);
    maker.WriteInt(static_cast<std::int32_t>(m_switches.size()));
    // The map is walked in ascending key order, so equal tables give equal bytes.
    for (const auto& [key, value] : m_switches) {
        maker.WriteInt(key);
        maker.WriteInt(value);
    }
    // This order is repeated by the pointer list in Load, and the two must stay in step.
    for (int v : {m_bumpMode, m_sceneSwitches[0], m_sceneSwitches[1], m_sceneSwitches[2], m_fogSwitch,
                  m_specularLevel, m_lightMapLevel, m_softFogEdgeLevel, m_aoMode, m_sceneSwitch4})
        maker.WriteInt(v);
    maker.WriteInt(m_textureReductionLevel);
    maker.WriteInt(m_textureFilteringQuality);
    if (!m_lightParams->Write(maker))
        return false;
    WriteFloatList(maker, m_sceneList1);
    if (!m_backCGs.Save(maker))
        return false;
    WriteFloatList(maker, m_sceneList2);
    return true;
}

bool CSealModel::Load(fileimage::CFileImageAnalyser& analyser) {
    // Values go straight into the members as they are read. A false return here or later does not
    // undo what was already loaded, so the scene may then be a mix of old and new state.
    if (!m_instances.LoadState(analyser, &m_ground))
        return false;
    float position[3];
    if (!ReadVector3(analyser, position))
        return false;
    m_camera.m_x = position[0];
    m_camera.m_y = position[1];
    m_camera.m_z = position[2];
    if (!analyser.ReadFloat(m_camera.m_angleY))
        return false;
    // Angles are normalised on the way in, so a stored -90 becomes 270.
    m_camera.m_angleY = WrapDegrees(m_camera.m_angleY);
    if (!analyser.ReadFloat(m_camera.m_angleX))
        return false;
    m_camera.m_angleX = WrapDegrees(m_camera.m_angleX);
    // The chain reads from left to right and stops at the first failure; the order of its terms is
    // the order of the fields in the image.
    if (!analyser.ReadBool(m_dofOn) || !ReadVector3(analyser, m_dofValues) || !analyser.ReadInt(m_shadowMode) ||
        !analyser.ReadInt(m_shadowSplitMode) || !ReadVector3(analyser, m_sceneVector1) ||
        !ReadVector3(analyser, m_shadowLightDirection) || !ReadVector3(analyser, m_sceneVector2) ||
        !ReadVector3(analyser, m_sceneVector3) || !analyser.ReadFloat(m_sceneValue1) ||
        !analyser.ReadFloat(m_shadowBias) || !analyser.ReadInt(m_shadowMapSizeShift) ||
        !ReadFloatList(analyser, m_splitValuesA) || !ReadFloatList(analyser, m_splitValuesB) ||
        !ReadFloatList(analyser, m_splitDistances) || !analyser.ReadFloat(m_shadowValue) ||
        !analyser.ReadInt(m_fogLevel) || !analyser.ReadFloat(m_sceneValues23[0]) ||
        !analyser.ReadFloat(m_sceneValues23[1]) || !ReadVector4(analyser, m_sceneColour) ||
        !analyser.ReadFloat(m_softFogEdgeDistance) || !analyser.ReadFloat(m_edgeValue1) ||
        !analyser.ReadFloat(m_edgeValue2))
        return false;
    float edgeArgb[4];
    if (!ReadVector4(analyser, edgeArgb))
        return false;
    // Moves alpha from the front to the back: 1, 0.2, 0.3, 0.4 in the image becomes 0.2, 0.3, 0.4,
    // 1 in the member.
    m_edgeColour[0] = edgeArgb[1];
    m_edgeColour[1] = edgeArgb[2];
    m_edgeColour[2] = edgeArgb[3];
    m_edgeColour[3] = edgeArgb[0];
    std::int32_t width = 0, height = 0;
    float nearZ = 0, farZ = 0, angle = 0;
    if (!analyser.ReadInt(width) || !analyser.ReadInt(height) || !analyser.ReadFloat(nearZ) ||
        !analyser.ReadFloat(farZ) || !analyser.ReadFloat(angle))
        return false;
    // The image holds only these five inputs and not the projection matrix, so they go through
    // Setup instead of being assigned field by field.
    m_projection.Setup(width, height, nearZ, farZ, angle);
    for (int& v : m_viewport)
        if (!analyser.ReadInt(v))
            return false;
    if (!analyser.ReadInt(m_renderMode))
        return false;
    std::int32_t switchCount = 0;
    if (!analyser.ReadInt(switchCount))
        return false;
    // Checked before the table is emptied: a count the bytes cannot hold
    // fails with the switches as they were.
    if (switchCount < 0 || static_cast<std::uint64_t>(switchCount) * 8u > analyser.GetRemaining())
        return false;
    // The loaded table replaces the old one entirely. A key absent from the image then reads 0
    // through GetSwitch, and a key that occurs twice keeps its last value.
    m_switches.clear();
    for (std::int32_t i = 0; i < switchCount; ++i) {
        std::int32_t key = 0, value = 0;
        if (!analyser.ReadInt(key) || !analyser.ReadInt(value))
            return false;
        m_switches[key] = value;
    }
    for (int* v : {&m_bumpMode, &m_sceneSwitches[0], &m_sceneSwitches[1], &m_sceneSwitches[2], &m_fogSwitch,
                   &m_specularLevel, &m_lightMapLevel, &m_softFogEdgeLevel, &m_aoMode, &m_sceneSwitch4})
        if (!analyser.ReadInt(*v))
            return false;
    if (!analyser.ReadInt(m_textureReductionLevel) || !analyser.ReadInt(m_textureFilteringQuality))
        return false;
    if (!m_lightParams->Read(analyser))
        return false;
    if (!ReadFloatList(analyser, m_sceneList1) || !m_backCGs.Load(analyser) ||
        !ReadFloatList(analyser, m_sceneList2))
        return false;
    return true;
}

}  // namespace sealengine
