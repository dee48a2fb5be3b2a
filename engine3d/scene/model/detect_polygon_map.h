#pragma once

#include <vector>

#include "engine3d/scene/model/detect_polygon.h"
#include "engine3d/groundwork/ground_grid.h"
#include "engine3d/groundwork/line.h"
#include "engine3d/groundwork/s3d.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CCamera;
class CDetectPolygonList;
class CProjection;

// The merged ground of a scene: every instance's triangles on one x-z grid
// over their extent, linked to the neighbours that share an edge. Answers
// the ground height, moves clipped at walls (edges no other triangle
// shares), push-out from walls, ray picks and a path search over
// neighbouring triangles inside the view. Works in x-z with y as height.
// The path search writes into the map, so queries must not run at once.
class CDetectPolygonMap {
public:
    CDetectPolygonMap() = default;
    virtual ~CDetectPolygonMap() = default;
    // Neighbours and cells point into the polygons: no copies.
    CDetectPolygonMap(const CDetectPolygonMap&) = delete;
    CDetectPolygonMap& operator=(const CDetectPolygonMap&) = delete;

    void SetGridSize(int columns, int rows);
    // Replaces the map with the polygons of the lists, in list order.
    bool Build(const std::vector<const CDetectPolygonList*>& lists);

    // The highest ground at (x, z); 0.0 where there is none.
    float GetHeight(float x, float z) const;
    // The first polygon of the point's cell whose x-z triangle holds it.
    CDetectPolygon* FindPolygon(float x, float z);
    // Stops a move from -> to at the nearest wall it crosses, set back by
    // the radius into the polygon owning the wall (y becomes 0); result is
    // left alone when no wall is crossed.
    void ClipMove(const S3D& from, const S3D& to, float radius, S3D& result) const;
    // Moves the point out to the radius from every wall near it.
    void PushOut(S3D& point, float radius) const;
    // The ground point on the segment with the smallest transformed depth.
    bool Pick(const math::Vector3& nearPoint, const math::Vector3& farPoint, const math::Matrix& transform,
              math::Vector3& point) const;
    // A* over neighbouring polygons inside the camera's view, with squared
    // distances as costs. False when an end has no polygon or the search
    // can only go on through polygons outside the view; true with empty
    // paths when the goal cannot be reached.
    bool FindPath(const S3D& start, const S3D& goal, const CCamera& camera, const CProjection& projection);
    const std::vector<S3D>& GetPath() const { return m_path; }
    const std::vector<S3D>& GetSmoothPath() const { return m_smoothPath; }
    // Every edge of every polygon: shared edges 0xFF800000, walls 0xFF00FFFF.
    bool GetDebugLines(std::vector<CLine>& lines) const;

    const std::vector<CDetectPolygon>& GetPolygons() const { return m_polygons; }
    const groundgrid::Grid& GetGrid() const { return m_grid; }

private:
    // The polygons of the cells of a rectangle, each once, in polygon order;
    // empty when the rectangle misses the grid.
    std::vector<const CDetectPolygon*> PolygonsNear(float minX, float minZ, float maxX, float maxZ) const;
    bool IsBlocked(const S3D& a, const S3D& b) const;
    void Smooth();

    std::vector<CDetectPolygon> m_polygons;
    std::vector<std::vector<CDetectPolygon*>> m_cells;
    groundgrid::Grid m_grid;
    std::vector<S3D> m_path;
    std::vector<S3D> m_smoothPath;
};

}  // namespace sealengine
