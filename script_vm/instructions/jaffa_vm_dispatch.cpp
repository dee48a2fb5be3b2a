// The run loops and the dispatcher: the hottest code of the machine. One
// function fetches and carries out instructions while the machine runs; it
// keeps the instruction pointer and the operand-stack top in locals and
// dispatches by computed goto, one indirect jump at the end of each step.
//
// The simple instructions are carried out here. The common instructions of
// the handler table have a fast path here that carries out the plain case
// and leaves every other case (a missing page, a slot outside its page, a
// full or empty stack) to the handler, which then reports exactly as it
// always does. Everything else goes through the handler table. Before any
// call out of the loop the locals are stored back into the machine, and
// after it they are read again and the run state is tested: only code
// outside the loop changes the state.
//
// Steps: while running, each code offset has a step kind, worked out from
// the code bytes the first time the offset runs and kept in a table beside
// the code (zero until then). Most kinds are one instruction; a few join an
// instruction with the ones after it as compiled code pairs them (a page
// number and a slot pushed; a value pushed and an arithmetic instruction; a
// local, a constant or another local and an arithmetic instruction; an
// assignment statement and the POP of its value; a loop's increment, its
// jump back and the test there; a string append statement; a whole statement
// storing a local combined with a constant into a local), and carry them out
// in one step, or the first alone through its own label when the plain case
// does not hold.
// A join never changes what the instructions do, page numbers and serials
// included; it only saves dispatches and temporary pages. Stepping one
// instruction at a time uses no joins; a traced run uses only the statement
// on a local, and only where the debugger's callback would be called inside
// it for nothing.
//
// Calls and returns of functions whose locals are all plain values are made
// here too (EnterPlainCall, ReturnFromPlainCall), with the same page, page
// number and stacks the handlers would give; anything else is theirs. While
// the call profiler runs, they take kinds of their own that also enter and
// leave the function's record, as the handlers do: the step kinds are worked
// out again when it starts and stops, so that a call costs the loop nothing
// for the profiler while it is off.

#include <array>
#include <cmath>
#include <cstring>

#include "script_vm/instructions/arithmetic_instructions.h"
#include "script_vm/instructions/call_instructions.h"
#include "script_vm/instructions/instruction_table.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/instructions/string_instructions.h"
#include "script_vm/instructions/variable_instructions.h"

