#pragma once

#include <cstdint>

// The window messages, parameters and virtual-key codes our windows speak, in
// the units the window procedures were designed for. Parameters are pointer
// wide; a coordinate pair packs x in the low and y in the high 16 bits of the
// second parameter (both signed).
namespace platform::window {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

namespace msg {
inline constexpr std::uint32_t kCreate = 0x0001;
inline constexpr std::uint32_t kDestroy = 0x0002;
inline constexpr std::uint32_t kMove = 0x0003;
inline constexpr std::uint32_t kSize = 0x0005;      // first: kSize*; second: width | height << 16
inline constexpr std::uint32_t kActivate = 0x0006;  // first: 0 inactive, 1 active; second: other window
inline constexpr std::uint32_t kSetFocus = 0x0007;
inline constexpr std::uint32_t kKillFocus = 0x0008;
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kQuit = 0x0012;
inline constexpr std::uint32_t kShowWindow = 0x0018;
inline constexpr std::uint32_t kNcCreate = 0x0081;
inline constexpr std::uint32_t kNcDestroy = 0x0082;
inline constexpr std::uint32_t kKeyDown =
    0x0100;  // first: virtual key; second: repeat count 1, bit 30 repeat
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kChar = 0x0102;        // first: one Shift-JIS byte
inline constexpr std::uint32_t kSysKeyDown = 0x0104;  // keys with Alt held, and F10
inline constexpr std::uint32_t kSysKeyUp = 0x0105;
inline constexpr std::uint32_t kImeStartComposition = 0x010D;
inline constexpr std::uint32_t kImeEndComposition = 0x010E;
inline constexpr std::uint32_t kImeComposition = 0x010F;
inline constexpr std::uint32_t kCommand = 0x0111;  // first: id | source << 16 (0 menu, 1 accelerator)
inline constexpr std::uint32_t kSysCommand = 0x0112;
inline constexpr std::uint32_t kTimer = 0x0113;       // first: timer id
inline constexpr std::uint32_t kMenuSelect = 0x011F;  // a menu opened (second: the bar), or all closed
                                                      // (first 0xFFFFFFFF, second 0)
inline constexpr std::uint32_t kMouseMove = 0x0200;   // first: kButton* held; second: client x | y << 16
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
// The second press of a double click, for windows of a class with
// classstyle::kDoubleClicks (it replaces that press's button-down).
inline constexpr std::uint32_t kLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kRButtonDblClk = 0x0206;
inline constexpr std::uint32_t kMButtonDown = 0x0207;
inline constexpr std::uint32_t kMButtonUp = 0x0208;
inline constexpr std::uint32_t kMButtonDblClk = 0x0209;
inline constexpr std::uint32_t kMouseWheel =
    0x020A;  // first: delta << 16 (120 a notch, signed); second: screen point
inline constexpr std::uint32_t kMouseLeave = 0x02A3;  // after TrackMouseEvent (window.h)
inline constexpr std::uint32_t kSizing = 0x0214;  // first: edge; second: Rect* (outer, screen)
// Numbers our windows never send by themselves, routed by window kits that
// handle them for their callers.
inline constexpr std::uint32_t kGetMinMaxInfo = 0x0024;
inline constexpr std::uint32_t kDrawItem = 0x002B;
inline constexpr std::uint32_t kNotify = 0x004E;
inline constexpr std::uint32_t kContextMenu = 0x007B;
inline constexpr std::uint32_t kDisplayChange = 0x007E;
inline constexpr std::uint32_t kNcHitTest = 0x0084;
inline constexpr std::uint32_t kNcMouseMove = 0x00A0;
inline constexpr std::uint32_t kInitMenu = 0x0116;
inline constexpr std::uint32_t kDropFiles = 0x0233;
inline constexpr std::uint32_t kUser = 0x0400;
inline constexpr std::uint32_t kPrivateClose = 0x7FFF;
}  // namespace msg

// Class styles (RegisterWindowClass).
namespace classstyle {
inline constexpr std::uint32_t kVRedraw = 0x0001;
inline constexpr std::uint32_t kHRedraw = 0x0002;
inline constexpr std::uint32_t kDoubleClicks = 0x0008;  // a second quick press arrives as k*ButtonDblClk
}  // namespace classstyle

// Window style bits the kits pass along (CreateWindowParams::style).
namespace style {
inline constexpr std::uint32_t kChild = 0x40000000;
inline constexpr std::uint32_t kVisible = 0x10000000;
inline constexpr std::uint32_t kClipChildren = 0x02000000;
inline constexpr std::uint32_t kBorder = 0x00800000;
inline constexpr std::uint32_t kThickFrame = 0x00040000;
inline constexpr std::uint32_t kOverlappedWindow = 0x00CF0000;
}  // namespace style

// First parameter of msg::kSize.
inline constexpr WParam kSizeRestored = 0;
inline constexpr WParam kSizeMinimised = 1;
inline constexpr WParam kSizeMaximised = 2;

// First parameter of msg::kSysCommand (the low four bits are free).
inline constexpr WParam kScMinimise = 0xF020;
inline constexpr WParam kScMaximise = 0xF030;
inline constexpr WParam kScClose = 0xF060;
// A menu of the bar opened by its access key (Alt with the key): the key in
// the second parameter.
inline constexpr WParam kScKeyMenu = 0xF100;
inline constexpr WParam kScRestore = 0xF120;
inline constexpr WParam kScScreenSave = 0xF140;
inline constexpr WParam kScMonitorPower = 0xF170;

// First parameter of msg::kSizing: the edge or corner being dragged. A size
// the window manager made arrives as a drag of the bottom-right corner; the
// procedure may change the rectangle, and the window takes the result.
inline constexpr WParam kSizingLeft = 1;
inline constexpr WParam kSizingRight = 2;
inline constexpr WParam kSizingTop = 3;
inline constexpr WParam kSizingTopLeft = 4;
inline constexpr WParam kSizingTopRight = 5;
inline constexpr WParam kSizingBottom = 6;
inline constexpr WParam kSizingBottomLeft = 7;
inline constexpr WParam kSizingBottomRight = 8;

// Held buttons and keys in the first parameter of mouse messages.
inline constexpr WParam kButtonLeft = 0x0001;
inline constexpr WParam kButtonRight = 0x0002;
inline constexpr WParam kButtonShift = 0x0004;
inline constexpr WParam kButtonControl = 0x0008;
inline constexpr WParam kButtonMiddle = 0x0010;

inline constexpr int kWheelDelta = 120;

inline constexpr LParam MakePoint(int x, int y) {
    return static_cast<LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
inline constexpr int PointX(LParam p) {
    return static_cast<std::int16_t>(p & 0xFFFF);
}
inline constexpr int PointY(LParam p) {
    return static_cast<std::int16_t>((p >> 16) & 0xFFFF);
}
inline constexpr std::uint16_t LowWord(std::uintptr_t v) {
    return static_cast<std::uint16_t>(v & 0xFFFF);
}
inline constexpr std::uint16_t HighWord(std::uintptr_t v) {
    return static_cast<std::uint16_t>((v >> 16) & 0xFFFF);
}

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
namespace vk {
inline constexpr int kLButton = 0x01;
inline constexpr int kRButton = 0x02;
inline constexpr int kMButton = 0x04;
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;
inline constexpr int kKana = 0x15;
inline constexpr int kKanji = 0x19;
inline constexpr int kEscape = 0x1B;
inline constexpr int kConvert = 0x1C;
inline constexpr int kNonConvert = 0x1D;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;
inline constexpr int kNext = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kSnapshot = 0x2C;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60;  // to kNumpad0 + 9
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // to kF1 + 23 (F24)
inline constexpr int kF10 = 0x79;
inline constexpr int kF11 = 0x7A;
inline constexpr int kF12 = 0x7B;
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
inline constexpr int kLShift = 0xA0;
inline constexpr int kRShift = 0xA1;
inline constexpr int kLControl = 0xA2;
inline constexpr int kRControl = 0xA3;
inline constexpr int kLMenu = 0xA4;
inline constexpr int kRMenu = 0xA5;
inline constexpr int kOem1 = 0xBA;  // ;:
inline constexpr int kOemPlus = 0xBB;
inline constexpr int kOemComma = 0xBC;
inline constexpr int kOemMinus = 0xBD;
inline constexpr int kOemPeriod = 0xBE;
inline constexpr int kOem2 = 0xBF;  // /?
inline constexpr int kOem3 = 0xC0;  // `@
inline constexpr int kOem4 = 0xDB;  // [
inline constexpr int kOem5 = 0xDC;  // backslash, yen
inline constexpr int kOem6 = 0xDD;  // ]
inline constexpr int kOem7 = 0xDE;  // '^
inline constexpr int kOem102 = 0xE2;
inline constexpr int kCount = 256;
}  // namespace vk

}  // namespace platform::window
