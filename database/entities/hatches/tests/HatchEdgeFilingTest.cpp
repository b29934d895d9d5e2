// Hatch boundary edges and polyline loops written to a DWG bit stream and read back, at releases
// with and without fit data and through a filer of the hatch's extended data.

#include "database/core/values/OdDwgStream.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A DWG bit stream of a chosen release; as the hatch's extended-data filer it answers to the
// class "HatchXDataFiler".
class VersionedStream : public OdDwgStream {
public:
  // The writer and the reader are given the same m_version, so both take the same
  // release-dependent branch. The maintenance pointer may be null and is filled only when given.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintenance = nullptr) const override {
    if (maintenance)
      *maintenance = OdDb::kCurrentMaintRelease;
    return m_version;
  }
  OdRxClass* getRxClass() const override { return m_pClass ? m_pClass : OdDwgStream::getRxClass(); }
  // The match is by class pointer, not by name: the stream answers with itself for exactly the
  // class in m_pClass and leaves every other request to the base. The const_cast is needed because
  // this method is const while the returned pointer gives mutable access.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    if (m_pClass && protocolClass == m_pClass)
      return OdRxObjectPtr(const_cast<VersionedStream*>(this));
    return OdDwgStream::queryProtocol(protocolClass);
  }
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  // Null makes this an ordinary DWG stream, as both overrides then fall back to the base. The
  // stream does not own the class; the test that registers it also unregisters it.
  OdRxClass* m_pClass = nullptr;
};

// Writes with `write`, then reads the bits back with `read` through a stream of the same kind.
void roundTrip(OdDb::DwgVersion version, OdRxClass* filerClass,
               const std::function<void(OdDbDwgFiler*)>& write,
               const std::function<void(OdDbDwgFiler*)>& read) {
  // Shared by both streams and declared before them, so it outlives them.
  OdBinaryData bytes;
  OdStaticRxObject<VersionedStream> out;
  out.m_version = version;
  out.m_pClass = filerClass;
  out.openForWrite(&bytes);
  write(&out);
  // The length is kept in bits because the data need not stop at a byte boundary; the reader is
  // given the same limit.
  const OdUInt32 end = out.endBit();
  OdStaticRxObject<VersionedStream> in;
  in.m_version = version;
  in.m_pClass = filerClass;
  in.openForRead(&bytes);
  in.setEndBit(end);
  read(&in);
  // The reader must stop on the very bit where the writer did. This catches a field too many or
  // too few even when all compared values happen to agree.
  EXPECT_EQ(in.position(), end);
}

class HatchEdgeFiling : public ::testing::Test {
protected:
  OdTestEntityScope m_scope;
};