namespace kolm3vm {

namespace {

inline float AsFloat(std::int32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline std::int32_t AsBits(float value) {
    std::int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline std::int32_t Wrap(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
inline std::uint32_t U(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

inline std::int32_t FloatToInt(float value) {
    // Truncation toward zero; out of range or not a number gives the minimum.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Operand i of the instruction whose operands start at ip.
inline std::int32_t Operand(const std::uint8_t* ip, int i) {
    std::int32_t value;
    std::memcpy(&value, ip + 4 * i, 4);
    return value;
}

// Whether a page exists and holds the slot.
inline bool Holds(const CPage* page, std::int32_t slot) {
    return page && page->HasSlot(slot);
}
// A slot of a page that holds it, read, or written (forgetting any text length).
inline std::int32_t Read(const CPage* page, std::int32_t slot) {
    return page->Slots()[slot];
}
inline std::int32_t& Cell(CPage* page, std::int32_t slot) {
    return page->Slots()[slot];
}

// The labels of the dispatch table, in order: the instructions carried out
// here, then the joined steps.
// clang-format off
#define VM_INLINE_OPS(X)                                                                              \
    X(PUSH) X(POP) X(REF) X(PUSHGLOBALPAGE) X(PUSHLOCALPAGE) X(PUSHSTRUCTPAGE) X(F_PUSH)              \
    X(DUP) X(DUP2) X(DUP_U2) X(DUP_X2) X(SWAP)                                                        \
    X(INV) X(NOT) X(COMPL) X(ITOB) X(ADD) X(SUB) X(MUL) X(DIV) X(MOD) X(AND) X(OR) X(XOR)             \
    X(LSHIFT) X(RSHIFT) X(LT) X(GT) X(LTE) X(GTE) X(NE) X(EQ)                                         \
    X(FTOI) X(ITOF) X(F_INV) X(F_ADD) X(F_SUB) X(F_MUL) X(F_DIV)                                      \
    X(F_LT) X(F_GT) X(F_LTE) X(F_GTE) X(F_NE) X(F_EQ) X(R_EQ) X(R_NE)                                 \
    X(ASSIGN) X(PLUSA) X(MINUSA) X(MULA) X(DIVA) X(MODA) X(ANDA) X(ORA) X(XORA) X(LSHIFTA)           \
    X(RSHIFTA) X(F_ASSIGN) X(F_PLUSA) X(F_MINUSA) X(F_MULA) X(F_DIVA) X(INC) X(DEC)                   \
    X(SH_GLOBALREF) X(SH_LOCALREF) X(SH_STRUCTREF) X(SH_LOCALREFREF) X(SH_LOCALINC) X(SH_LOCALDEC)   \
    X(SH_LOCALASSIGN) X(SH_MEM_ASSIGN_IMM) X(SH_GLOBAL_ASSIGN_IMM) X(SH_MEM_GT_IMM)                   \
    X(SH_LOCAL_MINUSA_IMM) X(JUMP) X(IFZ) X(IFNZ)                                                     \
    X(SH_IF_LOC_LT_IMM) X(SH_IF_LOC_GE_IMM) X(SH_IF_LOC_GT_IMM) X(SH_IF_LOC_NE_IMM)                   \
    X(SH_IF_MEM_GT_IMM) X(SH_IF_MEM_NE_IMM) X(SH_IF_MEM_EQ_IMM) X(SH_IF_MEM_NE_LOC) X(SH_IF_MEM_Z)    \
    X(CALLFUNC) X(RETURN)

// An instruction that leaves one cell, and the POP after it.
#define VM_POPPED_OPS(X)                                                                              \
    X(ASSIGN) X(PLUSA) X(MINUSA) X(MULA) X(DIVA) X(MODA) X(ANDA) X(ORA) X(XORA) X(LSHIFTA) X(RSHIFTA) \
    X(F_ASSIGN) X(F_PLUSA) X(F_MINUSA) X(F_MULA) X(F_DIVA)

// PUSH and an integer instruction after it that takes two cells and leaves one.
#define VM_PUSHED_OPS(X)                                                                              \
    X(ADD) X(SUB) X(MUL) X(DIV) X(MOD) X(AND) X(OR) X(XOR) X(LSHIFT) X(RSHIFT)                        \
    X(LT) X(GT) X(LTE) X(GTE) X(NE) X(EQ)
// clang-format on

// What the integer instructions of VM_PUSHED_OPS leave for x and y, and what
// the instructions of VM_POPPED_OPS store for the variable's value x and the
// operand y.
// clang-format off
#define VM_PUSHED_EXPRS(X)                                                                             \
    X(ADD, Wrap(U(x) + U(y))) X(SUB, Wrap(U(x) - U(y))) X(MUL, Wrap(U(x) * U(y)))                     \
    X(DIV, arith::Divide(x, y)) X(MOD, arith::Modulo(x, y)) X(AND, x & y) X(OR, x | y) X(XOR, x ^ y)  \
    X(LSHIFT, Wrap(U(x) << (U(y) & 31))) X(RSHIFT, x >> (U(y) & 31))                                  \
    X(LT, x < y) X(GT, x > y) X(LTE, x <= y) X(GTE, x >= y) X(NE, x != y) X(EQ, x == y)
#define VM_COMPOUND_EXPRS(X)                                                                           \
    X(PLUSA, Wrap(U(x) + U(y))) X(MINUSA, Wrap(U(x) - U(y))) X(MULA, Wrap(U(x) * U(y)))               \
    X(DIVA, arith::Divide(x, y)) X(MODA, arith::Modulo(x, y)) X(ANDA, x & y) X(ORA, x | y)            \
    X(XORA, x ^ y) X(LSHIFTA, Wrap(U(x) << (U(y) & 31))) X(RSHIFTA, x >> (U(y) & 31))                 \
    X(F_ASSIGN, ((void)x, y)) X(F_PLUSA, AsBits(AsFloat(x) + AsFloat(y)))                             \
    X(F_MINUSA, AsBits(AsFloat(x) - AsFloat(y))) X(F_MULA, AsBits(AsFloat(x) * AsFloat(y)))           \
    X(F_DIVA, AsBits(arith::DivideFloat(AsFloat(x), AsFloat(y))))
// clang-format on

// The instructions of a statement on a local (STEP_LOCAL_STATEMENT_*).
constexpr int kStatementInstructions = 7;

// The integer instructions of VM_PUSHED_OPS by opcode (no other reaches it).
inline std::int32_t PushedOp(unsigned opcode, std::int32_t x, std::int32_t y) {
    switch (opcode) {
#define VM_CASE(NAME, EXPR) \
    case OP_##NAME:         \
        return (EXPR);
        VM_PUSHED_EXPRS(VM_CASE)
#undef VM_CASE
        default:
            __builtin_unreachable();
    }
}

// The tests a loop's increment jumps back to: SH_IF_LOC_<NAME>_IMM.
#define VM_LOOP_TESTS(X) X(LT) X(GE) X(GT) X(NE)

// Kind 0 is "not worked out yet", 1 the handler table, 2 the undefined-opcode
// report; then the instructions above, then the joined steps.
// clang-format off
enum StepKind : std::uint8_t {
    STEP_UNKNOWN,
    STEP_HANDLER,
    STEP_UNDEFINED,
#define VM_KIND(NAME) STEP_##NAME,
    VM_INLINE_OPS(VM_KIND)
#undef VM_KIND
#define VM_KIND(NAME) STEP_##NAME##_POP,
    VM_POPPED_OPS(VM_KIND)
#undef VM_KIND
#define VM_KIND(NAME) STEP_PUSH_##NAME,
    VM_PUSHED_OPS(VM_KIND)
#undef VM_KIND
#define VM_KIND(NAME) STEP_LOCAL_##NAME,
    VM_PUSHED_OPS(VM_KIND)
#undef VM_KIND
#define VM_KIND(NAME) STEP_LOCALS_##NAME,
    VM_PUSHED_OPS(VM_KIND)
#undef VM_KIND
#define VM_KIND(NAME) STEP_SH_LOCALINC_LOOP_##NAME,
    VM_LOOP_TESTS(VM_KIND)
#undef VM_KIND
#define VM_KIND(NAME) STEP_LOCAL_STATEMENT_##NAME,
    VM_POPPED_OPS(VM_KIND)
#undef VM_KIND
    STEP_PUSHLOCALPAGE_PUSH,
    STEP_PUSHGLOBALPAGE_PUSH,
    STEP_PUSHSTRUCTPAGE_PUSH,
    STEP_SH_LOCALINC_JUMP,
    STEP_SH_LOCALDEC_JUMP,
    STEP_S_PLUSA2_POP,
    STEP_S_PUSH_S_PLUSA2_POP,
    STEP_CALLFUNC_PROFILED,
    STEP_RETURN_PROFILED,
    STEP_KIND_COUNT
};
// clang-format on
static_assert(STEP_KIND_COUNT <= 256);

// The single-instruction kind of each 16-bit code, so that a fetch needs no
// range test.
struct OpcodeKinds {
    std::uint8_t kind[65536];
};

constexpr OpcodeKinds BuildOpcodeKinds() {
    OpcodeKinds table{};
    for (unsigned code = 0; code < 65536; ++code)
        table.kind[code] = code < kOpcodeCount ? STEP_HANDLER : STEP_UNDEFINED;
#define VM_KIND(NAME) table.kind[OP_##NAME] = STEP_##NAME;
    VM_INLINE_OPS(VM_KIND)
#undef VM_KIND
    return table;
}

constexpr OpcodeKinds kOpcodeKinds = BuildOpcodeKinds();

inline unsigned CodeAt(const std::uint8_t* at) {
    return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8;
}

// The step kind at a code offset (inside the code or its padding): the
// instruction there, joined with the next one when the pair lies wholly
// inside the code and is one of the pairs above.
StepKind ClassifyStep(const std::uint8_t* code, std::uint32_t codeSize, std::uint32_t offset,
                      bool profiling) {
    const unsigned first = CodeAt(code + offset);
    // While the call profiler runs, calls and returns enter and leave the
    // functions' records (no join holds either of them).
    if (profiling && first == OP_CALLFUNC)
        return STEP_CALLFUNC_PROFILED;
    if (profiling && first == OP_RETURN)
        return STEP_RETURN_PROFILED;
    const auto single = static_cast<StepKind>(kOpcodeKinds.kind[first]);
    if (first >= kOpcodeCount)
        return single;
    const std::uint64_t next = offset + 2 + 4 * static_cast<std::uint64_t>(kOpcodeTable[first].operands);
    if (next + 2 > codeSize)
        return single;
    const unsigned second = CodeAt(code + next);
    const bool secondFits = next + GetInstructionLength(second) <= codeSize;
    if (!secondFits)
        return single;
    switch (first) {
        case OP_PUSHLOCALPAGE: {
            if (second != OP_PUSH)
                return single;
            // A statement on a local: PUSHLOCALPAGE, PUSH slot, SH_LOCALREF slot,
            // PUSH n, an integer instruction, an assignment, POP.
            const std::uint64_t third = next + 6;
            if (third + 18 > codeSize || CodeAt(code + third) != OP_SH_LOCALREF ||
                CodeAt(code + third + 6) != OP_PUSH || CodeAt(code + third + 16) != OP_POP) {
                return STEP_PUSHLOCALPAGE_PUSH;
            }
            switch (CodeAt(code + third + 12)) {
#define VM_CASE(NAME, EXPR) case OP_##NAME:
                VM_PUSHED_EXPRS(VM_CASE)
#undef VM_CASE
                break;
                default:
                    return STEP_PUSHLOCALPAGE_PUSH;
            }
            switch (CodeAt(code + third + 14)) {
#define VM_KIND(NAME) \
    case OP_##NAME:   \
        return STEP_LOCAL_STATEMENT_##NAME;
                VM_POPPED_OPS(VM_KIND)
#undef VM_KIND
                default:
                    return STEP_PUSHLOCALPAGE_PUSH;
            }
        }
        case OP_PUSHGLOBALPAGE:
            return second == OP_PUSH ? STEP_PUSHGLOBALPAGE_PUSH : single;
        case OP_PUSHSTRUCTPAGE:
            return second == OP_PUSH ? STEP_PUSHSTRUCTPAGE_PUSH : single;
        case OP_SH_LOCALINC: {
            if (second != OP_JUMP)
                return single;
            // A loop's increment: the test it jumps back to joins it too.
            std::int32_t target = 0;
            std::memcpy(&target, code + next + 2, 4);
            const auto at = static_cast<std::uint32_t>(target);
            if (at >= codeSize || static_cast<std::uint64_t>(at) + 14 > codeSize)
                return STEP_SH_LOCALINC_JUMP;
            switch (CodeAt(code + at)) {
#define VM_KIND(NAME)               \
    case OP_SH_IF_LOC_##NAME##_IMM: \
        return STEP_SH_LOCALINC_LOOP_##NAME;
                VM_LOOP_TESTS(VM_KIND)
#undef VM_KIND
                default:
                    return STEP_SH_LOCALINC_JUMP;
            }
        }
        case OP_SH_LOCALREF: {
            // A local, a constant or another local, and an integer operation on them.
            const std::uint64_t third = next + 6;
            if ((second != OP_PUSH && second != OP_SH_LOCALREF) || third + 2 > codeSize)
                return single;
            if (second == OP_SH_LOCALREF) {
                switch (CodeAt(code + third)) {
#define VM_KIND(NAME) \
    case OP_##NAME:   \
        return STEP_LOCALS_##NAME;
                    VM_PUSHED_OPS(VM_KIND)
#undef VM_KIND
                    default:
                        return single;
                }
            }
            switch (CodeAt(code + third)) {
#define VM_KIND(NAME) \
    case OP_##NAME:   \
        return STEP_LOCAL_##NAME;
                VM_PUSHED_OPS(VM_KIND)
#undef VM_KIND
                default:
                    return single;
            }
        }
        case OP_SH_LOCALDEC:
            return second == OP_JUMP ? STEP_SH_LOCALDEC_JUMP : single;
        case OP_S_PLUSA2:
            return second == OP_S_POP ? STEP_S_PLUSA2_POP : single;
        case OP_S_PUSH: {
            // S_PUSH, S_PLUSA2, S_POP: a constant appended by a statement.
            const std::uint64_t third = next + 2;
            if (second != OP_S_PLUSA2 || third + 2 > codeSize || CodeAt(code + third) != OP_S_POP)
                return single;
            return STEP_S_PUSH_S_PLUSA2_POP;
        }
        case OP_PUSH:
            switch (second) {
#define VM_KIND(NAME) \
    case OP_##NAME:   \
        return STEP_PUSH_##NAME;
                VM_PUSHED_OPS(VM_KIND)
#undef VM_KIND
                default:
                    return single;
            }
#define VM_KIND(NAME) \
    case OP_##NAME:   \
        return second == OP_POP ? STEP_##NAME##_POP : single;
            VM_POPPED_OPS(VM_KIND)
#undef VM_KIND
        default:
            return single;
    }
}

}  // namespace

template <int Mode>
void CJaffaVM::Interpret() {
    if constexpr (Mode == kInterpretRunning) {
        if (m_runState != RUN_STATE_RUNNING)
            return;
    } else if constexpr (Mode == kInterpretNested) {
        if (!m_runFlag || m_runState == RUN_STATE_STOPPED)
            return;
    }
#define VM_LABEL(NAME) &&op_##NAME,
#define VM_POPPED_LABEL(NAME) &&op_##NAME##_POP,
#define VM_PUSHED_LABEL(NAME) &&op_PUSH_##NAME,
#define VM_LOCAL_LABEL(NAME) &&op_LOCAL_##NAME,
#define VM_LOCALS_LABEL(NAME) &&op_LOCALS_##NAME,
#define VM_LOOP_LABEL(NAME) &&op_SH_LOCALINC_LOOP_##NAME,
#define VM_STATEMENT_LABEL(NAME) &&op_LOCAL_STATEMENT_##NAME,
    // In the order of StepKind.
    // clang-format off
    static const void* const kLabels[] = {
        &&op_DECODE, &&op_HANDLER, &&op_UNDEFINED,
        VM_INLINE_OPS(VM_LABEL)
        VM_POPPED_OPS(VM_POPPED_LABEL)
        VM_PUSHED_OPS(VM_PUSHED_LABEL)
        VM_PUSHED_OPS(VM_LOCAL_LABEL)
        VM_PUSHED_OPS(VM_LOCALS_LABEL)
        VM_LOOP_TESTS(VM_LOOP_LABEL)
        VM_POPPED_OPS(VM_STATEMENT_LABEL)
        &&op_PUSHLOCALPAGE_PUSH, &&op_PUSHGLOBALPAGE_PUSH, &&op_PUSHSTRUCTPAGE_PUSH,
        &&op_SH_LOCALINC_JUMP, &&op_SH_LOCALDEC_JUMP,
        &&op_S_PLUSA2_POP, &&op_S_PUSH_S_PLUSA2_POP,
        &&op_CALLFUNC_PROFILED, &&op_RETURN_PROFILED};
    // clang-format on
#undef VM_LABEL
#undef VM_POPPED_LABEL
#undef VM_PUSHED_LABEL
#undef VM_LOCAL_LABEL
#undef VM_LOCALS_LABEL
#undef VM_LOOP_LABEL
#undef VM_STATEMENT_LABEL
    static_assert(sizeof kLabels / sizeof kLabels[0] == STEP_KIND_COUNT);

    const std::uint8_t* ip = m_ip;
    std::int32_t* sp = m_stack.GetTop();
    std::int32_t* const base = m_stack.GetBase();
    std::int32_t* const end = m_stack.GetEnd();
    const std::uint8_t* codeBase = m_codeBase;
    std::uint32_t codeSize = m_codeSize;
    // The step kind of the instruction at ip lies at ip + stepBias.
    std::uintptr_t stepBias =
        reinterpret_cast<std::uintptr_t>(m_steps.get()) - reinterpret_cast<std::uintptr_t>(codeBase);

// Stores the locals into the machine before code outside the loop runs.
#define VM_SYNC()           \
    do {                    \
        m_ip = ip;          \
        m_stack.SetTop(sp); \
    } while (0)
// The step at ip: its kind from the table (one instruction each while
// stepping one at a time), and ip past the opcode of its first instruction.
#define VM_DISPATCH()                                                                                        \
    do {                                                                                                     \
        std::uint8_t kind_;                                                                                  \
        if constexpr (Mode == kInterpretOne || Mode == kInterpretTraced)                                     \
            kind_ = kOpcodeKinds.kind[CodeAt(ip)];                                                           \
        else                                                                                                 \
            kind_ = *reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(ip) + stepBias); \
        ip += 2;                                                                                             \
        goto* kLabels[kind_];                                                                                \
    } while (0)
// The opcode of the instruction whose operands start at ip.
#define VM_OPCODE() CodeAt(ip - 2)
// After each instruction of a traced run: the debugger's callback with the
// next instruction's offset (unless the callback filters that offset out),
// then on unless a pause, a single step or the end of the script stops the
// run; the message pump's turn is taken here too. Each instruction has its
// own copy of the common case, so that the jump to the next one is predicted
// per instruction, as in an untraced run: no callback and no single step.
// The run's flags need no test then: only the callback, the message pump and
// code outside the loop change them, and each of those is followed by the
// full step (traced) or tests them itself (traced_turn).
#define VM_TRACED_NEXT()                                                                            \
    do {                                                                                            \
        if (m_traceHolder.Wants(static_cast<std::uint32_t>(ip - codeBase))) [[unlikely]]            \
            goto traced_call;                                                                       \
        if (m_singleStep) [[unlikely]]                                                              \
            goto traced_tests;                                                                      \
        if (++m_traceCounter >= kTracePumpInterval) [[unlikely]] {                                  \
            VM_SYNC();                                                                              \
            goto traced_turn;                                                                       \
        }                                                                                           \
        VM_DISPATCH();                                                                              \
    } while (0)
// The end of a step that called nothing: on to the next one.
#define VM_NEXT()                                        \
    do {                                                 \
        if constexpr (Mode == kInterpretOne) {           \
            goto leave;                                  \
        } else if constexpr (Mode == kInterpretTraced) { \
            VM_TRACED_NEXT();                            \
        } else {                                         \
            VM_DISPATCH();                               \
        }                                                \
    } while (0)
// Runs code outside the loop (an error report, a handler), then reads the
// locals again and tests the run state.
#define VM_CALL_OUT(STATEMENT) \
    do {                       \
        VM_SYNC();             \
        STATEMENT;             \
        goto resume;           \
    } while (0)
// The general case of an instruction with a fast path: its handler, from the
// start of its operands.
#define VM_HANDLER() goto op_HANDLER

    VM_DISPATCH();

resume:
    ip = m_ip;
    sp = m_stack.GetTop();
    codeBase = m_codeBase;
    codeSize = m_codeSize;
    stepBias = reinterpret_cast<std::uintptr_t>(m_steps.get()) - reinterpret_cast<std::uintptr_t>(codeBase);
    if constexpr (Mode == kInterpretOne) {
        goto leave;
    } else if constexpr (Mode == kInterpretTraced) {
        goto traced;
    } else if constexpr (Mode == kInterpretRunning) {
        if (m_runState != RUN_STATE_RUNNING)
            goto leave;
    } else {
        if (!m_runFlag || m_runState == RUN_STATE_STOPPED)
            goto leave;
    }
    VM_DISPATCH();

    // Each mode reaches only some of the labels below.
    // The full step after an instruction: the callback when it wants the
    // offset, then the tests.
traced:
    __attribute__((unused));
    if constexpr (Mode == kInterpretTraced) {
        if (!m_traceHolder.Wants(static_cast<std::uint32_t>(ip - codeBase)))
            goto traced_tests;
    }
traced_call:
    __attribute__((unused));
    if constexpr (Mode == kInterpretTraced) {
        VM_SYNC();
        m_traceHolder.GetCallback()->Trace(static_cast<std::int32_t>(ip - codeBase));
    }
traced_tests:
    __attribute__((unused));
    if constexpr (Mode == kInterpretTraced) {
        VM_SYNC();
        if (m_singleStep)
            m_debuggerRunning = false;
        if (++m_traceCounter >= kTracePumpInterval || !m_debuggerRunning || !m_runFlag ||
            m_runState != RUN_STATE_HALTED) [[unlikely]] {
            goto traced_turn;
        }
        VM_DISPATCH();
    }

traced_turn:
    __attribute__((unused));
    if constexpr (Mode == kInterpretTraced) {
        // A stop goes back to the debug loop; the message pump's turn, taken
        // as the debug loop takes it, stays in this one.
        if (m_traceCounter < kTracePumpInterval || !m_debuggerRunning || !m_runFlag ||
            m_runState != RUN_STATE_HALTED) {
            return;
        }
        m_traceCounter = 0;
        if (!m_winMsg || !m_winMsg->PumpMessages()) {
            m_runState = RUN_STATE_STOPPED;
            return;
        }
        // A pause asked for during the pump holds before the next instruction.
        if (!m_debuggerRunning || !m_runFlag || m_runState != RUN_STATE_HALTED)
            return;
        ip = m_ip;
        sp = m_stack.GetTop();
        codeBase = m_codeBase;
        codeSize = m_codeSize;
        stepBias = reinterpret_cast<std::uintptr_t>(m_steps.get()) - reinterpret_cast<std::uintptr_t>(codeBase);
        VM_DISPATCH();
    }

leave:
    __attribute__((unused));
    VM_SYNC();
    return;

op_DECODE : {
    // The first run of this offset: its kind, kept for the next time.
    ip -= 2;
    const auto offset = static_cast<std::uint32_t>(ip - codeBase);
    m_steps.get()[offset] = ClassifyStep(codeBase, codeSize, offset, m_profilerActive);
    VM_DISPATCH();
}

op_HANDLER:
    VM_CALL_OUT(kInstructionHandlers[VM_OPCODE()](*this));

op_UNDEFINED:
    VM_CALL_OUT(ReportUndefinedOpcode(VM_OPCODE()));

    // ------------------------------------------------------------ stack

#define VM_PUSH_VALUE(NAME, VALUE)            \
    do {                                      \
        const std::int32_t value_ = (VALUE);  \
        if (sp == end) [[unlikely]]           \
            VM_CALL_OUT(StackOverflow(NAME)); \
        *sp++ = value_;                       \
        VM_NEXT();                            \
    } while (0)
// A page number and the PUSH after it: a variable's (page, slot), in one step.
#define VM_PAGE_AND_SLOT(SINGLE, VALUE) \
    do {                                \
        if (end - sp < 2) [[unlikely]]  \
            goto SINGLE;                \
        sp[0] = (VALUE);                \
        sp[1] = Operand(ip + 2, 0);     \
        sp += 2;                        \
        ip += 6;                        \
        VM_NEXT();                      \
    } while (0)

op_PUSH : {
    const std::int32_t value = Operand(ip, 0);
    ip += 4;
    VM_PUSH_VALUE("PUSH", value);
}
op_F_PUSH : {
    const std::int32_t value = Operand(ip, 0);
    ip += 4;
    VM_PUSH_VALUE("F_PUSH", value);
}
op_PUSHGLOBALPAGE:
    VM_PUSH_VALUE("PUSHGLOBALPAGE", m_globalPageNumber);
op_PUSHLOCALPAGE:
    if constexpr (Mode == kInterpretTraced) {
        // A traced run takes a statement on a local in one step when the
        // debugger's callback wants none of the offsets inside it and the
        // message pump's turn falls after it: nothing outside the loop runs
        // between its instructions then.
        const auto offset = static_cast<std::uint32_t>(ip - 2 - codeBase);
        std::uint8_t& kind = m_steps.get()[offset];
        if (kind == STEP_UNKNOWN)
            kind = ClassifyStep(codeBase, codeSize, offset, m_profilerActive);
        if (kind >= STEP_LOCAL_STATEMENT_ASSIGN && kind <= STEP_LOCAL_STATEMENT_F_DIVA && !m_singleStep &&
            m_traceCounter + kStatementInstructions - 1 < kTracePumpInterval &&
            !m_traceHolder.Wants(offset + 2) && !m_traceHolder.Wants(offset + 8) &&
            !m_traceHolder.Wants(offset + 14) && !m_traceHolder.Wants(offset + 20) &&
            !m_traceHolder.Wants(offset + 22) && !m_traceHolder.Wants(offset + 24)) {
            m_traceCounter += kStatementInstructions - 1;
            goto* kLabels[kind];
        }
    }
op_PUSHLOCALPAGE_ALONE:
    __attribute__((unused));
    {
        std::int32_t top = -1;
        m_localPageStack.Top(top);
        VM_PUSH_VALUE("PUSHLOCALPAGE", top);
    }
op_PUSHSTRUCTPAGE : {
    // Outside a method there is no struct page: -1.
    std::int32_t top = -1;
    m_structPageStack.Top(top);
    VM_PUSH_VALUE("PUSHSTRUCTPAGE", top);
}
op_PUSHGLOBALPAGE_PUSH:
    VM_PAGE_AND_SLOT(op_PUSHGLOBALPAGE, m_globalPageNumber);
op_PUSHLOCALPAGE_PUSH : {
    std::int32_t top = -1;
    m_localPageStack.Top(top);
    VM_PAGE_AND_SLOT(op_PUSHLOCALPAGE, top);
}
op_PUSHSTRUCTPAGE_PUSH : {
    std::int32_t top = -1;
    m_structPageStack.Top(top);
    VM_PAGE_AND_SLOT(op_PUSHSTRUCTPAGE, top);
}
op_POP:
    if (sp == base) [[unlikely]]
        VM_CALL_OUT(StackUnderflow("POP"));
    --sp;
    VM_NEXT();

op_DUP:
    if (sp == base) [[unlikely]]
        VM_CALL_OUT(StackUnderflow("DUP"));
    VM_PUSH_VALUE("DUP", sp[-1]);
op_DUP2:
    if (sp - base < 2) [[unlikely]]
        VM_CALL_OUT(StackUnderflow("DUP2"));
    if (end - sp < 2) [[unlikely]]
        VM_CALL_OUT(StackOverflow("DUP2"));
    sp[0] = sp[-2];
    sp[1] = sp[-1];
    sp += 2;
    VM_NEXT();
op_DUP_U2:
    if (sp - base < 2) [[unlikely]]
        VM_CALL_OUT(StackUnderflow("DUP_U2"));
    VM_PUSH_VALUE("DUP_U2", sp[-2]);
op_SWAP:
    if (sp - base < 2) [[unlikely]]
        VM_CALL_OUT(StackUnderflow("SWAP"));
    std::swap(sp[-2], sp[-1]);
    VM_NEXT();
op_DUP_X2:
    // c, b, a -> a, c, b, a
    if (sp - base < 3 || sp == end) [[unlikely]]
        VM_HANDLER();
    sp[0] = sp[-1];
    sp[-1] = sp[-2];
    sp[-2] = sp[-3];
    sp[-3] = sp[0];
    ++sp;
    VM_NEXT();

    // ------------------------------------------------------------ arithmetic

#define VM_UNARY(NAME, EXPR)                    \
    op_##NAME : {                               \
        if (sp == base) [[unlikely]]            \
            VM_CALL_OUT(StackUnderflow(#NAME)); \
        const std::int32_t x = sp[-1];          \
        sp[-1] = (EXPR);                        \
        VM_NEXT();                              \
    }
#define VM_BINARY(NAME, EXPR)                   \
    op_##NAME : {                               \
        if (sp - base < 2) [[unlikely]]         \
            VM_CALL_OUT(StackUnderflow(#NAME)); \
        const std::int32_t x = sp[-2];          \
        const std::int32_t y = sp[-1];          \
        --sp;                                   \
        sp[-1] = (EXPR);                        \
        VM_NEXT();                              \
    }
// The same for the instructions whose handler reports their errors.
#define VM_BINARY_HANDLED(NAME, EXPR)   \
    op_##NAME : {                       \
        if (sp - base < 2) [[unlikely]] \
            VM_HANDLER();               \
        const std::int32_t x = sp[-2];  \
        const std::int32_t y = sp[-1];  \
        --sp;                           \
        sp[-1] = (EXPR);                \
        VM_NEXT();                      \
    }

    VM_UNARY(INV, Wrap(0u - U(x)))
    VM_UNARY(NOT, x == 0)
    VM_UNARY(COMPL, ~x)
    VM_UNARY(ITOB, x != 0)
    VM_BINARY(ADD, Wrap(U(x) + U(y)))
    VM_BINARY(SUB, Wrap(U(x) - U(y)))
    VM_BINARY(MUL, Wrap(U(x) * U(y)))
    VM_BINARY(AND, x & y)
    VM_BINARY(OR, x | y)
    VM_BINARY(XOR, x ^ y)
    VM_BINARY(LSHIFT, Wrap(U(x) << (U(y) & 31)))
    VM_BINARY(RSHIFT, x >> (U(y) & 31))
    VM_BINARY(LT, x < y)
    VM_BINARY(GT, x > y)
    VM_BINARY(LTE, x <= y)
    VM_BINARY(GTE, x >= y)
    VM_BINARY(NE, x != y)
    VM_BINARY(EQ, x == y)
    VM_UNARY(FTOI, FloatToInt(AsFloat(x)))
    VM_UNARY(ITOF, AsBits(static_cast<float>(x)))
    VM_UNARY(F_INV, Wrap(U(x) ^ 0x80000000u))
    VM_BINARY(F_ADD, AsBits(AsFloat(x) + AsFloat(y)))
    VM_BINARY(F_SUB, AsBits(AsFloat(x) - AsFloat(y)))
    VM_BINARY(F_MUL, AsBits(AsFloat(x) * AsFloat(y)))
    VM_BINARY_HANDLED(DIV, arith::Divide(x, y))
    VM_BINARY_HANDLED(MOD, arith::Modulo(x, y))
    VM_BINARY_HANDLED(F_DIV, AsBits(arith::DivideFloat(AsFloat(x), AsFloat(y))))
    VM_BINARY_HANDLED(F_LT, AsFloat(x) < AsFloat(y))
    VM_BINARY_HANDLED(F_GT, AsFloat(x) > AsFloat(y))
    VM_BINARY_HANDLED(F_LTE, AsFloat(x) <= AsFloat(y))
    VM_BINARY_HANDLED(F_GTE, AsFloat(x) >= AsFloat(y))
    VM_BINARY_HANDLED(F_NE, AsFloat(x) != AsFloat(y))
    VM_BINARY_HANDLED(F_EQ, AsFloat(x) == AsFloat(y))

// PUSH n and the instruction after it: x op n in place of x, in one step.
#define VM_PUSHED(NAME, EXPR)                     \
    op_PUSH_##NAME : {                            \
        if (sp == base || sp == end) [[unlikely]] \
            goto op_PUSH;                         \
        const std::int32_t x = sp[-1];            \
        const std::int32_t y = Operand(ip, 0);    \
        sp[-1] = (EXPR);                          \
        ip += 6;                                  \
        VM_NEXT();                                \
    }

    VM_PUSHED_EXPRS(VM_PUSHED)

// SH_LOCALREF, PUSH n and the instruction after them: local op n pushed, in one step.
#define VM_LOCAL_WITH(NAME, EXPR)                            \
    op_LOCAL_##NAME : {                                      \
        const std::int32_t slot = Operand(ip, 0);            \
        const CPage* page = m_current.m_local;               \
        if (!Holds(page, slot) || end - sp < 2) [[unlikely]] \
            goto op_SH_LOCALREF;                             \
        const std::int32_t x = Read(page, slot);             \
        const std::int32_t y = Operand(ip + 6, 0);           \
        *sp++ = (EXPR);                                      \
        ip += 12;                                            \
        VM_NEXT();                                           \
    }

    VM_PUSHED_EXPRS(VM_LOCAL_WITH)

// SH_LOCALREF twice and the instruction after them: first local op second
// local pushed, in one step.
#define VM_LOCALS_WITH(NAME, EXPR)                                                    \
    op_LOCALS_##NAME : {                                                              \
        const std::int32_t slot = Operand(ip, 0);                                     \
        const std::int32_t other = Operand(ip + 6, 0);                                \
        const CPage* page = m_current.m_local;                                        \
        if (!Holds(page, slot) || !page->HasSlot(other) || end - sp < 2) [[unlikely]] \
            goto op_SH_LOCALREF;                                                      \
        const std::int32_t x = Read(page, slot);                                      \
        const std::int32_t y = Read(page, other);                                     \
        *sp++ = (EXPR);                                                               \
        ip += 12;                                                                     \
        VM_NEXT();                                                                    \
    }

    VM_PUSHED_EXPRS(VM_LOCALS_WITH)

op_R_EQ:
    // Two references (page, slot) each.
    if (sp - base < 4) [[unlikely]]
        VM_HANDLER();
    sp -= 3;
    sp[-1] = sp[-1] == sp[1] && sp[0] == sp[2];
    VM_NEXT();
op_R_NE : {
    // Two references naming no page (-1) never differ, whatever their slots.
    if (sp - base < 4) [[unlikely]]
        VM_HANDLER();
    sp -= 3;
    const bool same = sp[-1] == sp[1] && (sp[-1] == -1 || sp[0] == sp[2]);
    sp[-1] = !same;
    VM_NEXT();
}

    // ------------------------------------------------------------ variables by (page, slot)

op_REF : {
    if (sp - base < 2) [[unlikely]]
        VM_HANDLER();
    const CPage* page = m_pages.GetPage(sp[-2]);
    const std::int32_t slot = sp[-1];
    if (!Holds(page, slot)) [[unlikely]]
        VM_HANDLER();
    --sp;
    sp[-1] = Read(page, slot);
    VM_NEXT();
}
// ASSIGN, and with DROPPED the POP after it: page, slot, value -> value.
#define VM_ASSIGN(LABEL, DROPPED)              \
    LABEL : {                                  \
        if (sp - base < 3) [[unlikely]]        \
            goto op_ASSIGN_ALONE;              \
        CPage* page = m_pages.GetPage(sp[-3]); \
        const std::int32_t slot = sp[-2];      \
        if (!Holds(page, slot)) [[unlikely]]   \
            goto op_ASSIGN_ALONE;              \
        const std::int32_t value = sp[-1];     \
        Cell(page, slot) = value;              \
        sp -= 2;                               \
        sp[-1] = value;                        \
        if (DROPPED) {                         \
            --sp;                              \
            ip += 2;                           \
        }                                      \
        VM_NEXT();                             \
    }

op_ASSIGN_ALONE:
    // Whatever the step, the assignment alone, by its handler.
    VM_CALL_OUT(ExecAssign(*this));
    VM_ASSIGN(op_ASSIGN, false)
    VM_ASSIGN(op_ASSIGN_POP, true)

// page, slot, operand -> the variable's new value; NAME_POP also takes the
// POP after it. The handler, which reports, takes the instruction alone.
#define VM_COMPOUND_STEP(LABEL, NAME, EXPR, DROPPED) \
    LABEL : {                                        \
        if (sp - base < 3) [[unlikely]]              \
            goto op_##NAME##_ALONE;                  \
        CPage* page = m_pages.GetPage(sp[-3]);       \
        const std::int32_t slot = sp[-2];            \
        if (!Holds(page, slot)) [[unlikely]]         \
            goto op_##NAME##_ALONE;                  \
        std::int32_t& cell = Cell(page, slot);       \
        const std::int32_t x = cell;                 \
        const std::int32_t y = sp[-1];               \
        const std::int32_t result = (EXPR);          \
        cell = result;                               \
        sp -= 2;                                     \
        sp[-1] = result;                             \
        if (DROPPED) {                               \
            --sp;                                    \
            ip += 2;                                 \
        }                                            \
        VM_NEXT();                                   \
    }
#define VM_COMPOUND(NAME, EXPR)                                              \
    op_##NAME##_ALONE : VM_CALL_OUT(kInstructionHandlers[OP_##NAME](*this)); \
    VM_COMPOUND_STEP(op_##NAME, NAME, EXPR, false)                           \
    VM_COMPOUND_STEP(op_##NAME##_POP, NAME, EXPR, true)

// page, slot -> nothing.
#define VM_STEP(NAME, DELTA)                   \
    op_##NAME : {                              \
        if (sp - base < 2) [[unlikely]]        \
            VM_HANDLER();                      \
        CPage* page = m_pages.GetPage(sp[-2]); \
        const std::int32_t slot = sp[-1];      \
        if (!Holds(page, slot)) [[unlikely]]   \
            VM_HANDLER();                      \
        std::int32_t& cell = Cell(page, slot); \
        cell = Wrap(U(cell) + (DELTA));        \
        sp -= 2;                               \
        VM_NEXT();                             \
    }

    VM_COMPOUND_EXPRS(VM_COMPOUND)

// PUSHLOCALPAGE, PUSH slot, SH_LOCALREF source, PUSH n, an integer
// instruction, the assignment NAME and its POP: local slot NAME (source op n),
// in one step. Anything unusual (a full stack, a slot outside the page) is
// the first two instructions' alone (the first's alone in a traced run).
#define VM_LOCAL_STATEMENT(NAME, EXPR)                                                              \
    op_LOCAL_STATEMENT_##NAME : {                                                                   \
        std::int32_t number = -1;                                                                   \
        m_localPageStack.Top(number);                                                               \
        CPage* page = m_pages.GetPage(number);                                                      \
        const std::int32_t slot = Operand(ip + 2, 0);                                               \
        const std::int32_t source = Operand(ip + 8, 0);                                             \
        const CPage* local = m_current.m_local;                                                     \
        if (end - sp < 4 || !Holds(page, slot) || !Holds(local, source)) [[unlikely]] {             \
            if constexpr (Mode == kInterpretTraced) {                                               \
                m_traceCounter -= kStatementInstructions - 1;                                       \
                goto op_PUSHLOCALPAGE_ALONE;                                                        \
            }                                                                                       \
            goto op_PUSHLOCALPAGE_PUSH;                                                             \
        }                                                                                           \
        const std::int32_t y = PushedOp(CodeAt(ip + 18), Read(local, source), Operand(ip + 14, 0)); \
        std::int32_t& cell = Cell(page, slot);                                                      \
        const std::int32_t x = cell;                                                                \
        cell = (EXPR);                                                                              \
        ip += 24;                                                                                   \
        VM_NEXT();                                                                                  \
    }

    VM_LOCAL_STATEMENT(ASSIGN, ((void)x, y))
    VM_COMPOUND_EXPRS(VM_LOCAL_STATEMENT)
    VM_STEP(INC, 1u)
    VM_STEP(DEC, 0xFFFFFFFFu)

    // ------------------------------------------------------------ fused slot instructions

#define VM_PUSH_SLOT(NAME, PAGE)                          \
    op_##NAME : {                                         \
        const std::int32_t slot = Operand(ip, 0);         \
        const CPage* page = (PAGE);                       \
        if (!Holds(page, slot) || sp == end) [[unlikely]] \
            VM_HANDLER();                                 \
        ip += 4;                                          \
        *sp++ = Read(page, slot);                         \
        VM_NEXT();                                        \
    }

    VM_PUSH_SLOT(SH_GLOBALREF, m_current.m_global)
    VM_PUSH_SLOT(SH_LOCALREF, m_current.m_local)
    VM_PUSH_SLOT(SH_STRUCTREF, m_current.m_struct)

op_SH_LOCALREFREF : {
    // A reference variable: the local slots slot and slot + 1.
    const std::int32_t slot = Operand(ip, 0);
    const CPage* page = m_current.m_local;
    // slot + 1 is only formed once slot is known to lie inside the page.
    if (!Holds(page, slot) || !page->HasSlot(slot + 1) || end - sp < 2) [[unlikely]]
        VM_HANDLER();
    ip += 4;
    sp[0] = Read(page, slot);
    sp[1] = Read(page, slot + 1);
    sp += 2;
    VM_NEXT();
}

// Instructions without a handler report a slot outside the page themselves.
#define VM_PAGE_OR_REPORT(PAGE, SLOT, NAME) \
    CPage* page = (PAGE);                   \
    if (!Holds(page, SLOT)) [[unlikely]]    \
        VM_CALL_OUT(SlotError(NAME, SLOT));

op_SH_LOCALINC : {
    const std::int32_t slot = Operand(ip, 0);
    ip += 4;
    VM_PAGE_OR_REPORT(m_current.m_local, slot, "SH_LOCALINC")
    std::int32_t& cell = Cell(page, slot);
    cell = Wrap(U(cell) + 1u);
    VM_NEXT();
}
op_SH_LOCALDEC : {
    const std::int32_t slot = Operand(ip, 0);
    ip += 4;
    VM_PAGE_OR_REPORT(m_current.m_local, slot, "SH_LOCALDEC")
    std::int32_t& cell = Cell(page, slot);
    cell = Wrap(U(cell) - 1u);
    VM_NEXT();
}
op_SH_LOCALASSIGN : {
    const std::int32_t slot = Operand(ip, 0);
    const std::int32_t value = Operand(ip, 1);
    ip += 8;
    VM_PAGE_OR_REPORT(m_current.m_local, slot, "SH_LOCALASSIGN")
    Cell(page, slot) = value;
    VM_NEXT();
}
op_SH_MEM_ASSIGN_IMM : {
    const std::int32_t slot = Operand(ip, 0);
    const std::int32_t value = Operand(ip, 1);
    ip += 8;
    VM_PAGE_OR_REPORT(m_current.m_struct, slot, "SH_MEM_ASSIGN_IMM")
    Cell(page, slot) = value;
    VM_NEXT();
}
op_SH_GLOBAL_ASSIGN_IMM : {
    const std::int32_t slot = Operand(ip, 0);
    const std::int32_t value = Operand(ip, 1);
    ip += 8;
    VM_PAGE_OR_REPORT(m_current.m_global, slot, "SH_GLOBAL_ASSIGN_IMM")
    Cell(page, slot) = value;
    VM_NEXT();
}
op_SH_MEM_GT_IMM : {
    const std::int32_t slot = Operand(ip, 0);
    const std::int32_t value = Operand(ip, 1);
    ip += 8;
    VM_PAGE_OR_REPORT(m_current.m_struct, slot, "SH_MEM_GT_IMM")
    VM_PUSH_VALUE("SH_MEM_GT_IMM", Read(page, slot) > value);
}
op_SH_LOCAL_MINUSA_IMM : {
    const std::int32_t slot = Operand(ip, 0);
    CPage* page = m_current.m_local;
    if (!Holds(page, slot)) [[unlikely]]
        VM_HANDLER();
    std::int32_t& cell = Cell(page, slot);
    cell = Wrap(U(cell) - U(Operand(ip, 1)));
    ip += 8;
    VM_NEXT();
}

// ------------------------------------------------------------ jumps

// To a code address: one compare; outside the code block the handler (or,
// for JUMP, JumpTo) reports it.
#define VM_JUMP_OR(ADDRESS, FAILURE)         \
    do {                                     \
        const std::int32_t to_ = (ADDRESS);  \
        if (U(to_) >= codeSize) [[unlikely]] \
            FAILURE;                         \
        ip = codeBase + to_;                 \
    } while (0)

op_JUMP : {
    const std::int32_t address = Operand(ip, 0);
    ip += 4;
    VM_JUMP_OR(address, VM_CALL_OUT(JumpTo(address)));
    VM_NEXT();
}
// SH_LOCALINC or SH_LOCALDEC and the JUMP after it, in one step.
#define VM_STEP_AND_JUMP(NAME, SINGLE, DELTA)              \
    op_##NAME##_JUMP : {                                   \
        const std::int32_t slot = Operand(ip, 0);          \
        CPage* page = m_current.m_local;                   \
        if (!Holds(page, slot)) [[unlikely]]               \
            goto SINGLE;                                   \
        std::int32_t& cell = Cell(page, slot);             \
        cell = Wrap(U(cell) + (DELTA));                    \
        const std::int32_t address = Operand(ip + 6, 0);   \
        ip += 10;                                          \
        VM_JUMP_OR(address, VM_CALL_OUT(JumpTo(address))); \
        VM_NEXT();                                         \
    }

