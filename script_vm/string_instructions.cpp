/*
 * Carries out the virtual machine's string instructions. Texts live in heap pages and the operand
 * stack holds page numbers, so an instruction takes numbers from the stack, or slots and constants
 * from its operands, looks up the pages, works on their texts and may push a flag, a measure or a
 * page number. Shared helpers do the lookups, comparisons and releases and report failures.
 * Instructions that consume a temporary string release its page, while strings reached through a
 * slot of the local, struct or global page stay where they are stored.
 */
#include "script_vm/string_instructions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/variable_instructions.h"

namespace kolm3vm {

namespace {

// Shared by the copying and appending instructions; each passes it through common::SJ when it
// reports.
const char* kCopyFailed = "copyStringに失敗しました";

// A page of the heap that holds a text, or null.
CPage* StringPage(CJaffaVM& vm, std::int32_t number) {
    // Looks up by number alone; the PAGE_STRING test is made in SlotString and PopDestination.
    return vm.GetPageManager().GetPage(number);
}

// The string page named by slot `slot` of a current page, for the fused
// instructions: the slot must lie inside the page and name a string page,
// else a script error naming the instruction and null.
CPage* SlotString(CJaffaVM& vm, CPage* page, std::int32_t slot, const char* name) {
    const std::int32_t* cell = fused::Cell(vm, page, slot, name);
    if (!cell)
        return nullptr;
    CPage* text = vm.GetPageManager().GetPage(*cell);
    // A slot can hold any integer, so finding a page is not enough: a number that happens to name
    // a page of another kind is reported as well.
    if (!text || text->m_kind != PAGE_STRING) {
        vm.ReportInstructionError(name, common::SJ("文字列ページ[%d]の取得に失敗しました").c_str(), *cell);
        return nullptr;
    }
    return text;
}

// The string page popped as a destination of a fused instruction.
CPage* PopDestination(CJaffaVM& vm, const char* name) {
    // Only the number leaves the stack. The page is kept, since the instruction is about to write
    // into it.
    std::int32_t number = -1;
    if (!vm.Pop(number, name))
        return nullptr;
    CPage* text = vm.GetPageManager().GetPage(number);
    if (!text || text->m_kind != PAGE_STRING) {
        vm.ReportInstructionError(name, common::SJ("文字列ページ[%d]の取得に失敗しました").c_str(), number);
        return nullptr;
    }
    return text;
}

// String constant n, or null after an error naming the instruction.
const char* Constant(CJaffaVM& vm, std::int32_t n, const char* name) {
    const char* text = vm.GetScript().GetString(n);
    if (!text)
        vm.ReportError(common::SJ("存在しない文字列データ%d：命令コード【 %s 】").c_str(), n, name);
    return text;
}

// The result is a separate string, so it stays usable after the page is rewritten or released.
std::string TextOf(const CPage& page) {
    return std::string(page.GetText(), page.GetTextLength());
}

// Null for either page is accepted and reported as a failed copy, so callers such as
// ExecStringAssignRef can pass on lookup results without testing them.
bool Copy(CJaffaVM& vm, CPage* target, const CPage* source, const char* name) {
    if (!target || !source || !target->CopyString(*source))
        return vm.ReportInstructionError(name, "%s", common::SJ(kCopyFailed).c_str());
    return true;
}

// The string page whose number lies in (page, slot), for S_LENGTH and its kin.
CPage* StoredString(CJaffaVM& vm, std::int32_t number, std::int32_t slot, const char* name) {
    std::int32_t stored = -1;
    // Two lookups: the slot gives the number of the text's page, and that number gives the page.
    // The first failure is reported with page and index, the second with the number that was
    // found.
    if (!vm.GetPageManager().GetSlot(number, slot, stored)) {
        vm.ReportInstructionError(
            name, common::SJ("文字列ページ番号の取得に失敗しました\nPage = %d, Index = %d").c_str(), number,
            slot);
        return nullptr;
    }
    CPage* text = vm.GetPageManager().GetPage(stored);
    if (!text)
        vm.ReportInstructionError(name, common::SJ("文字列ページ[%d]の取得に失敗しました").c_str(), stored);
    return text;
}

// Differs from ReleaseArgument only in the report: here the instruction's name is formatted into
// the message, there it is handed to ReportInstructionError.
bool Release(CJaffaVM& vm, std::int32_t number, const char* name) {
    if (vm.GetPageManager().DeletePage(number))
        return true;
    return vm.ReportError(
        common::SJ("存在しない文字列ページを削除しようとしている：命令コード【 %s 】").c_str(), name);
}

bool ReleaseArgument(CJaffaVM& vm, std::int32_t number, const char* name) {
    if (vm.GetPageManager().DeletePage(number))
        return true;
    return vm.ReportInstructionError(name, "%s",
                                     common::SJ("存在しない文字列ページを削除しようとしている").c_str());
}

// a, b -> flag from the two texts popped as string arguments.
template <typename Compare>
bool CompareArguments(CJaffaVM& vm, const char* name, Compare compare) {
    std::string b;
    std::string a;
    // The right operand lies on top, so b is popped before a. Swapping the two would make S_LT
    // answer as S_GT.
    if (!vm.PopStringText(b, name) || !vm.PopStringText(a, name))
        return false;
    return vm.Push(compare(a, b) ? 1 : 0, name);
}

// a, b -> flag; both pages are released after the flag is pushed.
bool EqualityOf(CJaffaVM& vm, const char* name, bool wantEqual) {
    const std::int32_t* cells = vm.PopCells(2, name);
    if (!cells)
        return false;
    // Both numbers are copied out because they are needed again after Push, when the popped cells
    // need no longer hold them.
    const std::int32_t a = cells[0];
    const std::int32_t b = cells[1];
    CPage* second = StringPage(vm, b);
    if (!second)
        return vm.ReportInstructionError(name, common::SJ("関数ページの取得に失敗%d").c_str(), b);
    CPage* first = StringPage(vm, a);
    if (!first)
        return vm.ReportInstructionError(name, common::SJ("関数ページの取得に失敗%d").c_str(), a);
    const bool differs = first->DiffersFrom(*second);
    // DiffersFrom is the opposite of equality, hence the !=. For equal texts S_EQ computes false
    // != true and pushes 1, and S_NE computes false != false and pushes 0.
    if (!vm.Push(differs != wantEqual ? 1 : 0, name))
        return false;
    // Failed releases are ignored here.
    vm.GetPageManager().DeletePage(a);
    vm.GetPageManager().DeletePage(b);
    return true;
}

// destination, source -> the source's text appended to the destination's
// (both pages stay); false after reporting.
inline bool AppendArgument(CJaffaVM& vm, const char* name, std::int32_t& destination, std::int32_t& source) {
    const std::int32_t* cells = vm.PopCells(2, name);
    if (!cells)
        return false;
    // Both numbers go back to the caller, which still needs the destination to copy it, or to act
    // as if it had, and the source to release it.
    destination = cells[0];
    source = cells[1];
    const CPage* origin = StringPage(vm, source);
    if (!origin)
        return vm.ReportInstructionError(name, common::SJ("関数ページの取得に失敗%d").c_str(), source);
    CPage* target = StringPage(vm, destination);
    if (!target)
        return vm.ReportInstructionError(name, common::SJ("関数ページの取得に失敗%d").c_str(), destination);
    if (!target->AppendString(*origin))
        return vm.ReportInstructionError(name, "%s", common::SJ(kCopyFailed).c_str());
    return true;
}

// The destination is named by the stack and the source by the slot operand. The source string
// stays in its slot and nothing is pushed.
bool AssignFromSlot(CJaffaVM& vm, CPage* page, const char* name) {
    const std::int32_t slot = vm.ReadOperand();
    CPage* target = PopDestination(vm, name);
    if (!target)
        return false;
    const CPage* source = SlotString(vm, page, slot, name);
    return source && Copy(vm, target, source, name);
}

// -> a new page with a copy of the slot's text; -1 when none can be made.
bool CopyOfSlot(CJaffaVM& vm, CPage* page, const char* name) {
    const std::int32_t slot = vm.ReadOperand();
    // Called for its checks alone: once it has accepted the slot, the plain index into Slots()
    // below is in range and names a string page.
    if (!SlotString(vm, page, slot, name))
        return false;
    return vm.Push(vm.GetPageManager().DuplicateStringPage(page->Slots()[slot]), name);
}

// slot, n -> flag: 1 when the slot's text equals constant n (or differs, for wantEqual false).
bool SlotAgainstConstant(CJaffaVM& vm, CPage* page, const char* name, bool wantEqual) {
    const std::int32_t slot = vm.ReadOperand();
    const std::int32_t n = vm.ReadOperand();
    const CPage* text = SlotString(vm, page, slot, name);
    if (!text)
        return false;
    const char* constant = Constant(vm, n, name);
    if (!constant)
        return false;
    // Two flags are compared: with wantEqual false, a slot holding "ab" against the constant "cd"
    // gives false == false and pushes 1.
    return vm.Push(text->EqualsText(constant) == wantEqual ? 1 : 0, name);
}

// The operands are the member's slot, then the local's. Both texts belong to their slots, so
// unlike in EqualityOf no page is released. The member is looked up first, so if both slots are
// bad the error is the member's.
bool MemberAgainstLocal(CJaffaVM& vm, const char* name, bool wantEqual) {
    const std::int32_t memberSlot = vm.ReadOperand();
    const std::int32_t localSlot = vm.ReadOperand();
    const CPage* member = SlotString(vm, vm.GetStructPage(), memberSlot, name);
    if (!member)
        return false;
    const CPage* local = SlotString(vm, vm.GetLocalPage(), localSlot, name);
    if (!local)
        return false;
    return vm.Push(member->DiffersFrom(*local) != wantEqual ? 1 : 0, name);
}

// A page with data whose first byte is the NUL.
bool IsEmptyText(const CPage& page) {
    // One byte decides, so no length has to be worked out; a page without a buffer gives false.
    const std::uint8_t* data = page.GetBuffer();
    return data && data[0] == 0;
}

// The string stays in its slot; S_EMPTY, by contrast, consumes the page it tests.
bool SlotEmpty(CJaffaVM& vm, CPage* page, const char* name) {
    const std::int32_t slot = vm.ReadOperand();
    const CPage* text = SlotString(vm, page, slot, name);
    return text && vm.Push(IsEmptyText(*text) ? 1 : 0, name);
}

// (page, slot) -> measure of the stored text.
template <typename Measure>
bool MeasureStored(CJaffaVM& vm, const char* name, Measure measure) {
    const std::int32_t* cells = vm.PopCells(2, name);
    if (!cells)
        return false;
    // The text still belongs to the slot it was found through, so it is measured and not released.
    const CPage* text = StoredString(vm, cells[0], cells[1], name);
    return text && vm.Push(measure(*text), name);
}

// s -> measure of s; s is released.
template <typename Measure>
bool MeasureTemporary(CJaffaVM& vm, const char* name, Measure measure) {
    std::int32_t number = -1;
    if (!vm.Pop(number, name))
        return false;
    const CPage* text = StringPage(vm, number);
    if (!text)
        return vm.ReportInstructionError(name, common::SJ("文字列ページ[%d]の取得に失敗しました").c_str(),
                                         number);
    // Measured before the release, because text points to the page that Release deletes. The value
    // is pushed only when the release succeeded.
    const std::int32_t value = measure(*text);
    return Release(vm, number, name) && vm.Push(value, name);
}

// The page an editing instruction works on.
CPage* EditedPage(CJaffaVM& vm, std::int32_t number, const char* name) {
    // The instructions that use this change the page in place; they neither release it nor push
    // its number back.
    CPage* text = StringPage(vm, number);
    if (!text)
        vm.ReportInstructionError(name, common::SJ("文字列ページの取得に失敗しました\nPage = %d").c_str(),
                                  number);
    return text;
}

// The text comes from a string outside the page, so SetString does not read from the buffer it is
// replacing.
bool StoreEdited(CJaffaVM& vm, CPage& page, const std::string& text, const char* name) {
    if (!page.SetString(text.data(), text.size()))
        return vm.ReportInstructionError(name, "%s", common::SJ("文字列データ設定に失敗しました").c_str());
    return true;
}

// The function of call frame depth, counted from the outermost active call.
std::string FunctionNameAt(CJaffaVM& vm, std::int32_t depth) {
    // A negative depth gives an empty name, and so does a depth with no matching call, which falls
    // out of the loop below.
    if (depth < 0)
        return {};
    const CIntStack& frames = vm.GetLocalPageStack();
    std::int32_t frame = 0;
    // Only entries that hold a page count as frames. With entries -1, 7 and 9, depth 0 skips -1
    // and takes page 7; depth 1 lets 7 pass, raising frame to 1, and takes page 9.
    for (std::size_t i = 0; i < frames.GetCount(); ++i) {
        const std::int32_t number = frames.At(i);
        if (number < 0)
            continue;  // the entry under every call
        if (frame++ != depth)
            continue;
        // The frame's local page leads to its function through m_owner. If either cannot be found,
        // the name is empty and no error is raised.
        const CPage* local = vm.GetPageManager().GetPage(number);
        const CFunction* function = local ? vm.GetScript().GetFunction(local->m_owner) : nullptr;
        return function ? function->m_name : std::string();
    }
    return {};
}

}  // namespace

// ------------------------------------------------------------ push, assign, join

bool ExecStringPush(CJaffaVM& vm) {
    const std::int32_t n = vm.ReadOperand();
    const char* text = vm.GetScript().GetString(n);
    if (!text)
        return vm.ReportError(common::SJ("存在しない文字列データ%d：命令コード【 S_PUSH 】").c_str(), n);
    // Each execution makes a new page and leaves its number on the stack; the instruction that
    // finally consumes the number has to release the page.
    std::int32_t number = -1;
    if (!vm.GetPageManager().NewStringPageFrom(text, number))
        return vm.ReportError("%s", common::SJ("文字列ページの生成に失敗：命令コード【 S_PUSH 】").c_str());
    return vm.Push(number, "S_PUSH");
}

bool ExecStringPop(CJaffaVM& vm) {
    std::int32_t number = -1;
    // The page must go with its number: if the number alone were dropped, nothing on the stack
    // could name the page for a later release.
    return vm.Pop(number, "S_POP") && Release(vm, number, "S_POP");
}

bool ExecStringAdd(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "S_ADD");
    if (!cells)
        return false;
    const std::int32_t a = cells[0];
    const std::int32_t b = cells[1];
    const CPage* first = StringPage(vm, a);
    if (!first)
        return vm.ReportError("%s", common::SJ("ページの取得に失敗１：命令コード【 S_ADD 】").c_str());
    const CPage* second = StringPage(vm, b);
    if (!second)
        return vm.ReportError("%s", common::SJ("ページの取得に失敗２：命令コード【 S_ADD 】").c_str());
    // Joined outside both pages because b is released before a is written. With "ab" in a and "cd"
    // in b, joined is "abcd"; a receives it and a's number is pushed, so a's page is reused for
    // the result.
    const std::string joined = TextOf(*first) + TextOf(*second);
    // b goes first; a is written only when that release succeeded.
    if (!Release(vm, b, "S_ADD"))
        return false;
    // Looked up anew, so that no pointer taken before the release is used after it.
    CPage* target = StringPage(vm, a);
    if (!target || !target->SetString(joined.data(), joined.size()))
        return vm.ReportError("%s", common::SJ("代入エラー：命令コード【 S_ADD 】").c_str());
    return vm.Push(a, "S_ADD");
}

