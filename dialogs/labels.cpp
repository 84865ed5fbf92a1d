#include "dialogs/labels.h"

#include "dialogs/resultrows.h"
#include "engine/closedloop.h"
#include "run/workingdatabase.h"
#include "shell/numberformat.h"
#include "shell/settingsdata.h"

#include "database/dbsymtb.h"
#include "database/dbtext.h"
#include "editor/docman.h"

namespace {

const int kStyleHeightMode = 10;
const int kCustomHeightMode = 11;

// A doubled percent sign starts a code in both kinds of text; "%%%" stands for one percent
// sign, so a text that holds a doubled one has every percent sign written that way.
std::wstring EscapePercentCodes(const std::wstring& text)
{
    if (text.find(L"%%") == std::wstring::npos)
        return text;
    std::wstring literal;
    for (wchar_t c : text)
        literal += c == L'%' ? std::wstring(L"%%%") : std::wstring(1, c);
    return literal;
}

std::wstring WithUnitName(const std::wstring& value, const std::wstring& unitName)
{
    return unitName.empty() ? value : value + L" " + unitName;
}

AcDbDatabase* CurrentDatabase()
{
    AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
    return document ? document->database() : WorkingDatabase();
}

}  // namespace

LabelTexts MakeLabelTexts(const std::wstring& indexText, CMrvClosedLoop& area,
                          const CSettingsData& settings)
{
    LabelTexts texts;
    texts.m_Index = indexText;
    texts.m_Area = WithUnitName(FormatByPrecision(area.GetArea() * GetUnitScale(2.0)),
                                settings.m_AreaUnitName);
    texts.m_Perimeter = WithUnitName(FormatByPrecision(area.GetPerimeter() * GetUnitScale(1.0)),
                                     settings.m_PerimeterUnitName);
    return texts;
}

std::wstring EscapeMTextCodes(const std::wstring& text)
{
    std::wstring literal;
    for (wchar_t c : EscapePercentCodes(text)) {
        if (c == L'\\' || c == L'{' || c == L'}')
            literal += L'\\';
        literal += c;
    }
    return literal;
}

std::wstring EscapeTextCodes(const std::wstring& text)
{
    return EscapePercentCodes(text);
}

std::wstring FormatLabelContents(const std::wstring& first, const std::wstring& second,
                                 const std::wstring& third)
{
    const std::wstring top = EscapeMTextCodes(first);
    const std::wstring bottom = EscapeMTextCodes(second);
    // The rule runs under or over the longer of the two lines, as long as it.
    std::wstring contents = Utf16Length(first) < Utf16Length(second)
                                ? L"\\pxqc;" + top + L"\\P{\\O" + bottom + L"}"
                                : L"\\pxqc;{\\L" + top + L"}\\P" + bottom;
    if (!third.empty())
        contents += L"\\P" + EscapeMTextCodes(third);
    return contents;
}

AcGePoint3d LabelPoint(const CMrvClosedLoop& area)
{
    // The engine keeps a point inside the area and off its islands; the centroid of the outer
    // ring alone may lie on an island or, for a concave outline, outside the area.
    const LoopPoint& inside = area.GetInsidePoint();
    return AcGePoint3d(inside.x(), inside.y(), 0.0);
}

double GetCurrentTextHeight()
{
    AcDbDatabase* database = CurrentDatabase();
    if (!database)
        return 0.0;
    AcDbObjectPointer<AcDbTextStyleTableRecord> style(database->textstyle(), AcDb::kForRead);
    if (style.openStatus() == Acad::eOk && style->textSize() != 0.0)
        return style->textSize();
    return database->textsize();
}

double LabelHeight(const CSettingsData& settings)
{
    if (settings.m_LabelHeightMode == kStyleHeightMode)
        return GetCurrentTextHeight();
    if (settings.m_LabelHeightMode == kCustomHeightMode)
        return settings.m_LabelHeight;
    return 0.0;
}

std::unique_ptr<AcDbEntity> MakeLabel(MarkingMode mode, const LabelTexts& texts,
                                      const AcGePoint3d& point, const AcDbObjectId& style,
                                      double height)
{
    if (mode == MARK_INDEX || mode == MARK_AREA || mode == MARK_PERIMETER) {
        const std::wstring& text = mode == MARK_INDEX  ? texts.m_Index
                                   : mode == MARK_AREA ? texts.m_Area
                                                       : texts.m_Perimeter;
        std::unique_ptr<AcDbText> label(
            new AcDbText(point, EscapeTextCodes(text).c_str(), style, height, 0.0));
        // The box of a new left-aligned text starts at its position: moving it back by half
        // the box puts the box's centre on the point.
        AcDbExtents box;
        if (label->getGeomExtents(box) == Acad::eOk)
            label->setPosition(point + (box.minPoint() - box.maxPoint()) * 0.5);
        return std::unique_ptr<AcDbEntity>(label.release());
    }
    std::unique_ptr<AcDbMText> label(new AcDbMText());
    label->setTextStyle(style);
    label->setTextHeight(height);
    const std::wstring& second = mode == MARK_INDEX_PERIMETER ? texts.m_Perimeter : texts.m_Area;
    const std::wstring third = mode == MARK_ALL ? texts.m_Perimeter : std::wstring();
    label->setContents(FormatLabelContents(texts.m_Index, second, third).c_str());
    label->setAttachment(AcDbMText::kMiddleCenter);
    label->setLocation(point);
    return std::unique_ptr<AcDbEntity>(label.release());
}
