/*
 * Holds the drawing side of the transition effects, which all follow one pattern. Init makes
 * fixed-size vertex buffers, Build computes vertices for a progress from the stored size into
 * plain lists, and Draw calls Build, writes the lists to the buffers and then draws the pictures
 * from back to front. Build touches no device object. Most effects work directly in screen
 * coordinates; the 3D turn projects its corners itself, and the pieces go through the engine's
 * matrices.
 */
#include "graphics/viewtrans/dx_transition_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/graph_engine_interface.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

namespace {

using Layout = CVertexBuffer::Layout;

constexpr double kDegree = std::numbers::pi / 180.0;

// Puts alpha above full white, so the picture's own colours are kept: 128 gives 0x80FFFFFF. The
// value must lie in 0 to 255, as 256 would be shifted out and leave 0.
std::uint32_t White(int alpha) {
    return static_cast<std::uint32_t>(alpha) << 24 | 0x00FFFFFFu;
}

// Adds one colour to all vertices and keeps their order, so a strip stays a strip.
std::vector<ColourVertex> WithColour(const std::vector<PlainVertex>& plain, std::uint32_t colour) {
    std::vector<ColourVertex> out;
    for (const PlainVertex& p : plain)
        out.push_back({p.x, p.y, p.z, p.rhw, colour, p.u, p.v});
    return out;
}

}  // namespace

// ---- cross-fade ----------------------------------------------------------------

bool CDXTransitionCrossFade::Init(IGraphEngine* engine, int width, int height) {
    // Joined by &&, so a failed step skips the rest; what was made before it is freed by
    // ReleaseResources.
    return CDXTransitionType::Init(engine, width, height) &&
           m_fadeBuffer.Create(engine, 4, Layout::kColour) && m_fullBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionCrossFade::ReleaseResources() {
    m_fadeBuffer.Release();
    m_fullBuffer.Release();
    return true;
}

void CDXTransitionCrossFade::Build(float progress) {
    // The whole of A shares one alpha, so the fade is even across the screen.
    m_fade = WithColour(FullScreen(m_width, m_height), White(FadeLevel(progress)));
}

bool CDXTransitionCrossFade::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                  float progress) {
    Build(progress);
    // B has to be drawn before A, whose partial alpha lets B show through.
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_fadeBuffer, m_fade) && DrawPicture(engine, b, m_fullBuffer, false, true) &&
           DrawPicture(engine, a, m_fadeBuffer, false, true);
}

// ---- blinds --------------------------------------------------------------------

bool CDXTransitionBlind::Init(IGraphEngine* engine, int width, int height) {
    // Room for 16 rectangles of six vertices in each direction used; Build passes the same count
    // to Park, so the two expressions must change together.
    const int count = m_columns && m_rows ? 192 : 96;
    return CDXTransitionType::Init(engine, width, height) &&
           m_stripeBuffer.Create(engine, count, Layout::kPlain) &&
           m_fullBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionBlind::ReleaseResources() {
    m_stripeBuffer.Release();
    m_fullBuffer.Release();
    return true;
}

// The 224 is 14 × 16, the distance from the head to the start of the last stripe. At progress 0
// the head is therefore at −224 and the last stripe just reaches pixel 0; at progress 1 with
// length 640 it is 864 − 224 = 640, and the solid part covers everything.
int CDXTransitionBlind::Head(int length, float progress) {
    const int travelled = static_cast<int>(static_cast<float>(length + 224) * progress) + 15;
    // Rounded toward minus infinity, so a negative sum stays below it.
    const int rounded = travelled >= 0 ? travelled / 16 * 16 : -((-travelled + 15) / 16 * 16);
    return rounded - 224;
}

void CDXTransitionBlind::AddStripes(bool columns, float progress) {
    const int length = columns ? m_width : m_height;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height),
                l = static_cast<float>(length);
    const int head = Head(length, progress);
    // Maps a pixel range along the moving direction to a rectangle across the full other side,
    // with matching texture coordinates so the picture does not shift.
    auto add = [&](int from, int to) {
        const float a = static_cast<float>(from), b = static_cast<float>(to);
        if (columns)
            AddRect(m_stripes, a, 0, b, h, a / l, 0, b / l, 1);
        else
            AddRect(m_stripes, 0, a, w, b, 0, a / l, 1, b / l);
    };
    for (int k = 0; k < 15; ++k) {
        const int start = head + 16 * k;
        // Stripes that have not entered yet or have already left are skipped; the vertex count
        // therefore varies with the progress.
        if (start < 0 || start >= length)
            continue;
        // With the head at 208, stripe 0 covers 208 to 223 and stripe 1 covers 224 to 238.
        add(start, std::min(start + 15 - k, length));
    }
    if (head > 0)
        add(0, std::min(length, head));
}

