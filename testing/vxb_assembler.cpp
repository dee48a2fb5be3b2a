/*
 * Turns assembly text into a script image in two passes. Run splits the source into lines and
 * tokens and hands each statement to Directive or Instruction, which append records to the image
 * and bytes to a code buffer; names used as operands leave zero placeholders and a note of where
 * they stand. Finish then resolves those notes, when definitions further down are known too, and
 * copies the code into the image. The first error stops the work and is kept with its line number.
 * AssembleFile wraps this with reading the source and saving the result.
 */
#include "testing/vxb_assembler.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/text/sjis.h"
#include "script_vm/script/opcode_table.h"

namespace testsupport {

namespace {

// The quoted flag has to travel with the text, as it is what tells the string "5" from the number
// 5 once the quotes are gone.
struct Token {
    std::string text;  // UTF-8; the text of a quoted token without its quotes
    bool quoted = false;
};

// Splits one line at blanks and commas, which count the same, and drops what follows a semicolon
// outside quotes. A quote opens a string only at the start of a token; inside a bare word it is an
// ordinary character. An empty pair of quotes still yields a token, so it counts as an operand.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';')
            break;
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash followed by something other than n, t or 0 gives that character
                // itself, which is how a quote or a backslash gets into a string. A semicolon or
                // comma needs no escape here.
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
                }
                token.text.push_back(d);
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != ';' &&
                   line[i] != '\r') {
                token.text.push_back(line[i++]);
            }
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// Text is converted on its way into the image, while the lookup maps keep the UTF-8 spelling as
// their key. Names are therefore matched as they were written in the source.
std::string Sjis(const std::string& utf8) {
    return platform::text::Utf8ToSjis(utf8);
}

// Reads a whole token as a decimal or 0x number with an optional sign, and leaves value alone on
// failure so that callers can try another reading. Unsigned 32-bit values are accepted and keep
// their bits: 0xFFFFFFFF becomes -1.
bool ParseInt(const std::string& text, std::int32_t& value) {
    if (text.empty())
        return false;
    std::size_t pos = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
    }
    int base = 10;
    if (text.size() > pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos >= text.size())
        return false;
    std::int64_t result = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        result = result * base + digit;
        // Checking after each digit keeps the 64-bit total far from overflow however long the
        // token is.
        if (result > 0xFFFFFFFFLL)
            return false;
    }
    if (negative)
        result = -result;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
}

// Stores the bit pattern of the float, not a rounded integer, because operands are plain 32-bit
// cells. A point or a trailing f is required, so 1.5 and 2f are floats while 2 stays an integer;
// 0x1f does not count as having the suffix.
bool ParseFloat(const std::string& text, std::int32_t& bits) {
    if (text.empty())
        return false;
    const bool hasPoint = text.find('.') != std::string::npos;
    const bool hasSuffix = text.back() == 'f' && text.size() > 1 && text.find("0x") == std::string::npos;
    if (!hasPoint && !hasSuffix)
        return false;
    // strtof also accepts words such as inf, which even ends in f. Insisting on a sign, point or
    // digit first leaves such a word free to be a label.
    const char first = text[0];
    if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9')))
        return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    if (*end == 'f')
        ++end;
    if (*end != '\0')
        return false;
    std::memcpy(&bits, &value, 4);
    return true;
}

// A parsed type. The struct is kept by name because it may be defined further down the source.
struct TypeRef {
    std::int32_t type = 0;
    std::string structName;  // UTF-8; empty without a struct
    std::int32_t rank = 0;
};

