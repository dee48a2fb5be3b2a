#include "graphics/text_bold_buf.h"

#include <algorithm>
#include <bit>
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
    // Spans centred on the sample, widening to the middle row and narrowing
    // after it, let the dilation work on rows of bits.
    m_halfWidths.assign(n, -1);
    m_symmetric = true;
    for (int j = 0; j < n; ++j) {
        const int first = m_spans[j].first;
        const int last = m_spans[j].second - 1;
        if (first <= last) {
            if (centre - first != last - centre)
                m_symmetric = false;
            m_halfWidths[j] = centre - first;
        }
        if (j > 0 &&
            (j <= centre ? m_halfWidths[j] < m_halfWidths[j - 1] : m_halfWidths[j] > m_halfWidths[j - 1]))
            m_symmetric = false;
    }
    if (m_halfWidths[centre] < 0)
        m_symmetric = false;
    m_radius = radius;
}

void CTextBoldBuf::Dilate(CSurface8bpp& coverage, int width, int height, float radius) {
    if (m_surface.GetPixelAddress(0, 0) == nullptr || !(radius >= 0.0f))
        return;
    MakeDisc(radius);
    if (m_symmetric)
        DilateRows(coverage, width, height);
    else
        DilateRuns(coverage, width, height);
}

void CTextBoldBuf::DilateRuns(CSurface8bpp& coverage, int width, int height) {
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

void CTextBoldBuf::DilateRows(CSurface8bpp& coverage, int width, int height) {
    // The disc is a stack of spans centred on the sample, widest in the
    // middle row: its union over a row of samples is that row widened by each
    // span's half width, ORed into the rows the disc reaches. Rows of samples
    // repeat (strokes run straight at four samples a pixel), so a run of equal
    // rows is widened once, and each row it reaches takes the widest span
    // that lands on it from the run. Rows of bits, 64 columns a word; bit k is
    // buffer column k - c, so that the widest reach left stays at or past 0.
    const int n = static_cast<int>(m_spans.size());
    const int c = (n - 1) / 2;
    const int shift = m_scale * m_margin;
    const int bits = m_width + 2 * c;
    const int words = (bits + 63) / 64;
    const int reach = m_halfWidths[static_cast<std::size_t>(c)];
    const std::size_t wordCount = static_cast<std::size_t>(words);
    m_rows.assign(static_cast<std::size_t>(m_height) * wordCount, 0);
    m_wide.assign(wordCount, 0);
    m_next.assign(wordCount, 0);
    m_levels.resize(static_cast<std::size_t>(reach + 1) * wordCount);
    // The run of equal rows [runFirst, runLast] has the bits m_next.
    int runFirst = 0;
    int runLast = -1;
    auto flush = [&]() {
        if (runLast < runFirst)
            return;
        bool any = false;
        for (std::uint64_t word : m_next)
            any = any || word != 0;
        if (!any)
            return;
        // The run widened by 0, 1, ... reach columns each way.
        std::copy(m_next.begin(), m_next.end(), m_levels.begin());
        for (int r = 1; r <= reach; ++r) {
            const std::uint64_t* from = m_levels.data() + static_cast<std::size_t>(r - 1) * wordCount;
            std::uint64_t* to = m_levels.data() + static_cast<std::size_t>(r) * wordCount;
            for (int w = 0; w < words; ++w) {
                const std::uint64_t here = from[w];
                const std::uint64_t below = w > 0 ? from[w - 1] >> 63 : 0;
                const std::uint64_t above = w + 1 < words ? from[w + 1] << 63 : 0;
                to[w] = here | (here << 1) | below | (here >> 1) | above;
            }
        }
        const int off = shift - c;
        const int firstRow = std::max(0, runFirst + off);
        const int lastRow = std::min(m_height - 1, runLast + off + n - 1);
        for (int by = firstRow; by <= lastRow; ++by) {
            // Disc rows landing here from the run: by = y + off + j.
            const int low = std::max(0, by - off - runLast);
            const int high = std::min(n - 1, by - off - runFirst);
            if (low > high)
                continue;
            const int r = low <= c && c <= high ? reach
                          : high < c            ? m_halfWidths[static_cast<std::size_t>(high)]
                                                : m_halfWidths[static_cast<std::size_t>(low)];
            if (r < 0)
                continue;
            const std::uint64_t* level = m_levels.data() + static_cast<std::size_t>(r) * wordCount;
            std::uint64_t* out = m_rows.data() + static_cast<std::size_t>(by) * wordCount;
            for (int w = 0; w < words; ++w)
                out[w] |= level[w];
        }
    };
    // Samples past the last bit cannot reach the buffer.
    const int last = std::min(width, bits - shift - c);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = coverage.Row(y);
        std::fill(m_wide.begin(), m_wide.end(), 0);
        int x = 0;
        for (; x + 8 <= last; x += 8) {
            // Eight samples at a time, one bit each (byte i to bit i).
            std::uint64_t eight = 0;
            std::memcpy(&eight, row + x, sizeof(eight));
            if (eight == 0)
                continue;
            eight |= eight >> 4;
            eight |= eight >> 2;
            eight |= eight >> 1;
            eight &= 0x0101010101010101u;
            const std::uint64_t set = (eight * 0x0102040810204080u) >> 56;
            const int k = x + shift + c;
            m_wide[static_cast<std::size_t>(k >> 6)] |= set << (k & 63);
            if ((k & 63) > 56)
                m_wide[static_cast<std::size_t>(k >> 6) + 1] |= set >> (64 - (k & 63));
        }
        for (; x < last; ++x) {
            if (row[x]) {
                const int k = x + shift + c;
                m_wide[static_cast<std::size_t>(k >> 6)] |= std::uint64_t{1} << (k & 63);
            }
        }
        if (runLast >= runFirst && m_wide == m_next) {
            runLast = y;
            continue;
        }
        flush();
        m_next.swap(m_wide);
        runFirst = runLast = y;
    }
    flush();
    // Each row's runs of set bits become runs of 255 in the buffer.
    for (int by = 0; by < m_height; ++by) {
        const std::uint64_t* in = m_rows.data() + static_cast<std::size_t>(by) * words;
        std::uint8_t* out = m_surface.Row(by);
        int k = c;
        const int end = m_width + c;
        while (k < end) {
            std::uint64_t word = in[k >> 6] >> (k & 63);
            if (word == 0) {
                k = (k | 63) + 1;
                continue;
            }
            k += std::countr_zero(word);
            if (k >= end)
                break;
            int stop = k;
            for (;;) {
                const int offset = stop & 63;
                const int ones = std::countr_one(in[stop >> 6] >> offset);
                stop += std::min(ones, 64 - offset);
                if (ones < 64 - offset || stop >= end)
                    break;
            }
            stop = std::min(stop, end);
            std::memset(out + (k - c), 255, static_cast<std::size_t>(stop - k));
            k = stop;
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
    m_halfWidths.clear();
    m_rows.clear();
    m_radius = 0.0f;
}

}  // namespace chipmunk
