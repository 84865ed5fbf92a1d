/*
 * Multiplies the entity count of a block definition by the number of instances its reference
 * places, and words the message for a count over budget.
 */
#include "run/expansionbudget.h"

#include "database/acdb.h"
#include "database/dbblockref.h"

namespace {

unsigned long long Instances(const AcDbBlockReference* reference)
{
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    if (const auto* multiple = AcDbMInsertBlock::cast(reference))
        return static_cast<unsigned long long>(multiple->rows()) * multiple->columns();
    return 1;
}

}  // namespace

ExpansionTooLarge::ExpansionTooLarge(std::wstring blockName, unsigned long long curves)
{
    // A saturated count is only a lower bound, hence the "more than" wording.
    m_Message = L"Block \"" + blockName + L"\" would be taken apart into " +
                (curves >= kPlvCountSaturated ? L"more than " + std::to_wstring(kPlvCountSaturated)
                                              : std::to_wstring(curves)) +
                L" curves, more than the " + std::to_wstring(MAX_EXPANDED_CURVES) +
                L" a run can take; the run stops. Select fewer objects, or explode the block "
                L"first.";
}

unsigned long long CountExpandedEntities(AcDbObjectId referenceId)
{
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForRead) != Acad::eOk || !reference)
        return 0;
    // Everything needed is read before close; the count itself works from the block id alone.
    const AcDbObjectId block = reference->blockTableRecord();
    const unsigned long long instances = Instances(reference);
    reference->close();
    const unsigned long long each = PlvExpandedEntityCount(block);
    // Dividing the limit instead of multiplying first keeps the product from overflowing.
    return each >= kPlvCountSaturated / instances ? kPlvCountSaturated : each * instances;
}
