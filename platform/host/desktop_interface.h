#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/dialog_template.h"
#include "platform/host/display_mode_source.h"
#include "platform/host/game_controller_source.h"
#include "platform/host/host_event.h"
#include "platform/host/host_window.h"

// What the platform core and the desktop module (libveltorun-desktop.so, the
// only code that touches SDL and Dear ImGui) share. The module is loaded on
// first need, so that a process that never shows anything never loads the
// desktop libraries. Everything here crosses the module boundary: only
// abstract classes and plain data, so that neither side calls a function the
// other side compiled.
namespace platform {

// Raised whenever anything in this header changes (a function, its order, or
// the layout of a struct here or in the headers of host/ it includes); a
// module built for another value refuses to start.
inline constexpr int kDesktopInterfaceVersion = 15;

// The entry point the module exports, by this name, with C linkage.
inline constexpr const char* kDesktopEntryName = "VeltorunDesktopEntry";

namespace dialog {

// One control of a running dialog as it stands now. Texts in Shift-JIS.
struct DialogControl {
    ControlTemplate tmpl;
    std::string text;
    std::vector<std::string> items;
    bool enabled = true;
    bool checked = false;
    int selected = -1;
};

// A running dialog as a view on the screen sees it: the view reads its state
// and reports what the person did; every decision stays with the dialog.
class IRunningDialog {
public:
    virtual const DialogTemplate& Template() const = 0;
    virtual const std::string& Caption() const = 0;  // Shift-JIS
    virtual const std::vector<DialogControl>& Controls() const = 0;
    virtual int FocusId() const = 0;
    virtual bool Ended() const = 0;
    virtual void Click(int id) = 0;
    virtual void SelectListItem(int id, int index) = 0;
    virtual void PressEnter() = 0;
    virtual void Close() = 0;  // the title bar's close box
    // The person changed the typed line of an editable edit or a combo box
    // (Shift-JIS); false for any other control.
    virtual bool TypeText(int id, const std::string& sjisText) = 0;
    // Where the program placed the dialog on the screen (MoveDialog), in
    // pixels; false when it placed it nowhere and the view chooses.
    virtual bool Placement(PixelRect& rect) const = 0;

protected:
    ~IRunningDialog() = default;
};

// The window of one running dialog, open but not yet shown.
class IDialogView {
public:
    virtual ~IDialogView() = default;
    // The modal loop: shows the window and runs until the dialog has ended.
    virtual void Run() = 0;
};

// A save-file dialog as the module shows it. Texts and paths in UTF-8.
struct SaveDialogRequest {
    std::uint32_t owner = 0;                                   // the module's window id, 0 for none
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern ("*.bmp")
    int filterIndex = 1;                                       // 1-based; the choice on return
    std::string path;                                          // host path: proposed, then chosen
    bool overwritePrompt = true;
    // Open mode: only an existing file is accepted, nothing is asked.
    bool openMode = false;
    std::string title;  // the window's title; empty for the default
};

// A folder chooser as the module shows it. Texts and paths in UTF-8.
// The colour chooser: colours as COLORREF (red in the low byte).
struct ColourChooserRequest {
    std::uint32_t owner = 0;  // the module's window id, 0 for none
    std::uint32_t colour = 0;  // the starting colour, then the chosen one
    std::array<std::uint32_t, 16> customColours{};
};

struct FolderChooserRequest {
    std::uint32_t owner = 0;  // the module's window id, 0 for none
    std::string title;        // the line above the folder tree
    std::string path;         // host path: the initial selection, then the chosen folder
};

// The caller's rename when the person picks another type: the name (no
// folder) to show for the typed name under the 1-based index.
class ISaveDialogHooks {
public:
    virtual std::string OnTypeChange(const std::string& utf8Name, int filterIndex) = 0;

protected:
    ~ISaveDialogHooks() = default;
};

}  // namespace dialog

// The program's side of a message box: a box is modal to its owner only, so
// the module hands the events of the program's other windows over (PollEvent
// gives them back) and, between two frames of the box, asks the program to
// serve those windows once (window/modal_pass.h).
class IModalPass {
public:
    // One pass for every window outside the tree of the window of module id
    // `owner` (0: none is held). Returns the milliseconds until one of their
    // timers is due, -1 when none runs.
    virtual int Run(std::uint32_t owner) = 0;

protected:
    ~IModalPass() = default;
};

// The desktop: the screen, message boxes, dialog windows and the clipboard.
// Texts are UTF-8 here (the desktop's own). Window thread only. The object
// lives as long as the process.
class IDesktop {
public:
    // Opens the video subsystem on the first call and keeps it open (on X11
    // the clipboard's contents live with it). True when it drives a screen a
    // person can see: false when no display can be opened or the driver shows
    // nothing ("offscreen", "dummy").
    virtual bool OpenDisplay() = 0;
    // A modal box with OK (buttons 0), OK and Cancel (1) or Yes and No (2),
    // owned by the window of the module's id `owner` (0 for none); `answer`
    // gets the button pressed, dialog::kBoxOk, kBoxCancel, kBoxYes or kBoxNo
    // (closing counts as Cancel, No, or OK on an OK box). The owner's window
    // takes no input while the box is open; the program's other windows go
    // on (SetModalPass). False when the box could not be shown.
    virtual bool ShowMessageBox(std::uint32_t owner, const std::string& caption, const std::string& text,
                                int buttons, int& answer) = 0;
    // A hidden window for the dialog; null when it cannot be made. The
    // dialog must outlive the view.
    virtual std::unique_ptr<dialog::IDialogView> OpenDialog(dialog::IRunningDialog& dialog) = 0;
    // False when the desktop refuses the text.
    virtual bool SetClipboardText(const std::string& text) = 0;
    // False when the clipboard holds no text.
    virtual bool GetClipboardText(std::string& text) = 0;

