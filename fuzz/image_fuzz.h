#pragma once

// What the image-decoder harnesses share: a decoder over a factory that
// refuses surfaces above 64 K pixels (a size from a header that the real
// factory would accept up to 1 GiB makes every run slow without reaching new
// code; refusals are a path the decoders must take anyway), and a reader of
// every pixel of a result.
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/contracts/surface_interface.h"
#include "fuzz/fuzz_support.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/decodecg/input_bytes.h"
#include "graphics/surface_factory.h"

namespace imagefuzz {

class LimitedFactory : public ISurfaceFactory {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    ISurface* CreateColourAlpha(int width, int height, int bits) override {
        return Fits(width, height) ? m_factory->CreateColourAlpha(width, height, bits) : nullptr;
    }
    ISurface* CreateColour(int width, int height, int bits) override {
        return Fits(width, height) ? m_factory->CreateColour(width, height, bits) : nullptr;
    }
    ISurface* CreateAlpha(int width, int height) override {
        return Fits(width, height) ? m_factory->CreateAlpha(width, height) : nullptr;
    }

private:
    static bool Fits(int width, int height) {
        return width > 0 && height > 0 && std::int64_t{width} * height <= (std::int64_t{1} << 16);
    }
    ISurfaceFactory* m_factory = new surfacefactory::CSurfaceFactory();
};

inline ISurfaceFactory* Factory() {
    static LimitedFactory factory;
    return &factory;
}

inline decodecg::CDecodeCG* Decoder() {
    static auto* decoder = new decodecg::CDecodeCG(Factory());
    return decoder;
}

// Reads every pixel byte of a result, so that a surface too small for its
// size or one without its inner surface shows.
inline void Touch(ISurface* surface) {
    if (!surface)
        return;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    if (width <= 0 || height <= 0 || surface->GetPitch() < width * 4)
        __builtin_trap();
    for (int y = 0; y < height; ++y)
        fuzzsupport::Touch(surface->GetPixelAddress(0, y), static_cast<std::size_t>(width) * 4);
}

// Runs one format decoder straight on the bytes (no detection needed) and
// reads its result; releases everything.
template <typename Decoder, typename... Args>
void RunFormat(const std::uint8_t* data, std::size_t size, Args... args) {
    if (size > 0x7FFFFFFF)
        return;
    auto* image = new decodecg::CCGSurface();
    const decodecg::InputBytes input{data, static_cast<std::int64_t>(size)};
    bool decoded = false;
    try {
        decoded = Decoder(Factory(), args...).Decode(input, image);
    } catch (const std::bad_alloc&) {
    }
    if (decoded)
        Touch(image->GetSurface());
    image->Release();
}

}  // namespace imagefuzz
