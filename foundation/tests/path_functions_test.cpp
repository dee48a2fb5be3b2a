/*
 * Checks the path helpers against tables of input and expected output, with double-byte Shift-JIS
 * characters as the main hazard. A row pairs a printable name with a callable and two strings; one
 * parameterized body applies the callable and compares, so a new case needs a new row and no new
 * code. The first table puts characters whose trail byte is 0x5C into the inputs, where a scan by
 * single bytes would see a separator. The second covers lone separators, empty strings and cut
 * characters, and a separate test pins the ends of the lead-byte ranges.
 */
#include "foundation/text/path_functions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/text/sjis_literal.h"

using common::SJ;

namespace {

// "表" is 0x95 0x5C and "ソ" 0x83 0x5C: their second byte is a backslash when
// read alone.
const std::string kHyo = SJ("表");
const std::string kSo = SJ("ソ");

struct PathCase {
    const char* function;
    // std::function lets a row hold a library function or the local wrapper alike, provided that
    // it can be called with one string.
    std::function<std::string(const std::string&)> apply;
    std::string input;
    // Compared byte for byte, so a trail byte that was lowered or taken for a separator fails the
    // row.
    std::string expected;
};

// googletest prints a parameter through this operator and would otherwise dump the bytes of the
// struct. It is found through the namespace of PathCase, so the two must stay together.
std::ostream& operator<<(std::ostream& out, const PathCase& c) {
    return out << c.function;
}

// Holds no state. It ties the parameter type to the suite name that both tables refer to.
class PathFunctions : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathFunctions, ResultIsAsDesigned) {
    const PathCase& c = GetParam();
    // The cases are numbered, not named, so the message adds the function to make a failing row
    // easy to find.
    EXPECT_EQ(c.apply(c.input), c.expected) << c.function;
}

// Fixes the second argument so that ChangeExtension fits the one-argument callable of a row. The
// extension is passed with its period, and a path without one gains it: "noext" becomes
// "noext.txt".
std::string ChangeToTxt(const std::string& path) {
    return common::ChangeExtension(path, ".txt");
}

// Each function of the table, first with the trail byte 0x5C in its input,
// then on the edge cases that shape it.
INSTANTIATE_TEST_SUITE_P(
    TrailByte5C, PathFunctions,
    ::testing::Values(PathCase{"GetFileExtension", common::GetFileExtension, "dir\\" + kHyo + ".PNG", "png"},
                      // A misread trail byte would cancel the period before it.
                      PathCase{"GetFileExtension", common::GetFileExtension, "x.B" + kHyo, "b" + kHyo},
                      PathCase{"RemoveExtension", common::RemoveExtension, "x.d" + kSo, "x"},
                      PathCase{"RemoveExtension", common::RemoveExtension, "a\\" + kSo + ".dat", "a\\" + kSo},
                      PathCase{"RemoveExtension", common::RemoveExtension, "x.y\\" + kSo, "x.y\\" + kSo},
                      PathCase{"ChangeExtension", ChangeToTxt, "x.d" + kSo, "x.txt"},
                      PathCase{"GetFileName", common::GetFileName, "a" + kHyo, "a" + kHyo},
                      PathCase{"GetFileName", common::GetFileName, kHyo + "\\b.txt", "b.txt"},
                      PathCase{"GetDirectoryName", common::GetDirectoryName, "a" + kHyo, ""},
                      PathCase{"GetDirectoryName", common::GetDirectoryName, "d\\" + kHyo + "x", "d\\"},
                      PathCase{"GetFolder", common::GetFolder, "d\\" + kSo, "d"},
                      PathCase{"GetFolder", common::GetFolder, kSo + "\\" + kHyo, kSo},
                      PathCase{"GetFirstDirectory", common::GetFirstDirectory, kHyo + "x\\y", kHyo + "x"},
                      PathCase{"GetFirstDirectory", common::GetFirstDirectory, kHyo, ""},
                      PathCase{"RemoveFirstDirectory", common::RemoveFirstDirectory, kHyo + "x\\y", "y"},
                      PathCase{"RemoveFirstDirectory", common::RemoveFirstDirectory, "a" + kSo, "a" + kSo},
                      PathCase{"AppendBackslash", common::AppendBackslash, "a" + kHyo, "a" + kHyo + "\\"},
                      PathCase{"RemoveLastBackslash", common::RemoveLastBackslash, "a" + kHyo, "a" + kHyo},
                      PathCase{"RemoveLastBackslash", common::RemoveLastBackslash, "a" + kHyo + "\\",
                               "a" + kHyo},
                      PathCase{"ToLower", common::ToLower, "AB" + kHyo + "CD", "ab" + kHyo + "cd"}));