bool ExecStringAssign(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "S_ASSIGN");
    if (!cells)
        return false;
    const std::int32_t destination = cells[0];
    const std::int32_t source = cells[1];
    CPage* target = StringPage(vm, destination);
    if (!target) {
        return vm.ReportError(common::SJ("ページの取得に失敗１:%d：命令コード【  S_ASSIGN 】").c_str(),
                              destination);
    }
    const CPage* origin = StringPage(vm, source);
    if (!origin)
        return vm.ReportError("%s", common::SJ("ページの取得に失敗２：命令コード【  S_ASSIGN 】").c_str());
    // The source's number goes back on the stack as the value of the assignment, so its page is
    // not released here; that is left to a later instruction such as S_POP.
    return Copy(vm, target, origin, "S_ASSIGN") && vm.Push(source, "S_ASSIGN");
}

bool ExecStringRef(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "S_REF");
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    const CPage* page = vm.GetPageManager().GetPage(number);
    if (!page)
        return vm.ReportError(common::SJ("関数ページの取得に失敗１　%d：命令コード【 S_REF 】").c_str(),
                              number);
    std::int32_t stored = -1;
    if (!page->GetInt(slot, stored)) {
        return vm.ReportInstructionError(
            "S_REF", common::SJ("string配列範囲外エラー\nPage = %d, Index = %d").c_str(), number, slot);
    }
    // Tested ahead of the copy, so that a slot naming no page gets a message with its number,
    // distinct from a copy that could not be made.
    if (!StringPage(vm, stored))
        return vm.ReportError(common::SJ("関数ページの取得に失敗２　%d：命令コード【 S_REF 】").c_str(),
                              stored);
    // What is pushed is a page of its own: its consumer may edit or release it while the stored
    // string stays as it is.
    const std::int32_t copy = vm.GetPageManager().DuplicateStringPage(stored);
    if (copy < 0)
        return vm.ReportError("%s", common::SJ("文字列ページの生成に失敗：命令コード【 S_REF 】").c_str());
    return vm.Push(copy, "S_REF");
}

