// The per-frame step of the parts engine with 500 to 5,000 parts in trees of
// depth 5 (an idle frame, and one where every part moves), against a bare
// baseline in the same run: as many sprite records of the sprite engine,
// their position and depth written straight each frame, then one sort by z,
// y, x. Each part carries the real parts view with a 16 x 16 CG in its normal
// slot, so the step includes pushing the part into its engine sprite record
// (no drawing: the renderer is not part of the step). An idle frame finds
// every tree settled and the change count unmoved, so it touches no part; a
// moving frame updates every tree. Past a few thousand
// parts the frame's fields no longer fit the CPU's second-level cache, so
// the time grows faster than the work (count instructions with callgrind to
// see the work), and the more so the more pages of memory the frame walks:
// the heap is set up as the program sets it up, in large pages.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/parts/cg_services.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/sprite_fixture.h"
#include "parts/widgets/gui_parts_view.h"
#include "platform/system/heap_pages.h"

namespace {

using namespace partsengine;

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: the parts, their views, slots, sprites and records then lie in the
// heap's large pages, as in a game. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

constexpr int kDepth = 5;
using benchparts::kCGName;

// The services a running game gives the parts engine: the sprite engine,
// the CG manager over a one-CG archive (made with the QPK writer and the
// QNT encoder) and the parts-side wrappers. Made once for the whole run.
class CServices {
public:
    CServices() {
        m_ready = benchparts::MakeCGServices(m_folder, "parts-bench-cg", &m_system, m_factory, m_graph);
    }
    ~CServices() {
        chipmunk::Destroy();
        cgmanager::Destroy();
        qpkfactory::Destroy();
        decodecg::Destroy();
        m_factory.SetFactory(nullptr);
        m_graph.SetGraph(nullptr);
        surfacefactory::Destroy();
        graph::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }
    bool IsReady() const { return m_ready; }
    static std::size_t SpriteCount() { return chipmunk::GetEngine()->GetCurrentSprites().GetMap().size(); }

