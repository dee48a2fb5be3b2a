/*
 * Merges the collision polygons of placed instances into one map and answers movement, height,
 * path and pick queries from it. AddInstance stores a polygon list per instance and Rebuild turns
 * the stored lists into a new map; RemoveInstance only drops the list, so queries see the old
 * ground until a Rebuild runs. Queries hold the map lock for the whole call, so the map cannot be
 * swapped away under them.
 */
#include "engine3d/scene/model/2d_detection.h"

#include "engine3d/resources/poly_data.h"
#include "engine3d/scene/model/detect_polygon_list.h"
#include "engine3d/scene/model/detect_polygon_map.h"
#include "engine3d/scene/model/instance.h"

namespace sealengine {

namespace {
// Which of the two locks this thread holds, to count any overlap.
thread_local int t_listHeld = 0;
thread_local int t_mapHeld = 0;
}  // namespace

class C2DDetection::CListLock {
public:
    explicit CListLock(C2DDetection* owner) : m_lock(&owner->m_listSection) {
        // m_lock is initialised before this body runs, so the section is already held here. The
        // counters are per thread, so a lock held by another thread does not count as an overlap.
        if (t_mapHeld > 0)
            ++owner->m_lockOverlaps;
        ++t_listHeld;
    }
    ~CListLock() { --t_listHeld; }

private:
    thread::CCriticalLock m_lock;
};

class C2DDetection::CMapLock {
public:
    explicit CMapLock(C2DDetection* owner) : m_lock(&owner->m_mapSection) {
        if (t_listHeld > 0)
            ++owner->m_lockOverlaps;
        ++t_mapHeld;
    }
    ~CMapLock() { --t_mapHeld; }

private:
    thread::CCriticalLock m_lock;
};

C2DDetection::C2DDetection() = default;

C2DDetection::~C2DDetection() {
    Clear();
}

void C2DDetection::Clear() {
    std::unique_ptr<CDetectPolygonMap> map;
    {
        CMapLock lock(this);
        // Moved out so that the map is deleted after the lock is released, and before the lists
        // are touched.
        map = std::move(m_map);
    }
    map.reset();
    std::map<const CInstance*, std::unique_ptr<CDetectPolygonList>> lists;
    {
        CListLock lock(this);
        lists.swap(m_lists);
    }
}

bool C2DDetection::AddInstance(CInstance* instance) {
    if (instance == nullptr)
        return true;
    const CPolyData* data = instance->GetPolyData();
    if (data == nullptr)
        return true;
    auto list = std::make_unique<CDetectPolygonList>();
    {
        // The position is read inside the list lock: when a move on the
        // window thread and a load on the worker both place the instance,
        // the one that stores its list last has read the latest position.
        CListLock lock(this);
        // On failure the instance's earlier list, if there is one, stays in place and no rebuild
        // follows.
        if (!list->Create(instance->GetPosition(), *data))
            return false;
        m_lists[instance] = std::move(list);
    }
    Rebuild();
    return true;
}

void C2DDetection::RemoveInstance(CInstance* instance) {
    // Declared before the lock, so it is destroyed after it and the polygons are freed with the
    // list lock already released.
    std::unique_ptr<CDetectPolygonList> removed;
    CListLock lock(this);
    const auto found = m_lists.find(instance);
    if (found == m_lists.end())
        return;
    removed = std::move(found->second);
    m_lists.erase(found);
}

void C2DDetection::Rebuild() {
    auto map = std::make_unique<CDetectPolygonMap>();
    {
        CListLock lock(this);
        map->SetGridSize(kGridSize, kGridSize);
        std::vector<const CDetectPolygonList*> lists;
        lists.reserve(m_lists.size());
        for (const auto& [instance, list] : m_lists)
            lists.push_back(list.get());
        // The raw pointers stay valid during the build because the list lock keeps other threads
        // from replacing or erasing a list.
        map->Build(lists);
    }
    {
        CMapLock lock(this);
        m_map.swap(map);
    }
    ++m_rebuildCount;
    // The old map is deleted here, outside both locks.
}

S3D C2DDetection::Move(const S3D& from, const S3D& to, float radius) {
    CMapLock lock(this);
    if (!m_map)
        return from;
    S3D result = to;
    m_map->ClipMove(from, to, radius, result);
    m_map->PushOut(result, radius);
    // The height comes last because it must belong to the final x and z; the y given in `to` is
    // replaced.
    result.y = m_map->GetHeight(result.x, result.z);
    return result;
}

float C2DDetection::GetHeight(float x, float z) {
    CMapLock lock(this);
    return m_map ? m_map->GetHeight(x, z) : 0.0f;
}

bool C2DDetection::FindPath(const S3D& start, const S3D& goal, const CCamera& camera,
                            const CProjection& projection) {
    CMapLock lock(this);
    return m_map && m_map->FindPath(start, goal, camera, projection);
}

std::vector<S3D> C2DDetection::GetPath() {
    CMapLock lock(this);
    // Asks whichever map is current, so after a Rebuild the new map answers, not the one FindPath
    // searched. The result is returned by value and outlives the lock.
    return m_map ? m_map->GetPath() : std::vector<S3D>();
}

std::vector<S3D> C2DDetection::GetSmoothPath() {
    CMapLock lock(this);
    return m_map ? m_map->GetSmoothPath() : std::vector<S3D>();
}

bool C2DDetection::Pick(const math::Vector3& nearPoint, const math::Vector3& farPoint,
                        const math::Matrix& transform, math::Vector3& point) {
    CMapLock lock(this);
    return m_map && m_map->Pick(nearPoint, farPoint, transform, point);
}

bool C2DDetection::GetDebugLines(std::vector<CLine>& lines) {
    CMapLock lock(this);
    return !m_map || m_map->GetDebugLines(lines);
}

std::size_t C2DDetection::GetListCount() {
    CListLock lock(this);
    return m_lists.size();
}

}  // namespace sealengine