bool ExecStringPlusA2(CJaffaVM& vm) {
    const char* name = "S_PLUSA2";
    std::int32_t destination = -1;
    std::int32_t source = -1;
    // The append happens in place and the result is then duplicated: with "ab" in the destination
    // and "cd" in the source, the destination becomes "abcd" and a second page holding "abcd" is
    // pushed.
    if (!AppendArgument(vm, name, destination, source))
        return false;
    const std::int32_t copy = vm.GetPageManager().DuplicateStringPage(destination);
    if (copy < 0) {
        return vm.ReportInstructionError(name, "%s",
                                         common::SJ("一時文字列オブジェクトの生成に失敗しました").c_str());
    }
    if (!vm.Push(copy, name))
        return false;
    // The source is released after the copy has taken its number. ExecStringPlusA2Dropped and
    // ExecStringPushAppendDropped repeat this order, so a change here has to be made there as
    // well.
    return ReleaseArgument(vm, source, name);
}

// Does S_PLUSA2 and the S_POP behind it in one step. It does not check that an S_POP follows;
// whoever calls it must know that, since the pointer is moved past one.
bool ExecStringPlusA2Dropped(CJaffaVM& vm) {
    const char* name = "S_PLUSA2";
    std::int32_t destination = -1;
    std::int32_t source = -1;
    if (!AppendArgument(vm, name, destination, source))
        return false;
    // The copy S_POP would release at once is not made; its page number and
    // serial are taken and given back in the same order, so that the pages
    // made afterwards are numbered as after the two instructions.
    CPageManager& pages = vm.GetPageManager();
    // Taken before the source is released. The other way round, the copy could be given the number
    // the source had just freed, and later pages would be numbered differently.
    const std::int32_t copy = pages.NewNumber();
    if (copy < 0) {
        return vm.ReportInstructionError(name, "%s",
                                         common::SJ("一時文字列オブジェクトの生成に失敗しました").c_str());
    }
    pages.NextSerial();
    const bool released = ReleaseArgument(vm, source, name);
    // Given back before the release is judged, so the number is not lost when that release failed.
    pages.FreeNumber(copy);
    if (!released)
        return false;
    vm.SetInstructionPointer(vm.GetInstructionPointer() + 2);  // past the S_POP
    return true;
}

