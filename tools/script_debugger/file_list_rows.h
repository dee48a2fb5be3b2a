#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dpanalysis {

// A row of the source-file list: a file, or the heading of the folder the
// files after it lie in.
struct SFileListRow {
    enum Kind : std::int32_t { kFile = 0, kFolder = 1 };
    std::int32_t m_kind = kFile;
    std::string m_text;          // file name without folder, or "folder\"
    std::int32_t m_source = -1;  // -1 for a heading
};

// The rows for the shared state's source names, in source order, with a
// heading before every change of folder.
std::vector<SFileListRow> BuildFileListRows();
// The text drawn for a file row: "○ name" when execution in the file is
// shown, "× name" otherwise.
std::string FileRowText(const SFileListRow& row);

}  // namespace dpanalysis
