#pragma once

#include <string>

// Carries one Shift-JIS text into or out of an interface operation. Not
// reference-counted: the caller owns it for the length of one call.
class IString {
public:
    virtual const char* Get() = 0;
    virtual void Set(const char* text) = 0;
    virtual ~IString() = default;
};

namespace common {

class CStringWrapper : public IString {
public:
    CStringWrapper() = default;
    explicit CStringWrapper(std::string text) : m_text(std::move(text)) {}

    const char* Get() override { return m_text.c_str(); }
    // A null pointer empties the string.
    void Set(const char* text) override { m_text = text ? text : ""; }

    const std::string& Str() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace common