// Does S_PUSH, S_PLUSA2 and S_POP as one: the constant is appended straight to the string whose
// number is on top of the stack. The caller must know that the other two instructions follow, as
// this is not checked here.
bool ExecStringPushAppendDropped(CJaffaVM& vm) {
    std::int32_t n = 0;
    // The operand is read without moving the pointer, because the fallback calls ExecStringPush,
    // which reads the same operand itself.
    std::memcpy(&n, vm.GetInstructionPointer(), 4);
    const char* text = vm.GetScript().GetString(n);
    CVMStack& stack = vm.GetStack();
    std::int32_t* top = stack.GetTop();
    CPage* target = nullptr;
    // At the base there is no destination to take, and at the end there is no room for the number
    // S_PUSH would push. Both cases, like a missing constant or page, leave target null and go the
    // plain way, so that the separate instructions deal with them.
    if (text && top != stack.GetBase() && top != stack.GetEnd())
        target = StringPage(vm, top[-1]);
    // Anything unusual: S_PUSH alone, the others after it as they come.
    if (!target)
        return ExecStringPush(vm);
    // The pages the three instructions would make and release at once are
    // not made; their numbers and serials are taken and given back in the
    // same order (the constant's, the copy's; the constant's freed first).
    CPageManager& pages = vm.GetPageManager();
    const std::int32_t constant = pages.NewNumber();
    if (constant < 0)
        return vm.ReportError("%s", common::SJ("文字列ページの生成に失敗：命令コード【 S_PUSH 】").c_str());
    pages.NextSerial();
    // The net effect of the three on the stack: S_PUSH adds a number, S_PLUSA2 takes two and
    // leaves one, and S_POP takes that. Only the destination's number is gone in the end.
    stack.SetTop(top - 1);
    if (!target->AppendText(text, std::strlen(text))) {
        // Every exit after NewNumber has to give the constant's number back, or it would stay
        // taken with no page behind it.
        pages.FreeNumber(constant);
        return vm.ReportInstructionError("S_PLUSA2", "%s", common::SJ(kCopyFailed).c_str());
    }
    const std::int32_t copy = pages.NewNumber();
    if (copy < 0) {
        pages.FreeNumber(constant);
        return vm.ReportInstructionError("S_PLUSA2", "%s",
                                         common::SJ("一時文字列オブジェクトの生成に失敗しました").c_str());
    }
    pages.NextSerial();
    pages.FreeNumber(constant);
    pages.FreeNumber(copy);
    // Past the operand, S_PLUSA2 and S_POP.
    vm.SetInstructionPointer(vm.GetInstructionPointer() + 8);
    return true;
}

