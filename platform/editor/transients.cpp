/*
 * Keeps one process-wide list of drawables with a snapshot of how each was last drawn. Adding puts
 * an entry in the list, updating redraws its snapshot in place, and erasing narrows its viewports
 * or drops it. The manager object holds no data of its own: its methods and the free functions at
 * the end all work on the same registry. Each of them takes the registry's mutex itself, so none
 * may be called while that mutex is held. Readers get a sorted copy, not the live list.
 */
#include "editor/transients.h"

#include <algorithm>
#include <mutex>

namespace {

// The sequence number stays with the entry for its whole life, so an update does not change its
// place in the drawing order.
struct Entry {
    PlvTransientRecord record;
    unsigned long sequence = 0;
};

struct Registry {
    // Not recursive: a second lock from the same thread would hang or worse, which is why
    // eraseTransients lets go of it before calling eraseTransient.
    std::mutex mutex;
    std::vector<Entry> entries;
    unsigned long nextSequence = 1;

    // Linear search by pointer identity. The caller must hold the mutex, and the iterator is good
    // only until the entries next change.
    std::vector<Entry>::iterator find(const AcGiDrawable* drawable)
    {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.record.drawable == drawable; });
    }
};

Registry& registry()
{
    // Allocated once and not deleted, so code that runs during program exit can still use it.
    static Registry* s_registry = new Registry;
    return *s_registry;
}

std::vector<int> toVector(const AcArray<int>& viewports)
{
    std::vector<int> out;
    for (int i = 0; i < viewports.length(); ++i)
        out.push_back(viewports[i]);
    // Sorted and free of duplicates because set_difference and the size comparison in
    // eraseTransient depend on it: 3, 2, 3 becomes 2, 3.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// What the graphics system keeps of a drawable when it draws it.
void draw(PlvTransientRecord& record, AcGiDrawable* drawable)
{
    // Cleared first, so a drawable that is no entity ends with a null copy and default colour and
    // transparency.
    record.drawn.reset();
    record.color = AcCmColor();
    record.transparency = AcCmTransparency();
    if (auto* entity = AcDbEntity::cast(drawable)) {
        // The clone belongs to the record; later changes to the caller's entity do not reach it.
        record.drawn.reset(AcDbEntity::cast(entity->clone()));
        record.color = entity->color();
        record.transparency = entity->transparency();
    }
}

}  // namespace

bool AcGiTransientManager::addTransient(AcGiDrawable* pDrawable, AcGiTransientDrawingMode mode,
                                        int subDrawingMode, const AcArray<int>& viewportNumbers)
{
    // kAcGiDrawingModeCount is the end marker of the enum, not a mode, so it is refused as well.
    if (!pDrawable || mode < kAcGiMain || mode >= kAcGiDrawingModeCount)
        return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // One entry per drawable: a second add is refused even for other viewports or another mode.
    if (r.find(pDrawable) != r.entries.end())
        return false;
    Entry entry;
    entry.record.drawable = pDrawable;
    entry.record.mode = mode;
    entry.record.subDrawingMode = subDrawingMode;
    entry.record.viewports = toVector(viewportNumbers);
    entry.sequence = r.nextSequence++;
    draw(entry.record, pDrawable);
    r.entries.push_back(std::move(entry));
    return true;
}

bool AcGiTransientManager::eraseTransient(AcGiDrawable* pDrawable,
                                          const AcArray<int>& viewportNumbers)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.find(pDrawable);
    // An unknown drawable and a null one end the same way, before the iterator is dereferenced.
    if (!pDrawable || it == r.entries.end())
        return false;
    const std::vector<int> erased = toVector(viewportNumbers);
    std::vector<int>& shown = it->record.viewports;
    if (erased.empty() || shown.empty()) {
        // Every viewport goes, or a drawable shown everywhere leaves the screen altogether.
        r.entries.erase(it);
        return true;
    }
    // Shown in 2, 3, 5 and erased from 3 leaves 2, 5.
    std::vector<int> left;
    std::set_difference(shown.begin(), shown.end(), erased.begin(), erased.end(),
                        std::back_inserter(left));
    // Nothing was taken away, so the drawable was not shown in the viewports named.
    if (left.size() == shown.size())
        return false;
    // The entry must go here: storing the empty list would mean every viewport and show the
    // drawable everywhere.
    if (left.empty())
        r.entries.erase(it);
    else
        shown = left;
    return true;
}

bool AcGiTransientManager::eraseTransients(AcGiTransientDrawingMode mode, int subDrawingMode,
                                           const AcArray<int>& viewportNumbers)
{
    // Collected first because eraseTransient locks the mutex again and removes entries from the
    // vector being walked.
    std::vector<AcGiDrawable*> victims;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const Entry& e : r.entries)
            if (e.record.mode == mode && e.record.subDrawingMode == subDrawingMode)
                victims.push_back(const_cast<AcGiDrawable*>(e.record.drawable));
    }
    bool any = false;
    // The call stands left of the or, so it still runs for the remaining drawables once one has
    // succeeded.
    for (AcGiDrawable* d : victims)
        any = eraseTransient(d, viewportNumbers) || any;
    return any;
}

// The viewport list is ignored: there is one snapshot per drawable, shared by all its viewports.
void AcGiTransientManager::updateTransient(AcGiDrawable* pDrawable,
                                           const AcArray<int>& /*viewportNumbers*/)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.find(pDrawable);
    if (!pDrawable || it == r.entries.end())
        return;
    draw(it->record, pDrawable);
    ++it->record.updates;
}

AcGiTransientManager* acgiGetTransientManager()
{
    static AcGiTransientManager* s_manager = new AcGiTransientManager;
    return s_manager;
}

std::vector<PlvTransientRecord> PlvTransientRecords()
{
    // Copied under the lock and sorted outside it. The copies share the drawn entities, and an
    // update meanwhile gives the live record a new clone without touching these.
    std::vector<Entry> entries;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        entries = r.entries;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.record.mode != b.record.mode)
            return a.record.mode < b.record.mode;
        if (a.record.subDrawingMode != b.record.subDrawingMode)
            return a.record.subDrawingMode < b.record.subDrawingMode;
        // Sequence numbers are unique within the list, so this settles every tie between mode and
        // sub-mode.
        return a.sequence < b.sequence;
    });
    std::vector<PlvTransientRecord> out;
    out.reserve(entries.size());
    for (Entry& e : entries)
        out.push_back(std::move(e.record));
    return out;
}

size_t PlvTransientCount()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.entries.size();
}

bool PlvIsTransientShown(const AcGiDrawable* drawable)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return drawable && r.find(drawable) != r.entries.end();
}

void PlvClearTransients()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The sequence counter runs on, which is harmless to the order as only its growth matters.
    r.entries.clear();
}
