/*
 * Reads and writes named settings, some kept in a table in memory and a few held by the working
 * drawing. Every access puts the name in upper case, tries the drawing first and then the table,
 * which a mutex guards. A table value keeps the type of its default, and a write must bring a
 * value that fits it. The text functions for the host are built on the same get and set paths.
 * Strings handed out are allocated with malloc and belong to the caller.
 */
#include "editor/sysvars.h"

#include "database/dbdatabase.h"
#include "runtime/wformat.h"

#include <cstdlib>
#include <cwchar>
#include <locale>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// One table entry. The type says which member holds the value: i for RTSHORT, r for RTREAL, p for
// both point types, s for RTSTR. Writes never change the type.
struct Value {
    short type = RTSHORT;
    short i = 0;
    double r = 0.0;
    double p[3] = {0.0, 0.0, 0.0};
    std::wstring s;
    // Stops acedSetVar only; PlvSetSysVarInternal may still change the value.
    bool readOnly = false;
};

Value shortValue(short v, bool ro = false)
{
    Value x;
    x.type = RTSHORT;
    x.i = v;
    x.readOnly = ro;
    return x;
}

Value realValue(double v, bool ro = false)
{
    Value x;
    x.type = RTREAL;
    x.r = v;
    x.readOnly = ro;
    return x;
}

Value pointValue(short type, double a, double b, double c, bool ro = false)
{
    Value x;
    x.type = type;
    x.p[0] = a;
    x.p[1] = b;
    x.p[2] = c;
    x.readOnly = ro;
    return x;
}

Value stringValue(const std::wstring& s, bool ro = false)
{
    Value x;
    x.type = RTSTR;
    x.s = s;
    x.readOnly = ro;
    return x;
}

// The keys must be in upper case, as lookups convert the name first. A variable missing both here
// and in isDatabaseVariable is unknown, and setting it fails rather than creating it.
std::map<std::wstring, Value> defaults()
{
    return {
        {L"SNAPMODE", shortValue(0)},
        {L"OSMODE", shortValue(4133)},
        {L"ORTHOMODE", shortValue(0)},
        {L"GRIDMODE", shortValue(0)},
        {L"CVPORT", shortValue(2)},
        {L"PICKFIRST", shortValue(1)},
        {L"PICKADD", shortValue(2)},
        {L"PICKBOX", shortValue(3)},
        {L"CMDECHO", shortValue(1)},
        {L"FILEDIA", shortValue(1)},
        {L"TILEMODE", shortValue(1)},
        {L"VIEWMODE", shortValue(0, true)},
        {L"SCREENSIZE", pointValue(RTPOINT, 1280.0, 720.0, 0.0, true)},
        {L"VIEWSIZE", realValue(100.0, true)},
        {L"VIEWCTR", pointValue(RT3DPOINT, 0.0, 0.0, 0.0, true)},
        {L"VIEWDIR", pointValue(RT3DPOINT, 0.0, 0.0, 1.0, true)},
        {L"VIEWTWIST", realValue(0.0, true)},
        {L"TARGET", pointValue(RT3DPOINT, 0.0, 0.0, 0.0, true)},
        {L"LENSLENGTH", realValue(50.0, true)},
        {L"FRONTZ", realValue(0.0, true)},
        {L"BACKZ", realValue(0.0, true)},
        {L"LOCALE", stringValue(L"ENU", true)},
    };
}

struct SysVars {
    // Not recursive: calling acedGetVar or setValue while holding it would deadlock.
    std::mutex mutex;
    std::map<std::wstring, Value> values = defaults();
};

SysVars& sysVars()
{
    static SysVars* s_vars = new SysVars;
    return *s_vars;
}

AcDbDatabase* workingDb()
{
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    return services ? services->workingDatabase() : nullptr;
}

