// The "InputString" library over the real main window's text input, with a
// recording input method in place of the window's, and the parts engine's
// adapter over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "main_system/input_method.h"
#include "main_system/input_string.h"
#include "system_libraries/inputstring/app.h"
#include "testing/input_test_window.h"

namespace {

using kolm3vm::HLLCell;

// Logs calls as lines of text, so a test can check their order and also that a repeated request
// was not passed on.
class CRecordingMethod : public kolm0::IInputMethod {
public:
    void SetCompositionFont(const kolm0::CompositionFont& font) override {
        calls.push_back("font " + font.face + " " + std::to_string(font.height) + " " +
                        std::to_string(font.weight));
    }
    void SetCompositionPoint(int x, int y) override {
        calls.push_back("point " + std::to_string(x) + " " + std::to_string(y));
    }
    // Hands out the list the test prepared and answers false when it is empty; op 9's result
    // follows this answer.
    bool GetCandidates(std::vector<std::string>& out) override {
        calls.push_back("candidates");
        out = candidates;
        return !out.empty();
    }
    void SetOpenStatus(bool open) override { calls.push_back(open ? "open" : "close"); }

    std::vector<std::string> calls;
    std::vector<std::string> candidates;
};

class InputStringTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.Ok());
        // The recorder replaces the window's input method before the library is created and before
        // any text arrives.
        m_window.Window().GetInputString().SetInputMethod(&m_method);
        ASSERT_TRUE(inputstring::Create());
        m_window.Activate(true);
        m_window.Pump();
    }
    void TearDown() override {
        // Must come before the members are destroyed: m_method is declared after m_window and so
        // dies first, which would leave the window with a dangling pointer.
        m_window.Window().GetInputString().SetInputMethod(nullptr);
        inputstring::Destroy();
        m_window.End();
    }
    bool Run(int op, std::initializer_list<HLLCell> args = {}) {
        std::vector<HLLCell> block(args);
        // Unused argument slots read as zero, and the block has four cells even for a call without
        // arguments.
        block.resize(4, 0);
        m_result = 0x5A5A5A5A;
        return inputstring::HLLDispatch(op, block.data(), &m_result);
    }
    // Op 6's text as hex bytes.
    std::string Typed() {
        // This text can never equal an expected hex string, so a refused call fails the comparison
        // visibly.
        if (!Run(6))
            return "(failed)";
        // For op 6 the result cell holds the address of a string object, not a number.
        const char* text = reinterpret_cast<IString*>(m_result)->Get();
        std::string hex;
        static const char kDigits[] = "0123456789ABCDEF";
        for (const char* p = text; *p; ++p) {
            // The unsigned type matters for bytes above 0x7F: 0x82 must give the digits 8 and 2,
            // whereas a negative char would index outside kDigits.
            const auto byte = static_cast<unsigned char>(*p);
            if (!hex.empty())
                hex += ' ';
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        return hex;
    }
    // Input is UTF-8 but the library hands out Shift-JIS, so typing あ is read back as the two
    // bytes 82 A0.
    void Type(const std::string& utf8) {
        m_window.Text(utf8);
        m_window.Pump();
    }

    testsupport::CInputTestWindow m_window;
    CRecordingMethod m_method;
    HLLCell m_result = 0;
};

TEST_F(InputStringTest, CollectsTypedBytesBetweenBeginAndEnd) {
    // Each step: what happens, then the text op 6 gives.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* typed;
    };
    // The steps build on one another and must stay in this order: each expected text includes what
    // earlier steps left behind. Begin (op 2) empties the text and starts collecting, End (op 3)
    // stops collecting but keeps the text, and op 7 empties it.
    const std::vector<Step> steps = {
        {"typing before Begin", [&] { Type("x"); }, ""},
        {"Begin, a, b, あ",
         [&] {
             Run(2);
             Type("a");
             Type("b");
             Type("あ");
         },
         "61 62 82 A0"},
        {"op 6 again", [] {}, "61 62 82 A0"},
        {"control keys",
         [&] {
             // Backspace, Enter and Tab arrive as key presses, not as text. They add no bytes, and
             // Backspace removes none.
             for (int key : {8, 13, 9}) {
                 m_window.KeyDown(key);
                 m_window.KeyUp(key);
             }
             m_window.Pump();
         },
         "61 62 82 A0"},
        {"End keeps the text", [&] { Run(3); }, "61 62 82 A0"},
        {"typing after End", [&] { Type("c"); }, "61 62 82 A0"},
        {"op 7 empties it", [&] { Run(7); }, ""},
        {"Begin empties it",
         [&] {
             Run(2);
             Type("d");
             Run(2);
         },
         ""},
    };
    for (const Step& step : steps) {
        // Typed() runs op 6 after each step, so the unchanged text in later steps also shows that
        // reading does not clear it.
        step.act();
        EXPECT_EQ(Typed(), step.typed) << step.what;
    }
}

