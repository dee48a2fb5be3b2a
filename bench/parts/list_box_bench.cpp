// List boxes over the sprite engine:
//   list_scroll_10000: a list of 10,000 items with 30 rows moved three items
//     every frame, beside 30 bare text-sprite parts given the same 30 new
//     texts each frame (target ratio <= 1.5);
//   list_idle_growth: the idle per-frame step of a list of 1,000 and of
//     10,000 items (target: at most 1.2x apart, no work per item in a frame);
//   list_fill: operation 219 through the library's dispatcher for 1,000 and
//     10,000 items into a new list (target growth <= 12x, linear).
// Medians of processor time.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/text/string_wrapper.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/sounds/sound_manager.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/sprite_engine_start.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace {

using namespace partsengine;

// Times list boxes over a real sprite engine while they scroll, while they stand idle and while
// they are filled through the script library's dispatcher. One scene, reached through g_scene,
// serves all the benchmarks; each uses part numbers of its own and removes its parts when done, so
// the next call starts with new ones. The collector files the processor times under the
// benchmark's name and argument, and main looks the medians up by those same names to print the
// ratios.
constexpr int kFrame = 33;
constexpr int kRows = 30;

std::string Item(int index) {
    return "item " + std::to_string(index);
}

struct CScene {
    CScene() {
        graph::Create();
        surfacefactory::Create();
        chipmunk::CTrelEngine* engine = partstest::StartSpriteEngine(m_factory, m_graph);
        // Uses the surface factory and graph held by the engine, so it has to follow
        // StartSpriteEngine; the text sprites are made only after this.
        engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph, "NoFont.fnl");
        CGUIPartsView::Register();
        CGUIButtonView::Register();
        CGUIScrollbarView::RegisterBoth();
        CGUIListBoxView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_wrapper, &m_graph, &m_sounds);
        // HLLDispatch is given only part numbers and cells, so the library must know the stack
        // before BM_ListFill runs.
        SetTargets({nullptr, m_stack.get()});
    }
    ~CScene() {
        // The library holds a bare pointer to the stack, so it is taken back before the stack is
        // destroyed.
        SetTargets({});
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        m_graph.SetGraph(nullptr);
        m_factory.SetFactory(nullptr);
        chipmunk::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
    }

    // A list of `items` items with 30 rows of 16 pixels.
    CGUIComponent* List(int number, int items) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = 10;
        part->GetModel().m_y = 10;
        CGUIListBoxView* list = GetListBoxView(part);
        list->BeginUpdate();
        list->GetModel().SetSize(200, kRows * 16);
        for (int i = 0; i < items; ++i)
            list->GetModel().AddItem(Item(i));
        list->EndUpdate();
        // Two frames are run here, outside any timed loop, so that the first updates after the
        // filling are not measured.
        part->Update(kFrame, false, true);
        part->Update(kFrame, false, true);
        return part;
    }

    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    partsengine::CSurfaceSource m_factory;
    partsengine::CPixelLibrary m_graph;
    CSpriteEngineWrapper m_wrapper;
    std::unique_ptr<CGUIControllerStack> m_stack;
};

CScene* g_scene = nullptr;

void BM_ListScroll(benchmark::State& state) {
    CGUIComponent* part = g_scene->List(1, 10000);
    CGUIScrollbarModel& bar = static_cast<CGUIListBoxView*>(part->GetView())->GetScrollbar()->GetModel();
    for (auto _ : state) {
        // Goes back to 0 when three more items would pass the end of the range, so the position
        // keeps changing however many iterations the library asks for.
        const int next = bar.GetPos() + 3 <= bar.GetRange() ? bar.GetPos() + 3 : 0;
        bar.SetPos(next);
        part->Update(kFrame, false, true);
    }
    g_scene->m_stack->RemoveComponent(1);
}

