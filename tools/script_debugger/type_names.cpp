/*
 * Turns numeric type codes into the names shown for variables. The two shorter forms lead to the
 * same switch: a record brings its own struct name, while a bare code has none and gets the word
 * "struct".
 */
#include "tools/script_debugger/debug_records.h"

namespace dpanalysis {

std::string TypeName(std::int32_t type, const std::string& structName) {
    // Codes 10 to 25 run in groups of four (plain, array, ref, ref array), each in the order int,
    // float, string, struct. The later families put array, ref and ref array at 3, 4 and 5 above
    // the plain code: bool is 47, so they are 50, 51 and 52.
    switch (type) {
        case 10:
            return "int";
        case 11:
            return "float";
        case 12:
            return "string";
        case 13:
            return structName;
        case 14:
            return "array@int";
        case 15:
            return "array@float";
        case 16:
            return "array@string";
        case 17:
            return "array@" + structName;
        case 18:
            return "ref int";
        case 19:
            return "ref float";
        case 20:
            return "ref string";
        case 21:
            return "ref " + structName;
        case 22:
            return "ref array@int";
        case 23:
            return "ref array@float";
        case 24:
            return "ref array@string";
        case 25:
            return "ref array@" + structName;
        case 27:
            return "functype";
        case 30:
            return "array@functype";
        case 31:
            return "ref functype";
        case 32:
            return "ref array@functype";
        case 47:
            return "bool";
        case 50:
            return "array@bool";
        case 51:
            return "ref bool";
        case 52:
            return "ref array@bool";
        case 63:
            return "delegate";
        case 66:
            return "array@delegate";
        case 67:
            return "ref delegate";
        case 68:
            return "ref array@delegate";
        default:
            // An unlisted code still gives printable text, so callers need no error check.
            return "(?)";
    }
}

std::string TypeName(const CVarSourceRecord& record) {
    return TypeName(record.m_type, record.m_structName);
}

std::string TypeCodeName(std::int32_t type) {
    return TypeName(type, "struct");
}

}  // namespace dpanalysis
