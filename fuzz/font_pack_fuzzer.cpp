// Font packs as the text creator opens them: the index, then a few glyph
// lookups and reads, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/external_font_pack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::string path = fuzzsupport::WriteScratchFile("Font.fnl", data, size);
    if (path.empty())
        __builtin_trap();
    chipmunk::CExternalFontPack pack;
    pack.Open(path);
    for (const auto& font : pack.Fonts())
        for (const auto& bySize : font.m_sizes)
            if (bySize.m_glyphs.size() > (size / 10 + 1))
                __builtin_trap();  // a count larger than the index could hold
    const int codes[] = {'A', ' ', 0x8140, 0x82A0, 0xEFFC, 0xDF};
    for (int font = 0; font < 2; ++font)
        for (std::uint32_t key : {8u, 16u, 64u})
            for (int code : codes) {
                int width = 0;
                std::vector<std::uint8_t> bitmap;
                if (pack.ReadGlyph(font, key, code, width, bitmap)) {
                    if (static_cast<std::int64_t>(bitmap.size()) !=
                        key * chipmunk::CExternalFontPack::GlyphStride(width))
                        __builtin_trap();
                    fuzzsupport::Touch(bitmap.data(), bitmap.size());
                }
                pack.GetGlyphWidth(font, key, code, width);
            }
    return 0;
}
