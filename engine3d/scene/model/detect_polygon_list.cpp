/*
 * Collects the upward faces of a model's collision meshes as ground triangles, shifted to where
 * the instance stands.
 */
#include "engine3d/scene/model/detect_polygon_list.h"

#include "engine3d/resources/poly_data.h"

namespace sealengine {

bool CDetectPolygonList::Create(const S3D& position, const CPolyData& data) {
    m_polygons.clear();
    const auto& vertices = data.GetVertices();
    const int count = static_cast<int>(vertices.size());
    for (const auto& mesh : data.GetMeshes()) {
        if (mesh == nullptr)
            return false;
        if (!mesh->m_collision)
            continue;
        for (const CPolyFace& face : mesh->m_faces) {
            math::Vector3 points[3];
            for (int i = 0; i < 3; ++i) {
                const int index = face.m_corners[i].m_vertexIndex;
                // Checked before use, because an index outside the vertex array would read past
                // its end.
                if (index < 0 || index >= count) {
                    m_polygons.clear();
                    return false;
                }
                const CPolyData::Vertex& v = vertices[index];
                points[i] = {v.x + position.x, v.y + position.y, v.z + position.z};
            }
            // Vertical, degenerate and downward faces have no positive normal y and are left out,
            // so the plane of a kept triangle can be solved for its height.
            if (groundgrid::NormalY(points[0], points[1], points[2]) > 0.0f)
                m_polygons.emplace_back(points[0], points[1], points[2]);
        }
    }
    return true;
}

}  // namespace sealengine