void CDXTransitionBlind::Build(float progress) {
    m_stripes.clear();
    // Stripes and bands each follow their own head; both sets are written
    // whole, so neither waits on the other.
    if (m_columns)
        AddStripes(true, progress);
    if (m_rows)
        AddStripes(false, progress);
    Park(m_stripes, m_columns && m_rows ? 192 : 96);
}

bool CDXTransitionBlind::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_stripeBuffer, m_stripes) && DrawPicture(engine, b, m_fullBuffer, false, true) &&
           DrawPicture(engine, a, m_stripeBuffer, false, false);
}

// ---- soft wipes ----------------------------------------------------------------

bool CDXTransitionSoftWipe::Init(IGraphEngine* engine, int width, int height) {
    // Six vertices are three pairs across the screen, which form one strip with two sections: the
    // soft band and the solid area behind it.
    return CDXTransitionType::Init(engine, width, height) &&
           m_wipeBuffer.Create(engine, 6, Layout::kColour) && m_fullBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionSoftWipe::ReleaseResources() {
    m_wipeBuffer.Release();
    m_fullBuffer.Release();
    return true;
}

// Moves a soft band of 254 pixels over the screen, with A opaque behind it and absent ahead of it.
// For length 480 and progress 0.5 the travel is 734 × 0.5 = 367, so A is solid up to 113 and fades
// out at 367.
void CDXTransitionSoftWipe::Build(float progress) {
    const bool vertical = m_from == From::kTop || m_from == From::kBottom;
    const int length = vertical ? m_height : m_width;
    int band = static_cast<int>(static_cast<float>(length + 254) * progress);
    int revealed = band - 254;
    int startAlpha = 255;
    // The band is still entering: its rear lies before the starting edge, so it is cut there and
    // begins with a lower alpha. At length 480 and progress 0.25 the travel is 183, and alpha runs
    // from 183 at the edge to 0 at pixel 183.
    if (revealed < 0) {
        revealed = 0;
        startAlpha = std::min(band, 255);
    } else {
        band = 254;
    }
    int farAlpha = 0;
    // The band is leaving: it is cut at the far edge, which gets the alpha the band has there. At
    // length 480 and progress 0.9, revealed is 406, 74 pixels remain and the far alpha is 181.
    if (revealed + band > length) {
        band = length - revealed;
        farAlpha = 255 - (length - revealed);
    }
    // Distances from the starting edge: far edge, start edge of the band, the screen edge.
    const int distance[3] = {revealed + band, revealed, 0};
    const int alpha[3] = {std::clamp(farAlpha, 0, 255), startAlpha, 255};
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    m_wipe.clear();
    for (int i = 0; i < 3; ++i) {
        const float d = static_cast<float>(distance[i]);
        const std::uint32_t colour = White(alpha[i]);
        // For the bottom and right edges the distance is counted back from the far side, so one
        // calculation serves all four directions.
        float pos = m_from == From::kBottom ? h - d : m_from == From::kRight ? w - d : d;
        if (vertical) {
            // The texture coordinate comes from the same position as the vertex, so A is uncovered
            // in place and does not slide.
            m_wipe.push_back({0, pos, 0.5f, 1, colour, 0, pos / h});
            m_wipe.push_back({w, pos, 0.5f, 1, colour, 1, pos / h});
        } else {
            m_wipe.push_back({pos, 0, 0.5f, 1, colour, pos / w, 0});
            m_wipe.push_back({pos, h, 0.5f, 1, colour, pos / w, 1});
        }
    }
}

bool CDXTransitionSoftWipe::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_wipeBuffer, m_wipe) && DrawPicture(engine, b, m_fullBuffer, false, true) &&
           DrawPicture(engine, a, m_wipeBuffer, false, true);
}

// ---- wavy rows -----------------------------------------------------------------

