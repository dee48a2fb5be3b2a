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

}  // namespace partsengine