    VM_STEP_AND_JUMP(SH_LOCALINC, op_SH_LOCALINC, 1u)
    VM_STEP_AND_JUMP(SH_LOCALDEC, op_SH_LOCALDEC, 0xFFFFFFFFu)

// SH_LOCALINC, JUMP, and the SH_IF_LOC_<NAME>_IMM the jump reaches: a loop's
// increment and test, in one step. Until the increment is made, anything
// unusual is SH_LOCALINC's alone; after it, the test's handler takes over at
// the test, as if the jump had been made.
#define VM_LOOP(NAME, OP)                                           \
    op_SH_LOCALINC_LOOP_##NAME : {                                  \
        const std::int32_t slot = Operand(ip, 0);                   \
        const std::int32_t test = Operand(ip + 6, 0);               \
        CPage* page = m_current.m_local;                            \
        if (!Holds(page, slot) || U(test) >= codeSize) [[unlikely]] \
            goto op_SH_LOCALINC;                                    \
        const std::uint8_t* at = codeBase + test + 2;               \
        const std::int32_t tested = Operand(at, 0);                 \
        if (!page->HasSlot(tested)) [[unlikely]]                    \
            goto op_SH_LOCALINC;                                    \
        std::int32_t& cell = Cell(page, slot);                      \
        cell = Wrap(U(cell) + 1u);                                  \
        if (Read(page, tested) OP Operand(at, 1)) {                 \
            ip = at;                                                \
            VM_JUMP_OR(Operand(at, 2), VM_HANDLER());               \
        } else {                                                    \
            ip = at + 12;                                           \
        }                                                           \
        VM_NEXT();                                                  \
    }

