#include "platform/text/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace platform::text {
namespace {

// One conversion through glibc iconv. With `lenient`, a byte sequence that does
// not convert becomes '?' and the scan resumes one byte later.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, bool lenient) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    result.reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (!lenient) {
            ok = false;
            break;
        }
        // EILSEQ or EINVAL (a lead byte cut at the end): skip one byte.
        result.push_back('?');
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    if (ok) out = std::move(result);
    return ok;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    Convert("UTF-8", "CP932", sjis, out, true);
    return out;
}

std::string Utf8ToSjis(std::string_view utf8) {
    std::string out;
    Convert("CP932", "UTF-8", utf8, out, true);
    return out;
}

bool TrySjisToUtf8(std::string_view sjis, std::string& utf8) { return Convert("UTF-8", "CP932", sjis, utf8, false); }

bool TryUtf8ToSjis(std::string_view utf8, std::string& sjis) { return Convert("CP932", "UTF-8", utf8, sjis, false); }

}  // namespace platform::text
