// Block references and external references taken apart into curves in world coordinates.
// Ordinary references are deep-cloned into the temporary block and exploded there level by
// level, so that the user's blocks never change; external references are read in place.
#pragma once

#include "run/divdata.h"

#include "database/dbid.h"
#include "geometry/gematrix.h"

#include <deque>
#include <list>

class AcDbBlockReference;
class AcDbEntity;

// How deep a block may nest before the rest of it is left out; reaching it is written to the
// debugger output.
const int MAX_BLOCK_NESTING = 64;

// Adds the curves of every reference of the list to curves, in list order; polls the cancel
// flag after each reference and throws the cancel when it is set.
void CollectBlockReferences(const std::deque<AcDbObjectId>& references, CollectedCurveMap& curves);

// Appends the curves of one block reference, in world coordinates, to output.
void ExplodeBlockReference(AcDbObjectId reference, std::list<AcDbEntity*>& output);

// Replaces the associative arrays among the ids by their items, arrays among the items too.
// Always 100.
int ExplodeAssociativeArrays(std::deque<AcDbObjectId>& ids);

// Deep-clones the associative arrays of the reference's definition into the temporary block
// and appends the ids of the clones to output. Always 100.
int CloneNestedArrays(AcDbObjectId reference, std::deque<AcDbObjectId>& output);

// The reference's block transform with the block's base point taken into account once.
// The matrix is left unchanged for anything that is not a readable block reference. Always 100.
int GetBlockTransform(const AcDbBlockReference* reference, AcGeMatrix3d& transform);

// Transforms every entity of the ids by the matrix. Always 100.
int TransformEntities(const std::deque<AcDbObjectId>& ids, const AcGeMatrix3d& transform);

// Erases the associative arrays that the temporary block holds. Always 100.
int EraseTemporaryArrays();

// Appends clones of the ids' entities to output. Always 100.
int CloneEntities(const std::deque<AcDbObjectId>& ids, std::list<AcDbEntity*>& output);