bool CDXTransitionCrossFadeUneuneY::Init(IGraphEngine* engine, int width, int height) {
    if (!CDXTransitionType::Init(engine, width, height))
        return false;
    // Six vertices for each of three copies of a row. Computed in 64 bits, because a large height
    // times 18 could exceed int before the check below.
    const long long count = static_cast<long long>(height) * 18;
    return count <= 0x7FFFFFFF && m_bufferA.Create(engine, static_cast<int>(count), Layout::kColour) &&
           m_bufferB.Create(engine, static_cast<int>(count), Layout::kColour);
}

bool CDXTransitionCrossFadeUneuneY::ReleaseResources() {
    m_bufferA.Release();
    m_bufferB.Release();
    return true;
}

// A swings with one wave over the height and B with two, and both waves run through four turns
// during the transition. The height must not be 0, since the row's phase is divided by it; Build's
// loop keeps to that by not running for an empty picture.
int CDXTransitionCrossFadeUneuneY::RowOffset(bool newPicture, int row, float progress) const {
    const double envelope = progress < 0.5f ? 2.0 * progress : 2.0 * (1.0 - progress);
    const double amplitude = static_cast<double>(m_width) * m_amplitude;
    const long long h = m_height;
    // The division is done in integers, so the phase of a row moves in whole degrees; the 64-bit
    // factor keeps the product from overflowing.
    const double angle = newPicture ? 1440.0 * progress + 90.0 + static_cast<double>(row * 360LL / h)
                                    : 1440.0 * progress + static_cast<double>(row * 720LL / h);
    return static_cast<int>(std::sin(angle * kDegree) * amplitude * envelope);
}

void CDXTransitionCrossFadeUneuneY::Build(float progress) {
    const int level = static_cast<int>(progress * 255.0f);
    const int shift = m_scrolling ? static_cast<int>(static_cast<float>(m_height) * progress) : 0;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    m_rowsA.clear();
    m_rowsB.clear();
    for (int i = 0; i < m_height; ++i) {
        // The second modulo brings a negative remainder back into range, so the row stays valid
        // for a progress below 0 as well.
        const int g = ((i + shift) % m_height + m_height) % m_height;
        const float v0 = static_cast<float>(g) / h, v1 = static_cast<float>(g + 1) / h;
        const float y0 = static_cast<float>(i), y1 = static_cast<float>(i + 1);
        for (int which = 0; which < 2; ++which) {
            const bool isA = which == 0;
            const float m = static_cast<float>(RowOffset(isA, i, progress));
            // The two alphas add up to 255: at progress 0.5 A gets 127 and B 128.
            const std::uint32_t colour = White(std::clamp(isA ? level : 255 - level, 0, 255));
            auto& rows = isA ? m_rowsA : m_rowsB;
            // Amplitude is a fraction of the width, so for an offset within one width these three
            // copies together cover the whole row.
            for (float x : {m - w, m, m + w})
                AddRect(rows, x, y0, x + w, y1, 0, v0, 1, v1, colour);
        }
    }
}

bool CDXTransitionCrossFadeUneuneY::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                         float progress) {
    Build(progress);
    // Four vertices no longer suffice here: both buffers hold separate triangles, so the last
    // argument is false for both pictures.
    return CWriteVB::Write(m_bufferA, m_rowsA) && CWriteVB::Write(m_bufferB, m_rowsB) &&
           DrawPicture(engine, b, m_bufferB, false, false) && DrawPicture(engine, a, m_bufferA, false, false);
}

// ---- stretch -------------------------------------------------------------------

bool CDXTransitionStretchLR::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_leftBuffer.Create(engine, 4, Layout::kPlain) &&
           m_rightBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionStretchLR::ReleaseResources() {
    m_leftBuffer.Release();
    m_rightBuffer.Release();
    return true;
}

// Both pictures share the edge x, cut to a whole pixel, and each is squeezed into its side. For
// width 640 and progress 0.25, A fills 160 pixels on the left and B the other 480; reversed, B
// keeps 480 on the left and A grows from the right.
void CDXTransitionStretchLR::Build(float progress) {
    const float q = m_reversed ? 1.0f - progress : progress;
    const float x = static_cast<float>(static_cast<int>(static_cast<float>(m_width) * q));
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    m_left = {{0, 0, 0.5f, 1, 0, 0}, {x, 0, 0.5f, 1, 1, 0}, {0, h, 0.5f, 1, 0, 1}, {x, h, 0.5f, 1, 1, 1}};
    m_right = {{x, 0, 0.5f, 1, 0, 0}, {w, 0, 0.5f, 1, 1, 0}, {x, h, 0.5f, 1, 0, 1}, {w, h, 0.5f, 1, 1, 1}};
}

