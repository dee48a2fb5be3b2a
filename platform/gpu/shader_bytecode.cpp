/*
 * Decodes a compiled vertex or pixel shader token by token into a Program, or stops at the first
 * thing it cannot accept and reports the token and the reason. ReadShader compares the buffer with
 * the kind of shader asked for and hands it to a CTokenReader, whose Read takes the version token,
 * skips comments and decodes instructions until the end token. An opcode table says how an
 * instruction's parameters are laid out, and RegisterCount bounds the registers that sources and
 * destinations name. The version has to be read before the instructions, because both the table
 * check and the register limits depend on it.
 */
#include "platform/gpu/shader_bytecode.h"

#include <cstring>

namespace platform::gpu::shader {
namespace {

constexpr std::uint32_t kEndToken = 0x0000FFFF;
constexpr std::uint32_t kCommentOpcode = 0xFFFE;

// What an opcode takes: a destination or not, and the source counts it may
// have (bit n: n sources).
struct OpInfo {
    // Doubles as the name in error messages; the table is static, so the pointer stays valid after
    // FindOp returns.
    const char* name;
    bool destination;
    // A bit set rather than a number because sgn and sincos have two forms: (1 << 1) | (1 << 3) is
    // 10, which admits one or three sources but not two.
    std::uint8_t sourceCounts;
    // The shader kinds that may use the opcode; mova is for vertex shaders only, for instance, and
    // texkill for pixel shaders only.
    bool vertex, pixel;
};

// Searches the table in order and answers null for an opcode it does not hold, which
// ReadInstruction turns into a refusal. Opcode numbers have gaps (49 to 64, for example), so the
// table cannot be indexed by opcode directly.
const OpInfo* FindOp(std::uint32_t opcode) {
    static const struct {
        std::uint16_t op;
        OpInfo info;
    } kTable[] = {
        {0, {"nop", false, 1 << 0, true, true}},
        {1, {"mov", true, 1 << 1, true, true}},
        {2, {"add", true, 1 << 2, true, true}},
        {3, {"sub", true, 1 << 2, true, true}},
        {4, {"mad", true, 1 << 3, true, true}},
        {5, {"mul", true, 1 << 2, true, true}},
        {6, {"rcp", true, 1 << 1, true, true}},
        {7, {"rsq", true, 1 << 1, true, true}},
        {8, {"dp3", true, 1 << 2, true, true}},
        {9, {"dp4", true, 1 << 2, true, true}},
        {10, {"min", true, 1 << 2, true, true}},
        {11, {"max", true, 1 << 2, true, true}},
        {12, {"slt", true, 1 << 2, true, true}},
        {13, {"sge", true, 1 << 2, true, true}},
        {14, {"exp", true, 1 << 1, true, true}},
        {15, {"log", true, 1 << 1, true, true}},
        {16, {"lit", true, 1 << 1, true, true}},
        {17, {"dst", true, 1 << 2, true, true}},
        {18, {"lrp", true, 1 << 3, true, true}},
        {19, {"frc", true, 1 << 1, true, true}},
        {20, {"m4x4", true, 1 << 2, true, true}},
        {21, {"m4x3", true, 1 << 2, true, true}},
        {22, {"m3x4", true, 1 << 2, true, true}},
        {23, {"m3x3", true, 1 << 2, true, true}},
        {24, {"m3x2", true, 1 << 2, true, true}},
        {25, {"call", false, 1 << 1, true, true}},
        {26, {"callnz", false, 1 << 2, true, true}},
        {27, {"loop", false, 1 << 2, true, true}},
        {28, {"ret", false, 1 << 0, true, true}},
        {29, {"endloop", false, 1 << 0, true, true}},
        {30, {"label", false, 1 << 1, true, true}},
        {31, {"dcl", true, 1 << 0, true, true}},
        {32, {"pow", true, 1 << 2, true, true}},
        {33, {"crs", true, 1 << 2, true, true}},
        {34, {"sgn", true, (1 << 1) | (1 << 3), true, true}},
        {35, {"abs", true, 1 << 1, true, true}},
        {36, {"nrm", true, 1 << 1, true, true}},
        {37, {"sincos", true, (1 << 1) | (1 << 3), true, true}},
        {38, {"rep", false, 1 << 1, true, true}},
        {39, {"endrep", false, 1 << 0, true, true}},
        {40, {"if", false, 1 << 1, true, true}},
        {41, {"ifc", false, 1 << 2, true, true}},
        {42, {"else", false, 1 << 0, true, true}},
        {43, {"endif", false, 1 << 0, true, true}},
        {44, {"break", false, 1 << 0, true, true}},
        {45, {"breakc", false, 1 << 2, true, true}},
        {46, {"mova", true, 1 << 1, true, false}},
        {47, {"defb", true, 1 << 0, true, true}},
        {48, {"defi", true, 1 << 0, true, true}},
        {65, {"texkill", true, 1 << 0, false, true}},
        {66, {"texld", true, 1 << 2, false, true}},
        {78, {"expp", true, 1 << 1, true, true}},
        {79, {"logp", true, 1 << 1, true, true}},
        {81, {"def", true, 1 << 0, true, true}},
        {88, {"cmp", true, 1 << 3, true, true}},
        {90, {"dp2add", true, 1 << 3, true, true}},
        {91, {"dsx", true, 1 << 1, false, true}},
        {92, {"dsy", true, 1 << 1, false, true}},
        {93, {"texldd", true, 1 << 4, false, true}},
        {94, {"setp", true, 1 << 2, true, true}},
        {95, {"texldl", true, 1 << 2, true, true}},
        {96, {"breakp", false, 1 << 1, true, true}},
    };
    for (const auto& entry : kTable)
        if (entry.op == opcode)
            return &entry.info;
    return nullptr;
}

// Writes lower-case hexadecimal without leading zeros for messages: 0x1F gives "0x1f". The last
// digit is kept even when it is zero, so that 0 gives "0x0" and not a bare "0x".
std::string Hex(std::uint32_t value) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const int digit = (value >> shift) & 15;
        started = started || digit != 0 || shift == 0;
        if (started)
            text += kDigits[digit];
    }
    return text;
}

