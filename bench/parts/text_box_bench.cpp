// A focused single-line text box of 2,000 characters over the sprite engine:
//   textbox_2000_idle: one frame of the box (caret at the end, nothing typed)
//     beside one GetTextWidth call over the same text plus the idle update of
//     a part whose text sprite shows that text (target ratio <= 2);
//   textbox_typing: one character typed at the end of 1,999 and the frame
//     that shows it, beside a part whose text sprite is given the whole
//     2,000-character text once per frame (target ratio <= 1.5).
// Medians of processor time; each line ends with ratio=ours/baseline.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sounds/sound_manager.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/sprite_engine_start.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_text_box_view.h"

namespace {

using namespace partsengine;

constexpr int kFrame = 33;

struct CScene {
    CScene() {
        graph::Create();
        surfacefactory::Create();
        chipmunk::CTrelEngine* engine = partstest::StartSpriteEngine(m_factory, m_graph);
        engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph, "NoFont.fnl");
        CGUIPartsView::Register();
        CGUITextBoxView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_wrapper, &m_graph, &m_sounds);
    }
    ~CScene() {
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        m_graph.SetGraph(nullptr);
        m_factory.SetFactory(nullptr);
        chipmunk::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
    }

    // A focused box holding the text with the caret at its end.
    CGUIComponent* Box(int number, const std::string& text) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = 10;
        part->GetModel().m_y = 10;
        CGUITextBoxView* box = GetTextBoxView(part);
        box->GetModel().SetSize(400, 30);
        box->GetModel().SetText(text);
        part->Update(kFrame, false, true);
        box->SetFocus();
        // Ctrl+A puts the caret at the end; Left and Right end the selection.
        box->OnKeyPressing(nullptr, 17);
        box->OnKeyRepeat(nullptr, 65);
        box->OnKeyUp(nullptr, 17);
        box->OnKeyRepeat(nullptr, 37);
        box->OnKeyRepeat(nullptr, 39);
        part->Update(kFrame, false, true);
        return part;
    }
    // A part whose state-1 text sprite shows the text in the box's style.
    CGUIComponent* TextPart(int number, const std::string& text, CTextSprite*& sprite) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = 13;
        part->GetModel().m_y = 13;
        sprite = part->MakePartsView()->GetLLParts()->GetTextSprite(1);
        CCharSpriteProperty style(0, 24, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
        sprite->SetCharSpriteProperty(style);
        sprite->SetText(text);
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

std::string Text(int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) {
        if (i % 2 == 0)
            text += "\x82\xA0";  // a two-byte kana
        else
            text += static_cast<char>('a' + i % 26);
    }
    return text;
}

void BM_BoxIdle(benchmark::State& state) {
    CGUIComponent* box = g_scene->Box(1, Text(2000));
    for (auto _ : state)
        box->Update(kFrame, false, true);
    g_scene->m_stack->RemoveComponent(1);
}

void BM_WidthAndTextIdle(benchmark::State& state) {
    const std::string text = Text(2000);
    CTextSprite* sprite = nullptr;
    CGUIComponent* part = g_scene->TextPart(2, text, sprite);
    CCharSpriteProperty style(0, 24, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
    for (auto _ : state) {
        style.ApplyToSpriteEngine();
        benchmark::DoNotOptimize(g_scene->m_wrapper.GetTextWidth(text));
        part->Update(kFrame, false, true);
    }
    g_scene->m_stack->RemoveComponent(2);
}

void BM_BoxTyping(benchmark::State& state) {
    CGUIComponent* box = g_scene->Box(3, Text(1999));
    auto* view = static_cast<CGUITextBoxView*>(box->GetView());
    const char typed[2][2] = {"x", "y"};
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (view->GetCaretPos() == 2000)
            view->DeleteRange(2000, 1999);
        state.ResumeTiming();
        view->InsertText(typed[k ^= 1]);
        box->Update(kFrame, false, true);
    }
    g_scene->m_stack->RemoveComponent(3);
}

void BM_TextGivenWhole(benchmark::State& state) {
    const std::string texts[2] = {Text(1999) + "x", Text(1999) + "y"};
    CTextSprite* sprite = nullptr;
    CGUIComponent* part = g_scene->TextPart(4, texts[0], sprite);
    int k = 0;
    for (auto _ : state) {
        // The same pause as the box's side pays for taking its character back.
        state.PauseTiming();
        state.ResumeTiming();
        sprite->SetText(texts[k ^= 1]);
        part->Update(kFrame, false, true);
    }
    g_scene->m_stack->RemoveComponent(4);
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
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

BENCHMARK(BM_BoxIdle)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_WidthAndTextIdle)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BoxTyping)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_TextGivenWhole)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CScene scene;
    g_scene = &scene;
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double idle = collector.Median("BM_BoxIdle");
    const double idleBase = collector.Median("BM_WidthAndTextIdle");
    const double typing = collector.Median("BM_BoxTyping");
    const double typingBase = collector.Median("BM_TextGivenWhole");
    g_scene = nullptr;
    if (idle <= 0.0 || idleBase <= 0.0 || typing <= 0.0 || typingBase <= 0.0)
        return 1;
    std::printf("textbox_2000_idle  ours %.1f us/frame  baseline %.1f us  ratio=%.2f\n", idle, idleBase,
                idle / idleBase);
    std::printf("textbox_typing  ours %.1f us/frame  baseline %.1f us  ratio=%.2f\n", typing, typingBase,
                typing / typingBase);
    return 0;
}
