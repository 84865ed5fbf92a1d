// The text labels of listed areas: the index, the area, the perimeter, or two or three of them
// stacked with a rule between the first two lines, placed inside their area. Single values are
// one-line texts centred on the label point, combinations multi-line texts whose middle sits
// there. What users typed (the index prefix, unit names) reaches the drawing as plain text,
// never as formatting codes.
#pragma once

#include "database/dbid.h"
#include "geometry/gebasics.h"

#include <memory>
#include <string>

class AcDbDatabase;
class AcDbEntity;
class CMrvClosedLoop;
class CSettingsData;

enum MarkingMode {
    MARK_INDEX = 0,
    MARK_AREA = 1,
    MARK_PERIMETER = 2,
    MARK_INDEX_AREA = 3,
    MARK_INDEX_PERIMETER = 4,
    MARK_ALL = 5,
};

// The three texts a label may show; the area and perimeter carry their unit names.
struct LabelTexts {
    std::wstring m_Index;
    std::wstring m_Area;
    std::wstring m_Perimeter;
};

// The texts of a listed area: the index text as the list shows it, the scaled values with the
// settings' unit names after a blank when they are set.
LabelTexts MakeLabelTexts(const std::wstring& indexText, CMrvClosedLoop& area,
                          const CSettingsData& settings);

// The text with the characters that a multi-line text would read as codes (backslash, braces,
// a doubled percent sign) made literal.
std::wstring EscapeMTextCodes(const std::wstring& text);
// The same for a one-line text, whose only codes start with a doubled percent sign.
std::wstring EscapeTextCodes(const std::wstring& text);

// The contents of a multi-line label, centred: a rule under the first line, or over the second
// when that is the longer one, and the third line below without a rule when it is not empty.
// The texts are given plain and made literal here.
std::wstring FormatLabelContents(const std::wstring& first, const std::wstring& second,
                                 const std::wstring& third);

// Where an area's label goes, in working-plane coordinates: a point inside the area, off its
// islands and inside a concave outline.
AcGePoint3d LabelPoint(const CMrvClosedLoop& area);

// The text height of the current text style, or the drawing's TEXTSIZE when the style has no
// fixed height or cannot be read.
double GetCurrentTextHeight();

// The height of one marking command's labels as the settings' label height mode says.
double LabelHeight(const CSettingsData& settings);

// A new label of the mode (not in a database) centred on the point, in the XY plane.
std::unique_ptr<AcDbEntity> MakeLabel(MarkingMode mode, const LabelTexts& texts,
                                      const AcGePoint3d& point, const AcDbObjectId& style,
                                      double height);