const char* RegTypeName(RegType type) {
    switch (type) {
        case RegType::kTemp:
            return "r";
        case RegType::kInput:
            return "v";
        case RegType::kConst:
            return "c";
        case RegType::kAddr:
            return "a/t";
        case RegType::kRastOut:
            return "rasterizer output";
        case RegType::kAttrOut:
            return "oD";
        case RegType::kOutput:
            return "o/oT";
        case RegType::kConstInt:
            return "i";
        case RegType::kColorOut:
            return "oC";
        case RegType::kDepthOut:
            return "oDepth";
        case RegType::kSampler:
            return "s";
        case RegType::kConst2:
        case RegType::kConst3:
        case RegType::kConst4:
            return "c (above 2047)";
        case RegType::kConstBool:
            return "b";
        case RegType::kLoop:
            return "aL";
        case RegType::kTempFloat16:
            return "half temporary";
        case RegType::kMisc:
            return "vPos/vFace";
        case RegType::kLabel:
            return "l";
        case RegType::kPredicate:
            return "p";
    }
    return "?";
}

// A reader for one stream. It keeps references to the caller's program and error text, so both
// must outlive it, and the instructions decoded before a failure remain in the program.
class CTokenReader {
public:
    CTokenReader(const std::uint8_t* code, std::size_t length, Program& program, std::string& error)
        : m_code(code), m_count(length / 4), m_program(program), m_error(error) {}

    bool Read();

private:
    // Copies the four bytes instead of casting the pointer, since the buffer need not be aligned
    // for 32-bit reads. There is no bounds check here: callers must keep i below m_count.
    std::uint32_t Token(std::size_t i) const {
        std::uint32_t value;
        std::memcpy(&value, m_code + i * 4, 4);  // little-endian host
        return value;
    }
    // Returns false so that a caller can report and leave in one statement.
    bool Fail(std::size_t token, const std::string& reason) {
        m_error = "shader byte code, token " + std::to_string(token) + ": " + reason;
        return false;
    }
    // The next parameter token of the instruction, or a failure when the
    // instruction's length is used up.
    bool Next(std::uint32_t& token) {
        // m_end is the end of the current instruction, not of the buffer, so a parameter can never
        // be taken from the instruction that follows.
        if (m_pos >= m_end)
            return Fail(m_pos, std::string(m_opName) + " has more parameters than its length says");
        token = Token(m_pos++);
        // Parameter tokens have their top bit set and instruction tokens have it clear, which
        // catches a length that reaches into the next instruction.
        if ((token & 0x80000000u) == 0)
            return Fail(m_pos - 1, "malformed parameter token " + Hex(token));
        return true;
    }
    // The five-bit register type is split in the token: bits 28 to 30 hold its low three bits and
    // bits 11 and 12 its high two. A sampler, type 10 (binary 01010), has 2 in the upper field and
    // bit 11 set, giving 2 + 8.
    static RegType TypeOf(std::uint32_t token) {
        return static_cast<RegType>(((token >> 28) & 7) | ((token >> 8) & 0x18));
    }
    bool CheckRegister(RegType type, int index, bool relative, std::size_t at);
    bool ReadRelative(Relative& address);
    bool ReadSource(Source& source);
    bool ReadDestination(Destination& destination);
    bool ReadInstruction(std::uint32_t token, Instruction& instruction);

