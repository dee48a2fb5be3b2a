#pragma once

// The handle fixture with a second CG archive in the CG slot for the gauge,
// numeral and text sprites:
//   "num00".."num11": one CG per numeral code, 10 x 16 (the comma 12 x 16),
//                     every pixel blue = 20 x code + 5, alpha 255;
//   "numcut":         the twelve cells side by side, widths 10 x 11 then 12,
//                     blue of cell c = 20 x c + 5;
//   "hgauge":         200 x 20, "vgauge": 20 x 200, opaque;
//   "half32":         32 x 16, columns 0..15 opaque, 16..31 transparent.
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/sprite_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace partsengine::testsupport_parts {

inline int CodeBlue(int code) {
    return 20 * code + 5;
}

class PartSpriteFixture : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ::testsupport::CQPKWriter writer;
        for (int code = 0; code < 12; ++code) {
            char name[8];
            std::snprintf(name, sizeof name, "num%02d", code);
            writer.Add(name, Encode(Solid(code == 11 ? 12 : 10, 16, CodeBlue(code))));
        }
        ISurface* cut = m_factory.CreateColourAlpha(122, 16, 32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 122; ++x) {
                std::uint8_t* p = Pixel(cut, x, y);
                p[0] = static_cast<std::uint8_t>(CodeBlue(x < 110 ? x / 10 : 11));
                p[1] = p[2] = 0;
                p[3] = 255;
            }
        }
        writer.Add("numcut", Encode(cut));
        writer.Add("hgauge", Encode(Solid(200, 20, 100)));
        writer.Add("vgauge", Encode(Solid(20, 200, 100)));
        ISurface* half = Solid(32, 16, 60);
        for (int y = 0; y < 16; ++y) {
            for (int x = 16; x < 32; ++x) {
                Pixel(half, x, y)[3] = 0;
            }
        }
        writer.Add("half32", Encode(half));
        ASSERT_TRUE(writer.Save(m_folder.Host("parts-sprite-cg.qpk")));
        ASSERT_TRUE(qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "parts-sprite-cg"));
    }

    // Save, then load into a fresh sprite and save again: both images must match.
    template <typename Sprite, typename Make>
    void ExpectRoundTrip(Sprite& sprite, Make make) {
        fileimage::CFileImageMaker first;
        ASSERT_TRUE(sprite.Save(first));
        auto* copy = make();
        fileimage::CFileImageAnalyser reader(first.GetVector());
        ASSERT_TRUE(copy->Load(reader));
        EXPECT_EQ(reader.GetRemaining(), 0u);
        fileimage::CFileImageMaker second;
        ASSERT_TRUE(copy->Save(second));
        EXPECT_EQ(first.GetVector(), second.GetVector());
        // Every cut short of the whole image fails without a crash.
        for (std::size_t cut = 0; cut < first.GetVector().size(); ++cut) {
            auto* shortCopy = make();
            fileimage::CFileImageAnalyser shortReader(first.GetVector().data(), cut);
            EXPECT_FALSE(shortCopy->Load(shortReader)) << "cut at " << cut;
            shortCopy->Release();
        }
        copy->Release();
    }

    CPartCamera m_projection{640, 480};

private:
    ISurface* Solid(int width, int height, int blue) {
        ISurface* s = m_factory.CreateColourAlpha(width, height, 32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = Pixel(s, x, y);
                p[0] = static_cast<std::uint8_t>(blue);
                p[1] = p[2] = 0;
                p[3] = 255;
            }
        }
        return s;
    }

    std::vector<std::uint8_t> Encode(ISurface* surface) {
        IEncodeCG* encoder = encodecg::CreateEncoder();
        IMemory* bytes = encoder->EncodeQNT(surface, 0);
        std::vector<std::uint8_t> out;
        if (bytes) {
            out.assign(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize());
            bytes->Release();
        }
        encoder->Release();
        surface->Release();
        return out;
    }
};

}  // namespace partsengine::testsupport_parts