void BM_BareTexts(benchmark::State& state) {
    std::vector<CGUIComponent*> parts;
    std::vector<CTextSprite*> sprites;
    const CCharSpriteProperty style(0, 12, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
    for (int row = 0; row < kRows; ++row) {
        CGUIComponent* part = g_scene->m_stack->Get(100 + row);
        part->GetModel().m_x = 18;
        // The texts lie where a list's rows would: the list starts at y = 10 and its rows are 16
        // high, so a 12 high text set 2 down begins at 12, the next at 28 and the last, row 29, at
        // 476.
        part->GetModel().m_y = static_cast<float>(12 + 16 * row);
        CTextSprite* sprite = part->MakePartsView()->GetLLParts()->GetTextSprite(1);
        sprite->SetCharSpriteProperty(style);
        sprite->SetClipRect(0, 0, 184, 12);
        sprite->SetText(Item(row));
        part->Update(kFrame, false, true);
        parts.push_back(part);
        sprites.push_back(sprite);
    }
    int first = 0;
    for (auto _ : state) {
        // The last first row allowed is 10000 - 30 = 9970. In steps of three, 9966 goes on to
        // 9969; 9972 would be too far, so the next is 0.
        first = first + 3 <= 10000 - kRows ? first + 3 : 0;
        for (int row = 0; row < kRows; ++row) {
            sprites[static_cast<std::size_t>(row)]->SetText(Item(first + row));
            // The part's frame step is timed along with its new text, as the list's Update is in
            // BM_ListScroll.
            parts[static_cast<std::size_t>(row)]->Update(kFrame, false, true);
        }
    }
    for (int row = 0; row < kRows; ++row)
        g_scene->m_stack->RemoveComponent(100 + row);
}

void BM_ListIdle(benchmark::State& state) {
    CGUIComponent* part = g_scene->List(2, static_cast<int>(state.range(0)));
    for (auto _ : state)
        part->Update(kFrame, false, true);
    g_scene->m_stack->RemoveComponent(2);
}

void BM_ListFill(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    // The texts are made before timing, and the vector owns them until the function ends, since
    // the cells below carry only their addresses.
    std::vector<std::unique_ptr<common::CStringWrapper>> texts;
    for (int i = 0; i < items; ++i)
        texts.push_back(std::make_unique<common::CStringWrapper>(Item(i)));
    for (auto _ : state) {
        // Removing the last pass's list and making an empty one is kept off the clock, so the time
        // covers just the dispatcher calls. Without the new list, each pass would add to the items
        // of the one before.
        state.PauseTiming();
        g_scene->m_stack->RemoveComponent(3);
        GetListBoxView(g_scene->m_stack->Get(3));
        state.ResumeTiming();
        for (int i = 0; i < items; ++i) {
            kolm3vm::HLLCell args[4] = {
                3, reinterpret_cast<kolm3vm::HLLCell>(texts[static_cast<std::size_t>(i)].get()), 0, 0};
            kolm3vm::HLLCell result = 0;
            HLLDispatch(219, args, &result);
        }
    }
    g_scene->m_stack->RemoveComponent(3);
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // The key is the function's name, with a slash and the argument when there is one:
        // BM_ListIdle run with 1000 is filed as "BM_ListIdle/1000", BM_ListScroll under its bare
        // name. The strings in main must match these exactly.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpu[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                    .push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    // Sorts a copy and takes the middle: the third smallest of five samples, or the upper of the
    // two middle ones for an even count. A name with no samples gives 0.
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

BENCHMARK(BM_ListScroll)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BareTexts)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ListIdle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ListFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CScene scene;
    g_scene = &scene;
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double scroll = collector.Median("BM_ListScroll");
    const double bare = collector.Median("BM_BareTexts");
    const double idle1000 = collector.Median("BM_ListIdle/1000");
    const double idle10000 = collector.Median("BM_ListIdle/10000");
    const double fill1000 = collector.Median("BM_ListFill/1000");
    const double fill10000 = collector.Median("BM_ListFill/10000");
    g_scene = nullptr;
    // All six medians are needed before a line is printed, so a run that filters out one benchmark
    // prints no ratios and ends with 1.
    if (scroll <= 0.0 || bare <= 0.0 || idle1000 <= 0.0 || idle10000 <= 0.0 || fill1000 <= 0.0 ||
        fill10000 <= 0.0)
        return 1;
    std::printf("list_scroll_10000  ours %.1f us/frame  baseline %.1f us  ratio=%.2f\n", scroll, bare,
                scroll / bare);
    // Idle steps that do not depend on the number of items give a ratio near 1; work done for each
    // item would push it towards 10.
    std::printf("list_idle_growth  1000 items %.2f us/frame  10000 items %.2f us/frame  ratio=%.2f\n",
                idle1000, idle10000, idle10000 / idle1000);
    // The growth lines' ratio is the larger case over the smaller.
    std::printf("list_fill  1000 items %.2f ms  10000 items %.2f ms  ratio=%.2f\n", fill1000, fill10000,
                fill10000 / fill1000);
    return 0;
}