// Copies the terminator too, and gives null when memory runs out. The result must be released with
// std::free, not delete.
ACHAR* dupString(const std::wstring& s)
{
    auto* out = static_cast<ACHAR*>(std::malloc((s.size() + 1) * sizeof(ACHAR)));
    if (out)
        std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Takes a long only if it fits: 32767 passes and 32768 is refused, where a plain cast would change
// the value. On false, out is left as it was.
bool shortFrom(const resbuf* val, short& out)
{
    if (val->restype == RTSHORT) {
        out = val->resval.rint;
        return true;
    }
    if (val->restype == RTLONG && val->resval.rlong >= -32768 && val->resval.rlong <= 32767) {
        out = static_cast<short>(val->resval.rlong);
        return true;
    }
    return false;
}

bool isDatabaseVariable(const std::wstring& name)
{
    return name == L"INSUNITS" || name == L"FILLMODE" || name == L"CLAYER" || name == L"DWGNAME" ||
           name == L"TEXTSIZE";
}

// Variables kept in the drawing: answers true when name is one of them.
bool getFromDatabase(const std::wstring& name, resbuf* result, int& rc)
{
    if (!isDatabaseVariable(name))
        return false;
    // The name is already known to belong to the drawing, so without one the answer is "handled,
    // but failed" and the table is not searched.
    AcDbDatabase* db = workingDb();
    if (!db) {
        rc = RTERROR;
        return true;
    }
    if (name == L"INSUNITS") {
        result->restype = RTSHORT;
        result->resval.rint = db->insunits();
    } else if (name == L"FILLMODE") {
        result->restype = RTSHORT;
        result->resval.rint = db->fillmode() ? 1 : 0;
    } else if (name == L"TEXTSIZE") {
        result->restype = RTREAL;
        result->resval.rreal = db->textsize();
    } else if (name == L"CLAYER") {
        // If the layer cannot be opened or named, the result is an empty string and still RTNORM.
        std::wstring layerName;
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, db->clayer(), AcDb::kForRead) == Acad::eOk) {
            const ACHAR* n = nullptr;
            if (layer->getName(n) == Acad::eOk && n)
                layerName = n;
            layer->close();
        }
        result->restype = RTSTR;
        result->resval.rstring = dupString(layerName);
    } else {
        // Only the part after the last slash of either kind is given: "work/plan.dwg" becomes
        // "plan.dwg".
        std::wstring file = db->filename();
        const size_t slash = file.find_last_of(L"/\\");
        result->restype = RTSTR;
        result->resval.rstring =
            dupString(slash == std::wstring::npos ? file : file.substr(slash + 1));
    }
    rc = RTNORM;
    return true;
}

// The return value says whether the name belongs to the drawing; rc says whether the write worked.
// It starts as RTERROR, and only a value accepted by the database changes that.
bool setInDatabase(const std::wstring& name, const resbuf* val, int& rc)
{
    if (!isDatabaseVariable(name))
        return false;
    rc = RTERROR;
    AcDbDatabase* db = workingDb();
    // The drawing name cannot be set here, not even through PlvSetSysVarInternal.
    if (!db || name == L"DWGNAME")
        return true;
    short v = 0;
    if (name == L"INSUNITS") {
        if (shortFrom(val, v) && v >= 0 && v <= 24 && db->setInsunits(v) == Acad::eOk)
            rc = RTNORM;
    } else if (name == L"FILLMODE") {
        if (shortFrom(val, v) && (v == 0 || v == 1) && db->setFillmode(v != 0) == Acad::eOk)
            rc = RTNORM;
    } else if (name == L"TEXTSIZE") {
        const bool real = val->restype == RTREAL;
        // A real is used as it is and an integer is converted; anything else becomes 0, which the
        // check below refuses together with zero and negative sizes.
        const double size = real ? val->resval.rreal : shortFrom(val, v) ? v : 0.0;
        if (size > 0.0 && db->setTextsize(size) == Acad::eOk)
            rc = RTNORM;
    } else if (val->restype == RTSTR && val->resval.rstring) {
        AcDbLayerTable* table = nullptr;
        // The layer must already exist, since it is looked up by name and not created. The table
        // is closed whether or not that works.
        if (db->getLayerTable(table, AcDb::kForRead) == Acad::eOk) {
            AcDbObjectId id;
            if (table->getAt(val->resval.rstring, id) == Acad::eOk &&
                db->setClayer(id) == Acad::eOk)
                rc = RTNORM;
            table->close();
        }
    }
    return true;
}

