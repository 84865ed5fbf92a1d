#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/flatsegmenttree.h"
#include "engine/segmenttree.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// A segment tested against a query box by the tree's own predicate, and against the same box by
// the general test.
bool QueryAnswer(const Segment& segment, const SegmentBox& box)
{
    const SegmentQueryBox query{box.min_corner(), box.max_corner()};
    return bgi::detail::spatial_predicate_call<bgi::detail::predicates::intersects_tag>::apply(
        segment, query, bgi::detail::get_strategy(bgi::quadratic<16, 4>()));
}

bool GeneralAnswer(const Segment& segment, const SegmentBox& box)
{
    return bg::intersects(segment, box);
}

Segment Make(double x0, double y0, double x1, double y1)
{
    return Segment(SegmentPoint(x0, y0), SegmentPoint(x1, y1));
}

SegmentBox MakeBox(double x0, double y0, double x1, double y1)
{
    return SegmentBox(SegmentPoint(x0, y0), SegmentPoint(x1, y1));
}

double Up(double v, int steps = 1)
{
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, std::numeric_limits<double>::infinity());
    return v;
}

double Down(double v, int steps = 1)
{
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, -std::numeric_limits<double>::infinity());
    return v;
}

struct EdgeCase {
    const char* name;
    Segment segment;
    SegmentBox box;
};

// Segments at and just beyond the sides of a box, where the short way and the general
// test could part: a few units in the last place, coordinates near zero where the general test's
// tolerance is absolute, large coordinates, vertical and degenerate segments, and numbers that
// are no numbers.
TEST(SegmentQueryBoxTest, AnswersAsTheGeneralTestAtTheEdgesOfTheBox)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SegmentBox unit = MakeBox(0, 0, 10, 10);
    const SegmentBox big = MakeBox(1e8, 1e8, 1e8 + 10, 1e8 + 10);
    const SegmentBox tiny = MakeBox(-1e-16, -1e-16, 1e-16, 1e-16);
    const std::vector<EdgeCase> cases = {
        {"well above", Make(1, 12, 5, 13), unit},
        {"well below", Make(1, -3, 5, -2), unit},
        {"touching the top", Make(1, 10, 5, 12), unit},
        {"one step above the top", Make(1, Up(10), 5, Up(10)), unit},
        {"a few steps above the top", Make(1, Up(10, 5), 5, Up(10, 9)), unit},
        {"one step below the bottom", Make(1, Down(0.0), 5, Down(0.0, 3)), unit},
        {"vertical above", Make(3, 11, 3, 12), unit},
        {"vertical one step above", Make(3, Up(10), 3, Up(10, 2)), unit},
        {"point above", Make(3, 11, 3, 11), unit},
        {"point inside", Make(3, 3, 3, 3), unit},
        {"crossing", Make(-5, -5, 15, 15), unit},
        {"above and to the side", Make(11, 11, 12, 15), unit},
        {"steep past the corner", Make(10, 11, Up(10), 20), unit},
        {"large, one step above", Make(1e8 + 1, Up(1e8 + 10), 1e8 + 2, Up(1e8 + 10)), big},
        {"large, well above", Make(1e8 + 1, 1e8 + 11, 1e8 + 2, 1e8 + 12), big},
        {"near zero, just above", Make(0, 2e-16, 1e-17, 3e-16), tiny},
        {"near zero, far above", Make(0, 1e-10, 1e-17, 2e-10), tiny},
        {"near zero, vertical below", Make(0, -3e-16, 0, -4e-16), tiny},
        {"well to the right", Make(12, 1, 13, 5), unit},
        {"one step left of the left side", Make(Down(0.0), 1, Down(0.0, 3), 5), unit},
        {"a few steps right, steep", Make(Up(10, 5), -5, Up(10, 9), 15), unit},
        {"large, one step right", Make(Up(1e8 + 10), 1e8 + 1, Up(1e8 + 10), 1e8 + 2), big},
        {"near zero, just right", Make(2e-16, 0, 3e-16, 1e-17), tiny},
        {"near zero, vertical just left", Make(-3e-16, 0, -3e-16, 1e-17), tiny},
        {"no number", Make(1, nan, 5, 12), unit},
        {"no number in x", Make(nan, 1, 12, 5), unit},
        {"infinite", Make(1, inf, 5, inf), unit},
        {"upside-down box", Make(1, 12, 5, 13), MakeBox(0, 10, 10, 0)},
    };
    for (const EdgeCase& c : cases)
        EXPECT_EQ(QueryAnswer(c.segment, c.box), GeneralAnswer(c.segment, c.box)) << c.name;
}

