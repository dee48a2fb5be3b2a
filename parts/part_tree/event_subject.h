#pragma once

#include <cstddef>
#include <vector>

#include "parts/part_tree/event_observer.h"

namespace partsengine {

// The observers of one event source and the sender identity passed along.
// Observers are borrowed; each is listed once, in registration order.
class CEventSubject {
public:
    CEventSubject() = default;
    virtual ~CEventSubject() = default;

    // Adds the observer unless it is listed already (or null).
    void AddObserver(IEventObserver* observer);
    void RemoveObserver(IEventObserver* observer);
    bool HasObserver(IEventObserver* observer) const;
    void Clear() { m_observers.clear(); }

    void SetSender(IEventSender* sender) { m_sender = sender; }

    // Calls `event` (a member of IEventObserver) on every observer in
    // registration order with the sender first. The list is copied first,
    // so an observer may add or remove observers while it is called.
    template <typename... Params, typename... Args>
    void Notify(void (IEventObserver::*event)(IEventSender*, Params...), Args... args) const {
        // Events go out every frame (a hovered part's report), mostly to a
        // lone observer: that one is simply held.
        if (m_observers.size() == 1) {
            IEventObserver* observer = m_observers.front();
            (observer->*event)(m_sender, args...);
            return;
        }
        NotifyEach(event, args...);
    }

    void NotifyMouseEnter(int x, int y) const { Notify(&IEventObserver::OnMouseEnter, x, y); }
    void NotifyMouseLeave(int x, int y) const { Notify(&IEventObserver::OnMouseLeave, x, y); }
    void NotifyClick(int x, int y, int button) const { Notify(&IEventObserver::OnClick, x, y, button); }
    void NotifyDragBegin() const { Notify(&IEventObserver::OnDragBegin); }
    void NotifyDrag(int startX, int startY, int x, int y) const {
        Notify(&IEventObserver::OnDrag, startX, startY, x, y);
    }
    void NotifyDragEnd() const { Notify(&IEventObserver::OnDragEnd); }
    void NotifyDragEnter(int part) const { Notify(&IEventObserver::OnDragEnter, part); }
    void NotifyDragOver(int part, int x, int y) const { Notify(&IEventObserver::OnDragOver, part, x, y); }
    void NotifyDrop(int part, int x, int y) const { Notify(&IEventObserver::OnDrop, part, x, y); }
    void NotifyDragLeave(int part) const { Notify(&IEventObserver::OnDragLeave, part); }
    void NotifyFocusIn() const { Notify(&IEventObserver::OnFocusIn); }
    void NotifyFocusOut() const { Notify(&IEventObserver::OnFocusOut); }
    void NotifyTextChanged() const { Notify(&IEventObserver::OnTextChanged); }
    void NotifyItemSelected(int index) const { Notify(&IEventObserver::OnItemSelected, index); }

private:
    template <typename... Params, typename... Args>
    [[gnu::noinline]] void NotifyEach(void (IEventObserver::*event)(IEventSender*, Params...),
                                      Args... args) const {
        // The usual few observers are copied without a heap copy.
        const std::size_t count = m_observers.size();
        if (count <= kLocalObservers) {
            IEventObserver* observers[kLocalObservers];
            for (std::size_t i = 0; i < count; ++i)
                observers[i] = m_observers[i];
            for (std::size_t i = 0; i < count; ++i)
                (observers[i]->*event)(m_sender, args...);
            return;
        }
        const std::vector<IEventObserver*> observers = m_observers;
        for (IEventObserver* observer : observers)
            (observer->*event)(m_sender, args...);
    }

    static constexpr std::size_t kLocalObservers = 4;
    std::vector<IEventObserver*> m_observers;
    IEventSender* m_sender = nullptr;
};

}  // namespace partsengine