TEST_F(InputStringTest, CompositionFontPointAndInputMethod) {
    // The face name is converted to Shift-JIS, the encoding of the library's strings, and is
    // passed by the address of its wrapper.
    common::CStringWrapper face(common::SJ("ＭＳ ゴシック"));
    const auto cell = [](int value) { return static_cast<HLLCell>(static_cast<std::uint32_t>(value)); };
    ASSERT_TRUE(Run(0, {cell(24), reinterpret_cast<HLLCell>(&face), cell(700)}));
    // An identical second request succeeds but must not reach the input method again; the same
    // holds for the repeated point below.
    ASSERT_TRUE(Run(0, {cell(24), reinterpret_cast<HLLCell>(&face), cell(700)}));
    ASSERT_TRUE(Run(1, {cell(10), cell(20)}));
    ASSERT_TRUE(Run(1, {cell(10), cell(20)}));
    ASSERT_TRUE(Run(4));
    ASSERT_TRUE(Run(5));
    // Six operations ran, yet four calls are expected: one font, one point, open and close.
    ASSERT_EQ(m_method.calls.size(), 4u);
    // rfind with position 0 is a prefix test. It checks the face and leaves the height and weight
    // open.
    EXPECT_EQ(m_method.calls[0].rfind("font " + face.Str(), 0), 0u) << m_method.calls[0];
    EXPECT_EQ(m_method.calls[1].rfind("point ", 0), 0u);
    EXPECT_EQ(m_method.calls[2], "open");
    EXPECT_EQ(m_method.calls[3], "close");
    // The last operation run was op 5, which leaves the marker because it gives no result.
    EXPECT_EQ(m_result, 0x5A5A5A5Au);

    // Op 9 reports whether there are candidates: 0 with the empty list, 1 once the list holds an
    // entry.
    ASSERT_TRUE(Run(9));
    EXPECT_EQ(m_result, 0u);
    m_method.candidates = {"a"};
    ASSERT_TRUE(Run(9));
    EXPECT_EQ(m_result, 1u);

    m_window.Composition(true);
    m_window.Pump();
    // Op 8 follows the composition state, which changes once the window has pumped the event.
    ASSERT_TRUE(Run(8));
    EXPECT_EQ(m_result, 1u);
    m_window.Composition(false);
    m_window.Pump();
    ASSERT_TRUE(Run(8));
    EXPECT_EQ(m_result, 0u);
    EXPECT_FALSE(Run(10));
}

TEST(InputStringNoComponentTest, EveryOperationDoesNothing) {
    // A main system that does not hand the component out.
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(inputstring::Create());
    HLLCell args[3] = {};
    // The ten operations are still accepted without the component. Ops 8 and 9 write 0, op 6 gives
    // an empty string rather than null, and the others leave the 7 untouched.
    for (int op = 0; op <= 9; ++op) {
        HLLCell result = 7;
        ASSERT_TRUE(inputstring::HLLDispatch(op, args, &result)) << op;
        if (op == 8 || op == 9)
            EXPECT_EQ(result, 0u) << op;
        else if (op == 6)
            EXPECT_STREQ(reinterpret_cast<IString*>(result)->Get(), "");
        else
            EXPECT_EQ(result, 7u) << op;
    }
    inputstring::Destroy();
    // Without the library object the functions do nothing as well.
    inputstring::Begin();
    // With the library object gone, the state query answers false.
    EXPECT_FALSE(inputstring::GetInputState());
    mainsystem::Destroy();
}

}  // namespace
