#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolm3vm {

// The value-to-text converter of the script's formatting operator: the first
// conversion directive of a Shift-JIS format is replaced by one value, the
// rest of the format is copied unchanged. Directives are parsed here, never
// handed to printf as they stand: a format may come from the player.
class COutputConversion {
public:
    // Widths and precisions above this are taken as this.
    static constexpr std::int32_t kMaxFieldWidth = 16383;

    COutputConversion() = default;
    virtual ~COutputConversion() = default;

    // Letters d, x, X, D (full width), c (character code), b (true/false);
    // "%*" and "%0*" (any one byte before the "*") become "%5", "%05" and so
    // on, ready for a later conversion.
    bool FormatInt(std::string_view format, std::int32_t value, std::string& output) const;
    // Letters f and F (full width).
    bool FormatFloat(std::string_view format, float value, std::string& output) const;
    // Letter s.
    bool FormatString(std::string_view format, std::string_view value, std::string& output) const;
    // Digits, space, "-" and "." of a converted text in their full-width forms.
    static std::string ToFullWidth(std::string_view text);
};

}  // namespace kolm3vm