    VM_LOOP(LT, <)
    VM_LOOP(GE, >=)
    VM_LOOP(GT, >)
    VM_LOOP(NE, !=)

#define VM_IF(NAME, JUMPS)                            \
    op_##NAME : {                                     \
        if (sp == base) [[unlikely]]                  \
            VM_HANDLER();                             \
        if (JUMPS) {                                  \
            VM_JUMP_OR(Operand(ip, 0), VM_HANDLER()); \
        } else {                                      \
            ip += 4;                                  \
        }                                             \
        --sp;                                         \
        VM_NEXT();                                    \
    }

    VM_IF(IFZ, sp[-1] == 0)
    VM_IF(IFNZ, sp[-1] != 0)

// Operands slot, n, address: jumps when cond(variable, n).
#define VM_IF_IMMEDIATE(NAME, PAGE, OP)               \
    op_##NAME : {                                     \
        const std::int32_t slot = Operand(ip, 0);     \
        const CPage* page = (PAGE);                   \
        if (!Holds(page, slot)) [[unlikely]]          \
            VM_HANDLER();                             \
        if (Read(page, slot) OP Operand(ip, 1)) {     \
            VM_JUMP_OR(Operand(ip, 2), VM_HANDLER()); \
        } else {                                      \
            ip += 12;                                 \
        }                                             \
        VM_NEXT();                                    \
    }

    VM_IF_IMMEDIATE(SH_IF_LOC_LT_IMM, m_current.m_local, <)
    VM_IF_IMMEDIATE(SH_IF_LOC_GE_IMM, m_current.m_local, >=)
    VM_IF_IMMEDIATE(SH_IF_LOC_GT_IMM, m_current.m_local, >)
    VM_IF_IMMEDIATE(SH_IF_LOC_NE_IMM, m_current.m_local, !=)
    VM_IF_IMMEDIATE(SH_IF_MEM_GT_IMM, m_current.m_struct, >)
    VM_IF_IMMEDIATE(SH_IF_MEM_NE_IMM, m_current.m_struct, !=)
    VM_IF_IMMEDIATE(SH_IF_MEM_EQ_IMM, m_current.m_struct, ==)

