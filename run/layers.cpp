/*
 * Finds, creates and edits layers in the working database. ListLayers takes a snapshot of ids and
 * names, and the searching functions walk that snapshot, so the layer table is closed again before
 * a layer is opened for change. Records are opened for read and upgraded only when something must
 * be written. ResolveOutputLayer sits on top: it picks a layer by the settings, has it made usable
 * or created, and treats an id that is still null as the sign that the choice failed.
 */
#include "run/layers.h"

#include "engine/debugoutput.h"
#include "run/doclockscope.h"
#include "run/namecompare.h"
#include "run/workingdatabase.h"
#include "shell/globals.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "database/dbdatabase.h"

#include <memory>

void ListLayers(LayerListing& listing)
{
    AcDbDatabase* database = WorkingDatabase();
    if (database == nullptr)
        return;
    AcDbLayerTable* table = nullptr;
    if (database->getLayerTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr)
        return;
    // Cleared only once the table is open, which keeps the caller's old listing on an earlier
    // failure. If the iterator fails after this, the listing is empty.
    listing.clear();
    AcDbLayerTableIterator* rawIterator = nullptr;
    if (table->newIterator(rawIterator, true, true) != Acad::eOk)
        rawIterator = nullptr;
    std::unique_ptr<AcDbLayerTableIterator> iterator(rawIterator);
    if (iterator)
        iterator->start(true, true);
    // The two true arguments mean forwards and skipping erased records.
    for (; iterator && !iterator->done(); iterator->step(true, true)) {
        AcDbObjectId layerId;
        if (iterator->getRecordId(layerId) != Acad::eOk)
            continue;
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, layerId, AcDb::kForRead) != Acad::eOk)
            continue;
        const ACHAR* name = nullptr;
        LayerEntry entry;
        entry.m_Id = layerId;
        // An entry whose name cannot be read is still listed, with an empty name, because callers
        // such as RememberLockedLayers need only the id.
        if (layer->getName(name) == Acad::eOk && name != nullptr)
            entry.m_Name = name;
        layer->close();
        listing.push_back(entry);
    }
    // Freed by hand so that the iterator is gone before its table is closed; the destructor would
    // run only after that.
    iterator.reset();
    table->close();
}

void RememberLockedLayers(std::deque<AcDbObjectId>& lockedLayers)
{
    lockedLayers.clear();
    LayerListing listing;
    ListLayers(listing);
    for (const LayerEntry& entry : listing) {
        if (entry.m_Id.isNull())
            continue;
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, entry.m_Id, AcDb::kForRead) != Acad::eOk) {
            ShowWarningBox(L"PointerObject error #1238");
            continue;
        }
        // The lock state is read from the record itself, since a LayerEntry carries just the id
        // and the name.
        if (layer->isLocked())
            lockedLayers.push_back(entry.m_Id);
        layer->close();
    }
}

void SetLayersLocked(const std::deque<AcDbObjectId>& layers, bool locked)
{
    for (const AcDbObjectId& layerId : layers) {
        if (layerId.isNull())
            continue;
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, layerId, AcDb::kForRead) != Acad::eOk) {
            ShowWarningBox(L"PointerObject error #1338");
            continue;
        }
        // When the upgrade is refused the layer keeps its present state without a warning, and the
        // loop goes on to the next one.
        if (layer->upgradeOpen() == Acad::eOk)
            layer->setIsLocked(locked);
        layer->close();
    }
}

