// Text sprites made from the host's gothic face:
// - create/SIZE/EDGE/ours: a character's surface from nothing (no cache): the
//   coverage at four times the size, the edge dilation, the 4 x 4 averaging;
//   baseline: FreeType drawing the same character anti-aliased at the size
//   straight into a 32-bit surface (no edge).
// - cache_hit/ours: the cache manager answering a character it holds;
//   baseline: a std::map<std::string, ISurface*> lookup of the same text.
// compare_text.sh prints one line per case with the ratio ours / baseline.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "foundation/sjis_literal.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "graphics/text_sprite_creater.h"
#include "graphics/text_sprite_manager.h"
#include "platform/text/host_font.h"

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

void CreateBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    const int size = static_cast<int>(state.range(0));
    platform::text::CHostFont font;
    platform::text::FontRequest request;
    request.face = common::SJ("ＭＳ ゴシック");
    request.pixelHeight = size;
    if (!font.Open(request)) {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state) {
        ISurface* s = f.factory->CreateColourAlpha(size, size, 32);
        font.DrawText(s->GetPixelAddress(0, 0), s->GetPitch(), size, size, 0, 0, Text(), 0xFFFFFF);
        benchmark::DoNotOptimize(s->GetPixelAddress(0, 0)[3]);
        s->Release();
    }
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
