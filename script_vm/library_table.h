#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "script_vm/hll_cell.h"
#include "script_vm/library_call.h"

namespace kolm3vm {

// One function of a built-in script library, as the library's documentation
// lists it: its number, its name and what serves it. An action always
// succeeds; a handler answers false when the call fails (the machine then
// reports the failed call).
using LibraryAction = void (*)(const CLibraryCall& call);
using LibraryHandler = bool (*)(const CLibraryCall& call);

struct SLibraryFunction {
    constexpr SLibraryFunction(int number, std::string_view name, LibraryAction action)
        : m_number(number), m_name(name), m_action(action) {}
    constexpr SLibraryFunction(int number, std::string_view name, LibraryHandler handler)
        : m_number(number), m_name(name), m_handler(handler) {}

    int m_number;
    std::string_view m_name;
    LibraryAction m_action = nullptr;
    LibraryHandler m_handler = nullptr;
};

// Actions of the functions that take nothing, do nothing and give a constant.
template <std::int32_t Value>
void GiveInt(const CLibraryCall& call) {
    call.SetInt(Value);
}
// A float constant as a fraction of two ints (no compiler in use takes a
// float as a template argument).
template <std::int32_t Numerator, std::int32_t Denominator = 1>
void GiveFloat(const CLibraryCall& call) {
    call.SetFloat(static_cast<float>(Numerator) / static_cast<float>(Denominator));
}
inline void DoNothing(const CLibraryCall&) {}

// Rows looked up by number: the rows are kept as given (in the order the
// library lists them, which may span several groups) and indexed by number
// once, so a lookup is one bounds check and one load. A number given twice
// keeps its first row and is listed by Repeated().
template <typename Row>
class CNumberedTable {
public:
    CNumberedTable(std::initializer_list<std::span<const Row>> groups) {
        for (std::span<const Row> group : groups) {
            for (const Row& row : group)
                Add(row);
        }
    }
    explicit CNumberedTable(std::span<const Row> rows) : CNumberedTable({rows}) {}

    const Row* Find(int number) const {
        const auto index = static_cast<std::uint32_t>(number);
        return index < m_index.size() ? m_index[index] : nullptr;
    }
    // Every row, in the order given.
    const std::vector<const Row*>& Rows() const { return m_rows; }
    // Numbers given more than once (a fault of the table).
    const std::vector<int>& Repeated() const { return m_repeated; }

private:
    void Add(const Row& row) {
        m_rows.push_back(&row);
        if (row.m_number < 0) {
            m_repeated.push_back(row.m_number);
            return;
        }
        const auto index = static_cast<std::size_t>(row.m_number);
        if (index >= m_index.size())
            m_index.resize(index + 1, nullptr);
        if (m_index[index])
            m_repeated.push_back(row.m_number);
        else
            m_index[index] = &row;
    }

    std::vector<const Row*> m_index;
    std::vector<const Row*> m_rows;
    std::vector<int> m_repeated;
};

// A built-in library's functions and its dispatcher: a number outside the
// table fails the call.
class CLibraryTable : public CNumberedTable<SLibraryFunction> {
public:
    using CNumberedTable::CNumberedTable;

    bool Dispatch(int function, HLLCell* arguments, HLLCell* result) const {
        const SLibraryFunction* row = Find(function);
        if (!row)
            return false;
        const CLibraryCall call(arguments, result);
        if (row->m_action) {
            row->m_action(call);
            return true;
        }
        return row->m_handler(call);
    }
};

}  // namespace kolm3vm
