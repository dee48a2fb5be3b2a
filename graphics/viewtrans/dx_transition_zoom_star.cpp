/*
 * Draws one picture full screen and the other inside a turning star, whose size follows the square
 * of the progress. Radius gives the size, Build turns it into a triangle list, and Draw picks
 * which picture lies inside. The star makes one full turn, and A ends up covering B whether it
 * grows or closes.
 */
#include "graphics/viewtrans/dx_transition_zoom_star.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionZoomStar::Init(IGraphEngine* engine, int width, int height) {
    // These counts must match what Build emits: two triangles for six points, four for five.
    return CDXTransitionType::Init(engine, width, height) && m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_starBuffer.Create(engine, m_six ? 6 : 12, Layout::kPlain);
}

bool CDXTransitionZoomStar::ReleaseResources() {
    m_fullBuffer.Release();
    m_starBuffer.Release();
    return true;
}

float CDXTransitionZoomStar::Radius(float progress) const {
    const double p = m_grow ? progress : 1.0f - progress;
    const double a = (m_six ? 60.0 : 72.0) * kDegree;
    // The star's level edges lie r * cos(a) from the centre when it is upright, so the second term
    // puts them at least half a height away at full size. For six points at 800 x 600 the terms
    // are 692.8 and 600; r is 692.8, and at p = 0.5 a quarter of it, 173.2.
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
    // t and s are the places along p and q, and both must be within 0 to 1. For (0,0)-(4,0) and
    // (2,-1)-(2,1), d is 8 and both are 0.5, giving (2,0).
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
        // With y pointing down, 270 degrees is straight up, so point 0 is at the top at both p = 0
        // and p = 1.
        const double angle = (i * step + 360.0 * p + 270.0) * kDegree;
        points[i] = {cx + r * std::cos(angle), cy + r * std::sin(angle)};
    }
    std::vector<Point> corners;
    if (m_six) {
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
    for (const Point& c : corners)
        m_star.push_back({static_cast<float>(c.x), static_cast<float>(c.y), 0.5f, 1,
                          static_cast<float>(Fraction(c.x, w)), static_cast<float>(Fraction(c.y, h))});
}

bool CDXTransitionZoomStar::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    IRenderTexture* full = m_grow ? b : a;
    IRenderTexture* inside = m_grow ? a : b;
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_starBuffer, m_star) && DrawPicture(engine, full, m_fullBuffer, false, true) &&
           DrawPicture(engine, inside, m_starBuffer, false, false);
}

}  // namespace viewtrans
