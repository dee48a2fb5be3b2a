#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine3d/scene/model/2d_detection.h"
#include "engine3d/scene/model/back_cg_model.h"
#include "engine3d/groundwork/camera.h"
#include "engine3d/groundwork/debug_mode.h"
#include "engine3d/scene/model/instance_list.h"
#include "engine3d/groundwork/projection.h"
#include "foundation/maths/vector_math.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CGameTextureManager;
class CLightParamList;
class CResourceManager;

// The scene of one 3D plug-in without any device object: its instances,
// camera, projection, viewport and every scene-wide setting the script
// writes and the view reads each frame. It survives suspend, resume and
// render-mode changes, and is what the engine's state image keeps. It also
// answers the script's pick rays, instance picks and world-to-screen points.
// Window thread only.
class CSealModel {
public:
    explicit CSealModel(thread::CWorkerThreadManager* workers);
    virtual ~CSealModel();
    CSealModel(const CSealModel&) = delete;
    CSealModel& operator=(const CSealModel&) = delete;

    // Waits for the worker, empties the instances and the ground, hands the
    // managers to the instance list, viewport 0, 0, 800, 600, projection
    // 800 x 600 (near 10, far 70, angle 45) and default light parameters.
    // The other settings keep their values. Always true.
    bool Reset();

    // Fails outside [0, width) x [0, height) of the viewport.
    bool ScreenToRay(float x, float y, math::Vector3& nearPoint, math::Vector3& farPoint) const;
    bool PickInstance(int number, float x, float y, math::Vector3& hit) const;
    bool WorldToScreen(const math::Vector3& point, int& x, int& y) const;

    // The scene-model block of the engine's state image.
    bool Save(fileimage::CFileImageMaker& maker) const;
    bool Load(fileimage::CFileImageAnalyser& analyser);

    static void WriteVector3(fileimage::CFileImageMaker& maker, const float v[3]);
    static bool ReadVector3(fileimage::CFileImageAnalyser& analyser, float v[3]);
    static void WriteVector4(fileimage::CFileImageMaker& maker, const float v[4]);
    static bool ReadVector4(fileimage::CFileImageAnalyser& analyser, float v[4]);
    static void WriteFloatList(fileimage::CFileImageMaker& maker, const std::vector<float>& list);
    // A negative count, or one whose floats cannot fit in the bytes left,
    // fails with the list unchanged.
    static bool ReadFloatList(fileimage::CFileImageAnalyser& analyser, std::vector<float>& list);

    // Switch 0 at 1 or more: edges; 1: the lighting level; 2 at 1 or more:
    // the depth-of-field target and pass. An absent switch reads 0.
    int GetSwitch(int key) const;

    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }
    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }
    CResourceManager* GetResourceManager() const { return m_resourceManager; }
    CLightParamList* GetLightParams() const { return m_lightParams; }
    thread::CWorkerThreadManager* GetWorkerThreads() const { return m_workers; }

    CInstanceList m_instances;
    CCamera m_camera;
    bool m_dofOn = false;
    float m_dofValues[3] = {0.0f, 0.0f, 0.0f};
    int m_shadowMode = 0;
    int m_shadowSplitMode = 0;
    float m_sceneVector1[3] = {0.0f, 0.0f, 0.0f};
    float m_shadowLightDirection[3] = {0.0f, -1.0f, 0.0f};
    float m_sceneVector2[3] = {0.0f, 0.0f, 0.0f};
    float m_sceneVector3[3] = {1.0f, 1.0f, 1.0f};
    float m_sceneValue1 = 0.0f;
    float m_shadowBias = 0.007f;
    int m_shadowMapSizeShift = 2;
    std::vector<float> m_splitValuesA = std::vector<float>(4, 0.0f);
    std::vector<float> m_splitValuesB = std::vector<float>(4, 0.0f);
    std::vector<float> m_splitDistances = {0.0f, 0.965f, 0.975f, 1.0f};
    float m_shadowValue = 0.5f;
    int m_fogLevel = 0;
    float m_sceneValues23[2] = {1.0f, 10.0f};
    float m_sceneColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_softFogEdgeDistance = 1.0f;
    float m_edgeValue1 = 0.02f;
    float m_edgeValue2 = 0.0f;
    float m_edgeColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // r, g, b, a
    CProjection m_projection;
    int m_viewport[4] = {0, 0, 0, 0};
    int m_renderMode = 0;
    std::map<int, int> m_switches = {{0, 0}, {1, 1}, {2, 0}};
    int m_bumpMode = 0;
    int m_sceneSwitches[3] = {0, 0, 0};
    int m_fogSwitch = 0;
    int m_specularLevel = 0;
    int m_lightMapLevel = 0;
    int m_softFogEdgeLevel = 0;
    int m_aoMode = 0;
    int m_sceneSwitch4 = 0;
    CDebugMode m_debugMode;
    int m_textureReductionLevel = 0;
    int m_textureFilteringQuality = 1;
    CLightParamList* m_lightParams;
    std::vector<float> m_sceneList1 = std::vector<float>(9, 0.0f);
    C2DDetection m_ground;
    CBackCGModel m_backCGs;
    std::vector<float> m_sceneList2 = std::vector<float>(4, 0.0f);

private:
    thread::CWorkerThreadManager* m_workers;
    CResourceManager* m_resourceManager = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
};

}  // namespace sealengine
