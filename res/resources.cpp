#include "res/resources.h"

extern "C" __attribute__((visibility("default"))) const PlvResourceTable* PlvGetResources()
{
    // Built once and kept for the module's lifetime: resource handles point into it.
    static const PlvResourceTable* s_table = [] {
        auto* entries = new std::vector<PlvResource>;
        AddVersionResources(*entries);
        AddWindowResources(*entries);
        AddResultsResources(*entries);
        AddSettingsResources(*entries);
        return new PlvResourceTable{static_cast<DWORD>(entries->size()), entries->data()};
    }();
    return s_table;
}