TEST_F(HatchEdgeFiling, LinesAndArcs) {
  const OdGeLineSeg2d line(OdGePoint2d(1, 2), OdGePoint2d(3, -4));
  // A clockwise arc with another reference vector: written with its angles from the X axis.
  const OdGeCircArc2d clockwise(OdGePoint2d(5, 5), 2, 0.5, 2.0, OdGeVector2d(0, 1), true);
  // The major axis points along Y and the minor axis is that direction turned a quarter turn
  // counter-clockwise, so a reader that assumed an ellipse aligned with X would fail the axis
  // checks below.
  const OdGeEllipArc2d ellipse(OdGePoint2d(1, 1), OdGeVector2d(0, 1), OdGeVector2d(-1, 0), 4, 1,
                               0.25, kPi);
  OdGeLineSeg2d lineRead;
  OdGeCircArc2d arcRead;
  OdGeEllipArc2d ellipseRead;
  roundTrip(
      OdDb::kAC1021, nullptr,
      [&](OdDbDwgFiler* filer) {
        oddbWriteHatchLineEdge(filer, line);
        oddbWriteHatchCircArcEdge(filer, clockwise);
        oddbWriteHatchEllipArcEdge(filer, ellipse);
      },
      [&](OdDbDwgFiler* filer) {
        oddbReadHatchLineEdge(filer, lineRead);
        oddbReadHatchCircArcEdge(filer, arcRead);
        oddbReadHatchEllipArcEdge(filer, ellipseRead);
      });
  EXPECT_EQ(lineRead.startPoint(), line.startPoint());
  EXPECT_EQ(lineRead.endPoint(), line.endPoint());

  EXPECT_TRUE(arcRead.isClockwise());
  EXPECT_EQ(arcRead.refVec(), OdGeVector2d::kXAxis);
  EXPECT_EQ(arcRead.center(), clockwise.center());
  EXPECT_EQ(arcRead.radius(), 2.0);
  // The reference vector has become the X axis, so the angles themselves may differ from 0.5 and
  // 2.0. What must survive is the sweep, 2.0 - 0.5 = 1.5, and the point reached at each equal
  // parameter.
  EXPECT_NEAR(arcRead.endAng() - arcRead.startAng(), 1.5, 1e-12);
  for (const double t : {0.0, 0.5, 1.5})
    EXPECT_TRUE(arcRead.evalPoint(t).isEqualTo(clockwise.evalPoint(t), OdGeTol(1e-9))) << t;

  EXPECT_EQ(ellipseRead.center(), ellipse.center());
  EXPECT_NEAR(ellipseRead.majorRadius(), 4.0, 1e-12);
  EXPECT_NEAR(ellipseRead.minorRadius(), 1.0, 1e-12);
  EXPECT_EQ(ellipseRead.isClockwise(), ellipse.isClockwise());
  EXPECT_TRUE(ellipseRead.majorAxis().isEqualTo(ellipse.majorAxis()));
  EXPECT_TRUE(ellipseRead.minorAxis().isEqualTo(ellipse.minorAxis()));
  // Compared exactly, unlike the radii, which are allowed a rounding error of 1e-12.
  EXPECT_EQ(ellipseRead.startAng(), 0.25);
  EXPECT_EQ(ellipseRead.endAng(), kPi);
}

