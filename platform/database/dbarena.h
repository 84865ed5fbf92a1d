// Memory for the objects that a drawing file brings into a database and for the groups they
// keep: taken in large blocks (in large pages where the system has them) and given back all at
// once with the database, which these objects never outlive. A drawing of 100,000 lines would
// otherwise ask the heap for 300,000 small blocks, and the system for a fresh page every few of
// them.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

class AcDbObject;

class DbObjectArena {
public:
    DbObjectArena() = default;
    ~DbObjectArena();
    DbObjectArena(const DbObjectArena&) = delete;
    DbObjectArena& operator=(const DbObjectArena&) = delete;

    // Memory that lives as long as the arena; alignment is a power of two of at most 16.
    void* allocate(std::size_t bytes, std::size_t alignment);

    // An object made in the arena; only dispose() ends it.
    template <class T, class... Args>
    T* make(Args&&... args)
    {
        static_assert(alignof(T) <= 16, "the arena aligns to 16 bytes at most");
        T* object = ::new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        markInArena(object);
        return object;
    }

    // Ends an object of a database: one made in an arena leaves its memory to the arena,
    // any other is deleted.
    static void dispose(AcDbObject* object) noexcept;

private:
    static void markInArena(AcDbObject* object) noexcept;
    void keepRoomForBlock();

    std::vector<void*> m_blocks;
    char* m_start = nullptr;  // the block being filled
    char* m_next = nullptr;
    char* m_end = nullptr;
};

// An object made in the arena when one is given, else on the heap.
template <class T, class... Args>
T* dbMakeObject(DbObjectArena* arena, Args&&... args)
{
    if (arena)
        return arena->make<T>(std::forward<Args>(args)...);
    return new T(std::forward<Args>(args)...);
}

// Owns a database's object through its stub.
struct DbObjectDisposer {
    void operator()(AcDbObject* object) const noexcept { DbObjectArena::dispose(object); }
};
