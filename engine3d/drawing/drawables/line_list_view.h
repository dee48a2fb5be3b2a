#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/drawing/draw_instance.h"
#include "engine3d/groundwork/line.h"

class IVertexBuffer;

namespace sealengine {

// Coloured 3D line segments as a drawable (ground debug lines, line-list
// instances, emitter cubes): two 16-byte vertices (position, ARGB colour) a
// line in a dynamic buffer, drawn unlit in the opaque pass.
class CLineListView : public CDrawInstance {
public:
    CLineListView() = default;
    ~CLineListView() override;

    // Writes the lines with each point's colour modulated by the colour
    // (red, green, blue, alpha, each clamped to 0..1); the buffer is made
    // again only when the number of lines changes. No lines: count 0, true.
    bool SetLines(IGraphEngine* engine, const std::vector<CLine>& lines, const float colour[4], bool depthTest,
                  bool depthWrite);

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTranslucent() override { return false; }
    // The farthest of all, so lines draw after every other opaque drawable.
    float GetDepth() override { return 3.4028235e38f; }
    std::uintptr_t GetSortKey(int /*stage*/) override { return 0; }

    // (x y) / 255 per channel of two ARGB colours.
    static std::uint32_t Modulate(std::uint32_t x, std::uint32_t y);

    IVertexBuffer* m_vertexBuffer = nullptr;
    int m_lineCount = 0;
    bool m_depthTest = true;
    bool m_depthWrite = true;
};

}  // namespace sealengine
