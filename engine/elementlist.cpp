#include "engine/elementlist.h"

#include "shell/guard.h"
#include "shell/mrvexception.h"

int SpliceClosedElements(ElementList& source, ElementList& destination)
{
    for (auto it = source.begin(); it != source.end();) {
        auto next = std::next(it);
        if ((*it)->IsElementClosed())
            destination.splice(destination.end(), source, it);
        it = next;
    }
    return RESULT_DONE;
}

int MoveElementsOfType(ElementList& source, short& type, ElementList& destination)
{
    if (source.empty())
        return RESULT_EMPTY;
    // The destination may hold elements of its own: a cancel frees only what this call moved.
    ElementList moved;
    ElementListGuard movedGuard(moved);
    for (auto it = source.begin(); it != source.end();) {
        auto next = std::next(it);
        if ((*it)->m_Type == type)
            moved.splice(moved.end(), source, it);
        it = next;
        ThrowIfCancelled();
    }
    destination.splice(destination.end(), moved);
    return RESULT_DONE;
}

int MoveElementsOfType(ElementList& source, short* type, ElementList& destination)
{
    return type ? MoveElementsOfType(source, *type, destination) : RESULT_EMPTY;
}

void CompactElementList(ElementList& list)
{
    BlockPool& elements = ElementPool();
    BlockPool& entries = ElementListEntryPool();
    // However the loop is left, the pools hand out blocks from every chunk again.
    const ScopeExit reopen([&] {
        elements.EndEvacuation();
        entries.EndEvacuation();
    });
    elements.BeginEvacuation();
    for (CMrvElement*& element : list) {
        if (elements.IsEvacuating(element)) {
            CMrvElement* moved = CMrvElement::Relocate(*element);
            delete element;
            element = moved;
        }
        ThrowIfCancelled();
    }
    // The entries are made anew in order, the old ones freed with the list they leave.
    entries.BeginEvacuation();
    ElementList fresh;
    for (CMrvElement* element : list)
        fresh.push_back(element);
    list.swap(fresh);
}

int FreeElementList(ElementList& list)
{
    for (CMrvElement* element : list)
        delete element;
    list.clear();
    return RESULT_DONE;
}