// Coordinates drawn from a few values and their neighbours a few units in the last place away,
// so that ends land on, just inside and just outside the sides of the boxes.
double Coordinate(std::mt19937& random, double scale)
{
    static const double kBases[] = {0.0, 1.0, 2.5, 7.0, 10.0, 10.5};
    std::uniform_int_distribution<int> base(0, 5);
    std::uniform_int_distribution<int> steps(-4, 4);
    std::uniform_int_distribution<int> spread(0, 3);
    double v = kBases[base(random)] * scale;
    if (spread(random) == 0)
        v += std::uniform_real_distribution<double>(-scale, scale)(random);
    const int s = steps(random);
    return s >= 0 ? Up(v, s) : Down(v, -s);
}

TEST(SegmentQueryBoxTest, TreeQueriesFindTheSameSegmentsInTheSameOrder)
{
    std::mt19937 random(17);
    for (const double scale : {1e-17, 1.0, 1e5}) {
        std::vector<SegmentEntry> entries;
        for (std::size_t i = 0; i < 3000; ++i)
            entries.emplace_back(Make(Coordinate(random, scale), Coordinate(random, scale),
                                      Coordinate(random, scale), Coordinate(random, scale)),
                                 i);
        const SegmentTree tree(entries.begin(), entries.end());
        for (int q = 0; q < 300; ++q) {
            const double x = Coordinate(random, scale);
            const double y = Coordinate(random, scale);
            const SegmentBox box = MakeBox(x, y, Up(x + scale, q % 3), Up(y + 2.5 * scale, q % 5));
            for (const SegmentEntry& entry : entries)
                ASSERT_EQ(QueryAnswer(entry.first, box), GeneralAnswer(entry.first, box))
                    << "scale " << scale << " query " << q << " segment " << entry.second;
            std::vector<SegmentEntry> general, query;
            tree.query(bgi::intersects(box), std::back_inserter(general));
            tree.query(bgi::intersects(SegmentQueryBox{box.min_corner(), box.max_corner()}),
                       std::back_inserter(query));
            ASSERT_EQ(general.size(), query.size()) << "scale " << scale << " query " << q;
            for (std::size_t k = 0; k < general.size(); ++k)
                EXPECT_EQ(general[k].second, query[k].second)
                    << "scale " << scale << " query " << q;
        }
    }
}

// The library's tree as it comes, queried by the general test.
typedef bgi::rtree<SegmentEntry, bgi::quadratic<16, 4>> PlainSegmentTree;

bool SameEntry(const SegmentEntry& a, const SegmentEntry& b)
{
    const double ac[] = {a.first.first.x(), a.first.first.y(), a.first.second.x(),
                         a.first.second.y()};
    const double bc[] = {b.first.first.x(), b.first.first.y(), b.first.second.x(),
                         b.first.second.y()};
    return a.second == b.second && std::memcmp(ac, bc, sizeof ac) == 0;
}

template <typename Range>
void ExpectSameSequence(const Range& plain, const Range& kept, const std::string& where)
{
    ASSERT_EQ(plain.size(), kept.size()) << where;
    auto k = kept.begin();
    for (const SegmentEntry& entry : plain) {
        ASSERT_TRUE(SameEntry(entry, *k)) << where;
        ++k;
    }
}

std::vector<SegmentEntry> Listed(const PlainSegmentTree& tree)
{
    return std::vector<SegmentEntry>(tree.begin(), tree.end());
}

std::vector<SegmentEntry> Listed(const SegmentTree& tree)
{
    return std::vector<SegmentEntry>(tree.begin(), tree.end());
}

std::vector<SegmentEntry> Listed(const FlatSegmentTree& tree)
{
    std::vector<SegmentEntry> values;
    tree.AppendValues(values);
    return values;
}

