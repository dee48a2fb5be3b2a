/*
 * Supplies the main window's menu bar and its keyboard shortcuts, both built in code. They meet
 * only in the command ids: the key names in the captions are plain text, and the table of
 * MainAccelerators is what makes keys work.
 */
#include "main_system/main_window_resources.h"

#include "foundation/text/sjis_literal.h"

namespace kolm0 {

namespace pw = platform::window;

// Fills the two pop-ups and then hangs them on a new bar, which the caller receives. They take
// positions 0 and 1, so the debug pop-up can go in at kDebugMenuPosition, 2; another entry here
// would shift that.
pw::MenuHandle LoadMainMenu() {
    using pw::menuflag::kPopup;
    using pw::menuflag::kSeparator;
    using pw::menuflag::kString;
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle system = pw::CreatePopupMenu();
    const pw::MenuHandle help = pw::CreatePopupMenu();
    pw::AppendMenuItem(system, kString, command::kSaveScreenshot,
                       common::SJ("画像保存(&S)...                 Alt+S"));
    pw::AppendMenuItem(system, kSeparator, 0, "");
    pw::AppendMenuItem(system, kString, command::kReturnToTitle,
                       common::SJ("タイトル画面に戻る(&R)     Alt+R"));
    pw::AppendMenuItem(system, kSeparator, 0, "");
    pw::AppendMenuItem(system, kString, command::kQuit, common::SJ("ゲームを終了する(&X)        Alt+F4"));
    pw::AppendMenuItem(help, kString, command::kManual, common::SJ("ﾌﾟﾚｲﾝｸﾞﾏﾆｭｱﾙ(&M)"));
    pw::AppendMenuItem(help, kSeparator, 0, "");
    pw::AppendMenuItem(help, kString, command::kAbout, common::SJ("ﾊﾞｰｼﾞｮﾝ情報(&A)"));
    pw::AppendMenuItem(bar, kPopup, system, common::SJ("ｼｽﾃﾑ(&S)"));
    pw::AppendMenuItem(bar, kPopup, help, common::SJ("ﾍﾙﾌﾟ(&H)"));
    return bar;
}

const std::vector<pw::Accelerator>& MainAccelerators() {
    using pw::accelflag::kAlt;
    using pw::accelflag::kVirtKey;
    // Built on the first call and kept, so the reference stays valid. Alt+R and Alt+S send ids of
    // their own, not those of the menu items, so a handler must deal with both.
    static const std::vector<pw::Accelerator> kTable = {
        {kVirtKey | kAlt, pw::vk::kReturn, command::kFullScreenAltEnter},
        {kVirtKey, pw::vk::kF11, command::kFullScreenF11},
        {kVirtKey | kAlt, 'R', command::kResetAltR},
        {kVirtKey | kAlt, 'S', command::kScreenshotAltS},
    };
    return kTable;
}

}  // namespace kolm0
