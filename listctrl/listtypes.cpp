/*
 * Settles contradictory column flags by a fixed sequence of tests, each working on what the
 * earlier ones left.
 */
#include "listctrl/listtypes.h"

unsigned NormaliseColumnFlags(unsigned flags)
{
    // Centre goes first: 0x0007 becomes 0x0004, and the next test finds no right flag.
    if (flags & ITEM_FLAG_ALIGN_CENTRE)
        flags &= ~(ITEM_FLAG_ALIGN_LEFT | ITEM_FLAG_ALIGN_RIGHT);
    if (flags & ITEM_FLAG_ALIGN_RIGHT)
        flags &= ~ITEM_FLAG_ALIGN_LEFT;
    if (flags & ITEM_FLAG_DATE_ONLY)
        flags &= ~ITEM_FLAG_TIME_ONLY;
    if (flags & (ITEM_FLAG_EDIT_INTEGER | ITEM_FLAG_EDIT_REAL))
        flags &= ~ITEM_FLAG_EDIT_UPPER;
    else
        flags &= ~(ITEM_FLAG_EDIT_NUMBER_OPTION1 | ITEM_FLAG_EDIT_NUMBER_OPTION2);
    if (flags & ITEM_FLAG_COMBO_EDITABLE)
        flags &= ~(ITEM_FLAG_DATE_ONLY | ITEM_FLAG_TIME_ONLY | ITEM_FLAG_DATE_NONE);
    return flags;
}
