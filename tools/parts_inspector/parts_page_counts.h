#pragma once

#include <cstdint>
#include <string>

#include "tools/parts_inspector/parts_engine_wrapper.h"

namespace dpparts {

class CDPPartsListWindow;

// The parts page's refresh of its part numbers: the first tick re-reads
// them, and then every 31st tick; the changed flag tells the list to
// rebuild its rows on exactly those ticks.
class CPartNumberRefresh {
public:
    static constexpr std::int32_t kTickPeriod = 30;

    // One tick; true when the numbers were re-read.
    bool Tick();

    std::int32_t m_tickCounter = 10000;
    CPartsEngineWrapper m_partNumbers;
    bool m_changed = false;
};

// The rows a mouse wheel message moves the list by (its wParam's high word
// as a signed delta, 3 rows a notch of 120, truncated toward zero); a
// positive result moves towards the top.
std::int32_t WheelRows(std::uintptr_t wParam);

// The status line's count text (Shift-JIS), appended to `out`: "kind:n, "
// for every counted kind, then the total; nothing without a list or
// without parts. Kinds without a name (10, 22, -1) are left out.
void AppendCountText(const CDPPartsListWindow* list, std::string& out);
// The 23-line counts report (Shift-JIS), appended to `out`: the header, one
// line per named kind with its shown, hidden and total counts, then the
// total line; nothing without a list.
void AppendCountReport(const CDPPartsListWindow* list, std::string& out);

}  // namespace dpparts
