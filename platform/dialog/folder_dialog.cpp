/*
 * Asks the person for a folder through the desktop module, or answers at once when a recorder is
 * active, no desktop is visible or the desktop declines. Titles and paths are turned from
 * Shift-JIS to UTF-8 and host form on the way out, and the choice is turned back on return.
 * Without a desktop, a queued path comes before a queued answer, which comes before the default
 * drawn from the initial folder.
 */
#include "platform/dialog/folder_dialog.h"

#include <cstdint>

#include "platform/dialog/message_box.h"
#include "platform/file/host_path.h"
#include "platform/headless/box_recorder.h"
#include "platform/headless/headless.h"
#include "platform/host/desktop_interface.h"
#include "platform/system/desktop_loader.h"
#include "platform/text/sjis.h"
#include "platform/window/window.h"

namespace platform::dialog {

bool ShowFolderDialog(const FolderDialogRequest& request, std::string& chosen) {
    const bool recording = detail::RecorderActive();
    if (IDesktop* desktop = recording ? nullptr : system::GetVisibleDesktop()) {
        FolderChooserRequest shown;
        shown.owner = window::HostWindowId(request.owner);
        shown.title = text::SjisToUtf8(request.title);
        shown.path = request.initialFolder.empty() ? std::string() : file::ResolvePath(request.initialFolder);
        bool ok = false;
        // A false return lets the headless branch answer instead; `ok` left false is a real Cancel
        // and ends here.
        if (desktop->ShowFolderDialog(shown, ok)) {
            if (!ok)
                return false;
            return file::HostPathToSjis(shown.path, chosen);
        }
    }
    const std::string text =
        request.initialFolder.empty() ? request.title : request.title + "\n" + request.initialFolder;
    WriteHeadlessLine("[box] ", text);
    std::intptr_t answer = request.initialFolder.empty() ? kBoxCancel : kBoxOk;
    std::string queuedPath;
    // A queued path implies OK, so no queued answer is used up with it.
    const bool queued = detail::TakeQueuedPath(queuedPath);
    if (queued)
        answer = kBoxOk;
    else
        detail::TakeQueuedAnswer(answer);
    if (recording) {
        BoxRecord record;
        record.kind = BoxRecord::Kind::kDialog;
        record.owner = request.owner;
        record.caption = text::SjisToUtf8(request.title);
        record.text = text::SjisToUtf8(text);
        record.answer = answer;
        detail::Record(std::move(record));
    }
    if (queued) {
        chosen = queuedPath;
        return true;
    }
    // OK without an initial folder still fails, as there is no folder to return.
    if (answer == kBoxCancel || request.initialFolder.empty())
        return false;
    chosen = request.initialFolder;
    return true;
}

}  // namespace platform::dialog
