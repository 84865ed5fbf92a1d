#include "engine/elementsplit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <boost/thread/locks.hpp>

#include "database/dbcurve.h"
#include "engine/cleaningstages.h"
#include "engine/curveconversion.h"
#include "engine/debugoutput.h"
#include "engine/enginelocks.h"
#include "engine/tolerances.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Puts the curve's own ends around the parameters and thins them with the element's
// parameter tolerance, so no cut lands within that tolerance of an end or of another cut.
void BracketAndThin(const CMrvElement& element, std::list<double>& params)
{
    const AcGeInterval interval = CurveInterval(*element.m_Curve);
    params.push_front(interval.lowerBound());
    params.push_back(interval.upperBound());
    ThinParameterList(params, element.m_ParamTolerance);
}

// ThinParameterList on a block: sorted (stable, by insertion: the block comes nearly sorted) and
// thinned alike. Parameters that cannot be ordered (NaN) are left to the list, whose sort treats
// them its own way: false then, and the block is unchanged.
bool ThinParameterBlock(std::vector<double>& params, double tolerance)
{
    for (double p : params)
        if (std::isnan(p))
            return false;
    for (std::size_t i = 1; i < params.size(); ++i) {
        const double value = params[i];
        std::size_t j = i;
        for (; j > 0 && value < params[j - 1]; --j)
            params[j] = params[j - 1];
        params[j] = value;
    }
    std::size_t kept = 0;
    for (std::size_t p = 1; p < params.size();) {
        const bool last = p + 1 == params.size();
        if (params[p] - params[kept] >= tolerance) {
            kept = p++;
        } else if (!last) {
            params.erase(params.begin() + p);
        } else if (kept != 0) {
            params.erase(params.begin() + kept);
            break;
        } else {
            break;
        }
    }
    return true;
}

// Appends the pieces of the line between the thinned parameters, in order. One pair of end
// points serves all pieces: a vector made per piece was a heap block each. With `collapsed`, a
// piece that would collapse is never made, its points are kept under the id it would have had.
void AppendLinePieces(const CMrvElement& element, const std::vector<double>& thinned,
                      ElementList& output, CollapsedPieces* collapsed)
{
    std::vector<AcGePoint2d> ends(2);
    ends[1] = element.GetPointAtParam(thinned[0]);
    for (std::size_t k = 1; k < thinned.size(); ++k) {
        ends[0] = ends[1];
        ends[1] = element.GetPointAtParam(thinned[k]);
        if (!collapsed || !collapsed->TakeLine(ends[0], ends[1]))
            output.push_back(new CMrvElement(ends));
    }
}

// The line's ends and the parameters, in the caller's order, in `block`, thinned as the list
// would be; false (the block is then of no use) for parameters that cannot be ordered.
template <class Params>
bool BracketAndThinBlock(const CMrvElement& element, const Params& params,
                         std::vector<double>& block)
{
    const AcGeInterval interval = CurveInterval(*element.m_Curve);
    block.clear();
    block.push_back(interval.lowerBound());
    block.insert(block.end(), params.begin(), params.end());
    block.push_back(interval.upperBound());
    return ThinParameterBlock(block, element.m_ParamTolerance);
}

// Every line a hull crosses is cut here: the parameters are thinned in a block kept from one
// line to the next, without the list's node per parameter.
int SplitLine(const CMrvElement& element, std::list<double>& params, ElementList& output)
{
    thread_local std::vector<double> block;
    if (BracketAndThinBlock(element, params, block)) {
        AppendLinePieces(element, block, output, nullptr);
    } else {
        BracketAndThin(element, params);
        block.assign(params.begin(), params.end());
        AppendLinePieces(element, block, output, nullptr);
    }
    params.clear();
    return RESULT_DONE;
}

// Thins the sorted parameters of a full circle with e; the first and the last parameter are
// neighbours across the seam of the interval, so they are thinned against each other too.
void ThinCircleParams(std::list<double>& params, double period, double e)
{
    params.sort();
    for (auto kept = params.begin(), it = std::next(kept); it != params.end();) {
        if (*it - *kept < e) {
            it = params.erase(it);
        } else {
            kept = it;
            ++it;
        }
    }
    if (params.size() > 1 && params.front() + period - params.back() < e)
        params.pop_back();
}

