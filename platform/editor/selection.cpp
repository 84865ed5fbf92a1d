/*
 * Finds the objects of model space that a request refers to and keeps the results as numbered
 * sets, which callers hold by name. acedSSGet either serves a mode at once or runs a prompt loop;
 * window, crossing, last and previous requests from both, and picked points from the prompt, are
 * read by one text interpreter, objectsOf. The ids found are copied into a table in a single
 * shared state, which also holds the pickfirst and previous selections and is guarded by one
 * mutex. A set lives until acedSSFree drops it, so it can outlast the objects it lists.
 */
#include "editor/selection.h"

#include "database/dbdatabase.h"
#include "database/dbcurve.h"
#include "database/dbentity.h"
#include "editor/cmdline.h"
#include "editor/keywords.h"
#include "editor/prompts.h"
#include "editor/sysvars.h"
#include "runtime/wformat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace {

// Stored as the second number of a set name. Entity names carry 0 there, so acdbGetObjectId
// refuses a set name and findSet refuses an entity name.
constexpr Adesk::Int64 kSetTag = 0x5353;

// Everything the selection functions share. Hold the mutex for access to any field; helpers such
// as findSet and makeSet do not take it themselves.
struct SelectionState {
    std::recursive_mutex mutex;
    std::map<Adesk::Int64, std::vector<AcDbObjectId>> sets;
    // Only ever counts up from 1, so a freed set's number is not given out again and a stale name
    // cannot reach a newer set.
    Adesk::Int64 nextSet = 1;
    std::vector<AcDbObjectId> pickfirst;
    // Replaced only when a selection prompt ends with objects; sets made by the direct modes of
    // acedSSGet leave it alone.
    std::vector<AcDbObjectId> previous;
    PlvKwordCallback kwordCallback = nullptr;
};

// Allocated once and never deleted, so calls made while static objects are being destroyed at exit
// still find it.
SelectionState& state()
{
    static SelectionState* s_state = new SelectionState;
    return *s_state;
}

AcDbDatabase* workingDb()
{
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    return services ? services->workingDatabase() : nullptr;
}

bool isSetName(const ads_name name)
{
    return name && name[1] == kSetTag && name[0] > 0;
}

// The pointer leads into the table itself: use it only while the mutex is held. Adding other sets
// does not move it, as std::map keeps its elements in place, but freeing this set ends it.
std::vector<AcDbObjectId>* findSet(const ads_name name)
{
    if (!isSetName(name))
        return nullptr;
    auto& sets = state().sets;
    auto it = sets.find(name[0]);
    return it == sets.end() ? nullptr : &it->second;
}

// Stores a copy of the ids under a fresh number and writes the name into ss. The caller must hold
// the mutex, since both the counter and the table change here.
void makeSet(const std::vector<AcDbObjectId>& ids, ads_name ss)
{
    SelectionState& s = state();
    const Adesk::Int64 id = s.nextSet++;
    s.sets[id] = ids;
    ss[0] = id;
    ss[1] = kSetTag;
}

// Layers are few and objects many: each layer is opened once per walk.
bool onFrozenLayer(const AcDbEntity* entity, std::map<AcDbObjectId, bool>& frozenLayers)
{
    const AcDbObjectId layerId = entity->layerId();
    auto known = frozenLayers.find(layerId);
    if (known != frozenLayers.end())
        return known->second;
    // A layer that cannot be opened counts as not frozen, and that answer is remembered too, so
    // its objects stay selectable for the whole walk.
    bool frozen = false;
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, layerId, AcDb::kForRead) == Acad::eOk) {
        frozen = layer->isFrozen();
        layer->close();
    }
    frozenLayers.emplace(layerId, frozen);
    return frozen;
}

// What a walk keeps of an object once it has been closed. The extents mean something only when
// hasExtents is true; walks that want ids alone leave it false.
struct Candidate {
    AcDbObjectId id;
    bool hasExtents = false;
    AcDbExtents extents;
};

