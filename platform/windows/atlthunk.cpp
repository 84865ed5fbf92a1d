#include "windows/atlthunk.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace {

constexpr size_t kThunks = 2048;

struct Slot {
    std::atomic<WNDPROC> target{nullptr};
    std::atomic<void*> self{nullptr};
    bool used = false;
};

Slot g_slots[kThunks];
std::mutex g_mutex;
size_t g_inUse = 0;
size_t g_limit = kThunks;

template <size_t I>
LRESULT Trampoline(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Slot& s = g_slots[I];
    WNDPROC target = s.target.load();
    // A released slot has a null target, so a late message is answered with 0.
    return target ? target((HWND)s.self.load(), msg, wParam, lParam) : 0;
}

template <size_t... I>
constexpr std::array<WNDPROC, kThunks> MakeTable(std::index_sequence<I...>)
{
    return {{&Trampoline<I>...}};
}

const std::array<WNDPROC, kThunks> g_table = MakeTable(std::make_index_sequence<kThunks>{});

// Returns kThunks when the address is not from this pool, which callers treat as nothing to do.
size_t IndexOf(WNDPROC thunk)
{
    for (size_t i = 0; i < kThunks; ++i)
        if (g_table[i] == thunk)
            return i;
    return kThunks;
}

}  // namespace

WNDPROC PlvAllocThunk(WNDPROC target, void* self)
{
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_inUse >= g_limit)
        return nullptr;
    for (size_t i = 0; i < kThunks; ++i) {
        if (g_slots[i].used)
            continue;
        g_slots[i].used = true;
        g_slots[i].target = target;
        g_slots[i].self = self;
        ++g_inUse;
        return g_table[i];
    }
    return nullptr;
}

void PlvUpdateThunk(WNDPROC thunk, WNDPROC target, void* self)
{
    size_t i = IndexOf(thunk);
    if (i == kThunks)
        return;
    g_slots[i].target = target;
    g_slots[i].self = self;
}

void PlvFreeThunk(WNDPROC thunk)
{
    size_t i = IndexOf(thunk);
    if (i == kThunks)
        return;
    std::lock_guard<std::mutex> g(g_mutex);
    // A second release must not lower g_inUse again.
    if (!g_slots[i].used)
        return;
    g_slots[i].used = false;
    g_slots[i].target = nullptr;
    g_slots[i].self = nullptr;
    --g_inUse;
}

size_t PlvThunksInUse()
{
    std::lock_guard<std::mutex> g(g_mutex);
    return g_inUse;
}

void PlvLimitThunks(size_t count)
{
    std::lock_guard<std::mutex> g(g_mutex);
    g_limit = count == 0 ? kThunks : count;
}
