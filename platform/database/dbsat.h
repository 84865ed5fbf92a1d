// The solid modeller's text format as drawing files carry it in regions: the per-character
// transform of the file, the records of the text, the boundary of a planar face set (straight
// and circular or elliptical edges) and a move of the whole model. Anything richer than a
// planar face set is refused with a reason, so that the caller keeps the data untouched.
#pragma once

#include "database/dxf/dxfgroup.h"
#include "geometry/gematrix.h"

#include <memory>
#include <string>
#include <vector>

class AcDbCurve;

namespace dbsat {

// The file's transform of one line of modeller text, and its inverse.
std::string decodeLine(const std::string& line);
std::string encodeLine(const std::string& line);

// The modeller text of a record's groups, decoded: code 1 starts a line, code 3 continues it.
// Empty when the groups carry no text (newer files keep the model in a binary section).
std::vector<std::string> textOfGroups(const DxfGroupList& groups);
// The groups with their text replaced by the given lines, encoded and cut to the file's line
// length; the other groups keep their places.
DxfGroupList groupsWithText(const DxfGroupList& groups, const std::vector<std::string>& lines);

// The boundary curves of every face of the model, loop by loop in the model's own order, in
// world coordinates, and the plane of the faces. False, with the reason, when the text cannot
// be read or the model is not a set of faces on one plane bounded by straight, circular and
// elliptical edges.
bool readPlanarBoundary(const std::vector<std::string>& lines,
                        std::vector<std::unique_ptr<AcDbCurve>>& curves, AcGePoint3d& planeOrigin,
                        AcGeVector3d& planeNormal, std::wstring& reason);

// The text of the same model moved by the transform (composed into the transform of each
// body). Only rigid moves with a uniform scale are possible; false, with the reason, otherwise.
bool transformText(std::vector<std::string>& lines, const AcGeMatrix3d& transform,
                   std::wstring& reason);

}  // namespace dbsat