// Visits the selectable objects of model space in drawing order; their extents only when
// asked for. Callers that only want ids take them as they come: a candidate list of a large
// drawing costs more in fresh pages and copies than walking it.
template <class Visit>
void visitSelectable(bool withExtents, Visit visit)
{
    AcDbDatabase* db = workingDb();
    if (!db)
        return;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return;
    std::map<AcDbObjectId, bool> frozenLayers;
    AcDbBlockTableRecordIterator* it = nullptr;
    // The two flags ask for a start at the beginning and for erased entities to be skipped; step
    // needs the same pair to keep to that.
    if (space->newIterator(it, true, true) == Acad::eOk && it) {
        for (; !it->done(); it->step(true, true)) {
            AcDbEntity* entity = nullptr;
            if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk || !entity)
                continue;
            if (!onFrozenLayer(entity, frozenLayers)) {
                Candidate c;
                c.id = entity->objectId();
                c.hasExtents = withExtents && entity->getGeomExtents(c.extents) == Acad::eOk &&
                               !c.extents.isEmpty();
                // The entity is still open for read during the visit, so a visitor should copy
                // what it needs and not try to open the object for write.
                visit(c);
            }
            entity->close();
        }
        delete it;
    }
    space->close();
}

// With their extents, gathered before any of them is looked at again.
std::vector<Candidate> selectableObjects()
{
    std::vector<Candidate> out;
    visitSelectable(true, [&out](const Candidate& c) { out.push_back(c); });
    return out;
}

void selectableIds(std::vector<AcDbObjectId>& ids)
{
    visitSelectable(false, [&ids](const Candidate& c) { ids.push_back(c.id); });
}

struct Box {
    double x0, y0, x1, y1;
};

bool parsePoint(const std::wstring& text, ads_point pt)
{
    return PlvParsePoint(text, pt);
}

