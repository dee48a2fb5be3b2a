#pragma once

#include <cstdint>

namespace math {

// Random generator over 521 32-bit words: the M-sequence of the trinomial
// x^521 + x^32 + 1 run as 32 parallel bit streams, seeded through a linear
// congruential generator. Equal seeds give equal sequences.
class CMRand {
public:
    static constexpr int kWords = 521;

    // Seeded with 0.
    CMRand();
    virtual ~CMRand() = default;

    // Fills and warms up the table; the next draw regenerates it.
    void SetSeed(std::uint32_t seed);
    std::uint32_t NextUInt();
    // The next word scaled to [0, 1], both ends included.
    double NextDouble();
    // Replaces all 521 words by the next 521.
    void Regenerate();

private:
    int m_index = kWords - 1;
    std::uint32_t m_words[kWords] = {};
};

// A word scaled to [0, 1]: 0xFFFFFFFF gives exactly 1.0.
inline double WordToClosedUnit(std::uint32_t word) {
    return word * (1.0 / 4294967295.0);
}
// A word scaled to [0, 1): w * 2^-32, so 0xFFFFFFFF stays below 1.0.
inline double WordToOpenUnit(std::uint32_t word) {
    return word * (1.0 / 4294967296.0);
}

// The process-wide generator used by the script libraries (window thread only).
// Destroys an existing one and creates a new one seeded with 0; returns true.
bool CreateGlobalRand();
void DestroyGlobalRand();
// Null while none exists.
CMRand* GetGlobalRand();
// Seeds the process-wide generator with common::GetTime().
void RandomizeGlobalRand();
// The next word with its top bit cleared (0 to 2147483647); 0 without a generator.
int RandInt();
// The next word times 2^-32, in [0, 1); 0 without a generator.
double RandF();

}  // namespace math
