#pragma once

#include <string>

#include "data_files/xxi/table_loader.h"
#include "data_files/xxi/token_file.h"

namespace xxi {

// Loader of the text form: statements in a Shift-JIS text stored with the
// 4-bit halves of every byte exchanged.
class CApp : public CTableLoader {
public:
    // Largest table the text form may declare, in cells (rows times columns,
    // a row without columns counting one): the counts are plain numbers in the
    // text, so nothing else bounds what they make us allocate.
    static constexpr long long kMaxCells = 1LL << 22;

    CApp() = default;
    bool Load(const char* path) override;

protected:
    ~CApp() override = default;

private:
    bool RunStatement(const std::string& keyword);
    bool ParseVersion();
    bool ParseNumofLink();
    bool ParseNumofDWORD();
    bool ParseNumofString();
    bool ParseDefaultDWORD();
    bool ParseDWORD();
    bool ParseData();
    // Reads "= n" after a count keyword; reports the keyword's messages.
    bool ParseCount(const char* missingEqual, const char* missingNumber, int& value);
    // Writes the values of one row line into rows first to last (none when first > last).
    bool ParseValues(int first, int last);
    bool ReportTooLarge(const char* keyword, int value);
    // Reports one "XXI解析エラー" message with the current line; always false.
    bool Report(const char* message);

    CTokenFile m_text;
    std::string m_path;
};

}  // namespace xxi
