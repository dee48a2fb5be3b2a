#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/drawing/draw_instance.h"
#include "engine3d/groundwork/sphere_volume.h"
#include "foundation/maths/vector_math.h"

class IIndexBuffer;
class IVertexBuffer;

namespace sealengine {

// One vertex of the sphere mesh: position, normal, colour (28 bytes).
struct SphereVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
};

// A unit sphere placed and scaled by a sphere volume, drawn as a
// half-transparent red ball in the alpha-blended pass (shadow spheres).
class CSphere : public CDrawInstance {
public:
    CSphere() = default;
    ~CSphere() override;

    bool Create(IGraphEngine* engine);
    // Restores lost buffer contents, then places the sphere.
    bool SetVolume(const CSphereVolume& volume);
    void ReleaseBuffers();

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTranslucent() override { return true; }
    float GetDepth() override { return 0.0f; }
    std::uintptr_t GetSortKey(int /*stage*/) override { return 0; }

    // The mesh for a ring and slice count (top and bottom poles included in
    // the rings).
    static std::vector<SphereVertex> BuildVertices(int rings, int slices);
    static std::vector<std::uint16_t> BuildIndices(int rings, int slices);

    int m_rings = 16;
    int m_slices = 16;
    IVertexBuffer* m_vertexBuffer = nullptr;
    IIndexBuffer* m_indexBuffer = nullptr;
    bool m_created = false;
    math::Matrix m_world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

private:
    bool WriteVertices();
    bool WriteIndices();
};

}  // namespace sealengine
