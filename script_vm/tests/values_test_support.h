#pragma once

#include <string>

#include "platform/text/sjis.h"
#include "vm_test_support.h"

namespace valuestest {

// A machine that runs main bodies. Each script declares the globals result
// (int) and text (string) and main's locals x, y (int) and s, t (string).
class ScriptFixture : public vmtest::VmFixture {
protected:
    static std::string Script(const std::string& body, const std::string& declarations = "") {
        return ".global int result\n.global string text\n" + declarations +
               "\n.function void main\n    .local int x\n    .local int y\n    .local string s\n"
               "    .local string t\n" +
               body + "\n    RETURN\n.main main\n";
    }
    // Runs the body; the value it leaves on the stack goes to result.
    bool RunValue(const std::string& code, const std::string& declarations = "") {
        return RunSource(Script("    PUSHGLOBALPAGE\n    PUSH gl:result\n" + code + "\n    ASSIGN\n    POP",
                                declarations));
    }
    // Runs the body; the string page it leaves on the stack is copied to text.
    bool RunText(const std::string& code, const std::string& declarations = "") {
        return RunSource(
            Script("    PUSHGLOBALPAGE\n    PUSH gl:text\n    REF\n" + code + "\n    S_ASSIGN\n    S_POP",
                   declarations));
    }
    // The text of the string page in a global slot, as UTF-8.
    std::string GlobalText(std::int32_t slot) {
        const kolm3vm::CPage* page = m_vm->GetPageManager().GetPage(Global(slot));
        EXPECT_NE(page, nullptr) << "global " << slot;
        return page ? platform::text::SjisToUtf8(std::string(page->GetText(), page->GetTextLength())) : "";
    }
    // The run ended at the end of main with no other box.
    bool EndedCleanly() const {
        return Shown("main関数の処理が終わりました") && m_recorder.RecordedTexts().size() == 1u;
    }
    std::string FirstBox() const {
        return m_recorder.RecordedTexts().empty() ? std::string() : m_recorder.RecordedTexts()[0];
    }
};

}  // namespace valuestest
