// Layout boxes arranging their children every frame:
//   layout_flat_1000: one box in columns with wrapping over 1,000 leaf parts
//     (parts views with a 10 x 8 picture) (target ratio <= 4);
//   layout_nested_1000: 10 boxes of 10 boxes of 10 leaves (target <= 25);
// each beside a bare pass that asks each leaf's view its width and height
// once and writes the same offsets into the parts. Medians of processor
// time; each line ends with ratio=ours/baseline.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/drawing/pixel_library.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sounds/sound_manager.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/sprite_engine_start.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_parts_view.h"

namespace {

using namespace partsengine;

// Builds trees of layout boxes and small leaf parts over a real sprite engine, then times the
// boxes' update against a plain loop over the same parts. main makes one scene and passes it on
// through g_scene, because a benchmark function receives nothing but its state. Each benchmark
// rebuilds its tree there and runs one of the two timed loops; the collector keeps the times from
// which main prints the ratios.
constexpr int kFrame = 33;

struct CScene {
    CScene() {
        graph::Create();
        surfacefactory::Create();
        partstest::StartSpriteEngine(m_factory, m_graph);
        CGUIPartsView::Register();
        CGUILayoutBoxView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_wrapper, &m_graph, &m_sounds);
    }
    ~CScene() {
        // The stack goes first, so its parts are destroyed while the sprite engine, the surface
        // factory and the graph still exist; those three then go in the reverse of their starting
        // order.
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        m_graph.SetGraph(nullptr);
        m_factory.SetFactory(nullptr);
        chipmunk::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
    }

    CGUIComponent* Leaf(int number, int parent) {
        CGUIComponent* part = m_stack->Get(number);
        part->SetParent(parent);
        CConstructionSprite* sprite = part->MakePartsView()->GetLLParts()->GetConstructionSprite(1);
        sprite->AddCreateStep(10, 8);
        sprite->Build();
        m_leaves.push_back(part);
        return part;
    }
    // A parent of 0 makes a root box. Ours updates the boxes in the order they were made, so a box
    // must be made before the boxes inside it.
    CGUILayoutBoxView* Box(int number, int parent) {
        CGUIComponent* part = m_stack->Get(number);
        if (parent)
            part->SetParent(parent);
        CGUILayoutBoxView* box = GetLayoutBoxView(part);
        m_boxes.push_back(box);
        return box;
    }
    void Clear() {
        // The two vectors hold bare pointers to the removed parts and their views, so they are
        // emptied along with the list.
        m_stack->GetTop()->GetList().RemoveAll();
        m_boxes.clear();
        m_leaves.clear();
    }

    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    partsengine::CSurfaceSource m_factory;
    partsengine::CPixelLibrary m_graph;
    CSpriteEngineWrapper m_wrapper;
    std::unique_ptr<CGUIControllerStack> m_stack;
    std::vector<CGUILayoutBoxView*> m_boxes;
    std::vector<CGUIComponent*> m_leaves;
};

CScene* g_scene = nullptr;

void BuildFlat() {
    g_scene->Clear();
    CGUILayoutBoxView* box = g_scene->Box(1, 0);
    box->GetModel().SetWrap(true, 400);
    for (int i = 0; i < 1000; ++i)
        g_scene->Leaf(10 + i, 1);
}

// Numbers run on in one sequence: the root is 1, the first outer box 2, its first inner box 3 with
// leaves 4 to 13, the next inner box 14. An outer box takes 111 numbers, so the second one is 113
// and the last leaf 1111.
void BuildNested() {
    g_scene->Clear();
    g_scene->Box(1, 0);
    int number = 2;
    for (int a = 0; a < 10; ++a) {
        const int outer = number++;
        g_scene->Box(outer, 1)->GetModel().SetMode(2);
        for (int b = 0; b < 10; ++b) {
            const int inner = number++;
            g_scene->Box(inner, outer);
            for (int c = 0; c < 10; ++c)
                g_scene->Leaf(number++, inner);
        }
    }
}

// Every box's arrangement, top down as the part tree updates them.
void Ours(benchmark::State& state) {
    for (auto _ : state)
        for (CGUILayoutBoxView* box : g_scene->m_boxes)
            box->Update(kFrame, false, true);
}

// Each leaf's size asked once, and offsets written into every part.
void Bare(benchmark::State& state) {
    // Copied before timing starts, with the boxes' own parts added to the leaves: 1,001 parts in
    // the flat tree, 1,111 in the nested one.
    std::vector<CGUIComponent*> parts = g_scene->m_leaves;
    for (CGUILayoutBoxView* box : g_scene->m_boxes)
        parts.push_back(box->GetComponent());
    for (auto _ : state) {
        float y = 0;
        for (CGUIComponent* leaf : g_scene->m_leaves) {
            CGUIView* view = leaf->GetView();
            y += static_cast<float>(view->GetWidth(1) + view->GetHeight(1));
        }
        for (CGUIComponent* part : parts) {
            CGUIModel& model = part->GetModel();
            // y goes on from the sum of the sizes: 1,000 leaves of 10 + 8 give 18,000, and each
            // later part gets one more. The values repeat every frame, so after the first one the
            // test finds them in place and m_changed is left alone.
            if (model.m_y != y) {
                model.m_y = y;
                model.m_changed = true;
            }
            y += 1;
        }
        benchmark::DoNotOptimize(y);
    }
}

// The library calls this function several times, to find an iteration count and for each
// repetition, so the tree is built anew on each call, outside the timed loop.
void BM_LayoutFlat(benchmark::State& state) {
    BuildFlat();
    Ours(state);
}
void BM_BareFlat(benchmark::State& state) {
    BuildFlat();
    Bare(state);
}
void BM_LayoutNested(benchmark::State& state) {
    BuildNested();
    Ours(state);
}
void BM_BareNested(benchmark::State& state) {
    BuildNested();
    Bare(state);
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Repetitions also yield summary runs such as the mean; the RT_Iteration test keeps those
        // out of the samples.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        std::vector<double> values = m_cpu[name];
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_cpu;
};

}  // namespace

// The collected times are in the unit set here, so it must agree with the "us" that main prints.
BENCHMARK(BM_LayoutFlat)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BareFlat)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_LayoutNested)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BareNested)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CScene scene;
    g_scene = &scene;
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    scene.Clear();
    g_scene = nullptr;
    const struct {
        const char* name;
        const char* ours;
        const char* base;
    } cases[] = {{"layout_flat_1000", "BM_LayoutFlat", "BM_BareFlat"},
                 {"layout_nested_1000", "BM_LayoutNested", "BM_BareNested"}};
    for (const auto& c : cases) {
        const double ours = collector.Median(c.ours);
        const double base = collector.Median(c.base);
        // A benchmark left out by a command line filter has a median of 0; the program then ends
        // with 1, without this ratio line or the ones after it.
        if (ours <= 0.0 || base <= 0.0)
            return 1;
        std::printf("%s  ours %.1f us/frame  baseline %.1f us  ratio=%.2f\n", c.name, ours, base,
                    ours / base);
    }
    return 0;
}