// Reads [ref:][array@]base[/rank], with the prefixes in that order, or #number[/rank] to give a
// type code directly. For example, ref:array@int/2 gives type 22 with rank 2, and array@int gives
// type 14 with rank 1, the default for arrays. Since out is reset first, it holds nothing useful
// after a failure.
bool ParseType(std::string text, TypeRef& out) {
    out = TypeRef{};
    const std::size_t slash = text.rfind('/');
    std::int32_t rank = -1;
    if (slash != std::string::npos) {
        if (!ParseInt(text.substr(slash + 1), rank))
            return false;
        text = text.substr(0, slash);
    }
    if (!text.empty() && text[0] == '#') {
        if (!ParseInt(text.substr(1), out.type))
            return false;
        out.rank = rank < 0 ? 0 : rank;
        return true;
    }
    bool reference = false;
    if (text.rfind("ref:", 0) == 0) {
        reference = true;
        text = text.substr(4);
    }
    bool array = false;
    if (text.rfind("array@", 0) == 0) {
        array = true;
        text = text.substr(6);
    }
    std::int32_t base = -1;
    if (text.rfind("struct:", 0) == 0) {
        out.structName = text.substr(7);
        if (out.structName.empty())
            return false;
        base = 13;
    } else if (text == "void") {
        base = 0;
    } else if (text == "int") {
        base = 10;
    } else if (text == "float") {
        base = 11;
    } else if (text == "string") {
        base = 12;
    } else if (text == "functype") {
        base = 27;
    } else if (text == "bool") {
        base = 47;
    } else if (text == "delegate") {
        base = 63;
    } else {
        return false;
    }
    if (base == 0 && (array || reference))
        return false;
    struct Codes {
        std::int32_t base, array, reference, refArray;
    };
    // One row for each base code, with its array, reference and reference-to-array forms beside
    // it: float is 11, 15, 19 and 23. The -1 entries for void are never picked, as the check above
    // has already refused those forms. A new base type needs a row here as well as a branch above,
    // or its type stays 0.
    static const Codes kCodes[] = {{0, -1, -1, -1},  {10, 14, 18, 22}, {11, 15, 19, 23}, {12, 16, 20, 24},
                                   {13, 17, 21, 25}, {27, 30, 31, 32}, {47, 50, 51, 52}, {63, 66, 67, 68}};
    for (const Codes& codes : kCodes) {
        if (codes.base != base)
            continue;
        out.type =
            array ? (reference ? codes.refArray : codes.array) : (reference ? codes.reference : codes.base);
    }
    out.rank = rank >= 0 ? rank : (array ? 1 : 0);
    return true;
}

// Holds the state of a single assembly. Line counter, name maps and pending lists are not reset,
// so each source needs a fresh object, and the image, labels and marks passed in must outlive it.
class CAssembly {
public:
    CAssembly(VxbImage& image, std::map<std::string, std::int32_t>& labels, std::vector<SourceLineMark>& marks)
        : m_image(image), m_labels(labels), m_marks(marks) {}

    bool Run(const std::string& source, std::string& error);

private:
    enum class Context { None, Function, FunctionType, DelegateType, Struct, Switch };

    // Operand first fills position with the operand's index within its instruction; Instruction
    // turns that into the byte offset once it knows where the instruction starts.
    struct Fixup {
        std::size_t position;  // byte offset of the operand in the code
        Token token;
        int line;
        int function;  // current function for lc: operands
        int part;      // 0, or 1 for the second operand of hll:
    };
    // Remembers a variable whose struct number is still to be filled in. Owner and index are used
    // instead of a pointer because the lists keep growing and may move their elements. Globals
    // have no owner and leave it 0.
    struct StructUse {
        int kind;  // 0 function, 1 function type, 2 delegate type, 3 struct member, 4 global
        std::size_t owner;
        std::size_t index;
        std::string structName;
        int line;
    };
    struct SpecialFunction {
        std::size_t structIndex;
        bool destructor;
        std::string name;
        int line;
    };

    // Returns false so that callers can report and leave in one statement. A non-empty m_error is
    // also what Run takes as failure.
    bool Fail(const std::string& message) {
        m_error = "line " + std::to_string(m_line) + ": " + message;
        return false;
    }
    bool Directive(const std::vector<Token>& tokens);
    bool Instruction(const std::vector<Token>& tokens);
    bool Variable(const std::vector<Token>& tokens, bool parameter);
    bool AddVariable(std::vector<VxbVariable>& list, int kind, std::size_t owner, const Token& typeToken,
                     const Token& nameToken);
    // One operand token: its values, or a fixup when it needs names known later.
    bool Operand(const Token& token, std::vector<std::int32_t>& values, std::vector<Fixup>& fixups);
    bool Resolve(const Token& token, int function, int part, std::int32_t& value);
    bool Finish();
    std::int32_t Intern(const std::string& utf8);
    std::int32_t Library(const std::string& name);
    VxbFunction* CurrentRecord();

    VxbImage& m_image;
    std::map<std::string, std::int32_t>& m_labels;
    std::vector<SourceLineMark>& m_marks;
    std::string m_source;  // last .source
    std::string m_error;
    int m_line = 0;
    std::vector<std::uint8_t> m_code;
    Context m_context = Context::None;
    // Keeps its value after .endfunction, so lc: operands go on referring to the latest function
    // until another one starts.
    int m_function = -1;  // last .function
    // Index into whichever list m_context selects: functions, function types, delegate types,
    // structs or switches. The two must be changed together.
    std::size_t m_record = 0;
    std::map<std::string, std::int32_t> m_functions, m_structs, m_globals, m_switches, m_functionTypes,
        m_delegateTypes, m_namedStrings, m_interned, m_libraries, m_groups;
    // These three vectors run parallel to the image's functions, structs and libraries. An entry
    // has to be added to both sides at once, since the same index is used for each.
    std::vector<std::map<std::string, std::int32_t>> m_locals;   // per function
    std::vector<std::map<std::string, std::int32_t>> m_members;  // per struct
    std::vector<std::map<std::string, std::int32_t>> m_libraryFunctions;
    std::vector<Fixup> m_fixups;
    std::vector<StructUse> m_structUses;
    std::vector<SpecialFunction> m_specialFunctions;
    std::vector<std::pair<std::string, Token>> m_globalInits;  // global name, value
    // Runs parallel to m_globalInits, as m_caseLines does to m_cases, so that an error found in
    // Finish can name the line it came from.
    std::vector<int> m_globalInitLines;
    std::vector<std::pair<std::size_t, std::pair<Token, Token>>> m_cases;  // switch, value, label
    std::vector<int> m_caseLines;
    std::vector<std::pair<std::size_t, Token>> m_switchDefaults;
    std::string m_main, m_messageFunction, m_scenarioJump;
};

