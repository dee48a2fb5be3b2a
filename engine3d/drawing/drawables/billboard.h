#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/drawing/draw_instance.h"
#include "engine3d/drawing/drawables/billboard_frames.h"
#include "foundation/maths/vector_math.h"

class IGraphEngine;
class IVertexBuffer;

namespace sealengine {

// A billboard instance's drawable: a quad whose corners are offsets along
// the camera's right and up directions, showing one frame of an animation.
// Drawn in the translucent pass only.
class CBillboard : public CDrawInstance, public CBillboardFrames {
public:
    // Position, normal, colour, texture coordinates, the corner's third
    // value and 0: 44 bytes.
    static constexpr int kVertexSize = 44;

    CBillboard();
    ~CBillboard() override;

    // Frames "name\last.png", "name\last[1].png", ... (last: the name's last
    // path component); stops at the first frame that cannot be had, keeping
    // the ones before.
    bool Load(const std::string& name, int frameCount);
    bool IsSame(const std::string& name, int frameCount) const;
    bool CreateDeviceObjects(IGraphEngine* engine);
    void SetCorners(const std::array<std::array<float, 3>, 4>& corners);
    void SetTextureCoordinates(const std::array<std::array<float, 2>, 4>& uv);
    bool Update(const math::Matrix& viewProjection, int frame, const math::Vector3& up, const math::Vector3& right);

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTranslucent() override { return true; }
    float GetDepth() override { return m_depth; }
    std::uintptr_t GetSortKey(int stage) override;

    // The file name of frame i.
    static std::string FrameFileName(const std::string& name, int frame);

    bool m_built = false;
    float m_position[3] = {0, 0, 0};
    std::vector<std::array<float, 3>> m_corners;
    std::vector<std::array<float, 2>> m_textureCoordinates;
    IVertexBuffer* m_vertexBuffer = nullptr;
    std::string m_name;
    int m_frameCount = 0;
    int m_currentFrame = -1;
    float m_alpha = 1.0f;
    float m_grayscale = 0.0f;
    float m_depth = 0.0f;
};

}  // namespace sealengine