// Splits at the first blank, so neither point may contain one. The corners may come in any order:
// "10,0 0,5" becomes x 0 to 10 and y 0 to 5, which lets the later tests rely on x0 <= x1 and y0 <=
// y1.
bool parseBox(const std::wstring& args, Box& box)
{
    const std::wstring t = PlvTrim(args);
    const size_t sp = t.find_first_of(L" \t");
    if (sp == std::wstring::npos)
        return false;
    ads_point a, b;
    if (!parsePoint(t.substr(0, sp), a) || !parsePoint(PlvTrim(t.substr(sp)), b))
        return false;
    box = {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
    return true;
}

// Distance in the XY plane from the point to the object: along the curve for curves, to the
// extents for other objects. False when the object has no geometry to measure.
bool distanceTo(const Candidate& c, double x, double y, double& distance)
{
    AcDbCurve* curve = nullptr;
    // Opening as a curve doubles as the type test: it fails for other objects, which then fall
    // through to their extents. So does a curve that cannot give a closest point.
    if (acdbOpenObject(curve, c.id, AcDb::kForRead) == Acad::eOk) {
        AcGePoint3d onCurve;
        const bool ok = curve->getClosestPointTo(AcGePoint3d(x, y, 0.0), onCurve) == Acad::eOk;
        curve->close();
        if (ok) {
            distance = std::hypot(onCurve.x - x, onCurve.y - y);
            return true;
        }
    }
    if (!c.hasExtents)
        return false;
    const AcGePoint3d& lo = c.extents.minPoint();
    const AcGePoint3d& hi = c.extents.maxPoint();
    // Each term is the gap on one axis, 0 when the point lies between the two sides. For extents
    // 0,0 to 10,10 and the point 13,14 the gaps are 3 and 4, so the distance is 5; a point inside
    // gets 0.
    const double dx = std::max({lo.x - x, 0.0, x - hi.x});
    const double dy = std::max({lo.y - y, 0.0, y - hi.y});
    distance = std::hypot(dx, dy);
    return true;
}

bool insideBox(const AcGePoint3d& p, const Box& b)
{
    return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1;
}

// Whether the object reaches into the box: a curve when a point of it lies inside (the point
// nearest the box centre, or one of evenly spaced samples), other objects by their extents.
bool meetsBox(const Candidate& c, const Box& b)
{
    // The cheap test comes first: without extents, or with extents clear of the box, the object
    // need not be opened. Extents that merely touch the box go on to the next test.
    if (!c.hasExtents)
        return false;
    const AcGePoint3d& lo = c.extents.minPoint();
    const AcGePoint3d& hi = c.extents.maxPoint();
    if (lo.x > b.x1 || hi.x < b.x0 || lo.y > b.y1 || hi.y < b.y0)
        return false;
    AcDbCurve* curve = nullptr;
    // Not a curve, so overlapping extents are enough.
    if (acdbOpenObject(curve, c.id, AcDb::kForRead) != Acad::eOk)
        return true;
    bool meets = false;
    AcGePoint3d p;
    if (curve->getClosestPointTo(AcGePoint3d((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, 0.0), p) ==
        Acad::eOk)
        meets = insideBox(p, b);
    // The point nearest the centre can lie outside while another part is inside. In a box 0,0 to
    // 100,1 the centre is 50,0.5: a curve through 50,2 and 5,0.5 has a point only 1.5 away but
    // outside, yet its other point is in the box. Hence the walk along the parameter range, 513
    // points with both ends included, stopping at the first hit.
    double start = 0.0, end = 0.0;
    if (!meets && curve->getStartParam(start) == Acad::eOk &&
        curve->getEndParam(end) == Acad::eOk) {
        constexpr int kSamples = 512;
        for (int i = 0; i <= kSamples && !meets; ++i)
            meets = curve->getPointAtParam(start + (end - start) * i / kSamples, p) == Acad::eOk &&
                    insideBox(p, b);
    }
    curve->close();
    return meets;
}

// Turns the pick box from pixels into drawing units: view height divided by screen height, times
// the box size. With the defaults that is 100 / 720 * 3, about 0.417 units. The starting values
// stand in for a variable that cannot be read, and the check on the screen height prevents a
// division by zero.
double pickTolerance()
{
    resbuf size{}, screen{}, pickbox{};
    double viewSize = 100.0, screenY = 720.0, box = 3.0;
    if (acedGetVar(L"VIEWSIZE", &size) == RTNORM)
        viewSize = size.resval.rreal;
    if (acedGetVar(L"SCREENSIZE", &screen) == RTNORM && screen.resval.rpoint[1] > 0)
        screenY = screen.resval.rpoint[1];
    if (acedGetVar(L"PICKBOX", &pickbox) == RTNORM)
        box = pickbox.resval.rint;
    return viewSize / screenY * box;
}

// Objects means the text was understood, even if it named nothing; NotSelection means it was not a
// selection at all. The prompt reports "0 found" for the first and an error for the second.
enum class Answer { Objects, NotSelection };

// Interprets one selection answer; ids receives the objects it names.
Answer objectsOf(const std::wstring& line, std::vector<AcDbObjectId>& ids)
{
    std::wstring args;
    const std::wstring word = PlvFirstWord(line, &args);
    // One leading underscore is dropped, so "_w" and "w" are the same. The comparisons below are
    // with lower-case words although acedSSGet passes capitals, so they depend on PlvFirstWord
    // folding the case.
    const std::wstring w = (!word.empty() && word[0] == L'_') ? word.substr(1) : word;
    if (w == L"all" && args.empty()) {
        selectableIds(ids);
        return Answer::Objects;
    }
    if ((w == L"w" || w == L"window" || w == L"c" || w == L"crossing") && !args.empty()) {
        Box box{};
        if (!parseBox(args, box))
            return Answer::NotSelection;
        // Both spellings of each word start with the deciding letter, so the first character is
        // enough to tell window from crossing.
        const bool window = w[0] == L'w';
        for (const Candidate& c : selectableObjects()) {
            if (!c.hasExtents)
                continue;
            const AcGePoint3d& lo = c.extents.minPoint();
            const AcGePoint3d& hi = c.extents.maxPoint();
            const bool inside =
                lo.x >= box.x0 && lo.y >= box.y0 && hi.x <= box.x1 && hi.y <= box.y1;
            // An object wholly inside is taken in both modes without opening it. Only a crossing
            // box goes on to the costlier test of whether the object reaches in.
            if (inside || (!window && meetsBox(c, box)))
                ids.push_back(c.id);
        }
        return Answer::Objects;
    }
    if ((w == L"l" || w == L"last") && args.empty()) {
        AcDbObjectId last;
        // The walk follows drawing order, so each visit overwrites the one before and the final
        // value is the newest selectable object. It stays null in an empty drawing.
        visitSelectable(false, [&last](const Candidate& c) { last = c.id; });
        if (!last.isNull())
            ids.push_back(last);
        return Answer::Objects;
    }
    if ((w == L"p" || w == L"previous") && args.empty()) {
        std::lock_guard<std::recursive_mutex> lock(state().mutex);
        // Objects may have been erased since that selection was made, so each id is checked again
        // before it is offered.
        for (const AcDbObjectId& id : state().previous)
            if (id.isValid() && !id.isErased())
                ids.push_back(id);
        return Answer::Objects;
    }
    ads_point pt;
    // Tried last, on the whole line rather than on the split word, since a point has no leading
    // keyword. A point with nothing in reach still counts as a selection, just an empty one.
    if (parsePoint(line, pt)) {
        // The object under the cursor: the nearest within the pick box, the one drawn last of
        // equally near ones.
        const double tol = pickTolerance();
        double best = std::numeric_limits<double>::max();
        AcDbObjectId bestId;
        for (const Candidate& c : selectableObjects()) {
            double d = 0.0;
            if (distanceTo(c, pt[0], pt[1], d) && d <= tol && d <= best) {
                best = d;
                bestId = c.id;
            }
        }
        if (!bestId.isNull())
            ids.push_back(bestId);
        return Answer::Objects;
    }
    return Answer::NotSelection;
}

// The decoded mode string of acedSSGet. The letter matters only when prompt is false, the other
// flags only when it is true.
struct Mode {
    bool prompt = true;
    bool customPrompts = false;
    bool keywords = false;
    bool single = false;
    wchar_t letter = 0;  // I, X, P, L, W, C
};

Mode parseMode(const ACHAR* str)
{
    Mode m;
    if (!str)
        return m;
    std::wstring s = PlvToUpper(str);
    while (!s.empty() && s[0] == L'_')
        s.erase(0, 1);
    if (s.empty())
        return m;
    // Without a leading colon the string is a direct mode known by its first letter. "ALL" and "A"
    // must be mapped to X here, as acedSSGet has no case for A and would answer RTERROR.
    if (s[0] != L':') {
        m.prompt = false;
        m.letter = s[0];
        if (s == L"ALL" || s == L"A")
            m.letter = L'X';
        return m;
    }
    // pos stands on a colon and each option runs to the next one. For ":$:K" the first pass finds
    // the colon at 2 and reads "$", the second finds none, reads "K" and moves pos to the end.
    // Options that are not listed here are ignored.
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t next = s.find(L':', pos + 1);
        const std::wstring opt =
            s.substr(pos + 1, next == std::wstring::npos ? std::wstring::npos : next - pos - 1);
        if (opt == L"$")
            m.customPrompts = true;
        else if (opt == L"K")
            m.keywords = true;
        else if (opt == L"S")
            m.single = true;
        pos = next == std::wstring::npos ? s.size() : next;
    }
    return m;
}

// Builds the report after each answer. The total is added only when it tells something new: two
// fresh objects give "2 found", while three objects of which one was already chosen, for a set of
// five, give "3 found, 1 duplicate, 5 total".
std::wstring foundText(size_t found, size_t duplicates, size_t total, bool removing, size_t removed)
{
    std::wstring t = std::to_wstring(found) + L" found";
    if (duplicates)
        t += L", " + std::to_wstring(duplicates) + L" duplicate" + (duplicates > 1 ? L"s" : L"");
    if (removing)
        t += L", " + std::to_wstring(removed) + L" removed";
    if (total != found || duplicates || removing)
        t += L", " + std::to_wstring(total) + L" total";
    return t;
}

// Runs the selection prompt until Enter, cancel, a keyword or, in single mode, the first success.
// Choices gather in a local list; ss and the previous selection are written only on RTNORM, so any
// other result drops what was chosen and leaves both as they were.
int promptForObjects(const Mode& mode, const void* pt1, const void* pt2, ads_name ss)
{
    std::wstring selectPrompt = L"Select objects:";
    std::wstring removePrompt = L"Remove objects:";
    if (mode.customPrompts && pt1) {
        const auto* prompts = static_cast<const ACHAR* const*>(pt1);
        if (prompts[0] && *prompts[0])
            selectPrompt = prompts[0];
        if (prompts[1] && *prompts[1])
            removePrompt = prompts[1];
    }
    PlvKeywordList keywords;
    if (mode.keywords && pt2)
        keywords = PlvKeywordList(static_cast<const ACHAR*>(pt2));

    std::vector<AcDbObjectId> chosen;
    bool removing = false;
    for (;;) {
        PlvCmdLinePrompt(removing ? removePrompt : selectPrompt);
        std::wstring line;
        if (!PlvInputRead(line)) {
            PlvCmdLineWrite(L"\n*Cancel*\n");
            return RTCAN;
        }
        // Script verbs are carried out between answers and the prompt is shown again. They are
        // looked for first, so they are never taken for a keyword or a selection.
        if (PlvIsScriptVerb(line)) {
            PlvCmdLineEcho(PlvTrim(line));
            PlvDispatchScriptVerb(line);
            continue;
        }
        const std::wstring input = PlvTrim(line);
        if (PlvIsEscapeLine(input)) {
            PlvCmdLineWrite(L"\n*Cancel*\n");
            return RTCAN;
        }
        PlvCmdLineEcho(input);
        if (input.empty())
            break;
        // The caller's keywords are matched before the built-in words, so a list that accepts "R"
        // or "ALL" overrides the meaning these have at this prompt.
        if (const PlvKeyword* kw = keywords.match(input)) {
            PlvKwordCallback callback = nullptr;
            {
                // The callback is copied out and the lock released before it is called, so the
                // mutex is not held here while client code runs.
                std::lock_guard<std::recursive_mutex> lock(state().mutex);
                callback = state().kwordCallback;
            }
            // Set before returning or calling back, so that acedGetInput can give the keyword that
            // ended the prompt with RTKWORD.
            PlvSetLastInput(kw->global);
            if (!callback)
                return RTKWORD;
            if (resbuf* rb = callback(kw->global.c_str())) {
                acutRelRb(rb);
                return RTKWORD;
            }
            continue;
        }
        std::wstring rest;
        const std::wstring word = PlvFirstWord(input, &rest);
        if (rest.empty() &&
            (word == L"r" || word == L"remove" || word == L"_r" || word == L"_remove")) {
            removing = true;
            continue;
        }
        if (rest.empty() && (word == L"a" || word == L"add" || word == L"_a" || word == L"_add")) {
            removing = false;
            continue;
        }
        if (PlvIsAnswerLine(input)) {
            PlvReportScriptError(L"No box is open to take \"" + input + L"\".");
            continue;
        }
        std::vector<AcDbObjectId> ids;
        if (objectsOf(input, ids) == Answer::NotSelection) {
            std::wstring help = L"\n*Invalid selection*\nExpects a point or "
                                L"Window/Last/Crossing/ALL/Add/Remove/Previous";
            for (const PlvKeyword& k : keywords.keywords())
                help += L"/" + k.local;
            PlvCmdLineWrite(help + L"\n");
            // Without an interactive user nobody would see the message and answer again, so the
            // bad line is also reported as a script error.
            if (!PlvInputIsInteractive())
                PlvReportScriptError(L"\"" + input + L"\" is not a selection.");
            continue;
        }
        // Keeps chosen free of repeats and in the order of picking. In remove mode, objects that
        // were not chosen count as found but not as removed, so three found may come with two
        // removed.
        size_t duplicates = 0, removed = 0;
        for (const AcDbObjectId& id : ids) {
            auto it = std::find(chosen.begin(), chosen.end(), id);
            if (removing) {
                if (it != chosen.end()) {
                    chosen.erase(it);
                    ++removed;
                }
            } else if (it != chosen.end()) {
                ++duplicates;
            } else {
                chosen.push_back(id);
            }
        }
        PlvCmdLineWrite(L"\n" +
                        foundText(ids.size(), duplicates, chosen.size(), removing, removed));
        // Single mode ends after the first answer that leaves something chosen; a miss asks again.
        // It does not cut the answer down, so "ALL" still yields every selectable object.
        if (mode.single && !chosen.empty())
            break;
    }
    if (chosen.empty())
        return RTERROR;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    makeSet(chosen, ss);
    state().previous = chosen;
    return RTNORM;
}

}  // namespace

