/*
 * Runs a table of function numbers against a list of bad plug-in and instance numbers and checks
 * that each call fails in its own agreed way without side effects. For each pair of row and target
 * the test builds the argument cells from the row's letters, calls the function, compares the
 * result with the row's answer and then looks for writes to the reference arguments. Objects that
 * stay valid are set up first and examined last, so that a call which acted on them in spite of
 * the bad number is noticed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine3d/library/tests/motion_model_data_fixture.h"

namespace motionmodeltest {
namespace {

using sealengine::CInstance;

// How a result cell looks after a failure. kFalse and kZero both mean a cell of 0 and differ only
// in the kind of result the number gives. kUntouched is for numbers that write no result, so the
// cell keeps the value Call put there beforehand.
enum class Answer { kFalse, kZero, kMinusOne, kFloatZero, kUntouched };

// Every number of the motion and model-data families: the kinds of its
// arguments after the plug-in and the instance (i int, f float, b bool,
// s string, m a second instance, I ref int, F ref float, S ref string) and
// its answer when the plug-in or an instance is invalid.
struct Row {
    int function;
    // Letter k describes argument cell k + 2, as cells 0 and 1 hold the plug-in and the instance.
    // The longest row has 8 letters and so uses 10 of the 12 cells that Call provides.
    const char* kinds;
    Answer answer;
};

// The numbers are not continuous: 80 to 98, 150, 151 and 156 to 158 have no row. An 'm' must be
// the first letter, since the test looks only there to recognise a number on two instances.
constexpr Row kRows[] = {
    {58, "s", Answer::kFalse},        {59, "s", Answer::kFalse},         {60, "", Answer::kZero},
    {61, "", Answer::kFloatZero},     {62, "i", Answer::kFalse},         {63, "f", Answer::kFalse},
    {64, "ff", Answer::kFalse},       {65, "ff", Answer::kFalse},        {66, "s", Answer::kFalse},
    {67, "i", Answer::kFalse},        {68, "f", Answer::kFalse},         {69, "ff", Answer::kFalse},
    {70, "ff", Answer::kFalse},       {71, "f", Answer::kFalse},         {72, "b", Answer::kFalse},
    {73, "", Answer::kFalse},         {74, "", Answer::kFalse},          {75, "b", Answer::kFalse},
    {76, "", Answer::kFalse},         {77, "", Answer::kFalse},          {78, "", Answer::kZero},
    {79, "iS", Answer::kFalse},       {99, "ii", Answer::kFalse},        {100, "i", Answer::kMinusOne},
    {101, "", Answer::kFloatZero},    {102, "f", Answer::kFalse},        {103, "", Answer::kZero},
    {104, "iS", Answer::kFalse},      {105, "iI", Answer::kFalse},       {106, "s", Answer::kMinusOne},
    {107, "ifffFFF", Answer::kFalse}, {108, "", Answer::kFalse},         {109, "i", Answer::kFalse},
    {110, "ib", Answer::kFalse},      {111, "iFFF", Answer::kFalse},     {112, "iFFF", Answer::kFalse},
    {113, "iFFF", Answer::kFalse},    {114, "ifff", Answer::kFalse},     {115, "ifff", Answer::kFalse},
    {116, "if", Answer::kFalse},      {117, "if", Answer::kFalse},       {118, "if", Answer::kFalse},
    {119, "i", Answer::kFloatZero},   {120, "i", Answer::kFloatZero},    {121, "i", Answer::kFloatZero},
    {122, "", Answer::kZero},         {123, "i", Answer::kMinusOne},     {124, "iFFF", Answer::kFalse},
    {125, "iFFF", Answer::kFalse},    {126, "i", Answer::kFloatZero},    {127, "i", Answer::kMinusOne},
    {128, "ii", Answer::kFalse},      {129, "ifff", Answer::kFalse},     {130, "ifff", Answer::kFalse},
    {131, "if", Answer::kFalse},      {132, "ii", Answer::kFalse},       {133, "", Answer::kFalse},
    {134, "i", Answer::kFalse},       {135, "", Answer::kZero},          {136, "", Answer::kZero},
    {137, "", Answer::kZero},         {138, "", Answer::kZero},          {139, "iS", Answer::kFalse},
    {140, "i", Answer::kMinusOne},    {141, "i", Answer::kMinusOne},     {142, "i", Answer::kZero},
    {143, "i", Answer::kFalse},       {144, "", Answer::kZero},          {145, "S", Answer::kUntouched},
    {146, "S", Answer::kUntouched},   {147, "ffF", Answer::kFalse},      {148, "", Answer::kFalse},
    {149, "fffifffi", Answer::kFalse}, {152, "", Answer::kFloatZero},    {153, "f", Answer::kFalse},
    {154, "f", Answer::kFalse},       {155, "", Answer::kFloatZero},     {159, "b", Answer::kFalse},
    {160, "", Answer::kFalse},        {161, "", Answer::kFalse},         {162, "b", Answer::kFalse},
    {163, "mii", Answer::kFalse},     {164, "mii", Answer::kFalse},      {165, "", Answer::kFalse},
    {166, "II", Answer::kFalse},
};

// Both sentinels are nonzero, so a function that clears its outputs on failure is caught as well
// as one that fills them.
constexpr std::int32_t kIntSentinel = 0x5EED;
constexpr float kFloatSentinel = -777.5f;

class MotionModelDataFailuresTest : public MotionModelFixture {};

// Each number with an invalid plug-in (-1, the table size, a released slot)
// or instance (-1, the list size, a released slot): its failure answer, and
// every ref output still holding its sentinel.
TEST_F(MotionModelDataFailuresTest, InvalidPluginOrInstance) {
    const int figure = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    const int released = NewInstance(CInstance::kSkinnedModel, "Model\\Figure");
    // Made before the release below, so it cannot be given the freed slot; otherwise the
    // "released" number would name a living instance.
    const int lines = NewInstance(CInstance::kLines);
    Scene().m_instances.Release(released);
    // The one line is counted at the end, to show that no call added to or emptied this instance.
    At(lines).AddLine({1, 2, 3}, 0x123456u, {4, 5, 6}, 0x654321u);
    // Instance numbers start at 0, so the count is the first number past the end of the list.
    const int size = Scene().m_instances.GetCount();
    struct Target {
        const char* what;
        int plugin;
        int instance;
        // For the numbers on two instances: the second (model) instance.
        int model;
    };
    // Each target spoils one number and keeps the others valid, so the failure can only come from
    // that one. With slots 0 and 1 in the plug-in table, 2 is the first number outside it, while 0
    // is inside but was released in SetUp.
    const Target targets[] = {
        {"plug-in -1", -1, figure, figure},
        {"plug-in table size", 2, figure, figure},
        {"released plug-in", 0, figure, figure},
        {"instance -1", kPlugin, -1, figure},
        {"instance list size", kPlugin, size, figure},
        {"released instance", kPlugin, released, figure},
        {"second instance released", kPlugin, lines, released},
        {"second instance -1", kPlugin, lines, -1},
    };
    for (const Row& row : kRows) {
        const bool twoInstances = row.kinds[0] == 'm';
        for (const Target& target : targets) {
            // The last two targets are bad only in their second instance. A number on one instance
            // would get a valid plug-in and the valid lines instance from them and might really
            // succeed, so it runs just the first six.
            if (!twoInstances && target.model != figure)
                continue;
            // All rows fail on the same source lines; the trace tells which number and target was
            // at work.
            SCOPED_TRACE(std::to_string(row.function) + ", " + target.what);
            std::int32_t ints[12];
            float floats[12];
            std::vector<Text> texts;
            // The cells hold addresses of the elements, so the vector must not move them when a
            // row adds more than one string. The reserve rules that out for up to 12.
            texts.reserve(12);
            std::vector<HLLCell> arguments = {I(target.plugin), I(target.instance)};
            for (std::size_t k = 0; k < std::strlen(row.kinds); ++k) {
                ints[k] = kIntSentinel;
                floats[k] = kFloatSentinel;
                switch (row.kinds[k]) {
                    case 'm':
                        arguments.push_back(I(target.model));
                        break;
                    case 'I':
                        arguments.push_back(P(&ints[k]));
                        break;
                    case 'F':
                        arguments.push_back(P(&floats[k]));
                        break;
                    case 's':
                    case 'S':
                        // An input string names a motion that exists for the figure, so a failure
                        // cannot be put down to a missing file.
                        texts.emplace_back(row.kinds[k] == 's' ? "Walk" : "sentinel");
                        arguments.push_back(S(texts.back()));
                        break;
                    case 'b':
                        arguments.push_back(1);
                        break;
                    default:
                        // Covers 'i' and 'f' alike, because the bits of 0.0f are also all zero.
                        arguments.push_back(I(0));
                        break;
                }
            }
            const HLLCell result = Call(row.function, arguments);
            switch (row.answer) {
                case Answer::kFalse:
                case Answer::kZero:
                    EXPECT_EQ(result, 0u);
                    break;
                case Answer::kMinusOne:
                    EXPECT_EQ(AsInt(result), -1);
                    break;
                case Answer::kFloatZero:
                    // Compares the bits and not the float value, so a result of -0.0f, which has
                    // its sign bit set, would not pass.
                    EXPECT_EQ(result, F(0.0f));
                    break;
                case Answer::kUntouched:
                    // The unqualified name is the fixture's cell constant, not the enumerator of
                    // the same name, which needs its Answer:: prefix.
                    EXPECT_EQ(result, kUntouched);
                    break;
            }
            // Only the reference kinds are checked; the entries of the other letters were filled
            // but never handed out.
            for (std::size_t k = 0; k < std::strlen(row.kinds); ++k) {
                if (row.kinds[k] == 'I') {
                    EXPECT_EQ(ints[k], kIntSentinel) << k;
                }
                if (row.kinds[k] == 'F') {
                    EXPECT_EQ(floats[k], kFloatSentinel) << k;
                }
            }
            for (const Text& text : texts)
                EXPECT_TRUE(text.Value() == "Walk" || text.Value() == "sentinel") << text.Value();
        }
    }
    // Nothing reached the valid instances.
    EXPECT_EQ(At(lines).GetLines().size(), 1u);
    // The two shapes are the sphere and the capsule of the figure's ".bone" file, so a shape added
    // or removed by a failed call changes this count.
    EXPECT_EQ(At(figure).GetSkeleton().GetShapes().GetCount(), 2);
    // Numbers 58 and 66 were called with "Walk" many times; the current motion would be set if one
    // had got through to the figure.
    EXPECT_EQ(At(figure).GetMotion(), nullptr);
}

}  // namespace
}  // namespace motionmodeltest