// Returns the string's index, adding it on first use, so equal quoted operands share one entry.
// Strings from .string are not entered in m_interned: the same text used as a quoted operand gets
// an entry of its own.
std::int32_t CAssembly::Intern(const std::string& utf8) {
    auto it = m_interned.find(utf8);
    if (it != m_interned.end())
        return it->second;
    if (!m_image.strings)
        m_image.strings.emplace();
    const auto index = static_cast<std::int32_t>(m_image.strings->size());
    m_image.strings->push_back(Sjis(utf8));
    m_interned[utf8] = index;
    return index;
}

// Finds or creates the library, so several .hll lines with one name add to the same entry. The
// empty function map is added in the same step to keep the indexes equal.
std::int32_t CAssembly::Library(const std::string& name) {
    auto it = m_libraries.find(name);
    if (it != m_libraries.end())
        return it->second;
    if (!m_image.libraries)
        m_image.libraries.emplace();
    const auto index = static_cast<std::int32_t>(m_image.libraries->size());
    m_image.libraries->push_back(VxbLibrary{Sjis(name), {}});
    m_libraryFunctions.emplace_back();
    m_libraries[name] = index;
    return index;
}

// Gives the record that .param and .local extend, or null in a struct, in a switch or outside a
// block. The pointer goes into a vector and must not be kept across the start of another record.
VxbFunction* CAssembly::CurrentRecord() {
    switch (m_context) {
        case Context::Function:
            return &(*m_image.functions)[m_record];
        case Context::FunctionType:
            return &(*m_image.functionTypes)[m_record];
        case Context::DelegateType:
            return &(*m_image.delegateTypes)[m_record];
        default:
            return nullptr;
    }
}

// Appends a variable or member. A struct type is noted under the index the new entry is about to
// get, so the note must be made before the push; kind tells Finish which list the owner belongs
// to.
bool CAssembly::AddVariable(std::vector<VxbVariable>& list, int kind, std::size_t owner,
                            const Token& typeToken, const Token& nameToken) {
    TypeRef type;
    if (!ParseType(typeToken.text, type))
        return Fail("unknown type '" + typeToken.text + "'");
    VxbVariable variable{Sjis(nameToken.text), type.type, -1, type.rank};
    if (!type.structName.empty())
        m_structUses.push_back({kind, owner, list.size(), type.structName, m_line});
    list.push_back(variable);
    return true;
}

bool CAssembly::Variable(const std::vector<Token>& tokens, bool parameter) {
    if (tokens.size() != 3)
        return Fail(tokens[0].text + " takes a type and a name");
    VxbFunction* record = CurrentRecord();
    if (!record)
        return Fail(tokens[0].text + " outside a function or type");
    // paramCells equals the number of variables only while nothing but parameters has been added.
    // After two .param and one .local it is 2 against 3, and a further .param is refused.
    if (parameter && record->paramCells != static_cast<std::int32_t>(record->variables.size())) {
        return Fail("parameters come before the other locals");
    }
    const int kind = m_context == Context::Function ? 0 : m_context == Context::FunctionType ? 1 : 2;
    // Only functions record names for lc: lookups. The index is the list size before the variable
    // is added, so parameters and locals share one numbering from 0.
    if (m_context == Context::Function) {
        m_locals[m_record][tokens[2].text] = static_cast<std::int32_t>(record->variables.size());
    }
    if (!AddVariable(record->variables, kind, m_record, tokens[1], tokens[2]))
        return false;
    if (parameter)
        ++record->paramCells;
    return true;
}

