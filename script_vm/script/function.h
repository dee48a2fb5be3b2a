#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolm3vm {

// One variable record: a function local, a struct member, or a parameter of a
// function or delegate type.
struct CVariable {
    std::string m_name;
    std::int32_t m_type = 0;
    std::int32_t m_structNumber = -1;
    std::int32_t m_rank = 0;
};

// A script function, function type or delegate type.
class CFunction {
public:
    virtual ~CFunction() = default;

    // Same return type and struct, same parameter-cell count, and each parameter
    // record agrees in type code, struct number and rank (names are not compared).
    bool SignaturesMatch(const CFunction& other) const;
    // True when the name holds "@" outside a double-byte character.
    bool IsMethodName() const;

    std::int32_t m_entry = 0;  // code offset; 0 for function and delegate types
    std::string m_name;
    std::int32_t m_returnType = 0;
    std::int32_t m_returnStruct = -1;
    std::int32_t m_paramCells = 0;
    std::int32_t m_localCount = 0;  // parameters included
    std::int32_t m_number = 0;      // position in its table; owner index of its local pages
    std::int32_t m_scenario = 0;    // 1 marks a scenario function
    std::int32_t m_crc = 0;
    std::vector<CVariable> m_variables;  // parameters first

    // Derived from the variables by PrepareLocals (the loader calls it); until
    // then both are false and calls take the general path.
    // every local a plain value (no page to make or release), and m_localCount
    // within the variables
    bool m_plainLocals = false;
    bool m_plainParams = false;  // every parameter cell a plain value
    void PrepareLocals();
};

}  // namespace kolm3vm