bool ExecStringAssignRef(CJaffaVM& vm) {
    const char* name = "SH_S_ASSIGN_REF";
    const std::int32_t* cells = vm.PopCells(3, name);
    if (!cells)
        return false;
    const std::int32_t destination = cells[0];
    const std::int32_t number = cells[1];
    const std::int32_t slot = cells[2];
    std::int32_t stored = -1;
    if (!vm.GetPageManager().GetSlot(number, slot, stored)) {
        return vm.ReportError(
            common::SJ("文字列ページの取得に失敗しました\nページ = %d, インデックス = %d").c_str(), number,
            slot);
    }
    // Nothing is pushed and neither page is released: the source remains in its slot and the
    // destination keeps its page number.
    return Copy(vm, StringPage(vm, destination), StringPage(vm, stored), name);
}

bool ExecStringAssignFuncStackName(CJaffaVM& vm) {
    const char* name = "SH_S_ASSIGN_FUNCSTACKNAME";
    std::int32_t depth = 0;
    if (!vm.Pop(depth, name))
        return false;
    // The depth lies on top and the destination beneath it, so the two pops cannot change places.
    CPage* target = PopDestination(vm, name);
    if (!target)
        return false;
    // A depth without a call yields an empty name, so the destination is then set to an empty text
    // and the instruction still succeeds.
    const std::string function = FunctionNameAt(vm, depth);
    return StoreEdited(vm, *target, function, name);
}

