// A script-library module for the binding tests, loaded from a DLL folder of
// its own. Every argument arrives as one pointer-sized cell.
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/text/string_wrapper.h"

using Cell = std::uintptr_t;

namespace {

int Int(Cell cell) {
    return static_cast<int>(static_cast<std::uint32_t>(cell));
}

float Float(Cell cell) {
    const auto bits = static_cast<std::uint32_t>(cell);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

common::CStringWrapper g_text;

}  // namespace

extern "C" {

// Each argument weighted by its position, so that any cell out of place shows.
int Weigh26(Cell a0, Cell a1, Cell a2, Cell a3, Cell a4, Cell a5, Cell a6, Cell a7, Cell a8, Cell a9,
            Cell a10, Cell a11, Cell a12, Cell a13, Cell a14, Cell a15, Cell a16, Cell a17, Cell a18,
            Cell a19, Cell a20, Cell a21, Cell a22, Cell a23, Cell a24, Cell a25) {
    const Cell cells[26] = {a0,  a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12,
                            a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25};
    int sum = 0;
    for (int i = 0; i < 26; ++i)
        sum += (i + 1) * Int(cells[i]);
    return sum;
}

float Scale(Cell value, Cell factor) {
    return Float(value) * Float(factor);
}

// A string through IString both ways, and a write through an int reference.
IString* Shout(Cell text, Cell count) {
    auto* in = reinterpret_cast<IString*>(text);
    std::string out = in && in->Get() ? in->Get() : "";
    out += "!";
    *reinterpret_cast<int*>(count) = static_cast<int>(out.size());
    g_text.Set(out.c_str());
    return &g_text;
}

bool IsNegative(Cell value) {
    return Int(value) < 0;
}

void Nothing() {}

}  // extern "C"
