#pragma once

#include <cstdint>
#include <vector>

#include "foundation/maths/vector_math.h"

class IGraphEngine;
class IVertexBuffer;

namespace sealengine {

class CRenderer;

// A model vertex as skinning sees it: position and bone weights.
struct SkinnedVertex {
    float x, y, z;
    std::vector<int> bones;
    std::vector<float> weights;
};

// A model normal record and the vertex it belongs to.
struct SkinnedNormal {
    float nx, ny, nz;
    int vertex;
};

// One end of a debug line: position and colour (16 bytes).
struct DebugLineVertex {
    float x, y, z;
    std::uint32_t colour;
};

// Draws the current skinned normals of a model as short lines, red at the
// vertex and green 0.015 along the normal.
class CDebugNormal {
public:
    static constexpr std::uint32_t kStartColour = 0xFFFF0000u;
    static constexpr std::uint32_t kEndColour = 0xFF00FF00u;
    static constexpr float kLength = 0.015f;

    CDebugNormal() = default;
    virtual ~CDebugNormal();
    CDebugNormal(const CDebugNormal&) = delete;
    CDebugNormal& operator=(const CDebugNormal&) = delete;

    // Room for the lines of count normals; no buffer for a count of 0 or less.
    bool Create(IGraphEngine* engine, int count);
    // Skins every normal with the bone matrices and writes its line.
    bool Fill(const std::vector<SkinnedVertex>& vertices, const std::vector<SkinnedNormal>& normals,
              const std::vector<math::Matrix>& boneMatrices);
    bool Draw(IGraphEngine* engine, CRenderer* renderer, const math::Matrix& world);
    void Release();

    // The two line ends of every normal; false (nothing built) when a normal
    // names a vertex, or a vertex a bone, that is not there.
    static bool BuildLines(const std::vector<SkinnedVertex>& vertices,
                           const std::vector<SkinnedNormal>& normals,
                           const std::vector<math::Matrix>& boneMatrices,
                           std::vector<DebugLineVertex>& lines);

    IVertexBuffer* m_vertexBuffer = nullptr;
    bool m_filled = false;
};

}  // namespace sealengine
