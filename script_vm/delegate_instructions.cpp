/*
 * Keeps delegates as pages that hold a packed list of call targets, and runs the instructions that
 * build, query and call them. A target is an object page number (-1 for a plain function), a
 * function number and the object's serial, which shows whether that page still holds the same
 * object. The Exec handlers pop page numbers, check them through DelegatePage and apply the page
 * operations. A call needs two instructions: ExecDelegateCallBegin lays out the operand stack,
 * then ExecDelegateCall serves one target per run and jumps to the end address when none is left.
 */
#include "script_vm/delegate_instructions.h"

#include <cstring>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

namespace {

// Object, function and serial take four bytes each, in that order; ReadEntry and WriteEntry must
// agree on this layout.
constexpr std::uint32_t kEntryBytes = 12;

DelegateEntry ReadEntry(const std::uint8_t* data, std::int32_t index) {
    DelegateEntry entry;
    // The fields are copied with memcpy, so the page buffer needs no particular alignment. The
    // index is not checked here; callers keep it below the entry count.
    const std::uint8_t* at = data + kEntryBytes * static_cast<std::uint32_t>(index);
    std::memcpy(&entry.m_object, at, 4);
    std::memcpy(&entry.m_function, at + 4, 4);
    std::memcpy(&entry.m_serial, at + 8, 4);
    return entry;
}

void WriteEntry(std::uint8_t* data, std::int32_t index, const DelegateEntry& entry) {
    std::uint8_t* at = data + kEntryBytes * static_cast<std::uint32_t>(index);
    std::memcpy(at, &entry.m_object, 4);
    std::memcpy(at + 4, &entry.m_function, 4);
    std::memcpy(at + 8, &entry.m_serial, 4);
}

// Index of the first entry with that object and function, or -1.
std::int32_t FindEntry(const CPage& page, std::int32_t object, std::int32_t function) {
    const std::int32_t count = GetDelegateCount(page);
    const std::uint8_t* data = page.GetBuffer();
    for (std::int32_t i = 0; i < count; ++i) {
        const DelegateEntry entry = ReadEntry(data, i);
        // The serial is not compared, so an entry recorded for an earlier object with the same
        // page number matches too, unless gcDelegate has dropped it first.
        if (entry.m_object == object && entry.m_function == function)
            return i;
    }
    return -1;
}

void RemoveEntry(CPage& page, std::int32_t index) {
    const std::int32_t count = GetDelegateCount(page);
    std::uint8_t* data = page.GetBuffer();
    const std::uint32_t at = kEntryBytes * static_cast<std::uint32_t>(index);
    // Later entries move down, which keeps the call order. With 3 entries and index 1, at is 12,
    // so 36 - 12 - 12 = 12 bytes move from offset 24 to offset 12 and the page shrinks to 24
    // bytes.
    std::memmove(data + at, data + at + kEntryBytes,
                 kEntryBytes * static_cast<std::uint32_t>(count) - at - kEntryBytes);
    page.Resize(kEntryBytes * static_cast<std::uint32_t>(count - 1));  // shrinking cannot fail
}

bool AppendEntry(CPage& page, const DelegateEntry& entry) {
    const std::int32_t count = GetDelegateCount(page);
    // Bytes beyond whole entries (none in a well-formed page) are dropped.
    if (!page.Resize(kEntryBytes * static_cast<std::uint32_t>(count + 1)))
        return false;
    // The buffer is fetched only after the resize, so the entry goes into the enlarged one. The
    // old count is the index of the new last entry.
    WriteEntry(page.GetBuffer(), count, entry);
    return true;
}

bool RemoveTarget(CPage& page, std::int32_t object, std::int32_t function) {
    const std::int32_t index = FindEntry(page, object, function);
    // Removing a target that is not in the list counts as success.
    if (index >= 0)
        RemoveEntry(page, index);
    return true;
}

const char* Text(const char* utf8) {
    return common::SJ(utf8).c_str();
}

// The delegate page named by a number; reports the instruction's error otherwise.
CPage* DelegatePage(CJaffaVM& vm, std::int32_t number, const char* name) {
    CPage* page = vm.GetPageManager().GetPage(number);
    if (!page || page->m_kind != PAGE_DELEGATE) {
        vm.ReportInstructionError(name, Text("ページ取得エラー\nページ番号 = %d"), number);
        return nullptr;
    }
    return page;
}

// The serial a target bound to object o records: 0 for a plain function.
bool ObjectSerial(CJaffaVM& vm, std::int32_t object, const char* name, std::int32_t& serial) {
    serial = 0;
    if (object == -1)
        return true;
    // The object must exist at the moment it is bound, since its serial is recorded in the entry
    // and compared later.
    const CPage* page = vm.GetPageManager().GetPage(object);
    if (!page)
        return vm.ReportInstructionError(name, Text("構造体ページ取得エラー\nページ番号 = %d"), object);
    serial = page->m_serial;
    return true;
}

bool Failed(CJaffaVM& vm, const char* name, const char* utf8) {
    return vm.ReportInstructionError(name, "%s", Text(utf8));
}

// d, o, f: the three cells of DG_SET, DG_ADD, DG_ERASE and DG_EXIST.
struct Target {
    CPage* page = nullptr;
    std::int32_t object = -1;
    std::int32_t function = 0;
    std::int32_t serial = 0;
};

// Only the instructions that bind a target need the object's serial, and so
// an object that exists; erasing or finding a target works on the numbers.
bool PopTarget(CJaffaVM& vm, const char* name, Target& target, bool binds) {
    const std::int32_t* cells = vm.PopCells(3, name);
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    target.object = cells[1];
    target.function = cells[2];
    // For DG_ERASE and DG_EXIST the serial stays 0, which does no harm because the search ignores
    // it.
    target.page = DelegatePage(vm, number, name);
    return target.page && (!binds || ObjectSerial(vm, target.object, name, target.serial));
}

// d, e: the two cells of DG_ASSIGN, DG_PLUSA and DG_MINUSA; e stays on the stack.
bool PopPair(CJaffaVM& vm, const char* name, CPage*& d, CPage*& e) {
    const std::int32_t* cells = vm.PopCells(2, name);
    if (!cells)
        return false;
    const std::int32_t first = cells[0];
    const std::int32_t second = cells[1];
    d = DelegatePage(vm, first, name);
    // The second page is looked up only if the first was found, so one bad instruction reports one
    // error.
    e = d ? DelegatePage(vm, second, name) : nullptr;
    return e && vm.Push(second, name);
}

// These are the same types for which ExecDelegateCallBegin pushes a dummy result. The two lists
// must stay in step, or ExecDelegateCall would pop a result that is not there or leave one behind.
bool IsResultType(std::int32_t type) {
    return type == TYPE_INT || type == TYPE_FLOAT || type == TYPE_STRING || type == TYPE_FUNCTYPE ||
           type == TYPE_BOOL;
}

// The parameter types of a delegate type, one per cell; false when the record
// cannot describe its cells (the call buffers hold at most kMaxParamCells).
bool ParameterCells(const CFunction& type, std::int32_t& count) {
    count = type.m_paramCells;
    // The parameters are the first count entries of m_variables, so that list has to be at least
    // as long.
    return count >= 0 && count <= CJabFile::kMaxParamCells &&
           static_cast<std::size_t>(count) <= type.m_variables.size();
}

}  // namespace

