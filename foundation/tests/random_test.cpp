/*
 * Checks the random generator by comparison: with words from a separate Python model, with other
 * generators given the same seed, and with the scaling arithmetic written out. The generator
 * regenerates its table of words as it runs, so several loops are long enough to cross that point.
 * The last test works on the one global generator and takes it through destruction, creation and
 * reseeding, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/threads/clock.h"
#include "foundation/maths/m_rand.h"

namespace {

// Runs the independent Python model of the generator and returns its words.
std::vector<std::uint32_t> ReferenceWords(std::uint32_t seed, int count) {
    // Without the variable the script is looked for below the current directory, so the test must
    // then run from the source root.
    const char* root = std::getenv("VELTORUN_SOURCE_DIR");
    const std::string script =
        std::string(root && *root ? root : ".") + "/foundation/tests/mrand_reference.py";
    // The quotes keep a path with spaces together as one word for the shell.
    const std::string command =
        "python3 '" + script + "' " + std::to_string(seed) + " " + std::to_string(count);
    std::vector<std::uint32_t> words;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return words;
    unsigned long value = 0;
    // fscanf skips the white space between numbers and stops at the end of the output or at text
    // that is no number. A script that fails thus gives a short or empty list, which the size
    // check of the caller reports.
    while (std::fscanf(pipe, "%lu", &value) == 1)
        words.push_back(static_cast<std::uint32_t>(value));
    pclose(pipe);
    return words;
}

}  // namespace

TEST(MRand, SequenceMatchesIndependentModel) {
    // 1100 draws cover the regenerations after words 520 and 1041.
    constexpr int kCount = 1100;
    for (std::uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        const std::vector<std::uint32_t> expected = ReferenceWords(seed, kCount);
        // Must be a fatal check, because the loop below indexes the list up to kCount.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(kCount))
            << "could not run foundation/tests/mrand_reference.py with python3";
        math::CMRand rand;
        rand.SetSeed(seed);
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(rand.NextUInt(), expected[i]) << "seed " << seed << " word " << i;
    }
}

TEST(MRand, EqualSeedsGiveEqualSequencesAndReseedingRestarts) {
    math::CMRand a, b;
    a.SetSeed(99);
    b.SetSeed(99);
    std::vector<std::uint32_t> first;
    // 600 draws pass the regeneration after word 520, so the restart below has to bring back the
    // table and not just the position in it.
    for (int i = 0; i < 600; ++i) {
        first.push_back(a.NextUInt());
        ASSERT_EQ(first.back(), b.NextUInt());
    }
    a.SetSeed(99);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(a.NextUInt(), first[i]);

    math::CMRand fresh;  // a new generator starts as if seeded with 0
    math::CMRand zero;
    zero.SetSeed(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fresh.NextUInt(), zero.NextUInt());
}

TEST(MRand, RegenerateSkipsOneTableOfWords) {
    math::CMRand skipped, drawn;
    skipped.SetSeed(5);
    drawn.SetSeed(5);
    // On a freshly seeded generator this gives up the current table unread, which equals drawing
    // kWords words and ignoring them.
    skipped.Regenerate();
    for (int i = 0; i < math::CMRand::kWords; ++i)
        drawn.NextUInt();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(skipped.NextUInt(), drawn.NextUInt()) << i;
}

TEST(MRand, ScalingToUnitRanges) {
    // The closed range divides by 2^32 - 1, so the largest word gives exactly 1. The open range
    // divides by 2^32 and stays below 1, and 0x80000000, being 2^31, gives exactly 0.5.
    EXPECT_EQ(math::WordToClosedUnit(0xFFFFFFFFu), 1.0);
    EXPECT_EQ(math::WordToClosedUnit(0), 0.0);
    EXPECT_LT(math::WordToOpenUnit(0xFFFFFFFFu), 1.0);
    EXPECT_EQ(math::WordToOpenUnit(0), 0.0);
    EXPECT_EQ(math::WordToOpenUnit(0x80000000u), 0.5);

    math::CMRand a, b;
    for (int i = 0; i < 100; ++i) {
        const double d = a.NextDouble();
        // Multiplies by the reciprocal, as a division could differ in the last bit and the
        // comparison is exact.
        EXPECT_EQ(d, b.NextUInt() * (1.0 / 4294967295.0));
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 1.0);
    }
}

TEST(MRand, GlobalGeneratorFunctions) {
    math::DestroyGlobalRand();
    EXPECT_EQ(math::GetGlobalRand(), nullptr);
    EXPECT_EQ(math::RandInt(), 0);  // no generator: no crash
    EXPECT_EQ(math::RandF(), 0.0);

    ASSERT_TRUE(math::CreateGlobalRand());
    math::CMRand model;  // seeded with 0, as the global one
    // RandInt and RandF take one word each from the same sequence, so alternating them must keep
    // step with a single model.
    for (int i = 0; i < 700; ++i) {
        const std::uint32_t word = model.NextUInt();
        if (i % 2 == 0) {
            const int value = math::RandInt();
            EXPECT_GE(value, 0);
            // RandInt clears the top bit to stay non-negative: the word 0x80000005 would give 5.
            EXPECT_EQ(static_cast<std::uint32_t>(value), word & 0x7FFFFFFFu);
        } else {
            const double value = math::RandF();
            EXPECT_EQ(value, word / 4294967296.0);
            EXPECT_LT(value, 1.0);
        }
    }

    // Re-creating starts again from seed 0.
    ASSERT_TRUE(math::CreateGlobalRand());
    model.SetSeed(0);
    EXPECT_EQ(static_cast<std::uint32_t>(math::RandInt()), model.NextUInt() & 0x7FFFFFFFu);

    // Randomize seeds from the millisecond clock.
    common::SetTimeSource([]() -> std::uint32_t { return 123456u; });
    math::RandomizeGlobalRand();
    // Null brings back the platform clock. It comes before the checks so that the fixed time does
    // not reach other tests.
    common::SetTimeSource(nullptr);
    model.SetSeed(123456u);
    EXPECT_EQ(math::GetGlobalRand()->NextUInt(), model.NextUInt());

    math::DestroyGlobalRand();
    EXPECT_EQ(math::GetGlobalRand(), nullptr);
}