    ::testsupport::TempFolder m_folder{"veltorun-parts-bench"};
    testsupport_parts::CPartsMainSystem m_system;
    CSpriteEngineWrapper m_engine;
    CSurfaceSource m_factory;
    CPixelLibrary m_graph;

private:
    bool m_ready = false;
};

CServices& Services() {
    static CServices services;
    return services;
}

class CFrame {
public:
    CFrame(CServices& services, int count) {
        CGUIPartsView::Register();
        m_stack.Init(nullptr, &services.m_factory, &services.m_engine, &services.m_graph, &m_sounds);
        // Chains of five: each part's parent is the one before it in its chain.
        for (int i = 1; i <= count; ++i) {
            CGUIComponent* part = m_stack.Get(i);
            auto* view = dynamic_cast<CGUIPartsView*>(part->GetView());
            CLLParts* slots = view ? view->GetLLParts() : nullptr;
            if (slots)
                slots->SetSpriteKind(kSpriteKindCG, 1);
            auto* cg = slots ? dynamic_cast<CCGSprite*>(slots->GetSprite(1)) : nullptr;
            m_ok = m_ok && cg && cg->SetCG(kCGName, 0);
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
    // Every part made its CG sprite record.
    bool IsOk(int count) const { return m_ok && CServices::SpriteCount() == static_cast<std::size_t>(count); }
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
    bool m_ok = true;
};

// Milliseconds per frame: the mean over a run, and the fastest frame. The
// mean is what a run costs; on a machine shared with other work it also
// holds what the neighbours took from the caches, which falls mostly on the
// frames whose fields no longer fit them. The fastest frame is the frame's
// own cost. Frames of microseconds are timed one by one (a clock read is
// well under a thousandth of one).
struct CFrameTimes {
    double m_mean = 0.0;
    double m_fastest = 0.0;
};

class CFrameClock {
public:
    void FrameDone() {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double, std::milli> spent = now - m_last;
        m_fastest = std::min(m_fastest, spent.count());
        m_last = now;
        ++m_frames;
    }
    CFrameTimes Times() const {
        if (m_frames == 0)
            return {};
        const std::chrono::duration<double, std::milli> spent = m_last - m_start;
        return {spent.count() / static_cast<double>(m_frames), m_fastest};
    }

private:
    std::int64_t m_frames = 0;
    double m_fastest = std::numeric_limits<double>::infinity();
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_last = m_start;
};

// The bare baseline: as many sprite records of the same CG, made in the
// sprite engine once; each frame their position and depth are written
// straight into the records, then one sort by z, y, x. Milliseconds per
// frame; a negative mean when a record could not be made.
CFrameTimes BareFrameMs(CServices& services, int count, bool move) {
    std::vector<chipmunk::CSprite*> records;
    chipmunk::CSpriteList& sprites = chipmunk::GetEngine()->GetCurrentSprites();
    for (int i = 1; i <= count; ++i) {
        if (!services.m_engine.LoadSpriteCG(i, kCGName))
            return {-1.0, -1.0};
        records.push_back(sprites.Find(i));
    }
    std::vector<chipmunk::CSprite*> order = records;
    constexpr int kRounds = 200;
    CFrameClock clock;
    for (int tick = 1; tick <= kRounds; ++tick) {
        for (int i = 1; i <= count; ++i) {
            chipmunk::CSprite* r = records[static_cast<std::size_t>(i - 1)];
            const float step = move ? ((tick & 1) ? 1.0f : 0.0f) : 0.0f;
            r->m_x = static_cast<float>((i * 37) % 800) + step;
            r->m_y = static_cast<float>((i * 53) % 600);
            r->m_depth = (i * 7) % 100;
            r->m_shown = true;
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const chipmunk::CSprite* a, const chipmunk::CSprite* b) {
                             if (a->m_depth != b->m_depth)
                                 return a->m_depth < b->m_depth;
                             if (a->m_y != b->m_y)
                                 return a->m_y < b->m_y;
                             return a->m_x < b->m_x;
                         });
        benchmark::DoNotOptimize(order.data());
        clock.FrameDone();
    }
    const CFrameTimes times = clock.Times();
    for (int i = 1; i <= count; ++i)
        services.m_engine.DeleteSprite(i);
    return times;
}

void BM_PartsFrame(benchmark::State& state, bool move) {
    const int count = static_cast<int>(state.range(0));
    CServices& services = Services();
    if (!services.IsReady()) {
        state.SkipWithError("the test CG archive could not be made or opened");
        return;
    }
    CFrameTimes ours;
    {
        CFrame frame(services, count);
        if (!frame.IsOk(count)) {
            state.SkipWithError("a part's CG sprite record was not made");
            return;
        }
        if (move) {
            CFrameClock clock;
            for (auto _ : state) {
                frame.Step(true);
                clock.FrameDone();
            }
            ours = clock.Times();
        } else {
            // An idle frame takes a few tens of nanoseconds: the run is
            // timed whole, and its mean stands for the fastest frame too.
            std::int64_t frames = 0;
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                frame.Step(false);
                ++frames;
            }
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            ours.m_mean = spent.count() / static_cast<double>(std::max<std::int64_t>(frames, 1));
            ours.m_fastest = ours.m_mean;
        }
    }
    const CFrameTimes bare = BareFrameMs(services, count, move);
    if (bare.m_mean < 0) {
        state.SkipWithError("a bare sprite record was not made");
        return;
    }
    state.counters["ms_per_frame"] = ours.m_mean;
    state.counters["bare_ms"] = bare.m_mean;
    state.counters["ratio"] = bare.m_mean > 0 ? ours.m_mean / bare.m_mean : 0;
    state.counters["fastest_ms"] = ours.m_fastest;
    state.counters["bare_fastest_ms"] = bare.m_fastest;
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
