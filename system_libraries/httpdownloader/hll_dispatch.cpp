// The "HTTPDownloader" dispatcher and its text helpers.
#include "foundation/text/string_wrapper.h"
#include "platform/text/sjis.h"
#include "system_libraries/httpdownloader/http_downloader.h"

namespace httpdownloader {

namespace {

// The length of the UTF-8 sequence starting at `i` when it is well formed
// (lead and continuation bytes), else 0.
std::size_t SequenceLength(const std::string& text, std::size_t i) {
    // The high bits of the lead byte give the length: 0xE3 & 0xF0 is 0xE0, so 3. A continuation
    // byte (0x80 to 0xBF) fits no case and gives 0.
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    // A sequence cut off by the end of the text counts as malformed; this also keeps the loop
    // below inside the text.
    if (length == 0 || i + length > text.size())
        return 0;
    // Only the 10xxxxxx pattern is tested. Whether the sequence names a real character is left to
    // the converter.
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}  // namespace

// Tries the whole text at once and goes character by character only when that fails. It gives true
// either way.
bool ConvertUtf8ToAnsi(std::string& text) {
    std::string out;
    if (platform::text::TryUtf8ToSjis(text, out)) {
        text = std::move(out);
        return true;
    }
    // Character by character: what does not convert becomes a space.
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        std::string converted;
        // Steps one byte only, so the next good character is found again. A text ending in the cut
        // sequence E3 81 gets two spaces, one for each byte.
        if (length == 0) {
            out += ' ';
            ++i;
            continue;
        }
        if (length == 1)
            out += text[i];
        else if (platform::text::TryUtf8ToSjis(std::string_view(text).substr(i, length), converted))
            out += converted;
        else
            out += ' ';
        i += length;
    }
    text = std::move(out);
    return true;
}

bool ConvertAnsiToUtf8(std::string& text) {
    if (!text.empty())
        text = platform::text::SjisToUtf8(text);
    return true;
}

// Byte 200 gives 200 / 26 = 7 and 200 % 26 = 18, so "HS". The highest byte, 255, gives "JV", so
// the first letter stays within A to J.
std::string EncodeLetters(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += static_cast<char>('A' + byte / 26);
        out += static_cast<char>('A' + byte % 26);
    }
    return out;
}

bool DecodeLetters(std::string& text) {
    if (text.size() % 2 != 0)
        return false;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const unsigned high = static_cast<unsigned char>(text[i]);
        const unsigned low = static_cast<unsigned char>(text[i + 1]);
        // 37 cancels the two 'A' offsets: 65 * 26 + 65 + 37 = 1792, a multiple of 256. "HS" gives
        // 72 * 26 + 83 + 37 = 1992, and 1992 mod 256 is 200 again. Letters are not range-checked:
        // each pair yields some byte.
        out += static_cast<char>((high * 26 + low + 37) % 256);
    }
    text = std::move(out);
    return true;
}

namespace {

using kolm3vm::CLibraryCall;

// Without a library object the answer is false; the other request functions treat its absence the
// same way, as false, 0 or nothing done.
void StartGet(const CLibraryCall& call) {
    CHttpDownloader* downloader = GetDownloader();
    call.SetBool(downloader && downloader->StartGet(call.Text(0)));
}

void StartPost(const CLibraryCall& call) {
    CHttpDownloader* downloader = GetDownloader();
    call.SetBool(downloader && downloader->StartPost(call.Text(0), call.Text(1)));
}

void IsBusy(const CLibraryCall& call) {
    CHttpDownloader* downloader = GetDownloader();
    call.SetBool(downloader && downloader->IsBusy());
}

// No result.
void Stop(const CLibraryCall&) {
    if (CHttpDownloader* downloader = GetDownloader())
        downloader->Stop();
}

void GetResponseSize(const CLibraryCall& call) {
    CHttpDownloader* downloader = GetDownloader();
    call.SetInt(downloader ? downloader->GetResponseSize() : 0);
}

void GetResponse(const CLibraryCall& call) {
    // Straight from the body: it may be large, and the text ends at its first
    // zero byte anyway.
    CHttpDownloader* downloader = GetDownloader();
    IString* variable = call.String(0);
    // The body is asked for only when there is a variable to take it. While the worker runs the
    // pointer is null, so the variable keeps its text and the script gets false.
    const char* body = downloader && variable ? downloader->GetResponse() : nullptr;
    if (body)
        variable->Set(body);
    call.SetBool(body != nullptr);
}

// Gives EncodeLetters the in-place, bool-returning form that ChangeText takes as its template
// argument.
bool EncodeInPlace(std::string& text) {
    text = EncodeLetters(text);
    return true;
}

// Runs `Change` on the text of the ref string in slot 0: true, and the new
// text in the variable, when it gives true.
template <bool (*Change)(std::string&)>
void ChangeText(const CLibraryCall& call) {
    IString* variable = call.String(0);
    // Works on a copy, so a failed change leaves the script's variable alone. A null text is taken
    // as empty.
    std::string text = variable && variable->Get() ? variable->Get() : "";
    const bool changed = variable && Change(text);
    // The text is passed as a C string, so it ends at its first zero byte; decoding "AA" yields
    // such a byte.
    if (changed)
        variable->Set(text.c_str());
    call.SetBool(changed);
}

// The four text ops share ChangeText and need no downloader object; ops 0 to 5 go through
// GetDownloader().
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "StartGet", &StartGet},
    {1, "StartPost", &StartPost},
    {2, "IsBusy", &IsBusy},
    {3, "Stop", &Stop},
    {4, "GetResponseSize", &GetResponseSize},
    {5, "GetResponse", &GetResponse},
    {6, "ConvertUTF8ToANSI", &ChangeText<&ConvertUtf8ToAnsi>},
    {7, "ConvertANSIToUTF8", &ChangeText<&ConvertAnsiToUtf8>},
    {8, "EncodeLetters", &ChangeText<&EncodeInPlace>},
    {9, "DecodeLetters", &ChangeText<&DecodeLetters>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Made once, on first use, from the constant rows above.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace httpdownloader
