/*
 * Builds the version text shown for a game: the content of Version.txt if it is usable, otherwise
 * the number formatted as major and minor.
 */
#include "main_system/version_text.h"

#include <cstdint>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/text/string_functions.h"

namespace kolm0 {

std::string MakeVersionText(const std::string& gamePath, int version) {
    const std::string path = gamePath + "Version.txt";
    if (filesystem::FileExists(path) && filesystem::GetFileSize(path) <= 255) {
        std::vector<std::uint8_t> bytes;
        if (filesystem::LoadFile(path, bytes) && !bytes.empty() && bytes.size() <= 255) {
            std::string text(bytes.begin(), bytes.end());
            // Text after the first NUL is dropped.
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
            if (!text.empty()) {
                return text;
            }
        }
    }
    // The minor part is padded to two digits, so 105 gives "1.05".
    return common::FormatString("%d.%02d", version / 100, version % 100);
}

}  // namespace kolm0
