// What taking a block reference apart would make, counted from the block definitions before
// anything is cloned: a block that inserts the next one twice, level after level, doubles the
// work with every level, and such a drawing must end with a message, not run for hours.
#pragma once

#include "database/dbid.h"

#include <exception>
#include <string>

// The most curves one block reference may be taken apart into.
const unsigned long long MAX_EXPANDED_CURVES = 5000000;

// Thrown by the collection when a reference would exceed the budget; nothing was made for it.
class ExpansionTooLarge : public std::exception {
public:
    ExpansionTooLarge(std::wstring blockName, unsigned long long curves);
    const char* what() const noexcept override { return "block expansion over budget"; }
    // The text for the user: the block, how many curves it would give, the budget.
    const std::wstring& Message() const { return m_Message; }

private:
    std::wstring m_Message;
};

// How many entities other than block references taking the reference apart gives (every
// instance of a multiple insert); an insert that repeats a block being counted, which the
// expansion cuts, counts nothing. Saturates far above the budget.
unsigned long long CountExpandedEntities(AcDbObjectId reference);