    const std::uint8_t* m_code;
    std::size_t m_count;
    Program& m_program;
    std::string& m_error;
    // The next token to read and the end of the current instruction's parameters. ReadInstruction
    // sets m_end only after checking it against m_count, so m_pos <= m_end <= m_count holds while
    // parameters are read.
    std::size_t m_pos = 0, m_end = 0;
    const char* m_opName = "";
};

// Accepts a register only if its file exists in the program's model and the index lies inside it.
// The GLSL writer uses the same counts as array sizes, so a constant index that passes here also
// fits there.
bool CTokenReader::CheckRegister(RegType type, int index, bool relative, std::size_t at) {
    // The type field can hold 0 to 31 while RegType ends at 19, so this test must come before the
    // value is used as a RegType.
    if (static_cast<int>(type) > static_cast<int>(RegType::kPredicate))
        return Fail(at, "unknown register type " + std::to_string(static_cast<int>(type)));
    const int count = RegisterCount(m_program, type);
    if (count == 0)
        return Fail(at, std::string("register file ") + RegTypeName(type) + " does not exist in this model");
    if (index >= count)
        return Fail(at, std::string("register ") + RegTypeName(type) + std::to_string(index) +
                            " is outside the model's " + std::to_string(count) + " registers");
    // For a relative register the check above covers only the fixed part of the index; the sum
    // with a0 or aL is known only when the shader runs and is bounded by the generated GLSL.
    if (relative) {
        const bool allowed = type == RegType::kConst ||
                             (m_program.major == 3 && (type == RegType::kInput || type == RegType::kOutput));
        if (!allowed)
            return Fail(at, std::string("register ") + RegTypeName(type) + " cannot be addressed relatively");
    }
    return true;
}

// Reads the extra token that follows a relatively addressed parameter. It counts towards the
// instruction's length like any other, so skipping it would make the next parameter start at the
// wrong token.
bool CTokenReader::ReadRelative(Relative& address) {
    std::uint32_t token;
    if (!Next(token))
        return false;
    address.type = TypeOf(token);
    // Takes the first swizzle field as the component; aL has a single value, so the writer ignores
    // the component for it.
    address.component = (token >> 16) & 3;
    const bool a0 = address.type == RegType::kAddr && m_program.vertex;
    // In pixel shaders the same type number means a t# register, hence the vertex test. The index
    // must be 0, as there is one a0 and one aL.
    if ((!a0 && address.type != RegType::kLoop) || (token & 0x7FF) != 0)
        return Fail(m_pos - 1, "a relative address must be read from a0 or aL");
    return true;
}

// Decodes one source parameter and, when bit 13 marks it as relative, the address token after it.
// A refusal may leave the source partly filled, which is harmless because the whole read then
// fails.
bool CTokenReader::ReadSource(Source& source) {
    std::uint32_t token;
    if (!Next(token))
        return false;
    const std::size_t at = m_pos - 1;
    source.type = TypeOf(token);
    source.index = static_cast<int>(token & 0x7FF);
    // Two bits per component, x lowest. The byte 0xE4 (binary 11 10 01 00) gives 0, 1, 2, 3, the
    // identity, and 0x00 repeats x four times.
    for (int i = 0; i < 4; ++i)
        source.swizzle[i] = static_cast<std::uint8_t>((token >> (16 + 2 * i)) & 3);
    const std::uint32_t modifier = (token >> 24) & 15;
    if (modifier > static_cast<std::uint32_t>(SrcMod::kNot))
        return Fail(at, "unknown source modifier " + std::to_string(modifier));
    source.modifier = static_cast<SrcMod>(modifier);
    source.relative = (token & (1u << 13)) != 0;
    if (!CheckRegister(source.type, source.index, source.relative, at))
        return false;
    return !source.relative || ReadRelative(source.address);
}

