/*
 * Shatters picture B into triangles that tumble toward the viewer while picture A lies flat behind
 * them. MakePieces cuts the screen into 128 pieces, and Build works out where they stand from the
 * progress alone, keeping nothing from the frame before, so progress may jump or run backwards.
 * Draw calls Build, uploads both vertex lists, paints A and then the pieces. Init has to come
 * before Draw, because it creates the buffers.
 */
#include "graphics/viewtrans/dx_transition_poly_explosion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

namespace {
constexpr double kPieceNear = 1.0, kPieceFar = 1000.0;
}

// The state wraps at 32 bits and the result lies in 0 to 32767. Changing the number or order of
// calls in Split changes the pieces that follow.
int CDXTransitionPolyExplosion::Next() {
    // The classic C library generator with its own state, so every run cuts
    // the same pieces.
    m_seed = m_seed * 1103515245u + 12345u;
    return static_cast<int>((m_seed / 65536u) % 32768u);
}

// Takes w from z, so x and y are divided by distance. The x scale is 1 and the y scale about
// 2.414, whatever the screen's proportions; MakePieces uses the same scale so that the pieces fill
// the screen.
void CDXTransitionPolyExplosion::Projection(float out[16]) {
    const double ys = 1.0 / std::tan(std::numbers::pi / 8.0);
    std::fill(out, out + 16, 0.0f);
    out[0] = 1.0f;
    out[5] = static_cast<float>(ys);
    out[10] = static_cast<float>(kPieceFar / (kPieceFar - kPieceNear));
    out[11] = 1.0f;
    out[14] = static_cast<float>(-kPieceFar * kPieceNear / (kPieceFar - kPieceNear));
}

// Cuts each side once and recurses into the three corner triangles and the middle one, so level 3
// gives 4 * 4 * 4 = 64 pieces. The cuts lie on the sides, so the parts cover their parent without
// gaps even where neighbours cut a shared side at different points.
void CDXTransitionPolyExplosion::Split(const Corner (&t)[3], int level) {
    if (level == 0) {
        Piece piece{};
        piece.cx = (t[0].x + t[1].x + t[2].x) / 3.0f;
        piece.cy = (t[0].y + t[1].y + t[2].y) / 3.0f;
        piece.cz = (t[0].z + t[1].z + t[2].z) / 3.0f;
        for (int i = 0; i < 3; ++i)
            piece.corners[i] = {t[i].x - piece.cx, t[i].y - piece.cy, t[i].z - piece.cz, t[i].u, t[i].v};
        // Spins run from 720 down to -716 degrees in steps of 4. Speeds run from -1000 to -2999,
        // so even the slowest centre goes from z 999 to -1, behind the eye.
        piece.spinY = static_cast<float>(720 - (Next() % 360) * 4);
        piece.spinX = static_cast<float>(720 - (Next() % 360) * 4);
        piece.speed = static_cast<float>(-(Next() % 2000) - 1000);
        m_pieces.push_back(piece);
        return;
    }
    auto cut = [&](const Corner& a, const Corner& b) {
        // Keeps the cut between about 0.25 and 0.75 of the side, which avoids slivers: the lowest
        // draw gives -64 / 255 + 0.5 = 0.249.
        const float f = static_cast<float>((Next() & 0x7F) - 64) / 255.0f + 0.5f;
        return Corner{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
                      a.u + (b.u - a.u) * f, a.v + (b.v - a.v) * f};
    };
    const Corner ab = cut(t[0], t[1]), bc = cut(t[1], t[2]), ca = cut(t[2], t[0]);
    const Corner parts[4][3] = {{t[0], ab, ca}, {ab, t[1], bc}, {ca, bc, t[2]}, {ab, bc, ca}};
    for (const auto& part : parts)
        Split(part, level - 1);
}

void CDXTransitionPolyExplosion::MakePieces() {
    m_seed = 1;
    m_pieces.clear();
    const double ys = 1.0 / std::tan(std::numbers::pi / 8.0);
    // The viewport's corners on the far plane, one unit nearer.
    const float x = static_cast<float>(kPieceFar), y = static_cast<float>(kPieceFar / ys);
    const float z = static_cast<float>(kPieceFar - 1.0);
    const Corner lt{-x, y, z, 0, 0}, rt{x, y, z, 1, 0}, lb{-x, -y, z, 0, 1}, rb{x, -y, z, 1, 1};
    const Corner first[3] = {lt, rt, lb}, second[3] = {rt, rb, lb};
    Split(first, 3);
    Split(second, 3);
}

bool CDXTransitionPolyExplosion::Init(IGraphEngine* engine, int width, int height) {
    if (!CDXTransitionType::Init(engine, width, height))
        return false;
    // Must precede creating the piece buffer, which is sized from the piece count: 128 * 3 = 384
    // vertices.
    MakePieces();
    return m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_pieceBuffer.Create(engine, static_cast<int>(m_pieces.size()) * 3, Layout::kWorld);
}

bool CDXTransitionPolyExplosion::ReleaseResources() {
    m_fullBuffer.Release();
    m_pieceBuffer.Release();
    return true;
}

void CDXTransitionPolyExplosion::Build(float progress) {
    if (m_pieces.empty())
        MakePieces();
    // Squaring gives a slow start: at progress 0.5 the pieces have done a quarter of their spin
    // and flight.
    const double t = static_cast<double>(progress) * progress;
    m_world.clear();
    for (const Piece& piece : m_pieces) {
        const double ay = t * piece.spinY * kDegree, ax = t * piece.spinX * kDegree;
        const double cy = std::cos(ay), sy = std::sin(ay), cx = std::cos(ax), sx = std::sin(ax);
        for (const Corner& c : piece.corners) {
            // About the vertical axis, then the horizontal one.
            const double x1 = c.x * cy + c.z * sy, z1 = -c.x * sy + c.z * cy;
            const double y2 = c.y * cx - z1 * sx, z2 = c.y * sx + z1 * cx;
            m_world.push_back({static_cast<float>(piece.cx + x1), static_cast<float>(piece.cy + y2),
                               static_cast<float>(piece.cz + t * piece.speed + z2), c.u, c.v});
        }
    }
}

bool CDXTransitionPolyExplosion::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                      float progress) {
    Build(progress);
    if (!CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) ||
        !CWriteVB::Write(m_pieceBuffer, m_world) || !DrawPicture(engine, a, m_fullBuffer, false, true))
        return false;
    // Cleared after A is drawn, so the pieces are depth-tested only against each other.
    engine->ClearDepth(1.0f);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16];
    Projection(projection);
    if (b == nullptr || !b->SetToStage(0))
        return false;
    engine->UseFixedFunction(false, false, false);
    engine->SetLighting(false);
    engine->SetCullMode(0);
    engine->SetDepthTest(true);
    engine->SetDepthWrite(true);
    engine->SetSamplerFilter(0, 1, false);
    engine->SetTextureClamp(0, true);
    // Build has already placed the vertices in the world, so the world and view matrices stay
    // identity.
    const bool drawn = engine->SetWorldMatrix(identity) && engine->SetViewMatrix(identity) &&
                       engine->SetProjectionMatrix(projection) && m_pieceBuffer.DrawList();
    // Reached even when drawing failed, so depth testing does not carry over into later drawing.
    engine->SetDepthTest(false);
    engine->SetDepthWrite(false);
    return drawn;
}

}  // namespace viewtrans
