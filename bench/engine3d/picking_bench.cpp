// The "SealEngine" library's picking through its dispatcher against a
// brute-force test of every triangle of the same mesh.
//
// One scene (plug-in 0 of the program's module over the test fakes) holds a
// 50 x 100 grid of unit quads twice: as the collision mesh of a ground model
// and as a model whose visible mesh is marked for height detection, each
// 10,000 triangles. The camera looks down at 45 degrees over the grid into
// an 800 x 600 viewport. Calls cycle through 100,000 random queries:
//   pick_instance: function 289 at a random pixel, against the pick ray
//                  tested on every triangle (segment-plane, inside test,
//                  the camera's depth, nearest kept);
//   pick_ground:   function 292 at a random pixel, against the same brute
//                  force on the ground's triangles;
//   ground_height_call: function 290 at a random point of the grid, against
//                  the highest triangle under it found among all.
// Ours includes the dispatcher, the plug-in lookup, the pick ray and the
// locks; the baseline has its rays made in advance.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine3d/grid_model.h"
#include "engine3d/library/seal_engine_library.h"
#include "engine3d/groundwork/camera.h"
#include "engine3d/scene/model/detect_polygon.h"
#include "engine3d/scene/model/detect_polygon_list.h"
#include "engine3d/scene/model/detect_polygon_map.h"
#include "engine3d/groundwork/ground_grid.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "testing/pol_writer.h"

namespace {

using kolm3vm::HLLCell;
using sealengine::CDetectPolygon;
using Bytes = std::vector<std::uint8_t>;

constexpr int kQueries = 100000;

// The module fixture as a plain object: the program's module over fakes.
class Host : public scenetest::ModuleFixture {
public:
    void Start() {
        SetUp();
        m_module.reset();  // the program's module is made instead
    }
    IComponentSupplier* GetSupplier() { return &m_supplier; }
    void Stop() { TearDown(); }
    void TestBody() override {}

protected:
    std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() override {
        auto entries = ModuleFixture::ExtraEntries();
        entries.emplace_back("Plain\\Plain.pol", benchengine3d::GridModel("collision", 50, 100, false), 0);
        entries.emplace_back("Surface\\Surface.pol", benchengine3d::GridModel("Surface", 50, 100, false), 0);
        entries.emplace_back("Surface\\Surface.opr", B("Mesh = \"Surface\" HeightDetection = true"));
        return entries;
    }
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "picking_bench: %s\n", what);
    std::abort();
}

HLLCell F(float value) {
    return static_cast<HLLCell>(std::bit_cast<std::uint32_t>(value));
}

struct Query {
    int sx, sy;
    math::Vector3 nearPoint, farPoint;
    bool ray;
    float x, z;
};

struct World {
    World() {
        host.Start();
        sealengine::Create(host.GetSupplier());
        sealengine::CSealEngineModule* module = sealengine::GetModule();
        if (!module || module->CreatePlugin() != 0)
            Fail("no plug-in");
        sealengine::CSealModel& scene = module->GetPlugin(0)->GetEngine().GetModel();
        scene.m_instances.SetBackground(false);
        for (const char* name : {"Plain", "Surface"}) {
            sealengine::CInstance* instance =
                scene.m_instances.GetInstance(scene.m_instances.Add(&scene.m_ground));
            instance->SetType(sealengine::CInstance::kModel);
            if (!instance->Load(name))
                Fail(name);
        }
        scene.m_camera.m_x = 25.0f;
        scene.m_camera.m_y = 25.0f;
        scene.m_camera.m_z = -15.0f;
        scene.m_camera.m_angleX = -45.0f;
        view = sealengine::CameraViewMatrix(scene.m_camera);

        sealengine::CDetectPolygonList list;
        sealengine::CDetectPolygonMap map;
        if (!list.Create({0, 0, 0}, *module->GetInstance(0, 0)->GetPolyData()) || !map.Build({&list}))
            Fail("no polygons");
        triangles = map.GetPolygons();
        if (triangles.size() != 10000)
            Fail(("not 10,000 triangles: " + std::to_string(triangles.size())).c_str());

        std::mt19937 random(11);
        std::uniform_int_distribution<int> px(0, 799), py(0, 599);
        std::uniform_real_distribution<float> gx(0.0f, 50.0f), gz(0.0f, 100.0f);
        queries.resize(kQueries);
        int hits = 0;
        for (Query& q : queries) {
            q.sx = px(random);
            q.sy = py(random);
            q.ray = scene.ScreenToRay(static_cast<float>(q.sx), static_cast<float>(q.sy), q.nearPoint,
                                      q.farPoint);
            q.x = gx(random);
            q.z = gz(random);
            math::Vector3 point;
            hits += Brute(q, point) ? 1 : 0;
        }
        // Most rays must meet the grid, or the comparison says little.
        if (hits < kQueries / 2)
            Fail("too few rays meet the grid");
    }
    ~World() {
        sealengine::Destroy();
        host.Stop();
    }