CMrvElement* CirclePiece(const CMrvElement& element, const AcGeCircArc2d& circle, double s,
                         double t, double lo, double hi)
{
    const AcGePoint2d c = circle.center();
    const AcGePoint2d p1 = element.GetPointAtParam(s);
    const AcGePoint2d p2 = element.GetPointAtParam(t);
    const AcGeVector3d d1(p1.x - c.x, p1.y - c.y, 0.0);
    const AcGeVector3d d2(p2.x - c.x, p2.y - c.y, 0.0);
    const double alpha = d1.angleTo(d2, AcGeVector3d::kZAxis);
    const double chord = p1.distanceTo(p2);
    const double r = p1.distanceTo(c);
    double sagitta = r - std::sqrt(std::max(0.0, r * r - chord * chord * 0.25));
    if (alpha > kPi)
        sagitta = 2.0 * r - sagitta;
    if (sagitta <= m_SubFuzz)
        return new CMrvElement(std::vector<AcGePoint2d>{p1, p2});
    double middle;
    if (t > s) {
        middle = (s + t) * 0.5;
    } else {
        middle = t + 0.5 * ((hi - t) + (s - lo));
        if (middle > hi)
            middle = middle - hi + lo;
    }
    return new CMrvElement(std::vector<AcGePoint2d>{p1, element.GetPointAtParam(middle), p2});
}

int SplitCircle(const CMrvElement& element, std::list<double>& params, ElementList& output)
{
    const AcGeCircArc2d* circle = dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
    if (!circle)
        return RESULT_EMPTY;
    const AcGeInterval interval = CurveInterval(*circle);
    const double lo = interval.lowerBound();
    const double hi = interval.upperBound();
    if (!params.empty()) {
        const double length = circle->length(lo, hi, g_EngineTolerance.equalPoint());
        // A circle without length has no speed: every parameter stands apart.
        const double e = length > 0.0 ? (hi - lo) / length * m_SubFuzz : 0.0;
        ThinCircleParams(params, hi - lo, e);
    }
    if (params.size() < 2)
        return RESULT_EMPTY;
    for (auto s = params.begin(); s != params.end(); ++s) {
        auto t = std::next(s);
        if (t == params.end())
            t = params.begin();
        output.push_back(CirclePiece(element, *circle, *s, *t, lo, hi));
    }
    params.clear();
    return RESULT_DONE;
}

int SplitLinkedCurve(const CMrvElement& element, std::list<double>& params, ElementList& output)
{
    CollectedCurveList pieces;
    if (SplitDatabaseCurve(element.GetSourceEntity(), params, pieces) != RESULT_DONE) {
        params.clear();
        return RESULT_EMPTY;
    }
    for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
        std::unique_ptr<CMrvElement> converted = ConvertEntityToElement(piece);
        converted->DropSourceLink();
        output.push_back(converted.release());
        delete *piece;
    }
    params.clear();
    return RESULT_DONE;
}

int SplitOwnCurve(const CMrvElement& element, std::list<double>& params, ElementList& output)
{
    std::deque<AcGeCurve2d*> pieces;
    if (SplitCurve2d(*element.m_Curve, params, pieces) != RESULT_DONE) {
        params.clear();
        return RESULT_EMPTY;
    }
    for (AcGeCurve2d* piece : pieces)
        output.push_back(new CMrvElement(piece, element.m_Type));
    params.clear();
    return RESULT_DONE;
}

}  // namespace

int ThinParameterList(std::list<double>& params, double tolerance)
{
    if (params.empty())
        return RESULT_EMPTY;
    params.sort();
    auto kept = params.begin();
    for (auto p = std::next(kept); p != params.end();) {
        const bool last = std::next(p) == params.end();
        if (*p - *kept >= tolerance) {
            kept = p++;
        } else if (!last) {
            p = params.erase(p);
        } else if (kept != params.begin()) {
            params.erase(kept);
            break;
        } else {
            break;
        }
    }
    return RESULT_DONE;
}

