#pragma once

#include <vector>

#include "engine3d/scene/model/detect_polygon.h"
#include "engine3d/groundwork/s3d.h"

namespace sealengine {

class CPolyData;

// The ground triangles one model instance adds to its scene: the upward
// faces of the model's "collision" meshes, moved by the instance's position
// (its rotation and scale are not applied).
class CDetectPolygonList {
public:
    CDetectPolygonList() = default;
    virtual ~CDetectPolygonList() = default;

    // Replaces the list. False for a missing mesh or a face whose vertex lies
    // outside the model's vertices.
    bool Create(const S3D& position, const CPolyData& data);

    std::vector<CDetectPolygon> m_polygons;
};

}  // namespace sealengine
