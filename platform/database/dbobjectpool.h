// Memory for the many database objects that a caller makes in one go and that end at about the
// same time, such as the copies of every curve of a selection. Each fresh page of the heap costs
// the system a fault of its own, and the faults of a hundred thousand copies cost more than the
// copying: while a pool scope is open, its thread's objects are taken from 2 MiB blocks in large
// pages where the system has them. A block goes back when the last object made in it is
// deleted, on whatever thread that happens; deleting an object stays as it is everywhere.
#pragma once

#include <cstddef>

namespace dbpool {
struct Block;
}

// The blocks being filled for one batch of objects; the objects may outlive it.
class DbObjectPool {
public:
    DbObjectPool() = default;
    ~DbObjectPool();
    DbObjectPool(const DbObjectPool&) = delete;
    DbObjectPool& operator=(const DbObjectPool&) = delete;

    // Memory aligned to 16 bytes; throws std::bad_alloc.
    void* allocate(std::size_t bytes);

private:
    dbpool::Block* m_block = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

// While one lives, the database objects its thread makes with new take their memory from the
// pool. Scopes nest: the inner one takes the objects until it ends.
class DbObjectPoolScope {
public:
    explicit DbObjectPoolScope(DbObjectPool& pool) noexcept;
    ~DbObjectPoolScope();
    DbObjectPoolScope(const DbObjectPoolScope&) = delete;
    DbObjectPoolScope& operator=(const DbObjectPoolScope&) = delete;

private:
    DbObjectPool* m_outer;
};

namespace dbpool {

// The memory of a database object made with new: from the thread's open pool scope if there
// is one, else from the heap. Aligned to 16 bytes; throws std::bad_alloc.
void* allocateObject(std::size_t bytes);
// Gives back memory of allocateObject, whichever of the two it came from.
void freeObject(void* object) noexcept;

}  // namespace dbpool
