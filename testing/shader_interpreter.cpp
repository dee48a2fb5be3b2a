/*
 * Runs Direct3D 9 shader byte code of models 2.x and 3.0 on the CPU: one vertex, or a quad of four
 * pixels in step. A Machine is built from the tokens: Decode turns them into checked instructions,
 * Structure pairs the blocks and finds the subroutines, and then the caller's constants are loaded
 * and overlaid with the shader's own. SetInputs has to fill each lane before Run walks the code.
 * Execute recurses into blocks and calls with a bit mask of running lanes, and hands the other
 * instructions to Arithmetic, Texture or Derivative. Errors travel as a thrown Failure, which the
 * two Run functions turn into an error text.
 */
#include "testing/shader_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace testsupport {

namespace {

// The values are the opcode numbers in the low 16 bits of an instruction token. Decode stores that
// number unchanged and the switches compare against it, so the enumerators cannot be renumbered.
enum Op : std::uint32_t {
    kNop = 0, kMov = 1, kAdd = 2, kSub = 3, kMad = 4, kMul = 5, kRcp = 6, kRsq = 7, kDp3 = 8, kDp4 = 9,
    kMin = 10, kMax = 11, kSlt = 12, kSge = 13, kExp = 14, kLog = 15, kLit = 16, kDst = 17, kLrp = 18,
    kFrc = 19, kM4x4 = 20, kM4x3 = 21, kM3x4 = 22, kM3x3 = 23, kM3x2 = 24, kCall = 25, kCallNz = 26,
    kLoop = 27, kRet = 28, kEndLoop = 29, kLabel = 30, kDcl = 31, kPow = 32, kCrs = 33, kSgn = 34,
    kAbs = 35, kNrm = 36, kSinCos = 37, kRep = 38, kEndRep = 39, kIf = 40, kIfc = 41, kElse = 42,
    kEndIf = 43, kBreak = 44, kBreakc = 45, kMova = 46, kDefB = 47, kDefI = 48, kTexKill = 65,
    kTex = 66, kExpp = 78, kLogp = 79, kDef = 81, kCmp = 88, kDp2Add = 90, kDsx = 91, kDsy = 92,
    kTexLdd = 93, kSetp = 94, kTexLdl = 95, kBreakp = 96, kComment = 0xFFFE, kEnd = 0xFFFF,
};

// Register types as they are encoded in parameter tokens. Some numbers mean different files by
// shader kind or model: 3 is a0 in a vertex shader and t# in a pixel shader, 6 is oT# in model 2
// and o# in vs_3_0. A type is therefore judged together with m_pixel and Model3().
enum RegType : int {
    kTemp = 0, kInput = 1, kConst = 2, kAddrOrTexture = 3, kRastOut = 4, kAttrOut = 5, kOutput = 6,
    kConstInt = 7, kColorOut = 8, kDepthOut = 9, kSampler = 10, kConstBool = 14, kLoopReg = 15,
    kMisc = 17, kLabelReg = 18, kPredicate = 19,
};

// The order is the encoding: ReadParam takes the four modifier bits of a source token as one of
// these values. kModNot is 13, so 14 and 15 are the two codes left to reject.
enum Modifier : int {
    kModNone = 0, kModNeg, kModBias, kModBiasNeg, kModSign, kModSignNeg, kModComp, kModX2, kModX2Neg,
    kModDz, kModDw, kModAbs, kModAbsNeg, kModNot,
};

// Cap on the iterations of one rep or loop, whatever count the integer constant holds.
constexpr int kMaxLoopCount = 255;
// Eight nested calls are allowed and the ninth fails, which also stops a subroutine that calls
// itself.
constexpr int kMaxCallDepth = 8;
// Budget of 4194304 instructions for a whole run. Nested loops need it despite the cap on each:
// three levels of 255 iterations run the innermost body over 16 million times.
constexpr std::uint64_t kMaxSteps = 1u << 22;

// The one exception type thrown on purpose here. It does not derive from std::exception, so a
// handler for that type will not catch it.
struct Failure {
    std::string what;
};

[[noreturn]] void Fail(std::string what) {
    throw Failure{std::move(what)};
}

// One operand, destination or source. ReadParam fills mask, saturate and shift for a destination,
// swizzle and modifier for a source, and leaves the other group at its defaults, which change
// nothing: full mask, identity swizzle, no shift.
struct Param {
    int type = 0;
    int number = 0;
    bool relative = false;
    int relativeType = 0;
    // Which component of a0 holds the index, 0 for x to 3 for w. It has no effect when the index
    // comes from aL.
    int relativeComponent = 0;
    std::array<int, 4> swizzle{0, 1, 2, 3};
    int modifier = 0;
    std::uint8_t mask = 0xF;
    bool saturate = false;
    // Power of two applied to the result, from -8 to 7: 1 doubles it, -1 halves it.
    int shift = 0;
};

// Operand layout of an instruction: whether it has a destination, its sources.
struct Layout {
    // True when the first operand token has the destination format, which says nothing about
    // whether the register is written: texkill reads it.
    bool destination;
    // Counts operands, not tokens, since a relative source takes a second token. The predicate is
    // not counted either.
    int sources;
};

// Decode uses this to know how many operands to read and then insists that they fill the
// instruction's length exactly. def, defi, defb and dcl give nullopt here because Decode handles
// them before it asks.
std::optional<Layout> LayoutOf(std::uint32_t opcode, bool model3) {
    switch (opcode) {
    case kNop: case kRet: case kEndLoop: case kEndRep: case kElse: case kEndIf: case kBreak:
        return Layout{false, 0};
    case kMov: case kRcp: case kRsq: case kExp: case kLog: case kLit: case kFrc: case kAbs: case kNrm:
    case kMova: case kExpp: case kLogp: case kDsx: case kDsy:
        return Layout{true, 1};
    case kAdd: case kSub: case kMul: case kDp3: case kDp4: case kMin: case kMax: case kSlt: case kSge:
    case kDst: case kM4x4: case kM4x3: case kM3x4: case kM3x3: case kM3x2: case kPow: case kCrs:
    case kTex: case kSetp: case kTexLdl:
        return Layout{true, 2};
    case kMad: case kLrp: case kSgn: case kCmp: case kDp2Add:
        return Layout{true, 3};
    case kTexLdd:
        return Layout{true, 4};
    case kSinCos:
        // Before 3.0 sincos carries two extra constant operands. They must be decoded for the
        // length to fit, but Arithmetic computes from the first source alone.
        return Layout{true, model3 ? 1 : 3};
    case kTexKill:
        // texkill names the register it tests in a destination token, whose write mask picks the
        // components to test.
        return Layout{true, 0};
    case kCall: case kLabel: case kRep: case kIf: case kBreakp:
        return Layout{false, 1};
    case kCallNz: case kLoop: case kIfc: case kBreakc:
        return Layout{false, 2};
    default:
        return std::nullopt;
    }
}

// One decoded instruction. Its index in m_code is the address used by partner, elseAt, m_labels
// and Execute, so nothing may be inserted or removed once Structure has run.
struct Instruction {
    std::uint32_t opcode = 0;
    std::uint32_t control = 0;
    bool predicated = false;
    bool hasDestination = false;
    Param destination;
    Param predicate;
    std::vector<Param> sources;
    std::array<std::uint32_t, 4> values{};  // def, defi, defb
    std::uint32_t usageToken = 0;           // dcl
    std::size_t partner = 0;                // else/endif of an if, end of a loop or rep
    // Zero can stand for "none" because an else needs an if before it and so never has index 0.
    std::size_t elseAt = 0;                 // else of an if, 0 when none
};

// Copies the bits instead of casting the pointer, which would break the aliasing rules. 0x3F800000
// becomes 1.0.
float AsFloat(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Register prefix for error messages; callers append the number where they have one. The pixel
// flag settles the types that two files share.
const char* TypeName(int type, bool pixel) {
    switch (type) {
    case kTemp: return "r";
    case kInput: return "v";
    case kConst: return "c";
    case kAddrOrTexture: return pixel ? "t" : "a";
    case kRastOut: return "rasterizer output ";
    case kAttrOut: return "oD";
    case kOutput: return pixel ? "output " : "o";
    case kConstInt: return "i";
    case kColorOut: return "oC";
    case kDepthOut: return "oDepth";
    case kSampler: return "s";
    case kConstBool: return "b";
    case kLoopReg: return "aL";
    case kMisc: return "misc ";
    case kLabelReg: return "l";
    case kPredicate: return "p";
    default: return "register type ";
    }
}

// All the state that differs between the pixels of a quad; a vertex shader uses a single lane.
// Constants, aL and the loop state are in Machine because the lanes share them. Everything starts
// at zero except vFace.
struct Lane {
    std::array<ShaderFloat4, 32> r{};
    std::array<ShaderFloat4, 16> v{};
    std::array<ShaderFloat4, 8> t{};
    std::array<int, 4> a0{};
    std::array<bool, 4> p{};
    ShaderFloat4 vPos{};
    float vFace = 1.0f;
    std::array<ShaderFloat4, 3> rast{};  // oPos, oFog, oPts
    // One component mask for each register, bit 0 for x to bit 3 for w. It lets a result tell a
    // written 0 from a component that was never written.
    std::array<std::uint8_t, 3> rastWritten{};
    std::array<ShaderFloat4, 2> attr{};  // oD#
    std::array<std::uint8_t, 2> attrWritten{};
    std::array<ShaderFloat4, 12> out{};  // oT# before 3.0, o# in 3.0
    std::array<std::uint8_t, 12> outWritten{};
    std::array<ShaderFloat4, 4> colors{};
    // One bit for each oC# register, not for each component: writing oC2.x alone sets bit 2.
    std::uint8_t colorsWritten = 0;
    float depth = 0.0f;
    bool depthWritten = false;
    bool killed = false;
};

// One dcl of an input or output register: 3.0 may declare a register once
// for each of several usages, each over its own components.
struct RegisterDcl {
    ShaderUsage usage;
    int index;
    std::uint8_t mask = 0xF;
};
using RegisterDcls = std::map<int, std::vector<RegisterDcl>>;

// Decodes one shader and runs it once. Registers, masks and the step count are not reset after a
// run, so a second run needs a new Machine.
class Machine {
public:
    // Keeps a reference to the sampler, not a copy, so the callback object must outlive the
    // Machine. Throws Failure when the shader is not acceptable.
    Machine(std::span<const std::uint32_t> tokens, bool pixel, int lanes, const ShaderConstants& constants,
            const ShaderTextureSampler& sampler)
        : m_pixel(pixel), m_lanes(lanes), m_sampler(sampler) {
        // Decode has to come first: it sets the model and the register file sizes that the
        // constant loading below relies on, and fills m_code for Structure.
        Decode(tokens);
        Structure();
        m_c.fill(ShaderFloat4{});
        // Constants past the model's file are dropped: a ps_2_0 shader takes the first 32 values
        // and ignores the rest.
        for (std::size_t i = 0; i < constants.floats.size() && i < m_constFile; ++i)
            m_c[i] = constants.floats[i];
        m_i = constants.ints;
        m_b = constants.bools;
        // Definitions in the shader go in after the caller's constants, so they win: with "def c0,
        // 1, 0, 0, 0" the shader sees that value whatever the caller passed for c0. The register
        // numbers were range-checked by Decode, so they can index directly.
        for (const Instruction& in : m_code) {
            const int n = in.destination.number;
            if (in.opcode == kDef) {
                for (int k = 0; k < 4; ++k)
                    m_c[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = AsFloat(in.values[static_cast<std::size_t>(k)]);
            } else if (in.opcode == kDefI) {
                for (int k = 0; k < 4; ++k)
                    m_i[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = static_cast<std::int32_t>(in.values[static_cast<std::size_t>(k)]);
            } else if (in.opcode == kDefB) {
                m_b[static_cast<std::size_t>(n)] = in.values[0] != 0;
            }
        }
    }

    // Must be called for each lane after construction and before Run, because the mapping depends
    // on the decoded dcls and model.
    void SetInputs(int laneIndex, const ShaderInputs& inputs);
    // Starts with one bit for each lane, 0x1 for a vertex and 0xF for a quad, and stops before the
    // first label, so subroutine bodies run only when called.
    void Run() {
        Execute(0, m_mainEnd, static_cast<std::uint8_t>((1u << m_lanes) - 1));
    }

    const Lane& LaneAt(int index) const { return m_lane[static_cast<std::size_t>(index)]; }
    bool Model3() const { return m_major == 3; }
    const RegisterDcls& OutputDcls() const { return m_outputDcls; }

private:
    void Decode(std::span<const std::uint32_t> tokens);
    Param ReadParam(std::span<const std::uint32_t> tokens, std::size_t& at, std::size_t end, bool destination);
    void CheckRegister(const Param& p, bool destination, std::uint32_t opcode);
    void Declare(RegisterDcls& dcls, const Param& reg, const RegisterDcl& dcl);
    void Structure();

    void Execute(std::size_t begin, std::size_t end, std::uint8_t mask);
    void Arithmetic(const Instruction& in, int lane);
    void Texture(const Instruction& in, std::uint8_t live);
    void Derivative(const Instruction& in, std::uint8_t live);

    ShaderFloat4 Fetch(const Param& p, int lane);  // the register, no swizzle or modifier
    ShaderFloat4 Read(const Param& p, int lane);
    float Scalar(const Param& p, int lane) { return Read(p, lane)[0]; }
    bool Condition(const Param& p, int lane);
    int RelativeOffset(const Param& p, int lane) const;
    std::uint8_t PredicateMask(const Instruction& in, int lane) const;
    // `computed` holds the components the instruction produces. The others keep their old value
    // even when the destination mask names them.
    void Write(const Instruction& in, int lane, ShaderFloat4 value, std::uint8_t computed = 0xF);
    // Counts an instruction once however many lanes run it, and throws when the budget is
    // exceeded.
    void Step() {
        if (++m_steps > kMaxSteps)
            Fail("more than " + std::to_string(kMaxSteps) + " instructions executed");
    }

    bool m_pixel;
    int m_lanes;
    const ShaderTextureSampler& m_sampler;
    int m_major = 0;
    int m_minor = 0;
    // File sizes for the shader's model, set by Decode. CheckRegister uses them for direct
    // register numbers and Fetch for indexed ones.
    std::size_t m_constFile = 256;
    std::size_t m_inputFile = 16;
    std::vector<Instruction> m_code;
    // Index of the first label, or the code size when there is none.
    std::size_t m_mainEnd = 0;
    std::map<int, std::pair<std::size_t, std::size_t>> m_labels;  // label: body begin, end
    RegisterDcls m_outputDcls;                                      // vs_3_0 o#
    RegisterDcls m_inputDcls;                                       // v#
    // Texture type from the dcl of each sampler, passed on to the callback with each lookup.
    std::array<ShaderTextureType, 16> m_samplerTypes{};

    std::array<ShaderFloat4, 256> m_c{};
    std::array<std::array<std::int32_t, 4>, 16> m_i{};
    std::array<bool, 16> m_b{};
    std::array<Lane, 4> m_lane{};
    // One value for all lanes, which suffices because the loop's start and step come from integer
    // constants that the lanes share.
    int m_aL = 0;
    // Whether m_aL holds a value. A called subroutine inherits both, so it may index with the aL
    // of the loop around the call.
    bool m_inLoop = false;
    // Lanes that have broken out of the innermost running loop, one bit each.
    std::uint8_t m_broken = 0;
    // Lanes that have returned from the current subroutine, or from the main program at call depth
    // 0.
    std::uint8_t m_returned = 0;
    int m_callDepth = 0;
    std::uint64_t m_steps = 0;
};

// Reads one operand and moves `at` past it, by two tokens when the register is indexed through a0
// or aL. `end` is the end of the instruction, so an operand cannot run into the next one. The
// caller still has to pass the result to CheckRegister.
Param Machine::ReadParam(std::span<const std::uint32_t> tokens, std::size_t& at, std::size_t end,
                         bool destination) {
    if (at >= end)
        Fail("instruction shorter than its operands");
    const std::uint32_t token = tokens[at++];
    if (!(token & 0x80000000u))
        Fail("parameter token without its top bit");
    Param p;
    // The type is split over the token: bits 28-30 hold its low three bits, and bits 11-12 its
    // high two. For s# (10, binary 01010) the upper field gives 2 and bit 11 adds 8.
    p.type = static_cast<int>(((token >> 28) & 7) | ((token >> 8) & 0x18));
    p.number = static_cast<int>(token & 0x7FF);
    if (destination) {
        p.mask = static_cast<std::uint8_t>((token >> 16) & 0xF);
        p.saturate = (token >> 20) & 1;
        const int shift = static_cast<int>((token >> 24) & 0xF);
        // Four-bit two's complement: 1 stays 1 and doubles, 15 becomes -1 and halves.
        p.shift = shift >= 8 ? shift - 16 : shift;
    } else {
        // Two bits for each component from bit 16 up, x first. The byte 0xE4 (binary 11 10 01 00)
        // gives 0, 1, 2, 3, the identity.
        for (int k = 0; k < 4; ++k)
            p.swizzle[static_cast<std::size_t>(k)] = static_cast<int>((token >> (16 + 2 * k)) & 3);
        p.modifier = static_cast<int>((token >> 24) & 0xF);
        if (p.modifier > kModNot)
            Fail("unknown source modifier " + std::to_string(p.modifier));
    }
    // Bit 13 marks an indexed register. The token after it names the index register, while the
    // fixed part of the index stays in p.number.
    if (token & (1u << 13)) {
        if (at >= end)
            Fail("relative address token missing");
        const std::uint32_t address = tokens[at++];
        if (!(address & 0x80000000u))
            Fail("relative address token without its top bit");
        p.relative = true;
        p.relativeType = static_cast<int>(((address >> 28) & 7) | ((address >> 8) & 0x18));
        p.relativeComponent = static_cast<int>((address >> 16) & 3);
        // Type 3 is an index register only in vertex shaders; in pixel shaders it is t#, which
        // leaves aL as the one choice there.
        const bool addressRegister = p.relativeType == kAddrOrTexture && !m_pixel;
        if (!addressRegister && p.relativeType != kLoopReg)
            Fail("relative address through a register that is not a0 or aL");
    }
    return p;
}

// Throws unless the register exists in this model and may stand in this position. In the switch a
// return accepts the register and a break leads to the refusal at the end. Because direct numbers
// are checked here, Lane and the constant arrays can be indexed by p.number without another test.
void Machine::CheckRegister(const Param& p, bool destination, std::uint32_t opcode) {
    const std::string name = std::string(TypeName(p.type, m_pixel)) + std::to_string(p.number);
    auto within = [&](int count) {
        if (p.number >= count)
            Fail("register " + name + " is outside its file");
    };
    // Indexing is limited to c#, v# and vertex outputs. The range check below covers just the
    // fixed part of the index; the sum is known only at run time and is checked in Fetch and
    // Write.
    if (p.relative && !(p.type == kConst || p.type == kInput || (p.type == kOutput && !m_pixel)))
        Fail("register " + name + " cannot be indexed");
    switch (p.type) {
    case kTemp: within(32); return;
    // Sources are accepted here. A write to v# or c# goes on to the end, where only a dcl gets
    // through.
    case kInput: within(static_cast<int>(m_inputFile)); if (!destination) return; break;
    case kConst: within(static_cast<int>(m_constFile)); if (!destination) return; break;
    case kAddrOrTexture:
        if (m_pixel) {
            within(8);
            // t# can be read, but it may stand in a destination token only for texkill, which
            // reads it, and for dcl.
            if (!destination || opcode == kTexKill || opcode == kDcl)
                return;
        } else {
            within(1);
            // a0 is written by mova alone. It cannot be a plain source either, since it is read
            // through relative addressing.
            if (destination && opcode == kMova)
                return;
        }
        break;
    // oPos, oFog, oPts and oD# exist in vertex shaders before 3.0. In vs_3_0 these values go to o#
    // registers that carry a usage.
    case kRastOut: within(3); if (destination && !m_pixel && !Model3()) return; break;
    case kAttrOut: within(2); if (destination && !m_pixel && !Model3()) return; break;
    case kOutput: within(Model3() ? 12 : 8); if (destination && !m_pixel) return; break;
    case kColorOut: within(4); if (destination && m_pixel) return; break;
    case kDepthOut: within(1); if (destination && m_pixel) return; break;
    // The special registers from here to p0 are checked by range alone. Whether they fit the
    // instruction is decided by Structure for sources and by Write for destinations.
    case kConstInt: within(16); return;
    case kConstBool: within(16); return;
    case kSampler: within(16); return;
    case kLoopReg: within(1); return;
    case kLabelReg: within(2048); return;
    case kPredicate: within(1); return;
    case kMisc: within(2); if (!destination && m_pixel) return; break;
    default: Fail("unknown register type " + std::to_string(p.type));
    }
    // A dcl may name registers that cannot be written, such as v# or vPos. Their range has already
    // been checked above.
    if (opcode == kDcl)
        return;
    Fail(std::string("register ") + name + (destination ? " cannot be written here" : " cannot be read here"));
}

// Several dcls of one register must name disjoint components.
void Machine::Declare(RegisterDcls& dcls, const Param& reg, const RegisterDcl& dcl) {
    // Creates an empty list on the first dcl of a register. The key's presence is what marks an o#
    // register as declared.
    std::vector<RegisterDcl>& list = dcls[reg.number];
    for (const RegisterDcl& other : list) {
        const unsigned both = other.mask & dcl.mask;
        if (both) {
            int k = 0;
            // Finds the lowest shared component for the message. With masks .xy and .yz the
            // overlap is 0x2, so k stops at 1 and the message names y.
            while (!(both & (1u << k)))
                ++k;
            Fail(std::string("register ") + TypeName(reg.type, m_pixel) + std::to_string(reg.number) + "." +
                 "xyzw"[k] + " is declared twice");
        }
    }
    list.push_back(dcl);
}

// Walks the token stream once, and fills m_code with all instructions, dcl and def included. Each
// length is tested against the tokens left before it is used, so a damaged stream ends in a
// Failure and not in a read past the end.
void Machine::Decode(std::span<const std::uint32_t> tokens) {
    if (tokens.empty())
        Fail("empty stream");
    const std::uint32_t version = tokens[0];
    const std::uint32_t kind = version >> 16;
    if (kind != (m_pixel ? 0xFFFFu : 0xFFFEu))
        Fail(m_pixel ? "not a pixel shader" : "not a vertex shader");
    m_major = static_cast<int>((version >> 8) & 0xFF);
    m_minor = static_cast<int>(version & 0xFF);
    if (!((m_major == 2 && m_minor <= 1) || (m_major == 3 && m_minor == 0)))
        Fail("unsupported shader model " + std::to_string(m_major) + "." + std::to_string(m_minor));
    // Has to be set before the first operand is checked, because CheckRegister reads these sizes.
    m_constFile = m_pixel ? (Model3() ? 224 : 32) : 256;
    m_inputFile = m_pixel ? (Model3() ? 10 : 2) : 16;

    std::size_t at = 1;
    // Runs until the end token. Tokens after it are not looked at.
    for (;;) {
        if (at >= tokens.size())
            Fail("no end token");
        const std::uint32_t token = tokens[at++];
        const std::uint32_t opcode = token & 0xFFFF;
        if (opcode == kEnd) {
            // The low half matches the end opcode, but the end token has nothing in its upper
            // half.
            if (token != kEnd)
                Fail("bad end token");
            break;
        }
        if (opcode == kComment) {
            // A comment has a 15-bit length in bits 16-30, unlike the four-bit length of an
            // instruction, and may hold arbitrary data. It is skipped whole and gets no index in
            // m_code.
            const std::size_t length = (token >> 16) & 0x7FFF;
            if (length > tokens.size() - at)
                Fail("comment runs past the end of the stream");
            at += length;
            continue;
        }
        const std::size_t length = (token >> 24) & 0xF;
        if (length > tokens.size() - at)
            Fail("instruction runs past the end of the stream");
        // Fixes the end from the length field before any operand is read; the operand code below
        // is held to it.
        const std::size_t end = at + length;
        Instruction in;
        in.opcode = opcode;
        // Meaning depends on the opcode: a comparison for ifc, breakc and setp, the lookup variant
        // for texld.
        in.control = (token >> 16) & 0xFF;
        in.predicated = (token >> 28) & 1;
        if (token & 0x80000000u)
            Fail("instruction token with its top bit set");
        // Names the position in m_code, the same numbering Structure uses in its messages.
        // Comments are not counted; dcl and def are.
        const std::string where = "instruction " + std::to_string(m_code.size()) + " (opcode " +
                                  std::to_string(opcode) + "): ";
        try {
            if (opcode == kDef || opcode == kDefI || opcode == kDefB) {
                in.hasDestination = true;
                in.destination = ReadParam(tokens, at, end, true);
                const int want = opcode == kDef ? kConst : opcode == kDefI ? kConstInt : kConstBool;
                if (in.destination.type != want || in.destination.relative)
                    Fail("defines the wrong register type");
                // A defb has one value token, the other definitions four.
                const std::size_t values = opcode == kDefB ? 1 : 4;
                if (end - at != values)
                    Fail("wrong length");
                for (std::size_t k = 0; k < values; ++k)
                    in.values[k] = tokens[at++];
                // Checked as a source on purpose: c# is not accepted as a destination, and only
                // the range is of interest here.
                CheckRegister(in.destination, false, opcode);
            } else if (opcode == kDcl) {
                if (end - at != 2)
                    Fail("wrong length");
                in.usageToken = tokens[at++];
                in.hasDestination = true;
                in.destination = ReadParam(tokens, at, end, true);
                const Param& d = in.destination;
                CheckRegister(d, true, opcode);
                const auto usage = static_cast<ShaderUsage>(in.usageToken & 0x1F);
                // The usage is in bits 0-4 and its index in bits 16-19, so for texcoord3 the index
                // field holds 3.
                const int usageIndex = static_cast<int>((in.usageToken >> 16) & 0xF);
                if (d.type == kSampler) {
                    // For a sampler the same token gives the texture type in bits 27-30 and the
                    // usage bits are not looked at.
                    const std::uint32_t type = (in.usageToken >> 27) & 0xF;
                    if (type < 2 || type > 4)
                        Fail("unknown sampler type " + std::to_string(type));
                    m_samplerTypes[static_cast<std::size_t>(d.number)] =
                        type == 2 ? ShaderTextureType::Texture2D
                                  : type == 3 ? ShaderTextureType::Cube : ShaderTextureType::Volume;
                } else if ((in.usageToken & 0x1F) > static_cast<std::uint32_t>(ShaderUsage::Sample)) {
                    Fail("unknown usage " + std::to_string(in.usageToken & 0x1F));
                } else if (d.type == kInput) {
                    // Inputs are recorded with their mask so that SetInputs can fill one register
                    // from several usages.
                    Declare(m_inputDcls, d, {usage, usageIndex, d.mask});
                } else if (d.type == kOutput && !m_pixel && Model3()) {
                    Declare(m_outputDcls, d, {usage, usageIndex, d.mask});
                }
            } else {
                const auto layout = LayoutOf(opcode, Model3());
                if (!layout)
                    Fail("unknown opcode");
                if (layout->destination) {
                    in.hasDestination = true;
                    in.destination = ReadParam(tokens, at, end, true);
                    const bool predicateTarget = opcode == kSetp;
                    // The two conditions must agree: setp writes nothing but p0, and no other
                    // instruction writes p0.
                    if (predicateTarget != (in.destination.type == kPredicate))
                        Fail("wrong destination register");
                    CheckRegister(in.destination, true, opcode);
                    // Decode runs in stream order, so a dcl must precede the first write to its o#
                    // register. An indexed destination cannot be settled yet and is checked by
                    // Write.
                    if (in.destination.type == kOutput && Model3() && !in.destination.relative &&
                        !m_outputDcls.count(in.destination.number))
                        Fail("o" + std::to_string(in.destination.number) + " is written but not declared");
                }
                // The predicate token sits between the destination and the sources, so it has to
                // be read at this point.
                if (in.predicated) {
                    // PredicateMask works on the components of a destination, and a flow
                    // instruction has none.
                    if (!in.hasDestination)
                        Fail("a flow instruction cannot be predicated");
                    in.predicate = ReadParam(tokens, at, end, false);
                    if (in.predicate.type != kPredicate || in.predicate.relative ||
                        (in.predicate.modifier != kModNone && in.predicate.modifier != kModNot))
                        Fail("bad predicate");
                }
                for (int k = 0; k < layout->sources; ++k) {
                    in.sources.push_back(ReadParam(tokens, at, end, false));
                    CheckRegister(in.sources.back(), false, opcode);
                }
                // Catches both a length field that is too long and operands that are fewer than
                // the opcode needs.
                if (at != end)
                    Fail("length does not match the operands");
            }
        } catch (Failure& failure) {
            // The exception is caught by reference, so the bare throw passes on the same object
            // with the position now in front of its text.
            failure.what = where + failure.what;
            throw;
        }
        at = end;
        m_code.push_back(std::move(in));
    }
}

// Matches blocks, finds the subroutines and checks each operand's kind.
void Machine::Structure() {
    // Indices of the blocks still open, innermost last.
    std::vector<std::size_t> open;
    // Number of loops and reps open around the current instruction, counted in the text. A break
    // in a subroutine needs a loop inside that subroutine, even if the call itself sits in a loop.
    int loops = 0;
    m_mainEnd = m_code.size();
    std::optional<int> currentLabel;
    // Ends the previous subroutine's body where the next label begins, or at the end of the code.
    auto closeLabel = [&](std::size_t at) {
        if (currentLabel)
            m_labels[*currentLabel].second = at;
    };
    for (std::size_t i = 0; i < m_code.size(); ++i) {
        Instruction& in = m_code[i];
        const std::string where = "instruction " + std::to_string(i) + ": ";
        auto source = [&](std::size_t k) -> const Param& { return in.sources[k]; };
        switch (in.opcode) {
        case kIf:
            if (source(0).type != kConstBool && source(0).type != kPredicate)
                Fail(where + "if takes b# or p0");
            open.push_back(i);
            break;
        case kIfc:
            if (in.control < 1 || in.control > 6)
                Fail(where + "bad comparison");
            open.push_back(i);
            break;
        case kLoop:
            if (source(0).type != kLoopReg || source(1).type != kConstInt)
                Fail(where + "loop takes aL and i#");
            open.push_back(i);
            ++loops;
            break;
        case kRep:
            if (source(0).type != kConstInt)
                Fail(where + "rep takes i#");
            open.push_back(i);
            ++loops;
            break;
        case kElse:
            // An else must belong to the innermost open block, that block must be an if or ifc,
            // and it must not have an else already.
            if (open.empty() || (m_code[open.back()].opcode != kIf && m_code[open.back()].opcode != kIfc) ||
                m_code[open.back()].elseAt)
                Fail(where + "else without if");
            m_code[open.back()].elseAt = i;
            break;
        case kEndIf: case kEndLoop: case kEndRep: {
            // An endif closes both if and ifc, so kIf stands for the two here.
            const std::uint32_t want = in.opcode == kEndIf ? kIf : in.opcode == kEndLoop ? kLoop : kRep;
            if (open.empty())
                Fail(where + "end of a block that was not opened");
            Instruction& opener = m_code[open.back()];
            const bool matches = opener.opcode == want || (want == kIf && opener.opcode == kIfc);
            if (!matches)
                Fail(where + "block ends do not match");
            // Execute jumps to this index to leave the block, so the opener needs it whichever way
            // the condition goes.
            opener.partner = i;
            if (want != kIf)
                --loops;
            open.pop_back();
            break;
        }
        case kBreak: case kBreakc: case kBreakp:
            if (loops == 0)
                Fail(where + "break outside a loop");
            if (in.opcode == kBreakc && (in.control < 1 || in.control > 6))
                Fail(where + "bad comparison");
            if (in.opcode == kBreakp && source(0).type != kPredicate)
                Fail(where + "breakp takes p0");
            break;
        case kLabel:
            // Bodies start only at the top level, so a block never reaches from one body into
            // another.
            if (!open.empty())
                Fail(where + "label inside a block");
            if (source(0).type != kLabelReg)
                Fail(where + "label takes l#");
            if (m_labels.count(source(0).number))
                Fail(where + "label defined twice");
            // min keeps the first label: later ones have a larger index and change nothing.
            m_mainEnd = std::min(m_mainEnd, i);
            closeLabel(i);
            currentLabel = source(0).number;
            // The body starts after the label. Its end is provisional until closeLabel meets the
            // next label.
            m_labels[*currentLabel] = {i + 1, m_code.size()};
            break;
        case kCall: case kCallNz:
            if (source(0).type != kLabelReg)
                Fail(where + "call takes l#");
            if (in.opcode == kCallNz && source(1).type != kConstBool && source(1).type != kPredicate)
                Fail(where + "callnz takes b# or p0");
            break;
        case kSetp:
            if (in.control < 1 || in.control > 6)
                Fail(where + "bad comparison");
            break;
        case kTex: case kTexLdl: case kTexLdd:
            if (source(1).type != kSampler)
                Fail(where + "texture instruction without a sampler");
            if (in.opcode == kTex && in.control > 2)
                Fail(where + "unknown texld variant");
            if (in.opcode != kTexLdl && !m_pixel)
                Fail(where + "texld and texldd belong to pixel shaders");
            break;
        case kMova:
            if (in.destination.type != kAddrOrTexture)
                Fail(where + "mova writes a0");
            break;
        case kTexKill: case kDsx: case kDsy:
            if (!m_pixel)
                Fail(where + "texkill, dsx and dsy belong to pixel shaders");
            if (in.opcode == kTexKill && in.destination.type != kTemp && in.destination.type != kAddrOrTexture)
                Fail(where + "texkill takes r# or t#");
            break;
        default:
            break;
        }
        // Integer, bool, sampler, label and loop registers only where named above.
        for (std::size_t k = 0; k < in.sources.size(); ++k) {
            // A float source must be a register that Fetch can read. The special files are let
            // through only for the opcodes that handle them, and for texture instructions only as
            // operand 1, the sampler.
            const int type = in.sources[k].type;
            const bool special = type == kConstInt || type == kConstBool || type == kSampler || type == kLabelReg ||
                                 type == kLoopReg || type == kPredicate;
            const bool allowed = in.opcode == kIf || in.opcode == kLoop || in.opcode == kRep ||
                                 in.opcode == kCall || in.opcode == kCallNz || in.opcode == kLabel ||
                                 in.opcode == kBreakp || ((in.opcode == kTex || in.opcode == kTexLdl ||
                                                           in.opcode == kTexLdd) && k == 1);
            if (special && !allowed)
                Fail(where + "register of the wrong kind for this instruction");
            if ((type == kConstBool || type == kPredicate) && in.sources[k].modifier != kModNone &&
                in.sources[k].modifier != kModNot)
                Fail(where + "b# and p0 take no modifier but not");
            if (in.sources[k].modifier == kModNot && type != kConstBool && type != kPredicate)
                Fail(where + "not applies to b# and p0 only");
        }
    }
    if (!open.empty())
        Fail("block opened by instruction " + std::to_string(open.back()) + " is not closed");
    closeLabel(m_code.size());
    // Done after the main pass because a call usually comes before the label it names.
    for (const Instruction& in : m_code) {
        if ((in.opcode == kCall || in.opcode == kCallNz) && !m_labels.count(in.sources[0].number))
            Fail("call of l" + std::to_string(in.sources[0].number) + ", which is not defined");
    }
}

// Fills v#, t#, vPos and vFace of one lane. For v# an explicit register value comes first, then
// the usage lookup.
void Machine::SetInputs(int laneIndex, const ShaderInputs& inputs) {
    Lane& lane = m_lane[static_cast<std::size_t>(laneIndex)];
    // An attribute the caller did not supply reads (0, 0, 0, 1).
    const ShaderFloat4 missing{0.0f, 0.0f, 0.0f, 1.0f};
    auto byUsage = [&](ShaderUsage usage, int index) -> ShaderFloat4 {
        if (const auto it = inputs.byUsage.find({usage, index}); it != inputs.byUsage.end())
            return it->second;
        return missing;
    };
    for (int reg = 0; reg < 16; ++reg) {
        ShaderFloat4& v = lane.v[static_cast<std::size_t>(reg)];
        if (const auto it = inputs.byRegister.find(reg); it != inputs.byRegister.end()) {
            v = it->second;
        } else if (m_pixel && !Model3()) {
            // Pixel shaders before 3.0 have only the two color inputs, so v0 and v1 take colors 0
            // and 1 without looking at any dcl.
            v = byUsage(ShaderUsage::Color, reg);
        } else if (const auto dcls = m_inputDcls.find(reg); dcls != m_inputDcls.end()) {
            // Each dcl fills its own components from the same components of
            // its usage's value; components no dcl names read 0.
            v = ShaderFloat4{};
            for (const RegisterDcl& dcl : dcls->second) {
                const ShaderFloat4 value = byUsage(dcl.usage, dcl.index);
                for (std::size_t k = 0; k < 4; ++k) {
                    // With dcl_texcoord0 v1.xy and dcl_texcoord1 v1.zw, v1 gets x and y of the
                    // first value and z and w of the second. Declare has ruled out overlaps, so
                    // the order of the dcls does not matter.
                    if (dcl.mask & (1u << k))
                        v[k] = value[k];
                }
            }
        } else {
            v = missing;
        }
    }
    for (int reg = 0; reg < 8; ++reg) {
        ShaderFloat4& t = lane.t[static_cast<std::size_t>(reg)];
        if (const auto it = inputs.texcoords.find(reg); it != inputs.texcoords.end())
            t = it->second;
        else
            t = byUsage(ShaderUsage::TexCoord, reg);
    }
    lane.vPos = inputs.position;
    lane.vFace = inputs.face;
}

// Amount to add to the register number: 0 for a direct operand, otherwise aL or the chosen
// component of this lane's own a0. Lanes can therefore address different registers in the same
// instruction.
int Machine::RelativeOffset(const Param& p, int lane) const {
    if (!p.relative)
        return 0;
    if (p.relativeType == kLoopReg) {
        // A rep alone does not set m_inLoop, since it has no aL; a rep inside a loop still sees
        // the outer value.
        if (!m_inLoop)
            Fail("aL used outside a loop");
        return m_aL;
    }
    return m_lane[static_cast<std::size_t>(lane)].a0[static_cast<std::size_t>(p.relativeComponent)];
}

ShaderFloat4 Machine::Fetch(const Param& p, int laneIndex) {
    Lane& lane = m_lane[static_cast<std::size_t>(laneIndex)];
    // c[a0.x + 5] with a0.x = -2 reads c3. With a0.x = -9 the index is -4 and the read gives
    // zeros, as does an index past the file.
    const long index = static_cast<long>(p.number) + RelativeOffset(p, laneIndex);
    auto at = [&](auto& file, std::size_t count) -> ShaderFloat4 {
        // The sign has to be tested before the cast, which would turn a negative index into a huge
        // one.
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            return ShaderFloat4{};
        return file[static_cast<std::size_t>(index)];
    };
    switch (p.type) {
    // Direct indices were checked when decoding; the rows of a matrix macro
    // past the end of a file read 0 like a relative read.
    case kTemp: return at(lane.r, lane.r.size());
    case kInput: return at(lane.v, m_inputFile);
    case kConst: return at(m_c, m_constFile);
    case kAddrOrTexture: return at(lane.t, lane.t.size());
    case kMisc:
        if (p.number == 0)
            return lane.vPos;
        return ShaderFloat4{lane.vFace, lane.vFace, lane.vFace, lane.vFace};
    default:
        Fail(std::string("cannot read a float from ") + TypeName(p.type, m_pixel));
    }
}

// Value of a source as the instruction sees it: the swizzle comes first and the modifier second,
// so modifiers work on the swizzled components.
ShaderFloat4 Machine::Read(const Param& p, int lane) {
    const ShaderFloat4 raw = Fetch(p, lane);
    ShaderFloat4 v{};
    for (std::size_t k = 0; k < 4; ++k)
        v[k] = raw[static_cast<std::size_t>(p.swizzle[k])];
    auto each = [&](auto f) {
        for (float& x : v)
            x = f(x);
    };
    switch (p.modifier) {
    case kModNone: break;
    case kModNeg: each([](float x) { return -x; }); break;
    // For an input of 0.75: bias gives 0.25, sign gives 0.5, comp gives 0.25 and x2 gives 1.5. The
    // Neg forms negate after that step, so the negated bias gives -0.25.
    case kModBias: each([](float x) { return x - 0.5f; }); break;
    case kModBiasNeg: each([](float x) { return -(x - 0.5f); }); break;
    case kModSign: each([](float x) { return 2.0f * x - 1.0f; }); break;
    case kModSignNeg: each([](float x) { return -(2.0f * x - 1.0f); }); break;
    case kModComp: each([](float x) { return 1.0f - x; }); break;
    case kModX2: each([](float x) { return 2.0f * x; }); break;
    case kModX2Neg: each([](float x) { return -2.0f * x; }); break;
    // Divides x and y by the swizzled z (or w on the next line) and leaves z and w as they are.
    case kModDz: v[0] /= v[2]; v[1] /= v[2]; break;
    case kModDw: v[0] /= v[3]; v[1] /= v[3]; break;
    case kModAbs: each([](float x) { return std::fabs(x); }); break;
    case kModAbsNeg: each([](float x) { return -std::fabs(x); }); break;
    default: Fail("modifier not valid on a float source");
    }
    return v;
}

// Truth of a b# or p0 operand. A b# is the same for all lanes, while p0 belongs to the lane and
// uses the first swizzle letter, so p0.y tests component 1.
bool Machine::Condition(const Param& p, int lane) {
    bool value = false;
    if (p.type == kConstBool)
        value = m_b[static_cast<std::size_t>(p.number)];
    else
        value = m_lane[static_cast<std::size_t>(lane)].p[static_cast<std::size_t>(p.swizzle[0])];
    return p.modifier == kModNot ? !value : value;
}

// Components the predicate lets through, each taken from p0 by the swizzle. With p0 = (true,
// false, false, false), no swizzle gives 0x1, p0.x gives 0xF and !p0 gives 0xE.
std::uint8_t Machine::PredicateMask(const Instruction& in, int lane) const {
    if (!in.predicated)
        return 0xF;
    std::uint8_t mask = 0;
    const auto& p = m_lane[static_cast<std::size_t>(lane)].p;
    for (std::size_t k = 0; k < 4; ++k) {
        bool on = p[static_cast<std::size_t>(in.predicate.swizzle[k])];
        if (in.predicate.modifier == kModNot)
            on = !on;
        if (on)
            mask = static_cast<std::uint8_t>(mask | (1u << k));
    }
    return mask;
}

// The common way out for results, except for setp and texkill. A component is stored only if the
// destination mask, the instruction and the predicate all allow it.
void Machine::Write(const Instruction& in, int laneIndex, ShaderFloat4 value, std::uint8_t computed) {
    Lane& lane = m_lane[static_cast<std::size_t>(laneIndex)];
    const Param& d = in.destination;
    const std::uint8_t mask = static_cast<std::uint8_t>(d.mask & computed & PredicateMask(in, laneIndex));
    // With nothing to store, the written flags stay untouched and an indexed destination is not
    // resolved.
    if (!mask)
        return;
    for (float& x : value) {
        // The shift comes before the clamp: 0.75 doubled is 1.5 and saturates to 1. The reverse
        // order would let 1.5 through.
        x = std::ldexp(x, d.shift);
        if (d.saturate)
            x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;  // NaN goes to 0 too
    }
    auto store = [&](ShaderFloat4& target, std::uint8_t* written) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (mask & (1u << k))
                target[k] = value[k];
        }
        if (written)
            *written = static_cast<std::uint8_t>(*written | mask);
    };
    const auto n = static_cast<std::size_t>(d.number);
    switch (d.type) {
    case kTemp: store(lane.r[n], nullptr); break;
    case kRastOut: store(lane.rast[n], &lane.rastWritten[n]); break;
    case kAttrOut: store(lane.attr[n], &lane.attrWritten[n]); break;
    case kOutput: {
        const long index = static_cast<long>(d.number) + RelativeOffset(d, laneIndex);
        // An indexed write outside the file is dropped silently, while one that lands on an
        // undeclared vs_3_0 register fails just below.
        if (index < 0 || index >= (Model3() ? 12 : 8))
            return;
        if (Model3() && !m_outputDcls.count(static_cast<int>(index)))
            Fail("o" + std::to_string(index) + " is written but not declared");
        const auto i = static_cast<std::size_t>(index);
        store(lane.out[i], &lane.outWritten[i]);
        break;
    }
    case kColorOut: {
        store(lane.colors[n], nullptr);
        lane.colorsWritten = static_cast<std::uint8_t>(lane.colorsWritten | (1u << n));
        break;
    }
    case kDepthOut: {
        // oDepth is a scalar: the first component written.
        for (std::size_t k = 0; k < 4; ++k) {
            if (mask & (1u << k)) {
                lane.depth = value[k];
                break;
            }
        }
        lane.depthWritten = true;
        break;
    }
    case kAddrOrTexture:
        for (std::size_t k = 0; k < 4; ++k) {
            if (mask & (1u << k)) {
                // Rounds to nearest with halves going up: 1.5 becomes 2 and -1.5 becomes -1.
                const float rounded = std::floor(value[k] + 0.5f);
                // NaN and values outside the int range must be dealt with before the cast, whose
                // result would be undefined for them. Infinities end at the limits.
                lane.a0[k] = std::isnan(rounded) ? 0 : static_cast<int>(std::clamp(rounded, -65536.0f, 65536.0f));
            }
        }
        break;
    default:
        Fail(std::string("cannot write ") + TypeName(d.type, m_pixel));
    }
}

float Dot(const ShaderFloat4& a, const ShaderFloat4& b, int count) {
    float sum = 0.0f;
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
        sum += a[k] * b[k];
    return sum;
}

ShaderFloat4 Splat(float x) {
    return ShaderFloat4{x, x, x, x};
}

// Codes 1 to 6 are gt, eq, ge, lt, ne and le. With a NaN operand each gives false except ne, as
// usual for floats.
bool Compare(std::uint32_t comparison, float a, float b) {
    switch (comparison) {
    case 1: return a > b;
    case 2: return a == b;
    case 3: return a >= b;
    case 4: return a < b;
    case 5: return a != b;
    case 6: return a <= b;
    default: return false;
    }
}

// Gives positive infinity for -0 as well, where a plain division would give negative infinity.
float Reciprocal(float x) {
    return x == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / x;
}

// Runs one instruction for one lane. Each case computes its full result before it stores anything,
// so the destination may also be a source, as in "mov r0, r0.yxzw".
void Machine::Arithmetic(const Instruction& in, int lane) {
    const auto& s = in.sources;
    auto src = [&](std::size_t k) { return Read(s[k], lane); };
    auto each2 = [&](auto f) {
        const ShaderFloat4 a = src(0), b = src(1);
        ShaderFloat4 r{};
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = f(a[k], b[k]);
        Write(in, lane, r);
    };
    switch (in.opcode) {
    case kMov: case kMova: Write(in, lane, src(0)); break;
    case kAdd: each2([](float a, float b) { return a + b; }); break;
    case kSub: each2([](float a, float b) { return a - b; }); break;
    case kMul: each2([](float a, float b) { return a * b; }); break;
    // If either operand is NaN the comparison is false and the second operand is returned; max on
    // the next line behaves the same way.
    case kMin: each2([](float a, float b) { return a < b ? a : b; }); break;
    case kMax: each2([](float a, float b) { return a >= b ? a : b; }); break;
    case kSlt: each2([](float a, float b) { return a < b ? 1.0f : 0.0f; }); break;
    case kSge: each2([](float a, float b) { return a >= b ? 1.0f : 0.0f; }); break;
    case kMad: {
        const ShaderFloat4 a = src(0), b = src(1), c = src(2);
        ShaderFloat4 r{};
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = a[k] * b[k] + c[k];
        Write(in, lane, r);
        break;
    }
    case kLrp: {
        const ShaderFloat4 a = src(0), b = src(1), c = src(2);
        ShaderFloat4 r{};
        // Written as c + a * (b - c): a = 0 gives c and a = 1 gives b. The factor is not clamped
        // to that range.
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = a[k] * (b[k] - c[k]) + c[k];
        Write(in, lane, r);
        break;
    }
    case kCmp: {
        const ShaderFloat4 a = src(0), b = src(1), c = src(2);
        ShaderFloat4 r{};
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = a[k] >= 0.0f ? b[k] : c[k];
        Write(in, lane, r);
        break;
    }
    case kRcp: Write(in, lane, Splat(Reciprocal(Scalar(s[0], lane)))); break;
    // The absolute value is taken first, so both 4 and -4 give 0.5. log and pow treat a negative
    // first operand likewise.
    case kRsq: Write(in, lane, Splat(Reciprocal(std::sqrt(std::fabs(Scalar(s[0], lane)))))); break;
    case kExp: case kExpp: Write(in, lane, Splat(std::exp2(Scalar(s[0], lane)))); break;
    case kLog: case kLogp: Write(in, lane, Splat(std::log2(std::fabs(Scalar(s[0], lane))))); break;
    case kPow: Write(in, lane, Splat(std::pow(std::fabs(Scalar(s[0], lane)), Scalar(s[1], lane)))); break;
    case kDp3: Write(in, lane, Splat(Dot(src(0), src(1), 3))); break;
    case kDp4: Write(in, lane, Splat(Dot(src(0), src(1), 4))); break;
    case kDp2Add: {
        const ShaderFloat4 a = src(0), b = src(1);
        // Two-component dot product plus one scalar: the third source counts with its first
        // swizzled component.
        Write(in, lane, Splat(a[0] * b[0] + a[1] * b[1] + Scalar(s[2], lane)));
        break;
    }
    case kFrc: {
        ShaderFloat4 r = src(0);
        // Subtracting the floor keeps the result from going negative: -0.25 gives 0.75.
        for (float& x : r)
            x = x - std::floor(x);
        Write(in, lane, r);
        break;
    }
    case kAbs: {
        ShaderFloat4 r = src(0);
        for (float& x : r)
            x = std::fabs(x);
        Write(in, lane, r);
        break;
    }
    case kSgn: {
        ShaderFloat4 r = src(0);
        for (float& x : r)
            x = x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f;
        Write(in, lane, r);
        break;
    }
    case kLit: {
        const ShaderFloat4 a = src(0);
        const float power = std::clamp(a[3], -127.9961f, 127.9961f);
        // x and w are always 1. The y result needs a positive a.x, and z needs a positive a.y as
        // well: (0.5, 0.5, 0, 2) gives (1, 0.5, 0.25, 1).
        ShaderFloat4 r{1.0f, 0.0f, 0.0f, 1.0f};
        if (a[0] > 0.0f) {
            r[1] = a[0];
            if (a[1] > 0.0f)
                r[2] = std::pow(a[1], power);
        }
        Write(in, lane, r);
        break;
    }
    case kDst: {
        const ShaderFloat4 a = src(0), b = src(1);
        Write(in, lane, ShaderFloat4{1.0f, a[1] * b[1], a[2], b[3]});
        break;
    }
    case kCrs: {
        const ShaderFloat4 a = src(0), b = src(1);
        // Only xyz is computed; the mask 0x7 leaves the destination's w unchanged.
        Write(in, lane, ShaderFloat4{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f},
              0x7);
        break;
    }
    case kNrm: {
        ShaderFloat4 r = src(0);
        // The length comes from xyz, but all four components are scaled: (3, 4, 0, 5) has length 5
        // and gives (0.6, 0.8, 0, 1).
        const float scale = Reciprocal(std::sqrt(Dot(r, r, 3)));
        for (float& x : r)
            x *= scale;
        Write(in, lane, r);
        break;
    }
    case kSinCos: {
        const float x = Scalar(s[0], lane);
        // Cosine goes to x and sine to y. The mask 0x3 keeps z and w from being overwritten with
        // the zeros.
        Write(in, lane, ShaderFloat4{std::cos(x), std::sin(x), 0.0f, 0.0f}, 0x3);
        break;
    }
    case kM4x4: case kM4x3: case kM3x4: case kM3x3: case kM3x2: {
        // The first digit of the opcode's name is the number of components in each dot product,
        // the second the number of rows. m4x3 does three four-component products.
        const int size = in.opcode == kM4x4 || in.opcode == kM4x3 ? 4 : 3;
        const int rows = in.opcode == kM4x4 || in.opcode == kM3x4 ? 4 : in.opcode == kM3x2 ? 2 : 3;
        const ShaderFloat4 a = src(0);
        ShaderFloat4 r{};
        for (int row = 0; row < rows; ++row) {
            // Copies the operand so that swizzle, modifier and relative index apply to each row.
            // m4x3 with c4 reads c4, c5 and c6 and writes at most xyz, the mask being (1 << 3) - 1
            // = 7.
            Param next = s[1];
            next.number += row;
            r[static_cast<std::size_t>(row)] = Dot(a, Read(next, lane), size);
        }
        Write(in, lane, r, static_cast<std::uint8_t>((1u << rows) - 1));
        break;
    }
    case kSetp: {
        const ShaderFloat4 a = src(0), b = src(1);
        // Computed before p0 changes, so a setp predicated by p0 itself works with the old flags.
        // It stores bools and so does not go through Write.
        const std::uint8_t mask = static_cast<std::uint8_t>(in.destination.mask & PredicateMask(in, lane));
        auto& p = m_lane[static_cast<std::size_t>(lane)].p;
        for (std::size_t k = 0; k < 4; ++k) {
            if (mask & (1u << k))
                p[k] = Compare(in.control, a[k], b[k]);
        }
        break;
    }
    case kTexKill: {
        const Lane& l = m_lane[static_cast<std::size_t>(lane)];
        const ShaderFloat4 v = in.destination.type == kTemp ? l.r[static_cast<std::size_t>(in.destination.number)]
                                                            : l.t[static_cast<std::size_t>(in.destination.number)];
        const std::uint8_t mask = static_cast<std::uint8_t>(in.destination.mask & PredicateMask(in, lane));
        for (std::size_t k = 0; k < 3; ++k) {
            // One negative component among x, y and z is enough; zero does not kill. The lane goes
            // on running, because its registers still feed the differences of its neighbours.
            if ((mask & (1u << k)) && v[k] < 0.0f)
                m_lane[static_cast<std::size_t>(lane)].killed = true;
        }
        break;
    }
    case kNop:
        break;
    default:
        Fail("opcode " + std::to_string(in.opcode) + " is not an arithmetic instruction");
    }
}

// Difference between two neighbouring pixels of the quad. Lanes 0 and 1 are the upper row and
// lanes 2 and 3 the lower one, each from left to right.
void Machine::Derivative(const Instruction& in, std::uint8_t live) {
    if (m_lanes != 4)
        Fail("dsx and dsy belong to pixel shaders");
    std::array<ShaderFloat4, 4> values{};
    // All four lanes are read before any is written, since "dsx r0, r0" would otherwise mix old
    // and new values. Lanes that are not running count too, with whatever their registers hold.
    for (int lane = 0; lane < 4; ++lane)
        values[static_cast<std::size_t>(lane)] = Read(in.sources[0], lane);
    for (int lane = 0; lane < 4; ++lane) {
        if (!(live & (1u << lane)))
            continue;
        // lane & 2 is the left pixel of the lane's row and lane & 1 the upper pixel of its column.
        // For lane 3, dsx gives lane 3 - lane 2 and dsy gives lane 3 - lane 1.
        const std::size_t from = in.opcode == kDsx ? static_cast<std::size_t>(lane & 2)
                                                   : static_cast<std::size_t>(lane & 1);
        const std::size_t to = in.opcode == kDsx ? from + 1 : from + 2;
        ShaderFloat4 r{};
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = values[to][k] - values[from][k];
        Write(in, lane, r);
    }
}

// Makes one callback for each running lane. The lookup kind tells the callback about projection,
// bias or level; the coordinate is passed on with all four components and no division by w.
void Machine::Texture(const Instruction& in, std::uint8_t live) {
    if (!m_sampler)
        Fail("a texture lookup but no sampler callback");
    const Param& samplerParam = in.sources[1];
    ShaderTextureLookup lookup = ShaderTextureLookup::Plain;
    if (in.opcode == kTexLdl)
        lookup = ShaderTextureLookup::Lod;
    else if (in.opcode == kTexLdd)
        lookup = ShaderTextureLookup::Gradients;
    else if (in.control == 1)
        lookup = ShaderTextureLookup::Projected;
    else if (in.control == 2)
        lookup = ShaderTextureLookup::Bias;
    if (in.opcode == kTex && !m_pixel)
        Fail("texld belongs to pixel shaders");

    std::array<ShaderFloat4, 4> coordinates{};
    // A texld in a pixel quad gets its gradients from the neighbouring coordinates. texldd brings
    // its own and texldl leaves the request's gradients as they were created.
    const bool quadDerivatives = m_lanes == 4 && in.opcode == kTex;
    // Coordinates are collected before the first write, because "texld r0, r0, s0" overwrites in
    // lane 0 what lane 1 needs for its differences.
    for (int lane = 0; lane < m_lanes; ++lane) {
        if (quadDerivatives || (live & (1u << lane)))
            coordinates[static_cast<std::size_t>(lane)] = Read(in.sources[0], lane);
    }
    for (int lane = 0; lane < m_lanes; ++lane) {
        if (!(live & (1u << lane)))
            continue;
        ShaderTextureRequest request;
        request.stage = samplerParam.number;
        request.type = m_samplerTypes[static_cast<std::size_t>(samplerParam.number)];
        request.lookup = lookup;
        request.coordinate = coordinates[static_cast<std::size_t>(lane)];
        request.pixel = lane;
        if (in.opcode == kTexLdd) {
            request.ddx = Read(in.sources[2], lane);
            request.ddy = Read(in.sources[3], lane);
        } else if (quadDerivatives) {
            const auto left = static_cast<std::size_t>(lane & 2);
            const auto upper = static_cast<std::size_t>(lane & 1);
            for (std::size_t k = 0; k < 4; ++k) {
                request.ddx[k] = coordinates[left + 1][k] - coordinates[left][k];
                request.ddy[k] = coordinates[upper + 2][k] - coordinates[upper][k];
            }
        }
        const ShaderFloat4 texel = m_sampler(request);
        ShaderFloat4 r{};
        // The swizzle on the sampler operand reorders the texel before the destination mask
        // applies.
        for (std::size_t k = 0; k < 4; ++k)
            r[k] = texel[static_cast<std::size_t>(samplerParam.swizzle[k])];
        Write(in, lane, r);
    }
}

// Runs the instructions [begin, end) for the lanes in `mask` and calls itself for the bodies of
// blocks and subroutines. Lanes never run separately: where they disagree, both sides of an if are
// run, each with its own mask.
void Machine::Execute(std::size_t begin, std::size_t end, std::uint8_t mask) {
    for (std::size_t i = begin; i < end; ++i) {
        // Worked out anew for each instruction, since a break, a ret or a nested block may have
        // stopped lanes. With none left the rest of the range is skipped.
        const std::uint8_t live = static_cast<std::uint8_t>(mask & ~m_broken & ~m_returned);
        if (!live)
            return;
        const Instruction& in = m_code[i];
        switch (in.opcode) {
        case kDcl: case kDef: case kDefI: case kDefB:
            // Declarations took effect while the Machine was built. They cost no step.
            continue;
        default:
            break;
        }
        Step();
        // Collects the running lanes for which the condition holds.
        auto laneMask = [&](auto condition) {
            std::uint8_t result = 0;
            for (int lane = 0; lane < m_lanes; ++lane) {
                if ((live & (1u << lane)) && condition(lane))
                    result = static_cast<std::uint8_t>(result | (1u << lane));
            }
            return result;
        };
        switch (in.opcode) {
        case kIf: case kIfc: {
            const std::uint8_t taken = laneMask([&](int lane) {
                if (in.opcode == kIf)
                    return Condition(in.sources[0], lane);
                return Compare(in.control, Scalar(in.sources[0], lane), Scalar(in.sources[1], lane));
            });
            // The then part ends at the else if there is one, otherwise at the endif.
            const std::size_t thenEnd = in.elseAt ? in.elseAt : in.partner;
            if (taken)
                Execute(i + 1, thenEnd, taken);
            const std::uint8_t other = static_cast<std::uint8_t>(live & ~taken);
            if (in.elseAt && other)
                Execute(in.elseAt + 1, in.partner, other);
            // The loop's own increment then steps past the endif. An else or endif is thus never
            // executed itself.
            i = in.partner;
            break;
        }
        case kRep: case kLoop: {
            // The integer constant holds the count in x and, for a loop, the start of aL in y and
            // its step in z. loop has aL as operand 0, so its i# is operand 1.
            const auto& counts = m_i[static_cast<std::size_t>(in.sources[in.opcode == kLoop ? 1 : 0].number)];
            const int count = std::clamp(counts[0], 0, kMaxLoopCount);
            const std::uint8_t savedBroken = m_broken;
            const int savedAL = m_aL;
            const bool savedInLoop = m_inLoop;
            // The lanes in `live` have not broken, so the new loop starts with a clean mask.
            // Restoring the old one afterwards keeps a break in this loop from ending the outer
            // one.
            m_broken = 0;
            for (int k = 0; k < count; ++k) {
                if (in.opcode == kLoop) {
                    // i0 = (3, 4, 2) makes aL 4, 6 and 8. The sum is formed in 64 bits because the
                    // constants can be any 32-bit values, and then clamped to fit an int.
                    m_aL = static_cast<int>(std::clamp<long long>(
                        static_cast<long long>(counts[1]) + static_cast<long long>(k) * counts[2], -65536, 65536));
                    m_inLoop = true;
                }
                // Lanes that broke or returned in an earlier pass stay out. The loop ends early
                // once none is left.
                const std::uint8_t active = static_cast<std::uint8_t>(live & ~m_broken & ~m_returned);
                if (!active)
                    break;
                Execute(i + 1, in.partner, active);
            }
            // m_returned is deliberately not restored: a ret inside a loop leaves the whole
            // subroutine.
            m_broken = savedBroken;
            m_aL = savedAL;
            m_inLoop = savedInLoop;
            i = in.partner;
            break;
        }
        case kBreak:
            m_broken = static_cast<std::uint8_t>(m_broken | live);
            break;
        case kBreakc:
            m_broken = static_cast<std::uint8_t>(m_broken | laneMask([&](int lane) {
                return Compare(in.control, Scalar(in.sources[0], lane), Scalar(in.sources[1], lane));
            }));
            break;
        case kBreakp:
            m_broken = static_cast<std::uint8_t>(
                m_broken | laneMask([&](int lane) { return Condition(in.sources[0], lane); }));
            break;
        case kCall: case kCallNz: {
            // For callnz only the lanes whose condition holds enter the body; the others wait and
            // go on after the call.
            const std::uint8_t callers = in.opcode == kCall ? live : laneMask([&](int lane) {
                return Condition(in.sources[1], lane);
            });
            if (!callers)
                break;
            if (m_callDepth >= kMaxCallDepth)
                Fail("calls nested deeper than " + std::to_string(kMaxCallDepth));
            const auto [bodyBegin, bodyEnd] = m_labels.at(in.sources[0].number);
            const std::uint8_t savedBroken = m_broken;
            const std::uint8_t savedReturned = m_returned;
            // Both masks start empty for the callee and are restored afterwards, so a ret ends the
            // callee alone and the caller's lanes resume. m_aL and m_inLoop are left as they are,
            // which lets the callee use the caller's aL.
            m_broken = 0;
            m_returned = 0;
            ++m_callDepth;
            Execute(bodyBegin, bodyEnd, callers);
            --m_callDepth;
            m_broken = savedBroken;
            m_returned = savedReturned;
            break;
        }
        case kRet:
            // In the main program nothing clears these bits again, so a lane that returns there is
            // finished.
            m_returned = static_cast<std::uint8_t>(m_returned | live);
            break;
        case kLabel:
            return;
        case kDsx: case kDsy:
            Derivative(in, live);
            break;
        case kTex: case kTexLdl: case kTexLdd:
            Texture(in, live);
            break;
        default:
            for (int lane = 0; lane < m_lanes; ++lane) {
                if (live & (1u << lane))
                    Arithmetic(in, lane);
            }
            break;
        }
    }
}

// Register name as in assembly text, by which results can be looked up.
std::string OutputName(int type, int number, bool model3) {
    switch (type) {
    case kRastOut: return number == 0 ? "oPos" : number == 1 ? "oFog" : "oPts";
    case kAttrOut: return "oD" + std::to_string(number);
    default: return (model3 ? "o" : "oT") + std::to_string(number);
    }
}

}  // namespace

// Returns the first match or null. The pointer goes into `outputs` and is valid only as long as
// that vector is not changed.
const ShaderOutputRegister* VertexShaderResult::Find(ShaderUsage usage, int usageIndex) const {
    for (const ShaderOutputRegister& output : outputs) {
        if (output.usage == usage && output.usageIndex == usageIndex)
            return &output;
    }
    return nullptr;
}

// In vs_3_0 a register with several dcls has several entries of the same name, and this gives the
// first. Looking up by usage tells them apart.
const ShaderOutputRegister* VertexShaderResult::Find(std::string_view name) const {
    for (const ShaderOutputRegister& output : outputs) {
        if (output.name == name)
            return &output;
    }
    return nullptr;
}

// A bad shader never throws a Failure out of here: ok stays unset and `error` gets the text. Other
// exceptions, such as one from the sampler callback, pass through.
VertexShaderResult RunVertexShader(std::span<const std::uint32_t> tokens, const ShaderInputs& inputs,
                                   const ShaderConstants& constants, const ShaderTextureSampler& sampler) {
    VertexShaderResult result;
    try {
        Machine machine(tokens, false, 1, constants, sampler);
        machine.SetInputs(0, inputs);
        machine.Run();
        const Lane& lane = machine.LaneAt(0);
        auto add = [&](int type, int number, ShaderUsage usage, int index, const ShaderFloat4& value,
                       std::uint8_t written) {
            result.outputs.push_back({OutputName(type, number, machine.Model3()), usage, index, value, written});
        };
        // vs_3_0 lists all declared outputs, written or not, so `written` can be 0. Older models
        // have no output dcls and list just the registers that were written.
        if (machine.Model3()) {
            // One entry per dcl: the register's components under its mask.
            for (const auto& [number, dcls] : machine.OutputDcls()) {
                const auto n = static_cast<std::size_t>(number);
                for (const RegisterDcl& dcl : dcls) {
                    ShaderFloat4 value{};
                    for (std::size_t k = 0; k < 4; ++k) {
                        if (dcl.mask & (1u << k))
                            value[k] = lane.out[n][k];
                    }
                    // The written mask is cut down to this dcl's components, so each usage reports
                    // its own part of a shared register.
                    add(kOutput, number, dcl.usage, dcl.index, value,
                        static_cast<std::uint8_t>(lane.outWritten[n] & dcl.mask));
                }
            }
        } else {
            // The order follows the register numbers: oPos, oFog, oPts.
            const ShaderUsage rastUsages[] = {ShaderUsage::Position, ShaderUsage::Fog, ShaderUsage::PSize};
            for (std::size_t n = 0; n < 3; ++n) {
                if (lane.rastWritten[n])
                    add(kRastOut, static_cast<int>(n), rastUsages[n], 0, lane.rast[n], lane.rastWritten[n]);
            }
            for (std::size_t n = 0; n < 2; ++n) {
                if (lane.attrWritten[n])
                    add(kAttrOut, static_cast<int>(n), ShaderUsage::Color, static_cast<int>(n), lane.attr[n],
                        lane.attrWritten[n]);
            }
            for (std::size_t n = 0; n < 8; ++n) {
                if (lane.outWritten[n])
                    add(kOutput, static_cast<int>(n), ShaderUsage::TexCoord, static_cast<int>(n), lane.out[n],
                        lane.outWritten[n]);
            }
        }
        result.ok = true;
    } catch (const Failure& failure) {
        // Drops entries added before a failure, so an error never comes with partial outputs.
        result.outputs.clear();
        result.error = failure.what;
    }
    return result;
}

// The quad's order is upper left, upper right, lower left, lower right, as the derivatives expect.
// All four pixels are needed even if only one result is of interest, since its gradients come from
// the others.
PixelQuadResult RunPixelShader(std::span<const std::uint32_t> tokens, const std::array<ShaderInputs, 4>& quad,
                               const ShaderConstants& constants, const ShaderTextureSampler& sampler) {
    PixelQuadResult result;
    try {
        Machine machine(tokens, true, 4, constants, sampler);
        for (int lane = 0; lane < 4; ++lane)
            machine.SetInputs(lane, quad[static_cast<std::size_t>(lane)]);
        machine.Run();
        // Reached only after a complete run, so on failure the pixels keep their initial values.
        // Colors of a killed pixel are still copied; the caller has to look at `killed`.
        for (std::size_t n = 0; n < 4; ++n) {
            const Lane& lane = machine.LaneAt(static_cast<int>(n));
            PixelShaderResult& pixel = result.pixels[n];
            pixel.colors = lane.colors;
            pixel.colorsWritten = lane.colorsWritten;
            pixel.depth = lane.depth;
            pixel.depthWritten = lane.depthWritten;
            pixel.killed = lane.killed;
        }
        result.ok = true;
    } catch (const Failure& failure) {
        result.error = failure.what;
    }
    return result;
}

}  // namespace testsupport
