// The built polygon model and the ground made from it: whatever POL bytes
// build must keep every mesh within the bone palette and every corner inside
// the model's tables, and the ground queries must stay inside their grids.
// The property text is fixed (every mesh marked for height detection); the
// texture manager finds no image, so a material with a texture fails the
// build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/groundwork/camera.h"
#include "engine3d/scene/model/detect_polygon_list.h"
#include "engine3d/scene/model/detect_polygon_map.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/projection.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr char kProperties[] =
    "HeightDetection = true\n"
    "MeshPart = \"(both)\" DrawShadow = false\n";

void CheckModel(const sealengine::CPolyData& model) {
    const int vertices = static_cast<int>(model.GetVertices().size());
    const int normals = static_cast<int>(model.GetNormals().size());
    int polygons = 0;
    for (const auto& mesh : model.GetMeshes()) {
        if (mesh == nullptr || static_cast<int>(mesh->m_bones.size()) > model.GetBoneLimit())
            std::abort();
        polygons += static_cast<int>(mesh->m_faces.size());
        for (const auto& face : mesh->m_faces)
            for (const auto& corner : face.m_corners)
                if (corner.m_vertexIndex < 0 || corner.m_vertexIndex >= vertices || corner.m_normalIndex < 0 ||
                    corner.m_normalIndex >= normals)
                    std::abort();
    }
    if (polygons != model.GetPolygonCount())
        std::abort();
    if (!model.GetTangents().empty() && static_cast<int>(model.GetTangents().size()) != vertices)
        std::abort();
    const int root = model.GetRootBone();
    if (root < 0 || (root > 0 && root >= model.GetBoneCount()))
        std::abort();
}

void QueryGround(sealengine::CDetectPolygonMap& map, const sealengine::CHeightDetection& heights) {
    const auto& grid = map.GetGrid();
    const float midX = (grid.m_minX + grid.m_maxX) * 0.5f;
    const float midZ = (grid.m_minZ + grid.m_maxZ) * 0.5f;
    const sealengine::S3D points[] = {
        {0, 0, 0}, {midX, 0, midZ}, {grid.m_minX, 0, grid.m_minZ}, {grid.m_maxX, 0, grid.m_maxZ}, {1, 0, -1}};
    math::Matrix transform{};
    for (int i = 0; i < 4; ++i)
        transform.m[i][i] = 1.0f;
    sealengine::CCamera camera;
    camera.m_x = midX;
    camera.m_y = 5;
    camera.m_z = grid.m_minZ - 20;
    sealengine::CProjection projection;
    projection.Setup(640, 480, 0.1f, 1000.0f, 60.0f);
    for (const auto& from : points) {
        map.GetHeight(from.x, from.z);
        float height = 0;
        heights.GetHeight(from.x, from.z, height);
        for (const auto& to : points) {
            sealengine::S3D result = to;
            map.ClipMove(from, to, 0.25f, result);
            map.PushOut(result, 0.25f);
            math::Vector3 picked{};
            const math::Vector3 nearPoint{from.x, 10, from.z}, farPoint{to.x + 0.3f, -10, to.z + 0.7f};
            map.Pick(nearPoint, farPoint, transform, picked);
            heights.Pick(nearPoint, farPoint, transform, picked);
            if (map.FindPath(from, to, camera, projection)) {
                const auto& path = map.GetPath();
                const auto& smooth = map.GetSmoothPath();
                if (smooth.size() > path.size() || (!path.empty() && smooth.size() < 2))
                    std::abort();
            }
        }
    }
    std::vector<sealengine::CLine> lines;
    if (!map.GetDebugLines(lines) || lines.size() != 3 * map.GetPolygons().size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sealengine::CGameTextureManager textures;  // no resource manager: every image is missing
    auto* model = new sealengine::CPolyData("Fuzz", &textures, nullptr);
    const bool built = model->Create(data, size, kProperties, std::strlen(kProperties), "Fuzz\\Fuzz.pol", nullptr,
                                     nullptr);
    sealengine::g_errorQueue.clear();
    if (built) {
        CheckModel(*model);
        const std::string statistics = model->DumpStatistics();
        fuzzsupport::Touch(reinterpret_cast<const std::uint8_t*>(statistics.data()), statistics.size());
        sealengine::CDetectPolygonList list;
        if (!list.Create({1.5f, -2, 0.25f}, *model))
            std::abort();  // every corner was checked above
        // A 16 x 16 grid keeps an input quick; the cell arithmetic is the
        // same as at the service's 128 x 128.
        sealengine::CDetectPolygonMap map;
        map.SetGridSize(16, 16);
        map.Build({&list});
        QueryGround(map, model->GetHeightDetection());
    }
    model->Release();
    return 0;
}
