#pragma once

#include <cstdint>

namespace inspectorkit {

// A solid brush: the colour the kit's painting fills with.
class CBrush {
public:
    virtual ~CBrush() = default;
    // Holds red, green and blue (each taken modulo 256); true once it holds a brush.
    bool Create(int red, int green, int blue);
    bool IsCreated() const { return m_created; }
    // The colour as one 32-bit pixel of a back buffer (blue, green, red, 255).
    std::uint32_t Pixel() const;

private:
    bool m_created = false;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
};

}  // namespace inspectorkit
