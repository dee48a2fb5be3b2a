// The run loops and the dispatcher: the hottest code of the machine. Each
// instruction is one switch dispatch over the fetched opcode; the simple ones
// are carried out here, the rest go through the handler table.

#include <cmath>
#include <cstring>

#include "script_vm/arithmetic_instructions.h"
#include "script_vm/instruction_table.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/variable_instructions.h"

namespace kolm3vm {

namespace {

// Stack cells are 32-bit integers, so a float travels as its bit pattern: the cell 0x3F800000
// reads back as 1.0f. The bytes are copied with memcpy because reading an integer through a float
// pointer is undefined behaviour.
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

// Signed overflow is undefined in C++, so the arithmetic below runs on unsigned values and is
// turned back here: INT32_MAX + 1 becomes 0x80000000, which is INT32_MIN.
inline std::int32_t Wrap(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
inline std::uint32_t U(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// The range test has to come before the cast, since casting an unrepresentable float is undefined.
// It is written as a negated "in range" because every ordered comparison with a NaN is false,
// which sends NaN down the same path. The upper bound is exclusive: 2147483648.0f is one more than
// INT32_MAX.
inline std::int32_t FloatToInt(float value) {
    // Truncation toward zero; out of range or not a number gives the minimum.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Reduce2 hands back both operands, the deeper one first, and the result replaces a[0] with no
// further push or pop. With 7 pushed before 3, x is 7 and y is 3, so SUB leaves 4. On underflow no
// cell is written here, and the break leaves the switch, not the run loop.
#define VM_BINARY(NAME, EXPR)                \
    case OP_##NAME: {                        \
        std::int32_t* a = m_stack.Reduce2(); \
        if (!a) [[unlikely]] {               \
            StackUnderflow(#NAME);           \
            break;                           \
        }                                    \
        const std::int32_t x = a[0];         \
        const std::int32_t y = a[1];         \
        a[0] = (EXPR);                       \
        break;                               \
    }

// The result overwrites the top cell in place, so the depth stays the same and only underflow has
// to be checked.
#define VM_UNARY(NAME, EXPR)                    \
    case OP_##NAME: {                           \
        std::int32_t* a = m_stack.PeekCells(1); \
        if (!a) [[unlikely]] {                  \
            StackUnderflow(#NAME);              \
            break;                              \
        }                                       \
        const std::int32_t x = a[0];            \
        a[0] = (EXPR);                          \
        break;                                  \
    }

// Instructions whose handlers are inline in their group's header: the same
// function the handler table holds, expanded here without a call.
#define VM_INLINE(NAME, HANDLER) \
    case OP_##NAME:              \
        HANDLER(*this);          \
        break;

// EXPR is evaluated once and before the push, so an immediate operand is consumed even when the
// stack turns out to be full.
#define VM_PUSH(NAME, EXPR)                    \
    case OP_##NAME: {                          \
        const std::int32_t value = (EXPR);     \
        if (!m_stack.Push(value)) [[unlikely]] \
            StackOverflow(#NAME);              \
        break;                                 \
    }

// Mode picks the loop condition at compile time. kInterpretOne carries out one instruction
// whatever the state, kInterpretRunning goes on while the state is RUN_STATE_RUNNING, and any
// other mode goes on while m_runFlag is set and the state is not RUN_STATE_STOPPED.
template <int Mode>
void CJaffaVM::Interpret() {
    // Handler results are not looked at anywhere in this loop, so an instruction ends a run only
    // by changing m_runState or m_runFlag, which are tested again before the next fetch.
    while (Mode == kInterpretOne ||
           (Mode == kInterpretRunning ? m_runState == RUN_STATE_RUNNING
                                      : m_runFlag && m_runState != RUN_STATE_STOPPED)) {
        std::uint16_t opcode;
        // The opcode takes two bytes, copied so that the code needs no particular alignment. m_ip
        // moves past it before the dispatch, because every case and handler expects to find its
        // first operand there.
        std::memcpy(&opcode, m_ip, 2);
        m_ip += 2;
        switch (opcode) {
            VM_PUSH(PUSH, ReadOperand())
            VM_PUSH(F_PUSH, ReadOperand())
            VM_PUSH(PUSHGLOBALPAGE, m_globalPageNumber)
            case OP_PUSHLOCALPAGE: {
                // The result of Top is not tested: the -1 set here is what gets pushed if Top
                // supplies no page number.
                std::int32_t top = -1;
                m_localPageStack.Top(top);
                if (!m_stack.Push(top)) [[unlikely]]
                    StackOverflow("PUSHLOCALPAGE");
                break;
            }
            case OP_PUSHSTRUCTPAGE: {
                // Outside a method there is no struct page: -1.
                std::int32_t top = -1;
                m_structPageStack.Top(top);
                if (!m_stack.Push(top)) [[unlikely]]
                    StackOverflow("PUSHSTRUCTPAGE");
                break;
            }
            case OP_POP:
                if (!m_stack.PopCells(1)) [[unlikely]]
                    StackUnderflow("POP");
                break;

                // Shift counts are masked to 0..31, since a shift by 32 or more is undefined: 1
                // shifted left by 33 gives 2. RSHIFT works on the signed value and keeps the sign,
                // so -8 >> 1 is -4. Comparisons leave 1 or 0. INV of INT32_MIN gives INT32_MIN
                // again, and F_INV flips just the sign bit, so it also turns 0.0 into -0.0.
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

            case OP_DUP: {
                std::int32_t* a = m_stack.PeekCells(1);
                if (!a) [[unlikely]] {
                    StackUnderflow("DUP");
                    break;
                }
                if (!m_stack.Push(a[0])) [[unlikely]]
                    StackOverflow("DUP");
                break;
            }
            case OP_DUP2: {
                std::int32_t* a = m_stack.PeekCells(2);
                if (!a) [[unlikely]] {
                    StackUnderflow("DUP2");
                    break;
                }
                // Both cells are claimed in one step, so an overflow never leaves half a pair
                // behind. Reading through a afterwards relies on the existing cells staying where
                // they are when the stack grows.
                std::int32_t* b = m_stack.PushCells(2);
                if (!b) [[unlikely]] {
                    StackOverflow("DUP2");
                    break;
                }
                b[0] = a[0];
                b[1] = a[1];
                break;
            }
            case OP_DUP_U2: {
                std::int32_t* a = m_stack.PeekCells(2);
                if (!a) [[unlikely]] {
                    StackUnderflow("DUP_U2");
                    break;
                }
                // a[0] is the cell below the top: 5, 9 becomes 5, 9, 5.
                if (!m_stack.Push(a[0])) [[unlikely]]
                    StackOverflow("DUP_U2");
                break;
            }
            case OP_SWAP: {
                std::int32_t* a = m_stack.PeekCells(2);
                if (!a) [[unlikely]] {
                    StackUnderflow("SWAP");
                    break;
                }
                std::swap(a[0], a[1]);
                break;
            }
            case OP_JUMP:
                JumpTo(ReadOperand());
                break;

            case OP_SH_LOCALINC: {
                const std::int32_t slot = ReadOperand();
                CPage* page = m_localPage;
                // The null test must come first, as HasSlot is called through the pointer. The
                // operand has already been read, so m_ip is past the instruction on the error path
                // too.
                if (!page || !page->HasSlot(slot)) [[unlikely]] {
                    SlotError("SH_LOCALINC", slot);
                    break;
                }
                std::int32_t& cell = page->Slots()[slot];
                // Counting wraps instead of overflowing: INT32_MAX goes to INT32_MIN.
                cell = Wrap(U(cell) + 1u);
                break;
            }
            case OP_SH_LOCALDEC: {
                const std::int32_t slot = ReadOperand();
                CPage* page = m_localPage;
                if (!page || !page->HasSlot(slot)) [[unlikely]] {
                    SlotError("SH_LOCALDEC", slot);
                    break;
                }
                std::int32_t& cell = page->Slots()[slot];
                cell = Wrap(U(cell) - 1u);
                break;
            }
            case OP_SH_LOCALASSIGN: {
                // The operands are read in separate statements because each read advances m_ip:
                // slot first, then value. Both are consumed before the slot is checked.
                const std::int32_t slot = ReadOperand();
                const std::int32_t value = ReadOperand();
                CPage* page = m_localPage;
                if (!page || !page->HasSlot(slot)) [[unlikely]] {
                    SlotError("SH_LOCALASSIGN", slot);
                    break;
                }
                page->Slots()[slot] = value;
                break;
            }
            case OP_SH_MEM_ASSIGN_IMM: {
                const std::int32_t slot = ReadOperand();
                const std::int32_t value = ReadOperand();
                CPage* page = m_structPage;
                if (!page || !page->HasSlot(slot)) [[unlikely]] {
                    SlotError("SH_MEM_ASSIGN_IMM", slot);
                    break;
                }
                page->Slots()[slot] = value;
                break;
            }
            case OP_SH_GLOBAL_ASSIGN_IMM: {
                const std::int32_t slot = ReadOperand();
                const std::int32_t value = ReadOperand();
                CPage* page = m_globalPage;
                if (!page || !page->HasSlot(slot)) [[unlikely]] {
                    SlotError("SH_GLOBAL_ASSIGN_IMM", slot);
                    break;
                }
                page->Slots()[slot] = value;
                break;
            }
            case OP_SH_MEM_GT_IMM: {
                const std::int32_t slot = ReadOperand();
                const std::int32_t value = ReadOperand();
                CPage* page = m_structPage;
                if (!page || !page->HasSlot(slot)) [[unlikely]] {
                    SlotError("SH_MEM_GT_IMM", slot);
                    break;
                }
                // Pushes 1 or 0 and does not jump, unlike SH_IF_MEM_GT_IMM: a member holding 5
                // against the immediate 3 pushes 1, and 3 against 3 pushes 0.
                if (!m_stack.Push(page->Slots()[slot] > value)) [[unlikely]]
                    StackOverflow("SH_MEM_GT_IMM");
                break;
            }

                // These handlers read their operands through the machine's instruction pointer, so
                // they rely on m_ip standing just past the opcode. Their bool result is dropped,
                // as it is for the table handlers.
                VM_INLINE(SH_GLOBALREF, ExecGlobalRef)
                VM_INLINE(SH_LOCALREF, ExecLocalRef)
                VM_INLINE(SH_STRUCTREF, ExecStructRef)
                VM_INLINE(SH_LOCALREFREF, ExecLocalRefRef)
                VM_INLINE(SH_LOCAL_MINUSA_IMM, ExecLocalMinusImmediate)
                VM_INLINE(IFZ, ExecIfZero)
                VM_INLINE(IFNZ, ExecIfNotZero)
                VM_INLINE(SH_IF_LOC_LT_IMM, ExecIfLocLtImm)
                VM_INLINE(SH_IF_LOC_GE_IMM, ExecIfLocGeImm)
                VM_INLINE(SH_IF_LOC_GT_IMM, ExecIfLocGtImm)
                VM_INLINE(SH_IF_LOC_NE_IMM, ExecIfLocNeImm)
                VM_INLINE(SH_IF_MEM_GT_IMM, ExecIfMemGtImm)
                VM_INLINE(SH_IF_MEM_NE_IMM, ExecIfMemNeImm)
                VM_INLINE(SH_IF_MEM_EQ_IMM, ExecIfMemEqImm)
                VM_INLINE(SH_IF_MEM_NE_LOC, ExecIfMemNeLoc)
                VM_INLINE(SH_IF_MEM_Z, ExecIfMemZero)
                VM_INLINE(DUP_X2, ExecDupX2)
                VM_INLINE(R_EQ, ExecRefEq)
                VM_INLINE(R_NE, ExecRefNe)
                VM_INLINE(DIV, ExecDiv)
                VM_INLINE(MOD, ExecMod)
                VM_INLINE(F_DIV, ExecFloatDiv)
                VM_INLINE(F_LT, ExecFloatLt)
                VM_INLINE(F_GT, ExecFloatGt)
                VM_INLINE(F_LTE, ExecFloatLte)
                VM_INLINE(F_GTE, ExecFloatGte)
                VM_INLINE(F_NE, ExecFloatNe)
                VM_INLINE(F_EQ, ExecFloatEq)

            default:
                // The opcode is unsigned, so this one compare guards the table index at both ends.
                // The entry is called without a null test, so every opcode below kOpcodeCount
                // needs a handler in the table.
                if (opcode < kOpcodeCount) [[likely]] {
                    kInstructionHandlers[opcode](*this);
                } else {
                    ReportUndefinedOpcode(opcode);
                }
                break;
        }
        // The loop condition is constantly true in this mode, which makes this return its only way
        // out.
        if constexpr (Mode == kInterpretOne)
            return;
    }
}

#undef VM_BINARY
#undef VM_UNARY
#undef VM_PUSH
#undef VM_INLINE

// The run state is not tested here; a caller that must respect it has to test it first, as both
// loops below do.
void CJaffaVM::ExecuteInstruction() {
    Interpret<kInterpretOne>();
}

// m_runFlag plays no part here. An instruction that changes the state still finishes, and the loop
// ends at the next test.
void CJaffaVM::RunLoop() {
    // Running: fetch, dispatch, test the state; nothing else.
    while (m_runState == RUN_STATE_RUNNING)
        ExecuteInstruction();
}

// Needs m_runFlag set on entry, otherwise nothing runs. The loop ends once an instruction clears
// the flag or the state becomes RUN_STATE_STOPPED; other states do not end it. The flag is then
// set again unless the machine has halted, so an enclosing nested run, which tests the same flag,
// can go on; after a halt it stays false and that run ends as well.
void CJaffaVM::RunNested() {
    while (m_runFlag && m_runState != RUN_STATE_STOPPED)
        ExecuteInstruction();
    // A halt inside the nested run stops the script for good.
    m_runFlag = !m_halted;
}

}  // namespace kolm3vm
