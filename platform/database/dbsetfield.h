// The one way a setter of a database object changes one of its fields.
#pragma once

#include "database/dbobject.h"

#include <utility>

// A value the caller found invalid is refused with eInvalidInput and changes nothing; otherwise
// the object is opened for write, which marks it changed, and the field takes the value.
template <class T, class V>
Acad::ErrorStatus acdbSetField(AcDbObject& object, T& field, V&& value, bool valid = true)
{
    if (!valid)
        return Acad::eInvalidInput;
    object.assertWriteEnabled();
    field = std::forward<V>(value);
    return Acad::eOk;
}
