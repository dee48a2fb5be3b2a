// A focused multi-line text box over the sprite engine, caret at the end:
//   multiline_2000_idle: one frame of a box of 40 lines of 50 characters
//     beside one GetTextWidth call per line (target ratio <= 2);
//   multiline_20000_idle: the same with 400 lines (the limit raised);
//   multiline_typing: one character typed at the end of 1,999 and the frame
//     that shows it, beside a part whose text sprite is given the whole text
//     once per frame (target ratio <= 1.5).
// For reading the idle figures, multiline_2000_idle_text_part sets the idle
// box beside the same widths plus the idle update of a part showing the
// same text. An unchanged text sprite lays out nothing and walks no line,
// so neither side's idle frame grows with the lines.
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
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_scrollbar_view.h"

namespace {

using namespace partsengine;

// Each benchmark builds its part in the one CScene that main owns, times the part's frames and
// removes the part again. The scene starts the graphics modules and the sprite engine and holds
// the controller stack from which parts are fetched by number. The box benchmarks and their
// baselines draw their text from the same generators, Lines, Joined and TypingText. CCollector
// gathers the processor times, and main pairs them by benchmark name once the runs are over.
constexpr int kFrame = 33;

struct CScene {
    CScene() {
        graph::Create();
        surfacefactory::Create();
        chipmunk::CTrelEngine* engine = partstest::StartSpriteEngine(m_factory, m_graph);
        engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph, "NoFont.fnl");
        CGUIPartsView::Register();
        CGUIScrollbarView::RegisterBoth();
        CGUIMultiTextBoxView::Register();
        // Made in the constructor body, after the engine has started and the views are registered,
        // because Init is handed the factory, wrapper and graph set up by then.
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_wrapper, &m_graph, &m_sounds);
    }
    ~CScene() {
        // Teardown runs backwards: the stack goes first, while the objects it was given pointers
        // to still exist.
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        // The pointers to the graph and the factory are cleared before the modules behind them are
        // destroyed.
        m_graph.SetGraph(nullptr);
        m_factory.SetFactory(nullptr);
        chipmunk::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
    }

    // A focused box holding the text with the caret at its end.
    CGUIComponent* Box(int number, const std::string& text, int limit) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = 10;
        part->GetModel().m_y = 10;
        CGUIMultiTextBoxView* box = GetMultiTextBoxView(part);
        box->GetModel().SetSize(400, 300);
        // The limit is set before the text, so a long text meets the caller's limit: 400 lines
        // make 20,399 characters with their line breaks.
        box->GetModel().SetMaxLength(limit);
        box->GetModel().SetText(text);
        part->Update(kFrame, false, true);
        box->SetFocus();
        // Ctrl+A puts the caret at the end; Left and Right end the selection.
        box->OnKeyPressing(nullptr, 17);
        box->OnKeyRepeat(nullptr, 65);
        // Ctrl is released before the arrow keys, so that they arrive as plain Left and Right.
        box->OnKeyUp(nullptr, 17);
        box->OnKeyRepeat(nullptr, 37);
        box->OnKeyRepeat(nullptr, 39);
        // These frames run before the caller's timed loop, which keeps the work they do for the
        // new focus and caret out of the figures.
        part->Update(kFrame, false, true);
        part->Update(kFrame, false, true);
        return part;
    }
    // Hands the sprite back through the reference so the caller can change its text later; callers
    // use it only until they remove the part.
    CGUIComponent* TextPart(int number, const std::string& text, CTextSprite*& sprite) {
        CGUIComponent* part = m_stack->Get(number);
        part->GetModel().m_x = 13;
        part->GetModel().m_y = 13;
        sprite = part->MakePartsView()->GetLLParts()->GetTextSprite(1);
        // Same values as the style in WidthsIdle, so that the widths and the shown text are laid
        // out alike. Change both together.
        sprite->SetCharSpriteProperty(CCharSpriteProperty(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0));
        sprite->SetSpaceAtLineBreak(true);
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

// Not owned. It points at main's local scene while the benchmarks run and is null otherwise.
CScene* g_scene = nullptr;

// Lines of 50 characters, every other one a two-byte kana.
std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int l = 0; l < count; ++l) {
        std::string line;
        for (int i = 0; i < 50; ++i) {
            if (i % 2 == 0)
                line += "\x82\xA0";
            else
                line += static_cast<char>('a' + (i + l) % 26);
        }
        lines.push_back(line);
    }
    return lines;
}
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // The break goes in front of a line once text is non-empty, so none trails at the end. 40
    // lines give 40 * 75 + 39 = 3,039 bytes.
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

