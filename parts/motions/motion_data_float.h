#pragma once

#include <cstdint>
#include <string>

#include "parts/motions/motion_curve.h"

namespace partsengine {

// One move of a float value (position, scale, rotation, gauge): from -> to
// between start and end, linear or along a named easing curve.
class CMotionDataFloat {
public:
    using Value = float;

    CMotionDataFloat() = default;
    CMotionDataFloat(float from, float to, std::int32_t start, std::int32_t end, const std::string& curveName)
        : m_from(from), m_to(to), m_start(start), m_end(end), m_curve(curveName) {}
    virtual ~CMotionDataFloat() = default;
    CMotionDataFloat(const CMotionDataFloat&) = default;
    CMotionDataFloat& operator=(const CMotionDataFloat&) = default;

    float GetRate(std::int32_t time) { return m_curve.GetRate(m_start, m_end, time); }
    void LoadCurve(IEXFile* ex) { m_curve.LoadCurve(ex); }

    float m_from = 0;
    float m_to = 0;
    std::int32_t m_start = 0;
    std::int32_t m_end = 0;
    std::string m_text;  // float records keep it empty
    CMotionCurve m_curve;
};

}  // namespace partsengine