// Drawing variables are settled before the lock is taken, and the internal flag has no effect on
// them. For the rest it lifts the read-only rule but not the type check.
int setValue(const std::wstring& rawName, const resbuf* val, bool internal)
{
    if (!val)
        return RTERROR;
    const std::wstring name = PlvToUpper(rawName);
    int rc = RTERROR;
    if (setInDatabase(name, val, rc))
        return rc;
    SysVars& vars = sysVars();
    std::lock_guard<std::mutex> lock(vars.mutex);
    auto it = vars.values.find(name);
    if (it == vars.values.end())
        return RTERROR;
    Value& v = it->second;
    if (v.readOnly && !internal)
        return RTERROR;
    switch (v.type) {
    case RTSHORT: {
        short s = 0;
        if (!shortFrom(val, s))
            return RTERROR;
        v.i = s;
        return RTNORM;
    }
    // Reals also accept angles and short integers, but not long ones.
    case RTREAL:
        if (val->restype == RTREAL || val->restype == RTANG)
            v.r = val->resval.rreal;
        else if (val->restype == RTSHORT)
            v.r = val->resval.rint;
        else
            return RTERROR;
        return RTNORM;
    case RTPOINT:
    case RT3DPOINT:
        if (val->restype != RTPOINT && val->restype != RT3DPOINT)
            return RTERROR;
        v.p[0] = val->resval.rpoint[0];
        v.p[1] = val->resval.rpoint[1];
        // Z is kept only if both the variable and the new value are three-dimensional; otherwise
        // it becomes 0.
        v.p[2] = v.type == RT3DPOINT && val->restype == RT3DPOINT ? val->resval.rpoint[2] : 0.0;
        return RTNORM;
    case RTSTR:
        if (val->restype != RTSTR || !val->resval.rstring)
            return RTERROR;
        v.s = val->resval.rstring;
        return RTNORM;
    default:
        return RTERROR;
    }
}

// Reads up to maxCount numbers parted by commas or blanks, and succeeds only if the whole text is
// used. "1280,720" gives two; "3,4" with a maxCount of 1 fails because the 4 is left over, as does
// "3 abc". Trailing blanks are skipped before that check.
bool parseNumbers(const std::wstring& text, double* out, int maxCount, int& count)
{
    std::wstring t = text;
    for (wchar_t& c : t)
        if (c == L',')
            c = L' ';
    std::wistringstream in(t);
    // The classic locale keeps the point as the decimal sign whatever the process locale is.
    in.imbue(std::locale::classic());
    count = 0;
    double d = 0.0;
    while (count < maxCount && (in >> d))
        out[count++] = d;
    in >> std::ws;
    return count > 0 && in.eof();
}

}  // namespace

// Fills the caller's resbuf. For an RTSTR result the caller must free rstring, which can be null
// if memory ran out.
int acedGetVar(const ACHAR* sym, struct resbuf* result)
{
    if (!sym || !result)
        return RTERROR;
    const std::wstring name = PlvToUpper(sym);
    result->rbnext = nullptr;
    int rc = RTERROR;
    if (getFromDatabase(name, result, rc))
        return rc;
    SysVars& vars = sysVars();
    std::lock_guard<std::mutex> lock(vars.mutex);
    auto it = vars.values.find(name);
    if (it == vars.values.end())
        return RTERROR;
    const Value& v = it->second;
    result->restype = v.type;
    switch (v.type) {
    case RTSHORT:
        result->resval.rint = v.i;
        break;
    case RTREAL:
        result->resval.rreal = v.r;
        break;
    case RTPOINT:
    case RT3DPOINT:
        result->resval.rpoint[0] = v.p[0];
        result->resval.rpoint[1] = v.p[1];
        result->resval.rpoint[2] = v.p[2];
        break;
    case RTSTR:
        result->resval.rstring = dupString(v.s);
        break;
    default:
        return RTERROR;
    }
    return RTNORM;
}