int SplitElementsAtIntersections(const CMrvElement& element, std::list<double>& params,
                                 ElementList& output)
{
    if (!element.m_Curve || params.empty())
        return RESULT_EMPTY;
    if (element.IsElementClosed() && params.size() < 2)
        return RESULT_EMPTY;
    switch (element.m_Type) {
    case ELEMENT_LINE:
        return SplitLine(element, params, output);
    case ELEMENT_CIRCLE:
        return SplitCircle(element, params, output);
    default:
        break;
    }
    BracketAndThin(element, params);
    params.pop_front();
    if (!params.empty())
        params.pop_back();
    if (element.HasSourceLink())
        return SplitLinkedCurve(element, params, output);
    return SplitOwnCurve(element, params, output);
}

int SplitLineAtParams(const CMrvElement& element, const boost::container::flat_set<double>& params,
                      std::vector<double>& buffer, ElementList& output, CollapsedPieces* collapsed)
{
    if (element.m_Type != ELEMENT_LINE || !element.m_Curve || params.empty() ||
        (params.size() < 2 && element.IsElementClosed())) {
        std::list<double> listed(params.begin(), params.end());
        return SplitElementsAtIntersections(element, listed, output);
    }
    if (!BracketAndThinBlock(element, params, buffer)) {
        std::list<double> listed(params.begin(), params.end());
        return SplitElementsAtIntersections(element, listed, output);
    }
    AppendLinePieces(element, buffer, output, collapsed);
    return RESULT_DONE;
}

int SplitDatabaseCurve(const AcRxObject* object, std::list<double>& params,
                       CollectedCurveList& pieces)
{
    const AcDbCurve* curve = AcDbCurve::cast(object);
    if (params.empty() || !curve)
        return RESULT_EMPTY;
    double startParam = 0.0, endParam = 0.0;
    curve->getStartParam(startParam);
    curve->getEndParam(endParam);
    if (params.front() == startParam)
        params.pop_front();
    if (!params.empty() && params.back() == endParam)
        params.pop_back();
    if (params.empty())
        return RESULT_EMPTY;

    AcGeDoubleArray cuts;
    for (double p : params)
        cuts.append(p);
    AcDbVoidPtrArray curves;
    boost::lock_guard<boost::timed_mutex> lock(g_CurveEvalMutex);
    if (curve->getSplitCurves(cuts, curves) != Acad::eOk || curves.isEmpty()) {
        for (int i = 0; i < curves.length(); ++i)
            delete static_cast<AcRxObject*>(curves[i]);
        WriteDebugOutput(L"\n*** Error: non-splittable object! ***");
        return RESULT_EMPTY;
    }
    for (int i = 0; i < curves.length(); ++i)
        pieces.push_back(static_cast<AcRxObject*>(curves[i]));
    return RESULT_DONE;
}

// Cuts the remaining tail at one parameter after another. A cut that cannot give two pieces
// (a parameter at the tail's end) leaves the tail whole, and whatever tail is left after the
// last cut is the final piece: the result always reaches the curve's end.
int SplitCurve2d(const AcGeCurve2d& curve, std::list<double>& params,
                 std::deque<AcGeCurve2d*>& pieces)
{
    if (params.empty())
        return RESULT_EMPTY;
    const AcGeInterval interval = CurveInterval(curve);
    if (params.front() == interval.lowerBound())
        params.pop_front();
    if (!params.empty() && params.back() == interval.upperBound())
        params.pop_back();
    if (params.empty())
        return RESULT_EMPTY;

    std::deque<std::unique_ptr<AcGeCurve2d>> made;
    std::unique_ptr<AcGeCurve2d> tail;  // null while the tail is the given curve
    for (double p : params) {
        const AcGeCurve2d& current = tail ? *tail : curve;
        if (!CurveInterval(current).contains(p))
            continue;
        AcGeCurve2d* first = nullptr;
        AcGeCurve2d* second = nullptr;
        current.getSplitCurves(p, first, second);
        std::unique_ptr<AcGeCurve2d> firstPiece(first);
        std::unique_ptr<AcGeCurve2d> secondPiece(second);
        if (!firstPiece)
            continue;
        if (!secondPiece) {
            ShowWarningBox(L"Error 33-458");
            continue;
        }
        made.push_back(std::move(firstPiece));
        tail = std::move(secondPiece);
    }
    if (made.empty())
        return RESULT_EMPTY;
    made.push_back(std::move(tail));
    for (std::unique_ptr<AcGeCurve2d>& piece : made)
        pieces.push_back(piece.release());
    return RESULT_DONE;
}
