// pol_load: GetPolyData of a 50,000-triangle skinned model (60 bones, two UV
// sets, vertex colours, one 64 x 64 PNG texture) stored as a ZLB entry of a
// QDR archive, with the caches cleared before every load, against reading the
// same entry with filesystem::CFile and a bare zlib uncompress into new
// buffers. Cases
// pol_load/ours and pol_load/baseline (ratio = ours / baseline).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "foundation/files/file.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "platform/file/host_path.h"
#include "platform/system/heap_pages.h"
#include "testing/image_writers.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"

namespace {

using Pol = testsupport::CPOLWriter;

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: without it the megabytes a load takes go back to the system when the
// model is released and fault in again at the next load, a cost that depends
// on how many small blocks happen to pin the heap's top rather than on the
// loader. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();
using Bytes = std::vector<std::uint8_t>;

constexpr int kColumns = 250;  // quads along x
constexpr int kRows = 100;     // quads along z: 250 x 100 x 2 = 50,000 triangles
constexpr int kBones = 60;

Pol::Model MakeModel() {
    Pol::Model model;
    Pol::Material material;
    material.name = "Skin";
    material.textures = {{"skin.png", 1, 1.0f, 1.0f}};
    model.materials = {material};
    for (int b = 0; b < kBones; ++b)
        model.bones.push_back({"Bone" + std::to_string(b), b + 1, b == 0 ? -1 : b, {0, 1, 0}, {1, 0, 0, 0}});
    Pol::Object object;
    object.name = "Body";
    for (int z = 0; z <= kRows; ++z)
        for (int x = 0; x <= kColumns; ++x) {
            const int bone = (x * kBones) / (kColumns + 1);
            Pol::Vertex vertex;
            vertex.x = static_cast<float>(x);
            vertex.y = static_cast<float>((x * 7 + z * 13) % 5);
            vertex.z = static_cast<float>(z);
            vertex.weights = {{bone + 1, 0.75f}, {(bone + 1) % kBones + 1, 0.25f}};
            object.vertices.push_back(vertex);
            const float u = 0.01f + 0.98f * static_cast<float>(x) / kColumns;
            const float v = 0.01f + 0.98f * static_cast<float>(z) / kRows;
            object.uvs[0].push_back({u, v - 1.0f});
            object.uvs[1].push_back({v, u - 1.0f});
            object.colours.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 1021 + z * 7));
        }
    const int stride = kColumns + 1;
    for (int z = 0; z < kRows; ++z)
        for (int x = 0; x < kColumns; ++x) {
            const int a = z * stride + x, b = a + 1, c = a + stride + 1, d = a + stride;
            for (const auto& corners : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
                Pol::Face face;
                face.vertex = corners;
                face.uv[0] = corners;
                face.uv[1] = corners;
                face.colour = corners;
                for (int i = 0; i < 3; ++i) {
                    const float tilt = static_cast<float>(corners[i] % 3) * 0.1f;
                    face.normal[i] = {tilt, 1.0f, 0.0f};
                }
                object.faces.push_back(face);
            }
        }
    model.objects = {object};
    return model;
}

struct Fixture {
    std::string host, game, archive;
    std::uint32_t bodyOffset = 0, unpacked = 0;
    int packed = 0;

    Fixture() {
        char pattern[] = "/tmp/pol-bench-XXXXXX";
        host = mkdtemp(pattern);
        platform::file::HostPathToSjis(host, game);
        Bytes samples(64 * 64 * 3);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>(i * 31);
        const std::vector<testsupport::CQDRWriter::Entry> entries = {
            testsupport::CQDRWriter::Entry("Model\\Model.pol", Pol::Write(MakeModel()), 0),
            testsupport::CQDRWriter::Entry("Model\\skin.png", testsupport::WritePNG(64, 64, 2, 8, samples))};
        const Bytes bytes = testsupport::CQDRWriter::Write(entries);
        std::filesystem::create_directories(host + "/Data");
        std::ofstream(host + "/Data/3DData.red", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        archive = game + "\\Data\\3DData.red";
        // The ZLB head: "ZLB\0", version, unpacked size, packed size.
        for (std::size_t i = 0; i + 16 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], "ZLB", 4) == 0) {
                std::memcpy(&unpacked, &bytes[i + 8], 4);
                std::memcpy(&packed, &bytes[i + 12], 4);
                bodyOffset = static_cast<std::uint32_t>(i + 16);
                break;
            }
    }
    ~Fixture() { std::filesystem::remove_all(host); }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void PolLoadOurs(benchmark::State& state) {
    Fixture& f = TheFixture();
    ISurfaceFactory* factory = new surfacefactory::CSurfaceFactory;
    graph::CGraph graph;
    sealengine::CResourceManager manager(&graph, new decodecg::CDecodeCG(factory), factory, nullptr);
    manager.SetGameTextureManager(new sealengine::CGameTextureManager);
    manager.GetGameTextureManager()->SetResourceManager(&manager);
    if (!manager.OpenArchive(f.game)) {
        state.SkipWithError("the archive does not open");
        factory->Release();
        return;
    }
    for (auto _ : state) {
        sealengine::CPolyData* model = manager.GetPolyData("Model");
        if (model == nullptr) {
            state.SkipWithError("the model does not load");
            break;
        }
        benchmark::DoNotOptimize(model->GetPolygonCount());
        model->Release();
        manager.ClearCaches();
        manager.GetGameTextureManager()->Clear();
    }
    factory->Release();
}

void PolLoadBaseline(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // Fresh buffers each time, as a loader hands out a new block.
        filesystem::CFile file;
        std::vector<std::uint8_t> source(static_cast<std::size_t>(f.packed));
        std::vector<std::uint8_t> target(f.unpacked);
        uLongf length = f.unpacked;
        if (!file.Open(f.archive) || !file.Seek(f.bodyOffset) ||
            !file.Read(source.data(), static_cast<std::uint32_t>(f.packed)) ||
            uncompress(target.data(), &length, source.data(), static_cast<uLong>(f.packed)) != Z_OK) {
            state.SkipWithError("the entry does not read");
            break;
        }
        benchmark::DoNotOptimize(target.data());
    }
}

}  // namespace

BENCHMARK(PolLoadOurs)->Name("pol_load/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PolLoadBaseline)->Name("pol_load/baseline")->Unit(benchmark::kMillisecond);