// Decodes one destination parameter: register, write mask, result modifiers and scale, then the
// address token if it is relative.
bool CTokenReader::ReadDestination(Destination& destination) {
    std::uint32_t token;
    if (!Next(token))
        return false;
    const std::size_t at = m_pos - 1;
    destination.type = TypeOf(token);
    destination.index = static_cast<int>(token & 0x7FF);
    destination.mask = static_cast<int>((token >> 16) & 15);
    // Bits 20 to 22 are independent flags, so a result can be saturated and of partial precision
    // at once; bit 23 has no meaning here and is refused.
    const std::uint32_t modifiers = (token >> 20) & 15;
    if (modifiers & 8)
        return Fail(at, "unknown result modifier");
    destination.saturate = (modifiers & 1) != 0;
    destination.partial = (modifiers & 2) != 0;
    destination.centroid = (modifiers & 4) != 0;
    // A four-bit two's complement number: 1 stays 1 (times two) and 15 becomes 15 - 16 = -1 (times
    // one half).
    const int shift = static_cast<int>((token >> 24) & 15);
    destination.shift = shift >= 8 ? shift - 16 : shift;
    destination.relative = (token & (1u << 13)) != 0;
    if (destination.relative && destination.type != RegType::kOutput)
        return Fail(at, "only output registers can be written relatively");
    if (!CheckRegister(destination.type, destination.index, destination.relative, at))
        return false;
    return !destination.relative || ReadRelative(destination.address);
}

