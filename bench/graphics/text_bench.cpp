// Text sprites made from the host's gothic face:
// - create/SIZE/EDGE/ours: a character's surface from nothing (no cache): the
//   coverage at four times the size, the edge dilation, the 4 x 4 averaging;
//   baseline: bare FreeType on the same face file at the size: the glyph's
//   outline rendered anti-aliased and, with an edge, the same outline stroked
//   by FreeType's stroker (round joins and caps, radius the edge width) and
//   rendered too; both coverages written into a 32-bit surface.
// - cache_hit/ours: the cache manager answering a character it holds;
//   baseline: a std::map<std::string, ISurface*> lookup of the same text.
// compare_text.sh prints one line per case with the ratio ours / baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "graphics/text_sprite_creater.h"
#include "graphics/text_sprite_manager.h"
#include "platform/text/coverage_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace {

struct Fixture {
    graph::CGraph graph;
    ISurfaceFactory* factory = nullptr;
    Fixture() {
        surfacefactory::Create();
        factory = surfacefactory::GetSurfaceFactory();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

chipmunk::CTextSpriteProperty Style(int size, int edge) {
    chipmunk::CTextSpriteProperty p;
    p.m_fontType = 0;
    p.m_size = size;
    p.m_edgeWidth = static_cast<float>(edge);
    return p;
}

const std::string& Text() {
    static const std::string text = common::SJ("字");
    return text;
}

void CreateOurs(benchmark::State& state) {
    Fixture& f = Shared();
    chipmunk::CTextSpriteCreater creater;
    creater.Init(f.factory, &f.graph, "");
    const auto style = Style(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        ISurface* s = creater.Create(style, Text());
        if (!s) {
            state.SkipWithError("no surface");
            break;
        }
        s->Release();
    }
}

// Writes an anti-aliased glyph bitmap's coverage into the alpha of a 32-bit
// surface of the text colour, keeping the larger of the two.
void WriteCoverage(ISurface* s, const FT_BitmapGlyph glyph, int originX, int originY) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int width = s->GetWidth();
    const int height = s->GetHeight();
    const int first = std::max(0, -(originX + glyph->left));
    const int end = std::min(static_cast<int>(bitmap.width), width - (originX + glyph->left));
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
        const int y = originY - glyph->top + row;
        if (y < 0 || y >= height)
            continue;
        const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint8_t* to = s->GetPixelAddress(originX + glyph->left, y);
        for (int column = first; column < end; ++column) {
            std::uint8_t* p = to + 4 * column;
            p[0] = p[1] = p[2] = 0xFF;
            p[3] = std::max(p[3], from[column]);
        }
    }
}

void CreateBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    const int size = static_cast<int>(state.range(0));
    const int edge = static_cast<int>(state.range(1));
    // The same face file the text sprites draw with.
    platform::text::CCoverageFont finder;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    if (!finder.Open(common::SJ("ＭＳ ゴシック"), size) || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, finder.FilePath().c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0 ||
        FT_Stroker_New(library, &stroker) != 0) {
        state.SkipWithError("no font");
        if (library)
            FT_Done_FreeType(library);
        return;
    }
    FT_Stroker_Set(stroker, edge * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    const FT_UInt index = FT_Get_Char_Index(face, 0x5B57);  // the kanji of Text()
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    for (auto _ : state) {
        ISurface* s = f.factory->CreateColourAlpha(size + 2 * edge, size + 2 * edge, 32);
        FT_Glyph fill = nullptr;
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || FT_Get_Glyph(face->glyph, &fill) != 0) {
            state.SkipWithError("no glyph");
            s->Release();
            break;
        }
        if (edge > 0) {
            FT_Glyph border = nullptr;
            if (FT_Glyph_Copy(fill, &border) == 0 &&
                FT_Glyph_StrokeBorder(&border, stroker, false, true) == 0 &&
                FT_Glyph_To_Bitmap(&border, FT_RENDER_MODE_NORMAL, nullptr, true) == 0)
                WriteCoverage(s, reinterpret_cast<FT_BitmapGlyph>(border), edge, edge + ascender);
            if (border)
                FT_Done_Glyph(border);
        }
        if (FT_Glyph_To_Bitmap(&fill, FT_RENDER_MODE_NORMAL, nullptr, true) == 0)
            WriteCoverage(s, reinterpret_cast<FT_BitmapGlyph>(fill), edge, edge + ascender);
        FT_Done_Glyph(fill);
        benchmark::DoNotOptimize(s->GetPixelAddress(0, 0)[3]);
        s->Release();
    }
    FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void CacheHitOurs(benchmark::State& state) {
    Fixture& f = Shared();
    chipmunk::CTextSpriteManager manager;
    manager.Creater().Init(f.factory, &f.graph, "");
    const auto style = Style(32, 2);
    for (auto _ : state) {
        ISurface* s = manager.GetTextSurface(Text(), style);
        benchmark::DoNotOptimize(s);
        s->Release();
    }
}

void CacheHitBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    std::map<std::string, ISurface*> cache;
    for (int i = 0; i < 64; ++i)
        cache[std::string(1, static_cast<char>('0' + i))] = nullptr;
    ISurface* held = f.factory->CreateColourAlpha(36, 36, 32);
    cache[Text()] = held;
    for (auto _ : state) {
        ISurface* s = cache.find(Text())->second;
        s->AddRef();
        benchmark::DoNotOptimize(s);
        s->Release();
    }
    held->Release();
}

void SizesAndEdges(benchmark::internal::Benchmark* b) {
    for (int size : {16, 32, 64})
        for (int edge : {0, 2, 4})
            b->Args({size, edge});
}

}  // namespace

BENCHMARK(CreateOurs)->Name("create/ours")->Apply(SizesAndEdges)->UseRealTime();
BENCHMARK(CreateBaseline)->Name("create/baseline")->Apply(SizesAndEdges)->UseRealTime();
BENCHMARK(CacheHitOurs)->Name("cache_hit/ours")->UseRealTime();
BENCHMARK(CacheHitBaseline)->Name("cache_hit/baseline")->UseRealTime();
