// NURBS splines. The parameter is the knot value: the curve runs over
// [knot[degree], knot[number of control points]].
#pragma once

#include "database/dbcurve.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// Holds one curve in two forms: the control points, knots and weights that all evaluation uses,
// and the fit points it may have been made from. The protected overrides supply point, derivative,
// length and piece for the public calls inherited from AcDbCurve. They return neutral values on a
// null spline, while the public parameter and distance calls report an error.
class AcDbSpline : public AcDbCurve {
    ACDB_DECLARE_COPY(AcDbSpline)
public:
    ACRX_DECLARE_MEMBERS(AcDbSpline);
    AcDbSpline() = default;
    AcDbSpline(int degree, bool rational, bool closed, bool periodic,
               const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
               const AcGeDoubleArray& weights, double controlPtTol = 0.0, double knotTol = 0.0);

    // The spline through the fit points (order = degree + 1).
    explicit AcDbSpline(const AcGePoint3dArray& fitPoints, int order = 4,
                        double fitTolerance = 0.0);

    Acad::ErrorStatus getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                   Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                   AcGeDoubleArray& knots, AcGeDoubleArray& weights,
                                   double& controlPtTol, double& knotTol) const;
    // Checks the data: degree 1..25, knots = points + degree + 1, knots not decreasing, weights
    // positive (for rational splines, one per point).
    Acad::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                   const AcGePoint3dArray& controlPoints,
                                   const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                   double controlPtTol = 0.0, double knotTol = 0.0);
    // A spline without a usable definition (such as one read with fit points only).
    bool isNull() const;
    int degree() const { return m_degree; }
    bool isRational() const { return m_rational; }
    int numControlPoints() const { return static_cast<int>(m_ctrl.size()); }
    Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
    // Returns 1.0 for a non-rational spline and for an index out of range, so a caller cannot tell
    // a bad index from a unit weight.
    double weightAt(int index) const;
    int numFitPoints() const { return static_cast<int>(m_fit.size()); }
    Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
    bool hasFitData() const { return !m_fit.empty(); }
    double fitTolerance() const { return m_fitTol; }

    bool isClosed() const override;
    bool isPeriodic() const override { return m_periodic; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
    bool isPlanar() const override;
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
    Acad::ErrorStatus getStartParam(double& param) const override;
    Acad::ErrorStatus getEndParam(double& param) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbSpline(const AcDbSpline&) = default;
    double startParam() const override;
    double endParam() const override;
    AcGePoint3d pointAt(double param) const override;
    AcGeVector3d derivAt(double param) const override;
    double lengthTo(double param) const override;
    AcDbCurve* piece(double from, double to) const override;
    int closestSamples() const override
    {
        // The count grows with the control points once there are more than 16: 10 points give 256
        // samples and 40 give 640.
        return std::max(256, 16 * static_cast<int>(m_ctrl.size()));
    }

private:
    // Lengths at the distinct knots, so that a length lookup integrates inside one span only.
    struct LengthTable {
        // Strictly increasing, from the start parameter to the end parameter; lengths has the same
        // size, and each entry is the arc length from the start to the knot at that index.
        std::vector<double> knots;
        std::vector<double> lengths;
    };
    std::shared_ptr<const LengthTable> lengthTable() const;
    // Must be called whenever the degree, points, knots or weights change, otherwise lengthTo goes
    // on answering for the old curve. A reader that already holds the table keeps it alive through
    // its own pointer.
    void invalidateLengths()
    {
        std::atomic_store(&m_lengthTable, std::shared_ptr<const LengthTable>());
    }
    double integrateSpan(double from, double to) const;

    int findSpan(double u) const;
    // Changes this spline in place without marking it as changed, so piece uses it on a working
    // copy only.
    void insertKnot(double u);
    double knotTolerance() const;

    int m_degree = 3;
    bool m_rational = false;
    bool m_closed = false;
    bool m_periodic = false;
    // For a usable spline the knots number these points + degree + 1, and the weights match them
    // one to one when m_rational is set.
    std::vector<AcGePoint3d> m_ctrl;
    std::vector<double> m_knots;
    std::vector<double> m_weights;
    // Never read by the evaluators; they stand in for the control points only in the extents and
    // plane of a spline that lacks those.
    std::vector<AcGePoint3d> m_fit;
    AcGeVector3d m_startTangent, m_endTangent;
    // Zero length means that no normal is stored, and getPlane then chooses the side itself.
    AcGeVector3d m_normal;
    double m_knotTol = 1e-10, m_ctrlTol = 1e-10, m_fitTol = 1e-10;
    // Mutable because const length queries fill it on demand; an empty pointer means not yet
    // computed.
    mutable std::shared_ptr<const LengthTable> m_lengthTable;
};