// ---------------------------------------------------------------- page operations

std::int32_t GetDelegateCount(const CPage& page) {
    // The division drops an incomplete entry at the end: 30 bytes count as 2 entries.
    return static_cast<std::int32_t>(page.GetSize() / kEntryBytes);
}

bool GetDelegateEntry(const CPage& page, std::int32_t index, DelegateEntry& entry) {
    if (index < 0 || index >= GetDelegateCount(page))
        return false;
    entry = ReadEntry(page.GetBuffer(), index);
    return true;
}

// An entry is live if it names a function and is either unbound or bound to an object whose page
// still carries the recorded serial. If an entry holds object 7 with serial 40 and page 7 now has
// serial 41, the page was reused and the entry is dead.
bool IsDelegateEntryLive(const CPage& page, const DelegateEntry& entry) {
    if (entry.m_function <= 0)
        return false;
    if (entry.m_object == -1)
        return true;
    // A page without a manager cannot look objects up, so its bound entries count as dead.
    const CPage* object = page.m_manager ? page.m_manager->GetPage(entry.m_object) : nullptr;
    return object && object->m_serial == entry.m_serial;
}

bool setDelegateMethod(CPage& page, std::int32_t object, std::int32_t function, std::int32_t serial) {
    // Function numbers of 0 and below mean no target, so setting one empties the delegate.
    if (function <= 0) {
        page.Resize(0);
        return true;
    }
    if (!page.SetSize(kEntryBytes))
        return false;
    WriteEntry(page.GetBuffer(), 0, {object, function, serial});
    return true;
}

