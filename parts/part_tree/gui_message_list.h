#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/event_observer.h"
#include "parts/part_tree/gui_message.h"

namespace partsengine {

// The queue the script polls: every event a part relays becomes one message,
// oldest first. Events whose sender is not a part are not queued.
class CGUIMessageList : public IEventObserver {
public:
    CGUIMessageList() = default;
    ~CGUIMessageList() override = default;
    CGUIMessageList(const CGUIMessageList&) = delete;
    CGUIMessageList& operator=(const CGUIMessageList&) = delete;

    std::vector<std::unique_ptr<CGUIMessage>>& GetMessages() { return m_messages; }
    const std::vector<std::unique_ptr<CGUIMessage>>& GetMessages() const { return m_messages; }
    // What the readers answer when there is no message.
    const std::string& GetEmptyText() const { return m_emptyText; }

    bool Save(fileimage::CFileImageMaker& writer) const;
    // Replaces the queue. A count of 0 or with the top bit set is an empty
    // queue; a short read answers false and keeps the messages read so far.
    bool Load(fileimage::CFileImageAnalyser& reader);

    void OnFirstUpdate(IEventSender* sender) override;
    void OnMouseEnter(IEventSender* sender, int x, int y) override;
    void OnMouseMove(IEventSender* sender, int x, int y) override;
    void OnMouseLeave(IEventSender* sender, int x, int y) override;
    void OnWheel(IEventSender* sender, int forward, int backward) override;
    void OnClick(IEventSender* sender, int x, int y, int button) override;
    void OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) override;
    void OnDragBegin(IEventSender* sender) override;
    void OnDrag(IEventSender* sender, int startX, int startY, int x, int y) override;
    void OnDragEnd(IEventSender* sender) override;
    void OnDragEnter(IEventSender* sender, int part) override;
    void OnDragOver(IEventSender* sender, int part, int x, int y) override;
    void OnDrop(IEventSender* sender, int part, int x, int y) override;
    void OnDragLeave(IEventSender* sender, int part) override;
    void OnKeyDown(IEventSender* sender, int key) override;
    void OnKeyPressing(IEventSender* sender, int key) override;
    void OnKeyRepeat(IEventSender* sender, int key) override;
    void OnKeyUp(IEventSender* sender, int key) override;
    void OnFocusIn(IEventSender* sender) override;
    void OnFocusOut(IEventSender* sender) override;
    void OnScroll(IEventSender* sender, int position, int maximum) override;
    void OnTextChanged(IEventSender* sender) override;
    void OnCheckChanged(IEventSender* sender, bool checked) override;
    void OnItemSelected(IEventSender* sender, int index) override;

private:
    // The message of the sending part, appended with the int values in
    // argument order; null when the sender is no part.
    template <typename... Values>
    CGUIMessage* Queue(IEventSender* sender, std::int32_t kind, Values... values);
    // The message of the sending part with no values, appended.
    CGUIMessage* QueueEmpty(IEventSender* sender, std::int32_t kind, std::size_t capacity);

    std::vector<std::unique_ptr<CGUIMessage>> m_messages;
    std::string m_emptyText;
};

}  // namespace partsengine