bool CDXTransitionStretchLR::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                  float progress) {
    Build(progress);
    // Must agree with the reversal in Build: the picture on the growing side has to be A.
    IRenderTexture* left = m_reversed ? b : a;
    IRenderTexture* right = m_reversed ? a : b;
    return CWriteVB::Write(m_leftBuffer, m_left) && CWriteVB::Write(m_rightBuffer, m_right) &&
           DrawPicture(engine, left, m_leftBuffer, true, true) &&
           DrawPicture(engine, right, m_rightBuffer, true, true);
}

// ---- zoom-in cross-fade --------------------------------------------------------

bool CDXTransitionZoomInCrossFade::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_zoomBuffer.Create(engine, 4, Layout::kColour);
}

bool CDXTransitionZoomInCrossFade::ReleaseResources() {
    m_fullBuffer.Release();
    m_zoomBuffer.Release();
    return true;
}

// B grows past the screen around its centre while its alpha drops. For width 640 and progress 0.5,
// the square is 0.25, the margin is (640 − 480) / 2 = 80, and B spans −80 to 720. The floor of 1
// keeps the margin just under half the size at the end.
void CDXTransitionZoomInCrossFade::Build(float progress) {
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const float p2 = progress * progress;
    const float mx = (w - std::max(w - w * p2, 1.0f)) / 2.0f;
    const float my = (h - std::max(h - h * p2, 1.0f)) / 2.0f;
    const std::uint32_t colour = White(255 - FadeLevel(progress));
    m_zoom = {{-mx, -my, 0.5f, 1, colour, 0, 0},
              {w + mx, -my, 0.5f, 1, colour, 1, 0},
              {-mx, h + my, 0.5f, 1, colour, 0, 1},
              {w + mx, h + my, 0.5f, 1, colour, 1, 1}};
}

bool CDXTransitionZoomInCrossFade::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                        float progress) {
    Build(progress);
    // A lies below at full size, since the enlarged B is the picture that fades away.
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_zoomBuffer, m_zoom) && DrawPicture(engine, a, m_fullBuffer, false, true) &&
           DrawPicture(engine, b, m_zoomBuffer, true, true);
}

// ---- turn in the screen plane --------------------------------------------------

bool CDXTransitionRotateZ::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_turnBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionRotateZ::ReleaseResources() {
    m_fullBuffer.Release();
    m_turnBuffer.Release();
    return true;
}

// Turns one picture through a full circle about the screen centre while its size goes from 0 to 1,
// or from 1 to 0 when shrinking. At progress 0.5 on 640 × 480, the angle is 180 degrees and the
// scale 0.5, so the top left corner lands at (480, 360).
void CDXTransitionRotateZ::Build(float progress) {
    const double scale = m_shrink ? 1.0 - progress : progress;
    double angle = 360.0 * progress * kDegree;
    if (m_clockwiseNegative)
        angle = -angle;
    const double c = std::cos(angle), s = std::sin(angle);
    const double cx = m_width / 2.0, cy = m_height / 2.0;
    m_turned.clear();
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the right side and bit 1 the bottom, which gives the strip order also
        // used for the texture coordinates below.
        const double dx = (i & 1 ? m_width : 0) - cx, dy = (i & 2 ? m_height : 0) - cy;
        const float x = static_cast<float>(cx + (dx * c - dy * s) * scale);
        const float y = static_cast<float>(cy + (dx * s + dy * c) * scale);
        m_turned.push_back({x, y, 0.5f, 1, i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f});
    }
}

bool CDXTransitionRotateZ::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    // A shrinking picture is the old one leaving over A; a growing one is the new one arriving
    // over B.
    IRenderTexture* still = m_shrink ? a : b;
    IRenderTexture* turning = m_shrink ? b : a;
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_turnBuffer, m_turned) && DrawPicture(engine, still, m_fullBuffer, false, true) &&
           DrawPicture(engine, turning, m_turnBuffer, true, true);
}

// ---- star ----------------------------------------------------------------------

bool CDXTransitionZoomStar::Init(IGraphEngine* engine, int width, int height) {
    // The six-pointed star is two triangles and the five-pointed one four, hence 6 or 12 vertices.
    return CDXTransitionType::Init(engine, width, height) && m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_starBuffer.Create(engine, m_six ? 6 : 12, Layout::kPlain);
}