// A target already in the list is removed and appended again, so it appears once, moves to the end
// and gets the new serial. Adding A to the list A, B gives B, A. A function number of 0 or below
// changes nothing.
bool addDelegateMethod(CPage& page, std::int32_t object, std::int32_t function, std::int32_t serial) {
    if (function <= 0)
        return true;
    RemoveTarget(page, object, function);
    return AppendEntry(page, {object, function, serial});
}

bool eraseDelegateMethod(CPage& page, std::int32_t object, std::int32_t function) {
    return RemoveTarget(page, object, function);
}

bool FindDelegateMethod(const CPage& page, std::int32_t object, std::int32_t function) {
    return FindEntry(page, object, function) >= 0;
}

// Drops the dead entries and closes the gaps in place, keeping the order of the rest.
bool gcDelegate(CPage& page) {
    const std::int32_t count = GetDelegateCount(page);
    if (count < 1)
        return true;
    std::uint8_t* data = page.GetBuffer();
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const DelegateEntry entry = ReadEntry(data, i);
        // kept never exceeds i, so a write cannot overwrite an entry that is still to be read.
        // With A live, B dead and C live, C is written to index 1 and the page ends at 24 bytes.
        if (IsDelegateEntryLive(page, entry))
            WriteEntry(data, kept++, entry);
    }
    page.Resize(kEntryBytes * static_cast<std::uint32_t>(kept));
    return true;
}

bool copyDelegatePage(CPage& destination, const CPage& source) {
    return destination.CopyDelegateEntries(source);
}

bool addDelegatePage(CPage& destination, const CPage& source) {
    // Adding a delegate to itself removes each target and appends it again:
    // the list stays as it is.
    if (&destination == &source)
        return true;
    // All the source's targets are removed first and then appended in their own order. Adding B, C
    // to A, B gives A, B, C, and adding A to A, B gives B, A.
    const std::int32_t count = GetDelegateCount(source);
    for (std::int32_t i = 0; i < count; ++i) {
        const DelegateEntry entry = ReadEntry(source.GetBuffer(), i);
        RemoveTarget(destination, entry.m_object, entry.m_function);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!AppendEntry(destination, ReadEntry(source.GetBuffer(), i)))
            return false;
    }
    return true;
}

// The source comes first here, unlike in addDelegatePage and copyDelegatePage, so the arguments
// are easily swapped.
bool subDelegatePage(const CPage& source, CPage& destination) {
    // Subtracting a delegate from itself leaves nothing. It is handled apart because the loop
    // below would shrink the list it is reading.
    if (&destination == &source) {
        destination.Resize(0);
        return true;
    }
    const std::int32_t count = GetDelegateCount(source);
    for (std::int32_t i = 0; i < count; ++i) {
        const DelegateEntry entry = ReadEntry(source.GetBuffer(), i);
        RemoveTarget(destination, entry.m_object, entry.m_function);
    }
    return true;
}

// ---------------------------------------------------------------- instructions

bool ExecDelegateSet(CJaffaVM& vm) {
    Target target;
    if (!PopTarget(vm, "DG_SET", target, true))
        return false;
    if (!setDelegateMethod(*target.page, target.object, target.function, target.serial))
        return Failed(vm, "DG_SET", "setDelegateMethodエラー");
    return true;
}

bool ExecDelegateAdd(CJaffaVM& vm) {
    Target target;
    if (!PopTarget(vm, "DG_ADD", target, true))
        return false;
    if (!addDelegateMethod(*target.page, target.object, target.function, target.serial))
        return Failed(vm, "DG_ADD", "addDelegateMethodエラー");
    return true;
}

bool ExecDelegateErase(CJaffaVM& vm) {
    Target target;
    if (!PopTarget(vm, "DG_ERASE", target, false))
        return false;
    if (!eraseDelegateMethod(*target.page, target.object, target.function))
        return Failed(vm, "DG_ERASE", "eraseDelegateMethodエラー");
    return true;
}

bool ExecDelegateClear(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "DG_CLEAR"))
        return false;
    CPage* page = DelegatePage(vm, number, "DG_CLEAR");
    if (!page)
        return false;
    page->Resize(0);
    return true;
}

bool ExecDelegateNumOf(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "DG_NUMOF"))
        return false;
    CPage* page = DelegatePage(vm, number, "DG_NUMOF");
    if (!page)
        return false;
    // Dead entries are dropped first, so the count covers only targets that can still be called.
    if (!gcDelegate(*page))
        return Failed(vm, "DG_NUMOF", "gcDelegateエラー");
    return vm.Push(GetDelegateCount(*page), "DG_NUMOF");
}

