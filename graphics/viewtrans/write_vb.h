#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/viewtrans/vertex_buffer.h"

namespace viewtrans {

// Locks an effect's buffer for writing and unlocks it when the writing ends.
class CWriteVB {
public:
    explicit CWriteVB(CVertexBuffer& buffer)
        : m_buffer(buffer.Get()), m_data(m_buffer != nullptr ? m_buffer->Lock() : nullptr) {}
    virtual ~CWriteVB() {
        if (m_data != nullptr)
            m_buffer->Unlock();
    }
    CWriteVB(const CWriteVB&) = delete;
    CWriteVB& operator=(const CWriteVB&) = delete;

    void* Data() const { return m_data; }

    // Copies the vertices into a buffer of at least their count, screen
    // positions moved by the buffer's pixel offset.
    template <class T>
    static bool Write(CVertexBuffer& buffer, const std::vector<T>& vertices) {
        if (static_cast<int>(vertices.size()) > buffer.GetCount())
            return false;
        CWriteVB lock(buffer);
        if (lock.Data() == nullptr)
            return false;
        if constexpr (std::is_same_v<T, PlainVertex> || std::is_same_v<T, ColourVertex>) {
            const float offset = buffer.GetPixelOffset();
            if (offset != 0.0f) {
                T* out = static_cast<T*>(lock.Data());
                for (std::size_t i = 0; i < vertices.size(); ++i) {
                    out[i] = vertices[i];
                    out[i].x += offset;
                    out[i].y += offset;
                }
                return true;
            }
        }
        std::memcpy(lock.Data(), vertices.data(), vertices.size() * sizeof(T));
        return true;
    }

private:
    IVertexBuffer* m_buffer;
    void* m_data;
};

}  // namespace viewtrans
