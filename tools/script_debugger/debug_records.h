#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The records of the compiler's debug-information file, as read.
namespace dpanalysis {

struct SArgumentInfo {
    std::int32_t type = 0;
    std::int32_t rank = 0;
    std::string structName;  // struct or function-type name
    std::string name;
};

// A function or a method ("Class@Method", "Class@0" constructor, "Class@1"
// destructor).
struct SFunctionInfo {
    std::int32_t number = 0;  // carried, unread
    std::string name;
    std::int32_t hashMark = 0;  // nonzero: shown as "#" + name
    std::int32_t returnType = 0;
    std::int32_t returnStructNumber = 0;  // carried, unread
    std::string returnStructName;
    std::vector<SArgumentInfo> arguments;
    std::string file;       // source path as the compiler wrote it
    std::int32_t line = 0;  // from 1
};

struct SClassInfo {
    std::string name;
    std::string file;
    std::int32_t line = 0;  // from 1
    std::vector<SFunctionInfo> methods;
};

// One occurrence of a variable name in a source file.
class CVarSourceRecord {
public:
    enum Kind : std::int32_t { kGlobal = 0, kLocal = 1, kConstant = 2, kMember = 3 };

    std::int32_t m_kind = 0;
    std::string m_name;
    std::int32_t m_startColumn = 0;  // byte offset in the line
    std::int32_t m_line = 0;         // from 0
    std::int32_t m_endColumn = 0;    // just after the occurrence
    std::int32_t m_unread1 = 0;
    std::int32_t m_index = 0;  // global number, local slot or member slot
    std::int32_t m_type = 0;
    std::int32_t m_unread2 = 0;
    std::string m_structName;
    std::int32_t m_function = 0;  // the function that owns a local
    std::int32_t m_unread3 = -1;
    std::int32_t m_intValue = 0;  // a constant's values
    float m_floatValue = 0.0f;
    std::string m_stringValue;
};

struct SVarSourceList {
    std::vector<CVarSourceRecord> m_records;
};

// The variable occurrences of every source file, by source index.
class CVarSourceManager {
public:
    void Reset(std::size_t count) { m_lists.assign(count, {}); }
    SVarSourceList& At(std::size_t source) { return m_lists[source]; }
    // Null outside the lists.
    const SVarSourceList* Find(std::int32_t source) const {
        return source >= 0 && static_cast<std::size_t>(source) < m_lists.size() ? &m_lists[source] : nullptr;
    }

private:
    std::vector<SVarSourceList> m_lists;
};

// The type text of a declared type: struct-bearing codes (13, 17, 21, 25)
// name the record's struct.
std::string TypeName(const CVarSourceRecord& record);
std::string TypeName(std::int32_t type, const std::string& structName);
// The same with the word "struct" for the struct-bearing codes; "(?)" for
// codes that name no type.
std::string TypeCodeName(std::int32_t type);

}  // namespace dpanalysis
