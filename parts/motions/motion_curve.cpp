#include "parts/motions/motion_curve.h"

#include <algorithm>
#include <cmath>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/text/string_wrapper.h"

namespace partsengine {

void CMotionCurve::SetName(std::string name) {
    m_name = std::move(name);
    m_loaded = false;
}

float CMotionCurve::GetRate(std::int32_t start, std::int32_t end, std::int32_t time) {
    if (m_name.empty()) {
        const std::int32_t done =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(start));
        const std::int32_t whole =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
        return static_cast<float>(done) / static_cast<float>(whole);
    }
    if (!m_loaded) {
        // Read once per record: the answers stay those of a fresh read as long
        // as the main EX file is not reloaded while the motion runs.
        LoadCurve(mainex::GetMainEXFile());
        m_loaded = true;
    }
    const float duration = static_cast<float>(static_cast<std::int64_t>(end) - start);
    float d = static_cast<float>(static_cast<std::int64_t>(time) - start) / duration;
    for (std::size_t i = 0; i < m_fractions.size(); ++i) {
        const float fraction = m_fractions[i];
        if (d >= 0 && d < fraction) {
            const std::int32_t elapsed = static_cast<std::int32_t>(d * duration);
            const std::int32_t length = static_cast<std::int32_t>(fraction * duration);
            // A segment shorter than one time unit would divide 0 by 0; it
            // starts at its beginning instead.
            const float c = length == 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(length);
            const float u = 1.0f - c;
            const Point& p0 = m_points[3 * i];
            const Point& p1 = m_points[3 * i + 1];
            const Point& p2 = m_points[3 * i + 2];
            const Point& p3 = m_points[3 * i + 3];
            return p0.y * u * u * u + 3.0f * p1.y * c * u * u + 3.0f * p2.y * c * c * u + p3.y * c * c * c;
        }
        d -= fraction;
    }
    return 1.0f;
}

void CMotionCurve::LoadCurve(IEXFile* ex) {
    if (ex == nullptr)
        return;
    common::CStringWrapper name(m_name);
    const int index = ex->GetIndex(&name);
    if (!ex->IsValid(index))
        return;
    m_points.clear();
    const int rows = ex->GetTableRowNumof(index);
    for (int row = 0; row < rows; ++row) {
        Point point;
        if (ex->IsValidTableCell(index, row, 0))
            point.x = ex->GetTableFloat(index, row, 0);
        if (ex->IsValidTableCell(index, row, 1))
            point.y = ex->GetTableFloat(index, row, 1);
        m_points.push_back(point);
    }
    const Point one{1.0f, 1.0f};
    if (m_points.size() >= 5) {
        while ((m_points.size() - 1) % 3 != 0)
            m_points.push_back(one);
    } else {
        while (m_points.size() < 4)
            m_points.push_back(one);
    }
    m_points.front() = Point{0.0f, 0.0f};
    m_points.back() = one;

    const std::size_t segments = (m_points.size() - 1) / 3;
    std::vector<float> lengths(segments);
    float total = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        const float dx = m_points[3 * i + 3].x - m_points[3 * i].x;
        const float dy = m_points[3 * i + 3].y - m_points[3 * i].y;
        lengths[i] = std::sqrt(dx * dx + dy * dy);
        total += lengths[i];
    }
    const float reciprocal = 1.0f / total;
    m_fractions.clear();
    float sum = 0;
    for (float length : lengths) {
        m_fractions.push_back(length * reciprocal);
        sum += m_fractions.back();
    }
    // Single precision leaves the shares a hair off 1, which would cut the
    // last segment's length by one time unit; the last share takes the rest.
    sum -= m_fractions.back();
    m_fractions.back() = std::max(0.0f, 1.0f - sum);
}

}  // namespace partsengine
