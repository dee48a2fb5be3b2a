#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script_vm/library_table.h"

// The functions each built-in script library answered, listed once by number
// and name in testing/library_listings/NAME.txt ("NUMBER NAME" a line, "#"
// lines are comments; the name is the rest of the line). A library's table must list exactly these: a number
// lost, added, renamed or given twice is a change of what scripts see.
namespace testsupport {

struct SListedFunction {
    int m_number;
    std::string m_name;
};

inline std::vector<SListedFunction> ReadLibraryListing(const std::string& file, std::string* failure) {
    const char* root = std::getenv("VELTORUN_SOURCE_DIR");
    const std::string path = std::string(root && *root ? root : ".") + "/testing/library_listings/" + file;
    std::ifstream in(path);
    std::vector<SListedFunction> listed;
    if (!in) {
        *failure = "cannot read " + path;
        return listed;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        SListedFunction entry{};
        if (fields >> entry.m_number)
            std::getline(fields >> std::ws, entry.m_name);
        if (entry.m_name.empty()) {
            *failure = path + ": unreadable line \"" + line + "\"";
            return {};
        }
        listed.push_back(entry);
    }
    return listed;
}

template <typename Row>
::testing::AssertionResult TableMatchesListing(const kolm3vm::CNumberedTable<Row>& table, const std::string& file) {
    std::string failure;
    const std::vector<SListedFunction> listed = ReadLibraryListing(file, &failure);
    if (!failure.empty())
        return ::testing::AssertionFailure() << failure;
    if (listed.empty())
        return ::testing::AssertionFailure() << file << " lists nothing";
    std::ostringstream faults;
    for (int number : table.Repeated())
        faults << "  number " << number << " is given twice (or is negative)\n";
    std::set<int> listedNumbers;
    for (const SListedFunction& entry : listed) {
        listedNumbers.insert(entry.m_number);
        const Row* row = table.Find(entry.m_number);
        if (!row)
            faults << "  " << entry.m_number << " " << entry.m_name << " is no longer answered\n";
        else if (row->m_name != entry.m_name)
            faults << "  " << entry.m_number << " is named " << row->m_name << ", listed as " << entry.m_name << "\n";
    }
    for (const Row* row : table.Rows()) {
        if (!listedNumbers.count(row->m_number))
            faults << "  " << row->m_number << " " << row->m_name << " is answered but was not before\n";
    }
    if (faults.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << " and the table differ:\n" << faults.str();
}

}  // namespace testsupport
