/*
 * Checks the script operator S_MOD and the class COutputConversion. Each table case becomes a
 * small main that pushes a format, applies S_MOD once per step and stores the resulting string's
 * page number in a global, from which the test reads the text back. Two tests call
 * COutputConversion directly, with no machine. The last two run scripts whose S_MOD must fault,
 * and check the box shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_vm/instructions/output_conversion.h"
#include "vm_test_support.h"

namespace {

using vmtest::VmFixture;

// One application of the formatting operator: the value's push and its type code.
struct Step {
    const char* push;  // e.g. "PUSH 5", "F_PUSH 2.5", "S_PUSH \"ab\""
    // Pushed after the value: the table pairs 2 and 48 with PUSH, 3 with F_PUSH and 4 with S_PUSH.
    // A directive that does not suit the type stays as text, as %d does for a float.
    int type;
};

struct ModCase {
    const char* name;
    const char* format;
    std::vector<Step> steps;  // applied in turn, each result the next format
    // A literal is split where the character after a hex escape is itself a hex digit, since the
    // escape would take it in.
    std::string expected;     // Shift-JIS bytes
};

// In PercentAsSecondByte, 0x2582 is written low byte first, so the second format is the bytes 82
// 25 25 64. A scan byte by byte would find "%%" there; stepping over the pair finds %d and gives
// 7.
const ModCase kCases[] = {
    {"FirstDirectiveOnly", "HP %d/%d", {{"PUSH 5", 2}}, "HP 5/%d"},
    {"TwoApplications", "HP %d/%d", {{"PUSH 5", 2}, {"PUSH 9", 2}}, "HP 5/9"},
    {"ZeroPadded", "%05d", {{"PUSH -42", 2}}, "-0042"},
    {"Hexadecimal", "%X", {{"PUSH 255", 2}}, "FF"},
    {"HexadecimalOfANegative", "%x", {{"PUSH -1", 2}}, "ffffffff"},
    {"FullWidthInt", "%D", {{"PUSH -12", 2}}, "\x81\x7C\x82\x50\x82\x51"},
    {"PercentPercent", "100%% %d", {{"PUSH 7", 2}}, "100% 7"},
    {"WidthFromTheValue", "%*d|%d", {{"PUSH 4", 2}}, "%4d|%d"},
    {"FlagAndWidthFromTheValue", "%0*d", {{"PUSH 3", 2}}, "%03d"},
    {"WidthThenValue", "%0*d", {{"PUSH 3", 2}, {"PUSH 42", 2}}, "042"},
    {"IIsNoConversion", "%i", {{"PUSH 3", 2}}, "%i"},
    {"UnknownLetterThenDirective", "%q %d", {{"PUSH 3", 2}}, "%q 3"},
    {"LengthModifierEndsTheAttempt", "%ld %d", {{"PUSH 3", 2}}, "%ld 3"},
    {"TwoByteCharacter", "%c", {{"PUSH 0xA082", 2}}, "\x82\xA0"},
    {"OneByteCharacter", "[%5c]", {{"PUSH 0x41", 2}}, "[A]"},
    {"ZeroCharacterEndsTheText", "ab%cde", {{"PUSH 0", 2}}, "ab"},
    {"BoolWord", "%b", {{"PUSH 2", 2}}, "true"},
    {"BoolTypeAsInt", "%d %b", {{"PUSH 1", 48}}, "1 %b"},
    {"FullWidthFloat", "%.1F", {{"F_PUSH 2.5", 3}}, "\x82\x51\x81\x44\x82\x54"},
    {"Float", "x=%8.3f;", {{"F_PUSH -1.5", 3}}, "x=  -1.500;"},
    {"DIsNoFloatConversion", "%d %f", {{"F_PUSH 0.5", 3}}, "%d 0.500000"},
    {"String", "[%-4s|%s]", {{"S_PUSH \"ab\"", 4}}, "[ab  |%s]"},
    {"StringPrecision", "%.2s", {{"S_PUSH \"あいう\"", 4}}, "\x82\xA0"},
    {"LonePercentAtTheEnd", "50%", {{"PUSH 1", 2}}, "50%"},
    // The "%" made second byte of a two-byte character is never a directive.
    {"PercentAsSecondByte", "%c%d", {{"PUSH 0x2582", 2}, {"PUSH 7", 2}}, "\x82%7"},
    {"ShiftJisTextKept",
     "残り%d個",
     {{"PUSH 3", 2}},
     "\x8E\x63\x82\xE8"
     "3\x8C\xC2"},
    // Formats a player may type: never handed to printf as they stand.
    {"StarInTheFloatForm", "%*f %.2f", {{"F_PUSH 1.5", 3}}, "%*f 1.50"},
    {"StarInTheStringForm", "%*s/%s", {{"S_PUSH \"v\"", 4}}, "%*s/v"},
    {"StarLaterInTheIntForm", "%-5*d %d", {{"PUSH 3", 2}}, "%-5*d 3"},
    {"PositionalArgument", "%2$d %d", {{"PUSH 3", 2}}, "%2$d 3"},
    {"SecondPrecision", "%1.2.3d|%d", {{"PUSH 3", 2}}, "%1.2.3d|3"},
};

class StringMod : public VmFixture, public ::testing::WithParamInterface<ModCase> {};

TEST_P(StringMod, GivesTheTableResult) {
    const ModCase& c = GetParam();
    // The format goes between quotes in the script source as it stands, so a case must not contain
    // a quote.
    std::string body = std::string("    S_PUSH \"") + c.format + "\"\n";
    for (const Step& step : c.steps)
        body += std::string("    ") + step.push + "\n    PUSH " + std::to_string(step.type) + "\n    S_MOD\n";
    // The global's page and slot are pushed before the format, so they lie under the final string
    // when ASSIGN runs.
    ASSERT_TRUE(
        RunSource(".global int result\n.function void main\n    PUSHGLOBALPAGE\n    PUSH gl:result\n" + body +
                  "    ASSIGN\n    POP\n    RETURN\n.main main\n"));
    // A halting fault also leaves one box, so this count alone does not prove success; the text
    // check below does.
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 1u) << m_recorder.RecordedTexts()[0];
    const kolm3vm::CPage* text = m_vm->GetPageManager().GetPage(Global(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetText()), c.expected);
    // Format and value were released: the global page and the result remain.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 2);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, StringMod, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Widths and precisions are bounded; the text is whole and printf-exact up to there.
TEST(OutputConversion, HugeWidthsAndPrecisionsAreBounded) {
    const kolm3vm::COutputConversion conversion;
    const auto limit = static_cast<std::size_t>(kolm3vm::COutputConversion::kMaxFieldWidth);
    std::string text;
    // The width is too large even for 64 bits, so reading its digits must not overflow.
    conversion.FormatInt("%99999999999999999999d!", 7, text);
    ASSERT_EQ(text.size(), limit + 1);
    EXPECT_EQ(text.substr(limit - 2), " 7!");
    conversion.FormatFloat("%.4000000000f", 1.0f, text);
    // "1." and then as many decimals as the limit allows.
    EXPECT_EQ(text.size(), limit + 2);
    EXPECT_EQ(text.substr(0, 4), "1.00");
    conversion.FormatString("%-20000s|", "ab", text);
    EXPECT_EQ(text.size(), limit + 1);
    EXPECT_EQ(text.substr(0, 3), "ab ");
    // A long value is not cut.
    const std::string longValue(40000, 'x');
    // Longer than the limit, which bounds the padding and not the value.
    conversion.FormatString("<%s>", longValue, text);
    EXPECT_EQ(text, "<" + longValue + ">");
}

TEST(OutputConversion, FullWidthCopiesTwoByteCharactersWhole) {
    // 0x82 0x30: a two-byte character whose second byte reads as "0".
    EXPECT_EQ(kolm3vm::COutputConversion::ToFullWidth("\x82"
                                                      "0 +1"),
              "\x82"
              "0\x81\x40+\x82\x50");
}

class StringModError : public VmFixture {};

TEST_F(StringModError, UnknownTypeHalts) {
    // RunSource gives true even though the script halts; the fault shows in the box.
    ASSERT_TRUE(RunSource(R"(
.function void main
    S_PUSH "%d"
    PUSH 1
    PUSH 5
    S_MOD
    RETURN
.main main
)"));
    EXPECT_TRUE(Shown("【 S_MOD 】命令\n未対応の型が現れました"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    // The value and the format stay on the stack.
    EXPECT_EQ(m_vm->GetStack().GetDepth(), 2u);
}

TEST_F(StringModError, FormatThatIsNoPageHalts) {
    // Value and type are a valid int pair, so the fault comes from the format, 77.
    ASSERT_TRUE(
        RunSource(".function void main\n    PUSH 77\n    PUSH 1\n    PUSH 2\n    S_MOD\n    RETURN\n"
                  ".main main\n"));
    EXPECT_TRUE(Shown("【 S_MOD 】命令\n関数ページの取得に失敗77"));
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
}

}  // namespace