// Returns RTNORM only with a new, non-empty set in ss, which the caller must release with
// acedSSFree. When nothing is found the answer is RTERROR and no set is made, so there is nothing
// to free.
int acedSSGet(const ACHAR* str, const void* pt1, const void* pt2, const struct resbuf* /*filter*/,
              ads_name ss)
{
    if (!ss)
        return RTERROR;
    const Mode mode = parseMode(str);
    if (mode.prompt)
        return promptForObjects(mode, pt1, pt2, ss);

    std::vector<AcDbObjectId> ids;
    SelectionState& s = state();
    switch (mode.letter) {
    case L'I': {
        resbuf pickfirst{};
        // Only a PICKFIRST of 0 turns this mode off; if the variable cannot be read, the stored
        // selection is still used. It is read before the lock is taken, so the two mutexes are not
        // held together here.
        if (acedGetVar(L"PICKFIRST", &pickfirst) == RTNORM && pickfirst.resval.rint == 0)
            return RTERROR;
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        for (const AcDbObjectId& id : s.pickfirst)
            if (id.isValid() && !id.isErased())
                ids.push_back(id);
        break;
    }
    case L'X':
        selectableIds(ids);
        break;
    case L'P':
        objectsOf(L"P", ids);
        break;
    case L'L':
        objectsOf(L"L", ids);
        break;
    case L'W':
    case L'C': {
        if (!pt1 || !pt2)
            return RTERROR;
        const auto* a = static_cast<const ads_real*>(pt1);
        const auto* b = static_cast<const ads_real*>(pt2);
        // The points are written as text so that the prompt's own code does the work, for example
        // "W 0,0 10,5". Seventeen significant digits are enough to bring back the same double; z
        // is left out, as the boxes are flat.
        objectsOf(std::wstring(1, mode.letter) +
                      PlvFormat(L" %.17g,%.17g %.17g,%.17g", a[0], a[1], b[0], b[1]),
                  ids);
        break;
    }
    default:
        return RTERROR;
    }
    if (ids.empty())
        return RTERROR;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    makeSet(ids, ss);
    return RTNORM;
}

