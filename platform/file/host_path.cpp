/*
 * Translates between the Shift-JIS paths of the system and the UTF-8 paths of the host.
 * ResolvePath is the centre: it converts the text, splits it into names (on top of the current
 * folder for a relative path) and walks them from the root, matching them against the disk without
 * regard to ASCII case. HostPathText and SetCurrentFolder build on it, while HostNameToSjis and
 * HostPathToSjis go the other way. Nothing is cached, so a result depends on the disk and on the
 * process's current folder at the moment of the call.
 */
#include "platform/file/host_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/sjis.h"

namespace platform::file {
namespace {

// Plain arithmetic on A to Z keeps the result independent of the locale.
char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// UTF-8 multi-byte sequences hold no ASCII bytes, so folding ASCII letters
// byte by byte never touches them.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

// lstat rather than stat, so a link that leads nowhere still counts as an existing name.
bool EntryExists(const std::string& hostPath) {
    struct stat st;
    return ::lstat(hostPath.c_str(), &st) == 0;
}

// The name in the folder equal to `name` but for case; false when none.
bool FindNameIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string candidate = entry->d_name;
        if (!EqualsIgnoringCase(candidate, name))
            continue;
        // readdir gives names in no fixed order, so the smallest is kept to make the choice
        // repeatable: asked for "save" with "Save" and "SAVE" present, "SAVE" wins.
        if (!any || candidate < found)
            found = candidate;
        any = true;
    }
    return any;
}

std::string CurrentHostFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        // ERANGE means the buffer is too small, and it doubles from 256 until the path fits; any
        // other error gives an empty string.
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// Adds to the names already there, so ".." can remove one the caller put in: {home, a} with "../b"
// becomes {home, b}.
void SplitNames(const std::string& path, std::vector<std::string>& names) {
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
}

// U+00A5 and U+203E in UTF-8: code page 932 writes them as 0x5C and 0x7E.
constexpr std::string_view kYen = "\xC2\xA5";
constexpr std::string_view kOverline = "\xE2\x80\xBE";

bool HoldsYenOrOverline(std::string_view utf8) {
    return utf8.find(kYen) != std::string_view::npos || utf8.find(kOverline) != std::string_view::npos;
}

// Each yen sign and overline replaced by its full-width form.
std::string FullWidthYenAndOverline(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        // Comparing at each byte is enough: no UTF-8 character begins with a byte that can stand
        // inside another, so a match starts on a character.
        if (utf8.substr(at, kYen.size()) == kYen) {
            out += "\xEF\xBF\xA5";  // U+FFE5 FULLWIDTH YEN SIGN
            at += kYen.size();
        } else if (utf8.substr(at, kOverline.size()) == kOverline) {
            out += "\xEF\xBF\xA3";  // U+FFE3 FULLWIDTH MACRON
            at += kOverline.size();
        } else {
            out.push_back(utf8[at++]);
        }
    }
    return out;
}

}  // namespace

std::string HostPathText(const std::string& sjisPath) {
    const std::string host = ResolvePath(sjisPath);
    if (!host.empty())
        return text::Utf8ToSjis(FullWidthYenAndOverline(host));
    // Separators only: a 0x5C that is the trail byte of a double-byte
    // character stays.
    std::string out = sjisPath;
    for (std::size_t at = 0; at < out.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(out[at]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            // Steps over the trail byte: 0x83 0x5C stays as it is, while a 0x5C on its own becomes
            // '/'.
            ++at;
        } else if (c == '\\') {
            out[at] = '/';
        }
    }
    return out;
}

std::string ResolvePath(const std::string& sjisPath) {
    if (sjisPath.empty())
        return std::string();
    std::string utf8;
    if (!text::TrySjisToUtf8(sjisPath, utf8))
        return std::string();
    // Done after the conversion because in UTF-8 a 0x5C byte is a backslash and nothing else; in
    // Shift-JIS it may be half a character.
    for (char& c : utf8) {
        if (c == '\\')
            c = '/';
    }

    std::vector<std::string> names;
    std::string::size_type start = 0;
    // The prefix alone decides, with or without a separator after it: "C:\a" and "C:a" both give
    // "/a".
    const bool hasDrive = utf8.size() >= 2 && utf8[1] == ':' &&
                          ((utf8[0] >= 'a' && utf8[0] <= 'z') || (utf8[0] >= 'A' && utf8[0] <= 'Z'));
    if (hasDrive) {
        start = 2;
    } else if (utf8[0] != '/') {
        const std::string current = CurrentHostFolder();
        if (current.empty())
            return std::string();
        SplitNames(current, names);
    }
    SplitNames(utf8.substr(start), names);

    std::string host;
    // Turns false at the first missing name, after which the disk is no longer asked, as nothing
    // can exist below it. With "/Save" on disk, "\save\New\x.dat" becomes "/Save/New/x.dat".
    bool exists = true;
    for (const std::string& name : names) {
        const std::string exact = host + '/' + name;
        if (exists && !EntryExists(exact)) {
            std::string found;
            if (FindNameIgnoringCase(host.empty() ? "/" : host, name, found)) {
                host += '/' + found;
                continue;
            }
            exists = false;
        }
        host = exact;
    }
    // No names are left for "\" or "C:", which both mean the root.
    return host.empty() ? std::string("/") : host;
}

bool HostNameToSjis(const std::string& hostName, std::string& sjisName) {
    if (hostName.find('\\') != std::string::npos || HoldsYenOrOverline(hostName))
        return false;
    return text::TryUtf8ToSjis(hostName, sjisName);
}

bool HostPathToSjis(const std::string& hostPath, std::string& sjisPath) {
    if (hostPath.find('\\') != std::string::npos || HoldsYenOrOverline(hostPath))
        return false;
    // The path is converted as a whole, so one name that Shift-JIS cannot hold makes all of it
    // fail.
    std::string utf8 = hostPath;
    for (char& c : utf8) {
        if (c == '/')
            c = '\\';
    }
    return text::TryUtf8ToSjis(utf8, sjisPath);
}

bool GetCurrentFolder(std::string& sjisPath) {
    const std::string current = CurrentHostFolder();
    return !current.empty() && HostPathToSjis(current, sjisPath);
}

bool SetCurrentFolder(const std::string& sjisPath) {
    const std::string host = ResolvePath(sjisPath);
    // The current folder belongs to the whole process: this changes what relative paths mean in
    // every later ResolvePath, on any thread.
    return !host.empty() && ::chdir(host.c_str()) == 0;
}

}  // namespace platform::file
