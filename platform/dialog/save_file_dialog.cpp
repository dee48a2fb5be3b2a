/*
 * Asks for a file to save or open through the desktop's one save dialog, or answers without
 * blocking from queued input or the proposed path. ShowSaveFileDialog works on the caller's
 * request in place, while ShowFileDialog leaves its request alone, returns the choice separately
 * and keeps a copy for LastFileDialogRequest. Both convert texts to UTF-8 and paths to host form
 * before the desktop sees them, and convert the chosen path back. With a recorder active the
 * desktop is not asked at all.
 */
#include "platform/dialog/save_file_dialog.h"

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
namespace {

// The caller's rename, offered to the module in UTF-8.
class CTypeChangeBridge final : public ISaveDialogHooks {
public:
    // The hook object is borrowed, not owned, and may be null; it must outlive the dialog call.
    explicit CTypeChangeBridge(ISaveFileTypeChange* inner) : m_inner(inner) {}
    std::string OnTypeChange(const std::string& utf8Name, int filterIndex) override {
        // Without a hook the name stays as typed, whatever type is picked.
        if (!m_inner)
            return utf8Name;
        return text::SjisToUtf8(m_inner->OnTypeChange(text::Utf8ToSjis(utf8Name), filterIndex));
    }

private:
    ISaveFileTypeChange* m_inner;
};

}  // namespace

bool ShowSaveFileDialog(SaveFileRequest& request) {
    const bool recording = detail::RecorderActive();
    if (IDesktop* desktop = recording ? nullptr : system::GetVisibleDesktop()) {
        SaveDialogRequest shown;
        shown.owner = window::HostWindowId(request.owner);
        for (const auto& [description, pattern] : request.filters)
            shown.filters.emplace_back(text::SjisToUtf8(description), text::SjisToUtf8(pattern));
        shown.filterIndex = request.filterIndex;
        shown.path = file::ResolvePath(request.path);
        shown.overwritePrompt = request.overwritePrompt;
        CTypeChangeBridge bridge(request.typeChange);
        bool chosen = false;
        // False means the desktop did not handle the request, and the headless branch answers; a
        // Cancel returns true with `chosen` false.
        if (desktop->ShowSaveDialog(shown, bridge, chosen)) {
            if (!chosen)
                return false;
            // Converted into a local first, so a failed conversion leaves both the caller's path
            // and filter index as they were.
            std::string sjis;
            if (!file::HostPathToSjis(shown.path, sjis))
                return false;
            request.path = sjis;
            request.filterIndex = shown.filterIndex;
            return true;
        }
    }
    WriteHeadlessLine("[box] ", request.path);
    std::intptr_t answer = kBoxOk;
    std::string queuedPath;
    // The queued path replaces the proposal before the record is made, so the record shows the
    // path chosen. ShowFileDialog records the proposal instead.
    if (detail::TakeQueuedPath(queuedPath))
        request.path = queuedPath;
    else
        detail::TakeQueuedAnswer(answer);
    if (recording) {
        BoxRecord record;
        record.kind = BoxRecord::Kind::kDialog;
        record.owner = request.owner;
        record.text = text::SjisToUtf8(request.path);
        record.answer = answer;
        detail::Record(std::move(record));
    }
    // Any answer other than kBoxCancel counts as OK.
    return answer != kBoxCancel;
}

namespace {
FileDialogRequest& LastRequest() {
    // Lives for the whole process and is overwritten by each ShowFileDialog call, before the
    // outcome is known, so a cancelled request is kept too.
    static FileDialogRequest last;
    return last;
}
}  // namespace

bool ShowFileDialog(const FileDialogRequest& request, std::string& chosen) {
    LastRequest() = request;
    // Without a name, the folder alone is what was proposed.
    std::string proposed = request.name.empty() ? request.folder : request.name;
    if (!request.folder.empty() && !request.name.empty()) {
        // A separator is added only when the folder lacks one: "C:\data" and "C:\data\" both give
        // "C:\data\a.txt" for the name "a.txt".
        const char end = request.folder.back();
        proposed = request.folder + (end == '\\' || end == '/' ? "" : "\\") + request.name;
    }
    const bool recording = detail::RecorderActive();
    if (IDesktop* desktop = recording ? nullptr : system::GetVisibleDesktop()) {
        SaveDialogRequest shown;
        shown.owner = window::HostWindowId(request.owner);
        for (const auto& [description, pattern] : request.filters)
            shown.filters.emplace_back(text::SjisToUtf8(description), text::SjisToUtf8(pattern));
        // Without a name, the closing slash marks the whole path as a folder, leaving the file
        // name empty; an empty folder becomes ".".
        shown.path = request.name.empty()
                         ? file::ResolvePath(request.folder.empty() ? "." : request.folder) + "/"
                         : file::ResolvePath(proposed);
        // Opening replaces nothing, so the overwrite question is dropped in open mode.
        shown.overwritePrompt = request.overwritePrompt && !request.open;
        shown.openMode = request.open;
        shown.title = text::SjisToUtf8(request.title);
        CTypeChangeBridge bridge(nullptr);
        bool ok = false;
        if (desktop->ShowSaveDialog(shown, bridge, ok)) {
            if (!ok)
                return false;
            return file::HostPathToSjis(shown.path, chosen);
        }
    }
    WriteHeadlessLine("[box] ", proposed);
    std::intptr_t answer = request.name.empty() ? kBoxCancel : kBoxOk;
    std::string queuedPath;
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
        record.text = text::SjisToUtf8(proposed);
        record.answer = answer;
        detail::Record(std::move(record));
    }
    if (queued) {
        chosen = queuedPath;
        return true;
    }
    // A queued OK can't succeed without a proposed name; only a queued path can.
    if (answer == kBoxCancel || request.name.empty())
        return false;
    chosen = proposed;
    return true;
}

FileDialogRequest LastFileDialogRequest() {
    return LastRequest();
}

}  // namespace platform::dialog
