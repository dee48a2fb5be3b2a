#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace startup {

// Tokenizer of the start-up settings file. Knows comments (";" or "//" to the
// end of the line), words, numbers, quoted texts without escapes and the
// punctuation , = [ ] { }. Shift-JIS double-byte characters stay whole.
class CTokenFile {
public:
    // A token longer than this is a lexical error.
    static constexpr std::size_t kMaxTokenSize = 16383;

    enum Error { kEndOfData = 0, kLexicalError = 1 };

    CTokenFile() = default;
    virtual ~CTokenFile() = default;

    // Reads the whole file; false when it cannot be read. An empty file succeeds.
    bool Open(const std::string& path);
    // Takes the bytes of a text in place of a file.
    void SetText(std::string_view text);

    // Skips white space and comments; false at the end of the data.
    bool SkipSpace();
    // Moves past the next line feed, or to the end.
    void SkipLine();
    // False at the end of the data or on a lexical error (token emptied; the
    // cursor stays on the offending token); GetError tells which.
    bool GetToken(std::string& token);
    // Reads a token; true when it equals text exactly, otherwise the cursor goes
    // back to where it was.
    bool Expect(std::string_view text);
    // Reads a token and converts it as "%d"; true when one number was converted.
    bool GetInt(int& value);

    int GetError() const { return m_error; }

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    int m_error = kEndOfData;
};

}  // namespace startup
