#include "engine/segmenttree.h"
#include "engine/packedtree.h"

#include "engine/flatsegmenttree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/debugoutput.h"
#include "engine/elementsets.h"
#include "engine/splinesampling.h"
#include "engine/tolerances.h"
#include "runtime/largepages.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"

namespace {

const double kSizeClassFactor = 1.2;
// Each chord of a spline or ellipse gets a parallel copy this many times the distance from the
// chord to the curve's middle, so the two segments lie on both sides of that middle.
const double kChordOffsetFactor = 1.4;
const double kSimplifyShare = 0.7;

SegmentPoint ToSegmentPoint(const AcGePoint2d& p)
{
    return SegmentPoint(p.x, p.y);
}

AcGePoint2d ClosestOnChord(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p)
{
    const AcGeLineSeg2d chord(a, b);
    return chord.closestPointTo(p, AcGeContext::gTol);
}

// The chord and its copy moved beyond the curve's middle point.
void AddChordPair(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& middle,
                  std::deque<Segment>& segments)
{
    segments.emplace_back(ToSegmentPoint(a), ToSegmentPoint(b));
    if (a.isEqualTo(b, AcGeContext::gTol))
        return;
    const AcGePoint2d c = ClosestOnChord(a, b, middle);
    const AcGeVector2d t = (middle - c) * kChordOffsetFactor;
    segments.emplace_back(ToSegmentPoint(a + t), ToSegmentPoint(b + t));
}

int CircularChordCount(const CMrvElement& element, double minimum)
{
    double count = minimum;
    if (m_DivCurveLength > 0.0 && std::isfinite(m_DivCurveLength))
        count = std::max(
            minimum, std::min(std::ceil(element.m_Length / m_DivCurveLength), kMaxCurveDivisions));
    return static_cast<int>(std::max(1.0, count));
}

// The unit directions from the centre to the chord ends of arcs that share a parameter range,
// chord count, reference direction and sense, as the arc's own evaluation makes them. Columns of
// one size share them all: a plan's thousands of circles then cost a sine and cosine per end
// only for their few sizes, and each circle's chords come twice, for the partition and the tree.
class ChordDirections {
public:
    const std::vector<AcGeVector2d>& Of(const AcGeCircArc2d& arc, double a, double b, int n)
    {
        const AcGeVector2d ref = arc.refVec();
        const Key key{{Bits(a), Bits(b), Bits(ref.x), Bits(ref.y)}, n, arc.isClockWise()};
        for (Entry& entry : m_Entries)
            if (entry.m_Key == key)
                return entry.m_Directions;
        Entry& entry = m_Entries[m_Next];
        m_Next = (m_Next + 1) % m_Entries.size();
        entry.m_Key = key;
        entry.m_Directions.clear();
        entry.m_Directions.reserve(n + 1);
        // The arc itself about the origin with a unit radius: its points are the very directions
        // it scales and moves to its centre.
        AcGeCircArc2d unit(arc);
        unit.setCenter(AcGePoint2d(0.0, 0.0));
        unit.setRadius(1.0);
        for (int k = 0; k <= n; ++k) {
            const double t = k == n ? b : a + (b - a) * k / n;
            const AcGePoint2d on = unit.evalPoint(t);
            entry.m_Directions.emplace_back(on.x, on.y);
        }
        return entry.m_Directions;
    }

private:
    // Bit patterns, not values: a zero's sign changes the arithmetic the directions stand for.
    static std::uint64_t Bits(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    struct Key {
        std::array<std::uint64_t, 4> m_Values;
        int m_Count = -1;
        bool m_Clockwise = false;
        bool operator==(const Key& other) const
        {
            return m_Values == other.m_Values && m_Count == other.m_Count &&
                   m_Clockwise == other.m_Clockwise;
        }
    };
    struct Entry {
        Key m_Key;
        std::vector<AcGeVector2d> m_Directions;
    };
    std::array<Entry, 8> m_Entries;
    std::size_t m_Next = 0;
};

// Chords of an arc or a circle on a radius grown by half the sagitta of one chord, so the
// chain encloses the curve; each is handed to `emit` as its two ends. An arc's first and last
// point are its own end points.
template <typename Emit>
int EmitCircularChords(const CMrvElement& element, double minimum, Emit&& emit)
{
    const AcGeCircArc2d* arc = dynamic_cast<const AcGeCircArc2d*>(element.m_Curve.get());
    if (!arc || !(element.m_Length > 0.0))
        return 0;
    const int n = CircularChordCount(element, minimum);
    const double r = arc->radius();
    const double s = element.m_Length / n;
    const double d = std::sqrt(std::max(0.0, r * r - s * s * 0.25));
    const double grown = r + (r - d) * 0.5;
    const double scale = r > 0.0 ? grown / r : 1.0;
    const AcGePoint2d centre = arc->center();
    const AcGeInterval interval = CurveInterval(*arc);
    const double a = interval.lowerBound();
    const double b = interval.upperBound();
    const bool closed = element.m_Type == ELEMENT_CIRCLE;

    thread_local ChordDirections directions;
    const std::vector<AcGeVector2d>& unit = directions.Of(*arc, a, b, n);
    // The point the arc's evaluation gives, moved out to the grown radius.
    const auto grownPoint = [&](int k) {
        const AcGePoint2d on = centre + unit[k] * r;
        return centre + (on - centre) * scale;
    };
    AcGePoint2d first = grownPoint(0);
    AcGePoint2d last;
    if (closed) {
        last = first;
    } else {
        last = grownPoint(n);
        ElementEnds ends;
        element.GetEndPoints(ends);
        if (ends.IsPair()) {
            first = ends.front();
            last = ends.back();
        }
    }
    AcGePoint2d from = first;
    for (int k = 1; k < n; ++k) {
        const AcGePoint2d to = grownPoint(k);
        emit(from, to);
        from = to;
    }
    emit(from, last);
    return n;
}

int BuildCircularSegments(const CMrvElement& element, double minimum, std::deque<Segment>& segments)
{
    return EmitCircularChords(element, minimum,
                              [&](const AcGePoint2d& from, const AcGePoint2d& to) {
                                  segments.emplace_back(ToSegmentPoint(from), ToSegmentPoint(to));
                              });
}

}  // namespace

SegmentBox GrownExtentsBox(const CMrvElement& element, double margin)
{
    const ElementExtents& e = element.m_Extents;
    return SegmentBox(SegmentPoint(e.m_Min.x - margin, e.m_Min.y - margin),
                      SegmentPoint(e.m_Max.x + margin, e.m_Max.y + margin));
}

int BuildCurveSegments(const CMrvElement& element, std::deque<Segment>& segments)
{
    if (!element.m_Curve || element.m_Samples.size() < 2)
        return RESULT_DONE;
    const AcGeCurve2d& curve = *element.m_Curve;
    const bool closed = element.IsElementClosed();

    // (point, parameter) in ascending parameter order; a closed curve's chain returns to its
    // start, else its last chord would be missing and a gap would open in the box queries.
    std::vector<std::pair<AcGePoint2d, double>> chain;
    if (element.m_Type == ELEMENT_SPLINE) {
        SampleRecordList records;
        for (const CMrvElement::SampleEntry& sample : element.m_Samples)
            records.push_back(SampleRecord{curve.evalPoint(sample.first), sample.first});
        if (closed) {
            const double upper = CurveInterval(curve).upperBound();
            records.push_back(SampleRecord{curve.evalPoint(upper), upper});
        }
        SimplifySampleList(records, kSimplifyShare * m_MainFuzz);
        for (const SampleRecord& record : records)
            chain.emplace_back(record.point, boost::any_cast<double>(record.payload));
    } else {
        for (const CMrvElement::SampleEntry& sample : element.m_Samples) {
            const CMrvElement::SampleValue* const* value =
                boost::any_cast<const CMrvElement::SampleValue*>(&sample.second);
            if (!value || !*value) {
                WriteDebugOutput(L"\nEmpty!");
                chain.emplace_back(curve.evalPoint(sample.first), sample.first);
                continue;
            }
            chain.emplace_back(CMrvElement::SampleValuePoint(**value), sample.first);
        }
        if (closed) {
            const double upper = CurveInterval(curve).upperBound();
            chain.emplace_back(chain.front().first, upper);
        }
    }
    for (size_t k = 1; k < chain.size(); ++k) {
        const double middleParam = (chain[k - 1].second + chain[k].second) * 0.5;
        AddChordPair(chain[k - 1].first, chain[k].first, curve.evalPoint(middleParam), segments);
    }
    return RESULT_DONE;
}

void BuildCurvedSegments(const CMrvElement& element, double arcMinimum, double circleMinimum,
                         std::deque<Segment>& segments)
{
    switch (element.m_Type) {
    case ELEMENT_ARC:
        BuildCircularSegments(element, arcMinimum, segments);
        break;
    case ELEMENT_CIRCLE:
        BuildCircularSegments(element, circleMinimum, segments);
        break;
    case ELEMENT_SPLINE:
    case ELEMENT_ELLIPSE:
        BuildCurveSegments(element, segments);
        break;
    default:
        break;
    }
}

namespace {

// Either container of segment entries: the trees gather theirs in a deque, the partition looks
// at each element's segments in a vector it keeps from one element to the next.
template <typename Entries>
int AppendElementSegments(ElementList::iterator position, Entries& entries, std::size_t traitsIndex,
                          double& arcMinimum, double& circleMinimum)
{
    CMrvElement& element = **position;
    // Segments go straight into the caller's deque: a line, by far the most common element,
    // then needs no container of its own.
    const std::size_t first = entries.size();
    if (element.m_Type == ELEMENT_LINE) {
        ElementEnds ends;
        element.GetEndPoints(ends);
        if (ends.IsPair())
            entries.emplace_back(Segment(ToSegmentPoint(ends.front()), ToSegmentPoint(ends.back())),
                                 traitsIndex);
    } else if (element.m_Type == ELEMENT_POINT) {
        ShowWarningBox(L"Error 32-46");
    } else if (element.m_Type == ELEMENT_ARC || element.m_Type == ELEMENT_CIRCLE) {
        const double minimum = element.m_Type == ELEMENT_ARC ? arcMinimum : circleMinimum;
        EmitCircularChords(element, minimum, [&](const AcGePoint2d& from, const AcGePoint2d& to) {
            entries.emplace_back(Segment(ToSegmentPoint(from), ToSegmentPoint(to)), traitsIndex);
        });
    } else {
        std::deque<Segment> segments;
        BuildCurvedSegments(element, arcMinimum, circleMinimum, segments);
        for (const Segment& segment : segments)
            entries.emplace_back(segment, traitsIndex);
    }
    if (entries.size() == first)
        return RESULT_DONE;
    // ElementExtents::Add, in line: a circle's chords call it hundreds of times, and each call
    // cost more than the comparisons it makes.
    ElementExtents box = ElementExtents::Empty();
    const auto add = [&box](const SegmentPoint& p) {
        box.m_Min.x = std::min(box.m_Min.x, p.x());
        box.m_Min.y = std::min(box.m_Min.y, p.y());
        box.m_Max.x = std::max(box.m_Max.x, p.x());
        box.m_Max.y = std::max(box.m_Max.y, p.y());
    };
    for (std::size_t k = first; k < entries.size(); ++k) {
        add(entries[k].first.first);
        add(entries[k].first.second);
    }
    element.m_Extents = box;
    return RESULT_DONE;
}

}  // namespace

bool BuildLongCircularBox(CMrvElement& element, double arcMinimum, double circleMinimum,
                          std::size_t most)
{
    if (element.m_Type != ELEMENT_ARC && element.m_Type != ELEMENT_CIRCLE)
        return false;
    const double minimum = element.m_Type == ELEMENT_ARC ? arcMinimum : circleMinimum;
    if (static_cast<std::size_t>(CircularChordCount(element, minimum)) <= most)
        return false;
    // The ends in the order AppendElementSegments meets them, so the box is the very same.
    ElementExtents box = ElementExtents::Empty();
    const auto add = [&box](const AcGePoint2d& p) {
        box.m_Min.x = std::min(box.m_Min.x, p.x);
        box.m_Min.y = std::min(box.m_Min.y, p.y);
        box.m_Max.x = std::max(box.m_Max.x, p.x);
        box.m_Max.y = std::max(box.m_Max.y, p.y);
    };
    const int made =
        EmitCircularChords(element, minimum, [&](const AcGePoint2d& from, const AcGePoint2d& to) {
            add(from);
            add(to);
        });
    if (made == 0)
        return false;
    element.m_Extents = box;
    return true;
}

int BuildElementSegments(ElementList::iterator position, SegmentEntryDeque& entries,
                         std::size_t traitsIndex, double& arcMinimum, double& circleMinimum)
{
    return AppendElementSegments(position, entries, traitsIndex, arcMinimum, circleMinimum);
}

int BuildElementSegments(ElementList::iterator position, SegmentEntryVector& entries,
                         std::size_t traitsIndex, double& arcMinimum, double& circleMinimum)
{
    return AppendElementSegments(position, entries, traitsIndex, arcMinimum, circleMinimum);
}

namespace {

// How many segment entries the list's elements make, exactly for lines and circular curves: the
// block they are gathered in then never grows. Growing it meant copying tens of megabytes at once
// on a large plan, a hundred milliseconds in which a cancel went unanswered.
std::size_t SegmentCountOf(const ElementList& list, double arcMinimum, double circleMinimum)
{
    std::size_t count = 0;
    for (const CMrvElement* element : list) {
        switch (element->m_Type) {
        case ELEMENT_LINE:
            ++count;
            break;
        case ELEMENT_ARC:
            count += static_cast<std::size_t>(CircularChordCount(*element, arcMinimum));
            break;
        case ELEMENT_CIRCLE:
            count += static_cast<std::size_t>(CircularChordCount(*element, circleMinimum));
            break;
        case ELEMENT_POINT:
            break;
        default:
            count += 16;
            break;
        }
    }
    return count;
}

double RawArea(const CMrvElement& element)
{
    const ElementExtents& e = element.m_Extents;
    if (e.IsEmpty())
        return 0.0;
    double area = (e.m_Max.x - e.m_Min.x) * (e.m_Max.y - e.m_Min.y);
    if (area < 0.0) {
        WriteDebugOutput(L"\nArea Error");
        area = -area;
    }
    return area;
}

}  // namespace

namespace {

SegmentTree PackClass(const SegmentEntryVector& gathered, const MainTreeList&)
{
    return PackTree<SegmentTree>(gathered);
}

FlatSegmentTree PackClass(const SegmentEntryVector& gathered, const FlatTreeList&)
{
    return FlatSegmentTree(gathered);
}

template <class Trees>
int BuildTreesOf(ElementList& list, Trees& trees, TraitsDeque& traits)
{
    if (list.empty()) {
        ShowWarningBox(L"Error 35-76");
        return RESULT_EMPTY;
    }
    SortByAbsoluteArea(list);

    double arcMinimum = TREE_ARC_CHORDS;
    double circleMinimum = TREE_CIRCLE_CHORDS;
    // The first class is measured from the first curve: point elements, which sort first and
    // have no area, would otherwise open an empty class.
    bool limitSet = false;
    double limit = 0.0;
    // One block, kept from class to class and packed in place: a deque copied into a block for
    // every class cost as much as a third of the packing. It is sized for every class at once,
    // tens of megabytes on a large plan that take a fault per small page otherwise.
    SegmentEntryVector gathered;
    ReserveInLargePages(gathered, SegmentCountOf(list, arcMinimum, circleMinimum));
    for (ElementList::iterator it = list.begin(); it != list.end(); ++it) {
        if ((*it)->m_Type == ELEMENT_POINT)
            continue;
        const double area = RawArea(**it);
        if (!limitSet) {
            limit = kSizeClassFactor * area;
            limitSet = true;
        } else if (area > limit) {
            if (!gathered.empty())
                trees.push_back(PackClass(gathered, trees));
            gathered.clear();
            limit = kSizeClassFactor * area;
        }
        traits.emplace_back(it, boost::any());
        BuildElementSegments(it, gathered, traits.size() - 1, arcMinimum, circleMinimum);
        ThrowIfCancelled();
    }
    if (!gathered.empty())
        trees.push_back(PackClass(gathered, trees));
    else
        WriteDebugOutput(L"\nError!");
    return RESULT_DONE;
}

}  // namespace

int BuildTreeList(ElementList& list, MainTreeList& trees, TraitsDeque& traits)
{
    return BuildTreesOf(list, trees, traits);
}

int BuildTreeList(ElementList& list, FlatTreeList& trees, TraitsDeque& traits)
{
    return BuildTreesOf(list, trees, traits);
}
