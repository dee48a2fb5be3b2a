// The per-frame step of the parts engine with 500 to 5,000 parts in trees of
// depth 5 (an idle frame, and one where every part moves), against a bare
// baseline: as many records with a position and a depth, sorted by z, y, x.
// The parts carry the test-only parts view, which draws no sprite: the
// figures are the core's own walk (sort, totals through the tree, input pass,
// update), not the sprite engine's. Past a few thousand parts the frame's
// fields no longer fit the CPU's second-level cache, so the time grows
// faster than the work (count instructions with callgrind to see the work).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "parts/gui_controller_stack.h"
#include "parts/gui_message_list.h"
#include "parts/sound_manager.h"
#include "parts/tests/gui_fixture.h"

namespace {

using namespace partsengine;

constexpr int kDepth = 5;

class CFrame {
public:
    explicit CFrame(int count) {
        CGUIViewFactory::Register(kViewParts, [](CGUIComponent* part, CGUIComponentList*, CGUIController* c) {
            return new partstest::CFakeView(kViewParts, part, c);
        });
        m_stack.Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        // Chains of five: each part's parent is the one before it in its chain.
        for (int i = 1; i <= count; ++i) {
            CGUIComponent* part = m_stack.Get(i);
            CGUIModel& model = part->GetModel();
            model.m_x = static_cast<float>((i * 37) % 800);
            model.m_y = static_cast<float>((i * 53) % 600);
            model.m_z = (i * 7) % 100;
            if ((i - 1) % kDepth != 0)
                part->SetParent(i - 1);
            m_parts.push_back(part);
        }
        m_stack.Update(16, false, true);
    }
    ~CFrame() {
        m_stack.Clear();
        CGUIViewFactory::Register(kViewParts, nullptr);
    }
    void Step(bool move) {
        if (move) {
            ++m_tick;
            for (CGUIComponent* part : m_parts) {
                part->GetModel().m_x += (m_tick & 1) ? 1.0f : -1.0f;
                part->GetModel().m_changed = true;
            }
        }
        m_stack.Update(16, false, true);
    }

private:
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    CGUIControllerStack m_stack{&m_messages};
    std::vector<CGUIComponent*> m_parts;
    int m_tick = 0;
};

struct Record {
    int z;
    float y;
    float x;
};

// The bare baseline: the records of as many sprites written straight, then
// one sort by z, y, x. Milliseconds per frame.
double BareFrameMs(int count, bool move) {
    std::vector<Record> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(
            {(i * 7) % 100, static_cast<float>((i * 53) % 600), static_cast<float>((i * 37) % 800)});
    std::vector<Record*> order;
    for (Record& r : records)
        order.push_back(&r);
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 1; tick <= kRounds; ++tick) {
        for (Record& r : records) {
            if (move)
                r.x += (tick & 1) ? 1.0f : -1.0f;
            benchmark::DoNotOptimize(r);
        }
        std::stable_sort(order.begin(), order.end(), [](const Record* a, const Record* b) {
            if (a->z != b->z)
                return a->z < b->z;
            if (a->y != b->y)
                return a->y < b->y;
            return a->x < b->x;
        });
        benchmark::DoNotOptimize(order.data());
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRounds;
}

void BM_PartsFrame(benchmark::State& state, bool move) {
    const int count = static_cast<int>(state.range(0));
    CFrame frame(count);
    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame.Step(move);
        ++frames;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    const double ours = spent.count() / static_cast<double>(std::max<std::int64_t>(frames, 1));
    const double bare = BareFrameMs(count, move);
    state.counters["ms_per_frame"] = ours;
    state.counters["bare_ms"] = bare;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

BENCHMARK_CAPTURE(BM_PartsFrame, idle, false)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PartsFrame, moving, true)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
