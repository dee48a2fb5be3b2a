/*
 * Checks the layering rules on small source trees written to a temporary folder, then on the real
 * source tree. One table feeds CMake text to DeclaredFolderOrder; the other describes a tree and
 * the exact violations CheckLayering must report for it. The checker takes the folder order from
 * the tree's CMakeLists.txt, so a fixture has to write that file before it checks anything else.
 * Violations are compared as the text Describe gives, in the order they are found.
 */
#include "testing/layering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_folder.h"

namespace {

using testsupport::CheckLayering;
using testsupport::DeclaredFolderOrder;
using testsupport::LayeringViolation;

// One CMake text and the folders it declares, first to last. An empty order stands for a text in
// which no complete set of the list is found.
struct FolderOrderCase {
    const char* name;
    const char* cmake;
    std::vector<std::string> order;
};

// The rows fix how the set is read. A "#" hides the rest of its line, so the commented-out set
// adds no "old" and "# the middle" does not cut the list before "high". A quoted "a;b" splits at
// the semicolon, giving a, b, c. A longer variable name, an unset or a loop over the list does not
// count, and a set without its closing bracket yields nothing, not a and b.
const FolderOrderCase kFolderOrderCases[] = {
    {"OverLinesWithComments",
     "project(x)\n# set(VELTORUN_FOLDERS old)\nset(VELTORUN_FOLDERS\n  low mid  # the middle\n  high)\n",
     {"low", "mid", "high"}},
    {"AnyCaseAndSpacing", "SET ( VELTORUN_FOLDERS \"a;b\" c)", {"a", "b", "c"}},
    {"OnlyTheWholeName",
     "set(VELTORUN_FOLDERS_EXTRA x)\nunset(VELTORUN_FOLDERS)\nset(VELTORUN_FOLDERS a)",
     {"a"}},
    {"ALoopOverTheListIsNoSet", "foreach(folder IN LISTS VELTORUN_FOLDERS)\nendforeach()", {}},
    {"Unclosed", "set(VELTORUN_FOLDERS a b", {}},
};

// GoogleTest finds this overload by the argument's type and prints the row's name in a failure,
// not the raw bytes of the struct.
void PrintTo(const FolderOrderCase& folderOrder, std::ostream* out) {
    *out << folderOrder.name;
}

// Empty, but needed: TEST_P takes GetParam() from this base.
class DeclaredFolderOrderTest : public ::testing::TestWithParam<FolderOrderCase> {};

TEST_P(DeclaredFolderOrderTest, ReadsTheSet) {
    EXPECT_EQ(DeclaredFolderOrder(GetParam().cmake), GetParam().order);
}

// The generator turns each row's name into part of the test's name, so row names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DeclaredFolderOrderTest, ::testing::ValuesIn(kFolderOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every fixture tree declares low, mid, high in that order.
const char kLayeringCMake[] =
    "cmake_minimum_required(VERSION 3.25)\nset(VELTORUN_FOLDERS\n  low mid\n  high)\n";

// Builds a source text with one quoted include per path, in the order given. The angle-bracket
// include of vector is in every such text and must never be reported; with an empty list the text
// adds no edge between folders.
std::string Includes(std::initializer_list<const char*> paths) {
    std::string text = "#pragma once\n#include <vector>\n";
    for (const char* path : paths)
        text += std::string("#include \"") + path + "\"\n";
    return text;
}

// One tree and what the checker must say about it. Rows are filled by position, so a row that sets
// programFolders has to spell out an empty exceptions list first.
struct LayeringCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, text
    std::vector<std::pair<std::string, int>> sources;        // folder, .cpp files written into it
    std::vector<std::string> expected;                       // Describe() of each violation, in order
    // The default initialisers here and below let rows without exceptions or program folders end
    // after expected.
    std::vector<std::string> exceptions = {};
    std::vector<std::string> programFolders = {};
};

