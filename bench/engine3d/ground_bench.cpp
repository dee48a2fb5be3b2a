// Ground queries through the scene's ground service against a brute-force
// loop over every triangle and open edge doing the same tests.
//
// The ground: 10,000 upward triangles (a 50 x 100 grid of unit quads) from a
// model's collision mesh, with a raised 10 x 10 room in it whose edges meet
// no neighbour (walls on both sides). Queries cycle through a table of
// 100,000 random ones, one a benchmark iteration:
//   ground_height: GetHeight at a random point;
//   ground_move:   Move with radius 0.3 from a random point by a random step
//                  of up to 0.5 units along x and z (a frame's walk or run;
//                  ours sweeps the cells of the step, the baseline every wall);
//   ground_pick:   Pick of the ray from a camera 45 degrees above a random
//                  ground point, through it, with the camera's view as depth.
// Ours takes the service's lock and searches its 128 x 128 grid; the
// baseline tests every triangle (height, pick) and every open edge (move).
// Also timed alone: ground_rebuild_1000 and ground_rebuild_10000 (Rebuild of
// a service holding 1,000 or 10,000 triangles) and ground_move_instance
// (SetPosition of a 1,000-triangle collision instance standing on the
// 10,000-triangle ground, every frame: its polygons and the whole map
// rebuilt).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/engine3d/grid_model.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/model/2d_detection.h"
#include "engine3d/scene/model/detect_polygon.h"
#include "engine3d/scene/model/detect_polygon_list.h"
#include "engine3d/scene/model/detect_polygon_map.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/maths/vector_math.h"
#include "platform/file/host_path.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"

namespace {

using sealengine::C2DDetection;
using sealengine::CDetectPolygon;
using sealengine::CInstance;
using sealengine::S3D;
using Bytes = std::vector<std::uint8_t>;

constexpr int kQueries = 100000;

struct Query {
    S3D from, to;
    math::Vector3 nearPoint, farPoint;
    math::Matrix view;
};

// The game folder, the services and the query table, made once.
struct World {
    World() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltorun-ground-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        host = pattern;
        using Entry = testsupport::CQDRWriter::Entry;
        const Bytes archive = testsupport::CQDRWriter::Write(
            {Entry("Ground\\Ground.pol", benchengine3d::GridModel("collision", 50, 100, true)),
             Entry("Small\\Small.pol", benchengine3d::GridModel("collision", 20, 25, false))});
        std::filesystem::create_directories(host + "/Data");
        std::ofstream(host + "/Data/3DData.red", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()),
                   static_cast<std::streamsize>(archive.size()));
        std::string folder;
        manager = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, nullptr, nullptr);
        if (!platform::file::HostPathToSjis(host, folder) || !manager->OpenArchive(folder))
            std::abort();

        ground = Instance(big, "Ground");
        Instance(smallOnly, "Small");
        Instance(scene, "Ground");
        mover = Instance(scene, "Small");

        // The brute force works on the same triangles, the walls the map found.
        sealengine::CDetectPolygonList list;
        sealengine::CDetectPolygonMap map;
        if (!list.Create({0, 0, 0}, *ground->GetPolyData()) || !map.Build({&list}))
            std::abort();
        triangles = map.GetPolygons();
        for (const CDetectPolygon& polygon : map.GetPolygons())
            for (int i = 0; i < 3; ++i)
                if (polygon.m_neighbours[i] == nullptr)
                    walls.push_back({polygon.m_vertices[i], polygon.m_vertices[(i + 1) % 3]});
        if (triangles.size() != 10000)
            std::abort();

        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0.0f, 50.0f), z(0.0f, 100.0f), step(-0.5f, 0.5f);
        queries.resize(kQueries);
        for (Query& q : queries) {
            q.from = {x(random), 0.0f, z(random)};
            q.to = {q.from.x + step(random), 0.0f, q.from.z + step(random)};
            const math::Vector3 target{q.from.x, 0.0f, q.from.z};
            const math::Vector3 eye{target.x, 10.0f, target.z - 10.0f};
            q.nearPoint = eye;
            q.farPoint = {2 * target.x - eye.x, 2 * target.y - eye.y, 2 * target.z - eye.z};
            q.view = math::MatrixLookAt(eye, target, {0.0f, 1.0f, 0.0f});
        }
    }
    ~World() {
        mover = ground = nullptr;
        instances.clear();
        manager.reset();
        std::error_code error;
        std::filesystem::remove_all(host, error);
    }

    CInstance* Instance(C2DDetection& service, const char* name) {
        instances.push_back(std::make_unique<CInstance>(&service, nullptr));
        CInstance* instance = instances.back().get();
        instance->SetResourceManager(manager.get());
        instance->SetBackground(false);
        instance->SetType(CInstance::kModel);
        if (!instance->Load(name))
            std::abort();
        return instance;
    }

    std::string host;
    std::unique_ptr<sealengine::CResourceManager> manager;
    // The ground alone, the 1,000-triangle model alone, and both with the
    // model moving.
    C2DDetection big, smallOnly, scene;
    std::vector<std::unique_ptr<CInstance>> instances;
    CInstance* ground = nullptr;
    CInstance* mover = nullptr;
    std::vector<CDetectPolygon> triangles;
    std::vector<std::array<math::Vector3, 2>> walls;
    std::vector<Query> queries;
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- The brute force: the same tests over everything.

