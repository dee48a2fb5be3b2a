/*
 * Answers whether a title is installed by matching it against a table in the player's
 * configuration and trying the registry keys listed there. IsInstalled calls LoadTable, which
 * finds the file and hands its text to ParseTable. Nothing is kept between calls, so an edited
 * file takes effect at the next one.
 */
#include "system_libraries/installinfo/install_info.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "foundation/system/registry.h"
#include "platform/text/sjis.h"

namespace installinfo {

namespace {

std::string TablePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME. With HOME set to /home/player the
    // result is /home/player/.config/veltorun/InstallInfo.txt; an empty result means there is no
    // place to look.
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0])
            return std::string();
        folder = std::string(home) + "/.config";
    }
    return folder + "/veltorun/InstallInfo.txt";
}

}  // namespace

std::vector<TableEntry> ParseTable(const std::string& text) {
    std::vector<TableEntry> entries;
    std::istringstream lines(text);
    std::string line;
    // The limit counts accepted entries, so comments and rejected lines do not use it up.
    while (entries.size() < static_cast<std::size_t>(kMaxEntries) && std::getline(lines, line)) {
        // The file is opened in binary mode, so a CR LF ending leaves its CR here, which would
        // otherwise become part of the key path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The first tab splits the line; further tabs stay in the key path.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        TableEntry entry;
        if (!platform::text::TryUtf8ToSjis(line.substr(0, tab), entry.first) ||
            !platform::text::TryUtf8ToSjis(line.substr(tab + 1), entry.second))
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<TableEntry> LoadTable() {
    const std::string path = TablePath();
    if (path.empty())
        return {};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    return ParseTable(std::string(std::istreambuf_iterator<char>(file), {}));
}

bool IsInstalled(const std::string& title) {
    // A title may stand on several lines; its key paths gather in one list in file order, and one
    // that opens is enough.
    std::map<std::string, std::vector<std::string>> products;
    for (TableEntry& entry : LoadTable())
        products[entry.first].push_back(std::move(entry.second));
    const auto product = products.find(title);
    if (product == products.end())
        return false;
    for (const std::string& keyPath : product->second) {
        // Opened for reading and closed at once; never created.
        win32only::CRegistry key;
        if (key.Open(keyPath.c_str(), win32only::CRegistry::kLocalMachine))
            return true;
    }
    return false;
}

namespace {

void IsInstalledFunction(const kolm3vm::CLibraryCall& call) {
    call.SetBool(IsInstalled(call.Text(0)));
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "IsInstalled", &IsInstalledFunction},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace installinfo
