#pragma once

// The script the save harnesses run on, and that makes their seeds: globals of
// every kind in the group "G" (a struct tree, arrays of ints, strings and
// structs, strings, floats), filled by main, which then takes a resume save
// into the memory slot "<memory>seed" from inside a method and ends.
namespace fuzzsupport {

inline constexpr char kSaveKey[] = "key";
inline constexpr char kSeedSlot[] = "<memory>seed";

inline constexpr char kSaveScript[] = R"(
.group G
.group Other
.struct Inner
.member int y
.member string tag
.endstruct
.struct Outer
.member int x
.member string label
.member struct:Inner inner
.member array@int list
.member float ratio
.endstruct
.global int count group=G
.global float rate group=G
.global string name group=G
.global struct:Outer tree group=G
.global array@int/2 grid group=G
.global array@string words group=G
.global array@struct:Inner items group=G
.global array@int unallocated group=G
.global int outside group=Other
.global int ok

.function int Outer@Save
    .local string note
    S_PUSH "key"
    S_PUSH "<memory>seed"
    PUSHGLOBALPAGE
    PUSH gl:ok
    CALLSYS 8
    RETURN

.function void main
    SH_GLOBAL_ASSIGN_IMM gl:count 1234
    SH_GLOBAL_ASSIGN_IMM gl:rate 2.5
    SH_GLOBALREF gl:name
    S_PUSH "名前"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.x
    PUSH 7
    ASSIGN
    POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.label
    REF
    S_PUSH "枝"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.inner
    REF
    PUSH mb:Inner.tag
    REF
    S_PUSH "葉"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.list
    PUSH 3
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.list
    REF
    PUSH 2
    PUSH 5
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 2
    PUSH 3
    PUSH 2
    A_ALLOC
    SH_GLOBALREF gl:grid
    PUSH 1
    REF
    PUSH 2
    PUSH 12
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:words
    PUSH 2
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:words
    PUSH 1
    REF
    S_PUSH "二"
    S_ASSIGN
    S_POP
    PUSHGLOBALPAGE
    PUSH gl:items
    PUSH 2
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:items
    PUSH 0
    REF
    PUSH mb:Inner.tag
    REF
    S_PUSH "零"
    S_ASSIGN
    S_POP
    SH_GLOBAL_ASSIGN_IMM gl:outside 5
    SH_GLOBALREF gl:tree
    CALLMETHOD fn:Outer@Save
    POP
    PUSH 0
    CALLSYS 0
.main main
)";

}  // namespace fuzzsupport