float BruteHeight(const World& w, float x, float z) {
    bool found = false;
    float best = 0.0f;
    for (const CDetectPolygon& t : w.triangles) {
        if (!t.ContainsXZ(x, z))
            continue;
        const float y = (-t.m_plane.a * x - t.m_plane.c * z - t.m_plane.d) / t.m_plane.b;
        if (!found || y > best) {
            found = true;
            best = y;
        }
    }
    return best;
}

math::Vector3 FlatUnit(float x, float z) {
    math::Vector3 v{x, 0.0f, z};
    math::Vec3NormalizeInPlace(&v);
    return v;
}

S3D BruteMove(const World& w, const S3D& from, const S3D& to, float radius) {
    S3D result = to;
    const float mx = to.x - from.x, mz = to.z - from.z;
    bool found = false;
    float best = 0.0f, crossX = 0.0f, crossZ = 0.0f, wallX = 0.0f, wallZ = 0.0f;
    for (const auto& [p, q] : w.walls) {
        const float ex = q.x - p.x, ez = q.z - p.z;
        const float den = mx * ez - mz * ex;
        if (den == 0.0f)
            continue;
        const float s = ((from.z - p.z) * ex - (from.x - p.x) * ez) / den;
        const float t = ((from.z - p.z) * mx - (from.x - p.x) * mz) / den;
        if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f))
            continue;
        const float x = from.x + mx * s, z = from.z + mz * s;
        const float d = (x - from.x) * (x - from.x) + (z - from.z) * (z - from.z);
        if (!found || d < best) {
            found = true;
            best = d;
            crossX = x;
            crossZ = z;
            wallX = ex;
            wallZ = ez;
        }
    }
    if (found) {
        const math::Vector3 inward = FlatUnit(wallZ, -wallX);
        result = {crossX + radius * inward.x, 0.0f, crossZ + radius * inward.z};
    }
    const float radius2 = radius * radius;
    const auto awayFrom = [&](const math::Vector3& corner) {
        const float dx = result.x - corner.x, dz = result.z - corner.z;
        if (dx * dx + dz * dz > radius2)
            return;
        const math::Vector3 away = FlatUnit(dx, dz);
        result = {corner.x + radius * away.x, 0.0f, corner.z + radius * away.z};
    };
    for (const auto& [p, q] : w.walls) {
        const float ex = q.x - p.x, ez = q.z - p.z;
        const float length2 = ex * ex + ez * ez;
        if (length2 != 0.0f) {
            const float t = ((result.x - p.x) * ex + (result.z - p.z) * ez) / length2;
            const float footX = p.x + t * ex, footZ = p.z + t * ez;
            const float dx = result.x - footX, dz = result.z - footZ;
            if (t >= 0.0f && t <= 1.0f && dx * dx + dz * dz <= radius2) {
                const math::Vector3 inward = FlatUnit(ez, -ex);
                result = {footX + radius * inward.x, 0.0f, footZ + radius * inward.z};
            }
        }
        awayFrom(p);
        awayFrom(q);
    }
    result.y = BruteHeight(w, result.x, result.z);
    return result;
}