// A cubic spline carrying fit points and tangents beside its definition.
OdGeNurbCurve2d fittedSpline() {
  OdGeKnotVector knots;
  // Nine knots fit 5 control points of degree 3 (5 + 3 + 1). The end values appear four times
  // each, so the curve starts at the first control point and ends at the last one.
  const double values[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
  knots.set(9, values);
  OdGePoint2dArray controlPoints;
  OdGePoint2dArray fitPoints;
  for (int i = 0; i < 5; ++i)
    controlPoints.append(OdGePoint2d(i * 2.0, i % 2 ? 3.0 : 0.0));
  // The middle fit point lies on the curve: at knot 1 the control points (2, 3), (4, 0) and (6, 3)
  // weigh 1/4, 1/2 and 1/4, which gives (4, 1.5).
  for (const OdGePoint2d& point : {OdGePoint2d(0, 0), OdGePoint2d(4, 1.5), OdGePoint2d(8, 0)})
    fitPoints.append(point);
  OdGeNurbCurve2d spline;
  // The empty weight array makes the spline non-rational. The two tangents are plain stored
  // values, not the directions of the curve, which leaves (0, 0) towards (2, 3); they differ from
  // each other so that a swap on reading shows.
  spline.set(3, knots, controlPoints, OdGeDoubleArray(), false, fitPoints, OdGeVector2d(1, 0),
             OdGeVector2d(0, 1));
  return spline;
}

// Fit data only beyond 2007 and never for the extended-data filer, whose degree is 16 bits.
TEST_F(HatchEdgeFiling, SplinesWithAndWithoutFitData) {
  OdRxClass* xdataClass =
      odrxRegisterNewClass(OdString(u"HatchXDataFiler"), OdDwgStream::classDescriptor());
  struct Case {
    OdDb::DwgVersion version;
    bool xdata;
    bool fitData;
  };
  const OdGeNurbCurve2d spline = fittedSpline();
  // Without this guard a spline that had lost its fit points would pass the row with fit data by
  // comparing 0 with 0.
  ASSERT_GT(spline.fitPointCount(), 0);
  for (const Case& row : {Case{OdDb::kAC1021, false, false}, Case{OdDb::kAC1024, false, true},
                          Case{OdDb::kAC1024, true, false}}) {
    // The last digit of the trace tells the filers apart: 1 for the extended-data filer, 0 for a
    // plain stream.
    SCOPED_TRACE(int(row.version) * 10 + row.xdata);
    OdGeNurbCurve2d read;
    OdUInt32 bits = 0;
    roundTrip(
        row.version, row.xdata ? xdataClass : nullptr,
        [&](OdDbDwgFiler* filer) {
          // The third row differs from the second in nothing but the filer, so the stream has to
          // be recognised here or that row would merely repeat the second.
          EXPECT_EQ(oddbHatchXDataFilerOf(filer) != nullptr, row.xdata);
          oddbWriteHatchSplineEdge(filer, spline);
          bits = static_cast<OdDwgStream*>(filer)->endBit();
        },
        [&](OdDbDwgFiler* filer) { oddbReadHatchSplineEdge(filer, read); });
    EXPECT_EQ(read.degree(), spline.degree());
    EXPECT_EQ(read.numControlPoints(), spline.numControlPoints());
    // Expected as a fixed number in every row, not compared with the tolerance of the written
    // spline.
    EXPECT_EQ(read.knots().tolerance(), 1e-9);
    for (int i = 0; i < spline.numControlPoints(); ++i)
      EXPECT_EQ(read.controlPointAt(i), spline.controlPointAt(i));
    EXPECT_EQ(read.fitPointCount(), row.fitData ? spline.fitPointCount() : 0);
    if (row.fitData) {
      OdGeVector2d start;
      OdGeVector2d end;
      read.fitTangents(start, end);
      EXPECT_EQ(start, OdGeVector2d(1, 0));
      EXPECT_EQ(end, OdGeVector2d(0, 1));
    }
  }
  // By now the streams of each roundTrip are gone, so none still points to the class.
  odrxUnregisterClass(xdataClass);

  // A rational spline without fit points written for 2010: the count 0 and no tangents.
  OdGeKnotVector knots;
  // Six knots for 3 control points of degree 2 (3 + 2 + 1). The middle weight 0.5 differs from its
  // neighbours, which makes the spline truly rational.
  const double values[] = {0, 0, 0, 1, 1, 1};
  knots.set(6, values);
  OdGePoint2dArray points;
  points.append(OdGePoint2d(0, 0));
  points.append(OdGePoint2d(1, 1));
  points.append(OdGePoint2d(2, 0));
  OdGeDoubleArray weights;
  weights.append(1.0);
  weights.append(0.5);
  weights.append(1.0);
  const OdGeNurbCurve2d rational(2, knots, points, weights);
  OdGeNurbCurve2d read;
  roundTrip(
      OdDb::kAC1024, nullptr,
      [&](OdDbDwgFiler* filer) { oddbWriteHatchSplineEdge(filer, rational); },
      [&](OdDbDwgFiler* filer) { oddbReadHatchSplineEdge(filer, read); });
  EXPECT_TRUE(read.isRational());
  EXPECT_EQ(read.weightAtIndex(1), 0.5);
  EXPECT_EQ(read.fitPointCount(), 0);
}

TEST_F(HatchEdgeFiling, PolylineLoops) {
  // Three distinct corners and a fourth vertex that repeats the first, which is what the closed
  // and the open case treat differently.
  OdGeSegmentChain2d square;
  for (const OdGePoint2d& point :
       {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 0)})
    square.vertices().append(point);
  // Bulges within 1e-10 of 0 are not written.
  for (double bulge : {0.0, 1e-11, -1e-11, 0.0})
    square.bulges().append(bulge);
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    square.setClosed(closed);
    OdGeSegmentChain2d read;
    roundTrip(
        OdDb::kAC1024, nullptr,
        [&](OdDbDwgFiler* filer) { oddbWriteHatchPolylineLoop(filer, square); },
        [&](OdDbDwgFiler* filer) { oddbReadHatchPolylineLoop(filer, read); });
    EXPECT_EQ(read.isClosed(), closed);
    // A closed loop comes back without the repeated end point, 4 - 1 = 3, because its flag already
    // says that it returns to the start. An open loop keeps all 4.
    EXPECT_EQ(read.vertices().length(), closed ? 3u : 4u);
    EXPECT_TRUE(read.bulges().isEmpty());
  }

  // With a real bulge the list goes with the vertices; one bulge short is an index error.
  square.bulges()[1] = 0.5;
  OdGeSegmentChain2d read;
  roundTrip(
      OdDb::kAC1024, nullptr,
      [&](OdDbDwgFiler* filer) { oddbWriteHatchPolylineLoop(filer, square); },
      [&](OdDbDwgFiler* filer) { oddbReadHatchPolylineLoop(filer, read); });
  ASSERT_EQ(read.bulges().length(), 4u);
  EXPECT_EQ(read.bulges()[1], 0.5);
  // Three bulges now face 4 vertices. The 0.5 at index 1 stays, so the bulge list is still due to
  // be written and the mismatch is reached.
  square.bulges().removeAt(3);
  OdBinaryData bytes;
  OdStaticRxObject<VersionedStream> out;
  out.openForWrite(&bytes);
  try {
    oddbWriteHatchPolylineLoop(&out, square);
    ADD_FAILURE() << "written";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

// A count the data cannot hold ends the read with 83 before anything is sized by it.
TEST_F(HatchEdgeFiling, DamagedCountsAreImproperReads) {
  // Each case writes the fields by hand, in the order the real reader takes them, so that a count
  // no writer would produce can be placed in the data.
  struct Case {
    const char* what;
    std::function<void(OdDbDwgFiler*)> write;
    std::function<void(OdDbDwgFiler*)> read;
  };
  const Case cases[] = {
      {"negative vertex count",
       [](OdDbDwgFiler* filer) {
         filer->writeBool(false);
         filer->writeBool(true);
         filer->writeInt32(-1);
       },
       [](OdDbDwgFiler* filer) {
         OdGeSegmentChain2d loop;
         oddbReadHatchPolylineLoop(filer, loop);
       }},
      {"vertex count beyond the data",
       [](OdDbDwgFiler* filer) {
         filer->writeBool(false);
         filer->writeBool(false);
         // 268,435,456 vertices, followed by a single point. At 16 bytes for a point of two
         // doubles that is exactly 2^32 bytes, a size that would wrap to 0 in 32 bits.
         filer->writeInt32(0x10000000);
         filer->writePoint2d(OdGePoint2d(1, 1));
       },
       [](OdDbDwgFiler* filer) {
         OdGeSegmentChain2d loop;
         oddbReadHatchPolylineLoop(filer, loop);
       }},
      {"knot count beyond the data",
       [](OdDbDwgFiler* filer) {
         // Degree, two flags, knot count, control point count. Degree 3 with 4 control points
         // would need 8 knots, so the knot count, the largest 32-bit signed value, is the one that
         // is out of place.
         filer->writeInt32(3);
         filer->writeBool(false);
         filer->writeBool(false);
         filer->writeInt32(0x7FFFFFFF);
         filer->writeInt32(4);
       },
       [](OdDbDwgFiler* filer) {
         OdGeNurbCurve2d spline;
         oddbReadHatchSplineEdge(filer, spline);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    OdBinaryData bytes;
    OdStaticRxObject<VersionedStream> out;
    out.openForWrite(&bytes);
    row.write(&out);
    const OdUInt32 end = out.endBit();
    OdStaticRxObject<VersionedStream> in;
    in.openForRead(&bytes);
    // Gives the reader the end of the data, against which a count can be measured before memory is
    // reserved for it.
    in.setEndBit(end);
    try {
      row.read(&in);
      ADD_FAILURE() << "read";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eObjectImproperlyRead);
    }
  }
}

} // namespace
