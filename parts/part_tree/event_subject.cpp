/*
 * Keeps the observer list free of nulls and duplicates, so that one event reaches an observer
 * once.
 */
#include "parts/part_tree/event_subject.h"

#include <algorithm>

namespace partsengine {

void CEventSubject::AddObserver(IEventObserver* observer) {
    if (observer && !HasObserver(observer))
        m_observers.push_back(observer);
}

void CEventSubject::RemoveObserver(IEventObserver* observer) {
    // Keeps the order of the others; an unlisted observer changes nothing.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

bool CEventSubject::HasObserver(IEventObserver* observer) const {
    return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

}  // namespace partsengine
