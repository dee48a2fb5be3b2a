#pragma once

#include "script_vm/library_call.h"

namespace partsengine {

class CCharSpriteProperty;

// A text style as the script passes it: font type, size, red, green, blue,
// bold weight, edge red, edge green, edge blue, edge width.
CCharSpriteProperty MakeTextStyle(int fontType, int size, int r, int g, int b, float bold, int edgeR,
                                  int edgeG, int edgeB, float edgeWidth);
// The ten style slots from `first` on, in the order above (two floats).
CCharSpriteProperty StyleFromSlots(const kolm3vm::CLibraryCall& call, int first);
// The style into the ten references of slots 1 to 10, in the order above;
// nothing at all when any of them is null.
void StyleToRefs(const CCharSpriteProperty& style, const kolm3vm::CLibraryCall& call);

}  // namespace partsengine