// Frees the set, not its objects. Freeing the same name twice gives RTERROR the second time.
int acedSSFree(const ads_name sname)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    if (!findSet(sname))
        return RTERROR;
    state().sets.erase(sname[0]);
    return RTNORM;
}

int acedSSLength(const ads_name sname, Adesk::Int32* len)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    const std::vector<AcDbObjectId>* set = findSet(sname);
    if (!set || !len)
        return RTERROR;
    *len = static_cast<Adesk::Int32>(set->size());
    return RTNORM;
}

// The index counts from 0 in the order the objects were added. The object is not checked, so the
// name of one erased since then can come back.
int acedSSName(const ads_name ss, Adesk::Int32 i, ads_name entres)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    const std::vector<AcDbObjectId>* set = findSet(ss);
    if (!set || !entres || i < 0 || static_cast<size_t>(i) >= set->size())
        return RTERROR;
    entres[0] = (*set)[static_cast<size_t>(i)].asOldId();
    entres[1] = 0;
    return RTNORM;
}

// With neither name given this makes a new empty set; with only a set, a copy of it; with only an
// entity, a set of one. An entity already in the set is not added twice, and the call still
// succeeds.
int acedSSAdd(const ads_name ename, const ads_name sname, ads_name result)
{
    if (!result)
        return RTERROR;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    std::vector<AcDbObjectId> ids;
    if (sname && !ads_name_nil(sname)) {
        const std::vector<AcDbObjectId>* set = findSet(sname);
        if (!set)
            return RTERROR;
        ids = *set;
    }
    AcDbObjectId id;
    if (ename && !ads_name_nil(ename)) {
        if (acdbGetObjectId(id, ename) != Acad::eOk)
            return RTERROR;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    // When result holds the same name as sname, the set is changed in place. Otherwise the source
    // stays as it was and result names a new set, to be freed separately. The lookup cannot fail
    // here, as it succeeded above under the same lock.
    if (sname && !ads_name_nil(sname) && ads_name_equal(sname, result)) {
        *findSet(sname) = ids;
        return RTNORM;
    }
    makeSet(ids, result);
    return RTNORM;
}

int acedSSDel(const ads_name ename, const ads_name ss)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    std::vector<AcDbObjectId>* set = findSet(ss);
    AcDbObjectId id;
    if (!set || acdbGetObjectId(id, ename) != Acad::eOk)
        return RTERROR;
    auto it = std::find(set->begin(), set->end(), id);
    if (it == set->end())
        return RTERROR;
    // Later entries move down by one. A caller that deletes while counting up with acedSSName
    // would skip the entry after each deletion; counting down avoids that.
    set->erase(it);
    return RTNORM;
}