    bool Brute(const Query& q, math::Vector3& point) const {
        if (!q.ray)
            return false;
        bool found = false;
        float best = 0.0f;
        for (const CDetectPolygon& t : triangles) {
            math::Vector3 hit;
            if (!math::IntersectSegmentPlane(q.nearPoint, q.farPoint, t.m_plane, &hit) ||
                !t.ContainsPoint(hit))
                continue;
            const float depth = sealengine::groundgrid::Depth(view, hit);
            if (!found || depth < best) {
                found = true;
                best = depth;
                point = hit;
            }
        }
        return found;
    }
    float BruteHeight(float x, float z) const {
        bool found = false;
        float best = 0.0f;
        for (const CDetectPolygon& t : triangles) {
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

    Host host;
    math::Matrix view;
    std::vector<CDetectPolygon> triangles;
    std::vector<Query> queries;
};

World& TheWorld() {
    static World world;
    return world;
}

template <class F>
void Cycle(benchmark::State& state, F query) {
    World& w = TheWorld();
    std::size_t i = 0;
    for (auto _ : state) {
        query(w, w.queries[i]);
        i = i + 1 == w.queries.size() ? 0 : i + 1;
    }
}

void PickInstanceOurs(benchmark::State& state) {
    Cycle(state, [](World&, const Query& q) {
        float x = 0, y = 0, z = 0;
        HLLCell arguments[7] = {0,
                                1,
                                static_cast<HLLCell>(q.sx),
                                static_cast<HLLCell>(q.sy),
                                reinterpret_cast<HLLCell>(&x),
                                reinterpret_cast<HLLCell>(&y),
                                reinterpret_cast<HLLCell>(&z)};
        HLLCell result = 0;
        sealengine::HLLDispatch(289, arguments, &result);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(x);
    });
}
void PickGroundOurs(benchmark::State& state) {
    Cycle(state, [](World&, const Query& q) {
        float x = 0, y = 0, z = 0;
        HLLCell arguments[6] = {0,
                                static_cast<HLLCell>(q.sx),
                                static_cast<HLLCell>(q.sy),
                                reinterpret_cast<HLLCell>(&x),
                                reinterpret_cast<HLLCell>(&y),
                                reinterpret_cast<HLLCell>(&z)};
        HLLCell result = 0;
        sealengine::HLLDispatch(292, arguments, &result);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(x);
    });
}
void PickBaseline(benchmark::State& state) {
    Cycle(state, [](World& w, const Query& q) {
        math::Vector3 point{};
        benchmark::DoNotOptimize(w.Brute(q, point));
        benchmark::DoNotOptimize(point);
    });
}
void HeightOurs(benchmark::State& state) {
    Cycle(state, [](World&, const Query& q) {
        float y = 0;
        HLLCell arguments[4] = {0, F(q.x), F(q.z), reinterpret_cast<HLLCell>(&y)};
        HLLCell result = 0;
        sealengine::HLLDispatch(290, arguments, &result);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(y);
    });
}
void HeightBaseline(benchmark::State& state) {
    Cycle(state, [](World& w, const Query& q) { benchmark::DoNotOptimize(w.BruteHeight(q.x, q.z)); });
}

}  // namespace

BENCHMARK(PickInstanceOurs)->Name("pick_instance/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(PickBaseline)->Name("pick_instance/baseline")->Unit(benchmark::kNanosecond);
BENCHMARK(PickGroundOurs)->Name("pick_ground/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(PickBaseline)->Name("pick_ground/baseline")->Unit(benchmark::kNanosecond);
BENCHMARK(HeightOurs)->Name("ground_height_call/ours")->Unit(benchmark::kNanosecond);
BENCHMARK(HeightBaseline)->Name("ground_height_call/baseline")->Unit(benchmark::kNanosecond);