bool ExecStringAssignConstant(CJaffaVM& vm) {
    const char* name = "SH_S_ASSIGN_STR0";
    const std::int32_t n = vm.ReadOperand();
    CPage* target = PopDestination(vm, name);
    if (!target)
        return false;
    const char* text = vm.GetScript().GetString(n);
    // A constant that does not exist is written as the text "(null)" and not reported, which is
    // why Constant is not used here.
    target->SetString(text ? text : "(null)");
    return true;
}

bool ExecStringAssignLocal(CJaffaVM& vm) {
    // This and the next two differ only in the page that the slot operand indexes.
    return AssignFromSlot(vm, vm.GetLocalPage(), "SH_SASSIGN_LOCALSREF");
}

bool ExecStringAssignMember(CJaffaVM& vm) {
    return AssignFromSlot(vm, vm.GetStructPage(), "SH_SASSIGN_STRUCTSREF");
}

bool ExecStringAssignGlobal(CJaffaVM& vm) {
    return AssignFromSlot(vm, vm.GetGlobalPage(), "SH_SASSIGN_GLOBALSREF");
}

bool ExecMemberStringAssignLocal(CJaffaVM& vm) {
    const char* name = "SH_STRUCTREF_SASSIGN_LOCALSREF";
    // Target and source are both slots, given as member slot, then local slot; the stack is not
    // used at all.
    const std::int32_t memberSlot = vm.ReadOperand();
    const std::int32_t localSlot = vm.ReadOperand();
    CPage* target = SlotString(vm, vm.GetStructPage(), memberSlot, name);
    if (!target)
        return false;
    const CPage* source = SlotString(vm, vm.GetLocalPage(), localSlot, name);
    return source && Copy(vm, target, source, name);
}

bool ExecMemberCopy(CJaffaVM& vm) {
    // The pushed page is separate from the member's string, which keeps its place in the struct
    // page.
    return CopyOfSlot(vm, vm.GetStructPage(), "SH_MEM_COPY");
}

bool ExecGlobalCopy(CJaffaVM& vm) {
    return CopyOfSlot(vm, vm.GetGlobalPage(), "SH_GLOBAL_COPY");
}

bool ExecLocalCopy(CJaffaVM& vm) {
    return CopyOfSlot(vm, vm.GetLocalPage(), "SH_LOC_COPY");
}

// ------------------------------------------------------------ comparisons

bool ExecStringEq(CJaffaVM& vm) {
    // S_EQ and S_NE consume both of their pages; the slot comparisons further down consume none.
    return EqualityOf(vm, "S_EQ", true);
}

bool ExecStringNe(CJaffaVM& vm) {
    return EqualityOf(vm, "S_NE", false);
}

// std::string compares its bytes as unsigned values, shorter prefix first.
bool ExecStringLt(CJaffaVM& vm) {
    // With "ab" beneath "abc" on the stack, a is "ab", b is "abc" and the flag is 1.
    return CompareArguments(vm, "S_LT", [](const std::string& a, const std::string& b) { return a < b; });
}

bool ExecStringGt(CJaffaVM& vm) {
    return CompareArguments(vm, "S_GT", [](const std::string& a, const std::string& b) { return a > b; });
}

bool ExecStringLte(CJaffaVM& vm) {
    return CompareArguments(vm, "S_LTE", [](const std::string& a, const std::string& b) { return a <= b; });
}

bool ExecStringGte(CJaffaVM& vm) {
    return CompareArguments(vm, "S_GTE", [](const std::string& a, const std::string& b) { return a >= b; });
}

bool ExecMemberEqLocal(CJaffaVM& vm) {
    return MemberAgainstLocal(vm, "SH_MEM_S_EQ_LOC", true);
}

bool ExecMemberNeLocal(CJaffaVM& vm) {
    return MemberAgainstLocal(vm, "SH_MEM_S_NE_LOC", false);
}

bool ExecLocalEqConstant(CJaffaVM& vm) {
    return SlotAgainstConstant(vm, vm.GetLocalPage(), "SH_LOC_S_EQ_STR0", true);
}

bool ExecLocalNeConstant(CJaffaVM& vm) {
    return SlotAgainstConstant(vm, vm.GetLocalPage(), "SH_LOC_S_NE_STR0", false);
}