// Several rows sit right at a limit: 40 sources in a folder pass and 41 are reported, and a header
// beside them is not counted. Repeated includes along one edge give one violation: mid/y reaches
// mid/x three times, so the first include is named and "(and 2 more includes)" covers the rest. An
// exception reaches down to every depth, as mid/deep/er shows. Includes of a later folder are
// listed before circles, even when the circle is in an earlier folder.
const LayeringCase kLayeringCases[] = {
    {"CleanTreePasses",
     {{"low/a.h", Includes({})},
      {"low/a.cpp", Includes({"low/a.h", "beside.h"})},
      {"mid/m.cpp", Includes({"low/a.h", "mid/x/y.h", "mid/x/deep/z.h"})},
      {"mid/x/y.cpp", Includes({"mid/x/deep/z.h", "mid/x/y.h", "low/a.h"})},
      {"high/h.cpp", Includes({"mid/m.h", "low/a.h", "other/unknown.h"})},
      {"mid/notes.txt", Includes({"high/h.h"})}},
     {{"mid/full", 40}},
     {}},
    {"IncludeOfALaterFolder",
     {{"low/a.cpp", Includes({"low/a.h", "high/h.h"})},
      {"mid/x/b.inl", "  #  include \"high/h.h\"\n"},
      {"mid/c.c", Includes({"low/a.h", "mid/c.h"})}},
     {},
     {"low/a.cpp: #include \"high/h.h\": reaches high/, which is declared after low/",
      "mid/x/b.inl: #include \"high/h.h\": reaches high/, which is declared after mid/"}},
    {"TestsFoldersAreNotProductCode",
     {{"low/tests/t.cpp", Includes({"high/h.h"})},
      {"low/sub/tests/deep/t.cpp", Includes({"high/h.h"})},
      {"mid/x/tests/t.cpp", Includes({"mid/y/b.h"})},
      {"mid/y/b.cpp", Includes({"mid/x/a.h"})}},
     {{"mid/tests", 41}},
     {}},
    {"CircleBetweenSubfolders",
     {{"mid/x/a.cpp", Includes({"mid/y/b.h"})},
      {"mid/y/b.cpp", Includes({"mid/x/a.h"})},
      {"mid/y/c.cpp", Includes({"mid/x/a.h", "mid/x/a.h"})}},
     {},
     {"mid/x/a.cpp: #include \"mid/y/b.h\": circle inside mid/ (mid/x, mid/y): mid/x -> mid/y",
      "mid/y/b.cpp: #include \"mid/x/a.h\": circle inside mid/ (mid/x, mid/y): mid/y -> mid/x "
      "(and 2 more includes)"}},
    {"CircleWithTheFolderOwnFiles",
     {{"mid/a.cpp", Includes({"mid/x/c.h"})}, {"mid/x/c.cpp", Includes({"mid/a.h"})}},
     {},
     {"mid/a.cpp: #include \"mid/x/c.h\": circle inside mid/ (mid/., mid/x): mid/. -> mid/x",
      "mid/x/c.cpp: #include \"mid/a.h\": circle inside mid/ (mid/., mid/x): mid/x -> mid/."}},
    // A file deeper inside q counts for q; mid/ itself sees one direction only.
    {"CircleDeepInside",
     {{"mid/deep/p/a.cpp", Includes({"mid/deep/q/b.h"})},
      {"mid/deep/q/inner/b.cpp", Includes({"mid/deep/p/a.h"})},
      {"mid/e.cpp", Includes({"mid/deep/p/a.h"})}},
     {},
     {"mid/deep/p/a.cpp: #include \"mid/deep/q/b.h\": circle inside mid/deep/ (mid/deep/p, mid/deep/q): "
      "mid/deep/p -> mid/deep/q",
      "mid/deep/q/inner/b.cpp: #include \"mid/deep/p/a.h\": circle inside mid/deep/ (mid/deep/p, "
      "mid/deep/q): mid/deep/q -> mid/deep/p"}},
    // The edge to w and w's own edges are no part of the circle.
    {"ACircleListsOnlyItsOwnEdges",
     {{"low/x/a.cpp", Includes({"low/y/a.h"})},
      {"low/y/a.cpp", Includes({"low/z/a.h"})},
      {"low/z/a.cpp", Includes({"low/x/a.h", "low/w/a.h"})},
      {"low/w/a.cpp", Includes({"low/v/a.h"})}},
     {},
     {"low/x/a.cpp: #include \"low/y/a.h\": circle inside low/ (low/x, low/y, low/z): low/x -> low/y",
      "low/y/a.cpp: #include \"low/z/a.h\": circle inside low/ (low/x, low/y, low/z): low/y -> low/z",
      "low/z/a.cpp: #include \"low/x/a.h\": circle inside low/ (low/x, low/y, low/z): low/z -> low/x"}},
    {"CrowdedFolders",
     {{"mid/big/many.h", Includes({})}},
     {{"mid/big", 41}, {"low", 41}, {"mid/full", 40}},
     {"low/: holds 41 .cpp/.c files directly; at most 40",
      "mid/big/: holds 41 .cpp/.c files directly; at most 40"}},
    // Inside an exception no circle or crowding is looked for; an upward
    // include still counts.
    {"ExceptionFolder",
     {{"mid/x/a.cpp", Includes({"mid/y/b.h", "high/h.h"})},
      {"mid/y/b.cpp", Includes({"mid/x/a.h"})},
      {"low/x/a.cpp", Includes({"low/y/b.h"})},
      {"low/y/b.cpp", Includes({"low/x/a.h"})}},
     {{"mid", 41}, {"mid/deep/er", 41}},
     {"mid/x/a.cpp: #include \"high/h.h\": reaches high/, which is declared after mid/",
      "low/x/a.cpp: #include \"low/y/b.h\": circle inside low/ (low/x, low/y): low/x -> low/y",
      "low/y/b.cpp: #include \"low/x/a.h\": circle inside low/ (low/x, low/y): low/y -> low/x"},
     {"mid"}},
    // A program folder holds any number of programs; a subfolder of it is
    // one program and is held to the rule.
    {"ProgramFolder",
     {},
     {{"high", 45}, {"high/tool", 41}},
     {"high/tool/: holds 41 .cpp/.c files directly; at most 40"},
     {},
     {"high"}},
};

