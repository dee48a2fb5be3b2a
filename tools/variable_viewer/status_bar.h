#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace dpvariable {

// The frame's status bar: its window and last text.
class CStatusWnd {
public:
    virtual ~CStatusWnd() = default;
    platform::WindowHandle m_window = platform::kNoWindow;
    std::string m_text;  // Shift-JIS
};

// The status line's fields, filled by the frame and the lists, and the text
// they make: "ﾒﾓﾘ使用量 %d KB, ｶﾚﾝﾄ関数 = <name or ???>[, ｵﾌﾞｼﾞｪｸﾄ = <path>]".
class CStatusBar {
public:
    virtual ~CStatusBar() = default;

    std::string MakeText() const;
    // Makes the text, keeps it and shows it as the bar's part 0.
    void Update();

    CStatusWnd m_status;
    std::int64_t m_memoryUse = 0;  // bytes
    std::string m_functionName;
    std::string m_objectText;
};

}  // namespace dpvariable
