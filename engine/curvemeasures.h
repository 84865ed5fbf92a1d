// Exact measures of the curved stretches of an outline. A spline or ellipse enters an outline as
// the chords through its sample points; these measures give what the curve adds to the chords:
// the area between chords and curve (Green's theorem, in closed form for ellipse arcs and by
// Gauss-Legendre quadrature on the knot spans of a NURBS curve) and the curve's own length
// less the chords' length.
#pragma once

#include <vector>

#include "engine/element.h"

struct CurveExcess {
    // Signed like an outline's area: positive where the curve, followed forwards, lies to the
    // right of its chords (it bulges outwards from a counter-clockwise outline).
    double area = 0.0;
    double length = 0.0;

    CurveExcess& operator+=(const CurveExcess& other);
    // The same stretch walked backwards.
    CurveExcess Reversed() const;
};

// Signed area enclosed by the curve from `from` to `to` and the chord back to its start.
double ChordToCurveArea(const AcGeCurve2d& curve, double from, double to);

// What the curve adds to the chords through its points at the ascending parameters `params`.
CurveExcess ExcessOverChords(const AcGeCurve2d& curve, const std::vector<double>& params);

// The parameters of the points GetSamplePoints gives, ascending; a closed element's interval
// end follows them, so that the last chord closes the curve.
std::vector<double> SampleParamsOfElement(const CMrvElement& element);

// What a spline or ellipse element adds to the chords of its sample points, walked in
// parameter order; nothing for any other element, whose outline is exact already.
CurveExcess SampledElementExcess(const CMrvElement& element);