int CreateLayer(const std::wstring& name, AcDbObjectId& layerId)
{
    AcDbDatabase* database = WorkingDatabase();
    if (database == nullptr)
        return Acad::eNoDatabase;
    AcDbLayerTable* table = nullptr;
    const Acad::ErrorStatus openStatus = database->getLayerTable(table, AcDb::kForRead);
    // A null table reported with eOk would reach the caller as 0, that is as success, so it is
    // turned into eNullObjectPointer.
    if (openStatus != Acad::eOk || table == nullptr)
        return openStatus != Acad::eOk ? openStatus : Acad::eNullObjectPointer;
    const Acad::ErrorStatus upgradeStatus = table->upgradeOpen();
    if (upgradeStatus != Acad::eOk) {
        WriteDebugOutput(L"\nUpgradeOpen error: %d", static_cast<int>(upgradeStatus));
    } else {
        // A record the table refuses belongs to nobody and is freed here.
        std::unique_ptr<AcDbLayerTableRecord> layer(new AcDbLayerTableRecord());
        Acad::ErrorStatus addStatus = layer->setName(name.c_str());
        AcDbObjectId newId;
        if (addStatus == Acad::eOk)
            addStatus = table->add(newId, layer.get());
        if (addStatus != Acad::eOk) {
            WriteDebugOutput(L"\npNewLayer error: %d", static_cast<int>(addStatus));
        } else {
            layerId = newId;
            // Once added, the record belongs to the database: it must be closed and no longer
            // deleted, hence the release.
            layer.release()->close();
        }
    }
    table->close();
    return 0;
}

int GetOrCreateLayer(const std::wstring& name, AcDbObjectId& layerId)
{
    LayerListing listing;
    ListLayers(listing);
    for (const LayerEntry& entry : listing) {
        // The first match in table order wins.
        if (IsSameNameNoCase(entry.m_Name, name)) {
            layerId = entry.m_Id;
            MakeLayerUsable(layerId);
            return RESULT_DONE;
        }
    }
    // CreateLayer takes no document lock itself, unlike MakeLayerUsable above, so it is taken
    // here.
    DocumentLockScope lock(WorkingDatabase());
    if (lock.IsLocked())
        CreateLayer(name, layerId);
    return RESULT_DONE;
}

int MakeLayerUsable(AcDbObjectId layerId)
{
    DocumentLockScope lock(WorkingDatabase());
    if (!lock.IsLocked())
        return RESULT_DONE;
    AcDbObject* object = nullptr;
    if (layerId.isNull() || acdbOpenObject(object, layerId, AcDb::kForRead) != Acad::eOk ||
        object == nullptr)
        return RESULT_DONE;
    AcDbLayerTableRecord* layer = AcDbLayerTableRecord::cast(object);
    if (layer == nullptr || layer->upgradeOpen() != Acad::eOk) {
        // Closed through object because layer is null when the id names something other than a
        // layer.
        object->close();
        return RESULT_DONE;
    }
    if (layer->isOff())
        layer->setIsOff(false);
    if (layer->isFrozen())
        layer->setIsFrozen(false);
    if (layer->isLocked())
        layer->setIsLocked(false);
    if (layer->isHidden())
        layer->setIsHidden(false);
    layer->downgradeOpen();
    layer->close();
    return RESULT_DONE;
}

void ResolveOutputLayer(AcDbObjectId& outputLayerId)
{
    // GetOrCreateLayer returns the same code whether it succeeds or not, so the null id is what
    // the last test below relies on.
    outputLayerId.setNull();
    const CSettingsData defaults;
    const CSettingsData& settings = g_Settings != nullptr ? *g_Settings : defaults;
    const int useCustomLayer = static_cast<signed char>(settings.m_UseCustomLayer);
    // 0 takes the current layer and 1 the named one; any other value takes neither branch and ends
    // at the product's layer.
    if (useCustomLayer == 0) {
        AcDbDatabase* database = WorkingDatabase();
        if (database != nullptr)
            outputLayerId = database->clayer();
        if (!outputLayerId.isNull())
            MakeLayerUsable(outputLayerId);
    } else if (useCustomLayer == 1) {
        const std::wstring layerName = settings.m_CustomLayerName;
        GetOrCreateLayer(layerName, outputLayerId);
    }
    if (outputLayerId.isNull())
        GetOrCreateLayer(g_ProductName, outputLayerId);
}