// Carries out one directive, with tokens[0] as its name; the counts passed to needs include that
// token. Repeating a global, struct or switch name adds a second record and makes the name refer
// to the later one, while a repeated function name is an error.
bool CAssembly::Directive(const std::vector<Token>& tokens) {
    const std::string& name = tokens[0].text;
    auto needs = [&](std::size_t count) { return tokens.size() >= count; };
    auto keyValue = [&](const std::string& key, std::string& value) {
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i].text.rfind(key + "=", 0) == 0) {
                value = tokens[i].text.substr(key.size() + 1);
                return true;
            }
        }
        return false;
    };
    std::int32_t number = 0;
    if (name == ".version") {
        if (!needs(2) || !ParseInt(tokens[1].text, number))
            return Fail(".version takes a number");
        m_image.version = number;
    } else if (name == ".noversion") {
        // A new image already carries a version, so leaving it out takes a directive of its own.
        m_image.version.reset();
    } else if (name == ".keyc") {
        if (!needs(2) || !ParseInt(tokens[1].text, number))
            return Fail(".keyc takes a number");
        m_image.keyCode = number;
    } else if (name == ".gver") {
        if (!needs(2) || !ParseInt(tokens[1].text, number))
            return Fail(".gver takes a number");
        m_image.gameVersion = number;
    } else if (name == ".main" || name == ".msgf" || name == ".ojmp") {
        if (!needs(2))
            return Fail(name + " takes a function name");
        (name == ".main" ? m_main : name == ".msgf" ? m_messageFunction : m_scenarioJump) = tokens[1].text;
    } else if (name == ".group") {
        if (!needs(2))
            return Fail(".group takes a name");
        if (!m_image.groups)
            m_image.groups.emplace();
        m_groups[tokens[1].text] = static_cast<std::int32_t>(m_image.groups->size());
        m_image.groups->push_back(Sjis(tokens[1].text));
    } else if (name == ".global") {
        if (!needs(3))
            return Fail(".global takes a type and a name");
        if (!m_image.globals)
            m_image.globals.emplace();
        TypeRef type;
        if (!ParseType(tokens[1].text, type))
            return Fail("unknown type '" + tokens[1].text + "'");
        VxbGlobal global{Sjis(tokens[2].text), type.type, -1, type.rank, -1};
        std::string group;
        if (keyValue("group", group)) {
            // Groups are looked up right away, so .group must come before a .global that uses it.
            // Struct names, by contrast, wait for Finish.
            auto it = m_groups.find(group);
            if (it == m_groups.end())
                return Fail("unknown group '" + group + "'");
            global.group = it->second;
        }
        if (!type.structName.empty()) {
            m_structUses.push_back({4, 0, m_image.globals->size(), type.structName, m_line});
        }
        m_globals[tokens[2].text] = static_cast<std::int32_t>(m_image.globals->size());
        m_image.globals->push_back(global);
    } else if (name == ".gset") {
        if (!needs(3))
            return Fail(".gset takes a global and a value");
        // Only noted here: the global's type decides how the value is read, and the value may be a
        // name that is defined later.
        m_globalInits.emplace_back(tokens[1].text, tokens[2]);
        m_globalInitLines.push_back(m_line);
    } else if (name == ".struct") {
        if (!needs(2))
            return Fail(".struct takes a name");
        if (!m_image.structs)
            m_image.structs.emplace();
        m_context = Context::Struct;
        m_record = m_image.structs->size();
        m_structs[tokens[1].text] = static_cast<std::int32_t>(m_record);
        m_image.structs->push_back(VxbStruct{Sjis(tokens[1].text), -1, -1, {}});
        m_members.emplace_back();
        std::string function;
        if (keyValue("ctor", function))
            m_specialFunctions.push_back({m_record, false, function, m_line});
        if (keyValue("dtor", function))
            m_specialFunctions.push_back({m_record, true, function, m_line});
    } else if (name == ".member") {
        if (m_context != Context::Struct || tokens.size() != 3)
            return Fail(".member takes a type and a name in .struct");
        auto& def = (*m_image.structs)[m_record];
        m_members[m_record][tokens[2].text] = static_cast<std::int32_t>(def.members.size());
        return AddVariable(def.members, 3, m_record, tokens[1], tokens[2]);
    } else if (name == ".endstruct" || name == ".endfunction" || name == ".endswitch") {
        // Each of the three words closes whatever block is open. They are optional before another
        // block, since starting one replaces the context.
        m_context = Context::None;
    } else if (name == ".function") {
        if (!needs(3))
            return Fail(".function takes a return type and a name");
        TypeRef type;
        if (!ParseType(tokens[1].text, type))
            return Fail("unknown type '" + tokens[1].text + "'");
        if (!type.structName.empty())
            return Fail("struct return types are not supported here");
        VxbFunction function;
        // The function begins at the current end of the code, so the directive has to stand
        // directly before its first instruction.
        function.entry = static_cast<std::int32_t>(m_code.size());
        function.name = Sjis(tokens[2].text);
        function.returnType = type.type;
        for (std::size_t i = 3; i < tokens.size(); ++i) {
            if (tokens[i].text == "scenario")
                function.scenario = 1;
            if (tokens[i].text.rfind("crc=", 0) == 0 && !ParseInt(tokens[i].text.substr(4), function.crc)) {
                return Fail("bad crc");
            }
        }
        m_context = Context::Function;
        m_record = m_image.functions->size();
        m_function = static_cast<int>(m_record);
        m_functions[tokens[2].text] = static_cast<std::int32_t>(m_record);
        // A function name is a label too: written bare it gives the entry address, and with fn:
        // the function number. Sharing the label map also refuses a function and a label of the
        // same name.
        if (!m_labels.emplace(tokens[2].text, function.entry).second)
            return Fail("'" + tokens[2].text + "' defined twice");
        m_image.functions->push_back(function);
        m_locals.emplace_back();
    } else if (name == ".functype" || name == ".delegate") {
        if (!needs(3))
            return Fail(name + " takes a return type and a name");
        TypeRef type;
        if (!ParseType(tokens[1].text, type))
            return Fail("unknown type '" + tokens[1].text + "'");
        auto& list = name == ".functype" ? m_image.functionTypes : m_image.delegateTypes;
        if (!list)
            list.emplace();
        VxbFunction record;
        record.name = Sjis(tokens[2].text);
        record.returnType = type.type;
        m_record = list->size();
        (name == ".functype" ? m_functionTypes : m_delegateTypes)[tokens[2].text] =
            static_cast<std::int32_t>(m_record);
        list->push_back(record);
        m_context = name == ".functype" ? Context::FunctionType : Context::DelegateType;
    } else if (name == ".param" || name == ".local") {
        return Variable(tokens, name == ".param");
    } else if (name == ".hll") {
        if (!needs(4))
            return Fail(".hll takes a library, a return type and a function name");
        TypeRef type;
        if (!ParseType(tokens[2].text, type))
            return Fail("unknown type '" + tokens[2].text + "'");
        // With ".hll Math int Abs int", Math is the library, the first int the return type and Abs
        // the function; the remaining types become arguments named a0, a1 and so on. Just the type
        // codes are kept, without struct or rank.
        const std::int32_t library = Library(tokens[1].text);
        VxbLibraryFunction function{Sjis(tokens[3].text), type.type, {}};
        for (std::size_t i = 4; i < tokens.size(); ++i) {
            TypeRef argument;
            if (!ParseType(tokens[i].text, argument))
                return Fail("unknown type '" + tokens[i].text + "'");
            function.arguments.emplace_back("a" + std::to_string(i - 4), argument.type);
        }
        auto& functions = (*m_image.libraries)[static_cast<std::size_t>(library)].functions;
        m_libraryFunctions[static_cast<std::size_t>(library)][tokens[3].text] =
            static_cast<std::int32_t>(functions.size());
        functions.push_back(function);
    } else if (name == ".string") {
        if (tokens.size() != 3 || !tokens[2].quoted)
            return Fail(".string takes a name and a quoted text");
        if (!m_image.strings)
            m_image.strings.emplace();
        // Adds an entry without looking for an equal text, so the named string has its own index
        // for str: to refer to.
        m_namedStrings[tokens[1].text] = static_cast<std::int32_t>(m_image.strings->size());
        m_image.strings->push_back(Sjis(tokens[2].text));
    } else if (name == ".file" || name == ".message") {
        if (tokens.size() != 2 || !tokens[1].quoted)
            return Fail(name + " takes a quoted text");
        auto& list = name == ".file" ? m_image.fileNames : m_image.messages;
        if (!list)
            list.emplace();
        list->push_back(Sjis(tokens[1].text));
    } else if (name == ".switch") {
        if (!needs(3))
            return Fail(".switch takes a name and int or string");
        if (!m_image.switches)
            m_image.switches.emplace();
        VxbSwitch table;
        if (tokens[2].text == "int") {
            table.kind = 2;
        } else if (tokens[2].text == "string") {
            table.kind = 4;
        } else if (!ParseInt(tokens[2].text, table.kind)) {
            return Fail("a switch is int, string or a number");
        }
        m_context = Context::Switch;
        m_record = m_image.switches->size();
        m_switches[tokens[1].text] = static_cast<std::int32_t>(m_record);
        m_image.switches->push_back(table);
        std::string label;
        if (keyValue("default", label))
            m_switchDefaults.emplace_back(m_record, Token{label, false});
    } else if (name == ".case") {
        if (m_context != Context::Switch || tokens.size() != 3)
            return Fail(".case takes a value and a label in .switch");
        m_cases.push_back({m_record, {tokens[1], tokens[2]}});
        m_caseLines.push_back(m_line);
    } else if (name == ".source") {
        if (!needs(2))
            return Fail(".source takes a name");
        m_source = tokens[1].text;
    } else if (name == ".line") {
        if (!needs(2) || !ParseInt(tokens[1].text, number) || number < 1)
            return Fail(".line takes a line number from 1");
        if (m_source.empty())
            return Fail(".line before .source");
        m_marks.push_back({m_source, number - 1, static_cast<std::int32_t>(m_code.size())});
    } else if (name == ".bytes") {
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            std::int32_t byte = 0;
            // The prefix makes each token hexadecimal: 10 means 16. The test for negative values
            // matters because ParseInt wraps large ones, turning ffffffff into -1.
            if (!ParseInt("0x" + tokens[i].text, byte) || byte < 0 || byte > 255)
                return Fail("bad byte");
            m_code.push_back(static_cast<std::uint8_t>(byte));
        }
    } else {
        return Fail("unknown directive " + name);
    }
    return true;
}

