#pragma once

// Data files the end-to-end tests put in a test-made game folder: a CG
// archive of QNT pictures and the font pack the parts tests draw text with.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/memory/i_memory.h"
#include "graphics/encodecg/app.h"
#include "testing/font_pack_writer.h"
#include "testing/qpk_writer.h"
#include "testing/test_surface.h"

namespace gamefiles {

// One picture of the archive: its colour (0xAARRGGBB) at each pixel.
struct ArchiveCG {
    std::string name;
    int width = 0;
    int height = 0;
    std::function<std::uint32_t(int x, int y)> argb;
};

// Writes the pictures, each encoded as QNT, into a QPK at `path`.
inline bool WriteCGArchive(const std::string& path, const std::vector<ArchiveCG>& cgs) {
    IEncodeCG* encoder = encodecg::CreateEncoder();
    if (!encoder)
        return false;
    testsupport::CQPKWriter archive;
    bool ok = true;
    for (const ArchiveCG& cg : cgs) {
        auto* surface = new testsupport::CTestSurface(cg.width, cg.height, true, true);
        surface->Fill(cg.argb);
        IMemory* bytes = encoder->EncodeQNT(surface, 0);
        surface->Release();
        if (!bytes) {
            ok = false;
            break;
        }
        archive.Add(cg.name,
                    std::vector<std::uint8_t>(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize()));
        bytes->Release();
    }
    encoder->Release();
    return ok && archive.Save(path);
}

// A picture of one colour (0xAARRGGBB).
struct SolidCG {
    std::string name;
    int width = 0;
    int height = 0;
    std::uint32_t argb = 0;
};

// Writes pictures of one colour each, as WriteCGArchive does.
inline bool WriteSolidCGArchive(const std::string& path, const std::vector<SolidCG>& solids) {
    std::vector<ArchiveCG> cgs;
    for (const SolidCG& cg : solids)
        cgs.push_back({cg.name, cg.width, cg.height, [argb = cg.argb](int, int) { return argb; }});
    return WriteCGArchive(path, cgs);
}

// Font 256 is the pack's first font; 16-pixel text uses key 64. 'A' and 'B'
// are 40 samples wide, their left 24 columns set.
inline bool WriteFontPack(const std::string& path) {
    std::vector<testsupport::FontPackGlyph> glyphs;
    for (int code : {'A', 'B'}) {
        testsupport::FontPackGlyph glyph;
        glyph.code = code;
        glyph.width = 40;
        glyph.rows.assign(64, std::string(24, '#') + std::string(16, '.'));
        glyphs.push_back(glyph);
    }
    const auto pack = testsupport::BuildFontPack({testsupport::FontPackFont{{{64, 0, glyphs}}}});
    return testsupport::CQPKWriter::WriteFile(path, pack.bytes);
}

}  // namespace gamefiles
