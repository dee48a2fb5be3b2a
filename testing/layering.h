#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// The layering of the source tree, checked from its files: the top
// CMakeLists.txt declares the folders in dependency order
// (`set(VELTORUN_FOLDERS ...)`), and the product code (every .h, .cpp, .c and
// .inl under those folders outside a `tests` folder) is read for its
// `#include "..."` lines, which name files from the root. Three rules:
//  - an include reaches only its own folder and the folders declared before it;
//  - inside any folder F, the subfolders and F's own files (the node "F/.")
//    include each other in one direction: no circle among them, at any depth;
//  - no folder holds more than kMostSourcesFlat .cpp/.c files directly.
namespace testsupport {

inline constexpr std::size_t kMostSourcesFlat = 40;

// The folder names of `set(VELTORUN_FOLDERS ...)` in the text of a
// CMakeLists.txt, in their order (the list may span lines and carry
// comments); empty when there is no such set.
std::vector<std::string> DeclaredFolderOrder(const std::string& cmakeText);

struct LayeringViolation {
    enum Kind { kUpward, kCircle, kCrowded, kNoOrder };
    Kind kind = kUpward;
    // Path from the root ('/' separated): the including file, or for a
    // crowded folder the folder.
    std::string file;
    // The include as written; empty for a crowded folder.
    std::string include;
    std::string why;
};

// "file: #include "x": why", or "folder/: why" for a crowded folder.
std::string Describe(const LayeringViolation& violation);
std::ostream& operator<<(std::ostream& out, const LayeringViolation& violation);

// Reads ROOT/CMakeLists.txt and the product code below ROOT and answers every
// breach of the rules (upward includes first, then circles, then crowded
// folders; each in path order). A circle is reported once for each edge of
// it (from one node to another), naming the first include that makes the
// edge and how many more do. `exceptions` names top folders whose insides
// are not checked for circles or crowding (their includes still may not
// reach upward); `programFolders` names folders (paths from the root) whose
// every source is a program of its own, which may hold any number. A root
// without a folder order answers one violation saying so.
std::vector<LayeringViolation> CheckLayering(const std::string& root,
                                             const std::vector<std::string>& exceptions,
                                             const std::vector<std::string>& programFolders);

}  // namespace testsupport
