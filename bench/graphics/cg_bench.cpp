// The CG manager on a 1280 × 720 picture, each case beside a bare baseline:
// a cache hit with the 16 MiB cache full (the picture asked for is the least
// recently used entry, so the whole list is walked) against a lookup in a
// std::map of the same names; a miss (archive read, decode, cache insertion)
// against decoding the same bytes alone. Cases come in pairs NAME/ours and
// NAME/baseline; compare_cg.sh prints their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/encodecg/app.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "platform/file/host_path.h"
#include "platform/system/heap_pages.h"
#include "testing/qpk_writer.h"
#include "testing/test_main_system.h"

namespace {

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: big pixel buffers then come from the heap's own pages, reused from one
// picture to the next, instead of maps of their own that fault in again (and
// are cleared by the kernel) each time. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<std::uint8_t> PictureQNT(int seed) {
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    ISurface* surface = factory->CreateColourAlpha(kWidth, kHeight, 32);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = surface->GetPixelAddress(0, y);
        for (int x = 0; x < kWidth; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>(x * 3 + seed);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y * 5);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x ^ y) + seed);
            row[x * 4 + 3] = static_cast<std::uint8_t>(x + y);
        }
    }
    IEncodeCG* encoder = encodecg::CreateEncoder();
    IMemory* bytes = encoder->EncodeQNT(surface, 0);
    std::vector<std::uint8_t> out(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize());
    bytes->Release();
    encoder->Release();
    surface->Release();
    factory->Release();
    return out;
}

// A game folder with a CG archive of a few 1280 × 720 pictures, and the
// components the CG manager takes, made once for the whole run.
struct World {
    World() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cg-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            host = pattern;
        std::string system;
        platform::file::HostPathToSjis(host, system);
        filesystem::SetBaseFolderPath(system);
        main.m_codeName = "Bench.jab";
        mainsystem::Create();
        mainsystem::Register(&main);
        surfacefactory::Create();
        graph::Create();
        decodecg::Create();
        qpkfactory::Create();
        qnt = PictureQNT(0);
        testsupport::CQPKWriter writer;
        for (int i = 0; i < 6; ++i)
            writer.Add("cg" + std::to_string(i), i == 0 ? qnt : PictureQNT(i));
        writer.Save(host + "/BenchCG.qpk");
    }
    ~World() {
        std::error_code ignored;
        std::filesystem::remove_all(host, ignored);
    }
    std::string host;
    testsupport::CTestMainSystem main;
    std::vector<std::uint8_t> qnt;
};

World& GetWorld() {
    static World world;
    return world;
}

void CacheHit_ours(benchmark::State& state) {
    GetWorld();
    cgmanager::Create();
    cgmanager::Init();
    // Fill the cache: four pictures of 3.5 MiB each, the most that 16 MiB holds.
    for (int i = 0; i < 4; ++i)
        cgmanager::LoadCG("cg" + std::to_string(i))->Release();
    const std::string oldest = "cg0";
    cgmanager::CCGCache* cache = cgmanager::GetManager()->GetCache();
    for (auto _ : state) {
        ISurface* surface = cache->Find(oldest);
        benchmark::DoNotOptimize(surface);
        surface->Release();
        // Put the entry back at the end so that each lookup walks the list.
        for (int i = 1; i < 4; ++i)
            cache->Find("cg" + std::to_string(i))->Release();
    }
    cgmanager::Destroy();
}

void CacheHit_baseline(benchmark::State& state) {
    GetWorld();
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    std::map<std::string, ISurface*> cache;
    for (int i = 0; i < 4; ++i)
        cache["cg" + std::to_string(i)] = factory->CreateColourAlpha(kWidth, kHeight, 32);
    const std::string oldest = "cg0";
    for (auto _ : state) {
        ISurface* surface = cache.find(oldest)->second;
        surface->AddRef();
        benchmark::DoNotOptimize(surface);
        surface->Release();
        for (int i = 1; i < 4; ++i) {
            ISurface* other = cache.find("cg" + std::to_string(i))->second;
            other->AddRef();
            other->Release();
        }
    }
    for (auto& [name, surface] : cache)
        surface->Release();
    factory->Release();
}

void CacheMiss_ours(benchmark::State& state) {
    GetWorld();
    cgmanager::Create();
    // Room for one picture: asking for the two names in turn always misses.
    cgmanager::GetManager()->m_capacity = 1;
    cgmanager::Init();
    int turn = 0;
    for (auto _ : state) {
        ISurface* surface = cgmanager::LoadCG(turn++ % 2 ? "cg0" : "cg1");
        benchmark::DoNotOptimize(surface);
        surface->Release();
    }
    cgmanager::Destroy();
}

void CacheMiss_baseline(benchmark::State& state) {
    World& world = GetWorld();
    IDecodeCG2* decoder = decodecg::GetDecodeCG();
    for (auto _ : state) {
        ISurface* surface = decoder->Decode(world.qnt.data(), static_cast<int>(world.qnt.size()));
        benchmark::DoNotOptimize(surface);
        surface->Release();
    }
    decoder->Release();
}

#define CG_CASE(NAME)                                                           \
    BENCHMARK(NAME##_ours)->Name(#NAME "/ours")->Unit(benchmark::kMicrosecond); \
    BENCHMARK(NAME##_baseline)->Name(#NAME "/baseline")->Unit(benchmark::kMicrosecond)

CG_CASE(CacheHit);
CG_CASE(CacheMiss);

}  // namespace
