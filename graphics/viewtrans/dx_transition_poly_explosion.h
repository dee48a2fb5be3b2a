#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// B breaks into 128 triangles flying toward the viewer, uncovering A.
class CDXTransitionPolyExplosion final : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // Cuts the pieces; also called by Init. The generator restarts from its seed.
    void MakePieces();
    static void Projection(float out[16]);

    struct Corner {
        float x, y, z, u, v;
    };
    struct Piece {
        float cx, cy, cz;
        Corner corners[3];  // relative to the centre
        float spinY, spinX, speed;
    };
    std::vector<Piece> m_pieces;
    std::vector<WorldVertex> m_world;

private:
    int Next();
    void Split(const Corner (&t)[3], int level);

    std::uint32_t m_seed = 1;
    CVertexBuffer m_fullBuffer, m_pieceBuffer;
};

}  // namespace viewtrans
