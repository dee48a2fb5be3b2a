#pragma once

#include <string>
#include <vector>

#include "data_files/ex/debug_output_wrapper.h"
#include "data_files/ex/define_data.h"
#include "data_files/ex/format_data.h"
#include "data_files/ex/numeral.h"

namespace exfile {

class CDefineDataFactory;
class CToken;
class CTokenList;

// Reads the preprocessed tokens of one EX source statement by statement and
// creates its definitions in the factory. Its only state is the compile log;
// the position in the source is the token list's cursor. Every failure is
// reported where it is found and once more by each enclosing level.
class CAnalyseFile {
public:
    static constexpr int kMaxFormatDepth = 64;

    explicit CAnalyseFile(std::string* compileLog) : m_compileLog(compileLog) {}
    virtual ~CAnalyseFile() = default;

    // The statement loop from the first token; stops at the first failing
    // statement. Definitions created before a failure stay in the factory.
    bool Parse(CTokenList& list, CDefineDataFactory& factory);
    // With the cursor on "=": one value into the definition; leaves the cursor
    // on the value's last token.
    bool ParseValue(CDefineDataFactory& factory, CTokenList& list, CDefineData& data);

    // Tables: the statement from its "(", the column format, the data block.
    bool ParseTable(CTokenList& list, CDefineData& data, CDefineDataFactory& factory);
    // depth counts the enclosing nested-table columns; formats nested deeper
    // than kMaxFormatDepth fail, as each level recurses on the stack.
    bool ParseFormat(CTokenList& list, std::vector<CFormatData>& formats, int depth = 0);
    bool ParseTableData(CTokenList& list, const std::vector<CFormatData>& formats,
                        std::vector<CDefineData::Row>& rows, CDefineDataFactory& factory);
    // True when a key error was found.
    bool CheckTableKeys(const std::vector<CFormatData>& formats, const std::vector<CDefineData::Row>& rows);
    bool CheckIntKeys(int keyColumn, const std::vector<CDefineData::Row>& rows);
    bool CheckStringKeys(int keyColumn, const std::vector<CDefineData::Row>& rows);
    // Gives every nested table its formats; false on a cell that is no table.
    bool CheckNestedFormats(std::vector<CDefineData::Row>& rows, const std::vector<CFormatData>& formats);

    // Trees: from the first "*"; leaves the cursor on the tree's last token.
    bool ParseTree(CDefineData& data, CDefineDataFactory& factory, CTokenList& list);

    void ReportError(const std::string& message);
    void ReportErrorAt(const CToken* token, const std::string& message);

private:
    // What stands before a number: a sign and a conversion prefix.
    struct Prefix {
        bool hasSign = false;
        bool negate = false;
        const CToken* conversion = nullptr;  // "int" or "float"
        bool Any() const { return hasSign || conversion; }
    };

    // Reads an optional sign and conversion prefix; token is left on the token
    // after them. signOnlyMessage is reported (without a location) when
    // nothing follows the sign.
    bool ReadPrefix(CTokenList& list, CToken*& token, Prefix& prefix, const char* signOnlyMessage);
    // Sign and prefix applied to a number.
    static void ApplyPrefix(const Prefix& prefix, CNumeral& value, bool* converted);
    // Collects "(" ... ")" from the cursor and computes it; the cursor is left
    // on the closing ")". openLocation is where a missing ")" is reported.
    bool ReadExpression(CTokenList& list, const CToken* openLocation, CNumeral& value);
    bool ParseNumeral(const CToken& numeral, const Prefix& prefix, CDefineData& data);
    bool ParseArray(CDefineDataFactory& factory, CTokenList& list, CDefineData& data);
    bool ParseInitialValue(CTokenList& list, const std::string& typeWord, CFormatData& format);
    bool ParseCell(CTokenList& list, const CFormatData& format, CDefineData& cell,
                   CDefineDataFactory& factory);

    CDebugOutputWrapper m_debugOutput;
    std::string* m_compileLog;
};

}  // namespace exfile
