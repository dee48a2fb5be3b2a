#include "data_files/ex/error_report.h"

#include "data_files/ex/token.h"
#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"

namespace exfile {

void WriteErrorReport(std::string* compileLog, const CToken* token, const std::string& message) {
    std::string text = message;
    if (token) {
        text += common::SJ("　");
        text += token->Describe();
    }
    text += '\n';
    // Plain text, never a format: names in the source may hold '%'.
    common::DebugPrintf("%s", text.c_str());
    if (compileLog)
        compileLog->append(text);
}

}  // namespace exfile
