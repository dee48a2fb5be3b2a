/*
 * Turns the source names in the shared state into list rows and makes the text of a file row. Row
 * numbers and source indexes drift apart with each heading, so a file row carries its own source
 * index.
 */
#include "tools/script_debugger/file_list_rows.h"

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "tools/script_debugger/shared_state.h"

namespace dpanalysis {

std::vector<SFileListRow> BuildFileListRows() {
    std::vector<SFileListRow> rows;
    std::string previous;
    const auto count = static_cast<std::int32_t>(SharedState().m_sourceNames.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = GetSourceName(i);
        const std::string folder = common::GetDirectoryName(name);
        // Only neighbours are compared: files in folders a, a, b, a get the headings a, b, a.
        // Leading files with an empty folder text get none.
        if (folder != previous) {
            rows.push_back({SFileListRow::kFolder, folder, -1});
            previous = folder;
        }
        rows.push_back({SFileListRow::kFile, common::GetFileName(name), i});
    }
    return rows;
}

std::string FileRowText(const SFileListRow& row) {
    const auto& shown = SharedState().m_sourceShown;
    const bool on = row.m_source >= 0 && static_cast<std::size_t>(row.m_source) < shown.size() &&
                    shown[static_cast<std::size_t>(row.m_source)] != 0;
    return common::FormatString("%s %s", common::SJ(on ? "○" : "×").c_str(), row.m_text.c_str());
}

}  // namespace dpanalysis