void PrintTo(const LayeringCase& layering, std::ostream* out) {
    *out << layering.name;
}

class LayeringCaseTest : public ::testing::TestWithParam<LayeringCase> {};

TEST_P(LayeringCaseTest, FindsWhatBreaksTheLayers) {
    const LayeringCase& layering = GetParam();
    // Each row gets a tree of its own, so files of one row cannot add includes or sources to
    // another.
    testsupport::TempFolder tree{"layering"};
    ASSERT_TRUE(tree.Ok());
    ASSERT_TRUE(tree.Write("CMakeLists.txt", std::string(kLayeringCMake)));
    for (const auto& [path, text] : layering.files)
        ASSERT_TRUE(tree.Write(path, text));
    // A count of 41 writes s0.cpp to s40.cpp. Their text includes nothing from the tree, so they
    // can only affect crowding.
    for (const auto& [folder, count] : layering.sources)
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(tree.Write(folder + "/s" + std::to_string(i) + ".cpp", Includes({})));

    std::vector<std::string> found;
    for (const LayeringViolation& violation :
         CheckLayering(tree.Host(), layering.exceptions, layering.programFolders))
        found.push_back(testsupport::Describe(violation));
    // Comparing whole vectors also catches extra, missing or reordered violations.
    EXPECT_EQ(found, layering.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayeringCaseTest, ::testing::ValuesIn(kLayeringCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayeringTest, ATreeWithoutAFolderOrderFails) {
    testsupport::TempFolder tree{"layering"};
    ASSERT_TRUE(tree.Ok());
    ASSERT_TRUE(tree.Write("low/a.cpp", Includes({"high/h.h"})));
    std::vector<LayeringViolation> violations = CheckLayering(tree.Host(), {}, {});
    // Must stop the test on a mismatch, since the next line reads element 0.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].kind, LayeringViolation::kNoOrder);
}

// The source tree itself; fuzz/ holds one harness program per source.
TEST(LayeringTest, SourceTreeKeepsItsLayers) {
    const char* root = std::getenv("VELTORUN_SOURCE_DIR");
    // An unset or empty variable falls back to the working directory, which then has to be the
    // source root. No folder is excepted; fuzz/ itself may exceed the limit of 40 sources, but its
    // subfolders may not.
    std::vector<LayeringViolation> violations =
        CheckLayering(root && *root ? root : ".", {}, {"fuzz"});
    // Every breach goes into one message, so a single run shows all that has to be changed.
    std::string listing;
    for (const LayeringViolation& violation : violations)
        listing += testsupport::Describe(violation) + "\n";
    EXPECT_TRUE(violations.empty()) << violations.size() << " breaches of the layering:\n" << listing;
}

}  // namespace