bool ExecMemberNeConstant(CJaffaVM& vm) {
    return SlotAgainstConstant(vm, vm.GetStructPage(), "SH_MEM_S_NE_STR0", false);
}

bool ExecGlobalNeConstant(CJaffaVM& vm) {
    return SlotAgainstConstant(vm, vm.GetGlobalPage(), "SH_GLOBAL_S_NE_STR0", false);
}

bool ExecIfStringRefNeConstant(CJaffaVM& vm) {
    const char* name = "SH_IF_SREF_NE_STR0";
    // The operands are the constant's number, then the jump address; the page and slot of the text
    // come from the stack.
    const std::int32_t n = vm.ReadOperand();
    const std::int32_t address = vm.ReadOperand();
    const std::int32_t* cells = vm.PopCells(2, name);
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    std::int32_t stored = -1;
    const CPage* text = vm.GetPageManager().GetSlot(number, slot, stored) ? StringPage(vm, stored) : nullptr;
    if (!text) {
        return vm.ReportInstructionError(
            name, common::SJ("文字列ページの取得に失敗しました\nページ = %d, インデックス = %d").c_str(),
            number, slot);
    }
    const char* constant = Constant(vm, n, name);
    if (!constant)
        return false;
    // Equal texts go on with the next instruction. Differing texts jump, and the result of JumpTo
    // becomes the result of the instruction.
    return text->EqualsText(constant) || vm.JumpTo(address);
}

// ------------------------------------------------------------ measuring, searching

bool ExecStringLength(CJaffaVM& vm) {
    return MeasureStored(vm, "S_LENGTH", [](const CPage& text) { return text.GetLength(); });
}

bool ExecStringLengthByte(CJaffaVM& vm) {
    // Counts bytes, so a two-byte character adds 2.
    return MeasureStored(vm, "S_LENGTHBYTE",
                         [](const CPage& text) { return static_cast<std::int32_t>(text.GetTextLength()); });
}

bool ExecStringLength2(CJaffaVM& vm) {
    // Takes the same measure as S_LENGTH, but of a temporary whose own number is on the stack, and
    // releases it.
    return MeasureTemporary(vm, "S_LENGTH2", [](const CPage& text) { return text.GetLength(); });
}

bool ExecStringLengthByte2(CJaffaVM& vm) {
    return MeasureTemporary(vm, "S_LENGTHBYTE2", [](const CPage& text) {
        return static_cast<std::int32_t>(text.GetTextLength());
    });
}

bool ExecStringEmpty(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "S_EMPTY"))
        return false;
    const CPage* text = StringPage(vm, number);
    if (!text)
        return vm.ReportInstructionError("S_EMPTY", common::SJ("関数ページの取得に失敗%d").c_str(), number);
    // Decided before the release, while text still points to a live page.
    const bool empty = IsEmptyText(*text);
    return ReleaseArgument(vm, number, "S_EMPTY") && vm.Push(empty ? 1 : 0, "S_EMPTY");
}

bool ExecStringRefEmpty(CJaffaVM& vm) {
    return MeasureStored(vm, "SH_SREF_EMPTY", [](const CPage& text) { return IsEmptyText(text) ? 1 : 0; });
}

bool ExecLocalStringEmpty(CJaffaVM& vm) {
    return SlotEmpty(vm, vm.GetLocalPage(), "SH_LOC_S_EMPTY");
}

bool ExecMemberStringEmpty(CJaffaVM& vm) {
    return SlotEmpty(vm, vm.GetStructPage(), "SH_MEM_S_EMPTY");
}

bool ExecGlobalStringEmpty(CJaffaVM& vm) {
    return SlotEmpty(vm, vm.GetGlobalPage(), "SH_GLOBAL_S_EMPTY");
}