bool BrutePick(const World& w, const Query& q, math::Vector3& point) {
    bool found = false;
    float best = 0.0f;
    for (const CDetectPolygon& t : w.triangles) {
        math::Vector3 hit;
        if (!math::IntersectSegmentPlane(q.nearPoint, q.farPoint, t.m_plane, &hit) || !t.ContainsPoint(hit))
            continue;
        const float depth = sealengine::groundgrid::Depth(q.view, hit);
        if (!found || depth < best) {
            found = true;
            best = depth;
            point = hit;
        }
    }
    return found;
}

// ---- Cases.

template <class F>
void Cycle(benchmark::State& state, F query) {
    World& w = TheWorld();
    std::size_t i = 0;
    for (auto _ : state) {
        query(w, w.queries[i]);
        i = i + 1 == w.queries.size() ? 0 : i + 1;
    }
}

void HeightOurs(benchmark::State& state) {
    Cycle(state,
          [](World& w, const Query& q) { benchmark::DoNotOptimize(w.big.GetHeight(q.from.x, q.from.z)); });
}
void HeightBaseline(benchmark::State& state) {
    Cycle(state,
          [](World& w, const Query& q) { benchmark::DoNotOptimize(BruteHeight(w, q.from.x, q.from.z)); });
}
void MoveOurs(benchmark::State& state) {
    Cycle(state, [](World& w, const Query& q) { benchmark::DoNotOptimize(w.big.Move(q.from, q.to, 0.3f)); });
}
void MoveBaseline(benchmark::State& state) {
    Cycle(state,
          [](World& w, const Query& q) { benchmark::DoNotOptimize(BruteMove(w, q.from, q.to, 0.3f)); });
}
void PickOurs(benchmark::State& state) {
    Cycle(state, [](World& w, const Query& q) {
        math::Vector3 point{};
        benchmark::DoNotOptimize(w.big.Pick(q.nearPoint, q.farPoint, q.view, point));
        benchmark::DoNotOptimize(point);
    });
}
void PickBaseline(benchmark::State& state) {
    Cycle(state, [](World& w, const Query& q) {
        math::Vector3 point{};
        benchmark::DoNotOptimize(BrutePick(w, q, point));
        benchmark::DoNotOptimize(point);
    });
}

void Rebuild10000(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state)
        w.big.Rebuild();
}
void Rebuild1000(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state)
        w.smallOnly.Rebuild();
}
void MoveInstance(benchmark::State& state) {
    World& w = TheWorld();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        w.mover->SetPosition(static_cast<float>(frame % 30), 0.0f, static_cast<float>(frame % 75));
    }
}

}  // namespace

BENCHMARK(HeightOurs)->Name("ground_height/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(HeightBaseline)->Name("ground_height/baseline")->Unit(benchmark::kNanosecond);
BENCHMARK(MoveOurs)->Name("ground_move/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(MoveBaseline)->Name("ground_move/baseline")->Unit(benchmark::kNanosecond);
BENCHMARK(PickOurs)->Name("ground_pick/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(PickBaseline)->Name("ground_pick/baseline")->Unit(benchmark::kNanosecond);
BENCHMARK(Rebuild1000)->Name("ground_rebuild_1000/alone")->Unit(benchmark::kMicrosecond);
BENCHMARK(Rebuild10000)->Name("ground_rebuild_10000/alone")->Unit(benchmark::kMicrosecond);
BENCHMARK(MoveInstance)->Name("ground_move_instance/alone")->Unit(benchmark::kMicrosecond);
