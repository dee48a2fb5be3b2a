#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_vm/script/script_types.h"

// The tables of a group save file, as the saver builds them and the loader
// reads them back.
namespace kolm3vm {

inline constexpr std::int32_t kGroupSaveMagic = 1000;
inline constexpr std::int32_t kGroupSaveVersion = 7;
inline constexpr std::int32_t kGroupSaveHeaderInts = 14;
inline constexpr std::int32_t kGroupSaveHeaderSize = 4 * kGroupSaveHeaderInts;
// The saved value of an empty string.
inline constexpr std::int32_t kGroupEmptyString = 2147483647;
// The loader's size list of one array record.
inline constexpr std::int32_t kGroupMaxRank = 4;

// Record 0 lists the saved globals (struct -1); every other record is one
// struct object: its definition and the member-value positions of its members.
// The saver keeps the struct number, the file the definition's position.
struct CGroupObjectRecord {
    std::int32_t m_struct = -1;
    std::vector<std::int32_t> m_values;
};

struct CGroupGlobalRecord {
    std::int32_t m_type = 0;
    std::int32_t m_value = 0;
    std::string m_name;
};

// One innermost level of an array.
struct CGroupArrayLeaf {
    std::int32_t m_elementType = -1;
    std::vector<std::int32_t> m_values;
};

// Sizes innermost first: entry rank - 1 is the outermost level.
struct CGroupArrayRecord {
    std::int32_t m_rank = -1;
    std::vector<std::int32_t> m_sizes;
    std::vector<CGroupArrayLeaf> m_leaves;
};

struct CGroupStructMember {
    std::int32_t m_type = 0;
    std::string m_name;
};

struct CGroupStructDef {
    std::string m_name;
    std::vector<CGroupStructMember> m_members;
};

// The element type of an array leaf by the array's type code; -1 for a code
// that is not an array of values, strings, structs, functions or delegates.
constexpr std::int32_t ArrayElementType(std::int32_t arrayType) {
    switch (arrayType) {
        case TYPE_ARRAY_INT:
            return TYPE_INT;
        case TYPE_ARRAY_FLOAT:
            return TYPE_FLOAT;
        case TYPE_ARRAY_STRING:
            return TYPE_STRING;
        case TYPE_ARRAY_STRUCT:
            return TYPE_STRUCT;
        case TYPE_ARRAY_FUNCTYPE:
            return TYPE_FUNCTYPE;
        case TYPE_ARRAY_BOOL:
            return TYPE_BOOL;
        case TYPE_ARRAY_DELEGATE:
            return TYPE_DELEGATE;
        default:
            return -1;
    }
}

}  // namespace kolm3vm
