/*
 * Checks the include structure of a source tree against the folder order declared in its
 * CMakeLists.txt. CheckLayering reads that order, collects the product files below the declared
 * folders and sorts every quoted include into one of three cases: upward, reported at once; inside
 * one top folder, recorded as an edge between subfolders; or of no interest. Circles then finds
 * the groups of subfolders that reach each other, and a last pass reports folders holding too many
 * sources. Includes are found by reading lines, without preprocessing, so those in inactive
 * branches count as well.
 */
#include "testing/layering.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The cast matters: passing a negative char to the character functions is undefined, and bytes
// outside ASCII can be negative.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The text without its line comments ("#" to the end of the line).
std::string WithoutComments(const std::string& text) {
    std::string out;
    bool comment = false;
    for (char c : text) {
        if (c == '\n')
            comment = false;
        else if (c == '#')
            comment = true;
        // The newline that ends a comment is kept, because the flag is cleared before this test;
        // words on neighbouring lines stay apart. A "#" inside quotes starts a comment too.
        if (!comment)
            out += c;
    }
    return out;
}

// Only the text is lowered, so `word` must be given in lower case.
bool StartsWithNoCase(const std::string& text, std::size_t at, const std::string& word) {
    if (at + word.size() > text.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

// Returns text.size() when nothing but space is left, so callers test the bound before they read a
// character.
std::size_t SkipSpace(const std::string& text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// The path of an `#include "..."` line; empty for any other line.
std::string QuotedInclude(const std::string& line) {
    std::size_t at = SkipSpace(line, 0);
    if (at >= line.size() || line[at] != '#')
        return {};
    // Space is allowed before and after the "#", so an indented or spaced-out directive is found
    // as well.
    at = SkipSpace(line, at + 1);
    if (line.compare(at, 7, "include") != 0)
        return {};
    at = SkipSpace(line, at + 7);
    // Includes in angle brackets end here and count as no include at all.
    if (at >= line.size() || line[at] != '"')
        return {};
    const std::size_t end = line.find('"', at + 1);
    if (end == std::string::npos)
        return {};
    return line.substr(at + 1, end - at - 1);
}

// An empty path gives no parts, which CheckLayering relies on for lines without an include.
// "a/b/c.h" gives a, b and c.h.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/'))
        parts.push_back(part);
    return parts;
}

// Joins the first `count` parts, or all of them if there are fewer.
std::string Join(const std::vector<std::string>& parts, std::size_t count, const char* separator = "/") {
    std::string out;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

bool IsProductFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".c" || extension == ".inl";
}

bool IsSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".c";
}

struct ProductFile {
    std::string path;                  // from the root
    std::vector<std::string> folders;  // the folders of the path, top first
};

// Every product file under the declared folders, in path order, and the
// number of sources each folder holds directly.
void FindProductFiles(const fs::path& root, const std::vector<std::string>& order,
                      std::vector<ProductFile>& files, std::map<std::string, std::size_t>& sources) {
    for (const std::string& top : order) {
        std::error_code error;
        // A declared folder that does not exist is passed over without a report.
        if (!fs::is_directory(root / top, error))
            continue;
        for (auto it = fs::recursive_directory_iterator(root / top, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error)) {
                // Cancels the descent that the next increment would make, so a folder named
                // "tests" is left out at any depth below a top folder.
                if (it->path().filename() == "tests")
                    it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(error) || !IsProductFile(it->path()))
                continue;
            ProductFile file;
            // The generic form uses "/" on every platform, which Split and the comparison with
            // include paths depend on.
            file.path = it->path().lexically_relative(root).generic_string();
            file.folders = Split(file.path);
            // Removes the file name. The file was found below a top folder, so at least one folder
            // remains and folders[0] may be read.
            file.folders.pop_back();
            if (IsSource(it->path()))
                ++sources[Join(file.folders, file.folders.size())];
            files.push_back(std::move(file));
        }
    }
    // The order of directory iteration is unspecified; sorting makes the reports repeatable and
    // decides which include stands for an edge.
    std::sort(files.begin(), files.end(),
              [](const ProductFile& a, const ProductFile& b) { return a.path < b.path; });
}

// The includes that make one edge between two nodes of a folder.
struct EdgeUse {
    std::string file;
    std::string include;
    std::size_t count = 0;
};

using Edges = std::map<std::pair<std::string, std::string>, EdgeUse>;

