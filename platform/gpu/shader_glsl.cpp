/*
 * Translates decoded Direct3D 9 shaders into the body of a GLSL shader. TranslateShader reads the
 * byte code into a Program, and a CGlslWriter then goes over it twice: Collect gathers
 * definitions, declarations and the registers written, and Write turns each instruction into lines
 * of text for the main program or the subroutine it belongs to. CheckCalls then rejects recursion,
 * undefined labels and loops nested too deeply, and Assemble puts declarations, functions and the
 * entry point together. The order matters, since the emitting pass relies on what Collect found.
 * The first failure ends the work, with its reason in the error text.
 */
#include "platform/gpu/shader_glsl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/gpu/gl_programs.h"

namespace platform::gpu::shader {
namespace {

// Blocks (loops and ifs together) that one function may have open at a time; the 65th is refused.
constexpr int kMaxNesting = 64;
// Loops inside loops, subroutine calls counted, as deep as the hardware's.
constexpr int kMaxLoopNesting = 4;
// The hardware's loop counter runs at most 255 times.
constexpr int kMaxIterations = 255;

// Helpers every translated body carries: the float rules of Direct3D 9 where
// GLSL leaves a case undefined or answers otherwise.
constexpr const char* kHelpers = R"(float vr_Inf() { return uintBitsToFloat(0x7F800000u); }
float vr_Rcp(float x) { return x == 0.0 ? vr_Inf() : x == 1.0 ? 1.0 : 1.0 / x; }
float vr_Rsq(float x) { float a = abs(x); return a == 0.0 ? vr_Inf() : a == 1.0 ? 1.0 : inversesqrt(a); }
float vr_Log(float x) { float a = abs(x); return a == 0.0 ? -vr_Inf() : log2(a); }
float vr_Pow(float x, float y) {
    float a = abs(x);
    if (y == 0.0) return 1.0;
    if (a == 0.0) return y > 0.0 ? 0.0 : vr_Inf();
    return pow(a, y);
}
vec4 vr_Frc(vec4 x) { return x - floor(x); }
// A zero vector normalises to zero rather than to NaN.
vec4 vr_Nrm(vec4 v) { float d = dot(v.xyz, v.xyz); return d == 0.0 ? vec4(0.0) : v * inversesqrt(d); }
vec4 vr_Lit(vec4 s) {
    vec4 r = vec4(1.0, 0.0, 0.0, 1.0);
    float p = clamp(s.w, -127.99609375, 127.99609375);
    if (s.x > 0.0) {
        r.y = s.x;
        if (s.y > 0.0) r.z = pow(s.y, p);
    }
    return r;
}
vec4 vr_Dz(vec4 v) { return vec4(v.xy / v.z, v.zw); }
vec4 vr_Dw(vec4 v) { return vec4(v.xy / v.w, v.zw); }
vec4 vr_t;
bvec4 vr_tb;
)";

const char kComponents[] = "xyzw";

// Turns a write mask into swizzle letters: 5 (bits 0 and 2) gives "xz". A mask of 0 gives an empty
// text, which is no valid swizzle, so callers leave out the whole statement in that case.
std::string Mask(int mask) {
    std::string text;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            text += kComponents[i];
    return text;
}

// Writes the float with these bits as GLSL source. Nine significant digits are enough to get the
// same float back when the text is parsed.
std::string FloatLiteral(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    // GLSL has no literal for infinity or NaN, so these are rebuilt from their bits: infinity
    // becomes uintBitsToFloat(0x7F800000u).
    if (!std::isfinite(value)) {
        char text[40];
        std::snprintf(text, sizeof text, "uintBitsToFloat(0x%08Xu)", bits);
        return text;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string result = text;
    // "%.9g" prints 1.0 as "1", which GLSL would read as an integer, so it becomes "1.0"; "0.5"
    // and "1e+10" are float literals already.
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

// A declaration of a vertex input, a vertex output (3.0) or a pixel input (3.0).
struct Link {
    Usage usage;
    int usageIndex;
    // The components the declaration covers, bit 0 for x to bit 3 for w. Only these are copied
    // between the register and its attribute or varying, so one register can carry two
    // declarations with different masks.
    int mask;
    int reg;
};

// The device attribute a vertex input of this usage reads (null: none).
const char* AttributeName(Usage usage, int index) {
    // Collect refuses a vertex input for which this answers null, and Assemble relies on that: it
    // appends the result to its text without another test.
    static const char* const kTexCoords[] = {"vr_inTexCoord0", "vr_inTexCoord1", "vr_inTexCoord2",
                                             "vr_inTexCoord3", "vr_inTexCoord4", "vr_inTexCoord5",
                                             "vr_inTexCoord6", "vr_inTexCoord7"};
    if (usage == Usage::kTexCoord)
        return index < 8 ? kTexCoords[index] : nullptr;
    if (usage == Usage::kColor)
        return index == 0 ? "vr_inColor0" : index == 1 ? "vr_inColor1" : nullptr;
    // The remaining usages have one attribute each, so NORMAL1, for example, has nothing to read.
    if (index != 0)
        return nullptr;
    switch (usage) {
        case Usage::kPosition:
        case Usage::kPositionT:
            return "vr_inPosition";
        case Usage::kNormal:
            return "vr_inNormal";
        case Usage::kTangent:
            return "vr_inTangent";
        case Usage::kBinormal:
            return "vr_inBinormal";
        case Usage::kBlendIndices:
            return "vr_inBlendIndices";
        case Usage::kBlendWeight:
            return "vr_inBlendWeight";
        default:
            return nullptr;
    }
}

// The varying between the stages for an output (input) usage: the device's
// colours and texture coordinate sets, so that a pixel shader also works
// behind the fixed-function vertex stage, or one named by usage and index
// that both stages declare.
std::string VaryingName(Usage usage, int index) {
    // TEXCOORD3 gives vr_T3 and COLOR1 gives vr_Color1, while TEXCOORD9 gives vr_x_TEXCOORD9. Both
    // stages get their names from here, which is what makes an output and an input of the same
    // usage and index meet.
    if (usage == Usage::kColor && index < 2)
        return "vr_Color" + std::to_string(index);
    if (usage == Usage::kTexCoord && index < 8)
        return "vr_T" + std::to_string(index);
    return std::string("vr_x_") + UsageName(usage) + std::to_string(index);
}
// Decided from the name itself, so it cannot disagree with VaryingName. Assemble declares these
// varyings; vr_Color# and vr_T# are only used by the text and must be declared where the body is
// joined in.
bool IsExtraVarying(Usage usage, int index) {
    return VaryingName(usage, index).compare(0, 5, "vr_x_") == 0;
}

// What an instruction computes: an ordinary vec4, a value to be rounded into a0, or a bvec4 for
// p0. WriteResult uses it to choose the legal targets, the conversion and the scratch variable.
enum class Kind { kFloat, kAddress, kPredicate };

// Writes one program. The tables and counters below build up during Write and are not reset, so
// each shader needs a new object.
class CGlslWriter {
public:
    CGlslWriter(const Program& program, std::string& error) : m_p(program), m_error(error) {}
    bool Write(std::string& body);

private:
    bool Fail(const Instruction& in, const std::string& reason) {
        m_error = "shader byte code, instruction at token " + std::to_string(in.token) + ": " + reason;
        return false;
    }
    bool Fail(const std::string& reason) {
        m_error = "shader byte code: " + reason;
        return false;
    }
    bool Collect();
    bool Emit(const Instruction& in);
    bool Arithmetic(const Instruction& in);
    bool Texture(const Instruction& in);
    bool FlowControl(const Instruction& in);
    bool CheckCalls();
    std::string Assemble() const;

    // A float register read as a vec4 expression (swizzle and modifier
    // applied); `offset` reads the register that many after (matrix rows).
    bool Value(const Instruction& in, const Source& s, std::string& out, int offset = 0);
    // Scalar operands take the last component of the swizzled source (a
    // replicate swizzle makes them all the same).
    bool Scalar(const Instruction& in, const Source& s, std::string& out) {
        // Value leaves a vec4 expression, so picking .w after its swizzle and modifier gives the
        // scalar: a source r1.z, replicated, becomes "(vr_r1.zzzz).w".
        if (!Value(in, s, out))
            return false;
        out = "(" + out + ").w";
        return true;
    }
    // A predicate or boolean constant read as a bool (its last component).
    bool Condition(const Instruction& in, const Source& s, std::string& out);
    bool Comparison(const Instruction& in, bool vector, const std::string& a, const std::string& b,
                    std::string& out);
    bool WriteResult(const Instruction& in, std::string value, Kind kind, int mask);
    // Appends one indented line to the current function. The extra level accounts for the
    // function's own braces, which Assemble adds around the text.
    void Line(const std::string& text) {
        m_code->append(static_cast<std::size_t>(m_depth + 1) * 4, ' ');
        *m_code += text;
        *m_code += '\n';
    }
    static std::string Address(const Relative& r) {
        return r.type == RegType::kLoop ? std::string("vr_aL")
                                        : std::string("vr_a0.") + kComponents[r.component];
    }
    // Reads a component of a defi constant, 0 if the shader does not define it. The stored bits
    // are taken as signed, so 0xFFFFFFFF is -1 and a loop's step can be negative.
    int ConstInt(int index, int component) const {
        auto found = m_defI.find(index);
        return found == m_defI.end() ? 0 : static_cast<int>(found->second[component]);
    }
    // A missing operand would otherwise be read as a default Source, which is r0, and give
    // plausible but wrong code.
    bool Sources(const Instruction& in, int count) {
        return in.sourceCount >= count ||
               Fail(in, "too few source parameters (" + std::to_string(in.sourceCount) + ")");
    }

    const Program& m_p;
    std::string& m_error;
    // Definitions (def, defi, defb) and declarations.
    std::map<int, std::array<std::uint32_t, 4>> m_defF, m_defI;
    // Reduced to true or false when collected: any value but 0 counts as true.
    std::map<int, bool> m_defB;
    std::vector<Link> m_inputs, m_outputs;
    // Samplers declared by dcl and accepted by Collect; Texture refuses to read from any other.
    std::set<int> m_samplers;
    // A set, because two declarations may share a varying with different masks and it may be
    // declared only once.
    std::set<std::string> m_extraVaryings;
    bool m_vPos = false, m_vFace = false;
    // Indexed by the RegType value, 0 to 19; a new register type above kPredicate would need a
    // larger array.
    std::set<int> m_written[20];  // registers written, by type
    bool m_relativeConst = false, m_relativeInput = false;
    // Functions: -1 the main program, else a label; their code and calls.
    std::map<int, std::string> m_functions;
    // For each function the labels it calls, filled as calls are emitted. CheckCalls needs the
    // complete table, so it runs after the last instruction.
    std::map<int, std::set<int>> m_calls;
    // Loop nesting: the deepest inside each function, and at each call.
    std::map<int, int> m_loopDepth;
    // The key is caller and callee; the value is the greatest number of loops open at any of those
    // calls.
    std::map<std::pair<int, int>, int> m_callDepth;
    int LoopDepth() const {
        // Counts the loops open at this point; if blocks do not add to it.
        return static_cast<int>(std::count_if(m_blocks.begin(), m_blocks.end(), [](const Block& b) {
            return b.op == Op::kRep || b.op == Op::kLoop;
        }));
    }
    int NestedLoops(int function, std::map<int, int>& memo);
    // Points at the text of the function being written, inside m_functions. Entries of a std::map
    // do not move when others are added, so the pointer stays valid as labels appear.
    std::string* m_code = nullptr;
    int m_function = -1;
    // Set by a ret outside all blocks and cleared by the next label; in between, Write refuses any
    // instruction that would produce code.
    bool m_returned = false;
    struct Block {
        Op op;
        bool hasElse;
        // The number in the loop's variable names (vr_n#, vr_aL#), so that endloop restores from
        // the right variable; 0 and unused for an if.
        int loop;
    };
    std::vector<Block> m_blocks;
    int m_depth = 0;
    // Goes up through the whole shader and never restarts, so no two loops share a variable name,
    // even when nested.
    int m_loops = 0;
};

// The first pass, which emits no code. Value has to know whether a constant is defined in the
// shader and which inputs exist before it can write a register's name, so this must finish before
// any instruction is emitted. If a register is defined twice, the last definition holds.
bool CGlslWriter::Collect() {
    for (const Instruction& in : m_p.instructions) {
        const Destination& d = in.destination;
        switch (in.op) {
            case Op::kDef:
                m_defF[d.index] = in.values;
                continue;
            case Op::kDefI:
                m_defI[d.index] = in.values;
                continue;
            case Op::kDefB:
                m_defB[d.index] = in.values[0] != 0;
                continue;
            case Op::kDcl:
                if (d.type == RegType::kSampler) {
                    // Refusing the declaration is enough to keep texture reads out of vertex
                    // shaders, because Texture accepts declared samplers only.
                    if (m_p.vertex)
                        return Fail(in, "vertex shaders cannot sample textures on this device");
                    if (in.textureType != TextureType::k2D)
                        return Fail(in, "s" + std::to_string(d.index) + " is declared as a " +
                                            (in.textureType == TextureType::kCube     ? "cube"
                                             : in.textureType == TextureType::kVolume ? "volume"
                                                                                      : "untyped") +
                                            " sampler; the device has 2D textures only");
                    // The reader lets a pixel shader name s0 to s15; the device's own number of
                    // stages is applied here.
                    if (d.index >= glsl::kSamplers)
                        return Fail(in, "s" + std::to_string(d.index) + " is beyond the device's " +
                                            std::to_string(glsl::kSamplers) + " texture stages");
                    m_samplers.insert(d.index);
                } else if (d.type == RegType::kMisc) {
                    (d.index == 0 ? m_vPos : m_vFace) = true;
                } else if (d.type == RegType::kInput && (m_p.vertex || m_p.major == 3)) {
                    // Checked at the declaration so that the message can name the usage and index
                    // the device lacks.
                    if (m_p.vertex && AttributeName(in.usage, in.usageIndex) == nullptr)
                        return Fail(in, std::string("the device has no vertex attribute for ") +
                                            UsageName(in.usage) + std::to_string(in.usageIndex));
                    if (!m_p.vertex && IsExtraVarying(in.usage, in.usageIndex))
                        m_extraVaryings.insert(VaryingName(in.usage, in.usageIndex));
                    m_inputs.push_back(Link{in.usage, in.usageIndex, d.mask, d.index});
                } else if (d.type == RegType::kOutput && m_p.major == 3) {
                    // These two do not travel to the pixel stage as varyings: the position is the
                    // entry function's return value and the point size goes to gl_PointSize.
                    const bool special =
                        (in.usage == Usage::kPosition || in.usage == Usage::kPSize) && in.usageIndex == 0;
                    if (!special && IsExtraVarying(in.usage, in.usageIndex))
                        m_extraVaryings.insert(VaryingName(in.usage, in.usageIndex));
                    m_outputs.push_back(Link{in.usage, in.usageIndex, d.mask, d.index});
                }
                // Declarations of v# and t# in a 2.x pixel shader match no branch and need no
                // record, since Value reads vr_Color# and vr_T# directly.
                continue;
            default:
                break;
        }
        // Assemble copies out only the 2.x outputs found here and writes gl_FragDepth only if
        // oDepth is among them.
        if (in.hasDestination)
            m_written[static_cast<int>(d.type)].insert(d.index);
        for (int i = 0; i < in.sourceCount; ++i) {
            const Source& s = in.sources[i];
            // Makes Assemble emit vr_cRel, the bounds-checked constant read. The counterpart for
            // inputs, m_relativeInput, is set by Value while emitting, which is still before
            // Assemble runs.
            m_relativeConst |= s.relative && s.type == RegType::kConst;
            if (s.type == RegType::kMisc)
                (s.index == 0 ? m_vPos : m_vFace) = true;
        }
    }
    // A 2.x vertex shader writes fog to oFog (index 1) without a dcl, so its varying has to be
    // added by hand; a 3.0 shader declares it as an output.
    if (m_p.vertex && m_p.major == 2 && m_written[static_cast<int>(RegType::kRastOut)].count(1))
        m_extraVaryings.insert(VaryingName(Usage::kFog, 0));
    return true;
}

// Builds the GLSL text of one source: register name, then swizzle, then modifier. The result is
// always a name, a call or a bracketed expression, so callers can join it with operators without
// adding brackets of their own.
bool CGlslWriter::Value(const Instruction& in, const Source& s, std::string& out, int offset) {
    const int index = s.index + offset;
    // The reader checked the first register only. An m4x4 on c254 in a vertex shader needs c254 to
    // c257; row 2 gives 256, which is not below 256, and is refused. Relative reads are bounded at
    // run time instead.
    if (offset > 0 && !s.relative && index >= RegisterCount(m_p, s.type))
        return Fail(in, "a matrix reads past the end of its register file");
    std::string base;
    switch (s.type) {
        case RegType::kTemp:
            base = "vr_r" + std::to_string(index);
            break;
        case RegType::kInput:
            if (s.relative) {
                // Reads outside the file give 0, as relative constants do.
                m_relativeInput = true;
                base = "vr_vRel(" + std::to_string(index) + " + " + Address(s.address) + ")";
            } else if (m_p.vertex || m_p.major == 3) {
                // A vertex shader may not read an undeclared input. A 3.0 pixel shader may, and
                // gets 0, because PixelMain clears vr_v before it copies the declared inputs.
                const bool declared = std::any_of(m_inputs.begin(), m_inputs.end(),
                                                  [&](const Link& l) { return l.reg == index; });
                if (m_p.vertex && !declared)
                    return Fail(in, "v" + std::to_string(index) + " is read but not declared");
                base = "vr_v[" + std::to_string(index) + "]";
            } else {
                base = "vr_Color" + std::to_string(index);
            }
            break;
        case RegType::kConst:
            if (s.relative) {
                // With a relative index even a constant defined in the shader is found at run
                // time: vr_cRel tests for the defined registers before it reads vr_c.
                base = "vr_cRel(" + std::to_string(index) + " + " + Address(s.address) + ")";
            } else if (m_defF.count(index)) {
                // A def overrides whatever was uploaded to that register, so the read goes to the
                // shader's own copy.
                base = "vr_d" + std::to_string(index);
            } else {
                base = "vr_c[" + std::to_string(index) + "]";
            }
            break;
        case RegType::kAddr:
            if (m_p.vertex)
                return Fail(in, "a0 is read only as a relative address");
            base = "vr_T" + std::to_string(index);
            break;
        case RegType::kMisc:
            base = index == 0 ? "vr_vPos" : "vr_vFace";
            break;
        default:
            return Fail(in, "register type " + std::to_string(static_cast<int>(s.type)) +
                                " cannot be read as a value here");
    }
    // The identity swizzle is left out to keep the text short. Others come before the modifier, so
    // vr_Dz and vr_Dw divide by the component that the swizzle moved into z or w.
    if (s.swizzle != std::array<std::uint8_t, 4>{0, 1, 2, 3}) {
        base += '.';
        for (int i = 0; i < 4; ++i)
            base += kComponents[s.swizzle[i]];
    }
    switch (s.modifier) {
        case SrcMod::kNone:
            out = base;
            break;
        case SrcMod::kNeg:
            out = "(-" + base + ")";
            break;
        case SrcMod::kBias:
            out = "(" + base + " - 0.5)";
            break;
        case SrcMod::kBiasNeg:
            out = "(0.5 - " + base + ")";
            break;
        case SrcMod::kSign:
            out = "(2.0 * " + base + " - 1.0)";
            break;
        case SrcMod::kSignNeg:
            out = "(1.0 - 2.0 * " + base + ")";
            break;
        case SrcMod::kComp:
            out = "(1.0 - " + base + ")";
            break;
        case SrcMod::kX2:
            out = "(2.0 * " + base + ")";
            break;
        case SrcMod::kX2Neg:
            out = "(-2.0 * " + base + ")";
            break;
        case SrcMod::kDz:
            out = "vr_Dz(" + base + ")";
            break;
        case SrcMod::kDw:
            out = "vr_Dw(" + base + ")";
            break;
        case SrcMod::kAbs:
            out = "abs(" + base + ")";
            break;
        case SrcMod::kAbsNeg:
            out = "(-abs(" + base + "))";
            break;
        case SrcMod::kNot:
            // Condition handles not for p0 and b#; negating a float vector this way has no
            // meaning.
            return Fail(in, "the not modifier applies to predicates and booleans only");
    }
    return true;
}

// Gives a bool expression for if, callnz and breakp. A predicate is tested in the shader, while a
// boolean constant is settled here, since its value is already known.
bool CGlslWriter::Condition(const Instruction& in, const Source& s, std::string& out) {
    const bool negate = s.modifier == SrcMod::kNot;
    if (s.modifier != SrcMod::kNone && !negate)
        return Fail(in, "a condition takes no modifier but not");
    if (s.type == RegType::kPredicate) {
        out = std::string(negate ? "!" : "") + "vr_p0." + kComponents[s.swizzle[3]];
        return true;
    }
    if (s.type == RegType::kConstBool) {
        auto found = m_defB.find(s.index);
        // The device has no boolean register file: a b# the shader does not
        // define reads as false.
        const bool value = found != m_defB.end() && found->second;
        // Inequality acts as the negation: an undefined b0 is false, and !b0 gives false != true,
        // so "true".
        out = value != negate ? "true" : "false";
        return true;
    }
    return Fail(in, "a condition must be a boolean constant or p0");
}

// Writes the comparison that the control bits select, as a bracketed scalar test for ifc and
// breakc or as a component-wise bvec4 call for setp. The scalar form brings its own brackets, so
// callers write "if " in front of it without adding any.
bool CGlslWriter::Comparison(const Instruction& in, bool vector, const std::string& a, const std::string& b,
                             std::string& out) {
    static const char* const kScalar[] = {"", ">", "==", ">=", "<", "!=", "<="};
    static const char* const kVector[] = {"",         "greaterThan", "equal",        "greaterThanEqual",
                                          "lessThan", "notEqual",    "lessThanEqual"};
    // Guards the two tables, whose entry 0 is only a filler: the comparisons run from 1 to 6.
    if (in.control < 1 || in.control > 6)
        return Fail(in, "unknown comparison " + std::to_string(in.control));
    out = vector ? std::string(kVector[in.control]) + "(" + a + ", " + b + ")"
                 : "(" + a + " " + kScalar[in.control] + " " + b + ")";
    return true;
}

// Stores a computed expression in the instruction's destination, applying scale, saturation, write
// mask and predicate. `mask` names the components the operation produces; only those that the
// destination also asks for are written.
bool CGlslWriter::WriteResult(const Instruction& in, std::string value, Kind kind, int mask) {
    const Destination& d = in.destination;
    if (!in.hasDestination)
        return Fail(in, "no destination");
    std::string target, guard;
    if (d.relative) {
        // o[aL + n] (3.0): a write outside the output file is dropped.
        if (d.type != RegType::kOutput || m_p.major != 3)
            return Fail(in, "only 3.0 output registers are written relatively");
        // The index is worked out once, in a line of its own, so that the range test and the store
        // below use the same value.
        Line("vr_oi = " + std::to_string(d.index) + " + " + Address(d.address) + ";");
        guard = "if (vr_oi >= 0 && vr_oi < " + std::to_string(RegisterCount(m_p, RegType::kOutput)) + ") ";
    }
    const std::string n = std::to_string(d.index);
    switch (d.type) {
        case RegType::kTemp:
            target = "vr_r" + n;
            break;
        case RegType::kRastOut:
            target = d.index == 0 ? "vr_oPos" : d.index == 1 ? "vr_oFog" : "vr_oPts";
            break;
        case RegType::kAttrOut:
            target = "vr_oD" + n;
            break;
        case RegType::kOutput:
            // The same register type is eight separate oT# variables in 2.x but one array in 3.0,
            // where relative writes need something to index.
            target = m_p.major != 3 ? "vr_oT" + n : d.relative ? "vr_o[vr_oi]" : "vr_o[" + n + "]";
            break;
        case RegType::kColorOut:
            target = "vr_oC" + n;
            break;
        case RegType::kDepthOut:
            target = "vr_oDepth";
            break;
        case RegType::kAddr:
            if (m_p.vertex && kind == Kind::kAddress) {
                target = "vr_a0";
                break;
            }
            return Fail(in, m_p.vertex ? "a0 is written by mova only" : "t# registers are read-only");
        case RegType::kPredicate:
            if (kind == Kind::kPredicate) {
                target = "vr_p0";
                break;
            }
            return Fail(in, "p0 is written by setp only");
        default:
            return Fail(in,
                        "register type " + std::to_string(static_cast<int>(d.type)) + " cannot be written");
    }
    // A float result aimed at a0 or p0 has failed in the switch already, so what is caught here is
    // a mova or setp with some other destination. That is why the message chooses between those
    // two alone.
    if ((kind == Kind::kAddress) != (d.type == RegType::kAddr) ||
        (kind == Kind::kPredicate) != (d.type == RegType::kPredicate))
        return Fail(in, kind == Kind::kAddress ? "mova writes a0 only" : "setp writes p0 only");
    mask &= d.mask;
    // Nothing is left to write, for example when crs (x, y and z) has a destination mask of w
    // only. Going on would emit a target with an empty swizzle.
    if (mask == 0)
        return true;
    if (kind == Kind::kFloat) {
        // The scale comes before the clamp: 0.75 with a shift of 1 is 1.5 and saturates to 1.0.
        // The other order would let 1.5 through.
        if (d.shift != 0) {
            char factor[24];
            std::snprintf(factor, sizeof factor, "%.9g", std::ldexp(1.0, d.shift));
            // Whole factors print without a point ("2"), so ".0" is added to make a float; a shift
            // of -1 gives "0.5" and needs nothing.
            value = "(" + value + ") * " + factor + (std::strchr(factor, '.') ? "" : ".0");
        }
        if (d.saturate)
            value = "clamp(" + value + ", 0.0, 1.0)";
    } else if (kind == Kind::kAddress) {
        // mova rounds to the nearest integer.
        value = "ivec4(floor(" + value + " + vec4(0.5)))";
    }
    const std::string m = Mask(mask);
    // Without a predicate one masked assignment will do. GLSL evaluates the right side first, so a
    // shader that swaps components of one register, as in mov r0.xy, r0.yxzw, works.
    if (!in.predicated) {
        Line(guard + target + "." + m + " = (" + value + ")." + m + ";");
        return true;
    }
    // The predicated form stores one component at a time, so the full result goes to a scratch
    // variable first. Otherwise a later component could read a source register that an earlier one
    // had already changed.
    const char* temp = kind == Kind::kFloat ? "vr_t" : kind == Kind::kAddress ? "vr_ti" : "vr_tb";
    Line(std::string(temp) + " = " + value + ";");
    const bool negate = in.predicate.modifier == SrcMod::kNot;
    // Each component is tested against the predicate component that the predicate's swizzle
    // assigns to it, so some may be written and others left alone.
    for (int c = 0; c < 4; ++c)
        if (mask & (1 << c))
            Line(guard + "if (" + (negate ? "!" : "") + "vr_p0." + kComponents[in.predicate.swizzle[c]] +
                 ") " + target + "." + kComponents[c] + " = " + temp + "." + kComponents[c] + ";");
    return true;
}

// Translates the instructions that compute a value. Each case makes a vec4 expression in v,
// narrows the mask if the operation produces fewer components, and leaves the store to
// WriteResult. A failed operand has set the error already, so the cases just return false.
bool CGlslWriter::Arithmetic(const Instruction& in) {
    std::string s[4];
    auto values = [&](int count) {
        if (!Sources(in, count))
            return false;
        for (int i = 0; i < count; ++i)
            if (!Value(in, in.sources[i], s[i]))
                return false;
        return true;
    };
    auto scalar = [&](int i, std::string& out) {
        return Sources(in, i + 1) && Scalar(in, in.sources[i], out);
    };
    std::string v, a, b;
    int mask = 0xF;
    Kind kind = Kind::kFloat;
    switch (in.op) {
        case Op::kMov:
        case Op::kMova:
            if (!values(1))
                return false;
            v = s[0];
            kind = in.op == Op::kMova ? Kind::kAddress : Kind::kFloat;
            break;
        case Op::kAdd:
        case Op::kSub:
        case Op::kMul:
            if (!values(2))
                return false;
            v = s[0] + (in.op == Op::kAdd ? " + " : in.op == Op::kSub ? " - " : " * ") + s[1];
            break;
        case Op::kMad:
            if (!values(3))
                return false;
            // Multiplication binds tighter than addition in GLSL, and the operands come from Value
            // in closed form, so no brackets are needed.
            v = s[0] + " * " + s[1] + " + " + s[2];
            break;
        case Op::kRcp:
        case Op::kRsq:
        case Op::kExp:
        case Op::kExpP:
        case Op::kLog:
        case Op::kLogP:
            if (!scalar(0, a))
                return false;
            // These work on one number and repeat it in all four components, so any write mask
            // picks up the same result.
            v = std::string("vec4(") +
                (in.op == Op::kRcp                         ? "vr_Rcp("
                 : in.op == Op::kRsq                       ? "vr_Rsq("
                 : in.op == Op::kExp || in.op == Op::kExpP ? "exp2("
                                                           : "vr_Log(") +
                a + "))";
            break;
        case Op::kPow:
            if (!scalar(0, a) || !scalar(1, b))
                return false;
            v = "vec4(vr_Pow(" + a + ", " + b + "))";
            break;
        case Op::kDp3:
        case Op::kDp4:
            if (!values(2))
                return false;
            // dp3 must drop w before the dot product, while dp4 takes the vectors whole.
            v = in.op == Op::kDp3 ? "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))"
                                  : "vec4(dot(" + s[0] + ", " + s[1] + "))";
            break;
        case Op::kDp2Add:
            if (!values(2) || !scalar(2, a))
                return false;
            v = "vec4(dot((" + s[0] + ").xy, (" + s[1] + ").xy) + " + a + ")";
            break;
        case Op::kMin:
        case Op::kMax:
            if (!values(2))
                return false;
            v = std::string(in.op == Op::kMin ? "min(" : "max(") + s[0] + ", " + s[1] + ")";
            break;
        case Op::kSlt:
        case Op::kSge:
            if (!values(2))
                return false;
            // Converting a bvec4 to vec4 gives 1.0 for true and 0.0 for false, which is the result
            // slt and sge return: slt of 1 and 2 is 1.0.
            v = std::string(in.op == Op::kSlt ? "vec4(lessThan(" : "vec4(greaterThanEqual(") + s[0] + ", " +
                s[1] + "))";
            break;
        case Op::kLit:
            if (!values(1))
                return false;
            v = "vr_Lit(" + s[0] + ")";
            break;
        case Op::kDst:
            if (!values(2))
                return false;
            v = "vec4(1.0, (" + s[0] + ").y * (" + s[1] + ").y, (" + s[0] + ").z, (" + s[1] + ").w)";
            break;
        case Op::kLrp:
            if (!values(3))
                return false;
            // Source 0 is the weight of source 1: with 0.25, 8 and 4 the result is 4 + 0.25 * (8 -
            // 4) = 5.
            v = s[2] + " + " + s[0] + " * (" + s[1] + " - " + s[2] + ")";
            break;
        case Op::kFrc:
            if (!values(1))
                return false;
            v = "vr_Frc(" + s[0] + ")";
            break;
        case Op::kM4x4:
        case Op::kM4x3:
        case Op::kM3x4:
        case Op::kM3x3:
        case Op::kM3x2: {
            // Only the vector is read through values; the matrix is read row by row below, because
            // its rows are the consecutive registers that start at source 1.
            if (!values(1) || !Sources(in, 2))
                return false;
            const bool four = in.op == Op::kM4x4 || in.op == Op::kM4x3;
            // The first digit of the name is the vector's size and the second the number of rows:
            // m4x3 takes three dot products of four components, m3x2 two of three.
            const int rows = in.op == Op::kM4x4 || in.op == Op::kM3x4 ? 4 : in.op == Op::kM3x2 ? 2 : 3;
            v = "vec4(";
            for (int row = 0; row < 4; ++row) {
                std::string r;
                if (row < rows) {
                    if (!Value(in, in.sources[1], r, row))
                        return false;
                    v += four ? "dot(" + s[0] + ", " + r + ")" : "dot((" + s[0] + ").xyz, (" + r + ").xyz)";
                } else {
                    // Pads the vec4 constructor to four arguments; the mask below keeps the
                    // padding out of the destination.
                    v += "0.0";
                }
                v += row < 3 ? ", " : ")";
            }
            // One bit per row: three rows give (1 << 3) - 1 = 7, that is x, y and z.
            mask = (1 << rows) - 1;
            break;
        }
        case Op::kCrs:
            if (!values(2))
                return false;
            v = "vec4(cross((" + s[0] + ").xyz, (" + s[1] + ").xyz), 0.0)";
            // A cross product has no w, so the destination's w keeps its old value even if its
            // mask includes it.
            mask = 7;
            break;
        case Op::kSgn:
            if (!values(1))
                return false;
            // The reader also accepts a form with three sources; the other two are not read here.
            v = "sign(" + s[0] + ")";
            break;
        case Op::kAbs:
            if (!values(1))
                return false;
            v = "abs(" + s[0] + ")";
            break;
        case Op::kNrm:
            if (!values(1))
                return false;
            v = "vr_Nrm(" + s[0] + ")";
            break;
        case Op::kSinCos:
            // The 2.0 form's two constant operands hold the series of a
            // low-precision approximation; GLSL's sin and cos serve.
            if (!scalar(0, a))
                return false;
            v = "vec4(cos(" + a + "), sin(" + a + "), 0.0, 0.0)";
            // The cosine goes to x and the sine to y; z and w of the destination are left alone.
            mask = 3;
            break;
        case Op::kCmp:
            if (!values(3))
                return false;
            // mix with a bvec4 takes its second argument where the condition is true. Source 2
            // therefore comes first, and source 1 is chosen where source 0 is at least 0.
            v = "mix(" + s[2] + ", " + s[1] + ", greaterThanEqual(" + s[0] + ", vec4(0.0)))";
            break;
        case Op::kDsx:
            if (!values(1))
                return false;
            v = "dFdx(" + s[0] + ")";
            break;
        case Op::kDsy:
            // Down the rows, whichever way the target stores them.
            if (!values(1))
                return false;
            v = "(dFdy(" + s[0] + ") * vr_fragRow.y)";
            break;
        case Op::kSetP:
            if (!values(2) || !Comparison(in, true, s[0], s[1], v))
                return false;
            kind = Kind::kPredicate;
            break;
        default:
            return Fail(in, "unexpected opcode " + std::to_string(static_cast<int>(in.op)));
    }
    return WriteResult(in, v, kind, mask);
}

// Translates texkill and the texture reads. The reads share their checks and their final store and
// differ only in the GLSL function and in how the coordinate's w is used.
bool CGlslWriter::Texture(const Instruction& in) {
    if (in.op == Op::kTexKill) {
        // texkill only reads, but the byte code keeps its register in the destination slot, so the
        // register and the components to test come from there.
        const Destination& d = in.destination;
        std::string reg;
        if (d.type == RegType::kTemp)
            reg = "vr_r" + std::to_string(d.index);
        else if (d.type == RegType::kAddr && !m_p.vertex)
            reg = "vr_T" + std::to_string(d.index);
        else
            return Fail(in, "texkill takes a temporary or texture coordinate register");
        // The first three components (u, v, w of a coordinate) are tested,
        // those the write mask names.
        std::string test;
        for (int c = 0; c < 3; ++c) {
            if (!(d.mask & (1 << c)))
                continue;
            std::string term = reg + "." + kComponents[c] + " < 0.0";
            // A predicated texkill lets each component count only where its predicate component
            // allows: "(vr_p0.x && vr_r0.x < 0.0)".
            if (in.predicated)
                term = std::string("(") + (in.predicate.modifier == SrcMod::kNot ? "!" : "") + "vr_p0." +
                       kComponents[in.predicate.swizzle[c]] + " && " + term + ")";
            test += (test.empty() ? "" : " || ") + term;
        }
        // A mask with none of x, y and z tests nothing, so no line is written and the pixel is
        // kept.
        if (!test.empty())
            Line("if (" + test + ") discard;");
        return true;
    }
    // texldd has two gradient sources after the coordinate and the sampler; the other reads have
    // just those two.
    if (!Sources(in, in.op == Op::kTexLdd ? 4 : 2))
        return false;
    const Source& sampler = in.sources[1];
    if (sampler.type != RegType::kSampler || sampler.modifier != SrcMod::kNone)
        return Fail(in, "the second parameter of a texture read must be a sampler");
    if (!m_samplers.count(sampler.index))
        return Fail(in, "s" + std::to_string(sampler.index) + " is sampled but not declared");
    const std::string s = "vr_s" + std::to_string(sampler.index);
    std::string c, v;
    if (!Value(in, in.sources[0], c))
        return false;
    if (in.op == Op::kTex) {
        // The control bits pick the form: 0 is a plain read, kTexProject divides the coordinate by
        // w first, and kTexBias adds w to the mip level chosen.
        if (in.control == 0)
            v = "texture(" + s + ", (" + c + ").xy)";
        else if (in.control == kTexProject)
            v = "textureProj(" + s + ", " + c + ")";
        else if (in.control == kTexBias)
            v = "texture(" + s + ", (" + c + ").xy, (" + c + ").w)";
        else
            return Fail(in, "unknown texld variant " + std::to_string(in.control));
    } else if (in.op == Op::kTexLdl) {
        // Here w is the mip level itself, not an offset to it.
        v = "textureLod(" + s + ", (" + c + ").xy, (" + c + ").w)";
    } else {
        std::string dx, dy;
        if (!Value(in, in.sources[2], dx) || !Value(in, in.sources[3], dy))
            return false;
        v = "textureGrad(" + s + ", (" + c + ").xy, (" + dx + ").xy, (" + dy + ").xy)";
    }
    // A swizzle on the sampler rearranges the colour read from the texture, not the coordinate.
    if (sampler.swizzle != std::array<std::uint8_t, 4>{0, 1, 2, 3}) {
        v = "(" + v + ").";
        for (int i = 0; i < 4; ++i)
            v += kComponents[sampler.swizzle[i]];
    }
    return WriteResult(in, v, Kind::kFloat, 0xF);
}

// Translates loops, conditions, breaks and calls. m_blocks mirrors the braces open in the emitted
// text, which is how a mismatched end is noticed; the same walk records the loop depths and calls
// that CheckCalls needs later.
bool CGlslWriter::FlowControl(const Instruction& in) {
    if (in.predicated)
        return Fail(in, "flow control cannot be predicated");
    // Called after the block's opening line has been written, so that only the lines inside are
    // indented further.
    auto open = [&](Op op, int loop) {
        if (m_blocks.size() >= static_cast<std::size_t>(kMaxNesting))
            return Fail(in, "flow control nested too deeply");
        m_blocks.push_back(Block{op, false, loop});
        ++m_depth;
        return true;
    };
    // Called before the closing brace is written, so that it lines up with the opening line. A
    // block of another kind on top means that the blocks overlap.
    auto close = [&](Op op, const char* name) {
        if (m_blocks.empty() || m_blocks.back().op != op)
            return Fail(in, std::string(name) + " without its opening instruction");
        m_blocks.pop_back();
        --m_depth;
        return true;
    };
    // Looks through all open blocks, because a break usually stands in an if inside the loop.
    auto insideLoop = [&] {
        return std::any_of(m_blocks.begin(), m_blocks.end(),
                           [](const Block& b) { return b.op == Op::kRep || b.op == Op::kLoop; });
    };
    std::string a, b, cond;
    switch (in.op) {
        case Op::kRep:
        case Op::kLoop: {
            // rep has the counter as its only source, while loop names aL first and the counter
            // second.
            const Source& counter = in.sources[in.op == Op::kRep ? 0 : 1];
            if (!Sources(in, in.op == Op::kRep ? 1 : 2))
                return false;
            if (counter.type != RegType::kConstInt)
                return Fail(in, "a loop counts with an integer constant");
            if (in.op == Op::kLoop && in.sources[0].type != RegType::kLoop)
                return Fail(in, "loop runs aL");
            // The device has no integer register file: an i# the shader does
            // not define reads as 0 (no iteration). The hardware's counter
            // stops at 255.
            const int count = std::clamp(ConstInt(counter.index, 0), 0, kMaxIterations);
            // With defi i0, 300, 2, 3, 0 a loop runs 255 times (300 clamped) and aL goes 2, 5, 8
            // and so on; rep uses the first value alone.
            const std::string k = std::to_string(m_loops++);
            const std::string n = "vr_n" + k;
            if (in.op == Op::kRep) {
                Line("for (int " + n + " = 0; " + n + " < " + std::to_string(count) + "; ++" + n + ") {");
            } else {
                // Saves the surrounding loop's aL in a variable of its own, because an inner loop
                // uses the same vr_aL. endloop puts it back.
                Line("int vr_aL" + k + " = vr_aL;");
                Line("vr_aL = " + std::to_string(ConstInt(counter.index, 1)) + ";");
                Line("for (int " + n + " = 0; " + n + " < " + std::to_string(count) + "; ++" + n +
                     ", vr_aL += " + std::to_string(ConstInt(counter.index, 2)) + ") {");
            }
            if (!open(in.op, m_loops - 1))
                return false;
            // Taken after the block is opened, so the loop counts itself: a single loop in the
            // main program gives 1.
            m_loopDepth[m_function] = std::max(m_loopDepth[m_function], LoopDepth());
            return true;
        }
        case Op::kEndRep:
            if (!close(Op::kRep, "endrep"))
                return false;
            Line("}");
            return true;
        case Op::kEndLoop: {
            // Read before close removes the block. With no open block the 0 is never used, since
            // close then fails.
            const int loop = m_blocks.empty() ? 0 : m_blocks.back().loop;
            if (!close(Op::kLoop, "endloop"))
                return false;
            Line("}");
            // Stands after the loop's closing brace, so leaving by break restores aL as well.
            Line("vr_aL = vr_aL" + std::to_string(loop) + ";");
            return true;
        }
        case Op::kIf:
            if (!Sources(in, 1) || !Condition(in, in.sources[0], cond))
                return false;
            Line("if (" + cond + ") {");
            return open(Op::kIf, 0);
        case Op::kIfC:
            if (!Scalar(in, in.sources[0], a) || !Scalar(in, in.sources[1], b) ||
                !Comparison(in, false, a, b, cond))
                return false;
            // Comparison has already put the brackets around the condition. The block is opened as
            // kIf, so the same endif closes an if and an ifc.
            Line("if " + cond + " {");
            return open(Op::kIf, 0);
        case Op::kElse:
            // hasElse allows one else per if; a second would produce GLSL that does not compile.
            if (m_blocks.empty() || m_blocks.back().op != Op::kIf || m_blocks.back().hasElse)
                return Fail(in, "else without its if");
            m_blocks.back().hasElse = true;
            // Steps out for the one line so that "} else {" lines up with its if.
            --m_depth;
            Line("} else {");
            ++m_depth;
            return true;
        case Op::kEndIf:
            if (!close(Op::kIf, "endif"))
                return false;
            Line("}");
            return true;
        case Op::kBreak:
        case Op::kBreakC:
        case Op::kBreakP:
            if (!insideLoop())
                return Fail(in, "break outside a loop");
            if (in.op == Op::kBreak) {
                Line("break;");
            } else if (in.op == Op::kBreakP) {
                if (!Sources(in, 1) || !Condition(in, in.sources[0], cond))
                    return false;
                Line("if (" + cond + ") break;");
            } else {
                if (!Scalar(in, in.sources[0], a) || !Scalar(in, in.sources[1], b) ||
                    !Comparison(in, false, a, b, cond))
                    return false;
                Line("if " + cond + " break;");
            }
            return true;
        case Op::kCall:
        case Op::kCallNz: {
            if (!Sources(in, in.op == Op::kCall ? 1 : 2))
                return false;
            if (in.sources[0].type != RegType::kLabel)
                return Fail(in, "call needs a label");
            const int label = in.sources[0].index;
            // The label may be defined further on: Assemble writes prototypes for all subroutines,
            // and CheckCalls makes sure that the label exists.
            std::string call = "vr_L" + std::to_string(label) + "();";
            if (in.op == Op::kCallNz) {
                if (!Condition(in, in.sources[1], cond))
                    return false;
                call = "if (" + cond + ") " + call;
            }
            m_calls[m_function].insert(label);
            // One pair of functions may have several calls; the deepest is kept, since it decides
            // the nesting limit.
            int& depth = m_callDepth[{m_function, label}];
            depth = std::max(depth, LoopDepth());
            Line(call);
            return true;
        }
        case Op::kRet:
            // At the top level ret ends the function, so it needs no text, and Write refuses what
            // follows until a label. Inside a block it is a real return. It leaves vr_Main only,
            // so the entry function still copies the outputs.
            if (m_blocks.empty())
                m_returned = true;
            else
                Line("return;");
            return true;
        default:
            return Fail(in, "unexpected opcode " + std::to_string(static_cast<int>(in.op)));
    }
}

// Sorts an instruction by group. Write has dealt with nop, label, the definitions and the
// declarations before this is called, so arithmetic can be the default.
bool CGlslWriter::Emit(const Instruction& in) {
    switch (in.op) {
        case Op::kRep:
        case Op::kEndRep:
        case Op::kLoop:
        case Op::kEndLoop:
        case Op::kIf:
        case Op::kIfC:
        case Op::kElse:
        case Op::kEndIf:
        case Op::kBreak:
        case Op::kBreakC:
        case Op::kBreakP:
        case Op::kCall:
        case Op::kCallNz:
        case Op::kRet:
            return FlowControl(in);
        case Op::kTexKill:
        case Op::kTex:
        case Op::kTexLdl:
        case Op::kTexLdd:
            return Texture(in);
        default:
            return Arithmetic(in);
    }
}

// Subroutines may not call themselves, directly or not (GLSL has no
// recursion), and every label called must exist.
bool CGlslWriter::CheckCalls() {
    std::map<int, int> state;  // 1 on the path, 2 done
    // A depth-first walk with its own stack: each entry is a function and the next of its calls to
    // follow. A function is still on the path while its state is 1, so meeting it again is a
    // cycle, as when l1 calls l2 and l2 calls l1.
    std::vector<std::pair<int, std::set<int>::const_iterator>> stack;
    for (const auto& [start, unused] : m_functions) {
        (void)unused;
        if (state[start] != 0)
            continue;
        state[start] = 1;
        stack.emplace_back(start, m_calls[start].cbegin());
        while (!stack.empty()) {
            // These refer into the stack and become invalid when an entry is added, so the
            // iterator is advanced before the callee is pushed and neither is used afterwards.
            auto& [function, next] = stack.back();
            if (next == m_calls[function].cend()) {
                state[function] = 2;
                stack.pop_back();
                continue;
            }
            const int callee = *next++;
            if (!m_functions.count(callee))
                return Fail("l" + std::to_string(callee) + " is called but never defined");
            if (state[callee] == 1)
                return Fail("l" + std::to_string(callee) + " is called recursively");
            // A callee in state 2 has been walked already and is passed over, so two functions may
            // share a subroutine without being taken for a cycle.
            if (state[callee] == 0) {
                state[callee] = 1;
                stack.emplace_back(callee, m_calls[callee].cbegin());
            }
        }
    }
    // Every loop runs at most 255 times, but loops inside loops multiply.
    std::map<int, int> memo;
    // Measured from the main program, so subroutines that it does not reach do not count. It must
    // follow the walk above, because NestedLoops would not end on a cyclic call graph.
    if (NestedLoops(-1, memo) > kMaxLoopNesting)
        return Fail("loops nested more than " + std::to_string(kMaxLoopNesting) +
                    " deep (subroutine calls counted)");
    return true;
}

// The deepest loop nesting a function reaches, its calls followed (the call
// graph has no cycle by now).
int CGlslWriter::NestedLoops(int function, std::map<int, int>& memo) {
    // Results are remembered because subroutines can share callees; without that, chains of shared
    // calls would be counted again along every path.
    auto found = memo.find(function);
    if (found != memo.end())
        return found->second;
    // The larger of the function's own nesting and, for each call, the loops around it plus the
    // callee's depth. A call under two loops to a subroutine with three gives 5, which is over the
    // limit of 4.
    int deepest = m_loopDepth[function];
    for (int callee : m_calls[function])
        deepest = std::max(deepest, m_callDepth[{function, callee}] + NestedLoops(callee, memo));
    memo[function] = deepest;
    return deepest;
}

// Joins the parts into the final text. GLSL needs names declared before use, which fixes the
// order: helpers, varyings, registers, constants, prototypes, functions, and last the entry that
// calls vr_Main. The text also uses names it does not declare, such as vr_c, vr_s# and the
// attributes, so it has to be joined to declarations of those.
std::string CGlslWriter::Assemble() const {
    const bool vs = m_p.vertex;
    const bool v3 = m_p.major == 3;
    std::string t;
    t.reserve(4096 + m_functions.size() * 256);
    t += "// Translated from shader model " + std::to_string(m_p.major) + "." + std::to_string(m_p.minor) +
         (vs ? " vertex" : " pixel") + " shader byte code.\n";
    t += kHelpers;
    // The same names are written by the vertex stage and read by the pixel stage, so only the
    // direction differs.
    for (const std::string& name : m_extraVaryings)
        t += (vs ? "out vec4 " : "in vec4 ") + name + ";\n";
    auto registers = [&](const char* prefix, int count) {
        for (int i = 0; i < count; ++i)
            t += std::string("vec4 ") + prefix + std::to_string(i) + " = vec4(0.0);\n";
    };
    // All temporaries of the model are declared and start at 0, so a register read before it is
    // written has a defined value.
    registers("vr_r", RegisterCount(m_p, RegType::kTemp));
    const std::string inputs = std::to_string(RegisterCount(m_p, RegType::kInput));
    // A 2.x pixel shader has no input array, as its v# are read from vr_Color#.
    if (vs || v3)
        t += "vec4 vr_v[" + inputs + "];\n";
    if (m_relativeInput)
        t += "vec4 vr_vRel(int i) { return i >= 0 && i < " + inputs + " ? vr_v[i] : vec4(0.0); }\n";
    if (vs) {
        if (v3) {
            // vr_oi holds the index of a relative output write, which WriteResult computes and
            // tests.
            t += "vec4 vr_o[" + std::to_string(RegisterCount(m_p, RegType::kOutput)) + "];\nint vr_oi;\n";
        } else {
            t += "vec4 vr_oPos = vec4(0.0);\nvec4 vr_oFog = vec4(0.0);\nvec4 vr_oPts = vec4(0.0);\n";
            registers("vr_oD", 2);
            registers("vr_oT", 8);
        }
        t += "ivec4 vr_a0 = ivec4(0);\nivec4 vr_ti;\n";
    } else {
        // All four colour outputs are declared so that writes to oC1 to oC3 still compile, though
        // only oC0 is returned.
        registers("vr_oC", 4);
        t += "vec4 vr_oDepth = vec4(0.0);\nvec4 vr_vPos = vec4(0.0);\nvec4 vr_vFace = vec4(0.0);\n";
    }
    t += "int vr_aL = 0;\nbvec4 vr_p0 = bvec4(false);\n";
    // def constants replace the register file's values for this shader.
    for (const auto& [index, values] : m_defF)
        t += "vec4 vr_d" + std::to_string(index) + ";\n";
    // Both entry functions call this first, so the defined constants have their values before any
    // translated instruction runs.
    t += "void vr_Init() {\n";
    for (const auto& [index, values] : m_defF)
        t += "    vr_d" + std::to_string(index) + " = vec4(" + FloatLiteral(values[0]) + ", " +
             FloatLiteral(values[1]) + ", " + FloatLiteral(values[2]) + ", " + FloatLiteral(values[3]) +
             ");\n";
    t += "}\n";
    if (m_relativeConst) {
        // Out-of-range reads give 0, as the hardware's do.
        t += "vec4 vr_cRel(int i) {\n    if (i < 0 || i >= " +
             std::to_string(RegisterCount(m_p, RegType::kConst)) + ") return vec4(0.0);\n";
        // The defined constants are tested before the uploaded registers, so that a relative read
        // sees the same value as a direct one.
        for (const auto& [index, values] : m_defF)
            t += "    if (i == " + std::to_string(index) + ") return vr_d" + std::to_string(index) + ";\n";
        t += "    return vr_c[i];\n}\n";
    }
    // Prototypes let a function call one whose body comes later; the bodies are written in label
    // order, not in call order.
    for (const auto& [label, code] : m_functions)
        if (label >= 0)
            t += "void vr_L" + std::to_string(label) + "();\n";
    for (const auto& [label, code] : m_functions)
        t +=
            (label < 0 ? std::string("void vr_Main() {\n") : "void vr_L" + std::to_string(label) + "() {\n") +
            code + "}\n";

    auto written = [&](RegType type, int index) {
        return m_written[static_cast<int>(type)].count(index) != 0;
    };
    if (vs) {
        t += "vec4 VertexMain() {\n    vr_Init();\n";
        // Components that no declaration covers therefore read as 0 instead of an undefined value.
        t += "    for (int i = 0; i < " + inputs + "; ++i) vr_v[i] = vec4(0.0);\n";
        if (v3)
            t += "    for (int i = 0; i < " + std::to_string(RegisterCount(m_p, RegType::kOutput)) +
                 "; ++i) vr_o[i] = vec4(0.0);\n";
        for (const Link& l : m_inputs)
            if (l.mask != 0)
                t += "    vr_v[" + std::to_string(l.reg) + "]." + Mask(l.mask) + " = " +
                     AttributeName(l.usage, l.usageIndex) + "." + Mask(l.mask) + ";\n";
        // Cleared before the program runs, so components that the shader declares or writes only
        // in part still reach the pixel stage as 0.
        for (const std::string& name : m_extraVaryings)
            t += "    " + name + " = vec4(0.0);\n";
        t += "    vr_Main();\n";
        // The position returned if a 3.0 shader declares no POSITION0 output.
        std::string position = "vec4(0.0)";
        if (v3) {
            // Two outputs may share a register: with o1.xy as TEXCOORD0 and o1.zw as TEXCOORD1,
            // vr_T0.xy takes vr_o[1].xy and vr_T1.zw takes vr_o[1].zw. Components keep their
            // places and are not moved down to x and y.
            for (const Link& l : m_outputs) {
                const std::string reg = "vr_o[" + std::to_string(l.reg) + "]";
                if (l.usage == Usage::kPosition && l.usageIndex == 0)
                    position = reg;
                else if (l.usage == Usage::kPSize && l.usageIndex == 0)
                    t += "    gl_PointSize = " + reg + ".x;\n";
                else if (l.mask != 0)
                    t += "    " + VaryingName(l.usage, l.usageIndex) + "." + Mask(l.mask) + " = " + reg +
                         "." + Mask(l.mask) + ";\n";
            }
        } else {
            position = "vr_oPos";
            // Colour outputs are clamped to 0..1 on the way out.
            for (int i = 0; i < 2; ++i)
                if (written(RegType::kAttrOut, i))
                    t += "    vr_Color" + std::to_string(i) + " = clamp(vr_oD" + std::to_string(i) +
                         ", 0.0, 1.0);\n";
            // Only the sets the shader writes are copied; a write anywhere in the program counts,
            // even one inside a branch.
            for (int i = 0; i < 8; ++i)
                if (written(RegType::kOutput, i))
                    t += "    vr_T" + std::to_string(i) + " = vr_oT" + std::to_string(i) + ";\n";
            // The device has no fixed-function fog: the value reaches its
            // varying, which no pixel stage of ours reads.
            if (written(RegType::kRastOut, 1))
                t += "    " + VaryingName(Usage::kFog, 0) + " = vr_oFog;\n";
            if (written(RegType::kRastOut, 2))
                t += "    gl_PointSize = vr_oPts.x;\n";
        }
        t += "    return " + position + ";\n}\n";
    } else {
        // Mirrors VertexMain: constants, inputs, the translated program, then the outputs, with
        // the colour as the return value.
        t += "vec4 PixelMain() {\n    vr_Init();\n";
        if (v3)
            t += "    for (int i = 0; i < " + inputs + "; ++i) vr_v[i] = vec4(0.0);\n";
        for (const Link& l : m_inputs)
            if (l.mask != 0)
                t += "    vr_v[" + std::to_string(l.reg) + "]." + Mask(l.mask) + " = " +
                     VaryingName(l.usage, l.usageIndex) + "." + Mask(l.mask) + ";\n";
        // vPos: the pixel's position with centres on integers, rows from the
        // top. vFace: positive for front faces (clockwise on screen).
        if (m_vPos)
            t += "    vr_vPos = vec4(vr_FragCoord().xy - 0.5, 0.0, 0.0);\n";
        // Filled only if the shader declares or reads the register; otherwise it stays at its
        // initial 0.
        if (m_vFace)
            t += "    vr_vFace = vec4(gl_FrontFacing ? 1.0 : -1.0);\n";
        const bool depth = written(RegType::kDepthOut, 0);
        // Starts from the pixel's own depth, so a shader that writes oDepth only in some branches
        // leaves the depth unchanged in the others.
        if (depth)
            t += "    vr_oDepth = vec4(gl_FragCoord.z);\n";
        t += "    vr_Main();\n";
        // Written only for shaders that set oDepth, because any write to gl_FragDepth generally
        // costs the GPU its early depth test.
        if (depth)
            t += "    gl_FragDepth = clamp(vr_oDepth.x, 0.0, 1.0);\n";
        // One colour target: oC1 to oC3 go nowhere.
        t += "    return vr_oC0;\n}\n";
    }
    return t;
}

// Runs the passes in order and sets the body only once all of them have succeeded. Code goes to
// the main program until the first label, and from then on to the subroutine that the latest label
// opened.
bool CGlslWriter::Write(std::string& body) {
    if (!Collect())
        return false;
    // Creates the main function's entry even for a program without instructions, since the entry
    // function always calls vr_Main. As -1 sorts before the labels, its body also comes first.
    m_code = &m_functions[-1];
    m_function = -1;
    for (const Instruction& in : m_p.instructions) {
        switch (in.op) {
            case Op::kNop:
            case Op::kDcl:
            case Op::kDef:
            case Op::kDefI:
            case Op::kDefB:
                continue;
            case Op::kLabel: {
                // A block open at a label would have its end in another function, so its braces
                // could not match.
                if (!m_blocks.empty())
                    return Fail(in, "a label inside a flow-control block");
                if (in.sourceCount < 1 || in.sources[0].type != RegType::kLabel)
                    return Fail(in, "label needs a label register");
                const int label = in.sources[0].index;
                if (m_functions.count(label))
                    return Fail(in, "l" + std::to_string(label) + " is defined twice");
                // Points the writer at the new function. m_loops is deliberately not reset with
                // the rest, as loop names are unique across the shader.
                m_function = label;
                m_code = &m_functions[label];
                m_returned = false;
                m_depth = 0;
                continue;
            }
            default:
                break;
        }
        // Also applies after a subroutine's closing ret: only another label, or instructions that
        // produce no code, may come next.
        if (m_returned)
            return Fail(in, "an instruction after ret outside a subroutine");
        if (!Emit(in))
            return false;
    }
    // Checked after the last instruction, because only then is it certain that no matching end
    // will follow.
    if (!m_blocks.empty())
        return Fail("a flow-control block is not closed");
    if (!CheckCalls())
        return false;
    body = Assemble();
    return true;
}

}  // namespace

// Clears both texts first, so after a failure the body is empty and the error holds only this
// call's reason.
bool WriteGlsl(const Program& program, std::string& body, std::string& error) {
    error.clear();
    body.clear();
    CGlslWriter writer(program, error);
    return writer.Write(body);
}

// Reading and writing are joined by a short circuit: if the byte code is refused, the writer does
// not run and the reader's reason stays in the error text. The body is cleared here because
// WriteGlsl may not be reached.
bool TranslateShader(const std::uint8_t* code, std::size_t length, bool vertex, std::string& body,
                     std::string& error) {
    Program program;
    body.clear();
    return ReadShader(code, length, vertex, program, error) && WriteGlsl(program, body, error);
}

}  // namespace platform::gpu::shader
