#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_files/ex/format_data.h"
#include "data_files/ex/scramble.h"
#include "data_files/ex/tree.h"

namespace exfile {

class CDefineDataFactory;

// One typed value of an EX store: a top-level definition, a table cell, an
// array element or a tree leaf's value. Created by its factory, which owns it;
// rows and elements only refer to other definitions. Names and values are
// held scrambled.
class CDefineData {
public:
    enum Type : int { kNone = 0, kInt = 1, kFloat = 2, kString = 3, kTable = 4, kArray = 5, kTree = 6 };
    using Row = std::vector<CDefineData*>;

    CDefineData(CDefineDataFactory* owner, int handle) : m_owner(owner), m_handle(handle) {}
    CDefineData(const CDefineData&) = delete;
    CDefineData& operator=(const CDefineData&) = delete;
    virtual ~CDefineData() = default;

    int Handle() const { return m_handle; }
    bool IsTopLevel() const { return m_topLevel; }
    void SetTopLevel(bool topLevel) { m_topLevel = topLevel; }
    int Type() const { return m_type; }
    void SetType(int type) { m_type = type; }

    // Stores the name and registers it with the owner under this handle.
    void SetName(const std::string& name);
    std::string GetName() const;

    void SetInt(int value) { m_int = ScrambleIntValue(value); }
    int GetInt() const { return UnscrambleIntValue(m_int); }
    void SetFloat(float value) { m_float = ScrambleFloatValue(value); }
    float GetFloat() const { return UnscrambleFloatValue(m_float); }
    void SetString(const std::string& text);
    std::string GetString() const;
    // The stored (scrambled) words, copied as they are from a column's initial value.
    void SetWords(std::uint32_t intWord, std::uint32_t floatWord) {
        m_int = intWord;
        m_float = floatWord;
    }

    std::vector<CFormatData>& Formats() { return m_formats; }
    const std::vector<CFormatData>& Formats() const { return m_formats; }
    std::vector<Row>& Rows() { return m_rows; }
    const std::vector<Row>& Rows() const { return m_rows; }
    std::vector<CDefineData*>& Elements() { return m_elements; }
    const std::vector<CDefineData*>& Elements() const { return m_elements; }
    CTree* Tree() const { return m_tree.get(); }
    void SetTree(std::unique_ptr<CTree> tree) { m_tree = std::move(tree); }

    // Row searches of a table: the first key column of the wanted type is
    // scanned from row 0; -1 when nothing matches.
    int FindRowByIntKey(int key) const;
    int FindRowByStringKey(const std::string& key) const;
    // The first column whose name equals the text exactly, else -1.
    int FindColumnByName(const std::string& name) const;

private:
    int FindKeyColumn(int formatType) const;
    // The row search shared by both key types; defined where they are.
    template <typename Matches>
    int FindRowByKey(int formatType, Matches matches) const;

    CDefineDataFactory* m_owner;
    bool m_topLevel = false;
    int m_handle;
    int m_type = kNone;
    std::string m_name;
    std::uint32_t m_int = kScrambledZero;
    std::uint32_t m_float = kScrambledZero;
    std::string m_string;
    std::vector<CFormatData> m_formats;
    std::vector<Row> m_rows;
    std::vector<CDefineData*> m_elements;
    std::unique_ptr<CTree> m_tree;
};

}  // namespace exfile
