#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/decodecg/decode_cg.h"
#include "graphics/surface_factory.h"
#include "testing/image_writers.h"

namespace decodetest {

using testsupport::Bytes;

// Every byte of the surface's width × height pixels, rows top to bottom.
inline Bytes Pixels(ISurface* surface) {
    Bytes out;
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const std::uint8_t* p = surface->GetPixelAddress(0, y);
        out.insert(out.end(), p, p + surface->GetWidth() * 4);
    }
    return out;
}

// Byte `channel` of each pixel.
inline Bytes Channel(ISurface* surface, int channel) {
    Bytes out;
    for (int y = 0; y < surface->GetHeight(); ++y)
        for (int x = 0; x < surface->GetWidth(); ++x)
            out.push_back(surface->GetPixelAddress(x, y)[channel]);
    return out;
}

// A decoder over a factory of its own.
class DecodeTest : public ::testing::Test {
protected:
    DecodeTest()
        : m_factory(new surfacefactory::CSurfaceFactory()), m_decoder(new decodecg::CDecodeCG(m_factory)) {}
    ~DecodeTest() override {
        m_decoder->Release();
        m_factory->Release();
    }

    // The decoded image (released by the caller through Held) or null.
    struct Held {
        ICGSurface* image = nullptr;
        explicit Held(ICGSurface* i) : image(i) {}
        Held(const Held&) = delete;
        Held(Held&& other) noexcept : image(other.image) { other.image = nullptr; }
        ~Held() {
            if (image)
                image->Release();
        }
        ICGSurface* operator->() const { return image; }
        explicit operator bool() const { return image != nullptr; }
    };

    Held Decode(const Bytes& bytes) {
        return Held(m_decoder->Decode(bytes.data(), static_cast<int>(bytes.size())));
    }

    ISurfaceFactory* m_factory;
    decodecg::CDecodeCG* m_decoder;
};

}  // namespace decodetest