bool CDXTransitionZoomStar::ReleaseResources() {
    m_fullBuffer.Release();
    m_starBuffer.Release();
    return true;
}

// Distance from the centre to the star's points, growing with the square of the progress. For 640
// × 480 and six points, the larger of 554 and 480 is taken, so progress 0.5 gives about 139. A
// star that does not grow runs the same curve backwards.
float CDXTransitionZoomStar::Radius(float progress) const {
    const double p = m_grow ? progress : 1.0f - progress;
    const double a = (m_six ? 60.0 : 72.0) * kDegree;
    const double r = std::max(std::tan(a) * (m_width / 2), (m_height / 2) / std::cos(a));
    return static_cast<float>(r * p * p);
}

namespace {

struct Point {
    double x, y;
};

// Where segment p0-p1 meets segment q0-q1; p1 when they do not cross.
Point Crossing(Point p0, Point p1, Point q0, Point q1) {
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, ex = q1.x - q0.x, ey = q1.y - q0.y;
    const double d = dx * ey - dy * ex;
    if (d == 0.0)
        return p1;
    const double t = ((q0.x - p0.x) * ey - (q0.y - p0.y) * ex) / d;
    const double s = ((q0.x - p0.x) * dy - (q0.y - p0.y) * dx) / d;
    if (t < 0.0 || t > 1.0 || s < 0.0 || s > 1.0)
        return p1;
    return {p0.x + dx * t, p0.y + dy * t};
}

}  // namespace

void CDXTransitionZoomStar::Build(float progress) {
    const double p = m_grow ? progress : 1.0f - progress;
    const int n = m_six ? 6 : 5;
    const double step = m_six ? 60.0 : 72.0;
    const double r = Radius(progress);
    const double cx = m_width / 2, cy = m_height / 2;
    Point points[6];
    for (int i = 0; i < n; ++i) {
        // Adding 270 degrees puts point 0 straight up, as y grows downwards; the progress adds one
        // full turn.
        const double angle = (i * step + 360.0 * p + 270.0) * kDegree;
        points[i] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
    }
    std::vector<Point> corners;
    if (m_six) {
        // Every second point forms a triangle, and the two triangles overlap to make the
        // six-pointed star.
        corners = {points[0], points[2], points[4], points[1], points[3], points[5]};
    } else {
        // Two crossing points of the star's edges; four triangles cover it:
        // two holding the top point with one lower point each, two holding
        // the side points.
        const Point lowRight = Crossing(points[0], points[2], points[1], points[3]);
        const Point lowLeft = Crossing(points[2], points[4], points[3], points[0]);
        corners = {points[0], points[2], lowLeft,  points[0], points[3], lowRight,
                   points[4], points[1], lowRight, points[4], points[1], lowLeft};
    }
    const double w = m_width, h = m_height;
    m_star.clear();
    // Texture coordinates come from the screen position, so the star is a window onto a picture
    // that stands still, and overlapping triangles show the same pixels.
    for (const Point& c : corners)
        m_star.push_back({static_cast<float>(c.x), static_cast<float>(c.y), 0.5f, 1,
                          static_cast<float>(c.x / w), static_cast<float>(c.y / h)});
}

bool CDXTransitionZoomStar::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    // The star holds A when it opens over B, and B when it closes over A.
    IRenderTexture* full = m_grow ? b : a;
    IRenderTexture* inside = m_grow ? a : b;
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_starBuffer, m_star) && DrawPicture(engine, full, m_fullBuffer, false, true) &&
           DrawPicture(engine, inside, m_starBuffer, false, false);
}

// ---- 3D turn -------------------------------------------------------------------

namespace {
constexpr double kTurnNear = 10.0, kTurnFar = 100.0;
}

bool CDXTransitionRotate::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_buffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionRotate::ReleaseResources() {
    m_buffer.Release();
    return true;
}

// Swings from 0 to 90 degrees, jumps to −90 and swings back to 0. The jump happens when the
// picture is edge-on, so the second picture unfolds without being mirrored: progress 0.25 gives 45
// and 0.75 gives −45, with the signs swapped when reversed.
float CDXTransitionRotate::Angle(float progress) const {
    const float q = m_reversed ? 1.0f - progress : progress;
    return q < 0.5f ? 180.0f * q : -180.0f * (1.0f - q);
}

