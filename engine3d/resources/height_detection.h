#pragma once

#include <vector>

#include "engine3d/groundwork/ground_grid.h"
#include "engine3d/groundwork/s3d.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CPolyData;

// The ground of one model in its own coordinates: the upward triangles of
// the meshes marked for height detection on an x-z grid, for the height at a
// point and for picking the model under a screen ray.
class CHeightDetection {
public:
    struct Triangle {
        std::vector<S3D> m_points;                     // three
        std::vector<groundgrid::EdgeLine> m_lines;     // three: A->B, B->C, C->A
        math::Plane m_plane{0.0f, 0.0f, 0.0f, 0.0f};  // unit normal and d = -(n . A)
    };

    CHeightDetection() = default;
    virtual ~CHeightDetection() = default;
    // The cells point into the triangles: no copies.
    CHeightDetection(const CHeightDetection&) = delete;
    CHeightDetection& operator=(const CHeightDetection&) = delete;

    void Clear();
    // Adds the upward triangles of every mesh marked for height detection;
    // false for a face whose vertex lies outside the model.
    bool AddFaces(const CPolyData& data);
    // Extent and cells; each triangle enters the cells of its bounds.
    bool Build();
    // The highest triangle under (x, z); false where there is none.
    bool GetHeight(float x, float z, float& height) const;
    // The nearest (by transformed depth) triangle point on the segment.
    bool Pick(const math::Vector3& nearPoint, const math::Vector3& farPoint, const math::Matrix& transform,
              math::Vector3& point) const;
    static bool ContainsPoint(const math::Vector3& point, const Triangle& triangle);

    bool IsBuilt() const { return m_built != 0; }
    void SetBuilt() { m_built = 1; }
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }

private:
    int m_built = 0;
    std::vector<Triangle> m_triangles;
    std::vector<std::vector<const Triangle*>> m_cells;
    groundgrid::Grid m_grid;  // extent and columns x rows
};

}  // namespace sealengine
