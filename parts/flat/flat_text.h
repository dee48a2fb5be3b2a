#pragma once

#include <string>

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

// A text field of the Flat records: u32 length n, then n bytes padded with
// zeros to a multiple of 4; the text stops at the first NUL. The padded
// length is computed in 64 bits and must lie inside the reader's range.
bool ReadFlatText(fileimage::CFileImageAnalyser& reader, std::string& text);

// Every '/' becomes '\', walking the text in Shift-JIS so that a trail byte
// is never changed.
std::string NormalizeFlatName(const std::string& name);

}  // namespace partsengine
