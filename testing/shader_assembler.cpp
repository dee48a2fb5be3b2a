/*
 * Turns assembly text for six vertex and pixel shader models into a stream of 32-bit tokens, or
 * the same tokens as little-endian bytes. The first line with content picks the model and creates
 * an Assembler; each later one goes through Line, which appends to one shared token vector. Line
 * finds the mnemonic in a static table and passes the operands to Destination and Source, which
 * both read names through ParseRegister; def and dcl lines take their own path. Between lines the
 * Assembler keeps the stack of open blocks, so lines must arrive in order and Finish must come
 * last. An error is thrown as LineError, and AssembleShader turns it into a message and an empty
 * result.
 */
#include "testing/shader_assembler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace testsupport {

namespace {

// Models as bits, so that a table row can name every model it is legal in.
enum : unsigned {
    // The bit positions matter as well: the Assembler constructor turns the set bit into an index
    // from 0 to 5 for RegFile::counts, so this order and the order of the counts must stay the
    // same.
    kVs20 = 1u << 0,
    kVs2x = 1u << 1,
    kVs30 = 1u << 2,
    kPs20 = 1u << 3,
    kPs2x = 1u << 4,
    kPs30 = 1u << 5,
};
constexpr unsigned kVertex = kVs20 | kVs2x | kVs30;
constexpr unsigned kPixel = kPs20 | kPs2x | kPs30;
constexpr unsigned kAnyModel = kVertex | kPixel;
// Static flow control (bool constants, rep/loop, call) and dynamic flow
// control (comparisons, break, predicates).
constexpr unsigned kStaticFlow = kVertex | kPs2x | kPs30;
// Line also uses this mask to decide whether a model accepts a predicate prefix such as (p0.x).
constexpr unsigned kDynamicFlow = kVs2x | kVs30 | kPs2x | kPs30;

// A version line that AssembleShader accepts. The name is compared with the lower-cased line, and
// versionToken becomes the first token of the output.
struct Model {
    unsigned bit;
    const char* name;
    std::uint32_t versionToken;
};

constexpr Model kModels[] = {
    {kVs20, "vs_2_0", 0xFFFE0200u}, {kVs2x, "vs_2_x", 0xFFFE0201u}, {kVs30, "vs_3_0", 0xFFFE0300u},
    {kPs20, "ps_2_0", 0xFFFF0200u}, {kPs2x, "ps_2_x", 0xFFFF0201u}, {kPs30, "ps_3_0", 0xFFFF0300u},
};

// Register types of the parameter tokens.
enum RegType : int {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kAddr = 3,  // a0 in vertex shaders, t# in pixel shaders
    // Shared by oPos, oFog and oPts, which differ only in their register number: 0, 1 and 2.
    kRastOut = 4,
    kAttrOut = 5,
    kTexCrdOut = 6,  // oT# before 3.0, o# in 3.0
    kConstInt = 7,
    kColorOut = 8,
    kDepthOut = 9,
    kSampler = 10,
    kConstBool = 14,
    kLoop = 15,
    // Shared by vPos (number 0) and vFace (number 1).
    kMisc = 17,
    kLabel = 18,
    kPredicate = 19,
};

// What kind of register a name is, for the operand checks.
enum class RegKind {
    Temp, Input, Const, Address, Texture, Position, Fog, PointSize, Color, TexCoord, Output,
    Int, Bool, ColorOut, Depth, Sampler, Loop, VPos, VFace, Label, Predicate,
};

// One family of register names. ParseRegister takes the first row whose prefix and remainder fit
// the name, and only then looks at the model, so a name from another model gets a message that
// says so.
struct RegFile {
    const char* prefix;  // lower case; a trailing number follows unless `fixed`
    // Checks go by kind and not by type, because two families can share a type: a0 and t# are both
    // kAddr, oT# and o# both kTexCrdOut.
    RegKind kind;
    int type;
    bool fixed;  // a name without a number (oPos, aL, vFace)
    // Register number to emit for a fixed name. It may be larger than the count, as with oPts
    // (number 2, count 1), which is why fixed names skip the range check.
    int fixedNumber;
    // Registers in vs_2_0, vs_2_x, vs_3_0, ps_2_0, ps_2_x, ps_3_0 (0: none).
    std::array<int, 6> counts;
};

// Longer prefixes first: "opos" before "o#", "vpos" before "v#".
constexpr RegFile kRegFiles[] = {
    {"opos", RegKind::Position, kRastOut, true, 0, {1, 1, 0, 0, 0, 0}},
    {"ofog", RegKind::Fog, kRastOut, true, 1, {1, 1, 0, 0, 0, 0}},
    {"opts", RegKind::PointSize, kRastOut, true, 2, {1, 1, 0, 0, 0, 0}},
    {"odepth", RegKind::Depth, kDepthOut, true, 0, {0, 0, 0, 1, 1, 1}},
    {"od", RegKind::Color, kAttrOut, false, 0, {2, 2, 0, 0, 0, 0}},
    {"ot", RegKind::TexCoord, kTexCrdOut, false, 0, {8, 8, 0, 0, 0, 0}},
    {"oc", RegKind::ColorOut, kColorOut, false, 0, {0, 0, 0, 4, 4, 4}},
    {"o", RegKind::Output, kTexCrdOut, false, 0, {0, 0, 12, 0, 0, 0}},
    {"vpos", RegKind::VPos, kMisc, true, 0, {0, 0, 0, 0, 0, 1}},
    {"vface", RegKind::VFace, kMisc, true, 1, {0, 0, 0, 0, 0, 1}},
    {"v", RegKind::Input, kInput, false, 0, {16, 16, 16, 2, 2, 10}},
    {"r", RegKind::Temp, kTemp, false, 0, {12, 32, 32, 12, 32, 32}},
    {"c", RegKind::Const, kConst, false, 0, {256, 256, 256, 32, 32, 224}},
    {"al", RegKind::Loop, kLoop, true, 0, {1, 1, 1, 0, 0, 1}},
    {"a", RegKind::Address, kAddr, false, 0, {1, 1, 1, 0, 0, 0}},
    {"t", RegKind::Texture, kAddr, false, 0, {0, 0, 0, 8, 8, 0}},
    {"i", RegKind::Int, kConstInt, false, 0, {16, 16, 16, 0, 16, 16}},
    {"b", RegKind::Bool, kConstBool, false, 0, {16, 16, 16, 0, 16, 16}},
    {"s", RegKind::Sampler, kSampler, false, 0, {0, 0, 4, 16, 16, 16}},
    {"p", RegKind::Predicate, kPredicate, false, 0, {0, 1, 1, 0, 1, 1}},
    {"l", RegKind::Label, kLabel, false, 0, {16, 16, 2048, 0, 16, 2048}},
};

// Values for the low bits of an instruction token. kIf and kIfc, like kBreak and kBreakc, share
// one mnemonic and are told apart by whether a comparison suffix is present.
enum Opcode : std::uint32_t {
    kNop = 0, kMov = 1, kAdd = 2, kSub = 3, kMad = 4, kMul = 5, kRcp = 6, kRsq = 7, kDp3 = 8, kDp4 = 9,
    kMin = 10, kMax = 11, kSlt = 12, kSge = 13, kExp = 14, kLog = 15, kLit = 16, kDst = 17, kLrp = 18,
    kFrc = 19, kM4x4 = 20, kM4x3 = 21, kM3x4 = 22, kM3x3 = 23, kM3x2 = 24, kCall = 25, kCallNz = 26,
    kLoopOp = 27, kRet = 28, kEndLoop = 29, kLabelOp = 30, kDcl = 31, kPow = 32, kCrs = 33, kSgn = 34,
    kAbs = 35, kNrm = 36, kSinCos = 37, kRep = 38, kEndRep = 39, kIf = 40, kIfc = 41, kElse = 42,
    kEndIf = 43, kBreak = 44, kBreakc = 45, kMova = 46, kDefB = 47, kDefI = 48, kTexKill = 65,
    kTex = 66, kExpp = 78, kLogp = 79, kDef = 81, kCmp = 88, kDp2Add = 90, kDsx = 91, kDsy = 92,
    kTexLdd = 93, kSetp = 94, kTexLdl = 95, kBreakp = 96,
};

// What an operand of an instruction must be.
enum class Operand {
    Dst,        // a writable register
    Src,        // a readable float register
    Scalar,     // a float source with a one-letter swizzle
    Sampler,    // s#
    LabelReg,   // l#
    Condition,  // b# or p0 with a one-letter swizzle
    LoopReg,    // aL
    IntReg,     // i#
    PredDst,    // p0 as destination
    AddrDst,    // a0 as destination
    KillReg,    // texkill's register, written as a destination token
    PredSrc,    // p0 with a one-letter swizzle
    Predicate,  // p0 with any swizzle: the predicate of an instruction
};

enum : unsigned {
    kComparison = 1u << 0,  // takes _gt, _lt, ... (written in bits 16-18)
    kOpensBlock = 1u << 1,
    kElseBlock = 1u << 2,
    kClosesBlock = 1u << 3,
    kLoopBlock = 1u << 4,   // a loop or rep: what break needs
    kInLoop = 1u << 5,      // only inside a loop or rep
};

// One instruction form. Line matches the name and the presence of a comparison, then checks the
// model, the operand count and each operand's kind against the row.
struct OpInfo {
    const char* name;
    std::uint32_t opcode;
    // Line ORs this with the comparison code, so a row that has kComparison must leave it 0. It
    // also separates texld (0), texldp (1) and texldb (2), which share one opcode.
    std::uint32_t control;  // bits 16-23
    unsigned models;
    // In the order they are written in the text. A destination has to be the first entry, because
    // Line looks only there for one.
    std::vector<Operand> operands;
    unsigned flags = 0;
};

using O = Operand;

// Builds the table on the first call and keeps it for the life of the program, so Line can hold a
// pointer to a row. A name may appear twice only if exactly one of the two rows has kComparison;
// otherwise the search in Line would let the later row win.
const std::vector<OpInfo>& OpTable() {
    static const std::vector<OpInfo> table = {
        {"nop", kNop, 0, kAnyModel, {}},
        {"mov", kMov, 0, kAnyModel, {O::Dst, O::Src}},
        {"add", kAdd, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"sub", kSub, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"mad", kMad, 0, kAnyModel, {O::Dst, O::Src, O::Src, O::Src}},
        {"mul", kMul, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"rcp", kRcp, 0, kAnyModel, {O::Dst, O::Scalar}},
        {"rsq", kRsq, 0, kAnyModel, {O::Dst, O::Scalar}},
        {"dp3", kDp3, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"dp4", kDp4, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"min", kMin, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"max", kMax, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"slt", kSlt, 0, kVertex, {O::Dst, O::Src, O::Src}},
        {"sge", kSge, 0, kVertex, {O::Dst, O::Src, O::Src}},
        {"exp", kExp, 0, kAnyModel, {O::Dst, O::Scalar}},
        {"log", kLog, 0, kAnyModel, {O::Dst, O::Scalar}},
        {"lit", kLit, 0, kVertex, {O::Dst, O::Src}},
        {"dst", kDst, 0, kVertex, {O::Dst, O::Src, O::Src}},
        {"lrp", kLrp, 0, kAnyModel, {O::Dst, O::Src, O::Src, O::Src}},
        {"frc", kFrc, 0, kAnyModel, {O::Dst, O::Src}},
        {"m4x4", kM4x4, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"m4x3", kM4x3, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"m3x4", kM3x4, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"m3x3", kM3x3, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"m3x2", kM3x2, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"call", kCall, 0, kStaticFlow, {O::LabelReg}},
        {"callnz", kCallNz, 0, kStaticFlow, {O::LabelReg, O::Condition}},
        {"loop", kLoopOp, 0, kVertex | kPs30, {O::LoopReg, O::IntReg}, kOpensBlock | kLoopBlock},
        {"ret", kRet, 0, kStaticFlow, {}},
        {"endloop", kEndLoop, 0, kVertex | kPs30, {}, kClosesBlock | kLoopBlock},
        {"label", kLabelOp, 0, kStaticFlow, {O::LabelReg}},
        {"pow", kPow, 0, kAnyModel, {O::Dst, O::Scalar, O::Scalar}},
        {"crs", kCrs, 0, kAnyModel, {O::Dst, O::Src, O::Src}},
        {"sgn", kSgn, 0, kVertex, {O::Dst, O::Src, O::Src, O::Src}},
        {"abs", kAbs, 0, kAnyModel, {O::Dst, O::Src}},
        {"nrm", kNrm, 0, kAnyModel, {O::Dst, O::Src}},
        // Two more sources (the constants of the series) before 3.0.
        {"sincos", kSinCos, 0, kAnyModel, {O::Dst, O::Scalar}},
        {"rep", kRep, 0, kStaticFlow, {O::IntReg}, kOpensBlock | kLoopBlock},
        {"endrep", kEndRep, 0, kStaticFlow, {}, kClosesBlock | kLoopBlock},
        {"if", kIf, 0, kStaticFlow, {O::Condition}, kOpensBlock},
        {"if", kIfc, 0, kDynamicFlow, {O::Scalar, O::Scalar}, kOpensBlock | kComparison},
        {"else", kElse, 0, kStaticFlow, {}, kElseBlock},
        {"endif", kEndIf, 0, kStaticFlow, {}, kClosesBlock},
        {"break", kBreak, 0, kDynamicFlow, {}, kInLoop},
        {"break", kBreakc, 0, kDynamicFlow, {O::Scalar, O::Scalar}, kInLoop | kComparison},
        {"breakp", kBreakp, 0, kDynamicFlow, {O::PredSrc}, kInLoop},
        {"mova", kMova, 0, kVertex, {O::AddrDst, O::Src}},
        {"texkill", kTexKill, 0, kPixel, {O::KillReg}},
        {"texld", kTex, 0, kPixel, {O::Dst, O::Src, O::Sampler}},
        {"texldp", kTex, 1, kPixel, {O::Dst, O::Src, O::Sampler}},
        {"texldb", kTex, 2, kPixel, {O::Dst, O::Src, O::Sampler}},
        {"texldl", kTexLdl, 0, kVs30 | kPs30, {O::Dst, O::Src, O::Sampler}},
        {"texldd", kTexLdd, 0, kPs2x | kPs30, {O::Dst, O::Src, O::Sampler, O::Src, O::Src}},
        {"expp", kExpp, 0, kVertex, {O::Dst, O::Scalar}},
        {"logp", kLogp, 0, kVertex, {O::Dst, O::Scalar}},
        {"cmp", kCmp, 0, kPixel, {O::Dst, O::Src, O::Src, O::Src}},
        {"dp2add", kDp2Add, 0, kPixel, {O::Dst, O::Src, O::Src, O::Scalar}},
        {"dsx", kDsx, 0, kPs2x | kPs30, {O::Dst, O::Src}},
        {"dsy", kDsy, 0, kPs2x | kPs30, {O::Dst, O::Src}},
        {"setp", kSetp, 0, kDynamicFlow, {O::PredDst, O::Src, O::Src}, kComparison},
    };
    return table;
}

// A comparison suffix and its code. No code may be 0, since Line uses 0 to mean that the mnemonic
// has no comparison.
struct Comparison {
    const char* name;
    std::uint32_t code;
};
constexpr Comparison kComparisons[] = {
    {"gt", 1}, {"eq", 2}, {"ge", 3}, {"lt", 4}, {"ne", 5}, {"le", 6},
};

// The position in this array is the usage number that Dcl emits, so the order is part of the
// output format: "texcoord" is 5 and "color" is 10.
constexpr const char* kUsages[] = {
    "position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
    "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample",
};

// Source shifts these values to bit 24 of the source token. For example -r0_bx2 becomes
// kModSignNeg and -r0_abs becomes kModAbsNeg.
enum SourceModifier : std::uint32_t {
    kModNone = 0, kModNeg = 1, kModBias = 2, kModBiasNeg = 3, kModSign = 4, kModSignNeg = 5,
    kModComp = 6, kModX2 = 7, kModX2Neg = 8, kModDz = 9, kModDw = 10, kModAbs = 11, kModAbsNeg = 12,
    kModNot = 13,
};

// Set in a parameter token to say that the next token holds the address register.
constexpr std::uint32_t kRelativeBit = 1u << 13;

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a plain char may hold.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's storage, so the result lives only as long as that text. It also
// drops the carriage return of a line that ends in CR LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Returns trimmed copies and keeps empty parts: "a,,b" gives three parts and "" gives one empty
// part. So parts[0] always exists, and callers must reject empty parts themselves.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.emplace_back(Trim(text.substr(start, at == std::string_view::npos ? text.npos : at - start)));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Reads a decimal or 0x number with an optional sign and returns nothing unless the whole text is
// used up. Values that do not fit an int are refused, so 0x80000000 gives no result.
std::optional<int> ParseInt(std::string_view text) {
    text = Trim(text);
    int value = 0;
    int base = 10;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars does not accept a 0x prefix, so it is removed here. A bare "0x" fails the size
    // test, is read as decimal and is refused because of the leftover x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

// Accepts what strtof accepts, plus one trailing f or F as in "0.5f". Text left over after the
// number, or no text at all, gives no result.
std::optional<float> ParseFloat(std::string_view text) {
    std::string copy(Trim(text));
    if (!copy.empty() && (copy.back() == 'f' || copy.back() == 'F'))
        copy.pop_back();
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    // strtof needs a terminated string, which a string_view does not promise; that is why the text
    // was copied.
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

// Copies the bit pattern, since a cast would convert the value: 1.0f becomes 0x3F800000. memcpy
// avoids the undefined behaviour of reading a float through an integer pointer.
std::uint32_t FloatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The register part of a parameter token.
std::uint32_t RegisterBits(int type, int number) {
    // The type is split: its low three bits go to bits 28-30 and its next two to bits 11-12, with
    // the number in bits 0-10. For l3 the type is 18 (binary 10010), which gives 0x20000000 and
    // 0x1000, so the result is 0xA0001003. Bit 31 is set in every parameter token.
    return 0x80000000u | (static_cast<std::uint32_t>(type & 7) << 28) |
           (static_cast<std::uint32_t>(type & 0x18) << 8) | (static_cast<std::uint32_t>(number) & 0x7FFu);
}

// Maps xyzw or rgba to 0-3. It expects lower case, and callers rely on -1 for any other character.
int ComponentIndex(char c) {
    switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// One line being assembled; every failure throws its message through `Fail`.
struct LineError {
    std::string what;
};

// Leaves the assembly of the whole text, not just of one line. AssembleShader catches the error
// and adds the line number, so messages should not contain the number of the failing line.
[[noreturn]] void Fail(std::string what) {
    throw LineError{std::move(what)};
}

// What ParseRegister found. Callers read the checks they need from the table row and the token
// fields from the rest.
struct ParsedRegister {
    // Points into kRegFiles. It is null only during the search; a register that ParseRegister
    // returns always has a row.
    const RegFile* file = nullptr;
    // For an indexed register this is the base plus the constant offsets in the brackets: c5[a0.x
    // + 4] gives 9.
    int number = 0;
    bool relative = false;
    // The address token that must directly follow the register's own token; it has meaning only
    // when relative is true.
    std::uint32_t relativeToken = 0;
};

// Assembles the lines after the version line for one model. After a Fail the block stack may be
// half updated, so the object must not be used for further lines.
class Assembler {
public:
    explicit Assembler(const Model& model) : m_model(model) {
        m_modelIndex = 0;
        // Turns the model's single bit into its position, so kPs20 (1 << 3) gives 3. The loop ends
        // only because a Model row has exactly one of the bits set.
        while ((1u << m_modelIndex) != model.bit)
            ++m_modelIndex;
    }

    // Appends the tokens of one instruction to `out`. The text must be trimmed, not empty and free
    // of comments, which AssembleShader sees to.
    void Line(std::string_view text, std::vector<std::uint32_t>& out);
    // Must be called after the last line, because an unclosed if, loop or rep can only be known
    // then. It names the innermost open block and the line that opened it.
    void Finish() const {
        if (!m_blocks.empty())
            Fail(std::string("missing end of the block opened by ") + m_blocks.back().name + " on line " +
                 std::to_string(m_blocks.back().line));
    }
    // Set by the caller before each Line call. TrackBlocks stores it with a new block, so that
    // Finish can point back to the opener.
    int m_line = 0;

private:
    bool Pixel() const { return (m_model.bit & kPixel) != 0; }

    ParsedRegister ParseRegister(std::string_view& text, bool destination);
    std::uint32_t ParseRelative(std::string_view inside, int& offset);
    std::uint32_t Source(std::string_view text, Operand kind, std::vector<std::uint32_t>& extra);
    std::uint32_t Destination(std::string_view text, Operand kind, std::uint32_t modifiers,
                              std::vector<std::uint32_t>& extra);
    void Dcl(const std::vector<std::string>& parts, const std::vector<std::string>& operands,
             std::vector<std::uint32_t>& out);
    void Def(const std::string& base, const std::vector<std::string>& operands, std::vector<std::uint32_t>& out);
    void TrackBlocks(const OpInfo& info, const std::string& name);

    // An open if, loop or rep.
    struct Block {
        // "if", "else", "loop" or "rep", without any suffix from the mnemonic; TrackBlocks
        // compares it with what a closing instruction expects.
        std::string name;
        int line;
        bool loop;
    };
    // A reference, so the Model must outlive the Assembler. AssembleShader passes elements of the
    // static kModels.
    const Model& m_model;
    int m_modelIndex = 0;
    // Innermost block last.
    std::vector<Block> m_blocks;
};

// Consumes a register name and an optional [..] from the front of `text` and leaves the rest, such
// as "_abs.x" or ".xy", to the caller. `destination` only changes which registers may be indexed.
// The result exists in the model and, unless its name is fixed, its number is in range.
ParsedRegister Assembler::ParseRegister(std::string_view& text, bool destination) {
    std::size_t length = 0;
    while (length < text.size() && std::isalnum(static_cast<unsigned char>(text[length])))
        ++length;
    const std::string name = Lower(text.substr(0, length));
    if (name.empty())
        Fail("expected a register in \"" + std::string(text) + "\"");
    text.remove_prefix(length);

    ParsedRegister reg;
    std::string digits;
    for (const RegFile& file : kRegFiles) {
        const std::size_t prefix = std::strlen(file.prefix);
        if (name.compare(0, prefix, file.prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix);
        // A fixed name must match completely, and a numbered one may be followed by digits only.
        // An empty remainder is let through here because c[a0.x] has no number; a bare "c" is
        // refused further down.
        if (file.fixed ? !rest.empty() : rest.find_first_not_of("0123456789") != std::string::npos)
            continue;
        reg.file = &file;
        digits = rest;
        break;
    }
    if (!reg.file)
        Fail("unknown register " + name);
    // The counts are per model, and 0 means the family is missing there: a0 has a row but is
    // refused in pixel shaders.
    const int count = reg.file->counts[static_cast<std::size_t>(m_modelIndex)];
    if (count == 0)
        Fail("register " + name + " does not exist in " + m_model.name);

    const bool bracket = !text.empty() && text.front() == '[';
    if (reg.file->fixed) {
        reg.number = reg.file->fixedNumber;
    } else if (digits.empty() && !bracket) {
        Fail("register " + name + " needs a number");
    } else if (!digits.empty()) {
        reg.number = *ParseInt(digits);
        if (digits.size() > 5)
            reg.number = count;
    }

    if (bracket) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            Fail("missing ']' after " + name);
        const RegKind kind = reg.file->kind;
        // Only o# can be indexed as a destination, and only c#, or v# in the 3.0 models, as a
        // source. For ps_2_0 and ps_2_x an indexed c# passes this test, but ParseRelative then
        // finds no address register that it accepts.
        const bool indexable = destination ? kind == RegKind::Output
                                           : (kind == RegKind::Const ||
                                              ((kind == RegKind::Input) && (m_model.bit & (kVs30 | kPs30))));
        if (!indexable)
            Fail("register " + name + " cannot be indexed in " + m_model.name);
        int offset = 0;
        reg.relativeToken = ParseRelative(text.substr(1, close - 1), offset);
        // The offset is added before the range check below, so that c250[a0.x + 10] is refused in
        // vs_2_0: 260 is not below 256. The value that the address register adds at run time
        // cannot be checked here.
        reg.number += offset;
        reg.relative = true;
        text.remove_prefix(close + 1);
    }
    if (!reg.file->fixed && (reg.number < 0 || reg.number >= count)) {
        Fail("register " + std::string(reg.file->prefix) + std::to_string(reg.number) + " is outside " +
             m_model.name + "'s " + std::to_string(count) + " " + reg.file->prefix + " registers");
    }
    return reg;
}

// "a0.x + 4", "aL", "2 + aL": the address token; the numbers add to `offset`.
std::uint32_t Assembler::ParseRelative(std::string_view inside, int& offset) {
    std::optional<std::uint32_t> token;
    for (const std::string& term : Split(inside, '+')) {
        if (term.empty())
            Fail("empty term in relative address [" + std::string(inside) + "]");
        if (std::isdigit(static_cast<unsigned char>(term.front()))) {
            const auto value = ParseInt(term);
            if (!value)
                Fail("bad offset " + term);
            offset += *value;
            continue;
        }
        if (token)
            Fail("two address registers in [" + std::string(inside) + "]");
        const std::string lower = Lower(term);
        if (lower == "al") {
            if (!(m_model.bit & (kVertex | kPs30)))
                Fail(std::string("aL does not exist in ") + m_model.name);
            // 0xE4 is the identity swizzle .xyzw, because aL is written without a component.
            token = RegisterBits(kLoop, 0) | (0xE4u << 16);
        } else if (lower.rfind("a0", 0) == 0 && (m_model.bit & kVertex)) {
            // A plain "a0" means a0.x.
            int component = 0;
            if (lower.size() != 2) {
                if (lower.size() != 4 || lower[2] != '.' || ComponentIndex(lower[3]) < 0)
                    Fail("the address register needs one component: " + term);
                component = ComponentIndex(lower[3]);
            }
            // Multiplying by 0x55 copies the two-bit component into all four swizzle fields: .y is
            // 1 and gives 0x55, .z is 2 and gives 0xAA.
            const std::uint32_t replicate = static_cast<std::uint32_t>(component) * 0x55u;
            token = RegisterBits(kAddr, 0) | (replicate << 16);
        } else {
            Fail("bad relative address [" + std::string(inside) + "]");
        }
    }
    if (!token)
        Fail("relative address [" + std::string(inside) + "] names no address register");
    return *token;
}

// Parses one source operand, checks it against `kind` and appends its token, followed by the
// address token if it is indexed. The order of the work is prefix, register, suffixes, modifier,
// swizzle and kind check; nothing is appended until all checks have passed.
std::uint32_t Assembler::Source(std::string_view text, Operand kind, std::vector<std::uint32_t>& extra) {
    text = Trim(text);
    bool negate = false;
    bool complement = false;
    bool logicalNot = false;
    // "1-" must be tested before the signs, and at most one of the three prefixes is taken: in
    // "-!b0" the '!' would reach ParseRegister and fail there.
    if (text.rfind("1-", 0) == 0) {
        complement = true;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '-') {
        negate = true;
        text.remove_prefix(1);
    } else if (!text.empty() && text.front() == '!') {
        logicalNot = true;
        text.remove_prefix(1);
    }
    text = Trim(text);
    ParsedRegister reg = ParseRegister(text, false);

    std::string suffix;
    std::string swizzleText;
    // Accepts the modifier and the swizzle in either order, so r0_abs.x and r0.x_abs give the same
    // token.
    while (!text.empty()) {
        if (text.front() == '_') {
            std::size_t end = 1;
            while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
                ++end;
            if (!suffix.empty())
                Fail("two source modifiers on one register");
            suffix = Lower(text.substr(1, end - 1));
            text.remove_prefix(end);
        } else if (text.front() == '.') {
            std::size_t end = 1;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
                ++end;
            swizzleText = Lower(text.substr(1, end - 1));
            text.remove_prefix(end);
        } else {
            Fail("unexpected \"" + std::string(text) + "\" after a register");
        }
    }

    // Combines sign and suffix into one code, because the token has a single modifier field and
    // negated forms have codes of their own.
    std::uint32_t modifier = kModNone;
    if (suffix.empty()) {
        modifier = negate ? kModNeg : kModNone;
    } else if (suffix == "abs") {
        modifier = negate ? kModAbsNeg : kModAbs;
    } else if (suffix == "bias") {
        modifier = negate ? kModBiasNeg : kModBias;
    } else if (suffix == "bx2") {
        modifier = negate ? kModSignNeg : kModSign;
    } else if (suffix == "x2") {
        // The names of the third and fourth component are interchangeable in xyzw and rgba, so _db
        // equals _dz and _da equals _dw.
        modifier = negate ? kModX2Neg : kModX2;
    } else if (suffix == "dz" || suffix == "db") {
        modifier = kModDz;
    } else if (suffix == "dw" || suffix == "da") {
        modifier = kModDw;
    } else {
        Fail("unknown source modifier _" + suffix);
    }
    // There is no code for a negated _dz or _dw, so the sign would be lost without this check.
    if ((modifier == kModDz || modifier == kModDw) && negate)
        Fail("_" + suffix + " cannot be negated");
    if (complement) {
        if (!suffix.empty())
            Fail("1- cannot be combined with _" + suffix);
        modifier = kModComp;
    }
    const RegKind regKind = reg.file->kind;
    // b# and p0 hold truth values, for which '!' is the only modifier accepted.
    const bool boolLike = regKind == RegKind::Bool || regKind == RegKind::Predicate;
    if (logicalNot) {
        if (!boolLike)
            Fail("'!' applies to b# and p0 only");
        modifier = kModNot;
    } else if (boolLike && modifier != kModNone) {
        Fail("b# and p0 take no modifier but '!'");
    }

    // Two bits for each component with x lowest; 0xE4 selects x, y, z and w in their own places
    // and stands for an omitted swizzle.
    std::uint32_t swizzle = 0xE4u;
    if (!swizzleText.empty()) {
        if (swizzleText.size() > 4)
            Fail("swizzle ." + swizzleText + " is too long");
        swizzle = 0;
        int last = 0;
        // A short swizzle repeats its last letter. For ".xy" the fields are 0, 1, 1, 1, which
        // gives 0x54, and ".w" gives 0xFF.
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < swizzleText.size()) {
                last = ComponentIndex(swizzleText[i]);
                if (last < 0)
                    Fail("bad swizzle ." + swizzleText);
            }
            swizzle |= static_cast<std::uint32_t>(last) << (2 * i);
        }
    }
    // Looks at the text and not at the bits, so .xxxx does not count as a one-letter swizzle even
    // though it encodes the same as .x.
    const bool replicate = swizzleText.size() == 1;

    // Fails with the expected kind and the register that was found. A fixed prefix such as vface
    // already is the full name, so no number is added to it.
    auto need = [&](bool ok, const char* what) {
        if (!ok)
            Fail(std::string("expected ") + what + ", not " + reg.file->prefix +
                 (reg.file->fixed ? "" : std::to_string(reg.number)));
    };
    // Registers that can feed arithmetic. Outputs, samplers, a0, aL and the integer, bool, label
    // and predicate registers are left out.
    const bool floatSource = regKind == RegKind::Temp || regKind == RegKind::Input || regKind == RegKind::Const ||
                             regKind == RegKind::Texture || regKind == RegKind::VPos || regKind == RegKind::VFace;
    switch (kind) {
    case Operand::Src:
        need(floatSource, "a float source register");
        break;
    case Operand::Scalar:
        need(floatSource, "a float source register");
        // vFace is exempt and may be written without a swizzle.
        if (!replicate && regKind != RegKind::VFace)
            Fail("this source needs a one-letter swizzle (.x, .y, .z or .w)");
        break;
    case Operand::Sampler:
        need(regKind == RegKind::Sampler, "a sampler s#");
        break;
    case Operand::LabelReg:
        need(regKind == RegKind::Label, "a label l#");
        break;
    case Operand::Condition:
        need(regKind == RegKind::Bool || regKind == RegKind::Predicate, "b# or p0");
        // A b# needs no swizzle here, but p0 has several components and must name the one to test.
        if (regKind == RegKind::Predicate && !replicate)
            Fail("p0 needs a one-letter swizzle here");
        break;
    case Operand::PredSrc:
        need(regKind == RegKind::Predicate, "p0");
        if (!replicate)
            Fail("p0 needs a one-letter swizzle here");
        break;
    case Operand::Predicate:
        need(regKind == RegKind::Predicate, "p0");
        break;
    case Operand::LoopReg:
        need(regKind == RegKind::Loop, "aL");
        break;
    case Operand::IntReg:
        need(regKind == RegKind::Int, "an integer constant i#");
        break;
    default:
        break;
    }

    std::uint32_t token = RegisterBits(reg.file->type, reg.number) | (swizzle << 16) | (modifier << 24);
    if (reg.relative) {
        // The flag and the extra token belong together: a reader that sees the bit takes the
        // following token as the address.
        token |= kRelativeBit;
        extra.push_back(token);
        extra.push_back(reg.relativeToken);
    } else {
        extra.push_back(token);
    }
    return token;
}

// Parses a destination operand and appends its token, plus the address token if it is indexed.
// `modifiers` holds the _sat (1), _pp (2) and _centroid (4) bits, which are stored in bits 20-23.
// The returned token lets Line look at the write mask.
std::uint32_t Assembler::Destination(std::string_view text, Operand kind, std::uint32_t modifiers,
                                     std::vector<std::uint32_t>& extra) {
    text = Trim(text);
    ParsedRegister reg = ParseRegister(text, true);
    // Without a mask all four components are written.
    std::uint32_t mask = 0xF;
    if (!text.empty()) {
        if (text.front() != '.')
            Fail("unexpected \"" + std::string(text) + "\" after a destination register");
        const std::string letters = Lower(text.substr(1));
        mask = 0;
        int previous = -1;
        for (char c : letters) {
            const int component = ComponentIndex(c);
            // Letters must be in the order x, y, z, w without repeats, so .yx and .xx fail. An
            // unknown letter gives -1, which is never above `previous`, so this one test catches
            // it too. A valid .xz gives the mask 5.
            if (component <= previous)
                Fail("bad write mask ." + letters);
            mask |= 1u << component;
            previous = component;
        }
        if (letters.empty())
            Fail("empty write mask");
    }
    const RegKind regKind = reg.file->kind;
    const std::string name = std::string(reg.file->prefix) + (reg.file->fixed ? "" : std::to_string(reg.number));
    switch (kind) {
    case Operand::Dst: {
        const bool writable = regKind == RegKind::Temp || regKind == RegKind::Position || regKind == RegKind::Fog ||
                              regKind == RegKind::PointSize || regKind == RegKind::Color ||
                              regKind == RegKind::TexCoord || regKind == RegKind::Output ||
                              regKind == RegKind::ColorOut || regKind == RegKind::Depth;
        if (!writable)
            Fail(name + " cannot be written");
        break;
    }
    case Operand::AddrDst:
        if (regKind != RegKind::Address)
            Fail("expected a0, not " + name);
        break;
    case Operand::PredDst:
        if (regKind != RegKind::Predicate)
            Fail("expected p0, not " + name);
        break;
    case Operand::KillReg:
        if (regKind != RegKind::Temp && regKind != RegKind::Texture)
            Fail("texkill takes r# or t#, not " + name);
        break;
    // Dcl passes Operand::Src to get here: it declares registers such as v# and s#, which are not
    // writable, and has done its own check of the kind.
    default:
        break;
    }
    std::uint32_t token = RegisterBits(reg.file->type, reg.number) | (mask << 16) | (modifiers << 20);
    if (reg.relative)
        token |= kRelativeBit;
    extra.push_back(token);
    if (reg.relative)
        extra.push_back(reg.relativeToken);
    return token;
}

// Assembles def, defi and defb: the instruction token, the register and then the raw values. Each
// value is one token without a parameter bit, so "def c0, 1, 0, 0, 0" starts with 0x05000051 and
// its third token is 0x3F800000.
void Assembler::Def(const std::string& base, const std::vector<std::string>& operands,
                    std::vector<std::uint32_t>& out) {
    const bool isFloat = base == "def";
    const bool isInt = base == "defi";
    // def and defi fill all four components; defb sets a single truth value.
    const std::size_t values = isFloat || isInt ? 4 : 1;
    if (operands.size() != values + 1)
        Fail(base + " takes " + std::to_string(values + 1) + " operands, not " + std::to_string(operands.size()));
    std::string_view regText = operands[0];
    const ParsedRegister reg = ParseRegister(regText, false);
    const RegKind want = isFloat ? RegKind::Const : isInt ? RegKind::Int : RegKind::Bool;
    // ParseRegister has removed the name from regText, so anything left, such as a swizzle or
    // mask, is an error.
    if (reg.file->kind != want || reg.relative || !Trim(regText).empty())
        Fail(base + " defines " + (isFloat ? "c#" : isInt ? "i#" : "b#") + ", not " + operands[0]);
    // The length in bits 24 and up counts the tokens after this one: the register and the values.
    out.push_back((isFloat ? kDef : isInt ? kDefI : kDefB) | (static_cast<std::uint32_t>(values + 1) << 24));
    out.push_back(RegisterBits(reg.file->type, reg.number) | (0xFu << 16));
    for (std::size_t i = 1; i <= values; ++i) {
        if (isFloat) {
            const auto value = ParseFloat(operands[i]);
            if (!value)
                Fail("bad number " + operands[i]);
            out.push_back(FloatBits(*value));
        } else if (isInt) {
            const auto value = ParseInt(operands[i]);
            if (!value)
                Fail("bad integer " + operands[i]);
            out.push_back(static_cast<std::uint32_t>(*value));
        } else {
            const std::string word = Lower(operands[i]);
            if (word != "true" && word != "false")
                Fail("defb takes true or false, not " + operands[i]);
            out.push_back(word == "true" ? 1u : 0u);
        }
    }
}

// Assembles a dcl from the pieces of its mnemonic and its one register. The suffixes are collected
// first, since whether they are allowed depends on the register: samplers need a texture type,
// vertex inputs, vs_3_0 outputs and ps_3_0 inputs need a usage, and the other declarable registers
// take neither.
void Assembler::Dcl(const std::vector<std::string>& parts, const std::vector<std::string>& operands,
                    std::vector<std::uint32_t>& out) {
    if (operands.size() != 1)
        Fail("dcl takes one register, not " + std::to_string(operands.size()));
    int usage = -1;
    int usageIndex = 0;
    int textureType = 0;
    std::uint32_t modifiers = 0;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // pp and centroid may stand anywhere among the suffixes, so they are handled before the
        // check that allows one usage or texture type.
        if (part == "pp" || part == "centroid") {
            if (!Pixel())
                Fail("_" + part + " belongs to pixel shaders");
            modifiers |= part == "pp" ? 2u : 4u;
            continue;
        }
        if (usage >= 0 || textureType != 0)
            Fail("unexpected _" + part + " in dcl");
        if (part == "2d" || part == "cube" || part == "volume") {
            // These codes go to bits 27 and up of the usage token, so _2d gives 0x90000000
            // together with bit 31.
            textureType = part == "2d" ? 2 : part == "cube" ? 3 : 4;
            continue;
        }
        // Splits a trailing index from the usage word: "texcoord3" becomes "texcoord" and 3, while
        // "color" keeps the index 0. _2d has already been dealt with above.
        std::size_t digits = part.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(part[digits - 1])))
            --digits;
        const std::string word = part.substr(0, digits);
        for (int u = 0; u < static_cast<int>(std::size(kUsages)); ++u) {
            if (word == kUsages[u])
                usage = u;
        }
        if (usage < 0)
            Fail("unknown dcl usage " + part);
        if (digits < part.size()) {
            usageIndex = *ParseInt(part.substr(digits));
            if (part.size() - digits > 3 || usageIndex > 15)
                Fail("usage index " + part.substr(digits) + " is above 15");
        }
    }

    std::vector<std::uint32_t> tokens;
    std::string_view regText = Trim(operands[0]);
    // A copy, because ParseRegister consumes its argument and Destination has to parse the same
    // text again below.
    std::string_view peek = regText;
    const ParsedRegister reg = ParseRegister(peek, true);
    const RegKind kind = reg.file->kind;
    const bool vs30Output = kind == RegKind::Output;
    // v# takes a usage in ps_3_0 but not in ps_2_0 or ps_2_x, where it falls through to the branch
    // that forbids one.
    const bool pixel30Input = m_model.bit == kPs30 && kind == RegKind::Input;
    const bool vertexInput = !Pixel() && kind == RegKind::Input;

    std::uint32_t usageToken = 0x80000000u;
    if (kind == RegKind::Sampler) {
        if (textureType == 0)
            Fail("a sampler dcl needs _2d, _cube or _volume");
        if (modifiers)
            Fail("a sampler dcl takes no modifier");
        usageToken |= static_cast<std::uint32_t>(textureType) << 27;
    } else if (textureType != 0) {
        Fail("_2d, _cube and _volume declare samplers");
    } else if (vs30Output || pixel30Input || vertexInput) {
        if (usage < 0)
            Fail("dcl of " + operands[0] + " needs a usage");
        // Usage in the low bits and index from bit 16, so dcl_texcoord3 gives 0x80030005.
        usageToken |= static_cast<std::uint32_t>(usage) | (static_cast<std::uint32_t>(usageIndex) << 16);
    } else if (kind == RegKind::Input || kind == RegKind::Texture || kind == RegKind::VPos ||
               kind == RegKind::VFace) {
        if (usage >= 0)
            Fail("dcl of " + operands[0] + " takes no usage in " + m_model.name);
    } else {
        Fail("cannot declare " + operands[0]);
    }
    if (reg.relative)
        Fail("a dcl register cannot be indexed");
    // Fills a local vector so that the tokens can be put in order: the instruction and the usage
    // come before the register.
    Destination(regText, Operand::Src, modifiers, tokens);
    out.push_back(kDcl | (2u << 24));
    out.push_back(usageToken);
    std::uint32_t destination = tokens[0];
    // A sampler is always declared with the full mask, whatever mask was written.
    if (kind == RegKind::Sampler)
        destination = (destination & ~(0xFu << 16)) | (0xFu << 16);
    out.push_back(destination);
}

