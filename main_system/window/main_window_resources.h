#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace kolm0 {

// The main window's commands (menu 101, accelerator table 103, system menu).
namespace command {
inline constexpr std::uint16_t kSaveScreenshot = 40001;
inline constexpr std::uint16_t kReturnToTitle = 40002;
inline constexpr std::uint16_t kQuit = 40003;
inline constexpr std::uint16_t kAbout = 40004;
inline constexpr std::uint16_t kDebugToolFirst = 40010;
inline constexpr std::uint16_t kDebugToolLast = 40019;
inline constexpr std::uint16_t kFullScreenAltEnter = 40020;
inline constexpr std::uint16_t kResetAltR = 40021;
inline constexpr std::uint16_t kScreenshotAltS = 40022;
inline constexpr std::uint16_t kManual = 40106;
inline constexpr std::uint16_t kResetWindowPosition = 40112;
inline constexpr std::uint16_t kFullScreenF11 = 40212;
}  // namespace command

// Menu 101: "System" and "Help" pop-ups; the caller owns the bar.
platform::window::MenuHandle LoadMainMenu();
// Accelerator table 103.
const std::vector<platform::window::Accelerator>& MainAccelerators();

}  // namespace kolm0
