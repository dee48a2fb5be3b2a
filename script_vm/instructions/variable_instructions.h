#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script_vm/instructions/handler_table.h"

// Variable access, references and conditional jumps. The fused instructions
// that read the current pages by slot are defined here, inline, so that the
// dispatcher runs them without a call; each tests its slot against its page
// with one compare and reports a slot outside the page (or a missing page)
// as a script error naming the instruction.
namespace kolm3vm {

namespace fused {

// The operands of an instruction, read at once; the instruction pointer
// moves past them.
template <std::size_t N>
inline std::array<std::int32_t, N> Operands(CJaffaVM& vm) {
    std::array<std::int32_t, N> values;
    const std::uint8_t* ip = vm.GetInstructionPointer();
    std::memcpy(values.data(), ip, 4 * N);
    vm.SetInstructionPointer(ip + 4 * N);
    return values;
}

// Whether a slot lies inside a current page (null when there is none).
inline bool InPage(const CPage* page, std::int32_t slot) {
    return page && page->HasSlot(slot);
}

// The cell of slot `slot` of a current page; null, after the error, when the
// page is missing or the slot lies outside it.
inline std::int32_t* Cell(CJaffaVM& vm, CPage* page, std::int32_t slot, const char* name) {
    if (!InPage(page, slot)) [[unlikely]] {
        vm.SlotError(name, slot);
        return nullptr;
    }
    return page->Slots() + slot;
}

inline bool Push(CJaffaVM& vm, std::int32_t value, const char* name) {
    if (!vm.GetStack().Push(value)) [[unlikely]]
        return vm.StackOverflow(name);
    return true;
}

inline bool PushSlot(CJaffaVM& vm, CPage* page, const char* name) {
    const auto [slot] = Operands<1>(vm);
    if (!InPage(page, slot)) [[unlikely]]
        return vm.SlotError(name, slot);
    return Push(vm, page->Slots()[slot], name);
}

// Operands slot, n, address: jumps when cond(variable, n).
template <typename Cond>
inline bool IfImmediate(CJaffaVM& vm, CPage* page, const char* name, Cond cond) {
    const auto [slot, value, address] = Operands<3>(vm);
    if (!InPage(page, slot)) [[unlikely]]
        return vm.SlotError(name, slot);
    return !cond(page->Slots()[slot], value) || vm.JumpTo(address);
}

}  // namespace fused

inline bool ExecGlobalRef(CJaffaVM& vm) {
    return fused::PushSlot(vm, vm.GetGlobalPage(), "SH_GLOBALREF");
}
inline bool ExecLocalRef(CJaffaVM& vm) {
    return fused::PushSlot(vm, vm.GetLocalPage(), "SH_LOCALREF");
}
inline bool ExecShStructRef(CJaffaVM& vm) {
    return fused::PushSlot(vm, vm.GetStructPage(), "SH_STRUCTREF");
}

// A reference variable: the local slots slot and slot + 1.
inline bool ExecLocalRefRef(CJaffaVM& vm) {
    const auto [slot] = fused::Operands<1>(vm);
    CPage* page = vm.GetLocalPage();
    // slot + 1 is only formed once slot is known to lie inside the page.
    if (!page || !page->HasSlot(slot) || !page->HasSlot(slot + 1)) [[unlikely]]
        return vm.SlotError("SH_LOCALREFREF", slot);
    std::int32_t* cells = vm.GetStack().PushCells(2);
    if (!cells) [[unlikely]]
        return vm.StackOverflow("SH_LOCALREFREF");
    cells[0] = page->Slots()[slot];
    cells[1] = page->Slots()[slot + 1];
    return true;
}

inline bool ExecLocalMinusImmediate(CJaffaVM& vm) {
    const auto [slot, value] = fused::Operands<2>(vm);
    CPage* page = vm.GetLocalPage();
    if (!fused::InPage(page, slot)) [[unlikely]]
        return vm.SlotError("SH_LOCAL_MINUSA_IMM", slot);
    std::int32_t& cell = page->Slots()[slot];
    cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(cell) - static_cast<std::uint32_t>(value));
    return true;
}

inline bool ExecIfZero(CJaffaVM& vm) {
    const auto [address] = fused::Operands<1>(vm);
    std::int32_t value = 0;
    if (!vm.GetStack().Pop(value)) [[unlikely]]
        return vm.StackUnderflow("IFZ");
    return value != 0 || vm.JumpTo(address);
}
inline bool ExecIfNotZero(CJaffaVM& vm) {
    const auto [address] = fused::Operands<1>(vm);
    std::int32_t value = 0;
    if (!vm.GetStack().Pop(value)) [[unlikely]]
        return vm.StackUnderflow("IFNZ");
    return value == 0 || vm.JumpTo(address);
}

inline bool ExecIfLocLtImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetLocalPage(), "SH_IF_LOC_LT_IMM",
                              [](std::int32_t v, std::int32_t n) { return v < n; });
}
inline bool ExecIfLocGeImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetLocalPage(), "SH_IF_LOC_GE_IMM",
                              [](std::int32_t v, std::int32_t n) { return v >= n; });
}
inline bool ExecIfLocGtImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetLocalPage(), "SH_IF_LOC_GT_IMM",
                              [](std::int32_t v, std::int32_t n) { return v > n; });
}
inline bool ExecIfLocNeImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetLocalPage(), "SH_IF_LOC_NE_IMM",
                              [](std::int32_t v, std::int32_t n) { return v != n; });
}
inline bool ExecIfMemGtImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetStructPage(), "SH_IF_MEM_GT_IMM",
                              [](std::int32_t v, std::int32_t n) { return v > n; });
}
inline bool ExecIfMemNeImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetStructPage(), "SH_IF_MEM_NE_IMM",
                              [](std::int32_t v, std::int32_t n) { return v != n; });
}
inline bool ExecIfMemEqImm(CJaffaVM& vm) {
    return fused::IfImmediate(vm, vm.GetStructPage(), "SH_IF_MEM_EQ_IMM",
                              [](std::int32_t v, std::int32_t n) { return v == n; });
}