// A period counts only in the last part of a path, so "a.b\file" has no extension. For a lone
// backslash GetDirectoryName keeps the separator while GetFolder gives an empty string, and
// RemoveLastBackslash takes off one backslash, not a whole run.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PathFunctions,
    ::testing::Values(PathCase{"GetFileExtension", common::GetFileExtension, "a.b\\file", ""},
                      PathCase{"RemoveExtension", common::RemoveExtension, "a.b\\file", "a.b\\file"},
                      PathCase{"GetFileExtension", common::GetFileExtension, "name.TXT", "txt"},
                      PathCase{"GetFileExtension", common::GetFileExtension, "name.", ""},
                      PathCase{"GetFileExtension", common::GetFileExtension, "a.tar.GZ", "gz"},
                      PathCase{"ChangeExtension", ChangeToTxt, "noext", "noext.txt"},
                      PathCase{"GetDirectoryName", common::GetDirectoryName, "\\", "\\"},
                      PathCase{"GetFolder", common::GetFolder, "\\", ""},
                      PathCase{"GetFileName", common::GetFileName, "\\", ""},
                      PathCase{"GetFolder", common::GetFolder, "a\\b\\c", "a\\b"},
                      PathCase{"GetFirstDirectory", common::GetFirstDirectory, "\\a\\b", ""},
                      PathCase{"RemoveFirstDirectory", common::RemoveFirstDirectory, "\\a\\b", "a\\b"},
                      PathCase{"AppendBackslash", common::AppendBackslash, "", "\\"},
                      PathCase{"AppendBackslash", common::AppendBackslash, "a\\", "a\\"},
                      PathCase{"RemoveLastBackslash", common::RemoveLastBackslash, "a\\\\", "a\\"},
                      PathCase{"RemoveLastBackslash", common::RemoveLastBackslash, "", ""},
                      // A double-byte character whose trail byte is a capital letter ("ア" is 0x83 0x41).
                      PathCase{"ToLower", common::ToLower, SJ("ア") + "A", SJ("ア") + "a"},
                      // A lead byte cut off at the end is copied as it is.
                      PathCase{"ToLower", common::ToLower, std::string("A\x83", 2), std::string("a\x83", 2)},
                      PathCase{"GetFileName", common::GetFileName, std::string("a\\\x83", 3),
                               std::string("\x83", 1)}));

}  // namespace

// The accepted ranges are 0x81 to 0x9F and 0xE0 to 0xEF. This is narrower than code page 932,
// whose second range runs up to 0xFC, so 0xF0 and 0xFC count as single bytes here.
TEST(IsLeadByte, RangeEnds) {
    for (unsigned char c : {0x81, 0x9F, 0xE0, 0xEF})
        EXPECT_TRUE(common::IsLeadByte(c)) << int(c);
    // The direct neighbours of both ranges catch a bound that is off by one. The cast to int
    // prints a failing byte as a number instead of a character.
    for (unsigned char c : {0x5C, 0x80, 0xA0, 0xDF, 0xF0, 0xFC})
        EXPECT_FALSE(common::IsLeadByte(c)) << int(c);
}