bool ExecDelegateExist(CJaffaVM& vm) {
    Target target;
    if (!PopTarget(vm, "DG_EXIST", target, false))
        return false;
    // The search compares only object and function, so stale entries must go first; otherwise a
    // new object on a reused page could match an old entry.
    if (!gcDelegate(*target.page))
        return Failed(vm, "DG_EXIST", "gcDelegateエラー");
    return vm.Push(FindDelegateMethod(*target.page, target.object, target.function) ? 1 : 0, "DG_EXIST");
}

bool ExecDelegateNew(CJaffaVM& vm) {
    const std::int32_t number = vm.GetPageManager().NewDelegatePage();
    if (number < 0)
        return Failed(vm, "DG_NEW", "新しいdelegateページの作成に失敗しました");
    return vm.Push(number, "DG_NEW");
}

bool ExecDelegateNewFromMethod(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "DG_NEW_FROM_METHOD");
    if (!cells)
        return false;
    const std::int32_t object = cells[0];
    const std::int32_t function = cells[1];
    std::int32_t serial = 0;
    // The object is checked before the new page is made, so a bad object leaves no page to delete.
    if (!ObjectSerial(vm, object, "DG_NEW_FROM_METHOD", serial))
        return false;
    CPageManager& pages = vm.GetPageManager();
    const std::int32_t number = pages.NewDelegatePage();
    if (number < 0)
        return Failed(vm, "DG_NEW_FROM_METHOD", "新しいdelegateページの作成に失敗しました");
    if (!setDelegateMethod(*pages.GetPage(number), object, function, serial)) {
        // The page number has not reached the stack yet, so nothing else would release the page.
        pages.DeletePage(number);
        return Failed(vm, "DG_NEW_FROM_METHOD", "setDelegateMethodエラー");
    }
    return vm.Push(number, "DG_NEW_FROM_METHOD");
}

bool ExecDelegateCopy(CJaffaVM& vm) {
    std::int32_t source = -1;
    if (!vm.Pop(source, "DG_COPY"))
        return false;
    if (!DelegatePage(vm, source, "DG_COPY"))
        return false;
    CPageManager& pages = vm.GetPageManager();
    const std::int32_t number = pages.NewDelegatePage();
    if (number < 0)
        return Failed(vm, "DG_COPY", "新しいdelegateページの作成に失敗しました");
    // Both pages are looked up by number after the new one exists, so no page pointer is held
    // across its creation.
    if (!copyDelegatePage(*pages.GetPage(number), *pages.GetPage(source))) {
        pages.DeletePage(number);
        return Failed(vm, "DG_COPY", "copyDelegatePage");
    }
    return vm.Push(number, "DG_COPY");
}

bool ExecDelegateAssign(CJaffaVM& vm) {
    CPage* d = nullptr;
    CPage* e = nullptr;
    if (!PopPair(vm, "DG_ASSIGN", d, e))
        return false;
    // The contents of e replace those of d. The two pages stay separate, and PopPair has already
    // left e on the stack as the value of the expression.
    if (!copyDelegatePage(*d, *e))
        return Failed(vm, "DG_ASSIGN", "copyDelegatePageエラー");
    return true;
}

bool ExecDelegatePlusA(CJaffaVM& vm) {
    CPage* d = nullptr;
    CPage* e = nullptr;
    if (!PopPair(vm, "DG_PLUSA", d, e))
        return false;
    if (!addDelegatePage(*d, *e))
        return Failed(vm, "DG_PLUSA", "addDelegatePageエラー");
    return true;
}

bool ExecDelegateMinusA(CJaffaVM& vm) {
    CPage* d = nullptr;
    CPage* e = nullptr;
    if (!PopPair(vm, "DG_MINUSA", d, e))
        return false;
    // e is the source whose targets are taken out of d.
    if (!subDelegatePage(*e, *d))
        return Failed(vm, "DG_MINUSA", "subDelegatePageエラー");
    return true;
}

// Discards a delegate value by deleting its page, so the number must not be used afterwards.
bool ExecDelegatePop(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "DG_POP"))
        return false;
    if (!vm.GetPageManager().DeletePage(number)) {
        return vm.ReportInstructionError("DG_POP",
                                         Text("delegateページの削除に失敗しました\nページ番号 = %d"), number);
    }
    return true;
}

