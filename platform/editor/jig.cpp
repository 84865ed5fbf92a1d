/*
 * Runs the drag of a jig: the prompt loop in drag() waits for an answer while cursor points arrive
 * through the drag listener. Each point goes through sample(), which stores it for acquirePoint(),
 * asks the sampler and, after a successful update, redraws the entity as a transient. The answer
 * that ends the loop decides the status returned, and the listener and the transient are removed
 * on the way out. Adding the entity to the database is a separate step, append().
 */
#include "editor/jig.h"

#include "database/dbdatabase.h"
#include "editor/cmdline.h"
#include "editor/editorinternal.h"
#include "editor/inputpoints.h"
#include "editor/keywords.h"
#include "editor/prompts.h"
#include "editor/transients.h"
#include "runtime/wformat.h"

#include <cstdarg>

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdJig, AcRxObject);

void AcEdJig::setDispPrompt(const ACHAR* format, ...)
{
    if (!format) {
        m_prompt.clear();
        return;
    }
    va_list args;
    va_start(args, format);
    m_prompt = PlvFormatV(format, args);
    va_end(args);
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point)
{
    // Outside a drag there is no current sample, so the caller's point is left untouched.
    if (!m_dragging)
        return kOther;
    point = m_sample;
    return kNormal;
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d&)
{
    // The base point does not affect the sample.
    return acquirePoint(point);
}

void AcEdJig::showEntity(bool first)
{
    AcDbEntity* shown = entity();
    if (!shown)
        return;
    AcGiTransientManager* tm = acgiGetTransientManager();
    // The first sample shown adds the transient and later ones update it, so entity() should
    // return the same object until the drag has erased it.
    if (first || !m_shown)
        m_shown = tm->addTransient(shown, kAcGiDirectShortTerm, 0, AcArray<int>());
    else
        tm->updateTransient(shown, AcArray<int>());
}

AcEdJig::DragStatus AcEdJig::sample(const AcGePoint3d& point)
{
    m_sample = point;
    if (!(m_controls & kAccept3dCoordinates))
        m_sample.z = 0.0;
    const DragStatus status = sampler();
    // update() runs only after kNormal, and the entity is redrawn only if update() returns true.
    // The sampler's status is returned either way.
    if (status == kNormal && update())
        showEntity(false);
    return status;
}

AcEdJig::DragStatus AcEdJig::drag()
{
    m_dragging = true;
    m_shown = false;
    DragStatus last = sample(PlvLastInputPoint());
    // The listener writes to a local variable of this call, so it has to be removed before drag()
    // returns.
    plv::editor::setDragListener([this, &last](const AcGePoint3d& p) { last = sample(p); });
    const PlvKeywordList keywords(m_keywords);
    const PlvPointPromptScope waiting;
    DragStatus result = kCancel;
    for (;;) {
        std::wstring answer;
        if (!plv::editor::readPromptAnswer(m_prompt, answer)) {
            result = kCancel;
            break;
        }
        if (answer.empty()) {
            // Without kNullResponseAccepted, Enter just shows the prompt again.
            if (!(m_controls & kNullResponseAccepted))
                continue;
            result = kNull;
            break;
        }
        std::wstring rest;
        const bool picked = PlvFirstWord(answer, &rest) == L"pick";
        ads_point pt;
        if (PlvParsePoint(picked ? rest : answer, pt)) {
            // The point reaches the cursor's listeners, this drag among them: its last sample.
            PlvPointGivenAtPrompt(AcGePoint3d(pt[0], pt[1], pt[2]), !picked);
            // The call above has already run the last sample and set the status. kNoChange counts
            // as success because the point was accepted; another status, such as kOther, is passed
            // on as it is.
            result = (last == kNormal || last == kNoChange) ? kNormal : last;
            break;
        }
        if (const PlvKeyword* kw = keywords.match(answer)) {
            PlvSetLastInput(kw->global);
            // match() returns a pointer into the list's own vector, so the subtraction gives the
            // keyword's index. The third keyword has index 2, and kKW1 + 2 is kKW3.
            result =
                static_cast<DragStatus>(kKW1 + static_cast<int>(kw - keywords.keywords().data()));
            break;
        }
        PlvCmdLineWrite(L"\nInvalid point.");
        if (!PlvInputIsInteractive())
            PlvReportScriptError(L"\"" + answer + L"\": Invalid point.");
    }
    plv::editor::setDragListener(nullptr);
    if (m_shown)
        if (AcDbEntity* shown = entity())
            acgiGetTransientManager()->eraseTransient(shown, AcArray<int>());
    m_shown = false;
    m_dragging = false;
    return result;
}

AcDbObjectId AcEdJig::append()
{
    AcDbEntity* ent = entity();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // An entity that already belongs to a database is refused, since it cannot be appended a
    // second time.
    if (!ent || ent->isDatabaseResident() || !db)
        return AcDbObjectId();
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId id;
    const Acad::ErrorStatus es = space->appendAcDbEntity(id, ent);
    space->close();
    if (es != Acad::eOk)
        return AcDbObjectId();
    // Reached only after a successful append; on the failures above the entity is not closed.
    ent->close();
    return id;
}