// The pair search packs a tree, then queries it and removes the segments of one element after
// the other; removing reinserts what underflowing nodes held, and which of two equal entries goes
// decides where the others end up. Both trees must hold their entries in the same places
// throughout, and each query with the short ways must list the same segments in the same order
// as the general test. Elements of several
// segments, segments that are the reverse or a near copy of another of the same element (the
// library calls them equal), and ends a few units in the last place from the query boxes.
TEST(SegmentTreeTest, GrowsShrinksAndAnswersAsTheLibrarysTree)
{
    struct Scale {
        const char* name;
        double scale;
    };
    const Scale scales[] = {{"near zero", 1e-17}, {"unit", 1.0}, {"large", 1e5}};
    std::mt19937 random(29);
    for (const Scale& scale : scales) {
        std::vector<SegmentEntry> entries;
        for (std::size_t element = 0; entries.size() < 4000; ++element) {
            const std::size_t count = 1 + random() % 12;
            for (std::size_t k = 0; k < count; ++k) {
                const Segment segment(
                    SegmentPoint(Coordinate(random, scale.scale), Coordinate(random, scale.scale)),
                    SegmentPoint(Coordinate(random, scale.scale), Coordinate(random, scale.scale)));
                entries.emplace_back(segment, element);
                if (random() % 8 == 0)
                    entries.emplace_back(Segment(segment.second, segment.first), element);
                if (random() % 8 == 0)
                    entries.emplace_back(Segment(segment.first, SegmentPoint(Up(segment.second.x()),
                                                                             segment.second.y())),
                                         element);
            }
        }
        PlainSegmentTree plain(entries.begin(), entries.end());
        SegmentTree kept = PackTree<SegmentTree>(entries);
        FlatSegmentTree flat(entries);
        ExpectSameSequence(Listed(plain), Listed(kept), std::string(scale.name) + ", packed");
        ExpectSameSequence(Listed(plain), Listed(flat), std::string(scale.name) + ", packed flat");

        // Half of them go in once more, one at a time, splitting nodes as they fill.
        for (std::size_t k = 0; k < entries.size(); k += 2) {
            plain.insert(entries[k]);
            kept.insert(entries[k]);
            flat.Insert(entries[k]);
        }
        ExpectSameSequence(Listed(plain), Listed(kept), std::string(scale.name) + ", grown");
        ExpectSameSequence(Listed(plain), Listed(flat), std::string(scale.name) + ", grown flat");

        int step = 0;
        while (!plain.empty()) {
            const std::string where = std::string(scale.name) + ", step " + std::to_string(step++);
            const double x = Coordinate(random, scale.scale);
            const double y = Coordinate(random, scale.scale);
            const SegmentBox box =
                MakeBox(x, y, Up(x + scale.scale, step % 3), Up(y + 2.5 * scale.scale, step % 5));
            std::vector<SegmentEntry> plainFound, keptFound, flatFound;
            plain.query(bgi::intersects(box), std::back_inserter(plainFound));
            kept.query(bgi::intersects(SegmentQueryBox{box.min_corner(), box.max_corner()}),
                       std::back_inserter(keptFound));
            flat.Query(SegmentQueryBox{box.min_corner(), box.max_corner()}, flatFound);
            ExpectSameSequence(plainFound, keptFound, where);
            ExpectSameSequence(plainFound, flatFound, where + " flat");
            ASSERT_TRUE(SameEntry(*plain.begin(), flat.Front())) << where;

            // The first element's segments leave both trees, as the pair search takes them.
            const std::size_t first = plain.begin()->second;
            std::vector<SegmentEntry> own;
            for (const SegmentEntry& entry : plain)
                if (entry.second == first)
                    own.push_back(entry);
            const std::size_t removed = plain.remove(own.begin(), own.end());
            ASSERT_EQ(removed, kept.remove(own.begin(), own.end())) << where;
            ASSERT_EQ(removed, flat.Remove(own.data(), own.data() + own.size())) << where;
            ASSERT_EQ(plain.size(), flat.size()) << where;
            if (step % 16 == 0) {
                ExpectSameSequence(Listed(plain), Listed(kept), where);
                ExpectSameSequence(Listed(plain), Listed(flat), where + " flat");
            }
        }
        EXPECT_TRUE(kept.empty()) << scale.name;
        EXPECT_TRUE(flat.empty()) << scale.name;
    }
}