// The strongly connected components of more than one node, each sorted, in
// the order of their first node.
std::vector<std::vector<std::string>> Circles(const Edges& edges) {
    // Tarjan's algorithm. `index` numbers the nodes in the order of their first visit, and `low`
    // is the smallest number found reachable through nodes still on the stack. For a -> b, b -> a
    // and b -> c, c closes alone and is dropped; b gets low 0 from a, and a closes the circle {a,
    // b}.
    std::map<std::string, std::vector<std::string>> next;
    std::set<std::string> nodes;
    for (const auto& [edge, use] : edges) {
        next[edge.first].push_back(edge.second);
        nodes.insert(edge.first);
        nodes.insert(edge.second);
    }
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> circles;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = counter++;
        stack.push_back(node);
        onStack.insert(node);
        // The recursive visit may add entries to `next`, but a std::map keeps references to
        // existing entries valid, so this loop can go on.
        for (const std::string& to : next[node]) {
            if (!index.count(to)) {
                visit(to);
                // Node `to` has been visited completely by now, so its low value is final for this
                // step and can be passed up.
                low[node] = std::min(low[node], low[to]);
            } else if (onStack.count(to)) {
                // Nodes that are off the stack belong to a finished component and must not lower
                // the value, or separate circles would merge.
                low[node] = std::min(low[node], index[to]);
            }
        }
        // A lower value means that the component began at an earlier node, which will take this
        // one off the stack.
        if (low[node] != index[node])
            return;
        std::vector<std::string> component;
        std::string member;
        do {
            // Copied before the pop, since the pop destroys the string on the stack.
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.push_back(member);
        } while (member != node);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            circles.push_back(std::move(component));
        }
    };
    for (const std::string& node : nodes)
        if (!index.count(node))
            visit(node);
    // Each component is sorted already, so this orders the circles by their first names and makes
    // the result independent of the visiting order.
    std::sort(circles.begin(), circles.end());
    return circles;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> DeclaredFolderOrder(const std::string& cmakeText) {
    const std::string text = WithoutComments(cmakeText);
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The check of the character before keeps "unset(" and other longer names from matching.
        if (!StartsWithNoCase(text, at, "set") || (at > 0 && IsNameChar(text[at - 1])))
            continue;
        std::size_t pos = SkipSpace(text, at + 3);
        if (pos >= text.size() || text[pos] != '(')
            continue;
        pos = SkipSpace(text, pos + 1);
        const std::string name = "VELTORUN_FOLDERS";
        // The variable name must end here, so one that merely starts with it is passed over.
        // Unlike "set", the name is compared with its case.
        if (text.compare(pos, name.size(), name) != 0 || pos + name.size() >= text.size() ||
            IsNameChar(text[pos + name.size()]))
            continue;
        const std::size_t end = text.find(')', pos);
        if (end == std::string::npos)
            return {};
        std::vector<std::string> folders;
        std::istringstream words(text.substr(pos + name.size(), end - pos - name.size()));
        std::string word;
        while (words >> word) {
            // Accepts both CMake ways of writing a list: `"a;b" c` gives a, b and c, in that
            // order. Quotes are simply removed, and empty items are dropped.
            word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
            std::istringstream items(word);
            std::string item;
            while (std::getline(items, item, ';'))
                if (!item.empty())
                    folders.push_back(item);
        }
        // The first matching call decides, even if its list is empty; later ones are not looked
        // at.
        return folders;
    }
    return {};
}

std::string Describe(const LayeringViolation& violation) {
    // For this kind `file` holds a folder, hence the slash after it.
    if (violation.kind == LayeringViolation::kCrowded)
        return violation.file + "/: " + violation.why;
    if (violation.include.empty())
        return violation.file + ": " + violation.why;
    return violation.file + ": #include \"" + violation.include + "\": " + violation.why;
}

std::ostream& operator<<(std::ostream& out, const LayeringViolation& violation) {
    return out << Describe(violation);
}