op_SH_IF_MEM_NE_LOC : {
    // Operands member slot, local slot, address: jumps when they differ.
    const std::int32_t memberSlot = Operand(ip, 0);
    const std::int32_t localSlot = Operand(ip, 1);
    const CPage* member = m_current.m_struct;
    const CPage* local = m_current.m_local;
    if (!Holds(member, memberSlot) || !Holds(local, localSlot)) [[unlikely]]
        VM_HANDLER();
    if (Read(member, memberSlot) != Read(local, localSlot)) {
        VM_JUMP_OR(Operand(ip, 2), VM_HANDLER());
    } else {
        ip += 12;
    }
    VM_NEXT();
}
op_SH_IF_MEM_Z : {
    // Operands slot, address: jumps when the member is 0.
    const std::int32_t slot = Operand(ip, 0);
    const CPage* page = m_current.m_struct;
    if (!Holds(page, slot)) [[unlikely]]
        VM_HANDLER();
    if (Read(page, slot) == 0) {
        VM_JUMP_OR(Operand(ip, 1), VM_HANDLER());
    } else {
        ip += 8;
    }
    VM_NEXT();
}

    // ------------------------------------------------------------ calls and texts

op_CALLFUNC : {
    // Stepping one at a time takes no step kinds: the profiler is tested here.
    if constexpr (Mode == kInterpretOne || Mode == kInterpretTraced) {
        if (m_profilerActive)
            goto op_CALLFUNC_PROFILED;
    }
    const CallStep step = EnterPlainCall(ip, sp);
    if (!step.ip) [[unlikely]]
        VM_HANDLER();
    ip = step.ip;
    sp = step.sp;
    VM_NEXT();
}
op_CALLFUNC_PROFILED : {
    // The same call, entering the function's record as the handler does.
    const CallStep step = EnterPlainCall(ip, sp);
    if (!step.ip) [[unlikely]]
        VM_HANDLER();
    ip = step.ip;
    sp = step.sp;
    ProfileEnter(m_current.m_local->m_owner);
    VM_NEXT();
}
op_RETURN : {
    if constexpr (Mode == kInterpretOne || Mode == kInterpretTraced) {
        if (m_profilerActive)
            goto op_RETURN_PROFILED;
    }
    const std::uint8_t* to = ReturnFromPlainCall<false>();
    if (!to) [[unlikely]]
        VM_HANDLER();
    ip = to;
    // The end of a nested run: the run state is tested.
    if (!m_runFlag) [[unlikely]] {
        VM_SYNC();
        goto resume;
    }
    VM_NEXT();
}
op_RETURN_PROFILED : {
    // The same return, leaving the function's record as the handler does.
    const std::uint8_t* to = ReturnFromPlainCall<true>();
    if (!to) [[unlikely]]
        VM_HANDLER();
    ip = to;
    if (!m_runFlag) [[unlikely]] {
        VM_SYNC();
        goto resume;
    }
    VM_NEXT();
}

