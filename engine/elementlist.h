// Operations on whole element lists. Moves are splices: a moved element keeps its list entry,
// so positions held elsewhere (element sets, node graphs) stay valid.
#pragma once

#include "engine/element.h"
#include "engine/elementrelease.h"

// Moves every closed element of `source` to the end of `destination`, in source order; 100.
int SpliceClosedElements(ElementList& source, ElementList& destination);

// Moves every element of the type to the end of `destination`, in source order; 700 for an
// empty source, else 100. Polls the cancel flag after every element: on a cancel the elements
// it had moved are freed and the cancel is raised.
int MoveElementsOfType(ElementList& source, short& type, ElementList& destination);
int MoveElementsOfType(ElementList& source, short* type, ElementList& destination);

// After a stage has freed most of the elements it made, moves the list's elements that lie in
// nearly empty pool chunks, and the list's entries, into well filled ones, so that the emptied
// chunks go back to the heap for the stages that follow. The list keeps its order and its
// elements their ids, but both elements and entries may move: only for a list no other
// structure holds positions or element addresses of. Polls the cancel flag; a cancel leaves
// every element in the list.
void CompactElementList(ElementList& list);

// Deletes every element and empties the list; 100.
int FreeElementList(ElementList& list);

// Frees the elements a list holds when it goes out of scope, for lists local to a stage; a
// cancel leaves them to the release thread.
class ElementListGuard {
public:
    explicit ElementListGuard(ElementList& list) : m_List(list) {}
    ~ElementListGuard() { DiscardElementList(m_List); }
    ElementListGuard(const ElementListGuard&) = delete;
    ElementListGuard& operator=(const ElementListGuard&) = delete;

private:
    ElementList& m_List;
};