    // Windows. Opens the video subsystem for them: when `headless` and no
    // driver is named (SDL_VIDEODRIVER), on SDL's offscreen driver, so that
    // windows exist hidden and draw. False when no driver opens.
    virtual bool OpenVideo(bool headless) = 0;
    // A hidden window with an OpenGL 3.3 core context; null when it cannot
    // be made.
    virtual std::unique_ptr<window::IHostWindow> CreateHostWindow(const window::HostWindowParams& params) = 0;
    // The next event of any window, without waiting; false when none waits.
    virtual bool PollEvent(window::HostEvent& event) = 0;
    // Puts an event into the host's queue, to come back through PollEvent.
    virtual bool PushEvent(const window::HostEvent& event) = 0;
    // A modal save-file dialog; `chosen` tells OK from Cancel. False when it
    // could not be shown.
    virtual bool ShowSaveDialog(dialog::SaveDialogRequest& request, dialog::ISaveDialogHooks& hooks,
                                bool& chosen) = 0;
    // The screen's display modes (never null once OpenVideo succeeded).
    virtual window::IDisplayModeSource* DisplayModes() = 0;
    // The mouse cursor over every window of the module: shown or hidden.
    virtual void ShowCursor(bool shown) = 0;
    // The game controllers; opens the host's controller support on the first
    // call. Null when it cannot be opened.
    virtual window::IGameControllerSource* GameControllers() = 0;
    // The mouse cursor's shape over every window of the module: one of
    // window::cursor (an unknown id shows the arrow).
    virtual void SetCursorShape(int id) = 0;
    // A modal folder chooser (folders only), opened on `request.path` when it
    // names a folder; `chosen` tells OK from Cancel, and the chosen folder
    // replaces `request.path`. False when it could not be shown.
    virtual bool ShowFolderDialog(dialog::FolderChooserRequest& request, bool& chosen) = 0;
    // The colour chooser, modal; `chosen` is false on Cancel. False when it
    // cannot be shown.
    virtual bool ShowColourDialog(dialog::ColourChooserRequest& request, bool& chosen) = 0;
    // The program's end request (system/end_request.h: non-zero once SIGTERM,
    // SIGINT or SIGHUP asked the program to end), read by the module's modal
    // loops: a box or dialog open then closes as cancelled, so that the
    // game's pump can end the game. Null: none is watched.
    virtual void WatchEndRequest(const std::atomic<int>* request) = 0;
    // The program's pass for its other windows while a message box is open;
    // null (the start): the box holds the events of every other window until
    // it closes.
    virtual void SetModalPass(IModalPass* pass) = 0;

protected:
    ~IDesktop() = default;
};

// The entry point's type: the desktop of the module, or null when the module
// was built for another interface version.
using DesktopEntry = IDesktop* (*)(int interfaceVersion);

}  // namespace platform
