// The runtime's growable array. Indices are int, as callers compare them with signed counts;
// an index outside [0, length) is a caller's fault and is checked in debug builds.
#pragma once

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <utility>
#include <vector>

// Reallocation policies named by callers as the second template argument. The storage below
// always moves or copies elements properly, so both behave the same.
template <class T>
struct AcArrayMemCopyReallocator {};
template <class T>
struct AcArrayObjectCopyReallocator {};

// Owns its elements in a std::vector, so copying an array copies the elements. Growth, insertion
// and removal can invalidate references, iterators and pointers into it. Arrays that differ only
// in R are still different types and do not convert to one another.
template <class T, class R = AcArrayMemCopyReallocator<T>>
class AcArray {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    // physicalLength only reserves room: length() stays 0 and no index is valid until elements are
    // added. Zero or a negative value reserves nothing.
    explicit AcArray(int physicalLength = 0, int growLength = 8) : m_growLength(growLength)
    {
        if (physicalLength > 0)
            m_data.reserve(static_cast<size_t>(physicalLength));
    }
    AcArray(const AcArray&) = default;
    // Moving hands over the buffer without touching the elements. Being noexcept, it lets a
    // std::vector of arrays move them when it reallocates instead of copying each one.
    AcArray(AcArray&&) noexcept = default;
    AcArray& operator=(const AcArray&) = default;
    AcArray& operator=(AcArray&&) noexcept = default;
    // Braces choose this constructor for numbers: AcArray<int>{5} holds the single element 5,
    // whereas AcArray<int>(5) is empty with room for five.
    AcArray(std::initializer_list<T> values) : m_data(values) {}

    // Only the elements and their order count; capacity and grow length do not.
    bool operator==(const AcArray& other) const { return m_data == other.m_data; }
    bool operator!=(const AcArray& other) const { return !(m_data == other.m_data); }