// Decodes the instruction whose first token has just been taken, leaving m_pos on the token after
// its last parameter. The parameters must fill the stated length exactly, or the walk over the
// stream would lose its place.
bool CTokenReader::ReadInstruction(std::uint32_t token, Instruction& instruction) {
    const std::size_t at = m_pos - 1;
    const std::uint32_t opcode = token & 0xFFFF;
    const OpInfo* info = FindOp(opcode);
    if (info == nullptr)
        return Fail(at, "unknown opcode " + std::to_string(opcode));
    // Set before any parameter is read, because Next names the instruction in its message.
    m_opName = info->name;
    if (!(m_program.vertex ? info->vertex : info->pixel))
        return Fail(at, std::string(info->name) + " is not a " + (m_program.vertex ? "vertex" : "pixel") +
                            " shader instruction");
    if (token & 0x80000000u)
        return Fail(at, "malformed instruction token " + Hex(token));
    if (token & 0x40000000u)
        return Fail(at, "co-issue exists only in shader model 1");
    const std::size_t length = (token >> 24) & 15;
    // Compared as a remainder, which cannot wrap because m_pos never exceeds m_count here; the sum
    // m_end is computed only once it is known to fit.
    if (length > m_count - m_pos)
        return Fail(at, std::string(info->name) + " is cut short by the end of the buffer");
    m_end = m_pos + length;
    instruction.op = static_cast<Op>(opcode);
    instruction.control = static_cast<int>((token >> 16) & 0xFF);
    instruction.token = at;
    instruction.predicated = (token & 0x10000000u) != 0;

    switch (instruction.op) {
        case Op::kDcl: {
            // A declaration puts a descriptive token ahead of its register. What that token means
            // depends on the register read next: a texture type for a sampler, otherwise a usage
            // and its index.
            std::uint32_t dcl;
            if (!Next(dcl) || !ReadDestination(instruction.destination))
                return false;
            instruction.hasDestination = true;
            const Destination& d = instruction.destination;
            if (d.type == RegType::kSampler) {
                const std::uint32_t type = (dcl >> 27) & 15;
                // 0 stands for an untyped sampler and 2 to 4 for the named types. The value 1 has
                // no TextureType, so it must not reach the cast.
                if (type != 0 && (type < 2 || type > 4))
                    return Fail(at, "unknown sampler texture type " + std::to_string(type));
                instruction.textureType = static_cast<TextureType>(type);
            } else {
                const std::uint32_t usage = dcl & 31;
                if (usage > static_cast<std::uint32_t>(Usage::kSample))
                    return Fail(at, "unknown declaration usage " + std::to_string(usage));
                instruction.usage = static_cast<Usage>(usage);
                instruction.usageIndex = static_cast<int>((dcl >> 16) & 15);
            }
            break;
        }
        case Op::kDef:
        case Op::kDefI:
        case Op::kDefB: {
            if (!ReadDestination(instruction.destination))
                return false;
            instruction.hasDestination = true;
            const RegType want = instruction.op == Op::kDef    ? RegType::kConst
                                 : instruction.op == Op::kDefI ? RegType::kConstInt
                                                               : RegType::kConstBool;
            // The writer files these values by register index alone in a map chosen by opcode, so
            // a def aimed at another register file would define the wrong register.
            if (instruction.destination.type != want || instruction.destination.relative)
                return Fail(at, std::string(info->name) + " defines a register of the wrong kind");
            const std::size_t values = instruction.op == Op::kDefB ? 1 : 4;
            // Exactly four values for def and defi, one for defb. ReadDestination leaves m_pos at
            // or below m_end, so the subtraction cannot wrap, and the loop below can read without
            // Next.
            if (m_end - m_pos != values)
                return Fail(at, std::string(info->name) + " has the wrong number of values");
            // The values are raw data, not parameter tokens: Next would refuse 1.0 (0x3F800000)
            // because its top bit is clear.
            for (std::size_t i = 0; i < values; ++i)
                instruction.values[i] = Token(m_pos++);
            break;
        }
        default: {
            if (info->destination) {
                if (!ReadDestination(instruction.destination))
                    return false;
                instruction.hasDestination = true;
            }
            // The predicate sits between the destination and the sources, so it must be taken out
            // here or it would count as the first source.
            if (instruction.predicated) {
                if (!ReadSource(instruction.predicate))
                    return false;
                if (instruction.predicate.type != RegType::kPredicate ||
                    (instruction.predicate.modifier != SrcMod::kNone &&
                     instruction.predicate.modifier != SrcMod::kNot))
                    return Fail(at, "an instruction's predicate must be p0 or !p0");
            }
            while (m_pos < m_end) {
                // The sources array has four places, so the count is tested before the next one is
                // written.
                if (instruction.sourceCount == 4)
                    return Fail(at, std::string(info->name) + " has too many parameters");
                if (!ReadSource(instruction.sources[instruction.sourceCount++]))
                    return false;
            }
            int counts = info->sourceCounts;
            // The two forms of sincos belong to different models: one source in 3.0, three in 2.x.
            // The table's wider set is narrowed accordingly.
            if (instruction.op == Op::kSinCos)
                counts = m_program.major == 3 ? 1 << 1 : 1 << 3;
            // With mad the set is 1 << 3 = 8; two sources give 8 & 4 = 0 and the message "mad
            // takes 3 source parameters, not 2". The lowest set bit supplies the number in the
            // message.
            if ((counts & (1 << instruction.sourceCount)) == 0)
                return Fail(at, std::string(info->name) + " takes " +
                                    (counts & 1 ? "no" : std::to_string(__builtin_ctz(counts))) +
                                    " source parameters, not " + std::to_string(instruction.sourceCount));
            break;
        }
    }
    // Catches a dcl with surplus tokens; the other cases consume or count everything up to m_end
    // themselves.
    if (m_pos != m_end)
        return Fail(at, std::string(info->name) + " has fewer parameters than its length says");
    return true;
}

// Walks the stream from version token to end token. Anything after the end token is ignored, and a
// stream without one is refused even if all its instructions were sound.
bool CTokenReader::Read() {
    if (m_count == 0)
        return Fail(0, "no version token");
    const std::uint32_t version = Token(0);
    // The high word gives the kind and the low word the model: 0xFFFE0300 is a vertex shader of
    // model 3.0.
    const std::uint32_t kind = version >> 16;
    if (kind != 0xFFFE && kind != 0xFFFF)
        return Fail(0, "no version token");
    m_program.vertex = kind == 0xFFFE;
    m_program.major = static_cast<int>((version >> 8) & 0xFF);
    m_program.minor = static_cast<int>(version & 0xFF);
    const std::string model = std::to_string(m_program.major) + "." + std::to_string(m_program.minor);
    if (m_program.major < 2)
        return Fail(0, "shader model " + model + " is not supported (2.0 and later only)");
    if (!((m_program.major == 2 && m_program.minor <= 1) || (m_program.major == 3 && m_program.minor == 0)))
        return Fail(0, "unknown shader model " + model);
    m_pos = 1;
    while (m_pos < m_count) {
        const std::uint32_t token = Token(m_pos++);
        // Tested before the instruction path, where its low word 0xFFFF would be refused as an
        // unknown opcode.
        if (token == kEndToken)
            return true;
        if ((token & 0xFFFF) == kCommentOpcode) {
            if (token & 0x80000000u)
                return Fail(m_pos - 1, "malformed comment token");
            // Comment lengths are 15 bits wide, unlike the four bits of an instruction: 0x0003FFFE
            // skips three tokens.
            const std::size_t length = (token >> 16) & 0x7FFF;
            if (length > m_count - m_pos)
                return Fail(m_pos - 1, "a comment runs past the end of the buffer");
            m_pos += length;
            continue;
        }
        Instruction instruction;
        if (!ReadInstruction(token, instruction))
            return false;
        m_program.instructions.push_back(instruction);
    }
    return Fail(m_pos, "no end token");
}

}  // namespace

