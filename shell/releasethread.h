// The release thread: what a cancelled run leaves to free (its elements, areas and curves, the
// lists of the stage it was in) is freed on a thread of its own, so that the run answers the
// cancel at once and the freeing happens behind it.
//
// Ownership stays whole: an item handed over belongs to the release thread, which deletes it
// in the order items came. JoinReleaseThread waits until everything handed over is freed; the
// next run starts with it, the module's unload calls it, and tools call it before they exit.
// An item must free itself without the state of the thread that handed it over (the engine's
// per-thread hull maps, a thread's open transaction): only plain owners are handed over.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

class ReleaseItem {
public:
    virtual ~ReleaseItem() = default;
};

// True while the user's cancel unwinds the run: the cancel flag is set and an exception is in
// flight. Owners that free their contents as the cancel passes hand them over instead.
bool IsCancelUnwinding() noexcept;

// Hands the item to the release thread, starting the thread when none runs. When the thread
// cannot be had (no memory, no thread), the item is freed here: nothing is lost either way.
void ReleaseInBackground(std::unique_ptr<ReleaseItem> item) noexcept;

// The contents of a container, with what frees them (for containers of owning pointers).
template <class Container, class Free>
class ReleasedContents : public ReleaseItem {
public:
    ReleasedContents(Container& contents, Free free) : m_Free(std::move(free))
    {
        m_Contents.swap(contents);
    }
    ~ReleasedContents() override { m_Free(m_Contents); }
    ReleasedContents(const ReleasedContents&) = delete;
    ReleasedContents& operator=(const ReleasedContents&) = delete;

private:
    Container m_Contents;
    Free m_Free;
};

// Moves the contents into an item for the release thread, where `free(contents)` runs and the
// container goes; the caller's container is left empty. When no item can be made, `free` runs
// here.
template <class Container, class Free>
void ReleaseContentsInBackground(Container& contents, Free free) noexcept
{
    if (contents.empty())
        return;
    std::unique_ptr<ReleaseItem> item;
    try {
        item.reset(new ReleasedContents<Container, Free>(contents, free));
    } catch (...) {
        free(contents);
        contents.clear();
        return;
    }
    ReleaseInBackground(std::move(item));
}

// The same for a container that owns what it holds: its destructor frees it all.
template <class Container>
void ReleaseContentsInBackground(Container& contents) noexcept
{
    ReleaseContentsInBackground(contents, [](Container&) {});
}

// Hands a container local to a step to the release thread when the user's cancel unwinds the
// step; a step left in any other way frees it as before. Declared after the container, so that
// it acts before the container is destroyed.
template <class Container>
class ReleaseOnCancel {
public:
    explicit ReleaseOnCancel(Container& contents) : m_Contents(contents) {}
    ~ReleaseOnCancel()
    {
        if (IsCancelUnwinding())
            ReleaseContentsInBackground(m_Contents);
    }
    ReleaseOnCancel(const ReleaseOnCancel&) = delete;
    ReleaseOnCancel& operator=(const ReleaseOnCancel&) = delete;

private:
    Container& m_Contents;
};

// Waits until every item handed over before the call is freed and the thread has ended.
void JoinReleaseThread() noexcept;

// Items handed over and not yet freed; for tests and measuring tools.
std::size_t PendingReleaseCount() noexcept;
