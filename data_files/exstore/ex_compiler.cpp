/*
 * Runs EX source through the token passes and the statement parser into a factory, collecting
 * error text in one log. A failing step ends the compile at once, and the duplicate check comes
 * last.
 */
#include "data_files/exstore/ex_compiler.h"

#include <vector>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/token_list.h"
#include "foundation/debug_printf.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"

namespace exfile {

void CEXCompiler::AppendLine(const std::string& line) {
    m_log += line;
    m_log += '\n';
    // Plain text, never a format: file names may hold '%'.
    common::DebugPrintf("%s", (line + '\n').c_str());
}

// Turns the factory's answer round: it reports true when duplicates exist, while this returns true
// when there are none.
bool CEXCompiler::CheckDuplicates(CDefineDataFactory& factory) {
    if (!factory.CheckDuplicates())
        return true;
    AppendLine(common::SJ("外部定義ファイルに重複がありました"));
    return false;
}

bool CEXCompiler::CompileFile(const std::string& path, CDefineDataFactory& factory) {
    const std::string extension = common::GetFileExtension(path);
    if (extension != "txtex" && extension != "txt")
        return true;
    CTokenList list(&m_log);
    std::vector<std::string> includedFiles;
    // The order matters: includes are expanded first so that the numeral check and the defines
    // also cover the included tokens.
    if (!list.Load(path) || !list.ExpandIncludes(includedFiles) || !list.CheckNumerals() ||
        !list.ApplyDefines())
        return false;
    if (!CAnalyseFile(&m_log).Parse(list, factory))
        return false;
    // The check spans the whole factory, so a name clashing with an earlier file's definition
    // fails here, at the later file.
    return CheckDuplicates(factory);
}

bool CEXCompiler::CompileMemory(std::string_view bytes, CDefineDataFactory& factory) {
    CTokenList list(&m_log);
    list.Tokenize(bytes);
    if (!list.CheckNumerals() || !list.ApplyDefines())
        return false;
    if (!CAnalyseFile(&m_log).Parse(list, factory))
        return false;
    return CheckDuplicates(factory);
}

}  // namespace exfile