// Segments as plans give them to the pair search, each group with the ids of its elements.
struct Drawing {
    const char* name;
    void (*make)(std::mt19937& random, std::vector<SegmentEntry>& entries);
};

void CircleChords(std::mt19937& random, std::vector<SegmentEntry>& entries)
{
    // Columns of a few sizes on a grid, many chords each, as the circles of a plan.
    std::uniform_int_distribution<int> cell(0, 40);
    const double radii[] = {0.15, 0.2, 0.3};
    for (std::size_t element = 0; element < 60; ++element) {
        const double cx = cell(random) * 2.5;
        const double cy = cell(random) * 2.5;
        const double r = radii[random() % 3];
        const int n = 40 + static_cast<int>(random() % 100);
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            const double b = 2 * M_PI * (k + 1) / n;
            entries.emplace_back(Make(cx + r * std::cos(a), cy + r * std::sin(a),
                                      cx + r * std::cos(b), cy + r * std::sin(b)),
                                 element);
        }
    }
}

void CollinearWalls(std::mt19937& random, std::vector<SegmentEntry>& entries)
{
    // Walls on a few lines, end to end and overlapping, some the reverse of others.
    std::uniform_int_distribution<int> step(0, 200);
    for (std::size_t element = 0; element < 3000; ++element) {
        const double line = (random() % 12) * 3.0;
        const double from = step(random) * 0.5;
        const double to = from + 0.5 * (1 + random() % 6);
        const bool vertical = random() % 2 == 0;
        const Segment wall = vertical ? Make(line, from, line, to) : Make(from, line, to, line);
        entries.emplace_back(random() % 4 == 0 ? Segment(wall.second, wall.first) : wall, element);
    }
}

void DuplicatesAndPoints(std::mt19937& random, std::vector<SegmentEntry>& entries)
{
    // Copies of a few segments, under one element and under several, and zero-length ones.
    std::uniform_int_distribution<int> coordinate(0, 20);
    std::vector<Segment> shapes;
    for (int k = 0; k < 40; ++k) {
        const double x = coordinate(random);
        const double y = coordinate(random);
        shapes.push_back(k % 4 == 0 ? Make(x, y, x, y)
                                    : Make(x, y, x + coordinate(random) * 0.1, y + 1));
    }
    for (std::size_t element = 0; entries.size() < 3000; ++element) {
        const std::size_t count = 1 + random() % 4;
        for (std::size_t k = 0; k < count; ++k)
            entries.emplace_back(shapes[random() % shapes.size()], element % 300);
    }
}

void HugeCoordinates(std::mt19937& random, std::vector<SegmentEntry>& entries)
{
    // Far from the origin, where areas of boxes round in their last bits.
    std::uniform_real_distribution<double> offset(0.0, 500.0);
    for (std::size_t element = 0; element < 1500; ++element) {
        const double x = 3.7e7 + offset(random);
        const double y = -2.1e7 + offset(random);
        const std::size_t count = 1 + random() % 3;
        for (std::size_t k = 0; k < count; ++k)
            entries.emplace_back(Make(x + k, y, x + k + offset(random) * 0.01, y + 0.3), element);
    }
}

void OverflowingAreas(std::mt19937& random, std::vector<SegmentEntry>& entries)
{
    // Boxes whose areas no double holds, beside ordinary ones: only the library's long doubles
    // compare them.
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (std::size_t element = 0; element < 2000; ++element) {
        const double scale = element % 3 == 0 ? 1e200 : (element % 3 == 1 ? 1e150 : 1.0);
        entries.emplace_back(Make(unit(random) * scale, unit(random) * scale, unit(random) * scale,
                                  unit(random) * scale),
                             element);
    }
}

void EqualCells(std::mt19937& random, std::vector<SegmentEntry>& entries)
{
    // Diagonals of equal cells on a grid, near the origin and far from it: many candidates of a
    // split share their estimate, and the first of equal ones must win.
    for (std::size_t element = 0; element < 2500; ++element) {
        const double origin = element % 2 == 0 ? 0.0 : 4.1e6;
        const double x = origin + (random() % 40) * 0.5;
        const double y = origin + (random() % 40) * 0.5;
        entries.emplace_back(random() % 2 == 0 ? Make(x, y, x + 0.5, y + 0.5)
                                               : Make(x + 0.5, y, x, y + 0.5),
                             element);
    }
}

