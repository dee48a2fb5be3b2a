#pragma once

#include <cstddef>
#include <string>

#include "data_files/xxi/memory_file.h"

namespace xxi {

// Splits the text form of an XXI table into tokens.
class CTokenFile : public CMemoryFile {
public:
    enum class Kind { kIdentifier, kNumber, kPunctuation, kKey };
    enum class Error { kNone, kLexical, kUnclosedKey };

    // Longest token or key the format allows.
    static constexpr std::size_t kMaxTokenLength = 1023;

    // Restores every byte from its stored form (4-bit halves exchanged) and
    // starts reading at line 1.
    void Decode();

    // The next token. False at the end of the text (error kNone) or on a
    // lexical error (error set; the cursor stays before the bad token).
    bool GetToken(std::string& text, Kind& kind);
    // Takes the next token when it is that punctuation byte; a '-' here is
    // taken alone even when digits follow it.
    bool TakePunctuation(char punctuation);
    // The next token when it is a number.
    bool GetNumber(int& value);
    // The next token when it is a quoted key.
    bool GetKey(std::string& key);

    bool HasError() const { return m_error != Error::kNone; }
    Error GetError() const { return m_error; }
    int GetLine() const { return m_line; }

private:
    // Skips white space and comments.
    void SkipBlank();
    bool ReadNumber(std::string& text);

    Error m_error = Error::kNone;
    int m_line = 1;
};

}  // namespace xxi
