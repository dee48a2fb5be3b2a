// SetPos and GetX of 10,000 parts through the "PartsEngine" dispatcher
// (operations 44 and 46: argument slots, part lookup in the controller
// stack, the model calls), beside a hash map from number to part followed
// by the same model calls, timed in the same run. The parts sit in the base
// controller, in the top one of 100 pushed controllers, or in the bottom
// one: a lookup asks the base first and then the pushed controllers from the
// top down (one hash lookup a list), so the bottom case pays for 100
// controllers a part.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/part_state_operations.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/sounds/sound_manager.h"
#include "parts/widgets/gui_parts_view.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

constexpr int kParts = 10000;
constexpr int kPushed = 100;

enum class Where { Base, Top, Bottom };

class CParts {
public:
    explicit CParts(Where where) {
        CGUIPartsView::Register();
        m_stack.Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        SetTargets({&m_messages, &m_stack});
        // An index past the top appends.
        const auto push = [this] { m_stack.PushController(m_stack.AllocateNumber(), kPushed * 2); };
        if (where == Where::Base)
            m_stack.SelectCurrent(m_stack.GetBase()->GetNumber());
        if (where == Where::Top)
            for (int i = 0; i < kPushed; ++i)
                push();
        if (where == Where::Bottom)
            push();
        for (int n = 1; n <= kParts; ++n)
            m_byNumber[n] = m_stack.Get(n);
        if (where == Where::Bottom)
            for (int i = 1; i < kPushed; ++i)
                push();
    }
    ~CParts() {
        SetTargets({});
        m_stack.Clear();
    }

    // One round through the dispatcher; the sum of the x read back.
    float Dispatch(float x) {
        float sum = 0.0f;
        HLLCell result = 0;
        for (int n = 1; n <= kParts; ++n) {
            HLLCell set[3] = {static_cast<HLLCell>(n), std::bit_cast<std::uint32_t>(x),
                              std::bit_cast<std::uint32_t>(x + 1.0f)};
            HLLDispatch(44, set, &result);
            HLLCell get[1] = {static_cast<HLLCell>(n)};
            HLLDispatch(46, get, &result);
            sum += std::bit_cast<float>(static_cast<std::uint32_t>(result));
        }
        return sum;
    }
    // The same round with the parts found in a hash map.
    float Direct(float x) {
        float sum = 0.0f;
        for (int n = 1; n <= kParts; ++n) {
            CGUIComponent* part = m_byNumber.find(n)->second;
            SetPartPos(*part, x, x + 1.0f);
            sum += GetPartX(*part);
        }
        return sum;
    }

private:
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    CGUIControllerStack m_stack{&m_messages};
    std::unordered_map<std::int32_t, CGUIComponent*> m_byNumber;
};

// Nanoseconds a part (one SetPos and one GetX) of `rounds` rounds.
template <typename Round>
double NsPerPart(Round round, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(round(static_cast<float>(i & 7)));
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds / kParts;
}

void BM_PartDispatch(benchmark::State& state, Where where) {
    CParts parts(where);
    std::int64_t rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parts.Dispatch(static_cast<float>(rounds & 7)));
        ++rounds;
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double ours = spent.count() / static_cast<double>(std::max<std::int64_t>(rounds, 1)) / kParts;
    const double hash = NsPerPart([&](float x) { return parts.Direct(x); }, 50);
    state.counters["hash_ns"] = hash;
    state.counters["ns_per_part"] = ours;
    state.counters["ratio"] = hash > 0 ? ours / hash : 0;
}

BENCHMARK_CAPTURE(BM_PartDispatch, base, Where::Base)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PartDispatch, top_of_100, Where::Top)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PartDispatch, bottom_of_100, Where::Bottom)->Unit(benchmark::kMillisecond);

}  // namespace
