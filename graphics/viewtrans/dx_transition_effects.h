#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

// The numbered screen-transition effects. A is the new picture, B the old
// one; every effect shows B at progress 0 and A at progress 1.
namespace viewtrans {

// A fades in over B.
class CDXTransitionCrossFade final : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<ColourVertex> m_fade;

private:
    CVertexBuffer m_fadeBuffer, m_fullBuffer;
};

// Stripes 15 to 1 pixels wide running across the screen (columns, rows or both).
class CDXTransitionBlind : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // ((trunc((length + 224) × p) + 15) rounded down to 16) − 224.
    static int Head(int length, float progress);
    std::vector<PlainVertex> m_stripes;

protected:
    CDXTransitionBlind(bool columns, bool rows) : m_columns(columns), m_rows(rows) {}

private:
    void AddStripes(bool columns, float progress);
    bool m_columns, m_rows;
    CVertexBuffer m_stripeBuffer, m_fullBuffer;
};

class CDXTransitionBlindLR final : public CDXTransitionBlind {
public:
    CDXTransitionBlindLR() : CDXTransitionBlind(true, false) {}
};
class CDXTransitionBlindTB final : public CDXTransitionBlind {
public:
    CDXTransitionBlindTB() : CDXTransitionBlind(false, true) {}
};
class CDXTransitionBlindTBLR final : public CDXTransitionBlind {
public:
    CDXTransitionBlindTBLR() : CDXTransitionBlind(true, true) {}
};

// A soft edge of 254 pixels wiping A over B from one screen edge.
class CDXTransitionSoftWipe : public CDXTransitionType {
public:
    enum class From { kTop, kBottom, kLeft, kRight };
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<ColourVertex> m_wipe;

protected:
    explicit CDXTransitionSoftWipe(From from) : m_from(from) {}

private:
    From m_from;
    CVertexBuffer m_wipeBuffer, m_fullBuffer;
};

class CDXTransitionCrossFadeTB final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeTB() : CDXTransitionSoftWipe(From::kTop) {}
};
class CDXTransitionCrossFadeBT final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeBT() : CDXTransitionSoftWipe(From::kBottom) {}
};
class CDXTransitionCrossFadeLR final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeLR() : CDXTransitionSoftWipe(From::kLeft) {}
};
class CDXTransitionCrossFadeRL final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeRL() : CDXTransitionSoftWipe(From::kRight) {}
};

// Both pictures drawn as rows swaying sideways while A fades in.
class CDXTransitionCrossFadeUneuneY final : public CDXTransitionType {
public:
    CDXTransitionCrossFadeUneuneY(bool scrolling, float amplitude)
        : m_scrolling(scrolling), m_amplitude(amplitude) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // The horizontal offset of screen row i of A (new) or B.
    int RowOffset(bool newPicture, int row, float progress) const;
    std::vector<ColourVertex> m_rowsA, m_rowsB;

private:
    bool m_scrolling;
    float m_amplitude;
    CVertexBuffer m_bufferA, m_bufferB;
};

// The screen split at a moving line, each side a whole picture squeezed.
class CDXTransitionStretchLR final : public CDXTransitionType {
public:
    explicit CDXTransitionStretchLR(bool reversed) : m_reversed(reversed) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<PlainVertex> m_left, m_right;

private:
    bool m_reversed;
    CVertexBuffer m_leftBuffer, m_rightBuffer;
};

// B grows and fades out over A.
class CDXTransitionZoomInCrossFade final : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<ColourVertex> m_zoom;

private:
    CVertexBuffer m_fullBuffer, m_zoomBuffer;
};

// A picture turning in the screen plane while it grows or shrinks.
class CDXTransitionRotateZ final : public CDXTransitionType {
public:
    CDXTransitionRotateZ(bool shrink, bool clockwiseNegative)
        : m_shrink(shrink), m_clockwiseNegative(clockwiseNegative) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<PlainVertex> m_turned;

private:
    bool m_shrink, m_clockwiseNegative;
    CVertexBuffer m_fullBuffer, m_turnBuffer;
};

// A turning star of five or six points opening on A (grow) or closing on B.
class CDXTransitionZoomStar final : public CDXTransitionType {
public:
    CDXTransitionZoomStar(bool grow, bool sixPoints) : m_grow(grow), m_six(sixPoints) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    float Radius(float progress) const;
    std::vector<PlainVertex> m_star;

private:
    bool m_grow, m_six;
    CVertexBuffer m_fullBuffer, m_starBuffer;
};

// The screen turned over in 3D about the vertical or horizontal axis: B
// until edge-on, then A.
class CDXTransitionRotate final : public CDXTransitionType {
public:
    CDXTransitionRotate(bool horizontalAxis, bool reversed)
        : m_horizontal(horizontalAxis), m_reversed(reversed) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    float Angle(float progress) const;
    std::vector<PlainVertex> m_turned;

private:
    bool m_horizontal, m_reversed;
    CVertexBuffer m_buffer;
};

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
