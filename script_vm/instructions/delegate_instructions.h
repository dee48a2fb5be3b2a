#pragma once

#include <cstdint>

#include "script_vm/instructions/handler_table.h"

// Delegate instructions, and the operations on delegate pages they are made of.
namespace kolm3vm {

class CPage;

// One target of a delegate page: 12 bytes, three little-endian 32-bit values.
struct DelegateEntry {
    std::int32_t m_object = -1;  // struct page of a method, -1 for a plain function
    std::int32_t m_function = 0;
    std::int32_t m_serial = 0;  // serial of the object's page when it was bound
};

// Delegate page operations. The page must be a delegate page; a failure means
// the byte block could not grow.
std::int32_t GetDelegateCount(const CPage& page);
bool GetDelegateEntry(const CPage& page, std::int32_t index, DelegateEntry& entry);
// The object is gone when its page number no longer names a page of the same serial.
bool IsDelegateEntryLive(const CPage& page, const DelegateEntry& entry);
bool setDelegateMethod(CPage& page, std::int32_t object, std::int32_t function, std::int32_t serial);
bool addDelegateMethod(CPage& page, std::int32_t object, std::int32_t function, std::int32_t serial);
bool eraseDelegateMethod(CPage& page, std::int32_t object, std::int32_t function);
bool FindDelegateMethod(const CPage& page, std::int32_t object, std::int32_t function);
bool gcDelegate(CPage& page);
bool copyDelegatePage(CPage& destination, const CPage& source);
bool addDelegatePage(CPage& destination, const CPage& source);
bool subDelegatePage(const CPage& source, CPage& destination);

bool ExecDelegateSet(CJaffaVM& vm);
bool ExecDelegateAdd(CJaffaVM& vm);
bool ExecDelegateErase(CJaffaVM& vm);
bool ExecDelegateClear(CJaffaVM& vm);
bool ExecDelegateNumOf(CJaffaVM& vm);
bool ExecDelegateExist(CJaffaVM& vm);
bool ExecDelegateNew(CJaffaVM& vm);
bool ExecDelegateNewFromMethod(CJaffaVM& vm);
bool ExecDelegateCopy(CJaffaVM& vm);
bool ExecDelegateAssign(CJaffaVM& vm);
bool ExecDelegatePlusA(CJaffaVM& vm);
bool ExecDelegateMinusA(CJaffaVM& vm);
bool ExecDelegatePop(CJaffaVM& vm);
bool ExecDelegateStrToMethod(CJaffaVM& vm);
bool ExecDelegateCallBegin(CJaffaVM& vm);
bool ExecDelegateCall(CJaffaVM& vm);

constexpr void AddDelegateHandlers(HandlerTable& table) {
    table[OP_DG_SET] = &ExecDelegateSet;
    table[OP_DG_ADD] = &ExecDelegateAdd;
    table[OP_DG_ERASE] = &ExecDelegateErase;
    table[OP_DG_CLEAR] = &ExecDelegateClear;
    table[OP_DG_NUMOF] = &ExecDelegateNumOf;
    table[OP_DG_EXIST] = &ExecDelegateExist;
    table[OP_DG_NEW] = &ExecDelegateNew;
    table[OP_DG_NEW_FROM_METHOD] = &ExecDelegateNewFromMethod;
    table[OP_DG_COPY] = &ExecDelegateCopy;
    table[OP_DG_ASSIGN] = &ExecDelegateAssign;
    table[OP_DG_PLUSA] = &ExecDelegatePlusA;
    table[OP_DG_MINUSA] = &ExecDelegateMinusA;
    table[OP_DG_POP] = &ExecDelegatePop;
    table[OP_DG_STR_TO_METHOD] = &ExecDelegateStrToMethod;
    table[OP_DG_CALLBEGIN] = &ExecDelegateCallBegin;
    table[OP_DG_CALL] = &ExecDelegateCall;
}

}  // namespace kolm3vm
