#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// A tiny builder of Direct3D 9 shader byte code for the device's tests:
// tokens written straight from the format (version, instruction tokens with
// their length, parameter tokens), so that a test states exactly the stream
// it feeds the reader.
namespace shadertokens {

// Register types as parameter tokens number them.
enum : int {
    kR = 0,
    kV = 1,
    kC = 2,
    kA = 3,  // a0 in vertex shaders, t# in pixel shaders 2.x
    kRast = 4,
    kAttr = 5,
    kOut = 6,
    kI = 7,
    kOC = 8,
    kODepth = 9,
    kS = 10,
    kB = 14,
    kAL = 15,
    kMisc = 17,
    kL = 18,
    kP = 19,
};

// Opcodes.
enum : int {
    kMov = 1,
    kAdd = 2,
    kSub = 3,
    kMad = 4,
    kMul = 5,
    kRcp = 6,
    kRsq = 7,
    kDp3 = 8,
    kDp4 = 9,
    kMin = 10,
    kMax = 11,
    kSlt = 12,
    kSge = 13,
    kExp = 14,
    kLog = 15,
    kLit = 16,
    kFrc = 19,
    kM4x4 = 20,
    kCall = 25,
    kCallNz = 26,
    kLoop = 27,
    kRet = 28,
    kEndLoop = 29,
    kLabel = 30,
    kDcl = 31,
    kPow = 32,
    kNrm = 36,
    kSinCos = 37,
    kRep = 38,
    kEndRep = 39,
    kIf = 40,
    kIfC = 41,
    kElse = 42,
    kEndIf = 43,
    kBreak = 44,
    kBreakC = 45,
    kMova = 46,
    kDefB = 47,
    kDefI = 48,
    kTexKill = 65,
    kTex = 66,
    kDef = 81,
    kCmp = 88,
    kDsx = 91,
    kDsy = 92,
    kSetP = 94,
    kTexLdl = 95,
    kBreakP = 96,
};

constexpr std::uint32_t Vs(int major, int minor) {
    return 0xFFFE0000u | static_cast<std::uint32_t>(major << 8 | minor);
}
constexpr std::uint32_t Ps(int major, int minor) {
    return 0xFFFF0000u | static_cast<std::uint32_t>(major << 8 | minor);
}

constexpr std::uint32_t RegBits(int type, int index) {
    return 0x80000000u | static_cast<std::uint32_t>((type & 7) << 28 | (type & 0x18) << 8 | index);
}
// A swizzle written as text: "xyzw", "x" (replicated), ...
inline std::uint32_t Swizzle(const char* text) {
    const std::size_t n = std::strlen(text);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = text[i < n ? i : n - 1];
        const std::uint32_t component = c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : 3;
        bits |= component << (2 * i);
    }
    return bits;
}
// Destination: write mask (bit 0 x .. bit 3 w), modifiers (1 _sat, 2 _pp, 4
// _centroid), shift.
inline std::uint32_t Dst(int type, int index, int mask = 0xF, int modifiers = 0, int shift = 0) {
    return RegBits(type, index) |
           static_cast<std::uint32_t>(mask << 16 | modifiers << 20 | (shift & 15) << 24);
}
// Source: swizzle text and modifier (1 negate, 4 bx2, 6 complement, 11 abs, 13 not, ...).
inline std::uint32_t Src(int type, int index, const char* swizzle = "xyzw", int modifier = 0) {
    return RegBits(type, index) | Swizzle(swizzle) << 16 | static_cast<std::uint32_t>(modifier << 24);
}
constexpr std::uint32_t kRelative = 1u << 13;

inline std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class CCode {
public:
    explicit CCode(std::uint32_t version) { m_tokens.push_back(version); }
    // An instruction with its parameter tokens; control bits 16-23,
    // predicated bit 28.
    CCode& I(int opcode, std::initializer_list<std::uint32_t> parameters, int control = 0,
             bool predicated = false) {
        m_tokens.push_back(static_cast<std::uint32_t>(opcode | control << 16) |
                           static_cast<std::uint32_t>(parameters.size()) << 24 |
                           (predicated ? 1u << 28 : 0u));
        m_tokens.insert(m_tokens.end(), parameters);
        return *this;
    }
    // dcl_usage of an input or output register.
    CCode& Dcl(int usage, int usageIndex, std::uint32_t destination) {
        return I(kDcl, {0x80000000u | static_cast<std::uint32_t>(usage | usageIndex << 16), destination});
    }
    // dcl_2d (2), dcl_cube (3), dcl_volume (4) s#.
    CCode& DclSampler(int textureType, int sampler) {
        return I(kDcl, {0x80000000u | static_cast<std::uint32_t>(textureType) << 27, Dst(kS, sampler)});
    }
    CCode& Def(int reg, float x, float y, float z, float w) {
        return I(kDef, {Dst(kC, reg), Bits(x), Bits(y), Bits(z), Bits(w)});
    }
    CCode& DefI(int reg, int x, int y, int z, int w) {
        return I(kDefI, {Dst(kI, reg), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                         static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(w)});
    }
    CCode& Comment(std::initializer_list<std::uint32_t> words) {
        m_tokens.push_back(0xFFFEu | static_cast<std::uint32_t>(words.size()) << 16);
        m_tokens.insert(m_tokens.end(), words);
        return *this;
    }
    CCode& Raw(std::uint32_t token) {
        m_tokens.push_back(token);
        return *this;
    }
    // The stream with its end token, as bytes.
    std::vector<std::uint8_t> End() const {
        std::vector<std::uint32_t> tokens = m_tokens;
        tokens.push_back(0x0000FFFFu);
        return Bytes(tokens);
    }
    // The stream as it stands (no end token).
    std::vector<std::uint8_t> Unended() const { return Bytes(m_tokens); }

private:
    static std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& tokens) {
        std::vector<std::uint8_t> bytes(tokens.size() * 4);
        std::memcpy(bytes.data(), tokens.data(), bytes.size());
        return bytes;
    }
    std::vector<std::uint32_t> m_tokens;
};

// Usages of dcl.
enum : int {
    kPosition = 0,
    kBinormalUsage = 7,
    kTexCoord = 5,
    kColor = 10,
    kFog = 11,
    kPSize = 4,
    kNormal = 3
};

}  // namespace shadertokens
