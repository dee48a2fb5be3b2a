/*
 * Deals out random words from a table that is renewed in place whenever it runs out. One shared
 * generator serves the free functions, so RandInt, RandF and draws through GetGlobalRand all
 * advance the same sequence.
 */
#include "foundation/maths/m_rand.h"

#include <memory>

#include "foundation/threads/clock.h"

namespace math {

namespace {
std::unique_ptr<CMRand> g_rand;
}  // namespace

CMRand::CMRand() {
    SetSeed(0);
}

void CMRand::SetSeed(std::uint32_t seed) {
    std::uint32_t s = seed;
    std::uint32_t bits = 0;  // carried over from word to word
    for (int i = 0; i < 17; ++i) {
        for (int j = 0; j < 32; ++j) {
            s = s * 1566083941u + 1u;
            bits = (bits >> 1) | (s & 0x80000000u);
        }
        m_words[i] = bits;
    }
    // Only the low 9 bits of word 16 survive as seed, which makes 16 * 32 + 9 = 521 seed bits. The
    // rest is derived from them in rising order, since each word uses the one before it.
    m_words[16] = (m_words[16] << 23) ^ (m_words[0] >> 9) ^ m_words[15];
    for (int i = 17; i < kWords; ++i) {
        m_words[i] = (m_words[i - 17] << 23) ^ (m_words[i - 16] >> 9) ^ m_words[i - 1];
    }
    Regenerate();
    Regenerate();
    Regenerate();
    m_index = kWords - 1;
}

std::uint32_t CMRand::NextUInt() {
    if (++m_index >= kWords) {
        Regenerate();
        m_index = 0;
    }
    return m_words[m_index];
}

double CMRand::NextDouble() {
    return WordToClosedUnit(NextUInt());
}

// The order matters: the first loop needs words 489 to 520 still old, and the second builds on the
// words 32 places below, already renewed.
void CMRand::Regenerate() {
    for (int i = 0; i < 32; ++i)
        m_words[i] ^= m_words[i + 489];
    for (int i = 32; i < kWords; ++i)
        m_words[i] ^= m_words[i - 32];
}

bool CreateGlobalRand() {
    g_rand.reset();
    // A pointer taken earlier from GetGlobalRand is no longer valid after this.
    g_rand = std::make_unique<CMRand>();
    return true;
}

void DestroyGlobalRand() {
    g_rand.reset();
}

CMRand* GetGlobalRand() {
    return g_rand.get();
}

void RandomizeGlobalRand() {
    if (g_rand)
        g_rand->SetSeed(common::GetTime());
}

int RandInt() {
    if (!g_rand)
        return 0;
    return static_cast<int>(g_rand->NextUInt() & 0x7FFFFFFFu);
}

double RandF() {
    if (!g_rand)
        return 0.0;
    return WordToOpenUnit(g_rand->NextUInt());
}

}  // namespace math