void BoxIdle(benchmark::State& state, int lines, int number) {
    CGUIComponent* box = g_scene->Box(number, Joined(Lines(lines)), 100000);
    for (auto _ : state)
        box->Update(kFrame, false, true);
    // The library may call a benchmark function several times, so each call removes its part and
    // the next one starts afresh under the same number.
    g_scene->m_stack->RemoveComponent(number);
}
void WidthsIdle(benchmark::State& state, int count, CGUIComponent* part = nullptr) {
    const std::vector<std::string> lines = Lines(count);
    CCharSpriteProperty style(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
    for (auto _ : state) {
        // GetTextWidth takes only the string; the style has to be applied to the engine
        // beforehand.
        style.ApplyToSpriteEngine();
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(g_scene->m_wrapper.GetTextWidth(line));
        if (part)
            part->Update(kFrame, false, true);
    }
}
void BM_WidthsAndTextPart40(benchmark::State& state) {
    CTextSprite* sprite = nullptr;
    CGUIComponent* part = g_scene->TextPart(5, Joined(Lines(40)), sprite);
    WidthsIdle(state, 40, part);
    g_scene->m_stack->RemoveComponent(5);
}
void BM_Box2000Idle(benchmark::State& state) {
    BoxIdle(state, 40, 1);
}
void BM_Widths40(benchmark::State& state) {
    WidthsIdle(state, 40);
}
void BM_Box20000Idle(benchmark::State& state) {
    BoxIdle(state, 400, 2);
}
void BM_Widths400(benchmark::State& state) {
    WidthsIdle(state, 400);
}

// 1,999 characters in lines of 50.
std::string TypingText() {
    std::string text = Joined(Lines(40));
    while (text.size() > 1999 * 2)
        text.pop_back();
    std::string out;
    int characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < 1999; ++characters) {
        // Steps by whole characters, so the cut never splits a kana; 0x82 is the only lead byte
        // Lines produces. A line break counts as one character: 39 lines with their breaks make
        // 1,989, and 10 characters of the last line complete 1,999. The cast matters where char is
        // signed.
        const std::size_t length = static_cast<unsigned char>(text[i]) == 0x82 ? 2 : 1;
        out.append(text, i, length);
        i += length;
    }
    return out;
}

void BM_BoxTyping(benchmark::State& state) {
    CGUIComponent* box = g_scene->Box(3, TypingText(), 2000);
    auto* view = static_cast<CGUIMultiTextBoxView*>(box->GetView());
    const char typed[2][2] = {"x", "y"};
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The first pass finds the caret at 1,999 and deletes nothing. Later passes take back the
        // character typed before, untimed, so each insertion again goes from 1,999 to the limit of
        // 2,000.
        if (view->GetCaretPos() == 2000)
            view->DeleteRange(2000, 1999);
        state.ResumeTiming();
        // k flips before use, so y comes first and successive frames show different characters.
        view->InsertText(typed[k ^= 1]);
        box->Update(kFrame, false, true);
    }
    g_scene->m_stack->RemoveComponent(3);
}

void BM_TextGivenWhole(benchmark::State& state) {
    const std::string texts[2] = {TypingText() + "x", TypingText() + "y"};
    CTextSprite* sprite = nullptr;
    CGUIComponent* part = g_scene->TextPart(4, texts[0], sprite);
    int k = 0;
    for (auto _ : state) {
        // The empty pause gives this side the same timer overhead as the pause in BM_BoxTyping.
        state.PauseTiming();
        state.ResumeTiming();
        // The sprite starts with texts[0] and k flips to 1 first, so each call brings a text that
        // differs from the one shown.
        sprite->SetText(texts[k ^= 1]);
        part->Update(kFrame, false, true);
    }
    g_scene->m_stack->RemoveComponent(4);
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only single repetitions that actually iterated are kept; the library's aggregate rows
        // would distort the median.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        // Sorts a copy, so the stored samples keep their order.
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

// One iteration is one frame and the unit is microseconds, so main prints the medians without
// converting them.
BENCHMARK(BM_Box2000Idle)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_WidthsAndTextPart40)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Widths40)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Box20000Idle)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Widths400)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BoxTyping)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_TextGivenWhole)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CScene scene;
    g_scene = &scene;
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    g_scene = nullptr;
    // The names must match the registered functions exactly, since the collector looks samples up
    // by function name. BM_Box2000Idle serves two rows with different baselines.
    const struct {
        const char* name;
        const char* ours;
        const char* base;
    } cases[] = {{"multiline_2000_idle", "BM_Box2000Idle", "BM_Widths40"},
                 {"multiline_2000_idle_text_part", "BM_Box2000Idle", "BM_WidthsAndTextPart40"},
                 {"multiline_20000_idle", "BM_Box20000Idle", "BM_Widths400"},
                 {"multiline_typing", "BM_BoxTyping", "BM_TextGivenWhole"}};
    for (const auto& c : cases) {
        const double ours = collector.Median(c.ours);
        const double base = collector.Median(c.base);
        // A benchmark without samples, for instance one excluded by a filter flag, ends the
        // program with 1 before its ratio is formed; rows already printed stand.
        if (ours <= 0.0 || base <= 0.0)
            return 1;
        std::printf("%s  ours %.1f us/frame  baseline %.1f us  ratio=%.2f\n", c.name, ours, base,
                    ours / base);
    }
    return 0;
}