// Turns one token into operand cells. Quoted text becomes a string index and a number its 32 bits;
// anything else is taken as a name to resolve later, even if it is already defined. The opcode
// does not influence the reading, so F_PUSH 1 stores the integer 1, and a float needs 1.0 or 1f.
bool CAssembly::Operand(const Token& token, std::vector<std::int32_t>& values, std::vector<Fixup>& fixups) {
    std::int32_t value = 0;
    if (token.quoted) {
        values.push_back(Intern(token.text));
        return true;
    }
    if (ParseInt(token.text, value) || ParseFloat(token.text, value)) {
        values.push_back(value);
        return true;
    }
    // An hll: name stands for two cells, the library number and the function number, so one token
    // satisfies an instruction with two operands.
    const int parts = token.text.rfind("hll:", 0) == 0 ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        fixups.push_back({values.size(), token, m_line, m_function, part});
        values.push_back(0);
    }
    return true;
}

bool CAssembly::Instruction(const std::vector<Token>& tokens) {
    const int opcode = kolm3vm::FindOpcode(tokens[0].text.c_str());
    if (opcode < 0)
        return Fail("unknown instruction " + tokens[0].text);
    std::vector<std::int32_t> values;
    std::vector<Fixup> fixups;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (!Operand(tokens[i], values, fixups))
            return false;
    }
    // Cells are counted, not tokens, which is why CALLHLL accepts a single hll: name. The check
    // comes before any byte is emitted.
    const unsigned expected = kolm3vm::GetOpcodeInfo(static_cast<unsigned>(opcode)).operands;
    if (values.size() != expected) {
        return Fail(tokens[0].text + " takes " + std::to_string(expected) + " operand(s)");
    }
    const std::size_t start = m_code.size();
    m_code.push_back(static_cast<std::uint8_t>(opcode & 0xFF));
    m_code.push_back(static_cast<std::uint8_t>(opcode >> 8));
    for (std::int32_t operand : values) {
        const auto bits = static_cast<std::uint32_t>(operand);
        for (int b = 0; b < 4; ++b)
            m_code.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    for (Fixup& fixup : fixups) {
        // Skips the two opcode bytes and the operands before this one. For a CALLHLL at 18 the
        // second operand, index 1, lies at 18 + 2 + 4 = 24.
        fixup.position = start + 2 + 4 * fixup.position;
        m_fixups.push_back(fixup);
    }
    return true;
}

