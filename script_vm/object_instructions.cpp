/*
 * Carries out the script instructions that check assertions, create struct pages and change page
 * reference counts. Each handler pops its operands first and returns false if that fails; a later
 * failure returns whatever the vm's report call gives. Deleting and incrementing accept -1 as a
 * number with nothing to do, but decrementing does not.
 */
#include "script_vm/object_instructions.h"

#include <cstdio>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

// The script pushes condition, expression, file and line in that order, so the line is on top.
// Expression and file are numbers of string pages, which this instruction uses up.
bool ExecAssert(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(4, "ASSERT");
    if (!cells)
        return false;
    const std::int32_t condition = cells[0];
    const std::int32_t expression = cells[1];
    const std::int32_t file = cells[2];
    const std::int32_t line = cells[3];
    CPageManager& pages = vm.GetPageManager();
    const CPage* filePage = pages.GetPage(file);
    const CPage* expressionPage = pages.GetPage(expression);
    if (!filePage || !expressionPage) {
        // One message serves both lookups: it names the file page if that is missing, otherwise
        // the expression page.
        return vm.ReportError(common::SJ("ページの取得に失敗１:%d：命令コード【 ASSERT 】").c_str(),
                              filePage ? expression : file);
    }
    char lineText[32];
    // The longest int takes 11 characters, so with parentheses and terminator at most 14 of the 32
    // bytes are used.
    std::snprintf(lineText, sizeof lineText, "(%d)", line);
    std::string text = common::SJ("【 ");
    text.append(filePage->GetText(), filePage->GetTextLength());
    text += lineText;
    text += common::SJ(" 】\n\n");
    if (vm.IsDebugMode()) {
        text.append(expressionPage->GetText(), expressionPage->GetTextLength());
        text += "\n\n";
    }
    text += common::SJ("ＶＭを続行しますか？");
    // Both pages go before the condition is tested, so a passing assertion releases them too. The
    // message has to be complete by now, since it copies its text out of these pages.
    if (!pages.DeletePage(file) || !pages.DeletePage(expression)) {
        return vm.ReportError(
            "%s", common::SJ("存在しない文字列ページを削除しようとしている：命令コード【 ASSERT 】").c_str());
    }
    if (condition != 0)
        return true;
    // OK goes on with the next instruction; Cancel stops the script.
    if (usernotice::OkCancelBox("%s", text.c_str()) != 1)
        vm.Halt();
    // True even after Halt: stopping at the user's choice is not a failed instruction.
    return true;
}

bool ExecNew(CJaffaVM& vm) {
    std::int32_t structNumber = 0;
    if (!vm.Pop(structNumber, "NEW"))
        return false;
    std::int32_t number = -1;
    if (!vm.GetPageManager().CreateStructPage(structNumber, true, number)) {
        return vm.ReportError(
            common::SJ("【 NEW 】命令\n構造体ページの作成に失敗しました StructNum = %d").c_str(),
            structNumber);
    }
    // The new page's number reaches the stack only when creation succeeded.
    return vm.Push(number, "NEW");
}

bool ExecDeletePage(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "DeletePage"))
        return false;
    // The test for -1 comes first, so DeletePage is not called for it and the instruction
    // succeeds.
    if (number == -1 || vm.GetPageManager().DeletePage(number))
        return true;
    return vm.ReportInstructionError("DeletePage", common::SJ("ページ削除に失敗しました Page = %d").c_str(),
                                     number);
}

bool ExecSpInc(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "SP_INC"))
        return false;
    if (number == -1 || vm.GetPageManager().AddRef(number))
        return true;
    return vm.ReportError(common::SJ("命令コード【 SP_INC 】\nページ%dをインクリメントできません").c_str(),
                          number);
}

bool ExecSpDec(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "SP_DEC"))
        return false;
    CPageManager& pages = vm.GetPageManager();
    // -1 gets no special treatment here: it names no page.
    CPage* page = pages.GetPage(number);
    // A count of 3 simply becomes 2. A count of 1 is left as it is and the page goes to
    // DeletePage, so the last reference is given up through the page manager. A missing page falls
    // through to the report.
    if (page && page->m_refCount != 1) {
        --page->m_refCount;
        return true;
    }
    if (page && pages.DeletePage(number))
        return true;
    return vm.ReportInstructionError("SP_DEC", common::SJ("ページ%dをデクリメントできません").c_str(),
                                     number);
}

}  // namespace kolm3vm