void PrintTo(const Drawing& drawing, std::ostream* out)
{
    *out << drawing.name;
}

class FlatSegmentTreeTest : public ::testing::TestWithParam<Drawing> {};

// The pair search takes the first element's segments out of the tree, one element after the
// other, querying around each first. Which element comes next, and every query's answer and its
// order, must be the library tree's, throughout and for every seed.
TEST_P(FlatSegmentTreeTest, KeepsTheLibrarysTreeThroughThePairSearch)
{
    for (const unsigned seed : {1u, 7u, 23u}) {
        std::mt19937 random(seed);
        std::vector<SegmentEntry> entries;
        GetParam().make(random, entries);
        std::shuffle(entries.begin(), entries.end(), random);
        const std::string name = std::string(GetParam().name) + ", seed " + std::to_string(seed);

        SegmentTree library = PackTree<SegmentTree>(entries);
        FlatSegmentTree flat(entries);
        ExpectSameSequence(Listed(library), Listed(flat), name + ", packed");
        const FlatSegmentTree copy(flat);

        for (int step = 0; !library.empty(); ++step) {
            const std::string where = name + ", step " + std::to_string(step);
            ASSERT_EQ(library.size(), flat.size()) << where;
            ASSERT_TRUE(SameEntry(*library.begin(), flat.Front())) << where;
            const std::size_t first = library.begin()->second;
            SegmentBox grown;
            bg::assign_inverse(grown);
            for (const SegmentEntry& entry : entries)
                if (entry.second == first)
                    bg::expand(grown, entry.first);
            const SegmentQueryBox box{
                SegmentPoint(grown.min_corner().x() - 0.01, grown.min_corner().y() - 0.01),
                SegmentPoint(grown.max_corner().x() + 0.01, grown.max_corner().y() + 0.01)};
            std::vector<SegmentEntry> libraryFound, flatFound, own;
            library.query(bgi::intersects(box), std::back_inserter(libraryFound));
            flat.Query(box, flatFound);
            ExpectSameSequence(libraryFound, flatFound, where);
            for (const SegmentEntry& entry : libraryFound)
                if (entry.second == first)
                    own.push_back(entry);
            ASSERT_FALSE(own.empty()) << where;
            ASSERT_EQ(library.remove(own.begin(), own.end()),
                      flat.Remove(own.data(), own.data() + own.size()))
                << where;
            if (step % 64 == 0)
                ExpectSameSequence(Listed(library), Listed(flat), where);
        }
        EXPECT_TRUE(flat.empty()) << name;
        // A copy is a tree of its own: the removals left it as packed.
        ExpectSameSequence(Listed(PackTree<SegmentTree>(entries)), Listed(copy), name + ", copy");
    }
}

// Grown from nothing one value at a time, every node is made by splits.
TEST_P(FlatSegmentTreeTest, GrowsAsTheLibrarysTree)
{
    std::mt19937 random(3);
    std::vector<SegmentEntry> entries;
    GetParam().make(random, entries);
    SegmentTree library;
    FlatSegmentTree flat;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        library.insert(entries[k]);
        flat.Insert(entries[k]);
        if (k % 500 == 0)
            ExpectSameSequence(Listed(library), Listed(flat), std::to_string(k));
    }
    ExpectSameSequence(Listed(library), Listed(flat), GetParam().name);
}

const Drawing kDrawings[] = {
    {"CircleChords", CircleChords},
    {"CollinearWalls", CollinearWalls},
    {"DuplicatesAndPoints", DuplicatesAndPoints},
    {"EqualCells", EqualCells},
    {"HugeCoordinates", HugeCoordinates},
    {"OverflowingAreas", OverflowingAreas},
};

INSTANTIATE_TEST_SUITE_P(Drawings, FlatSegmentTreeTest, ::testing::ValuesIn(kDrawings),
                         [](const ::testing::TestParamInfo<Drawing>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
