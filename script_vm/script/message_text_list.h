#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolm3vm {

// Scramble byte of the message texts in compiled scripts: stored byte i is
// text byte i + i + this constant (mod 256). Writers of compiled scripts use the
// same value.
inline constexpr std::uint8_t kMessageScramble = 0x5A;

// The message table of the compiled script, each entry kept exactly as stored.
class CMessageTextList {
public:
    virtual ~CMessageTextList() = default;

    // Empties the list and gives it count empty entries.
    void Resize(std::size_t count);
    std::string& At(std::size_t index) { return m_messages[index]; }
    std::size_t GetCount() const { return m_messages.size(); }

    // The unscrambled text of a message, up to its first 0 byte; the empty text
    // for a number outside the table.
    std::string GetMessage(std::int32_t number) const;

private:
    std::vector<std::string> m_messages;
};

}  // namespace kolm3vm
