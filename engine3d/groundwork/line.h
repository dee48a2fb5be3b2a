#pragma once

#include "engine3d/groundwork/point.h"

namespace sealengine {

// One debug line: the ground's edges, an instance's bones and shapes.
class CLine {
public:
    CLine() = default;
    CLine(const CPoint& start, const CPoint& end) : m_start(start), m_end(end) {}
    virtual ~CLine() = default;
    CLine(const CLine&) = default;
    CLine& operator=(const CLine&) = default;

    CPoint m_start;
    CPoint m_end;
};

}  // namespace sealengine
