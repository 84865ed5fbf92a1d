// Jigs: an entity dragged with the cursor while a point is acquired. drag() shows the prompt
// and asks the jig's sampler for every point the cursor gives over the drawing (the host's
// "move" lines) and once at the start with the cursor where it is; when the sampler answers
// kNormal, update() is called and the entity is drawn again where the update put it. The
// drag ends with the point picked or typed at the prompt (one last sample, then kNormal), Esc
// (kCancel), Enter (kNull, when the controls accept it), or a keyword (kKW1...).
#pragma once

#include "database/dbentity.h"
#include "editor/adsdefs.h"

#include <string>

class AcEdJig : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdJig);

    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
        kAcceptMouseUpAsPoint = 0x0100,
        kAnyBlankTerminatesInput = 0x0200,
        kInitialBlankTerminatesInput = 0x0400,
        kAcceptOtherInputString = 0x0800,
    };
    enum DragStatus {
        kModeless = -17,
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -2,
        kNormal = 0,
        kKW1,
        kKW2,
        kKW3,
        kKW4,
        kKW5,
        kKW6,
        kKW7,
        kKW8,
        kKW9
    };
    enum CursorType {
        kNoSpecialCursor = -1,
        kCrosshair = 0,
        kRectCursor,
        kRubberBand,
        kNotRotated,
        kTargetBox,
        kRotatedCrosshair,
        kCrosshairNoRotate,
        kInvisible,
        kEntitySelect
    };

    AcEdJig() = default;
    ~AcEdJig() override = default;
    AcEdJig(const AcEdJig&) = delete;
    AcEdJig& operator=(const AcEdJig&) = delete;

    DragStatus drag();
    virtual DragStatus sampler() { return kNoChange; }
    virtual Adesk::Boolean update() { return true; }
    virtual AcDbEntity* entity() const { return nullptr; }
    // Adds the entity to model space of the working database and closes it; the null id when
    // there is no entity, it is in a database already, or the space cannot be opened.
    AcDbObjectId append();

    const ACHAR* dispPrompt() const { return m_prompt.c_str(); }
    // The prompt, as a printf format with its arguments.
    void setDispPrompt(const ACHAR* format, ...);
    const ACHAR* keywordList() const { return m_keywords.c_str(); }
    void setKeywordList(const ACHAR* keywords) { m_keywords = keywords ? keywords : L""; }
    UserInputControls userInputControls() const { return m_controls; }
    void setUserInputControls(UserInputControls controls) { m_controls = controls; }
    CursorType specialCursorType() const { return m_cursor; }
    void setSpecialCursorType(CursorType type) { m_cursor = type; }

    // The point of the sample being taken (for the sampler): kNormal during a drag, kOther
    // outside one. Without kAccept3dCoordinates a typed Z is dropped.
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);

private:
    DragStatus sample(const AcGePoint3d& point);
    void showEntity(bool first);

    std::wstring m_prompt;
    std::wstring m_keywords;
    UserInputControls m_controls = static_cast<UserInputControls>(0);
    CursorType m_cursor = kNoSpecialCursor;
    bool m_dragging = false;
    bool m_shown = false;
    AcGePoint3d m_sample;
};