bool ExecDelegateStrToMethod(CJaffaVM& vm) {
    std::int32_t typeNumber = -1;
    if (!vm.Pop(typeNumber, "DG_STR_TO_METHOD"))
        return false;
    std::string name;
    if (!vm.PopStringText(name, "DG_STR_TO_METHOD"))
        return false;
    const CJabFile& script = vm.GetScript();
    std::int32_t number = -1;
    const CFunction* type = script.GetDelegateType(typeNumber);
    const CFunction* function = script.FindFunction(name, number) ? script.GetFunction(number) : nullptr;
    // The name must lead to a function whose signature matches the delegate type. Otherwise 0 is
    // pushed, which setDelegateMethod takes as a request to empty the list and addDelegateMethod
    // ignores.
    const bool fits = type && function && function->SignaturesMatch(*type);
    return vm.Push(fits ? number : 0, "DG_STR_TO_METHOD");
}

// While a delegate call runs, the operand stack holds the argument cells, the
// delegate page, the index of the next entry and (unless the type returns
// nothing) the last target's result.
bool ExecDelegateCallBegin(CJaffaVM& vm) {
    const std::int32_t typeNumber = vm.ReadOperand();
    const CFunction* type = vm.GetScript().GetDelegateType(typeNumber);
    if (!type) {
        return vm.ReportInstructionError("DG_CALLBEGIN",
                                         Text("delegate型情報取得エラー\ndelegate型番号 = %d"), typeNumber);
    }
    std::int32_t count = 0;
    if (!ParameterCells(*type, count)) {
        return vm.ReportInstructionError("DG_CALLBEGIN",
                                         Text("delegate型情報取得エラー\ndelegate型番号 = %d"), typeNumber);
    }
    // The delegate lies below its arguments.
    const auto cells = static_cast<std::size_t>(count);
    std::int32_t* popped = vm.PopCells(cells + 1, "DG_CALLBEGIN");
    if (!popped)
        return false;
    const std::int32_t number = popped[0];
    CPage* page = DelegatePage(vm, number, "DG_CALLBEGIN");
    if (!page)
        return false;
    // Dead targets are dropped once before the call starts; ExecDelegateCall checks again for
    // those that die while it runs.
    if (!gcDelegate(*page))
        return Failed(vm, "DG_CALLBEGIN", "gcDelegateエラー");
    // The popped cells are still in place: put the arguments back, then d, then 0.
    std::int32_t* pushed = vm.GetStack().PushCells(cells + 1);
    std::memmove(pushed, pushed + 1, cells * sizeof(std::int32_t));
    pushed[cells] = number;
    if (!vm.Push(0, "DG_CALLBEGIN"))
        return false;
    switch (type->m_returnType) {
        case TYPE_VOID:
            return true;
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_FUNCTYPE:
        case TYPE_BOOL:
            // ExecDelegateCall pops a result on every run, so the first run needs a dummy one. It
            // is also what the script receives if the delegate has no targets.
            return vm.Push(0, "DG_CALLBEGIN");
        // A string result has to be a real page, because ExecDelegateCall deletes the previous
        // result before it calls the next target.
        case TYPE_STRING: {
            const std::int32_t text = vm.GetPageManager().NewStringPage();
            if (text >= 0)
                return vm.Push(text, "DG_CALLBEGIN");
            break;
        }
        default:
            break;
    }
    return Failed(vm, "DG_CALLBEGIN", "ダミーの戻り値のプッシュに失敗しました");
}