// Checks that blocks nest properly and updates the stack. Line calls it before it parses operands;
// a later failure there needs no undo because it ends the assembly.
void Assembler::TrackBlocks(const OpInfo& info, const std::string& name) {
    if (info.flags & kInLoop) {
        bool inLoop = false;
        // Looks at every enclosing block, since a break usually sits in an if inside the loop.
        for (const Block& block : m_blocks)
            inLoop = inLoop || block.loop;
        if (!inLoop)
            Fail(name + " outside a loop or rep");
    }
    if (info.flags & kElseBlock) {
        if (m_blocks.empty() || m_blocks.back().name.rfind("if", 0) != 0)
            Fail("else without if");
        // Renaming the block makes a second else fail, while endif still accepts it.
        m_blocks.back().name = "else";
    }
    if (info.flags & kClosesBlock) {
        // The opener has to match exactly, so a rep cannot be closed by endloop, nor a loop by
        // endrep.
        const std::string opener = info.opcode == kEndIf ? "if" : info.opcode == kEndLoop ? "loop" : "rep";
        const bool matches = !m_blocks.empty() && (m_blocks.back().name == opener ||
                                                    (opener == "if" && m_blocks.back().name == "else"));
        if (!matches)
            Fail(name + " without " + opener);
        m_blocks.pop_back();
    }
    if (info.flags & kOpensBlock)
        m_blocks.push_back({info.opcode == kLoopOp ? "loop" : info.opcode == kRep ? "rep" : "if", m_line,
                            (info.flags & kLoopBlock) != 0});
    // A label starts a subroutine, so it may only stand where no block is open.
    if (info.opcode == kLabelOp && !m_blocks.empty())
        Fail("label inside " + m_blocks.back().name);
}