bool ExecStringFind(CJaffaVM& vm) {
    // The needle lies on top and is taken as a string of its own; the text to search is beneath
    // it.
    std::string needle;
    if (!vm.PopStringText(needle, "S_FIND"))
        return false;
    // The text is searched in its page, then released as PopStringText would.
    std::int32_t number = -1;
    if (!vm.Pop(number, "S_FIND"))
        return false;
    const CPage* page = vm.GetPageManager().GetPage(number);
    if (!page)
        return vm.ReportInstructionError("S_FIND", common::SJ("関数ページの取得に失敗%d").c_str(), number);
    const std::string_view text(page->GetText(), page->GetTextLength());
    // Character index of the first match that starts on a character; an
    // empty needle matches at 0 of any text that is not empty. Each byte
    // match found is tested against the characters walked up to it.
    std::int32_t found = -1;
    // pos is a byte offset and index the count of characters before it. They advance together, and
    // index is what gets pushed.
    std::int32_t index = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t pos = 0; pos < text.size();) {
        // An empty needle matches at pos itself, so the first round finds 0. An empty text does
        // not enter the loop and leaves -1.
        const void* hit = memmem(text.data() + pos, text.size() - pos, needle.data(), needle.size());
        if (!hit)
            break;
        const auto match = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        // A hit may be the second byte of a character. In the bytes 83 5C 5C, the needle 5C is
        // first hit at 1; the walk goes from 0 to 2 and index to 1, which is past the hit. The
        // search resumes at 2, hits there, and found is 1.
        while (pos < match) {
            // Bytes below 0x80 are one character each: eight at a time.
            std::uint64_t run;
            // The bound keeps the eight bytes in front of the match, so the jump cannot pass it or
            // read beyond the text. memcpy is used because bytes + pos need not be aligned. A
            // single byte with its high bit set sends the walk to the one-character step below.
            if (pos + 8 <= match && (std::memcpy(&run, bytes + pos, 8), (run & 0x8080808080808080u) == 0)) {
                pos += 8;
                index += 8;
                continue;
            }
            pos += common::IsLeadByte(bytes[pos]) ? 2 : 1;
            ++index;
        }
        if (pos == match) {
            found = index;
            break;
        }
    }
    // text is a view into the page, so the release has to wait until the search is over.
    return ReleaseArgument(vm, number, "S_FIND") && vm.Push(found, "S_FIND");
}

// ------------------------------------------------------------ cutting, editing

bool ExecStringGetPart(CJaffaVM& vm) {
    const char* name = "S_GETPART";
    const std::int32_t* cells = vm.PopCells(3, name);
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    // A negative start counts as 0, while the length is handed to GetPart as it came.
    const std::int32_t start = std::max<std::int32_t>(cells[1], 0);
    const std::int32_t length = cells[2];
    const CPage* text = StringPage(vm, number);
    if (!text)
        return vm.ReportInstructionError(name, common::SJ("関数ページの取得に失敗%d").c_str(), number);
    const std::string part = text->GetPart(start, length);
    std::int32_t made = -1;
    // The new page is made before the source is released, so if making it fails the source page is
    // still there.
    if (!vm.GetPageManager().NewStringPageFrom(part.c_str(), made))
        return vm.ReportInstructionError(name, "%s", common::SJ("文字列ページの生成に失敗").c_str());
    return ReleaseArgument(vm, number, name) && vm.Push(made, name);
}

bool ExecStringPushBack2(CJaffaVM& vm) {
    const char* name = "S_PUSHBACK2";
    const std::int32_t* cells = vm.PopCells(2, name);
    if (!cells)
        return false;
    const std::int32_t code = cells[1];
    CPage* page = EditedPage(vm, cells[0], name);
    if (!page)
        return false;
    // The low byte, then for a code above 255 the second; a zero byte ends
    // what is appended.
    std::string text = TextOf(*page);
    const char bytes[2] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF)};
    // Code 0x41 appends the byte 41, 0xA082 appends 82 and then A0, and 0 appends nothing.
    for (int i = 0; i < (code > 255 ? 2 : 1) && bytes[i] != 0; ++i)
        text += bytes[i];
    return StoreEdited(vm, *page, text, name);
}

bool ExecStringPopBack2(CJaffaVM& vm) {
    const char* name = "S_POPBACK2";
    std::int32_t number = -1;
    if (!vm.Pop(number, name))
        return false;
    CPage* page = EditedPage(vm, number, name);
    if (!page)
        return false;
    std::string text = TextOf(*page);
    if (!text.empty()) {
        // Walked from the front, because a trailing byte alone does not tell whether it is a
        // character or the second half of one. For the bytes 41 82 A0, last goes from 0 to 1, next
        // becomes 3, the loop ends, and cutting at 1 leaves 41.
        std::size_t last = 0;
        for (;;) {
            const std::size_t next =
                last + (common::IsLeadByte(static_cast<unsigned char>(text[last])) ? 2 : 1);
            // A lead byte standing alone at the end puts next one past the size; >= catches that
            // too, and the byte is removed as one character.
            if (next >= text.size())
                break;
            last = next;
        }
        text.resize(last);
    }
    // An empty text is written back as it was, so popping from it is no error.
    return StoreEdited(vm, *page, text, name);
}

bool ExecStringErase2(CJaffaVM& vm) {
    const char* name = "S_ERASE2";
    // The topmost cell is popped and not used.
    const std::int32_t* cells = vm.PopCells(3, name);
    if (!cells)
        return false;
    CPage* page = EditedPage(vm, cells[0], name);
    if (!page)
        return false;
    // Works directly on the page, without the copy that TextOf and StoreEdited make for the two
    // instructions above, and pushes nothing back.
    page->EraseChar(cells[1]);
    return true;
}

}  // namespace kolm3vm