// Each run calls at most one target. With two targets, the run at index 0 calls the first and
// stores index 1, the next calls the second and stores 2, and the run that finds index 2 cleans up
// and jumps to endAddress.
bool ExecDelegateCall(CJaffaVM& vm) {
    const std::int32_t typeNumber = vm.ReadOperand();
    const std::int32_t endAddress = vm.ReadOperand();
    const CJabFile& script = vm.GetScript();
    CPageManager& pages = vm.GetPageManager();
    const CFunction* type = script.GetDelegateType(typeNumber);
    std::int32_t count = 0;
    if (!type || !ParameterCells(*type, count)) {
        return vm.ReportInstructionError("DG_CALL", Text("delegate型情報取得エラー\ndelegate型番号 = %d"),
                                         typeNumber);
    }
    const std::int32_t returnType = type->m_returnType;
    const bool hasResult = IsResultType(returnType);
    if (!hasResult && returnType != TYPE_VOID)
        return Failed(vm, "DG_CALL", "戻り値のポップに失敗しました");
    std::int32_t result = 0;
    // The result lies above the delegate and the index, so it comes off first.
    if (hasResult && !vm.Pop(result, "DG_CALL"))
        return false;
    const std::int32_t* state = vm.PopCells(2, "DG_CALL");
    if (!state)
        return false;
    const std::int32_t number = state[0];
    std::int32_t index = state[1];
    CPage* page = DelegatePage(vm, number, "DG_CALL");
    if (!page)
        return false;

    // A target whose object went away while earlier targets ran is passed
    // over: its page number may already name another object.
    DelegateEntry entry;
    while (GetDelegateEntry(*page, index, entry) && !IsDelegateEntryLive(*page, entry))
        ++index;
    const auto cells = static_cast<std::size_t>(count);

    // An index within range here means the loop stopped on a live entry, so entry is filled in and
    // can be used below.
    if (index >= 0 && index < GetDelegateCount(*page)) {
        // Only the last target's result is kept; the page of the one before it, or of the dummy,
        // is released here.
        if (returnType == TYPE_STRING && !pages.DeletePage(result))
            return Failed(vm, "DG_CALL", "戻り値の削除に失敗しました");
        const std::int32_t* popped = vm.PopCells(cells, "DG_CALL");
        if (!popped)
            return false;
        // The first set goes to this target; the stack keeps a second set for the next.
        std::int32_t first[CJabFile::kMaxParamCells];
        if (cells > 0)
            std::memcpy(first, popped, cells * sizeof(std::int32_t));
        std::int32_t* second = vm.GetStack().PushCells(cells);
        for (std::size_t k = 0; k < cells; ++k) {
            const std::int32_t cellType = type->m_variables[k].m_type;
            if (cellType == TYPE_STRING) {
                // A string argument is a page of its own, and the copy handed to a target must not
                // be the one kept for the next, so it is duplicated. Plain values and references
                // are just repeated.
                second[k] = pages.DuplicateStringPage(first[k]);
                if (second[k] < 0)
                    return Failed(vm, "DG_CALL", "引数のコピーに失敗しました");
            } else if (GetSlotClass(cellType) == SlotClass::Plain || IsReferenceType(cellType)) {
                second[k] = first[k];
            } else {
                return Failed(vm, "DG_CALL", "引数のコピーに失敗しました");
            }
        }
        // The delegate and the next index go back above the kept arguments, which restores the
        // layout the next run expects. This must precede the call, as the target's result belongs
        // on top.
        if (!vm.Push(number, "DG_CALL") || !vm.Push(index + 1, "DG_CALL"))
            return false;
        const CFunction* function = script.GetFunction(entry.m_function);
        if (!function) {
            return vm.ReportInstructionError("DG_CALL", Text("関数情報の取得に失敗しました\n関数番号 = %d"),
                                             entry.m_function);
        }
        // Arguments of another shape would land in the target's other locals.
        const bool fits = function->m_paramCells == count;
        // An unbound target is called as a plain function; otherwise the entry's object page
        // becomes the one the method works on.
        if (entry.m_object == -1) {
            if (!fits || !vm.CallFunction(*function, first, count))
                return Failed(vm, "DG_CALL", "関数の呼び出しに失敗しました");
        } else if (!fits || !vm.CallMethod(*function, entry.m_object, first, count)) {
            return Failed(vm, "DG_CALL", "メソッドの呼び出しに失敗しました");
        }
        return true;
    }

    // Every target has been called: release the arguments and leave the result.
    const std::int32_t* popped = vm.PopCells(cells, "DG_CALL");
    if (!popped)
        return false;
    for (std::size_t k = 0; k < cells; ++k) {
        const std::int32_t cellType = type->m_variables[k].m_type;
        if (cellType == TYPE_STRING) {
            // The set of arguments kept for a further target was never handed over, so its string
            // pages are deleted here.
            if (!pages.DeletePage(popped[k]))
                return Failed(vm, "DG_CALL", "引数の削除に失敗しました");
        } else if (GetSlotClass(cellType) != SlotClass::Plain && !IsReferenceType(cellType)) {
            return Failed(vm, "DG_CALL", "引数の削除に失敗しました");
        }
    }
    // The last result, or the dummy if no target ran, becomes the value of the whole call.
    if (hasResult && !vm.Push(result, "DG_CALL"))
        return false;
    return vm.JumpTo(endAddress);
}

}  // namespace kolm3vm
