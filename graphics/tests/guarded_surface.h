#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/contracts/surface_interface.h"

namespace graphtest {

// A surface inside a larger block: a border of random guard bytes around the
// pixels shows any write outside the surface, and a first pixel off a 16-byte
// boundary (offset pixels) exercises unaligned rows.
class GuardedSurface : public ISurface {
public:
    GuardedSurface(int width, int height, bool hasColour, bool hasAlpha, int offset, std::mt19937& random)
        : m_width(width), m_height(height), m_hasColour(hasColour), m_hasAlpha(hasAlpha) {
        m_pitch = (width + 2 * kGuard + 4) * 4;
        m_bytes.resize(static_cast<std::size_t>(m_pitch) * (height + 2 * kGuard) + 64);
        for (auto& b : m_bytes)
            b = static_cast<std::uint8_t>(random());
        const auto base = reinterpret_cast<std::uintptr_t>(m_bytes.data());
        m_origin = m_bytes.data() + ((16 - base % 16) % 16) + kGuard * m_pitch + (kGuard + offset) * 4;
        m_guard = m_bytes;
    }

    int AddRef() override { return 1; }
    int Release() override { return 0; }
    std::uint8_t* GetPixelAddress(int x, int y) override {
        return m_origin + static_cast<std::ptrdiff_t>(y) * m_pitch + static_cast<std::ptrdiff_t>(x) * 4;
    }
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColour() override { return m_hasColour; }
    bool HasAlpha() override { return m_hasAlpha; }

    // Pixels row by row, 4 bytes each, no padding.
    std::vector<std::uint8_t> Pixels() {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* row = GetPixelAddress(0, y);
            out.insert(out.end(), row, row + m_width * 4);
        }
        return out;
    }
    void SetPixels(const std::vector<std::uint8_t>& pixels) {
        for (int y = 0; y < m_height; ++y)
            for (int i = 0; i < m_width * 4; ++i)
                GetPixelAddress(0, y)[i] = pixels[std::size_t(y) * m_width * 4 + i];
        m_guard = m_bytes;
    }
    // True while every byte outside the pixels is as it was made.
    bool GuardIntact() {
        std::vector<std::uint8_t> now = m_bytes, before = m_guard;
        for (int y = 0; y < m_height; ++y) {
            const std::size_t at = static_cast<std::size_t>(GetPixelAddress(0, y) - m_bytes.data());
            for (int i = 0; i < m_width * 4; ++i)
                now[at + i] = before[at + i] = 0;
        }
        return now == before;
    }

    ~GuardedSurface() override = default;

private:
    static constexpr int kGuard = 3;
    int m_width, m_height, m_pitch = 0;
    bool m_hasColour, m_hasAlpha;
    std::vector<std::uint8_t> m_bytes, m_guard;
    std::uint8_t* m_origin = nullptr;
};

}  // namespace graphtest