// Takes the screen corners back into space at depth 55, turns them about the middle and projects
// them to the screen again. At angle 0 this returns the corners unchanged. With width 640 and 30
// degrees about the vertical axis, the right corners move to depth 82.5 and x of about 505, the
// left ones to depth 27.5 and about −234.
void CDXTransitionRotate::Build(float progress) {
    const double ys = 1.0 / std::tan(std::numbers::pi / 8.0);
    // These two map depth to the device range: zs + zo / z is 0 at depth 10 and 1 at depth 100.
    const double zs = kTurnFar / (kTurnFar - kTurnNear), zo = -kTurnFar * kTurnNear / (kTurnFar - kTurnNear);
    const double depth = (kTurnNear + kTurnFar) / 2.0;
    const double angle = Angle(progress) * kDegree;
    const double c = std::cos(angle), s = std::sin(angle);
    const double w = m_width, h = m_height;
    m_turned.clear();
    for (int i = 0; i < 4; ++i) {
        const double sx = i & 1 ? w : 0.0, sy = i & 2 ? h : 0.0;
        // Back through the projection at the middle depth.
        double x = (2.0 * sx / w - 1.0) * depth, y = (1.0 - 2.0 * sy / h) * depth / ys, z = depth;
        // Turning about the horizontal axis changes y and depth; otherwise x and depth change.
        if (m_horizontal) {
            const double ny = y * c, nz = depth + y * s;
            y = ny;
            z = nz;
        } else {
            const double nx = x * c, nz = depth + x * s;
            x = nx;
            z = nz;
        }
        // An edge-on corner would reach the eye; keep it on the near plane.
        z = std::max(z, kTurnNear);
        const double px = (x / z + 1.0) * w / 2.0, py = (1.0 - y * ys / z) * h / 2.0;
        // The reciprocal depth goes along with each vertex so that the texture is stretched in
        // perspective across the turned picture.
        m_turned.push_back({static_cast<float>(px), static_cast<float>(py), static_cast<float>(zs + zo / z),
                            static_cast<float>(1.0 / z), i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f});
    }
}

bool CDXTransitionRotate::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    // One turned picture is drawn with no full-screen picture behind it, so the area around it has
    // to be black.
    engine->ClearTargetAndDepth(0xFF000000u, 1.0f);
    return CWriteVB::Write(m_buffer, m_turned) &&
           DrawPicture(engine, progress < 0.5f ? b : a, m_buffer, true, true);
}

// ---- pieces --------------------------------------------------------------------

namespace {
constexpr double kPieceNear = 1.0, kPieceFar = 1000.0;
}

// Returns 0 to 32767 and moves the state on, so the order of the calls decides which piece gets
// which value. From seed 1 the first result is 16838.
int CDXTransitionPolyExplosion::Next() {
    // The classic C library generator with its own state, so every run cuts
    // the same pieces.
    m_seed = m_seed * 1103515245u + 12345u;
    return static_cast<int>((m_seed / 65536u) % 32768u);
}

// Perspective for row vectors: out[11] copies z into w, and out[10] and out[14] map depth 1 to 0
// and depth 1000 to 1. The x scale of 1 makes the visible half-width equal to the depth, whatever
// the screen's shape.
void CDXTransitionPolyExplosion::Projection(float out[16]) {
    const double ys = 1.0 / std::tan(std::numbers::pi / 8.0);
    std::fill(out, out + 16, 0.0f);
    out[0] = 1.0f;
    out[5] = static_cast<float>(ys);
    out[10] = static_cast<float>(kPieceFar / (kPieceFar - kPieceNear));
    out[11] = 1.0f;
    out[14] = static_cast<float>(-kPieceFar * kPieceNear / (kPieceFar - kPieceNear));
}

