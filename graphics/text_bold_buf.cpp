#include "graphics/text_bold_buf.h"

#include <cmath>
#include <cstring>

namespace chipmunk {

bool CTextBoldBuf::Setup(int cellWidth, int cellHeight, int margin) {
    const std::int64_t w = (std::int64_t{cellWidth} + 2 * std::int64_t{margin}) * m_scale;
    const std::int64_t h = (std::int64_t{cellHeight} + 2 * std::int64_t{margin}) * m_scale;
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return false;
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    if ((m_surface.GetPixelAddress(0, 0) == nullptr || m_surface.GetWidth() < width ||
         m_surface.GetHeight() < height) &&
        !m_surface.Create(width, height))
        return false;
    m_surface.Clear(width, height);
    m_width = width;
    m_height = height;
    m_margin = margin;
    return true;
}

void CTextBoldBuf::MakeDisc(float radius) {
    const int c = static_cast<int>(std::ceil(radius));
    const int n = 2 * c * m_scale + 1;
    if (m_disc.size() == static_cast<std::size_t>(n) * n && radius == m_radius)
        return;
    m_disc.assign(static_cast<std::size_t>(n) * n, 0);
    m_spans.assign(n, {0, 0});
    const double reach = 4.0 * radius;
    const int centre = m_scale * c;
    for (int j = 0; j < n; ++j) {
        int first = n;
        int last = -1;
        for (int i = 0; i < n; ++i) {
            const double di = i - centre;
            const double dj = j - centre;
            if (reach >= std::sqrt(di * di + dj * dj)) {
                m_disc[static_cast<std::size_t>(j) * n + i] = 255;
                first = first < i ? first : i;
                last = i;
            }
        }
        m_spans[j] = last < 0 ? std::pair<int, int>{0, 0} : std::pair<int, int>{first, last + 1};
    }
    m_radius = radius;
}

void CTextBoldBuf::Dilate(CSurface8bpp& coverage, int width, int height, float radius) {
    if (m_surface.GetPixelAddress(0, 0) == nullptr || !(radius >= 0.0f))
        return;
    MakeDisc(radius);
    const int n = static_cast<int>(m_spans.size());
    const int c = (n - 1) / 2;
    const int shift = m_scale * m_margin;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = coverage.Row(y);
        for (int x = 0; x < width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            // A run of covered samples: the discs around its samples cover,
            // in each disc row, one span from the first centre's left end to
            // the last centre's right end.
            const int runStart = x;
            while (x < width && row[x])
                ++x;
            const int left = runStart + shift - c;
            const int right = x - 1 + shift - c;
            const int top = y + shift - c;
            for (int j = 0; j < n; ++j) {
                const int by = top + j;
                if (by < 0 || by >= m_height || m_spans[j].first >= m_spans[j].second)
                    continue;
                int from = left + m_spans[j].first;
                int to = right + m_spans[j].second;
                from = from < 0 ? 0 : from;
                to = to > m_width ? m_width : to;
                if (from < to)
                    std::memset(m_surface.Row(by) + from, 255, static_cast<std::size_t>(to - from));
            }
        }
    }
}

void CTextBoldBuf::Reset() {
    m_surface.Release();
    m_surface.AddRef();  // back to the one reference of an embedded buffer
    m_width = 0;
    m_height = 0;
    m_disc.clear();
    m_spans.clear();
    m_radius = 0.0f;
}

}  // namespace chipmunk