op_S_PLUSA2_POP:
    // A join whose result the next instruction drops: the copy it would
    // push is never made.
    VM_CALL_OUT(ExecStringPlusA2Dropped(*this));
op_S_PUSH_S_PLUSA2_POP:
    // A constant appended by a statement: no page for the constant either.
    VM_CALL_OUT(ExecStringPushAppendDropped(*this));

#undef VM_SYNC
#undef VM_DISPATCH
#undef VM_NEXT
#undef VM_TRACED_NEXT
#undef VM_CALL_OUT
#undef VM_HANDLER
#undef VM_PUSH_VALUE
#undef VM_PAGE_AND_SLOT
#undef VM_PUSHED
#undef VM_ASSIGN
#undef VM_COMPOUND_STEP
#undef VM_STEP_AND_JUMP
#undef VM_LOCAL_WITH
#undef VM_LOCALS_WITH
#undef VM_LOCAL_STATEMENT
#undef VM_PUSHED_EXPRS
#undef VM_COMPOUND_EXPRS
#undef VM_LOOP
#undef VM_UNARY
#undef VM_BINARY
#undef VM_BINARY_HANDLED
#undef VM_COMPOUND
#undef VM_STEP
#undef VM_PUSH_SLOT
#undef VM_PAGE_OR_REPORT
#undef VM_JUMP_OR
#undef VM_IF
#undef VM_OPCODE
#undef VM_IF_IMMEDIATE
}

