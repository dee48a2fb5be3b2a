#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_files/ex/scramble.h"

namespace exfile {

// One column format of an EX table. Held by value; a copy copies the nested
// formats of a nested-table column deeply. Texts and numbers are held scrambled.
class CFormatData {
public:
    enum Type : int { kNone = 0, kInt = 1, kFloat = 2, kString = 3, kTable = 4 };

    CFormatData() = default;
    CFormatData(const CFormatData&) = default;
    CFormatData(CFormatData&&) = default;
    CFormatData& operator=(const CFormatData&) = default;
    CFormatData& operator=(CFormatData&&) = default;
    virtual ~CFormatData() = default;

    void SetName(const std::string& name);
    std::string GetName() const;
    void SetStringDefault(const std::string& text);
    std::string GetStringDefault() const;
    void SetIntDefault(int value);
    int GetIntDefault() const;
    void SetFloatDefault(float value);
    float GetFloatDefault() const;

    int Type() const { return m_type; }
    void SetType(int type) { m_type = type; }
    bool HasInitial() const { return m_hasInitial; }
    void SetHasInitial(bool hasInitial) { m_hasInitial = hasInitial; }
    bool IsKey() const { return m_key; }
    void SetKey(bool key) { m_key = key; }

    // The columns of the tables held in the cells of a nested-table column.
    std::vector<CFormatData>& NestedFormats() { return m_nested; }
    const std::vector<CFormatData>& NestedFormats() const { return m_nested; }

    // The scrambled words as stored (for copying into cells).
    std::uint32_t IntWord() const { return m_initialInt; }
    std::uint32_t FloatWord() const { return m_initialFloat; }

private:
    bool m_hasInitial = false;
    bool m_key = false;
    std::vector<CFormatData> m_nested;
    int m_type = kNone;
    std::string m_name;
    std::uint32_t m_initialInt = kScrambledZero;
    std::uint32_t m_initialFloat = kScrambledZero;
    std::string m_initialString;
};

}  // namespace exfile