// Operands member slot, local slot, address: jumps when they differ.
inline bool ExecIfMemNeLoc(CJaffaVM& vm) {
    const auto [memberSlot, localSlot, address] = fused::Operands<3>(vm);
    CPage* member = vm.GetStructPage();
    if (!fused::InPage(member, memberSlot)) [[unlikely]]
        return vm.SlotError("SH_IF_MEM_NE_LOC", memberSlot);
    CPage* local = vm.GetLocalPage();
    if (!fused::InPage(local, localSlot)) [[unlikely]]
        return vm.SlotError("SH_IF_MEM_NE_LOC", localSlot);
    return member->Slots()[memberSlot] == local->Slots()[localSlot] || vm.JumpTo(address);
}

// Operands slot, address: jumps when the member is 0.
inline bool ExecIfMemZero(CJaffaVM& vm) {
    const auto [slot, address] = fused::Operands<2>(vm);
    CPage* page = vm.GetStructPage();
    if (!fused::InPage(page, slot)) [[unlikely]]
        return vm.SlotError("SH_IF_MEM_Z", slot);
    return page->Slots()[slot] != 0 || vm.JumpTo(address);
}

// c, b, a -> a, c, b, a
inline bool ExecDupX2(CJaffaVM& vm) {
    CVMStack& stack = vm.GetStack();
    if (!stack.PeekCells(3)) [[unlikely]]
        return vm.StackUnderflow("DUP_X2");
    std::int32_t* added = stack.PushCells(1);
    if (!added) [[unlikely]]
        return vm.StackOverflow("DUP_X2");
    std::int32_t* cells = added - 3;
    cells[3] = cells[2];
    cells[2] = cells[1];
    cells[1] = cells[0];
    cells[0] = cells[3];
    return true;
}

// Two references (page, slot) each.
inline bool ExecRefEq(CJaffaVM& vm) {
    std::int32_t* cells = vm.GetStack().PopCells(4);
    if (!cells) [[unlikely]]
        return vm.StackUnderflow("R_EQ");
    return fused::Push(vm, cells[0] == cells[2] && cells[1] == cells[3], "R_EQ");
}
// Two references naming no page (-1) never differ, whatever their slots.
inline bool ExecRefNe(CJaffaVM& vm) {
    std::int32_t* cells = vm.GetStack().PopCells(4);
    if (!cells) [[unlikely]]
        return vm.StackUnderflow("R_NE");
    const bool same = cells[0] == cells[2] && (cells[0] == -1 || cells[1] == cells[3]);
    return fused::Push(vm, !same, "R_NE");
}

bool ExecRef(CJaffaVM& vm);
bool ExecRefRef(CJaffaVM& vm);
bool ExecAssign(CJaffaVM& vm);
bool ExecRefAssign(CJaffaVM& vm);
bool ExecLocalCreate(CJaffaVM& vm);
bool ExecLocalDelete(CJaffaVM& vm);
bool ExecLocalStringAssignLocal(CJaffaVM& vm);

constexpr void AddVariableHandlers(HandlerTable& table) {
    table[OP_REF] = &ExecRef;
    table[OP_REFREF] = &ExecRefRef;
    table[OP_ASSIGN] = &ExecAssign;
    table[OP_R_ASSIGN] = &ExecRefAssign;
    table[OP_R_EQ] = &ExecRefEq;
    table[OP_R_NE] = &ExecRefNe;
    table[OP_SH_GLOBALREF] = &ExecGlobalRef;
    table[OP_SH_LOCALREF] = &ExecLocalRef;
    table[OP_SH_STRUCTREF] = &ExecShStructRef;
    table[OP_SH_LOCALREFREF] = &ExecLocalRefRef;
    table[OP_DUP_X2] = &ExecDupX2;
    table[OP_SH_LOCAL_MINUSA_IMM] = &ExecLocalMinusImmediate;
    table[OP_SH_LOCALCREATE] = &ExecLocalCreate;
    table[OP_SH_LOCALDELETE] = &ExecLocalDelete;
    table[OP_SH_LOCALREF_SASSIGN_LOCALSREF] = &ExecLocalStringAssignLocal;
    table[OP_IFZ] = &ExecIfZero;
    table[OP_IFNZ] = &ExecIfNotZero;
    table[OP_SH_IF_LOC_LT_IMM] = &ExecIfLocLtImm;
    table[OP_SH_IF_LOC_GE_IMM] = &ExecIfLocGeImm;
    table[OP_SH_IF_LOC_GT_IMM] = &ExecIfLocGtImm;
    table[OP_SH_IF_LOC_NE_IMM] = &ExecIfLocNeImm;
    table[OP_SH_IF_MEM_GT_IMM] = &ExecIfMemGtImm;
    table[OP_SH_IF_MEM_NE_IMM] = &ExecIfMemNeImm;
    table[OP_SH_IF_MEM_EQ_IMM] = &ExecIfMemEqImm;
    table[OP_SH_IF_MEM_NE_LOC] = &ExecIfMemNeLoc;
    table[OP_SH_IF_MEM_Z] = &ExecIfMemZero;
}

}  // namespace kolm3vm
