#include "main_system/services/set_callback.h"

#include <utility>

namespace kolm0 {

void CSetCallback::Add(IInterface* object) {
    if (object)
        m_objects.push_back(object);
}

void CSetCallback::ReleaseAll() {
    // A Release may add to the list again; those wait for the next round.
    std::vector<IInterface*> objects;
    objects.swap(m_objects);
    for (IInterface* object : objects)
        object->Release();
}

}  // namespace kolm0