// The prefix selects the map, and a bare name is looked up among the labels, giving a code
// address. It returns false for an unknown name, and value may then hold an intermediate result,
// so callers must not use it.
bool CAssembly::Resolve(const Token& token, int function, int part, std::int32_t& value) {
    const std::string& text = token.text;
    auto lookup = [&](const std::map<std::string, std::int32_t>& names, const std::string& name) {
        auto it = names.find(name);
        if (it == names.end())
            return false;
        value = it->second;
        return true;
    };
    auto prefixed = [&](const char* prefix, std::string& rest) {
        const std::size_t length = std::strlen(prefix);
        if (text.compare(0, length, prefix) != 0)
            return false;
        rest = text.substr(length);
        return true;
    };
    std::string rest;
    if (prefixed("fn:", rest))
        return lookup(m_functions, rest);
    if (prefixed("st:", rest))
        return lookup(m_structs, rest);
    if (prefixed("gl:", rest))
        return lookup(m_globals, rest);
    if (prefixed("sw:", rest))
        return lookup(m_switches, rest);
    if (prefixed("ft:", rest))
        return lookup(m_functionTypes, rest);
    if (prefixed("dg:", rest))
        return lookup(m_delegateTypes, rest);
    if (prefixed("str:", rest))
        return lookup(m_namedStrings, rest);
    if (prefixed("lc:", rest)) {
        // Before the first .function, and for global values and switch labels, there is no
        // function and the index is -1; the test keeps it from being used on the vector.
        return function >= 0 && lookup(m_locals[static_cast<std::size_t>(function)], rest);
    }
    if (prefixed("mb:", rest)) {
        const std::size_t dot = rest.find('.');
        std::int32_t def = 0;
        if (dot == std::string::npos || !lookup(m_structs, rest.substr(0, dot)))
            return false;
        // lookup writes its result to value, so the struct number has to be saved before the
        // member lookup replaces it. The name is split at its first dot.
        def = value;
        return lookup(m_members[static_cast<std::size_t>(def)], rest.substr(dot + 1));
    }
    if (prefixed("hll:", rest)) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos || !lookup(m_libraries, rest.substr(0, dot)))
            return false;
        // At this point value already holds the library number, which is the answer for the first
        // cell. The second cell uses it to choose the function map.
        if (part == 0)
            return true;
        return lookup(m_libraryFunctions[static_cast<std::size_t>(value)], rest.substr(dot + 1));
    }
    return lookup(m_labels, text);
}

