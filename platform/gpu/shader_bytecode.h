#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The reader of Direct3D 9 shader byte code (vertex and pixel shaders of
// models 2.0, 2.x and 3.0): a stream of 32-bit little-endian tokens, a version
// token first and the end token 0x0000FFFF last. It turns the stream into a
// list of instructions for the GLSL writer (shader_glsl.h) and refuses, with a
// reason, any stream it does not understand; it never reads past the buffer.
namespace platform::gpu::shader {

// Register files as the parameter tokens number them.
enum class RegType : std::uint8_t {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kAddr = 3,     // vertex shaders: a0; pixel shaders 2.x: t#
    kRastOut = 4,  // oPos, oFog, oPts
    kAttrOut = 5,  // oD#
    kOutput = 6,   // 2.x: oT#; 3.0: o#
    kConstInt = 7,
    kColorOut = 8,  // oC#
    kDepthOut = 9,  // oDepth
    kSampler = 10,
    kConst2 = 11,
    kConst3 = 12,
    kConst4 = 13,
    kConstBool = 14,
    kLoop = 15,  // aL
    kTempFloat16 = 16,
    kMisc = 17,  // 0 vPos, 1 vFace
    kLabel = 18,
    kPredicate = 19,
};

enum class Op : std::uint16_t {
    kNop = 0,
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
    kDst = 17,
    kLrp = 18,
    kFrc = 19,
    kM4x4 = 20,
    kM4x3 = 21,
    kM3x4 = 22,
    kM3x3 = 23,
    kM3x2 = 24,
    kCall = 25,
    kCallNz = 26,
    kLoop = 27,
    kRet = 28,
    kEndLoop = 29,
    kLabel = 30,
    kDcl = 31,
    kPow = 32,
    kCrs = 33,
    kSgn = 34,
    kAbs = 35,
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
    kTex = 66,  // texld, texldp, texldb (the control bits tell)
    kExpP = 78,
    kLogP = 79,
    kDef = 81,
    kCmp = 88,
    kDp2Add = 90,
    kDsx = 91,
    kDsy = 92,
    kTexLdd = 93,
    kSetP = 94,
    kTexLdl = 95,
    kBreakP = 96,
};

// Source modifiers.
enum class SrcMod : std::uint8_t {
    kNone = 0,
    kNeg = 1,
    kBias = 2,
    kBiasNeg = 3,
    kSign = 4,  // _bx2
    kSignNeg = 5,
    kComp = 6,  // 1 - x
    kX2 = 7,
    kX2Neg = 8,
    kDz = 9,
    kDw = 10,
    kAbs = 11,
    kAbsNeg = 12,
    kNot = 13,
};

// Declaration usages.
enum class Usage : std::uint8_t {
    kPosition = 0,
    kBlendWeight = 1,
    kBlendIndices = 2,
    kNormal = 3,
    kPSize = 4,
    kTexCoord = 5,
    kTangent = 6,
    kBinormal = 7,
    kTessFactor = 8,
    kPositionT = 9,
    kColor = 10,
    kFog = 11,
    kDepth = 12,
    kSample = 13,
};
const char* UsageName(Usage usage);

enum class TextureType : std::uint8_t { kUnknown = 0, k2D = 2, kCube = 3, kVolume = 4 };

// Comparisons of ifc, breakc and setp.
enum class Compare : std::uint8_t { kGt = 1, kEq = 2, kGe = 3, kLt = 4, kNe = 5, kLe = 6 };

// texld's control bits.
inline constexpr int kTexProject = 1;  // texldp
inline constexpr int kTexBias = 2;     // texldb

// The register a relative address is read from: a0 (one component) or aL.
struct Relative {
    RegType type = RegType::kAddr;
    int component = 0;
};

struct Source {
    RegType type = RegType::kTemp;
    int index = 0;
    std::array<std::uint8_t, 4> swizzle{0, 1, 2, 3};
    SrcMod modifier = SrcMod::kNone;
    bool relative = false;
    Relative address;
};

struct Destination {
    RegType type = RegType::kTemp;
    int index = 0;
    int mask = 0xF;  // bit 0 x .. bit 3 w
    bool saturate = false, partial = false, centroid = false;
    int shift = 0;  // -8..7: the result times 2^shift
    bool relative = false;
    Relative address;
};

struct Instruction {
    Op op = Op::kNop;
    int control = 0;        // Compare of ifc/breakc/setp, texld's kTexProject/kTexBias
    std::size_t token = 0;  // where it starts in the stream, for messages
    bool predicated = false;
    Source predicate;
    bool hasDestination = false;
    Destination destination;
    int sourceCount = 0;
    std::array<Source, 4> sources;
    // dcl
    Usage usage = Usage::kPosition;
    int usageIndex = 0;
    TextureType textureType = TextureType::kUnknown;
    // def (float bits), defi (ints), defb (values[0])
    std::array<std::uint32_t, 4> values{};
};

struct Program {
    bool vertex = true;
    int major = 2, minor = 0;  // 2.0, 2.1 (2.x) or 3.0
    std::vector<Instruction> instructions;
};

// Whether the buffer starts with a version token (vertex 0xFFFE or pixel
// 0xFFFF in the high word): byte code rather than text.
bool IsByteCode(const std::uint8_t* code, std::size_t length);

// Reads a stream for a vertex (or pixel) shader. False with a one-line reason
// in `error` for a stream it does not understand.
bool ReadShader(const std::uint8_t* code, std::size_t length, bool vertex, Program& program,
                std::string& error);

// How many registers of a type the model has (0: none).
int RegisterCount(const Program& program, RegType type);

}  // namespace platform::gpu::shader
