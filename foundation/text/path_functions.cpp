/*
 * Splits and joins backslash-separated paths by scanning bytes from the start, since only a
 * forward walk can tell a trail byte from a real '\' or '.'. Each scan advances by CharWidth. The
 * private finders return an index or npos, and the public functions cut the string there, building
 * on one another where one result is a step towards the next.
 */
#include "foundation/text/path_functions.h"

namespace common {
namespace {

// Width of the character that starts at i: 2 for a lead byte, else 1. A lead
// byte at the very end steps past the end, which ends every scan.
inline std::string::size_type CharWidth(const std::string& s, std::string::size_type i) {
    return IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
}

// Index of the extension dot: the last single-byte '.' after the last
// single-byte backslash, or npos.
std::string::size_type FindExtensionDot(const std::string& path) {
    std::string::size_type dot = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); i += CharWidth(path, i)) {
        if (path[i] == '\\') {
            // A dot seen before a backslash belongs to a folder name: in "a.b\c" the dot at index
            // 1 is forgotten at index 3, so no extension is found.
            dot = std::string::npos;
        } else if (path[i] == '.') {
            dot = i;
        }
    }
    return dot;
}

// True when the last character of the path is a single-byte backslash.
bool EndsWithBackslash(const std::string& path) {
    std::string::size_type last = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); i += CharWidth(path, i))
        last = i;
    // If the path ends in a double-byte character, last is size() - 2, so a trail byte of 0x5C
    // fails the second test. For an empty path size() - 1 wraps round to npos and would equal
    // last, so the first test must come before path[last] is read.
    return last != std::string::npos && last == path.size() - 1 && path[last] == '\\';
}

std::string::size_type FindFirstBackslash(const std::string& path) {
    for (std::string::size_type i = 0; i < path.size(); i += CharWidth(path, i)) {
        if (path[i] == '\\')
            return i;
    }
    return std::string::npos;
}

std::string::size_type FindLastBackslash(const std::string& path) {
    std::string::size_type found = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); i += CharWidth(path, i)) {
        if (path[i] == '\\')
            found = i;
    }
    return found;
}

}  // namespace

std::string GetFileExtension(const std::string& path) {
    const auto dot = FindExtensionDot(path);
    if (dot == std::string::npos)
        return std::string();
    return ToLower(path.substr(dot + 1));
}

std::string RemoveExtension(const std::string& path) {
    const auto dot = FindExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string ChangeExtension(const std::string& path, const std::string& suffix) {
    return RemoveExtension(path) + suffix;
}

std::string GetFileName(const std::string& path) {
    const auto pos = FindLastBackslash(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetDirectoryName(const std::string& path) {
    const auto pos = FindLastBackslash(path);
    // Keeping the backslash means this result followed by GetFileName gives the path again.
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string GetFolder(const std::string& path) {
    // Goes from "a\b\c.txt" through "a\b\" to "a\b".
    return RemoveLastBackslash(GetDirectoryName(path));
}

std::string GetFirstDirectory(const std::string& path) {
    const auto pos = FindFirstBackslash(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string RemoveFirstDirectory(const std::string& path) {
    const auto pos = FindFirstBackslash(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string AppendBackslash(const std::string& path) {
    return EndsWithBackslash(path) ? path : path + '\\';
}

std::string RemoveLastBackslash(const std::string& path) {
    return EndsWithBackslash(path) ? path.substr(0, path.size() - 1) : path;
}

std::string ToLower(const std::string& text) {
    std::string out = text;
    for (std::string::size_type i = 0; i < out.size(); i += CharWidth(out, i)) {
        // Trail bytes can fall in the 'A'-'Z' range; the scan steps over them, so they stay
        // unaltered.
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    return out;
}

}  // namespace common
