// The tolerance set: the program-wide distances every geometric decision of the engine is
// taken against, derived once per boundary run from the lengths of the collected curves.
#pragma once

#include <deque>
#include <vector>

#include "geometry/gebasics.h"

// Distances in drawing units; zero until the first derivation, then kept until the next one.
extern double m_ElementalFuzz;         // points closer than this are one point
extern double m_MainFuzz;              // gap tolerance: ends and curves this close are joined
extern double m_SubFuzz;               // m_MainFuzz / 10: shallow arcs, tiny curves
extern double m_DivCurveLength;        // step for dividing curves into points
extern double m_DoubleDivCurveLength;  // 2 * m_DivCurveLength: margin of the ring index
extern double m_DivPolygonLength;      // step for tessellating curves into polygon rings

// Equal point and equal vector m_ElementalFuzz; handed to the geometry library's queries.
// The most points one curve is divided into, whatever the tolerance: a tiny tolerance on a
// long curve would otherwise ask for more points than memory holds. At this count the chords
// of a curve stay far within the tolerances that matter for its area.
const double kMaxCurveDivisions = 65536.0;

extern AcGeTol g_EngineTolerance;
// Doubles this many units in the last place apart at a magnitude count as one point: the
// rounding of a point computed from coordinates of that magnitude.
const double kCoordinateRoundingUlps = 64.0;
// `tolerance` with its equal-point distance raised, where needed, above the rounding of points
// whose coordinates reach `magnitude`: far from the origin the spacing of doubles alone exceeds
// a fixed tiny distance, and a crossing computed there would never meet the test.
AcGeTol ResolvableTolerance(const AcGeTol& tolerance, double magnitude);
// Equal point and equal vector 1e-8; only the closed-curve test of an element uses it.
extern AcGeTol g_FineTolerance;

enum ToleranceMode {
    TOLERANCE_CUSTOM = 1,
    TOLERANCE_AUTOMATIC = 10,
};

// What a derivation hands back to the boundary pipeline; owns nothing.
struct CurveLengthStatistics {
    double m_MaxLength = 0.0;
    double m_AverageLength = 0.0;
    int m_Status = 0;
};

// The mode the derivation really works in: the custom tolerance only when it is a usable
// distance, automatic for every other mode value or a custom tolerance that is not positive.
int EffectiveToleranceMode(int mode, double customTolerance);

// Sorts the lengths ascending (in place) and computes {average, maximum} statistics from them.
// In custom mode the lengths not above m_ElementalFuzz are dropped first. 700 when no length
// remains (the statistics stay 0), else 100.
int ComputeTrimmedStatistics(std::deque<double>& lengths, int effectiveMode,
                             std::vector<double>& statistics);

// Steps that follow the gathering: fills the record's statistics and writes the whole tolerance
// set from the gathering status and the two statistics. Returns the derivation's status.
int ApplyToleranceSet(int gatherStatus, const std::vector<double>& statistics, int mode,
                      double customTolerance, CurveLengthStatistics& record);

// The whole derivation from already measured lengths (non-positive and non-finite lengths are
// ignored): what the curve-based derivation does once the curves are measured.
int DeriveTolerancesFromLengths(CurveLengthStatistics& record, std::deque<double> lengths, int mode,
                                double customTolerance);
