#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "engine3d/groundwork/line.h"
#include "engine3d/groundwork/s3d.h"
#include "foundation/threads/critical_section.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CCamera;
class CDetectPolygonList;
class CDetectPolygonMap;
class CInstance;
class CProjection;

// The ground of one scene: the collision polygons of every model instance
// with a collision mesh, merged into one map on which the script moves a
// point with a radius, asks the height, searches paths and picks the ground.
// Lists change and maps are built under the list lock; the map is swapped and
// queried under the map lock. The two are never held together, so a rebuild
// on the worker never blocks a query for longer than the swap.
class C2DDetection {
public:
    static constexpr int kGridSize = 128;

    C2DDetection();
    virtual ~C2DDetection();
    C2DDetection(const C2DDetection&) = delete;
    C2DDetection& operator=(const C2DDetection&) = delete;

    // Deletes the map, then every polygon list.
    void Clear();
    // (Re)builds the instance's polygons at its position, then Rebuild.
    // True without polygon data; false when the polygons cannot be built.
    // Window thread (a move) or worker (a model load).
    bool AddInstance(CInstance* instance);
    // Forgets the instance's polygons; the caller posts the rebuild.
    void RemoveInstance(CInstance* instance);
    // A new map from every polygon list, in the order of the instances'
    // addresses, replacing the old one. Also runs as a job on the worker.
    void Rebuild();

    // Where a point moving from `from` towards `to` ends: clipped at the
    // first wall, pushed the radius off the walls near it, at the ground's
    // height there. `from` itself without a map.
    S3D Move(const S3D& from, const S3D& to, float radius);
    // The ground's height at (x, z); 0.0 without a map or ground there.
    float GetHeight(float x, float z);
    bool FindPath(const S3D& start, const S3D& goal, const CCamera& camera, const CProjection& projection);
    std::vector<S3D> GetPath();
    std::vector<S3D> GetSmoothPath();
    bool Pick(const math::Vector3& nearPoint, const math::Vector3& farPoint, const math::Matrix& transform,
              math::Vector3& point);
    // Appends the map's edges; true without a map too.
    bool GetDebugLines(std::vector<CLine>& lines);

    // Maps built so far, and times one thread took one lock while holding
    // the other (always 0: the ordering rule above).
    int GetRebuildCount() const { return m_rebuildCount.load(); }
    int GetLockOverlapCount() const { return m_lockOverlaps.load(); }
    // Polygon lists held (one per instance with collision polygons).
    std::size_t GetListCount();

private:
    class CListLock;
    class CMapLock;

    thread::CCriticalSection m_listSection;
    thread::CCriticalSection m_mapSection;
    std::map<const CInstance*, std::unique_ptr<CDetectPolygonList>> m_lists;
    std::unique_ptr<CDetectPolygonMap> m_map;
    std::atomic<int> m_rebuildCount{0};
    std::atomic<int> m_lockOverlaps{0};
};

}  // namespace sealengine
