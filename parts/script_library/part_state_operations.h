#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

class CGUIComponent;

// The part-state operations of the "PartsEngine" library: script id, view
// kind, position, depth, show flags, alpha and colours, scale and rotation,
// margins, links, render settings, motions and children.

// Operations 39 to 111 and sub-operations 40 to 62, in number order.
std::span<const kolm3vm::SLibraryFunction> PartStateOperations();
std::span<const SSubOperation> PartStateSubOperations();

// The bodies with more than a field behind them, also called by the parts
// inspector. Null parts are refused by the callers, not here.
void SetPartPos(CGUIComponent& part, float x, float y);
float GetPartX(const CGUIComponent& part);
float GetPartY(const CGUIComponent& part);
void SetPartMargin(CGUIComponent& part, int top, int bottom, int left, int right);
void SetPartScale(CGUIComponent& part, bool xAxis, float scale);
void SetPartRotation(CGUIComponent& part, int axis, float degrees);
// Adds the CG series record, then asks for each CG of the series; false at
// the first one missing or whose name the pattern cannot make.
bool AddPartCGMotion(CGUIComponent& part, const std::string& pattern, std::int32_t first, std::int32_t count,
                     std::int32_t start, std::int32_t end, const std::string& curve);
// The child is looked up (and made) in the parent's own part list; a refused
// parent (a cycle) leaves the child list as it was.
void AppendPartChild(CGUIComponent& parent, std::int32_t child);
void InsertPartChild(CGUIComponent& parent, int index, std::int32_t child);
void RemovePartChild(CGUIComponent& parent, std::int32_t child);
std::int32_t GetPartChildIndex(const CGUIComponent& parent, std::int32_t child);

}  // namespace partsengine