CJaffaVM::CallStep CJaffaVM::EnterPlainCall(const std::uint8_t* ip, std::int32_t* sp) {
    // A function whose locals are all plain values, with a pooled page and a
    // free number at hand and room on every call stack: the call is made
    // here, as CALLFUNC makes it. Anything else, failures included, is the
    // handler's.
    const CFunction* function = m_script.GetFunction(Operand(ip, 0));
    if (!function || !function->m_plainLocals)
        return {};
    const std::int32_t params = function->m_paramCells;
    const std::int32_t entry = function->m_entry;
    // The entry lies inside the code: the script was refused at load otherwise.
    if (sp - m_stack.GetBase() < params || m_localPageStack.IsFull() || m_callKindStack.IsFull() ||
        m_returnStack.IsFull()) {
        return {};
    }
    std::int32_t number = -1;
    std::int32_t* slots = nullptr;
    // The parameters' slots get the arguments below: not set to 0 first
    // (plain locals have from 0 to their count of parameters).
    CPage* page = m_pages.TakePlainLocalPage(*function, number, slots, params);
    if (!page)
        return {};
    // The parameters are the first locals, in stack order.
    sp -= params;
    switch (params) {
        // A few parameters as a rule: straight stores.
        case 0:
            break;
        case 1:
            slots[0] = sp[0];
            break;
        case 2:
            slots[0] = sp[0];
            slots[1] = sp[1];
            break;
        default:
            std::memcpy(slots, sp, 4 * static_cast<std::size_t>(params));
            break;
    }
    m_localPageStack.PushUnchecked(number);
    m_current.m_local = page;
    m_callKindStack.PushUnchecked(CALL_KIND_FUNCTION);
    m_returnStack.PushUnchecked(static_cast<std::int32_t>(ip + 4 - m_codeBase));
    return {m_codeBase + entry, sp};
}