std::vector<LayeringViolation> CheckLayering(const std::string& root,
                                             const std::vector<std::string>& exceptions,
                                             const std::vector<std::string>& programFolders) {
    std::ifstream cmake(fs::path(root) / "CMakeLists.txt");
    std::ostringstream cmakeText;
    cmakeText << cmake.rdbuf();
    const std::vector<std::string> order = DeclaredFolderOrder(cmakeText.str());
    // An unreadable CMakeLists.txt gives empty text and ends up here too. Without an order nothing
    // else can be judged, so this is the only entry returned.
    if (order.empty())
        return {{LayeringViolation::kNoOrder, "CMakeLists.txt", "",
                 "no folder order: set(VELTORUN_FOLDERS ...) is missing or empty"}};
    std::map<std::string, std::size_t> rank;
    // Ranks are looked up by the first folder of a path, so the entries are taken as single folder
    // names. emplace keeps the first position of a repeated name.
    for (std::size_t i = 0; i < order.size(); ++i)
        rank.emplace(order[i], i);

    std::vector<ProductFile> files;
    std::map<std::string, std::size_t> sources;
    FindProductFiles(root, order, files, sources);

    std::vector<LayeringViolation> upward;
    std::map<std::string, Edges> edgesInFolder;
    for (const ProductFile& file : files) {
        std::ifstream in(fs::path(root) / file.path);
        std::string line;
        while (std::getline(in, line)) {
            const std::string include = QuotedInclude(line);
            std::vector<std::string> target = Split(include);
            // Testing with count also keeps the lookups by rank[] below from adding unknown
            // folders to the map.
            if (target.size() < 2 || !rank.count(target[0]))
                continue;  // a header beside the file or outside the tree
            // Only folders matter from here on, so the header's name is dropped as the file's own
            // was.
            target.pop_back();
            const std::string& top = file.folders[0];
            // A higher rank means declared later. With the order base, app, a file in base may not
            // include from app, while the reverse passes. This comes before the exceptions are
            // consulted, so they do not excuse it.
            if (rank[target[0]] > rank[top]) {
                upward.push_back({LayeringViolation::kUpward, file.path, include,
                                  "reaches " + target[0] + "/, which is declared after " + top + "/"});
                continue;
            }
            if (target[0] != top || Contains(exceptions, top))
                continue;
            // The edge lies in the deepest folder both paths share: there
            // each side is a subfolder, or that folder's own files.
            std::size_t shared = 0;
            while (shared < file.folders.size() && shared < target.size() &&
                   file.folders[shared] == target[shared])
                ++shared;
            // Both sit in the same folder, which would only make an edge from a node to itself.
            if (shared == file.folders.size() && shared == target.size())
                continue;
            const std::string parent = Join(file.folders, shared);
            // For a file in main/a/x that includes "main/b/h.h", shared is 1, so the parent is
            // main and the edge is main/a -> main/b. A file directly in main would be the node
            // "main/.".
            auto node = [&](const std::vector<std::string>& folders) {
                return shared < folders.size() ? Join(folders, shared + 1) : parent + "/.";
            };
            EdgeUse& use = edgesInFolder[parent][{node(file.folders), node(target)}];
            // Only the first include is kept as the example for an edge, the rest are counted. As
            // files come in path order, the example is the same on each run.
            if (use.count++ == 0) {
                use.file = file.path;
                use.include = include;
            }
        }
    }

    std::vector<LayeringViolation> violations = std::move(upward);
    for (const auto& [parent, edges] : edgesInFolder) {
        for (const std::vector<std::string>& circle : Circles(edges)) {
            const std::string members = Join(circle, circle.size(), ", ");
            // Every edge with both ends in the circle gets its own entry, so a circle of two
            // folders yields two, one for each direction.
            for (const auto& [edge, use] : edges) {
                if (!Contains(circle, edge.first) || !Contains(circle, edge.second))
                    continue;
                std::string why =
                    "circle inside " + parent + "/ (" + members + "): " + edge.first + " -> " + edge.second;
                // One include is named already, so the count leaves it out: 2 gives "and 1 more
                // include", 3 gives "and 2 more includes".
                if (use.count > 1)
                    why += " (and " + std::to_string(use.count - 1) +
                           (use.count == 2 ? " more include)" : " more includes)");
                violations.push_back({LayeringViolation::kCircle, use.file, use.include, why});
            }
        }
    }
    for (const auto& [folder, count] : sources) {
        // The limit itself is still allowed. programFolders is matched against the full folder
        // path, exceptions against its top folder only.
        if (count <= kMostSourcesFlat || Contains(programFolders, folder) ||
            Contains(exceptions, Split(folder)[0]))
            continue;
        violations.push_back({LayeringViolation::kCrowded, folder, "",
                              "holds " + std::to_string(count) + " .cpp/.c files directly; at most " +
                                  std::to_string(kMostSourcesFlat)});
    }
    return violations;
}

}  // namespace testsupport