int acedSetVar(const ACHAR* sym, const struct resbuf* val)
{
    return sym ? setValue(sym, val, false) : RTERROR;
}

int PlvSetSysVarInternal(const std::wstring& name, const struct resbuf* val)
{
    return setValue(name, val, true);
}

// Restores the table, including values the host changed. Variables held by the drawing are not
// touched.
void PlvResetSysVars()
{
    SysVars& vars = sysVars();
    std::lock_guard<std::mutex> lock(vars.mutex);
    vars.values = defaults();
}

// Reads the variable first to learn its type, then parses the text to match. It writes by the
// internal path, so the host can set read-only table entries: "SCREENSIZE" with "1920,1080" works
// here but not through acedSetVar.
bool PlvSetSysVarFromText(const std::wstring& name, const std::wstring& value)
{
    resbuf current{};
    if (acedGetVar(name.c_str(), &current) != RTNORM)
        return false;
    const short type = current.restype;
    // Only the type was wanted, so the string copy made by acedGetVar is released at once.
    if (type == RTSTR)
        std::free(current.resval.rstring);
    resbuf val{};
    val.restype = type;
    double numbers[3] = {0.0, 0.0, 0.0};
    int count = 0;
    std::wstring text = value;
    switch (type) {
    case RTSHORT:
        // The comparison refuses fractions: 2.5 becomes 2 as a short and no longer matches.
        if (!parseNumbers(value, numbers, 1, count) || numbers[0] != static_cast<short>(numbers[0]))
            return false;
        val.resval.rint = static_cast<short>(numbers[0]);
        break;
    case RTREAL:
        if (!parseNumbers(value, numbers, 1, count))
            return false;
        val.resval.rreal = numbers[0];
        break;
    case RTPOINT:
    case RT3DPOINT:
        // Two numbers are enough for either point type; z then stays at the 0 it was given above.
        if (!parseNumbers(value, numbers, 3, count) || count < 2)
            return false;
        for (int i = 0; i < 3; ++i)
            val.resval.rpoint[i] = numbers[i];
        break;
    case RTSTR:
        // Borrows the buffer of the local copy, which outlives the call below, so it must not be
        // freed.
        val.resval.rstring = &text[0];
        break;
    default:
        return false;
    }
    return PlvSetSysVarInternal(name, &val) == RTNORM;
}

// Shows at most six significant digits, so the text is meant for display: 1234567 comes out as
// 1.23457e+06. Text is left unchanged when the variable is unknown.
bool PlvSysVarAsText(const std::wstring& name, std::wstring& text)
{
    resbuf v{};
    if (acedGetVar(name.c_str(), &v) != RTNORM)
        return false;
    switch (v.restype) {
    case RTSHORT:
        text = std::to_wstring(v.resval.rint);
        break;
    case RTREAL:
        text = PlvFormat(L"%.6g", v.resval.rreal);
        break;
    case RTPOINT:
        text = PlvFormat(L"%.6g,%.6g", v.resval.rpoint[0], v.resval.rpoint[1]);
        break;
    case RT3DPOINT:
        text = PlvFormat(L"%.6g,%.6g,%.6g", v.resval.rpoint[0], v.resval.rpoint[1],
                         v.resval.rpoint[2]);
        break;
    case RTSTR:
        text = v.resval.rstring ? v.resval.rstring : L"";
        // Freed only after the copy into text; a null pointer is harmless to free.
        std::free(v.resval.rstring);
        break;
    default:
        return false;
    }
    return true;
}
