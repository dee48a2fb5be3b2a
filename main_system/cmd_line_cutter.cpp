/*
 * Cuts a Shift-JIS command line into name and value pairs, where a bare or quoted argument gets an
 * empty name. Cut looks at the first character of each item and leaves the rest to ReadQuoted or
 * ReadWord, which move the shared position past what they read. For example, -H=1F "a b" gives (H,
 * 1F) and (empty, a b).
 */
#include "main_system/cmd_line_cutter.h"

#include "foundation/text/path_functions.h"

namespace kolm0 {

namespace {

// From pos, up to the next double quote, which is skipped. False when the end comes first.
bool ReadQuoted(const std::string& line, std::size_t& pos, std::string& text) {
    text.clear();
    while (pos < line.size()) {
        const auto c = static_cast<unsigned char>(line[pos]);
        if (c == '"') {
            ++pos;
            return true;
        }
        // A lead byte takes the next byte with it unseen, so that byte cannot end the text. A lead
        // byte at the very end means the closing quote is missing.
        if (common::IsLeadByte(c)) {
            if (pos + 1 >= line.size()) {
                break;
            }
            text.append(line, pos, 2);
            pos += 2;
        } else {
            text.push_back(line[pos]);
            ++pos;
        }
    }
    pos = line.size();
    return false;
}

// From pos, up to the next space (skipped) or the end.
void ReadWord(const std::string& line, std::size_t& pos, std::string& text) {
    text.clear();
    while (pos < line.size()) {
        const auto c = static_cast<unsigned char>(line[pos]);
        if (c == ' ') {
            ++pos;
            return;
        }
        // Unlike in quoted text, a lead byte at the very end is kept as a single byte.
        const std::size_t length = common::IsLeadByte(c) && pos + 1 < line.size() ? 2 : 1;
        text.append(line, pos, length);
        pos += length;
    }
}

}  // namespace

// Adds to m_items without clearing it, and items found before a failure stay there, so the result
// must be checked before they are used.
bool CCmdLineCutter::Cut(const std::string& commandLine) {
    std::size_t pos = 0;
    std::string value;
    while (pos < commandLine.size()) {
        const char c = commandLine[pos];
        if (c == '"') {
            ++pos;
            if (!ReadQuoted(commandLine, pos, value)) {
                return false;
            }
            m_items.emplace_back(std::string(), value);
        } else if (c == '-' || c == '/') {
            // The letter and the equals sign must both be there.
            if (pos + 2 >= commandLine.size()) {
                // -D fails here, while -D= passes and gets an empty value from ReadWord.
                return false;
            }
            const std::string name(1, commandLine[pos + 1]);
            if (commandLine[pos + 2] != '=') {
                return false;
            }
            pos += 3;
            if (pos < commandLine.size() && commandLine[pos] == '"') {
                ++pos;
                if (!ReadQuoted(commandLine, pos, value)) {
                    return false;
                }
            } else {
                ReadWord(commandLine, pos, value);
            }
            m_items.emplace_back(name, value);
        } else if (c == ' ') {
            ++pos;
        } else {
            ReadWord(commandLine, pos, value);
            m_items.emplace_back(std::string(), value);
        }
    }
    return true;
}

}  // namespace kolm0