// RTERROR covers both "not a member" and a bad set or entity name; the caller cannot tell them
// apart.
int acedSSMemb(const ads_name ename, const ads_name ss)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    std::vector<AcDbObjectId>* set = findSet(ss);
    AcDbObjectId id;
    if (!set || acdbGetObjectId(id, ename) != Acad::eOk)
        return RTERROR;
    return std::find(set->begin(), set->end(), id) == set->end() ? RTERROR : RTNORM;
}

int acedSSSetFirst(const ads_name pset, const ads_name /*unused*/)
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    if (!pset || ads_name_nil(pset)) {
        state().pickfirst.clear();
        return RTNORM;
    }
    // A name that is not a live set leaves the current pickfirst selection untouched.
    const std::vector<AcDbObjectId>* set = findSet(pset);
    if (!set)
        return RTERROR;
    state().pickfirst = *set;
    return RTNORM;
}

// An empty pickfirst selection is not an error: the answer is RTNORM with a null list, so callers
// must test the pointer and not just the code.
int acedSSGetFirst(struct resbuf** gset, struct resbuf** pset)
{
    if (gset)
        *gset = nullptr;
    if (!pset)
        return RTNORM;
    *pset = nullptr;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    if (state().pickfirst.empty())
        return RTNORM;
    // The node is allocated before the set is made, so a failure leaves no set behind that nobody
    // could free.
    resbuf* rb = acutNewRb(RTPICKS);
    if (!rb)
        return RTERROR;
    ads_name name;
    // Each call makes another set with its own copy, which stays in the table until acedSSFree is
    // called with the name in the node.
    makeSet(state().pickfirst, name);
    rb->resval.rlname[0] = name[0];
    rb->resval.rlname[1] = name[1];
    *pset = rb;
    return RTNORM;
}

