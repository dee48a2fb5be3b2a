#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script_vm/script/function.h"
#include "script_vm/hll_cell.h"

// Records of a loaded compiled script besides the functions.
namespace kolm3vm {

struct CGlobalVariable {
    std::string m_name;
    std::int32_t m_type = 0;
    std::int32_t m_structNumber = -1;
    std::int32_t m_rank = 0;
    std::int32_t m_group = -1;  // index into the group names; -1 without a group field
};

// An initial value of a global, applied in file order at start.
struct CGlobalInit {
    std::int32_t m_slot = 0;
    std::int32_t m_type = 0;
    std::int32_t m_int = 0;  // int-valued codes
    float m_float = 0.0f;    // "float"
    std::string m_text;      // "string"
};

struct CStructDef {
    std::string m_name;
    std::int32_t m_constructor = -1;
    std::int32_t m_destructor = -1;
    std::vector<CVariable> m_members;
};

inline constexpr std::size_t kMaxHLLArguments = 26;

struct CHLLFunction {
    std::int32_t m_number = 0;
    std::string m_name;
    std::int32_t m_returnType = 0;
    std::vector<std::int32_t> m_argumentTypes;
    void* m_boundAddress = nullptr;  // export of a script-library module; null for built-in libraries
};

struct CHLLLibrary {
    std::string m_name;
    std::vector<CHLLFunction> m_functions;
    HLLDispatchFunc m_dispatcher = nullptr;
};

enum SwitchKind : std::int32_t { SWITCH_INT = 2, SWITCH_STRING = 4 };

struct CSwitchTable {
    std::int32_t m_kind = 0;
    std::int32_t m_default = -1;                                 // code offset; -1 for none
    std::vector<std::pair<std::int32_t, std::int32_t>> m_cases;  // value, code offset
    std::unordered_map<std::int32_t, std::int32_t> m_intCases;   // first case of a value wins
    std::map<std::string, std::int32_t> m_textCases;             // string switches only
};

enum OwnerKind : std::int32_t { OWNER_NONE = -1, OWNER_FUNCTION = 0, OWNER_STRUCT = 1, OWNER_GLOBALS = 2 };

// One entry of the owner table: what a page's owner index names.
struct COwnerEntry {
    std::int32_t m_kind = OWNER_NONE;
    const CFunction* m_function = nullptr;
    const CStructDef* m_struct = nullptr;
    const std::vector<CGlobalVariable>* m_globals = nullptr;
};

}  // namespace kolm3vm