// Assembles one instruction in this order: predicate, mnemonic and suffixes, table row, modifiers,
// operand count, blocks, operands. Tokens are gathered in `body` and reach `out` only at the end,
// because the instruction token in front needs their number. "mov r0, c1" gives 0x02000001,
// 0x800F0000, 0xA0E40001.
void Assembler::Line(std::string_view text, std::vector<std::uint32_t>& out) {
    // Predicate prefix.
    std::optional<std::string> predicate;
    if (!text.empty() && text.front() == '(') {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos)
            Fail("missing ')' after the predicate");
        predicate = std::string(Trim(text.substr(1, close - 1)));
        text = Trim(text.substr(close + 1));
    }
    std::size_t space = 0;
    while (space < text.size() && !std::isspace(static_cast<unsigned char>(text[space])))
        ++space;
    const std::string mnemonic = Lower(text.substr(0, space));
    const std::string_view rest = Trim(text.substr(space));
    std::vector<std::string> operands;
    // Split returns one empty part for empty text, so it is skipped here; otherwise "ret" would
    // seem to have an operand.
    if (!rest.empty())
        operands = Split(rest, ',');
    for (const std::string& operand : operands) {
        if (operand.empty())
            Fail("empty operand");
    }
    const std::vector<std::string> parts = Split(mnemonic, '_');
    const std::string& base = parts[0];

    // Handled before the table search, because their values and suffixes do not follow the general
    // operand rules.
    if (base == "def" || base == "defi" || base == "defb") {
        if (parts.size() > 1 || predicate)
            Fail(mnemonic + " takes no modifier");
        Def(base, operands, out);
        return;
    }
    if (base == "dcl") {
        if (predicate)
            Fail("dcl cannot be predicated");
        Dcl(parts, operands, out);
        return;
    }

    // Index of the first suffix that is a modifier. A comparison is recognised only directly after
    // the base name, so in "setp_gt_pp" the modifiers start at 2.
    std::size_t next = 1;
    std::uint32_t comparison = 0;
    if (parts.size() > 1) {
        for (const Comparison& c : kComparisons) {
            if (parts[1] == c.name)
                comparison = c.code;
        }
        if (comparison)
            next = 2;
    }
    const OpInfo* info = nullptr;
    bool known = false;
    for (const OpInfo& row : OpTable()) {
        if (base != row.name)
            continue;
        known = true;
        // Picks between rows of the same name: if_lt finds the row with two scalars, a plain if
        // the one with a condition. `known` remembers a match by name alone, so that a missing or
        // unwanted comparison gets its own message.
        if (((row.flags & kComparison) != 0) == (comparison != 0))
            info = &row;
    }
    if (!known)
        Fail("unknown instruction " + mnemonic);
    if (!info)
        Fail(comparison ? base + " takes no comparison" : base + " needs a comparison (_gt, _lt, ...)");
    if (!(info->models & m_model.bit))
        Fail(mnemonic + " is not available in " + m_model.name);

    std::uint32_t modifiers = 0;
    for (std::size_t i = next; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "sat") {
            if (!(m_model.bit & (kPixel | kVs30)))
                Fail(std::string("_sat is not available in ") + m_model.name);
            modifiers |= 1;
        } else if (part == "pp") {
            if (!Pixel())
                Fail("_pp belongs to pixel shaders");
            modifiers |= 2;
        } else if (part == "centroid") {
            if (!Pixel())
                Fail("_centroid belongs to pixel shaders");
            modifiers |= 4;
        } else if (part == "x2" || part == "x4" || part == "x8" || part == "d2" || part == "d4" || part == "d8") {
            Fail("result shift _" + part + " is not available in " + m_model.name);
        } else {
            Fail("unknown instruction modifier _" + part);
        }
    }

    // A copy, since sincos may add operands and the table row is shared by all models.
    std::vector<Operand> kinds = info->operands;
    if (info->opcode == kSinCos && !(m_model.bit & (kVs30 | kPs30))) {
        kinds.push_back(Operand::Src);
        kinds.push_back(Operand::Src);
    }
    if (operands.size() != kinds.size())
        Fail(mnemonic + " takes " + std::to_string(kinds.size()) + " operand" + (kinds.size() == 1 ? "" : "s") +
             ", not " + std::to_string(operands.size()));
    // texkill counts as having a destination, because its register is encoded as a destination
    // token.
    const bool hasDestination = !kinds.empty() &&
                                (kinds[0] == Operand::Dst || kinds[0] == Operand::PredDst ||
                                 kinds[0] == Operand::AddrDst || kinds[0] == Operand::KillReg);
    if (modifiers && !hasDestination)
        Fail(mnemonic + " takes no instruction modifier");
    if (predicate && !hasDestination)
        Fail(base + " cannot be predicated");
    if (predicate && !(m_model.bit & kDynamicFlow))
        Fail(std::string("predication is not available in ") + m_model.name);

    TrackBlocks(*info, mnemonic);

    std::vector<std::uint32_t> body;
    std::size_t first = 0;
    if (hasDestination) {
        const std::uint32_t destination = Destination(operands[0], kinds[0], modifiers, body);
        const std::uint32_t mask = (destination >> 16) & 0xF;
        // 0xC covers z and w. An omitted mask means all four components, so sincos needs an
        // explicit .x, .y or .xy.
        if (info->opcode == kSinCos && (mask & 0xC))
            Fail("sincos writes .x and .y only");
        first = 1;
    }
    // The predicate goes between the destination and the sources in the token stream, although it
    // is written first in the text.
    if (predicate) {
        std::vector<std::uint32_t> token;
        Source(*predicate, Operand::Predicate, token);
        body.insert(body.end(), token.begin(), token.end());
    }
    for (std::size_t i = first; i < operands.size(); ++i)
        Source(operands[i], kinds[i], body);

    // Opcode in the low bits, control or comparison from bit 16 and the body length from bit 24.
    // For setp_gt with three plain operands this is 0x5E, 1 and 3, so 0x0301005E.
    std::uint32_t instruction = info->opcode | ((info->control | comparison) << 16) |
                                (static_cast<std::uint32_t>(body.size()) << 24);
    // The length has four bits; 16 or more would run into bit 28, the predicate flag.
    if (body.size() > 15)
        Fail("instruction too long");
    if (predicate)
        instruction |= 1u << 28;
    out.push_back(instruction);
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