// Fills in what the first pass left open and stops at the first failure. Fail reports m_line, so
// each step that has a recorded line restores it before reporting.
bool CAssembly::Finish() {
    for (const Fixup& fixup : m_fixups) {
        std::int32_t value = 0;
        if (!Resolve(fixup.token, fixup.function, fixup.part, value)) {
            m_line = fixup.line;
            return Fail("unknown name '" + fixup.token.text + "'");
        }
        const auto bits = static_cast<std::uint32_t>(value);
        for (int b = 0; b < 4; ++b)
            m_code[fixup.position + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    for (const StructUse& use : m_structUses) {
        auto it = m_structs.find(use.structName);
        if (it == m_structs.end()) {
            m_line = use.line;
            return Fail("unknown struct '" + use.structName + "'");
        }
        std::int32_t* target = nullptr;
        switch (use.kind) {
            case 0:
                target = &(*m_image.functions)[use.owner].variables[use.index].structNumber;
                break;
            case 1:
                target = &(*m_image.functionTypes)[use.owner].variables[use.index].structNumber;
                break;
            case 2:
                target = &(*m_image.delegateTypes)[use.owner].variables[use.index].structNumber;
                break;
            case 3:
                target = &(*m_image.structs)[use.owner].members[use.index].structNumber;
                break;
            default:
                target = &(*m_image.globals)[use.index].structNumber;
                break;
        }
        *target = it->second;
    }
    for (const SpecialFunction& use : m_specialFunctions) {
        // Constructors and destructors are looked up here so that a struct can name functions that
        // follow it in the source.
        auto it = m_functions.find(use.name);
        if (it == m_functions.end()) {
            m_line = use.line;
            return Fail("unknown function '" + use.name + "'");
        }
        VxbStruct& def = (*m_image.structs)[use.structIndex];
        (use.destructor ? def.destructor : def.constructor) = it->second;
    }
    // A directive that was not used leaves its name empty and the image's field untouched. No line
    // is recorded for these names, so an error carries the number of the last line read.
    auto functionNumber = [&](const std::string& name, std::optional<std::int32_t>& target) {
        if (name.empty())
            return true;
        auto it = m_functions.find(name);
        if (it == m_functions.end())
            return Fail("unknown function '" + name + "'");
        target = it->second;
        return true;
    };
    if (!functionNumber(m_main, m_image.mainFunction) ||
        !functionNumber(m_messageFunction, m_image.messageFunction) ||
        !functionNumber(m_scenarioJump, m_image.scenarioJump)) {
        return false;
    }
    for (std::size_t i = 0; i < m_globalInits.size(); ++i) {
        m_line = m_globalInitLines[i];
        const auto& [globalName, valueToken] = m_globalInits[i];
        auto it = m_globals.find(globalName);
        if (it == m_globals.end())
            return Fail("unknown global '" + globalName + "'");
        const VxbGlobal& global = (*m_image.globals)[static_cast<std::size_t>(it->second)];
        VxbGlobalInit init;
        init.slot = it->second;
        init.type = global.type;
        if (global.type == 12) {
            if (!valueToken.quoted)
                return Fail("a string global takes a quoted text");
            init.text = Sjis(valueToken.text);
        } else if (global.type == 11) {
            std::int32_t bits = 0;
            // The float reading goes first and yields a bit pattern, which is copied below; a
            // plain whole number is left to ParseInt and converted, so 2 becomes 2.0.
            if (!ParseFloat(valueToken.text, bits) && !ParseInt(valueToken.text, bits))
                return Fail("bad float");
            if (valueToken.text.find('.') == std::string::npos && valueToken.text.back() != 'f') {
                init.floatValue = static_cast<float>(bits);
            } else {
                std::memcpy(&init.floatValue, &bits, 4);
            }
        } else if (!ParseInt(valueToken.text, init.intValue) && !Resolve(valueToken, -1, 0, init.intValue)) {
            return Fail("bad value '" + valueToken.text + "'");
        }
        if (!m_image.globalInits)
            m_image.globalInits.emplace();
        m_image.globalInits->push_back(init);
    }
    for (std::size_t i = 0; i < m_cases.size(); ++i) {
        m_line = m_caseLines[i];
        const auto& [index, pair] = m_cases[i];
        VxbSwitch& table = (*m_image.switches)[index];
        std::int32_t value = 0;
        std::int32_t address = 0;
        // String cases store the index of the text, shared with equal quoted operands through
        // Intern. Cases are added in source order.
        if (pair.first.quoted) {
            value = Intern(pair.first.text);
        } else if (!ParseInt(pair.first.text, value)) {
            return Fail("bad case value");
        }
        if (!Resolve(pair.second, -1, 0, address))
            return Fail("unknown label '" + pair.second.text + "'");
        table.cases.emplace_back(value, address);
    }
    // A switch without default= has no entry here and keeps the address it was created with.
    for (const auto& [index, label] : m_switchDefaults) {
        std::int32_t address = 0;
        if (!Resolve(label, -1, 0, address))
            return Fail("unknown label '" + label.text + "'");
        (*m_image.switches)[index].defaultAddress = address;
    }
    // Comes last, after the placeholders have been patched. A failed assembly does not get this
    // far, so its image never receives the half-finished code.
    m_image.code = m_code;
    return true;
}

bool CAssembly::Run(const std::string& source, std::string& error) {
    std::istringstream lines(source);
    std::string line;
    std::vector<Token> tokens;
    while (std::getline(lines, line)) {
        ++m_line;
        if (!Tokenize(line, tokens, m_error)) {
            // Tokenize has put its bare message in m_error. Fail builds the new text before
            // assigning it, so passing m_error itself just adds the line number.
            Fail(m_error);
            break;
        }
        if (tokens.empty())
            continue;
        const std::string& first = tokens[0].text;
        bool ok = true;
        // A label is an unquoted first token with its one colon at the end, so a name such as
        // fn:main is not mistaken for one. A statement may follow on the same line.
        if (!tokens[0].quoted && first.size() > 1 && first.back() == ':' &&
            first.find(':') == first.size() - 1) {
            const std::string label = first.substr(0, first.size() - 1);
            if (!m_labels.emplace(label, static_cast<std::int32_t>(m_code.size())).second) {
                ok = Fail("label '" + label + "' defined twice");
            } else if (tokens.size() > 1) {
                // Removing the label makes the statement look like one on a line of its own. From
                // here on first no longer refers to the label, so tokens[0] is read again.
                tokens.erase(tokens.begin());
                ok = tokens[0].text[0] == '.' ? Directive(tokens) : Instruction(tokens);
            }
        } else if (first[0] == '.') {
            ok = Directive(tokens);
        } else {
            ok = Instruction(tokens);
        }
        if (!ok)
            break;
    }
    // Finish runs only after a clean first pass, and its result need not be checked because a
    // failure shows in m_error.
    if (m_error.empty())
        Finish();
    error = m_error;
    return m_error.empty();
}

}  // namespace

// Clears the results of an earlier call, so one assembler can be used repeatedly. Labels and marks
// remain in the object afterwards, while the image belongs to the caller and may be partly filled
// after a failure.
bool CVxbAssembler::Assemble(const std::string& source, VxbImage& image, std::string& error) {
    image = VxbImage{};
    m_labels.clear();
    m_marks.clear();
    CAssembly assembly(image, m_labels, m_marks);
    return assembly.Run(source, error);
}

bool AssembleFile(const std::string& sourcePath, const std::string& outputPath, std::string& error) {
    // Binary mode passes carriage returns through; Tokenize treats them as blanks, so both kinds
    // of line ending work.
    std::ifstream file(sourcePath, std::ios::binary);
    if (!file) {
        error = "cannot read " + sourcePath;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    VxbImage image;
    CVxbAssembler assembler;
    if (!assembler.Assemble(text.str(), image, error))
        return false;
    // The output is written only once assembly has succeeded, so a faulty source leaves an
    // existing output file as it was.
    if (!CVxbWriter::Save(image, outputPath)) {
        error = "cannot write " + outputPath;
        return false;
    }
    return true;
}

}  // namespace testsupport
