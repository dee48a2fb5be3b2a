#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sealengine {

// Splits the engine's Shift-JIS text formats (".opr", ".mpr", ".3de") into
// tokens. It walks a byte range that the caller owns and keeps alive; a token
// is a copy of its bytes. Nothing beyond the end is ever read.
class CTokenFile {
public:
    enum Kind : int {
        kError = 0,  // a byte that starts no token, an open string or a ';' comment at the end
        kEnd = 1,    // end of the text
        kInteger = 2,
        kReal = 3,
        kWord = 4,
        kString = 5,  // the text between the double quotes
        kPunctuation = 6,
    };

    CTokenFile(const char* text, std::size_t size);
    virtual ~CTokenFile() = default;

    // True with kinds 2 to 6; false with kError (the position then stays on
    // the offending byte, or at the end for an open string or comment) and kEnd.
    bool GetToken(std::string& text, int& kind);
    // True when a token was read and its bytes equal text (any kind);
    // otherwise the position goes back to where that read started.
    bool MatchToken(std::string_view text);
    // An integer ("%d") or real ("%f") token. The position is not put back on failure.
    bool GetFloat(float& value);
    // An integer token ("%d"). The position is not put back on failure.
    bool GetInt(int& value);

    const char* GetPosition() const { return reinterpret_cast<const char*>(m_position); }

private:
    // A lead byte and the byte after it travel together; a lead byte that is
    // the last byte of the text travels alone.
    std::size_t CharacterLength(const std::uint8_t* at) const;
    // Steps through the next line feed; false when the text ends first.
    bool SkipLine();

    const std::uint8_t* m_position;
    const std::uint8_t* m_mark;
    const std::uint8_t* m_end;
};

}  // namespace sealengine