// A null pointer removes the callback. The prompt looks it up at each keyword, so a change also
// takes effect in a prompt already running.
int acedSSSetKwordCallbackPtr(struct resbuf* (*pFunc)(const ACHAR*))
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().kwordCallback = pFunc;
    return RTNORM;
}

int acedSSGetKwordCallbackPtr(struct resbuf* (**pFunc)(const ACHAR*))
{
    if (!pFunc)
        return RTERROR;
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    *pFunc = state().kwordCallback;
    return RTNORM;
}

// Sets objId to null first, so it never keeps an old value on failure. Success means only that the
// name has the form of an entity name, not that the object can be opened.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName)
{
    objId.setNull();
    if (!objName || objName[1] != 0 || objName[0] == 0)
        return Acad::eInvalidInput;
    objId.setFromOldId(static_cast<Adesk::IntPtr>(objName[0]));
    return objId.isNull() ? Acad::eInvalidInput : Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId)
{
    if (objId.isNull())
        return Acad::eNullObjectId;
    objName[0] = objId.asOldId();
    objName[1] = 0;
    return Acad::eOk;
}

// Goes by the block alone, without the frozen-layer test, so it can name an object that the "L"
// selection passes over.
int acdbEntLast(ads_name result)
{
    if (!result)
        return RTERROR;
    AcDbDatabase* db = workingDb();
    if (!db)
        return RTERROR;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return RTERROR;
    AcDbObjectId last;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (space->newIterator(it, true, true) == Acad::eOk && it) {
        for (; !it->done(); it->step(true, true))
            it->getEntityId(last);
        delete it;
    }
    space->close();
    if (last.isNull())
        return RTERROR;
    result[0] = last.asOldId();
    result[1] = 0;
    return RTNORM;
}

