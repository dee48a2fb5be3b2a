#include "script_vm/call_dll.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/gui/user_notice.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

namespace {

template <std::size_t>
using Cell = HLLCell;

// A plug-in function is called through a signature of n cells, whatever types
// it declares: each integer or pointer argument takes a whole 64-bit register or
// stack slot either way. clang's check that a call's function type matches the
// callee's own would refuse every such call, so it is off here.
#if defined(__clang__)
#define VELTORUN_CALL_BY_CELLS __attribute__((no_sanitize("function")))
#else
#define VELTORUN_CALL_BY_CELLS
#endif

// A call of a function of n cell arguments returning R.
template <typename R, std::size_t... I>
VELTORUN_CALL_BY_CELLS R CallWith(void* address, const HLLCell* arguments, std::index_sequence<I...>) {
    using Function = R (*)(Cell<I>...);
    return reinterpret_cast<Function>(address)(arguments[I]...);
}

template <typename R>
using Caller = R (*)(void*, const HLLCell*);

template <typename R, std::size_t N>
R Call(void* address, const HLLCell* arguments) {
    return CallWith<R>(address, arguments, std::make_index_sequence<N>{});
}

// One caller per argument count, 0 to 26.
template <typename R, std::size_t... N>
constexpr std::array<Caller<R>, sizeof...(N)> MakeCallers(std::index_sequence<N...>) {
    return {&Call<R, N>...};
}

constexpr auto kIntCallers = MakeCallers<HLLCell>(std::make_index_sequence<kMaxHLLArguments + 1>{});
constexpr auto kFloatCallers = MakeCallers<float>(std::make_index_sequence<kMaxHLLArguments + 1>{});
constexpr auto kVoidCallers = MakeCallers<void>(std::make_index_sequence<kMaxHLLArguments + 1>{});

}  // namespace

HLLCell CCallDLL::DynaCall(const HLLCell* arguments, const CHLLFunction& function, void* address) {
    const std::size_t count = function.m_argumentTypes.size();
    // The script reader refuses more arguments; a record made otherwise is not called.
    if (count > kMaxHLLArguments || !address)
        return 0;
    switch (function.m_returnType) {
        case TYPE_VOID:
            kVoidCallers[count](address, arguments);
            return 0;
        case TYPE_INT:
        case TYPE_STRING:
        case TYPE_BOOL:
            return kIntCallers[count](address, arguments);
        case TYPE_FLOAT: {
            const float result = kFloatCallers[count](address, arguments);
            std::uint32_t bits;
            std::memcpy(&bits, &result, 4);
            return bits;
        }
        default:
            usernotice::ErrorBox("CCallDLL::DynaCall() Couldn't receive result object type [%d]",
                                 static_cast<int>(function.m_returnType));
            return 0;
    }
}

}  // namespace kolm3vm
