// The "HTTPDownloader" dispatcher and its text helpers.
#include <cstdint>

#include "foundation/string_wrapper.h"
#include "platform/text/sjis.h"
#include "system_libraries/httpdownloader/http_downloader.h"

namespace httpdownloader {

namespace {

using kolm3vm::HLLCell;

std::string TextArg(const HLLCell* arguments, int index) {
    auto* text = reinterpret_cast<IString*>(arguments[index]);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? std::string(bytes) : std::string();
}

// The length of the UTF-8 sequence starting at `i` when it is well formed
// (lead and continuation bytes), else 0.
std::size_t SequenceLength(const std::string& text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Runs `change` on the text of a ref string argument: true and the new text
// when it gives true.
template <typename Change>
bool ChangeText(const HLLCell* arguments, int index, Change change) {
    auto* variable = reinterpret_cast<IString*>(arguments[index]);
    if (!variable)
        return false;
    std::string text = variable->Get() ? variable->Get() : "";
    if (!change(text))
        return false;
    variable->Set(text.c_str());
    return true;
}

}  // namespace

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
        out += static_cast<char>((high * 26 + low + 37) % 256);
    }
    text = std::move(out);
    return true;
}

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    if (function < 0 || function > 9)
        return false;
    const HLLCell* a = arguments;
    CHttpDownloader* downloader = GetDownloader();
    int answer = 0;
    switch (function) {
        case 0:
            answer = downloader && downloader->StartGet(TextArg(a, 0));
            break;
        case 1:
            answer = downloader && downloader->StartPost(TextArg(a, 0), TextArg(a, 1));
            break;
        case 2:
            answer = downloader && downloader->IsBusy();
            break;
        case 3:
            if (downloader)
                downloader->Stop();
            return true;
        case 4:
            answer = downloader ? downloader->GetResponseSize() : 0;
            break;
        case 5: {
            // Straight from the body: it may be large, and the text ends at
            // its first zero byte anyway.
            auto* variable = reinterpret_cast<IString*>(a[0]);
            const char* body = downloader && variable ? downloader->GetResponse() : nullptr;
            if (body)
                variable->Set(body);
            answer = body != nullptr;
            break;
        }
        case 6:
            answer = ChangeText(a, 0, [](std::string& text) { return ConvertUtf8ToAnsi(text); });
            break;
        case 7:
            answer = ChangeText(a, 0, [](std::string& text) { return ConvertAnsiToUtf8(text); });
            break;
        case 8:
            answer = ChangeText(a, 0, [](std::string& text) {
                text = EncodeLetters(text);
                return true;
            });
            break;
        case 9:
            answer = ChangeText(a, 0, [](std::string& text) { return DecodeLetters(text); });
            break;
    }
    if (result)
        *result = static_cast<HLLCell>(static_cast<std::uint32_t>(answer));
    return true;
}

}  // namespace httpdownloader
