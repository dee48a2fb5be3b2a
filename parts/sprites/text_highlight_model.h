#pragma once

namespace partsengine {

// A highlighted range of glyphs: start and end (inclusive) count glyph
// pictures; end = start + length - 1.
class CTextHighlightModel {
public:
    CTextHighlightModel() = default;
    CTextHighlightModel(int start, int end, int length, int r, int g, int b)
        : m_start(start), m_end(end), m_length(length), m_r(r), m_g(g), m_b(b) {}
    virtual ~CTextHighlightModel() = default;
    CTextHighlightModel(const CTextHighlightModel&) = default;
    CTextHighlightModel& operator=(const CTextHighlightModel&) = default;

    int m_start = 0;
    int m_end = 0;
    int m_length = 0;
    int m_r = 0;
    int m_g = 0;
    int m_b = 0;
};

}  // namespace partsengine