// Cuts a triangle into four by a point on each side and repeats this level times, so level 3 gives
// 64 pieces. All cuts lie on the sides, so the pieces together still fill the triangle.
void CDXTransitionPolyExplosion::Split(const Corner (&t)[3], int level) {
    if (level == 0) {
        Piece piece{};
        piece.cx = (t[0].x + t[1].x + t[2].x) / 3.0f;
        piece.cy = (t[0].y + t[1].y + t[2].y) / 3.0f;
        piece.cz = (t[0].z + t[1].z + t[2].z) / 3.0f;
        // Corners are stored relative to the centre, so that Build can spin a piece about itself
        // and move the centre separately.
        for (int i = 0; i < 3; ++i)
            piece.corners[i] = {t[i].x - piece.cx, t[i].y - piece.cy, t[i].z - piece.cz, t[i].u, t[i].v};
        // Both spins lie between −716 and 720 degrees for the whole run, and the speed below
        // between −2999 and −1000, which is towards the eye.
        piece.spinY = static_cast<float>(720 - (Next() % 360) * 4);
        piece.spinX = static_cast<float>(720 - (Next() % 360) * 4);
        piece.speed = static_cast<float>(-(Next() % 2000) - 1000);
        m_pieces.push_back(piece);
        return;
    }
    auto cut = [&](const Corner& a, const Corner& b) {
        // The fraction runs from about 0.25 to 0.75, so no cut falls near a corner and no piece
        // becomes a sliver through one cut.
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
    // Restarting the seed and emptying the list make a repeated call give the same pieces and not
    // add to the old ones.
    m_seed = 1;
    m_pieces.clear();
    const double ys = 1.0 / std::tan(std::numbers::pi / 8.0);
    // The viewport's corners on the far plane, one unit nearer.
    const float x = static_cast<float>(kPieceFar), y = static_cast<float>(kPieceFar / ys);
    const float z = static_cast<float>(kPieceFar - 1.0);
    const Corner lt{-x, y, z, 0, 0}, rt{x, y, z, 1, 0}, lb{-x, -y, z, 0, 1}, rb{x, -y, z, 1, 1};
    // The two triangles share the diagonal from top right to bottom left and together cover the
    // picture.
    const Corner first[3] = {lt, rt, lb}, second[3] = {rt, rb, lb};
    Split(first, 3);
    Split(second, 3);
}

bool CDXTransitionPolyExplosion::Init(IGraphEngine* engine, int width, int height) {
    if (!CDXTransitionType::Init(engine, width, height))
        return false;
    // Must come before the piece buffer is made, whose size depends on the list: 2 × 64 pieces of
    // three corners are 384 vertices.
    MakePieces();
    return m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_pieceBuffer.Create(engine, static_cast<int>(m_pieces.size()) * 3, Layout::kWorld);
}

bool CDXTransitionPolyExplosion::ReleaseResources() {
    m_fullBuffer.Release();
    m_pieceBuffer.Release();
    return true;
}

// Spins each piece about its own centre and moves it towards the eye, both by the square of the
// progress, so the motion starts slowly. At progress 0.5 the factor is 0.25, and a piece with
// speed −2000 has gone from depth 999 to 499. At progress 1 even the slowest centre is at −1,
// behind the eye.
void CDXTransitionPolyExplosion::Build(float progress) {
    // Lets Build work without Init; otherwise the pieces cut there are used for all frames.
    if (m_pieces.empty())
        MakePieces();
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

// A is drawn flat over the whole screen first, then B's pieces fly off in front of it. Failures
// before the render states are changed return at once; later ones still pass through the resetting
// of the depth states at the end.
bool CDXTransitionPolyExplosion::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                      float progress) {
    Build(progress);
    if (!CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) ||
        !CWriteVB::Write(m_pieceBuffer, m_world) || !DrawPicture(engine, a, m_fullBuffer, false, true))
        return false;
    // Pieces are tested against depth, so whatever the flat picture may have left there must not
    // hide them.
    engine->ClearDepth(1.0f);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16];
    Projection(projection);
    if (b == nullptr || !b->SetToStage(0))
        return false;
    engine->UseFixedFunction(false, false, false);
    engine->SetLighting(false);
    engine->SetCullMode(0);
    // Pieces overlap at different depths and are stored in cutting order, so the depth test
    // decides which one is in front.
    engine->SetDepthTest(true);
    engine->SetDepthWrite(true);
    engine->SetSamplerFilter(0, 1, false);
    engine->SetTextureClamp(0, true);
    // Build already placed the vertices in view space, so world and view are the identity and the
    // projection does the rest.
    const bool drawn = engine->SetWorldMatrix(identity) && engine->SetViewMatrix(identity) &&
                       engine->SetProjectionMatrix(projection) && m_pieceBuffer.DrawList();
    engine->SetDepthTest(false);
    engine->SetDepthWrite(false);
    return drawn;
}

}  // namespace viewtrans
