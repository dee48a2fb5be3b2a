#pragma once

#include <cstdint>
#include <string>

#include "parts/motions/motion_curve.h"

namespace partsengine {

// One move of an int value (alpha, shake amplitude, CG frame, numeral, sound
// number), with a text that CG series use for their name pattern.
class CMotionDataInt {
public:
    using Value = std::int32_t;

    CMotionDataInt() = default;
    CMotionDataInt(std::int32_t from, std::int32_t to, std::int32_t start, std::int32_t end,
                   const std::string& curveName)
        : m_from(from), m_to(to), m_start(start), m_end(end), m_curve(curveName) {}
    virtual ~CMotionDataInt() = default;
    CMotionDataInt(const CMotionDataInt&) = default;
    CMotionDataInt& operator=(const CMotionDataInt&) = default;

    void InitWithText(std::int32_t from, std::int32_t to, std::int32_t start, std::int32_t end,
                      const std::string& text, const std::string& curveName) {
        *this = CMotionDataInt(from, to, start, end, curveName);
        m_text = text;
    }

    float GetRate(std::int32_t time) { return m_curve.GetRate(m_start, m_end, time); }

    std::int32_t m_from = 0;
    std::int32_t m_to = 0;
    std::int32_t m_start = 0;
    std::int32_t m_end = 0;
    std::string m_text;
    CMotionCurve m_curve;
};

}  // namespace partsengine
