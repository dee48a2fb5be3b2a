#pragma once

#include <memory>

namespace graph {

// A two-dimensional array kept as one block of rows × columns elements and a
// table of row pointers into it, so a lookup is two loads.
template <typename T>
class CArray2D {
public:
    CArray2D() = default;
    virtual ~CArray2D() = default;
    CArray2D(const CArray2D&) = delete;
    CArray2D& operator=(const CArray2D&) = delete;

    // Replaces the contents with rows × columns zero elements.
    void Resize(int rows, int columns) {
        m_block = std::make_unique<T[]>(static_cast<std::size_t>(rows) * columns);
        m_rows = std::make_unique<T*[]>(rows);
        for (int row = 0; row < rows; ++row)
            m_rows[row] = m_block.get() + static_cast<std::size_t>(row) * columns;
    }

    T* operator[](int row) { return m_rows[row]; }
    const T* operator[](int row) const { return m_rows[row]; }

private:
    std::unique_ptr<T[]> m_block;
    std::unique_ptr<T*[]> m_rows;
};

}  // namespace graph
