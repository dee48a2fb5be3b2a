/*
 * Sorts the script's numeric type codes into slot classes and relates array codes to their element
 * codes. IsReferenceType rests on GetSlotClass, while IsArrayType and GetArrayElementType keep
 * lists of their own. A new code therefore has to be entered in each list it belongs to; otherwise
 * it counts as Invalid, as no array, or as having no element type. The functions are constexpr and
 * keep no state, so they serve constant expressions as well as codes known only at run time.
 */
#pragma once

#include <cstdint>

// The script's type codes, as carried by variables, members, array elements and
// return types of the compiled script, and what a slot of each code holds.
namespace kolm3vm {

// These numbers are the ones compiled scripts carry, so renumbering one would misread existing
// scripts. A code in a gap, such as 26, is classed as Invalid.
enum TypeCode : std::int32_t {
    TYPE_VOID = 0,
    TYPE_INT = 10,
    TYPE_FLOAT = 11,
    TYPE_STRING = 12,
    TYPE_STRUCT = 13,
    TYPE_ARRAY_INT = 14,
    TYPE_ARRAY_FLOAT = 15,
    TYPE_ARRAY_STRING = 16,
    TYPE_ARRAY_STRUCT = 17,
    TYPE_REF_INT = 18,
    TYPE_REF_FLOAT = 19,
    TYPE_REF_STRING = 20,
    TYPE_REF_STRUCT = 21,
    TYPE_REF_ARRAY_INT = 22,
    TYPE_REF_ARRAY_FLOAT = 23,
    TYPE_REF_ARRAY_STRING = 24,
    TYPE_REF_ARRAY_STRUCT = 25,
    TYPE_FUNCTYPE = 27,
    TYPE_ARRAY_FUNCTYPE = 30,
    TYPE_REF_FUNCTYPE = 31,
    TYPE_REF_ARRAY_FUNCTYPE = 32,
    TYPE_BOOL = 47,
    TYPE_ARRAY_BOOL = 50,
    TYPE_REF_BOOL = 51,
    TYPE_REF_ARRAY_BOOL = 52,
    TYPE_DELEGATE = 63,
    TYPE_ARRAY_DELEGATE = 66,
    TYPE_REF_DELEGATE = 67,
    TYPE_REF_ARRAY_DELEGATE = 68,
};

enum class SlotClass { Invalid, Plain, Page, Reference };

// Void counts as Plain, so a caller that must refuse it has to test for it separately. Function
// types are Plain too, whereas delegates are Page.
constexpr SlotClass GetSlotClass(std::int32_t type) {
    switch (type) {
        case TYPE_VOID:
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_FUNCTYPE:
        case TYPE_BOOL:
            return SlotClass::Plain;
        case TYPE_STRING:
        case TYPE_STRUCT:
        case TYPE_ARRAY_INT:
        case TYPE_ARRAY_FLOAT:
        case TYPE_ARRAY_STRING:
        case TYPE_ARRAY_STRUCT:
        case TYPE_ARRAY_FUNCTYPE:
        case TYPE_ARRAY_BOOL:
        case TYPE_DELEGATE:
        case TYPE_ARRAY_DELEGATE:
            return SlotClass::Page;
        case TYPE_REF_INT:
        case TYPE_REF_FLOAT:
        case TYPE_REF_STRING:
        case TYPE_REF_STRUCT:
        case TYPE_REF_ARRAY_INT:
        case TYPE_REF_ARRAY_FLOAT:
        case TYPE_REF_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRUCT:
        case TYPE_REF_FUNCTYPE:
        case TYPE_REF_ARRAY_FUNCTYPE:
        case TYPE_REF_BOOL:
        case TYPE_REF_ARRAY_BOOL:
        case TYPE_REF_DELEGATE:
        case TYPE_REF_ARRAY_DELEGATE:
            return SlotClass::Reference;
        default:
            return SlotClass::Invalid;
    }
}

constexpr bool IsReferenceType(std::int32_t type) {
    return GetSlotClass(type) == SlotClass::Reference;
}

// Array codes whose variable holds an array page of its own.
constexpr bool IsArrayType(std::int32_t type) {
    // Reference codes are left out: TYPE_REF_ARRAY_INT (22) gives false here, though
    // GetArrayElementType still answers TYPE_INT for it.
    return type == TYPE_ARRAY_INT || type == TYPE_ARRAY_FLOAT || type == TYPE_ARRAY_STRING ||
           type == TYPE_ARRAY_STRUCT || type == TYPE_ARRAY_FUNCTYPE || type == TYPE_ARRAY_BOOL ||
           type == TYPE_ARRAY_DELEGATE;
}

// The element type of an array or array-reference code; -1 for any other code.
constexpr std::int32_t GetArrayElementType(std::int32_t type) {
    switch (type) {
        case TYPE_ARRAY_INT:
        case TYPE_REF_ARRAY_INT:
            return TYPE_INT;
        case TYPE_ARRAY_FLOAT:
        case TYPE_REF_ARRAY_FLOAT:
            return TYPE_FLOAT;
        case TYPE_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRING:
            return TYPE_STRING;
        case TYPE_ARRAY_STRUCT:
        case TYPE_REF_ARRAY_STRUCT:
            return TYPE_STRUCT;
        case TYPE_ARRAY_FUNCTYPE:
        case TYPE_REF_ARRAY_FUNCTYPE:
            return TYPE_FUNCTYPE;
        case TYPE_ARRAY_BOOL:
        case TYPE_REF_ARRAY_BOOL:
            return TYPE_BOOL;
        case TYPE_ARRAY_DELEGATE:
        case TYPE_REF_ARRAY_DELEGATE:
            return TYPE_DELEGATE;
        default:
            // -1 matches no type code, so it cannot be mistaken for TYPE_VOID, which is 0.
            return -1;
    }
}

}  // namespace kolm3vm
