/*
 * Keeps each registry key as one binary file and reads it back whole. RegistryKeyPath turns a root
 * and sub-key into the file's path, and reading, creating and writing all start with it, so a
 * refused key touches no file. Writing builds the complete contents in one string before the file
 * is replaced; reading loads the whole file and parses it with a position that the Get helpers
 * move forward. No values are cached between calls.
 */
#include "platform/system/registry_store.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file/host_file.h"
#include "platform/file/host_path.h"

namespace platform::system {
namespace {

// Opens each file. A 32-bit count follows, then for each value the name length, name, type, data
// length and data, so a key without values takes 12 bytes.
constexpr char kMagic[8] = {'V', 'R', 'R', 'E', 'G', '0', '0', '1'};
// A value the tools write is small; a file beyond this is not ours.
constexpr std::uint64_t kMaxFileBytes = 16u << 20;

// Tells the first byte of a two-byte Shift-JIS character. Its second byte can equal a backslash,
// as in 0x83 0x5C, so path scans must step over both together.
bool IsLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// The sub-key's parts; false when one is refused.
bool SplitSubKey(const std::string& subKey, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    for (std::size_t i = 0; i < subKey.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(subKey[i]);
        if (IsLead(c) && i + 1 < subKey.size()) {
            part += subKey.substr(i, 2);
            ++i;
        } else if (c == '\\') {
            parts.push_back(part);
            part.clear();
        } else if (c == '/' || c == ':' || c == '\0') {
            return false;
        } else {
            part += static_cast<char>(c);
        }
    }
    // No backslash follows the last part, so it is added here. An empty sub-key, or a leading,
    // doubled or trailing backslash, leaves an empty part that the loop below refuses; refusing
    // ".." keeps the path under its root's folder.
    parts.push_back(part);
    for (const std::string& p : parts) {
        if (p.empty() || p == "." || p == "..")
            return false;
    }
    return true;
}

// A relative XDG_CONFIG_HOME is treated as unset. Without an absolute HOME to fall back on there
// is no folder, and every key fails.
bool ConfigFolder(std::string& sjisFolder) {
    std::string host;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        host = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return false;
        host = std::string(home) + "/.config";
    }
    return file::HostPathToSjis(host + "/veltorun", sjisFolder);
}

const char* RootName(std::uintptr_t root) {
    switch (root) {
        case kRegistryCurrentUser:
            return "HKCU";
        case kRegistryLocalMachine:
            return "HKLM";
        default:
            return nullptr;
    }
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The position never passes the end of the input, so the subtraction cannot wrap. A failed read
// leaves the position where it was.
bool GetU32(const std::string& in, std::size_t& at, std::uint32_t& v) {
    if (in.size() - at < 4)
        return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

// The length comes from the file, so it is held against the bytes left before anything is copied.
bool GetBytes(const std::string& in, std::size_t& at, std::uint32_t n, std::string& out) {
    if (in.size() - at < n)
        return false;
    out.assign(in, at, n);
    at += n;
    return true;
}

bool ReadWholeFile(const std::string& sjisPath, std::string& bytes) {
    const int fd = file::OpenForRead(sjisPath);
    if (fd < 0)
        return false;
    std::uint64_t size = 0;
    // The size is checked before the buffer grows, so an oversized file costs no memory; a short
    // read counts as failure.
    bool ok = file::GetSize(fd, size) && size <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = size == 0 || file::Read(fd, bytes.data(), bytes.size()) == static_cast<std::int64_t>(size);
    }
    file::Close(fd);
    return ok;
}

// Each folder on the way to the file, from the top down.
bool MakeFolders(const std::string& path) {
    // For "\a\HKCU\Tool.reg" this makes "\a", then "\a\HKCU". The file itself is left out because
    // no backslash follows it.
    for (std::size_t at = 1; at < path.size(); ++at) {
        if (IsLead(static_cast<unsigned char>(path[at]))) {
            ++at;  // its second byte may be 0x5C
        } else if (path[at] == '\\' && !file::MakeFolder(path.substr(0, at))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// "Tool\Window" under the current user becomes "HKCU\Tool\Window.reg" in the configuration folder.
// The output is changed only on success.
bool RegistryKeyPath(std::uintptr_t root, const std::string& subKey, std::string& sjisPath) {
    const char* rootName = RootName(root);
    std::vector<std::string> parts;
    std::string folder;
    if (!rootName || !SplitSubKey(subKey, parts) || !ConfigFolder(folder))
        return false;
    sjisPath = folder + "\\" + rootName;
    for (const std::string& part : parts)
        sjisPath += "\\" + part;
    sjisPath += ".reg";
    return true;
}

bool ReadRegistryKey(std::uintptr_t root, const std::string& subKey, RegistryValues& values) {
    values.clear();
    std::string path;
    std::string bytes;
    if (!RegistryKeyPath(root, subKey, path) || !ReadWholeFile(path, bytes))
        return false;
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    std::size_t at = sizeof kMagic;
    std::uint32_t count = 0;
    if (!GetU32(bytes, at, count))
        return false;
    // Values gather here and move to the caller after the last check, so a damaged file never
    // yields half a key.
    RegistryValues read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLength = 0;
        std::uint32_t dataLength = 0;
        std::string name;
        RegistryValue value;
        if (!GetU32(bytes, at, nameLength) || !GetBytes(bytes, at, nameLength, name) ||
            !GetU32(bytes, at, value.type) || !GetU32(bytes, at, dataLength) ||
            !GetBytes(bytes, at, dataLength, value.data))
            return false;
        read[name] = std::move(value);
    }
    // Bytes left after the last counted value also mark the file as damaged.
    if (at != bytes.size())
        return false;
    values = std::move(read);
    return true;
}

// An entry already at the path is left alone and not read, so existing values survive.
bool CreateRegistryKey(std::uintptr_t root, const std::string& subKey) {
    std::string path;
    if (!RegistryKeyPath(root, subKey, path))
        return false;
    file::EntryInfo info;
    if (file::GetEntryInfo(path, info))
        return true;
    return WriteRegistryKey(root, subKey, {});
}

// This does not merge: to change one value, read the key first and pass the full map, or the other
// values are lost.
bool WriteRegistryKey(std::uintptr_t root, const std::string& subKey, const RegistryValues& values) {
    std::string path;
    if (!RegistryKeyPath(root, subKey, path))
        return false;
    std::string bytes(kMagic, sizeof kMagic);
    PutU32(bytes, static_cast<std::uint32_t>(values.size()));
    for (const auto& [name, value] : values) {
        PutU32(bytes, static_cast<std::uint32_t>(name.size()));
        bytes += name;
        PutU32(bytes, value.type);
        PutU32(bytes, static_cast<std::uint32_t>(value.data.size()));
        bytes += value.data;
    }
    // The folders must exist before the file can be written; if one cannot be made, the old file
    // stays.
    return MakeFolders(path) && file::WriteFileAtomic(path, bytes.data(), bytes.size());
}

}  // namespace platform::system
