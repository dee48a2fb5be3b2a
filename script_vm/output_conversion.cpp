#include "script_vm/output_conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/text/path_functions.h"

namespace kolm3vm {

namespace {

using common::IsLeadByte;

constexpr bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

enum class Form { Int, Float, String };

bool IsConversionLetter(Form form, char letter) {
    switch (form) {
        case Form::Int:
            return std::strchr("dxXDcb", letter) != nullptr;
        case Form::Float:
            return letter == 'f' || letter == 'F';
        case Form::String:
            return letter == 's';
    }
    return false;
}

// The bytes between "%" and the letter, taken apart: flags, width, precision.
struct Directive {
    std::string flags;
    int width = 0;
    int precision = -1;  // none; printf reads a negative precision as omitted
};

bool ParseNumber(std::string_view text, std::size_t& pos, int& value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = std::min(value * 10 + (text[pos] - '0'), COutputConversion::kMaxFieldWidth);
        ++pos;
    }
    return pos > start;
}

// Only flags, a width and a precision make a directive that printf is asked
// to apply; anything else ("*", "$", a second ".") is no directive.
bool ParseDirective(std::string_view fields, Directive& directive) {
    std::size_t pos = 0;
    while (pos < fields.size() && fields[pos] != 0 && std::strchr("-+ #0", fields[pos]) != nullptr)
        directive.flags.push_back(fields[pos++]);
    ParseNumber(fields, pos, directive.width);
    if (pos < fields.size() && fields[pos] == '.') {
        ++pos;
        ParseNumber(fields, pos, directive.precision);
    }
    return pos == fields.size();
}

// printf applied to one value with the parsed directive; the width and the
// precision go in as arguments, so their size is ours to bound.
template <typename Value>
std::string Apply(const Directive& directive, char letter, Value value) {
    const std::string format = "%" + directive.flags + "*.*" + letter;
    const int length = std::snprintf(nullptr, 0, format.c_str(), directive.width, directive.precision, value);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), directive.width, directive.precision, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The scan shared by the three forms. convert(letter, fields, text) makes the
// replacement of a directive, or answers false when the collected bytes make
// no directive.
template <typename Convert>
void Scan(std::string_view format, Form form, std::int32_t widthValue, Convert convert, std::string& output) {
    output.clear();
    const std::size_t n = format.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(format[i]);
        if (IsLeadByte(c)) {
            output.append(format.substr(i, 2));
            i += 2;
            continue;
        }
        if (c != '%') {
            output.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '%') {
            output.push_back('%');
            i += 2;
            continue;
        }
        if (form == Form::Int) {
            // "%*d" with 5 gives "%5d", "%0*d" with 3 gives "%03d".
            std::size_t star = std::string_view::npos;
            if (i + 1 < n && format[i + 1] == '*') {
                star = i + 1;
            } else if (i + 2 < n && format[i + 2] == '*') {
                star = i + 2;
            }
            if (star != std::string_view::npos) {
                output.push_back('%');
                if (star == i + 2)
                    output.push_back(format[i + 1]);
                output += std::to_string(widthValue);
                output.append(format.substr(star + 1));
                break;
            }
        }
        std::size_t j = i + 1;
        bool found = false;
        while (j < n) {
            const auto d = static_cast<unsigned char>(format[j]);
            if (IsLeadByte(d))
                break;
            if (IsAsciiLetter(d)) {
                found = IsConversionLetter(form, static_cast<char>(d));
                break;
            }
            ++j;
        }
        std::string text;
        if (found && convert(format[j], format.substr(i + 1, j - i - 1), text)) {
            output += text;
            output.append(format.substr(j + 1));
            break;
        }
        // No directive: the "%" stays and the bytes after it are ordinary text.
        output.push_back('%');
        ++i;
    }
    // A character code with a zero byte ends the text.
    const std::size_t nul = output.find('\0');
    if (nul != std::string::npos)
        output.resize(nul);
}

}  // namespace

bool COutputConversion::FormatInt(std::string_view format, std::int32_t value, std::string& output) const {
    auto convert = [value](char letter, std::string_view fields, std::string& text) {
        if (letter == 'c') {
            // Flags and width play no part here, whatever they are.
            text.push_back(static_cast<char>(value & 0xFF));
            if (value > 255)
                text.push_back(static_cast<char>((value >> 8) & 0xFF));
            return true;
        }
        if (letter == 'b') {
            text = value != 0 ? "true" : "false";
            return true;
        }
        Directive directive;
        if (!ParseDirective(fields, directive))
            return false;
        if (letter == 'x' || letter == 'X') {
            text = Apply(directive, letter, static_cast<unsigned>(value));
        } else {
            text = Apply(directive, 'd', static_cast<int>(value));
            if (letter == 'D')
                text = ToFullWidth(text);
        }
        return true;
    };
    Scan(format, Form::Int, value, convert, output);
    return true;
}

bool COutputConversion::FormatFloat(std::string_view format, float value, std::string& output) const {
    auto convert = [value](char letter, std::string_view fields, std::string& text) {
        Directive directive;
        if (!ParseDirective(fields, directive))
            return false;
        text = Apply(directive, 'f', static_cast<double>(value));
        if (letter == 'F')
            text = ToFullWidth(text);
        return true;
    };
    Scan(format, Form::Float, 0, convert, output);
    return true;
}

bool COutputConversion::FormatString(std::string_view format, std::string_view value,
                                     std::string& output) const {
    // The text passes to printf through a NUL-terminated copy.
    const std::string copy(value.substr(0, value.find('\0')));
    auto convert = [&copy](char, std::string_view fields, std::string& text) {
        Directive directive;
        if (!ParseDirective(fields, directive))
            return false;
        text = Apply(directive, 's', copy.c_str());
        return true;
    };
    Scan(format, Form::String, 0, convert, output);
    return true;
}

std::string COutputConversion::ToFullWidth(std::string_view text) {
    std::string wide;
    wide.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c)) {
            wide.append(text.substr(i, 2));
            ++i;
        } else if (c == ' ') {
            wide += "\x81\x40";
        } else if (c == '-') {
            wide += "\x81\x7C";
        } else if (c == '.') {
            wide += "\x81\x44";
        } else if (c >= '0' && c <= '9') {
            wide.push_back('\x82');
            wide.push_back(static_cast<char>(0x4F + (c - '0')));
        } else {
            wide.push_back(static_cast<char>(c));
        }
    }
    return wide;
}

}  // namespace kolm3vm