// The names stand in the order of the Usage values, so a new usage needs its name at the same
// position. The writer also builds varying names from them, so they must remain valid in a GLSL
// identifier.
const char* UsageName(Usage usage) {
    static const char* const kNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                         "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                         "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
    const auto i = static_cast<std::size_t>(usage);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "UNKNOWN";
}

bool IsByteCode(const std::uint8_t* code, std::size_t length) {
    if (code == nullptr || length < 4)
        return false;
    // Put together byte by byte, which needs neither alignment nor a byte order. ASCII shader
    // source cannot match, since its bytes are all below 0x80.
    const std::uint32_t kind =
        static_cast<std::uint32_t>(code[2]) | (static_cast<std::uint32_t>(code[3]) << 8);
    return kind == 0xFFFE || kind == 0xFFFF;
}

// The limits per model, where 2.0 has fewer temporaries than 2.x (12 against 32) and no predicate.
// Zero means that the file does not exist, and CheckRegister refuses it by that. The writer sizes
// its GLSL declarations from these numbers too.
int RegisterCount(const Program& p, RegType type) {
    const bool vs = p.vertex;
    const bool v3 = p.major == 3;
    const bool v20 = p.major == 2 && p.minor == 0;
    switch (type) {
        case RegType::kTemp:
            return v20 ? 12 : 32;
        case RegType::kInput:
            return vs ? 16 : v3 ? 10 : 2;
        case RegType::kConst:
            return vs ? 256 : v3 ? 224 : 32;
        // One a0 in a vertex shader, eight t# registers in a 2.x pixel shader, none in 3.0, where
        // pixel inputs are v# only.
        case RegType::kAddr:
            return vs ? 1 : v3 ? 0 : 8;
        case RegType::kRastOut:
            return vs && !v3 ? 3 : 0;
        case RegType::kAttrOut:
            return vs && !v3 ? 2 : 0;
        case RegType::kOutput:
            return vs ? (v3 ? 12 : 8) : 0;
        case RegType::kConstInt:
            return 16;
        case RegType::kColorOut:
            return vs ? 0 : 4;
        case RegType::kDepthOut:
            return vs ? 0 : 1;
        case RegType::kSampler:
            return vs ? (v3 ? 4 : 0) : 16;
        case RegType::kConstBool:
            return 16;
        case RegType::kLoop:
            return 1;
        case RegType::kMisc:
            return !vs && v3 ? 2 : 0;
        case RegType::kLabel:
            return v3 ? 2048 : 16;
        case RegType::kPredicate:
            return v20 ? 0 : 1;
        case RegType::kConst2:
        case RegType::kConst3:
        case RegType::kConst4:
        case RegType::kTempFloat16:
            return 0;
    }
    return 0;
}

// Starts from an empty program and error, so nothing from an earlier call survives. After a
// failure the program may hold the instructions read so far and must not be used.
bool ReadShader(const std::uint8_t* code, std::size_t length, bool vertex, Program& program,
                std::string& error) {
    program = Program{};
    error.clear();
    // A null buffer is treated as an empty one and ends in the reader's "no version token".
    if (code == nullptr)
        length = 0;
    // Only a stream of the opposite kind is caught here; a buffer that is not byte code at all
    // goes on to Read, which gives its own reason.
    if (IsByteCode(code, length) && (code[2] == 0xFE) != vertex) {
        error = std::string("shader byte code, token 0: a ") + (vertex ? "pixel" : "vertex") +
                " shader given to create a " + (vertex ? "vertex" : "pixel") + " shader";
        return false;
    }
    CTokenReader reader(code, length, program, error);
    return reader.Read();
}

}  // namespace platform::gpu::shader