int acdbEntNext(const ads_name ent, ads_name result)
{
    if (!result)
        return RTERROR;
    AcDbDatabase* db = workingDb();
    if (!db)
        return RTERROR;
    AcDbObjectId after;
    if (ent && !ads_name_nil(ent) && acdbGetObjectId(after, ent) != Acad::eOk)
        return RTERROR;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return RTERROR;
    AcDbObjectId next;
    // Set once the walk has gone past the given entity. With A, B, C and A given, it turns true at
    // A and B is returned. With no entity given it starts true and the first one is returned. The
    // last entity, or one not met in the walk, gives RTERROR.
    bool passed = after.isNull();
    AcDbBlockTableRecordIterator* it = nullptr;
    if (space->newIterator(it, true, true) == Acad::eOk && it) {
        // Every call walks from the beginning, so stepping through a whole drawing this way costs
        // time that grows with the square of its size.
        for (; !it->done(); it->step(true, true)) {
            AcDbObjectId id;
            it->getEntityId(id);
            if (passed) {
                next = id;
                break;
            }
            passed = id == after;
        }
        delete it;
    }
    space->close();
    if (next.isNull())
        return RTERROR;
    result[0] = next.asOldId();
    result[1] = 0;
    return RTNORM;
}

// Text that is not a selection gives -1 and keeps the old pickfirst selection; a valid one that
// finds nothing gives 0 and clears it.
int PlvSetPickfirstFromText(const std::wstring& text)
{
    std::vector<AcDbObjectId> ids;
    if (objectsOf(text, ids) == Answer::NotSelection)
        return -1;
    std::vector<AcDbObjectId> unique;
    for (const AcDbObjectId& id : ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().pickfirst = unique;
    return static_cast<int>(unique.size());
}

// Hands out a copy, so the caller may go through it without the lock while the selection changes.
// Ids of objects erased since are not filtered out.
std::vector<AcDbObjectId> PlvPickfirstIds()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return state().pickfirst;
}

// A count that keeps rising between commands points to callers that do not free their sets.
size_t PlvLiveSelectionSets()
{
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return state().sets.size();
}