// Returns the tokens, or an empty vector on any error, with the message in `error` if it is not
// null. Assembly stops at the first error. A successful result is never empty, as it holds at
// least the version and end tokens, and it clears `error`.
std::vector<std::uint32_t> AssembleShader(std::string_view text, std::string* error) {
    std::vector<std::uint32_t> tokens;
    // Empty until the version line has been read, which is how the loop knows what the next line
    // with content must be.
    std::optional<Assembler> assembler;
    int lineNumber = 0;
    try {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            start = end + 1;
            ++lineNumber;
            const std::size_t slashes = line.find("//");
            const std::size_t semicolon = line.find(';');
            // A comment starts at the first // or ';'. find returns npos, the largest value, when
            // there is none, so the minimum picks the earlier one and keeps the whole line if
            // neither occurs.
            line = Trim(line.substr(0, std::min(slashes, semicolon)));
            if (line.empty())
                continue;
            if (!assembler) {
                const std::string version = Lower(line);
                for (const Model& model : kModels) {
                    if (version == model.name) {
                        assembler.emplace(model);
                        tokens.push_back(model.versionToken);
                    }
                }
                if (!assembler)
                    Fail("expected a version (vs_2_0, vs_2_x, vs_3_0, ps_2_0, ps_2_x or ps_3_0), not " +
                         std::string(line));
                continue;
            }
            assembler->m_line = lineNumber;
            assembler->Line(line, tokens);
        }
        if (!assembler)
            Fail("no version line");
        // Runs inside the try block, so an unclosed block is reported like other errors, with the
        // last line's number in front and the opener's number in the message.
        assembler->Finish();
    } catch (const LineError& failure) {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + failure.what;
        // Drops the tokens collected so far, so a caller cannot take part of a shader for a whole
        // one.
        return {};
    }
    // The end token, which is what marks the end of the stream for a reader.
    tokens.push_back(0x0000FFFFu);
    if (error)
        error->clear();
    return tokens;
}

// The same result as bytes, and also empty on an error.
std::vector<std::uint8_t> AssembleShaderBytes(std::string_view text, std::string* error) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t token : AssembleShader(text, error)) {
        // Shifting writes the lowest byte first whatever the byte order of the host, so 0xFFFE0200
        // becomes 00 02 FE FF.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(token >> shift));
    }
    return bytes;
}

}  // namespace testsupport
