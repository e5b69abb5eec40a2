#pragma once

#include "model/archive/Archive.h"
#include "model/data/UninitializedAllocator.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace velloran {

// Growable contiguous array of trivially copyable values, the common body of CData and
// CFreqList. Sizes and indexes are int, as every caller counts points with int.
template <class T> class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }

    // New elements are value-initialised (zero); size 0 frees the buffer. growBy -1 keeps
    // the current step. A negative size throws std::invalid_argument.
    void SetSize(int newSize, int growBy = -1) {
        if (newSize < 0)
            throw std::invalid_argument("negative array size");
        if (growBy >= 0)
            m_growBy = growBy;
        if (newSize == 0) {
            Items().swap(m_items);
            return;
        }
        m_items.resize(static_cast<std::size_t>(newSize), T{});
    }
    int GetGrowBy() const { return m_growBy; }

    void RemoveAll() { SetSize(0); }

    // Element access; an index outside 0 .. size-1 throws std::out_of_range.
    T& operator[](int index) { return m_items[Checked(index)]; }
    const T& operator[](int index) const { return m_items[Checked(index)]; }
    T& ElementAt(int index) { return m_items[Checked(index)]; }
    T GetAt(int index) const { return m_items[Checked(index)]; }
    void SetAt(int index, const T& value) { m_items[Checked(index)] = value; }

    // Grows the size to index + 1 when needed, then stores value at index.
    void SetAtGrow(int index, const T& value) {
        if (index < 0)
            throw std::out_of_range("negative array index");
        if (index >= GetSize())
            SetSize(index + 1);
        m_items[static_cast<std::size_t>(index)] = value;
    }
    // Appends value; returns its index.
    int Add(const T& value) {
        SetAtGrow(GetSize(), value);
        return GetSize() - 1;
    }

    // The contiguous storage; null when the array is empty.
    T* GetData() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* GetData() const { return m_items.empty() ? nullptr : m_items.data(); }

    T* begin() { return m_items.data(); }
    T* end() { return m_items.data() + m_items.size(); }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_items.size(); }

protected:
    // Empties this array (step kept), then appends every element of source in order; the
    // storage is kept where it holds them.
    void CopyFrom(const PodArray& source) {
        if (&source == this)
            return;
        m_items.assign(source.m_items.begin(), source.m_items.end());
    }

    // Count in the archive's count form, then the elements as one block. On loading, the
    // array is replaced only once every element has been read; a count beyond what the
    // stream holds throws endOfFile before anything is allocated for it. The elements are
    // read straight into storage that is not zeroed first.
    void SerializeElements(CArchive& ar) {
        if (ar.IsStoring()) {
            ar.WriteArray(m_items.data(), m_items.size());
            return;
        }
        Items items = ar.ReadArray<T, UninitializedAllocator<T>>(
            static_cast<std::size_t>(std::numeric_limits<int>::max()));
        m_items.swap(items);
    }

private:
    // Every growth here without a value is a load that overwrites the new elements at once;
    // SetSize gives its zeros explicitly.
    using Items = std::vector<T, UninitializedAllocator<T>>;

    std::size_t Checked(int index) const {
        if (index < 0 || index >= GetSize())
            throw std::out_of_range("array index " + std::to_string(index) + " outside 0.." +
                                    std::to_string(GetSize() - 1));
        return static_cast<std::size_t>(index);
    }

    Items m_items;
    int m_growBy = 0;
};

} // namespace velloran
