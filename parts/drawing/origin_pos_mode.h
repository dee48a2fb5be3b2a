#pragma once

namespace partsengine {

// Which point of a picture lies at its part's position: modes 1 to 9 form a
// 3 x 3 grid from left top to right bottom; any other mode means left top.
class COriginPosMode {
public:
    explicit COriginPosMode(int mode) : m_mode(mode) {}
    virtual ~COriginPosMode() = default;

    int GetXOffset(int width) const;
    int GetYOffset(int height) const;

private:
    int m_mode;
};

// A part's total position (a float) moved by an origin offset, as a pixel
// edge: the position truncated toward zero plus the offset, saturated at the
// ends of the int range (NaN counts as 0).
int PlacedEdge(float total, int offset);

}  // namespace partsengine