template <bool Profiled>
const std::uint8_t* CJaffaVM::ReturnFromPlainCall() {
    // The return of a plain call whose local page nobody else holds, to a
    // caller whose page exists, as RETURN makes it. Anything else (methods,
    // nested runs, main, the teardown of pages, failures) is the handler's.
    const std::size_t depth = m_localPageStack.GetCount();
    if (m_callKindStack.IsEmpty() || depth < 2 || m_returnStack.IsEmpty())
        return nullptr;
    const std::int32_t kind = m_callKindStack.TopUnchecked();
    if (kind != CALL_KIND_FUNCTION && kind != CALL_KIND_FOR_RESULT)
        return nullptr;
    const std::int32_t number = m_localPageStack.At(depth - 1);
    const std::int32_t callerNumber = m_localPageStack.At(depth - 2);
    CPage* page = m_pages.GetPage(number);
    CPage* caller = m_pages.GetPage(callerNumber);
    const std::int32_t address = m_returnStack.TopUnchecked();
    if (!page || page->m_refCount != 1 || page->m_kind != PAGE_LOCAL || !page->HasOnlyPlainSlots() ||
        (!caller && callerNumber != -1) || U(address) > m_codeSize) {
        return nullptr;
    }
    if constexpr (Profiled)
        ProfileLeave(page->m_owner);
    // Everything is tested. The changes read what they change afresh, so
    // that few values stay in registers across them: the run loop around
    // keeps most registers for itself, and the counts and the return
    // address held from the tests would be stored on the stack and read
    // back.
    __asm__ volatile("" ::: "memory");
    // A function run for its result ends its nested run.
    if (kind == CALL_KIND_FOR_RESULT)
        m_runFlag = false;
    m_callKindStack.PopUnchecked();
    m_localPageStack.PopUnchecked();
    m_current.m_local = caller;
    page->m_refCount = 0;
    ForgetPage(page);
    m_pages.RetireForgotten(number);
    const std::uint8_t* to = m_codeBase + m_returnStack.TopUnchecked();
    m_returnStack.PopUnchecked();
    return to;
}

void CJaffaVM::ExecuteInstruction() {
    Interpret<kInterpretOne>();
}

void CJaffaVM::RunTraced() {
    Interpret<kInterpretTraced>();
}

void CJaffaVM::RunLoop() {
    // Running: fetch, dispatch, test the state after anything that can change it.
    Interpret<kInterpretRunning>();
}

void CJaffaVM::RunNested() {
    Interpret<kInterpretNested>();
    // A halt inside the nested run stops the script for good.
    m_runFlag = !m_halted;
}

}  // namespace kolm3vm