    // The check is an assert, so with NDEBUG defined an index out of range is undefined behaviour.
    // The same goes for at(), first() and last().
    T& operator[](int i)
    {
        assert(isValid(i));
        return m_data[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const
    {
        assert(isValid(i));
        return m_data[static_cast<size_t>(i)];
    }
    T& at(int i)
    {
        assert(isValid(i));
        return m_data[static_cast<size_t>(i)];
    }
    const T& at(int i) const
    {
        assert(isValid(i));
        return m_data[static_cast<size_t>(i)];
    }
    // Overwrites an existing element; it does not extend the array, so i must already be valid.
    AcArray& setAt(int i, const T& value)
    {
        at(i) = value;
        return *this;
    }
    AcArray& setAll(const T& value)
    {
        std::fill(m_data.begin(), m_data.end(), value);
        return *this;
    }

    T& first()
    {
        assert(!isEmpty());
        return m_data.front();
    }
    const T& first() const
    {
        assert(!isEmpty());
        return m_data.front();
    }
    T& last()
    {
        assert(!isEmpty());
        return m_data.back();
    }
    const T& last() const
    {
        assert(!isEmpty());
        return m_data.back();
    }

    // Returns the index of the new element.
    int append(const T& value)
    {
        // push_back copes with value being an element of this same array, even when the append
        // reallocates.
        m_data.push_back(value);
        return length() - 1;
    }
    int append(T&& value)
    {
        m_data.push_back(std::move(value));
        return length() - 1;
    }
    // Returns the array so that calls can be chained, unlike the single-element overloads, which
    // return an index.
    AcArray& append(const AcArray& other)
    {
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return *this;
    }
    // index may equal length(), which appends.
    AcArray& insertAt(int index, const T& value)
    {
        assert(index >= 0 && index <= length());
        m_data.insert(m_data.begin() + index, value);
        return *this;
    }

    // Later elements move down by one. A forward loop that removes as it goes must therefore not
    // advance after a removal, or it skips an element.
    AcArray& removeAt(int index)
    {
        assert(isValid(index));
        m_data.erase(m_data.begin() + index);
        return *this;
    }
    // Removes elements [startIndex, endIndex], both inclusive.
    AcArray& removeSubArray(int startIndex, int endIndex)
    {
        assert(isValid(startIndex) && isValid(endIndex) && startIndex <= endIndex);
        // erase takes a half-open range, hence the + 1: removeSubArray(1, 3) on five elements
        // drops indices 1, 2 and 3 and leaves two.
        m_data.erase(m_data.begin() + startIndex, m_data.begin() + endIndex + 1);
        return *this;
    }
    // Shifts all remaining elements, so its cost grows with the length; removeLast moves none.
    AcArray& removeFirst()
    {
        assert(!isEmpty());
        m_data.erase(m_data.begin());
        return *this;
    }
    AcArray& removeLast()
    {
        assert(!isEmpty());
        m_data.pop_back();
        return *this;
    }
    // Removes the first element equal to value at or after startIndex; false if none.
    bool remove(const T& value, int startIndex = 0)
    {
        int at = -1;
        if (!find(value, at, startIndex))
            return false;
        // value may refer to an element of this array, as it is no longer read once the search is
        // over.
        removeAt(at);
        return true;
    }
    AcArray& removeAll()
    {
        // clear() destroys the elements but keeps the capacity, so refilling to the same size does
        // not reallocate.
        m_data.clear();
        return *this;
    }

    bool contains(const T& value, int startIndex = 0) const
    {
        int at = -1;
        return find(value, at, startIndex);
    }
    // foundAt is written only on success, so callers that need a default set it beforehand, as the
    // -1 in the wrappers does. A negative startIndex searches from 0, and one at or past the end
    // finds nothing.
    bool find(const T& value, int& foundAt, int startIndex = 0) const
    {
        for (int i = std::max(startIndex, 0); i < length(); ++i) {
            if (m_data[static_cast<size_t>(i)] == value) {
                foundAt = i;
                return true;
            }
        }
        return false;
    }
    // Index of the first element equal to value, or -1.
    int find(const T& value) const
    {
        int at = -1;
        return find(value, at) ? at : -1;
    }
    // The start index needs this separate name because find(value, n) with an int variable n would
    // take n as the output foundAt.
    int findFrom(const T& value, int startIndex) const
    {
        int at = -1;
        return find(value, at, startIndex) ? at : -1;
    }

    int length() const { return static_cast<int>(m_data.size()); }
    int logicalLength() const { return length(); }
    int physicalLength() const { return static_cast<int>(m_data.capacity()); }
    bool isEmpty() const { return m_data.empty(); }
    int growLength() const { return m_growLength; }
    AcArray& setGrowLength(int n)
    {
        m_growLength = n;
        return *this;
    }

    // Growing fills new slots with default values.
    AcArray& setLogicalLength(int n)
    {
        // A negative n counts as 0. T must be default constructible for this to compile, even when
        // the call only shrinks. Shrinking keeps the capacity.
        m_data.resize(static_cast<size_t>(std::max(n, 0)));
        return *this;
    }
    // Shrinking below the logical length drops the trailing elements.
    AcArray& setPhysicalLength(int n)
    {
        const size_t want = static_cast<size_t>(std::max(n, 0));
        // The length has to come down first, since capacity cannot fall below it. With five
        // elements and n = 3, the last two are dropped and then the spare room is given up.
        // shrink_to_fit is only a request, so physicalLength() may stay larger.
        if (want < m_data.size())
            m_data.resize(want);
        if (want > m_data.capacity())
            m_data.reserve(want);
        else
            m_data.shrink_to_fit();
        return *this;
    }

    AcArray& reverse()
    {
        std::reverse(m_data.begin(), m_data.end());
        return *this;
    }
    AcArray& swap(int i, int j)
    {
        std::swap(at(i), at(j));
        return *this;
    }

    // The pointer holds until the next change that reallocates. For an empty array it may be null
    // and must not be dereferenced.
    T* asArrayPtr() { return m_data.data(); }
    const T* asArrayPtr() const { return m_data.data(); }

    iterator begin() { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator begin() const { return m_data.begin(); }
    const_iterator end() const { return m_data.end(); }

    // The test behind the index asserts; on an empty array no index passes.
    bool isValid(int i) const { return i >= 0 && i < length(); }

private:
    // T cannot be bool: std::vector<bool> packs its bits, so operator[] would have no bool to
    // refer to.
    std::vector<T> m_data;
    int m_growLength = 8;
};
