// The token reader of the 3D engine's text formats. The first byte picks the
// order in which GetToken, MatchToken, GetFloat and GetInt are called; the
// rest is the text, in a buffer of exactly its size so that any read past the
// end is caught. Each token must be a run of the text's own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/groundwork/token_file.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t script = data[0];
    const std::vector<char> text(data + 1, data + size);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    sealengine::CTokenFile reader(begin, text.size());

    std::string token;
    int kind = -1;
    float f = 0.0f;
    int i = 0;
    // Each call moves forward or ends the text; a failed match puts the
    // position back, so the next step always reads on.
    for (unsigned step = 0; step < 4 * text.size() + 8; ++step) {
        const char* const before = reader.GetPosition();
        bool more = true;
        switch ((script >> ((step % 4) * 2)) & 3) {
            case 0: {
                const bool read = reader.GetToken(token, kind);
                Check(read == (kind >= 2 && kind <= 6));
                Check(kind >= 0 && kind <= 6);
                if (read) {
                    // A token ends where the position now is; a string before its closing quote.
                    const char* tokenEnd = reader.GetPosition();
                    if (kind == sealengine::CTokenFile::kString) {
                        Check(tokenEnd > begin && tokenEnd[-1] == '"');
                        --tokenEnd;
                    }
                    Check(token.size() <= static_cast<std::size_t>(tokenEnd - begin));
                    Check(std::memcmp(tokenEnd - token.size(), token.data(), token.size()) == 0);
                }
                more = read;
                break;
            }
            case 1: {
                const char* const mark = reader.GetPosition();
                if (!reader.MatchToken("Mesh")) {
                    Check(reader.GetPosition() <= end);
                    more = reader.GetToken(token, kind);
                } else {
                    Check(reader.GetPosition() > mark);
                }
                break;
            }
            case 2:
                reader.GetFloat(f);
                more = reader.GetPosition() != before;
                break;
            default:
                reader.GetInt(i);
                more = reader.GetPosition() != before;
                break;
        }
        Check(reader.GetPosition() >= before && reader.GetPosition() <= end);
        if (!more)
            break;
    }
    return 0;
}
