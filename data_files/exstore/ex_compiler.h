#pragma once

#include <string>
#include <string_view>

#include "data_files/ex/debug_output_wrapper.h"

namespace exfile {

class CDefineDataFactory;

// The log holder of one compile call: the source passes append their error
// lines to its log, and the store shows the log when the compile fails.
class CEXCompiler {
public:
    CEXCompiler() = default;
    CEXCompiler(const CEXCompiler&) = delete;
    CEXCompiler& operator=(const CEXCompiler&) = delete;
    virtual ~CEXCompiler() = default;

    // One source file into the factory: files other than "txtex"/"txt" are
    // skipped (true); then tokens, includes, numerals, defines, statements
    // and the duplicate check of the whole store.
    bool CompileFile(const std::string& path, CDefineDataFactory& factory);
    // Source bytes held in memory, as a file but without includes.
    bool CompileMemory(std::string_view bytes, CDefineDataFactory& factory);

    // Appends the line and a line feed to the log and writes it to the debug output.
    void AppendLine(const std::string& line);
    const std::string& Log() const { return m_log; }

private:
    bool CheckDuplicates(CDefineDataFactory& factory);

    std::string m_log;
    CDebugOutputWrapper m_debugOutput;
};

}  // namespace exfile
