// The results dialog's menu and its accelerator table. The menu's texts are placeholders: the
// dialog puts the texts of the run's language on every popup and item when it opens.
#include "res/resources.h"

namespace {

const char kResultsMenu[] = R"plv(1256 MENU
BEGIN
    POPUP "Edit"
    BEGIN
        MENUITEM "Add all to the list", 32777
        MENUITEM SEPARATOR
        MENUITEM "Select all", 1325
        MENUITEM "Remove from the list", 1310
        MENUITEM "Merge selected areas", 1320
        MENUITEM SEPARATOR
        MENUITEM "Rebuild indexes", 32786
    END
    POPUP "Export"
    BEGIN
        MENUITEM "Copy to the clipboard", 32795
        MENUITEM "Export to *.TXT", 1352
        MENUITEM "Export to *.CSV", 1350
    END
    POPUP "Mark"
    BEGIN
        MENUITEM "Insert [indexes]", 32788
        MENUITEM "Insert [areas]", 32782
        MENUITEM "Insert [perimeters]", 32797
        MENUITEM "Insert [indexes + areas]", 32790
        MENUITEM "Insert [indexes + perimeters]", 32799
        MENUITEM "Insert [indexes + areas + perimeters]", 32801
        MENUITEM SEPARATOR
        MENUITEM "Insert table", 32784
        MENUITEM "Insert boundaries", 32793
        MENUITEM SEPARATOR
        MENUITEM "Delete all inserted objects", 32802
    END
END
)plv";

const char kResultsAccelerators[] = R"plv(128 ACCELERATORS
BEGIN
    "C", 32795, VIRTKEY, CONTROL
    VK_DELETE, 1310, VIRTKEY
    "A", 1325, VIRTKEY, CONTROL
END
)plv";

}  // namespace

void AddResultsResources(std::vector<PlvResource>& table)
{
    table.push_back(TextResource(RT_MENU, 1256, kResultsMenu));
    table.push_back(TextResource(RT_ACCELERATOR, 128, kResultsAccelerators));
}
