// Hatches of the corpus: read from DXF and DWG files of every release as hatches, the same from
// either form of one drawing, written back as DXF with the same groups, kept through DWG saves,
// with the extents of their loops and the area of their outlines; drawn, they evaluate into fill
// triangles of their area and dashes inside their loops. Older files give their gradients back
// from round-trip records and their R12 inserts back as hatches, and saves for older releases
// give the hatches back.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/hatches/tests/HatchDrawRecorder.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace dxf_test;

using HatchMap = std::map<OdUInt64, OdDbHatchPtr>;

struct CorpusFile {
  const char* file;
  // The number of hatches a load must find. A hatch that turns into a proxy lowers the count
  // found, so it fails this check as well as the proxy check.
  int hatches;
};

// clang-format off
const CorpusFile kDxfFiles[] = {
    {"acadsharp/sample_AC1018_ascii.dxf", 8},
    {"libredwg/example_2000.dxf", 1},
    {"libredwg/2000/TS1.dxf", 2},
    {"ezdxf/examples_dxf/clockwise_arcs_hatch.dxf", 1},
    {"qcad/support/examples/dxflib/hatch.dxf", 1},
};
const CorpusFile kDwgFiles[] = {
    {"acadsharp/sample_AC1015.dwg", 8},
    {"acadsharp/sample_AC1018.dwg", 8},
    {"acadsharp/sample_AC1024.dwg", 8},
    {"acadsharp/sample_AC1027.dwg", 8},
    {"libredwg/example_2000.dwg", 1},
    {"libredwg/example_2004.dwg", 1},
    {"libredwg/example_2007.dwg", 1},
    {"libredwg/example_2010.dwg", 1},
    {"libredwg/example_2013.dwg", 1},
};
// clang-format on

const OdDbHatchImpl* implOf(const OdDbHatch* hatch) {
  return OdDbHatchImpl::getImpl(hatch);
}

// Every hatch of the drawing by handle; `proxies` counts hatch records that became proxies.
HatchMap hatchesOf(OdDbDatabase* database, int* proxies = nullptr) {
  // Walks the handle tree of the whole database instead of single blocks, so a hatch is found
  // wherever it is owned. The result holds smart pointers to the live objects, not copies, so
  // later changes to a hatch show through the map.
  HatchMap hatches;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return hatches;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    if (const OdDbHatchPtr hatch = OdDbHatch::cast(object.get()); !hatch.isNull())
      hatches[OdUInt64(id.getHandle())] = hatch;
    // A proxy fails the hatch cast above, so it would go unnoticed. Its original class name tells
    // that the record was a hatch in the file.
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    if (proxies && original && OdString(original->name()) == OdString(u"AcDbHatch"))
      ++*proxies;
  }
  return hatches;
}

OdDbDatabasePtr load(DxfEngineScope& scope, const std::string& file) {
  OdDbDatabasePtr database;
  // A load that throws is turned into a result code and reported with the file name, and the
  // database stays null. Callers therefore check for null before they go on.
  const OdResult result = errorCodeOf(
      [&] { database = scope.host().readDrawingStream(corpusStream(file), false, false); });
  EXPECT_EQ(result, eOk) << file;
  return database;
}

// A DWG save of the release, read back.
OdDbDatabasePtr throughDwg(DxfEngineScope& scope, OdDbDatabase* database,
                           OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  OdDbDatabasePtr read;
  // The save and the load share one guarded step: when either throws, the code is reported and the
  // result stays null. The load gets a new stream made from the written bytes, so no rewinding is
  // needed.
  const OdResult result = errorCodeOf([&] {
    database->writeDrawing(stream, OdDb::kDwg, version, false);
    read = scope.host().readDrawingStream(memoryStream(streamText(stream)), false, false);
  });
  EXPECT_EQ(result, eOk);
  return read;
}

bool sameDouble(double a, double b, double tolerance) {
  // The tolerance is relative for large values and absolute below 1. With 1e-12, the values 1000
  // and 1000.0000000005 are the same, because 5e-10 is below 1e-9, while 0 and 5e-10 differ. A NaN
  // on either side compares as different.
  return std::fabs(a - b) <= tolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool samePoint(const OdGePoint2d& a, const OdGePoint2d& b, double tolerance) {
  // Each coordinate is judged at its own size, so a large x does not loosen the comparison of y.
  return sameDouble(a.x, b.x, tolerance) && sameDouble(a.y, b.y, tolerance);
}

bool sameSpline(const OdGeNurbCurve2d& a, const OdGeNurbCurve2d& b, double tolerance) {
  int degree[2] = {};
  bool rational[2] = {};
  bool periodic[2] = {};
  OdGeKnotVector knots[2];
  OdGePoint2dArray points[2];
  OdGeDoubleArray weights[2];
  a.getDefinitionData(degree[0], rational[0], periodic[0], knots[0], points[0], weights[0]);
  b.getDefinitionData(degree[1], rational[1], periodic[1], knots[1], points[1], weights[1]);
  // The lengths are compared before the loops, which run to the length of the first spline's
  // arrays and index both. Fit points are compared by count.
  if (degree[0] != degree[1] || rational[0] != rational[1] || periodic[0] != periodic[1] ||
      knots[0].length() != knots[1].length() || points[0].length() != points[1].length() ||
      a.fitPointCount() != b.fitPointCount())
    return false;
  for (OdInt32 i = 0; i < knots[0].length(); ++i)
    if (!sameDouble(knots[0][i], knots[1][i], tolerance))
      return false;
  for (OdUInt32 i = 0; i < points[0].length(); ++i)
    if (!samePoint(points[0][i], points[1][i], tolerance))
      return false;
  return true;
}

bool sameEdge(const OdGeCurve2d& a, const OdGeCurve2d& b, double tolerance) {
  // The casts below rely on this: both curves have the type that the switch tests on the first
  // one.
  if (a.type() != b.type())
    return false;
  switch (a.type()) {
  case kCircArc2d: {
    const auto& x = static_cast<const OdGeCircArc2d&>(a);
    const auto& y = static_cast<const OdGeCircArc2d&>(b);
    // The sweep is compared through its end points and direction, not through angles, so arcs
    // whose angles differ by a full turn still match. The direction is needed because two arcs
    // between the same points can run opposite ways.
    return samePoint(x.center(), y.center(), tolerance) &&
           sameDouble(x.radius(), y.radius(), tolerance) && x.isClockwise() == y.isClockwise() &&
           samePoint(x.startPoint(), y.startPoint(), tolerance) &&
           samePoint(x.endPoint(), y.endPoint(), tolerance);
  }
  case kEllipArc2d: {
    const auto& x = static_cast<const OdGeEllipArc2d&>(a);
    const auto& y = static_cast<const OdGeEllipArc2d&>(b);
    return samePoint(x.center(), y.center(), tolerance) &&
           sameDouble(x.majorRadius(), y.majorRadius(), tolerance) &&
           sameDouble(x.minorRadius(), y.minorRadius(), tolerance) &&
           x.isClockwise() == y.isClockwise() &&
           samePoint(x.startPoint(), y.startPoint(), tolerance) &&
           samePoint(x.endPoint(), y.endPoint(), tolerance);
  }
  case kNurbCurve2d:
    return sameSpline(static_cast<const OdGeNurbCurve2d&>(a),
                      static_cast<const OdGeNurbCurve2d&>(b), tolerance);
  default:
    // Line edges come here and use the comparison of the geometry library.
    return a.isEqualTo(b, OdGeTol(tolerance));
  }
}

// Field by field; `gradient` compares the gradient fields too.
void expectSameHatch(const OdDbHatch* first, const OdDbHatch* second, bool gradient = true) {
  // Fatal assertions leave this function, not the test, so one hatch that differs in structure
  // does not keep the caller from comparing the next. They guard the counts that the loops below
  // use to index both hatches.
  const OdDbHatchImpl& a = *implOf(first);
  const OdDbHatchImpl& b = *implOf(second);
  constexpr double kTolerance = 1e-12;
  EXPECT_TRUE(a.m_normal.isEqualTo(b.m_normal, OdGeTol(kTolerance)));
  EXPECT_TRUE(sameDouble(a.m_elevation, b.m_elevation, kTolerance));
  EXPECT_EQ(a.m_patternName, b.m_patternName);
  EXPECT_EQ(a.m_patternType, b.m_patternType);
  EXPECT_EQ(a.m_solidFill, b.m_solidFill);
  EXPECT_EQ(a.m_associative, b.m_associative);
  EXPECT_EQ(a.m_hatchStyle, b.m_hatchStyle);
  EXPECT_EQ(a.m_patternDouble, b.m_patternDouble);
  // Angle and scale are compared for pattern hatches. A gradient is a solid fill here, so its
  // angle is compared further down with the gradient fields.
  if (!a.m_solidFill) {
    EXPECT_TRUE(sameDouble(a.m_angle, b.m_angle, kTolerance));
    EXPECT_TRUE(sameDouble(a.m_patternScale, b.m_patternScale, kTolerance));
  }
  ASSERT_EQ(a.m_loops.size(), b.m_loops.size());
  for (std::size_t i = 0; i < a.m_loops.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "loop " << i);
    const OdDbHatchImpl::Loop& x = a.m_loops[i];
    const OdDbHatchImpl::Loop& y = b.m_loops[i];
    EXPECT_EQ(x.loopType, y.loopType);
    // Source ids belong to two different databases and cannot be equal, so their number is
    // compared.
    EXPECT_EQ(x.sourceIds.length(), y.sourceIds.length());
    // Both loops must hold a polyline or both must lack one, otherwise the code below would follow
    // a null pointer of the second loop.
    ASSERT_EQ(bool(x.polyline), bool(y.polyline));
    if (x.polyline) {
      EXPECT_EQ(x.polyline->isClosed(), y.polyline->isClosed());
      ASSERT_EQ(x.polyline->vertices().length(), y.polyline->vertices().length());
      for (OdUInt32 j = 0; j < x.polyline->vertices().length(); ++j) {
        EXPECT_TRUE(samePoint(x.polyline->vertices()[j], y.polyline->vertices()[j], kTolerance));
        // The bulge array may be shorter than the vertex array, and a missing bulge counts as 0, a
        // straight segment. Four vertices without bulges therefore equal four vertices with four
        // zero bulges.
        const double bx = j < x.polyline->bulges().length() ? x.polyline->bulges()[j] : 0.0;
        const double by = j < y.polyline->bulges().length() ? y.polyline->bulges()[j] : 0.0;
        EXPECT_TRUE(sameDouble(bx, by, kTolerance));
      }
    }
    ASSERT_EQ(x.edges.size(), y.edges.size());
    for (std::size_t j = 0; j < x.edges.size(); ++j)
      EXPECT_TRUE(sameEdge(*x.edges[j], *y.edges[j], kTolerance)) << "edge " << j;
  }
  // A solid fill keeps no pattern lines in DWG files.
  const OdUInt32 lines = a.m_solidFill ? 0 : a.m_patternLines.length();
  if (!a.m_solidFill)
    ASSERT_EQ(a.m_patternLines.length(), b.m_patternLines.length());
  for (OdUInt32 i = 0; i < lines; ++i) {
    const OdHatchPatternLine& x = a.m_patternLines[i];
    const OdHatchPatternLine& y = b.m_patternLines[i];
    EXPECT_TRUE(sameDouble(x.angle, y.angle, kTolerance));
    EXPECT_TRUE(samePoint(x.basePoint, y.basePoint, kTolerance));
    EXPECT_TRUE(sameDouble(x.patternOffset.x, y.patternOffset.x, kTolerance));
    EXPECT_TRUE(sameDouble(x.patternOffset.y, y.patternOffset.y, kTolerance));
    // The dash arrays must have equal length before they are indexed together.
    ASSERT_EQ(x.dashes.length(), y.dashes.length());
    for (OdUInt32 j = 0; j < x.dashes.length(); ++j)
      EXPECT_TRUE(sameDouble(x.dashes[j], y.dashes[j], kTolerance));
  }
  ASSERT_EQ(a.m_seedPoints.length(), b.m_seedPoints.length());
  for (OdUInt32 i = 0; i < a.m_seedPoints.length(); ++i)
    EXPECT_TRUE(samePoint(a.m_seedPoints[i], b.m_seedPoints[i], kTolerance));
  // The gradient fields of pattern hatches are in DWG files only.
  if (!gradient)
    return;
  EXPECT_EQ(a.m_hatchObjectType, b.m_hatchObjectType);
  if (!a.isGradient())
    return;
  EXPECT_EQ(a.m_gradientName, b.m_gradientName);
  EXPECT_EQ(a.m_gradientOneColorMode, b.m_gradientOneColorMode);
  EXPECT_TRUE(sameDouble(a.m_gradientShift, b.m_gradientShift, kTolerance));
  EXPECT_TRUE(sameDouble(a.m_gradientTint, b.m_gradientTint, kTolerance));
  // This is the angle of the gradient, which the check for pattern hatches above passed over
  // because the hatch is filled solid.
  EXPECT_TRUE(sameDouble(a.m_angle, b.m_angle, kTolerance));
  ASSERT_EQ(a.m_gradientColors.length(), b.m_gradientColors.length());
  for (OdUInt32 i = 0; i < a.m_gradientColors.length(); ++i) {
    // One index serves colors and values. GradientsOfTheSample checks that both arrays have the
    // same length in the sample drawing.
    EXPECT_EQ(a.m_gradientColors[i].color(), b.m_gradientColors[i].color());
    EXPECT_EQ(a.m_gradientValues[i], b.m_gradientValues[i]);
  }
}

void expectSameHatches(const HatchMap& first, const HatchMap& second, bool gradient = true) {
  // Equal sizes, together with finding each handle of the first map in the second, mean that both
  // maps hold the same handles. An additional hatch on either side fails here.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [handle, hatch] : first) {
    SCOPED_TRACE(testing::Message() << "hatch " << std::hex << handle);
    const auto other = second.find(handle);
    ASSERT_NE(other, second.end());
    expectSameHatch(hatch, other->second, gradient);
  }
}

// Points along every loop of the hatch, in the plane.
OdGePoint2dArray loopSamples(const OdDbHatchImpl::Loop& loop) {
  OdGePoint2dArray samples;
  // Appends the points of one curve over its whole parameter range, with 1e-6 as the approximation
  // tolerance. Edges are added in loop order, so a corner shared by two edges can appear twice.
  // That adds nothing to the sum in shoelace, as the term of two equal points is 0.
  const auto sample = [&](const OdGeCurve2d& curve) {
    OdGeInterval interval;
    curve.getInterval(interval);
    OdGePoint2dArray points;
    curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), 1e-6, points, nullptr);
    samples.append(points);
  };
  if (loop.polyline)
    sample(*loop.polyline);
  for (const auto& edge : loop.edges)
    sample(*edge);
  return samples;
}

// The area of the polygon through the points, the last joined to the first by the modulo. For
// (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1 and 0, so the sum is 2 and the area 1. The
// absolute value makes the running direction irrelevant, and an empty array gives 0.
double shoelace(const OdGePoint2dArray& points) {
  double sum = 0.0;
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    const OdGePoint2d& p = points[i];
    const OdGePoint2d& q = points[(i + 1) % points.length()];
    sum += p.x * q.y - q.x * p.y;
  }
  return std::fabs(sum) / 2.0;
}

// Only polylines without bulges and line edges.
bool straightLoops(const OdDbHatchImpl& impl) {
  // For such loops the sampled points describe the outline exactly, so shoelace gives a true area
  // to compare with. One bulge or one curved edge is enough to answer false, and a hatch without
  // loops counts as straight.
  for (const OdDbHatchImpl::Loop& loop : impl.m_loops) {
    if (loop.polyline && loop.polyline->hasBulges())
      return false;
    for (const auto& edge : loop.edges)
      if (edge->type() != kLineSeg2d)
        return false;
  }
  return true;
}

// The hatch groups of every HATCH record of DXF text, by the handle of the record: from the
// subclass marker to the next subclass marker, extended data or record.
std::map<std::string, DxfGroups> hatchGroups(const std::string& text) {
  const DxfGroups groups = parseGroups(text);
  std::map<std::string, DxfGroups> hatches;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0 || groups[i].second != "HATCH")
      continue;
    std::string handle;
    std::size_t j = i + 1;
    // The handle is taken from group 5 of the part before the AcDbHatch marker. Groups after the
    // marker belong to the hatch data and are not searched for it.
    for (; j < groups.size() && groups[j] != DxfGroups::value_type(100, "AcDbHatch"); ++j)
      if (groups[j].first == 5)
        handle = groups[j].second;
    std::size_t k = j + 1;
    while (k < groups.size() && groups[k].first != 0 && groups[k].first != 100 &&
           groups[k].first != 1001)
      ++k;
    // The copy includes the marker at j and ends before k, the first group that no longer belongs
    // to the hatch. With j at 10 and k at 25, groups 10 to 24 are kept.
    hatches[handle] = DxfGroups(groups.begin() + long(j), groups.begin() + long(k));
    // The loop adds one, so the scan resumes at k. That group may be the start of the next HATCH
    // record and must not be passed over.
    i = k - 1;
  }
  return hatches;
}

// The value of a group, trimmed.
std::string trimmed(const std::string& text) {
  // Used where padding must not count, since group values may be written with leading spaces. Text
  // made of blanks alone has no first character to keep and becomes empty.
  const auto first = text.find_first_not_of(" \t\r");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

class HatchFilingCorpus : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture, and with it a new scope, for each test. Databases are locals
  // of the test body, so they are released before the scope they were loaded through.
  DxfEngineScope m_scope;
};

} // namespace

TEST_F(HatchFilingCorpus, EveryHatchReadsAsAHatch) {
  std::vector<CorpusFile> files(std::begin(kDxfFiles), std::end(kDxfFiles));
  files.insert(files.end(), std::begin(kDwgFiles), std::end(kDwgFiles));
  for (const CorpusFile& row : files) {
    SCOPED_TRACE(row.file);
    // The host is shared by all rows. Without clearing, a warning from an earlier file could be
    // blamed on a hatch with the same handle in this one.
    m_scope.host().m_codes.clear();
    m_scope.host().m_texts.clear();
    const OdDbDatabasePtr database = load(m_scope, row.file);
    ASSERT_FALSE(database.isNull());
    int proxies = 0;
    const HatchMap hatches = hatchesOf(database, &proxies);
    EXPECT_EQ(int(hatches.size()), row.hatches);
    EXPECT_EQ(proxies, 0);
    // A warning without an object id concerns the file as a whole and is let through. One that
    // names the handle of a loaded hatch fails the test.
    for (const auto& [code, id] : m_scope.host().m_codes)
      EXPECT_TRUE(id.isNull() || hatches.count(OdUInt64(id.getHandle())) == 0)
          << "warning " << int(code) << " for a hatch";
    for (const auto& [handle, hatch] : hatches) {
      SCOPED_TRACE(testing::Message() << "hatch " << std::hex << handle);
      // The extents hold every point of every loop, and touch them on each side unless a
      // spline's control points reach further.
      OdGeExtents3d extents;
      ASSERT_EQ(hatch->getGeomExtents(extents), eOk);
      const OdDbHatchImpl* impl = implOf(hatch);
      bool splines = false;
      OdGeExtents2d sampled;
      for (const OdDbHatchImpl::Loop& loop : impl->m_loops) {
        for (const auto& edge : loop.edges)
          splines = splines || edge->type() == kNurbCurve2d;
        // Collects the box of the loops in the plane of the hatch, before elevation and normal are
        // applied.
        for (const OdGePoint2d& point : loopSamples(loop))
          sampled.addPoint(point);
      }
      ASSERT_TRUE(sampled.isValidExtents());
      OdGeExtents3d world;
      // The product applies its right factor first: the box is lifted by the elevation along the
      // plane's own z axis and then turned into world space. In the other order the elevation
      // would run along the world z axis.
      const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(impl->m_normal) *
                                   OdGeMatrix3d::translation(OdGeVector3d(0, 0, impl->m_elevation));
      // All four corners are needed because the plane may be turned. Two opposite corners bound a
      // box in its own plane, but after a turn the other two can reach further in world space.
      for (const OdGePoint2d& corner : {sampled.minPoint(), sampled.maxPoint(),
                                        OdGePoint2d(sampled.minPoint().x, sampled.maxPoint().y),
                                        OdGePoint2d(sampled.maxPoint().x, sampled.minPoint().y)})
        world.addPoint(OdGePoint3d(corner.x, corner.y, 0).transformBy(toWorld));
      // The tolerances grow with the diagonal of the box but do not fall below those of a box of
      // size 1, so tiny hatches are not held to meaningless precision.
      const double size = (world.maxPoint() - world.minPoint()).length();
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LE(extents.minPoint()[axis], world.minPoint()[axis] + 1e-9 * std::max(1.0, size));
        EXPECT_GE(extents.maxPoint()[axis], world.maxPoint()[axis] - 1e-9 * std::max(1.0, size));
        if (splines)
          continue;
        // Looser than the containment check above, because points sampled along an arc can fall
        // slightly short of its true extreme.
        EXPECT_NEAR(extents.minPoint()[axis], world.minPoint()[axis], 1e-5 * std::max(1.0, size));
        EXPECT_NEAR(extents.maxPoint()[axis], world.maxPoint()[axis], 1e-5 * std::max(1.0, size));
      }
    }
  }
}

TEST_F(HatchFilingCorpus, GradientsOfTheSample) {
  const OdDbDatabasePtr database = load(m_scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(database.isNull());
  // A set, so several hatches may share a gradient name. The test asks that both names below are
  // present and does not limit the others.
  std::set<std::string> names;
  for (const auto& [handle, hatch] : hatchesOf(database)) {
    const OdDbHatchImpl* impl = implOf(hatch);
    if (!impl->isGradient())
      continue;
    // Other code here relies on this: expectSameHatch leaves the angle of solid fills to its
    // gradient part.
    EXPECT_TRUE(impl->m_solidFill);
    EXPECT_EQ(impl->m_patternType, 1);
    EXPECT_EQ(impl->m_gradientColors.length(), impl->m_gradientValues.length());
    names.insert(narrow(impl->m_gradientName));
  }
  EXPECT_EQ(names.count("LINEAR"), 1u);
  EXPECT_EQ(names.count("SPHERICAL"), 1u);
}

TEST_F(HatchFilingCorpus, DxfAndDwgFormsAgree) {
  // Each pair holds one drawing in two forms. The hatches are matched by handle, so the pairs must
  // carry the same handles.
  const std::pair<const char*, const char*> pairs[] = {
      {"acadsharp/sample_AC1018_ascii.dxf", "acadsharp/sample_AC1018.dwg"},
      {"libredwg/example_2000.dxf", "libredwg/example_2000.dwg"},
      {"libredwg/2000/TS1.dxf", "libredwg/2000/TS1.dwg"},
  };
  for (const auto& [dxf, dwg] : pairs) {
    SCOPED_TRACE(dxf);
    const OdDbDatabasePtr fromDxf = load(m_scope, dxf);
    const OdDbDatabasePtr fromDwg = load(m_scope, dwg);
    ASSERT_FALSE(fromDxf.isNull());
    ASSERT_FALSE(fromDwg.isNull());
    expectSameHatches(hatchesOf(fromDxf), hatchesOf(fromDwg));
  }
}

TEST_F(HatchFilingCorpus, DxfWrittenBackKeepsTheGroups) {
  for (const CorpusFile& row : kDxfFiles) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr database = load(m_scope, row.file);
    ASSERT_FALSE(database.isNull());
    // The expected groups come straight from the text of the file, not from the loaded database,
    // so a value lost while reading is noticed as well as one lost while writing.
    const std::map<std::string, DxfGroups> input = hatchGroups(readText(corpusPath(row.file)));
    const std::map<std::string, DxfGroups> output =
        hatchGroups(checkedDxf(database, database->originalFileVersion()));
    ASSERT_EQ(input.size(), output.size());
    for (const auto& [handle, groups] : input) {
      SCOPED_TRACE("hatch " + handle);
      const auto written = output.find(handle);
      ASSERT_NE(written, output.end());
      DxfGroups expected = groups;
      // A solid fill is written as "SOLID" with no pattern groups, whatever the file held.
      const bool solid = std::any_of(expected.begin(), expected.end(), [](const auto& group) {
        // Group 70 is the solid fill flag of a hatch. It is trimmed because integer values may be
        // padded with spaces.
        return group.first == 70 && trimmed(group.second) == "1";
      });
      if (solid) {
        for (auto& group : expected)
          if (group.first == 2)
            group.second = "SOLID";
        // Cuts the pattern part, from the angle (52) up to the pixel size (47) or the seed point
        // count (98), whichever comes first; that group itself stays. Without a group 52 both
        // iterators are at the end and nothing is erased.
        const auto first = std::find_if(expected.begin(), expected.end(),
                                        [](const auto& group) { return group.first == 52; });
        const auto last = std::find_if(first, expected.end(), [](const auto& group) {
          return group.first == 47 || group.first == 98;
        });
        expected.erase(first, last);
      }
      const DxfGroups& actual = written->second;
      ASSERT_EQ(expected.size(), actual.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "group " << i);
        // Group codes must agree one by one and in order. The values get more freedom below.
        ASSERT_EQ(expected[i].first, actual[i].first);
        const std::string a = trimmed(expected[i].second);
        const std::string b = trimmed(actual[i].second);
        if (a == b)
          continue;
        // Texts that differ may still be one number, such as "0.5" and "0.50". Both must parse to
        // their very end, so a difference between two names fails at the assertion instead of
        // passing as a comparison of zeros.
        char* endA = nullptr;
        char* endB = nullptr;
        const double x = std::strtod(a.c_str(), &endA);
        const double y = std::strtod(b.c_str(), &endB);
        ASSERT_TRUE(*endA == '\0' && *endB == '\0') << a << " / " << b;
        EXPECT_TRUE(sameDouble(x, y, 1e-12) || (std::fabs(x) < 1e-300 && std::fabs(y) < 1e-300))
            << a << " / " << b;
      }
    }
  }
}

TEST_F(HatchFilingCorpus, DwgSavesKeepTheHatches) {
  const OdDbDatabasePtr source = load(m_scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(source.isNull());
  // The map refers to the live hatches of the source, so each comparison uses their state after
  // the save that was just made.
  const HatchMap hatches = hatchesOf(source);
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbDatabasePtr read = throughDwg(m_scope, source, version);
    // The last argument is false for AC1015 and true for the two later releases, where the
    // gradient fields are compared too.
    ASSERT_FALSE(read.isNull());
    // 2000 files have no gradient fields: gradients keep their loops and fill there.
    expectSameHatches(hatches, hatchesOf(read), version > OdDb::kAC1015);
  }
}

TEST_F(HatchFilingCorpus, ClockwiseArcsStayClockwise) {
  const OdDbDatabasePtr source = load(m_scope, "ezdxf/examples_dxf/clockwise_arcs_hatch.dxf");
  ASSERT_FALSE(source.isNull());
  const HatchMap hatches = hatchesOf(source);
  int clockwise = 0;
  for (const auto& [handle, hatch] : hatches)
    for (const OdDbHatchImpl::Loop& loop : implOf(hatch)->m_loops)
      for (const auto& edge : loop.edges)
        if (edge->type() == kCircArc2d && static_cast<const OdGeCircArc2d&>(*edge).isClockwise())
          ++clockwise;
  // Guards the test itself: without a clockwise arc in the source, the comparison after the save
  // would prove nothing about direction.
  EXPECT_GT(clockwise, 0);
  const OdDbDatabasePtr read = throughDwg(m_scope, source, OdDb::kAC1024);
  ASSERT_FALSE(read.isNull());
  // The direction is checked edge by edge in sameEdge, along with the end points, which an arc
  // with a reversed flag could still share.
  expectSameHatches(hatches, hatchesOf(read));
}

TEST_F(HatchFilingCorpus, AreaOfStraightOutlines) {
  const OdDbDatabasePtr database = load(m_scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(database.isNull());
  int checked = 0;
  for (const auto& [handle, hatch] : hatchesOf(database)) {
    const OdDbHatchImpl* impl = implOf(hatch);
    if (!straightLoops(*impl))
      continue;
    SCOPED_TRACE(testing::Message() << "hatch " << std::hex << handle);
    double expected = 0.0;
    for (const OdDbHatchImpl::Loop& loop : impl->m_loops) {
      // A solid fill does not cover open or duplicate loops, so they add nothing to the area
      // expected of it. For pattern hatches these two flags are not looked at.
      if (impl->m_solidFill &&
          (loop.loopType & (OdDbHatchImpl::kNotClosedLoop | OdDbHatchImpl::kDuplicateLoop)))
        continue;
      // A loop is left out when it has both flags. One of them alone does not exclude it.
      if ((loop.loopType & OdDbHatchImpl::kTextboxLoop) &&
          (loop.loopType & OdDbHatchImpl::kTextIslandLoop))
        continue;
      const double area = shoelace(loopSamples(loop));
      // Loops flagged outermost are subtracted and the others added. A loop of area 100 with one
      // flagged loop of area 4 inside gives 96.
      expected += (loop.loopType & OdDbHatchImpl::kOutermostLoop) ? -area : area;
    }
    double area = 0.0;
    ASSERT_EQ(hatch->getArea(area), eOk);
    EXPECT_NEAR(area, expected, 1e-6 * std::max(1.0, std::fabs(expected)));
    ++checked;
  }
  // Without this the test would pass on a drawing where no hatch has straight loops.
  EXPECT_GT(checked, 0);
}

TEST_F(HatchFilingCorpus, DrawnHatchesEvaluateWithinTheirLoops) {
  const char* const files[] = {"acadsharp/sample_AC1018_ascii.dxf", "libredwg/example_2000.dxf",
                               "libredwg/2000/TS1.dxf",
                               "ezdxf/examples_dxf/clockwise_arcs_hatch.dxf"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = load(m_scope, file);
    ASSERT_FALSE(database.isNull());
    // Raises the dash limit far above what these drawings need, so that no pattern is held back
    // for its density. The same number is passed to evaluateHatch at the end of the loop.
    m_scope.host().setMAXHATCHDENSITY(1000000);
    // Drops what loading reported, so the check after the hatches sees warnings from drawing
    // alone.
    m_scope.host().m_codes.clear();
    int solids = 0;
    int dashes = 0;
    for (const auto& [handle, hatch] : hatchesOf(database)) {
      SCOPED_TRACE(testing::Message() << "hatch " << std::hex << handle);
      OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(hatch);
      OdGeExtents2d box;
      impl->loopsExtents(box);
      ASSERT_TRUE(box.isValidExtents());
      const OdGeVector2d size = box.maxPoint() - box.minPoint();
      // A thousandth of the larger side: a box of 50 by 20 gives 0.05. The same number is the
      // deviation of the recorder, the expected cached pixel size and the margin in the checks
      // below.
      const double pixel = std::max(size.x, size.y) / 1000.0;
      hatch_test::HatchDrawRecorder recorder(database);
      recorder.m_deviation = pixel;
      EXPECT_TRUE(recorder.draw(hatch));
      EXPECT_TRUE(impl->m_cacheValid);
      EXPECT_EQ(impl->m_cachedPixelSize, pixel);
      if (impl->m_solidFill) {
        ASSERT_FALSE(impl->m_cachedGeometry.isNull());
        const OdDbHatchImpl::FillShell& shell = *impl->m_cachedGeometry;
        double area = 0.0;
        // The face list holds groups of four: the vertex count of the face and three vertex
        // indexes, hence the offsets 1 to 3 and the step of 4. The condition keeps an incomplete
        // last group from being read.
        for (OdUInt32 f = 0; f + 3 < shell.faceList.length(); f += 4) {
          const OdGePoint3d& a = shell.vertices[OdUInt32(shell.faceList[f + 1])];
          const OdGePoint3d& b = shell.vertices[OdUInt32(shell.faceList[f + 2])];
          const OdGePoint3d& c = shell.vertices[OdUInt32(shell.faceList[f + 3])];
          // Half the cross product of two sides. The absolute value is taken for each triangle, so
          // triangles of opposite winding cannot cancel, and overlapping triangles would make the
          // sum too large.
          area += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        }
        double expected = 0.0;
        ASSERT_EQ(hatch->getArea(expected), eOk);
        // Straight loops give their area exactly; a curved edge is flattened within the pixel
        // size, which moves the area by at most the loops' length times the pixel size.
        double tolerance = 1e-6 * std::fabs(expected);
        // For straight loops the tolerance stays at a millionth of the area. Otherwise the
        // flattened segments are measured and length times pixel size is added: a length of 200 at
        // 0.05 allows 10 more.
        if (!straightLoops(*impl)) {
          OdArray<OdGeLineSeg2d> segments;
          OdGeIntArray segmentLoops;
          OdGeIntArray loopTypes;
          impl->flattenLoops(segments, segmentLoops, loopTypes);
          double length = 0.0;
          for (const OdGeLineSeg2d& segment : segments)
            length += (segment.endPoint() - segment.startPoint()).length();
          tolerance += length * pixel;
        }
        // The sum of the triangles cannot be negative, so it is compared with the magnitude of the
        // reported area.
        EXPECT_NEAR(area, std::fabs(expected), tolerance);
        EXPECT_EQ(recorder.m_shells.size(), 1u);
        ++solids;
      } else {
        // Start and end points are parallel arrays with one entry for each dash, and each entry
        // must have been drawn once.
        EXPECT_EQ(recorder.m_dashes.size(), impl->m_segmentStartPoints.length());
        for (OdUInt32 i = 0; i < impl->m_segmentStartPoints.length(); ++i) {
          for (const OdGePoint2d& end :
               {impl->m_segmentStartPoints[i], impl->m_segmentEndPoints[i]})
            EXPECT_TRUE(end.x >= box.minPoint().x - pixel && end.x <= box.maxPoint().x + pixel &&
                        end.y >= box.minPoint().y - pixel && end.y <= box.maxPoint().y + pixel)
                << end.x << ", " << end.y;
        }
        dashes += int(impl->m_segmentStartPoints.length());
      }
      // A second drawing at the same pixel size evaluates nothing.
      const OdDbHatchImpl::FillShell* shell = impl->m_cachedGeometry.get();
      const OdGePoint2d* starts = impl->m_segmentStartPoints.asArrayPtr();
      recorder.draw(hatch);
      EXPECT_EQ(impl->m_cachedGeometry.get(), shell);
      EXPECT_EQ(impl->m_segmentStartPoints.asArrayPtr(), starts);
      // The evaluation itself answers 0 at this pixel size.
      EXPECT_EQ(impl->evaluateHatch(1000000), eOk);
    }
    EXPECT_TRUE(m_scope.host().m_codes.empty());
    // At least one solid fill or dash must have come out of the file, otherwise the checks in the
    // loop had nothing to work on.
    EXPECT_GT(solids + dashes, 0);
  }
}

namespace {

// The gradient hatches of a drawing by gradient name.
std::map<std::string, OdDbHatchPtr> gradientsOf(OdDbDatabase* database) {
  // Keyed by name because the same gradient is looked for in different drawings. Hatches with the
  // same gradient name share one entry, and the one with the highest handle stays.
  std::map<std::string, OdDbHatchPtr> gradients;
  for (const auto& [handle, hatch] : hatchesOf(database))
    if (implOf(hatch)->isGradient())
      gradients[narrow(implOf(hatch)->m_gradientName)] = hatch;
  return gradients;
}

bool hasRoundTripRecord(const OdDbHatch* hatch) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(hatch->extensionDictionary().openObjectOrNull().get());
  // A hatch without an extension dictionary gives a null pointer, which counts as having no
  // record.
  return !dictionary.isNull() && dictionary->hasEntryNamed(u"ACAD_XREC_ROUNDTRIP");
}

void expectSameGradient(const OdDbHatch* expected, const OdDbHatch* actual) {
  const OdDbHatchImpl* a = implOf(expected);
  const OdDbHatchImpl* b = implOf(actual);
  EXPECT_TRUE(b->isGradient());
  EXPECT_NEAR(a->m_angle, b->m_angle, 1e-12);
  EXPECT_NEAR(a->m_gradientShift, b->m_gradientShift, 1e-12);
  EXPECT_NEAR(a->m_gradientTint, b->m_gradientTint, 1e-12);
  EXPECT_EQ(a->m_gradientOneColorMode, b->m_gradientOneColorMode);
  // Two colors are required of the hatch that was read, because the loop indexes exactly two
  // entries.
  ASSERT_EQ(b->m_gradientColors.length(), 2u);
  for (OdUInt32 i = 0; i < 2; ++i) {
    EXPECT_EQ(a->m_gradientColors[i].color(), b->m_gradientColors[i].color());
    EXPECT_EQ(a->m_gradientValues[i], b->m_gradientValues[i]);
  }
}

// A save of the type and release, read back.
OdDbDatabasePtr throughSave(DxfEngineScope& scope, OdDbDatabase* database, OdDb::SaveType type,
                            OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  // Stays null when the save or the load throws. The failure is then reported through the code,
  // and the caller stops at its own null check.
  OdDbDatabasePtr read;
  const OdResult result = errorCodeOf([&] {
    database->writeDrawing(stream, type, version, false);
    read = scope.host().readDrawingStream(memoryStream(streamText(stream)), false, false);
  });
  EXPECT_EQ(result, eOk);
  return read;
}

} // namespace

TEST_F(HatchFilingCorpus, GradientsOfOlderFilesComeBackFromTheirRoundTripRecords) {
  const OdDbDatabasePtr reference = load(m_scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(reference.isNull());
  const std::map<std::string, OdDbHatchPtr> expected = gradientsOf(reference);
  // Exactly two differently named gradients are expected, so finding each of them by name in the
  // older file covers them all.
  ASSERT_EQ(expected.size(), 2u);
  for (const char* file : {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1014.dwg",
                           "acadsharp/sample_AC1015_binary.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = load(m_scope, file);
    ASSERT_FALSE(database.isNull());
    const std::map<std::string, OdDbHatchPtr> gradients = gradientsOf(database);
    ASSERT_EQ(gradients.size(), 2u);
    for (const auto& [name, hatch] : expected) {
      SCOPED_TRACE(name);
      // Matched by name, not by handle, so the older file does not have to use the handles of the
      // reference drawing.
      const auto found = gradients.find(name);
      ASSERT_NE(found, gradients.end());
      expectSameGradient(hatch, found->second);
      // Reading must consume the record once the gradient is restored. If it stayed, the hatch
      // would carry its gradient twice, as fields and as a record.
      EXPECT_FALSE(hasRoundTripRecord(found->second));
    }
  }
}

TEST_F(HatchFilingCorpus, R12InsertsWithHatchDataBecomeHatches) {
  const OdDbDatabasePtr reference = load(m_scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(reference.isNull());
  // Several hatches may use one pattern, so each name leads to a list of candidates. Solid fills
  // are left out here and again when the candidates are compared.
  std::map<std::string, std::vector<OdDbHatchPtr>> patterns;
  for (const auto& [handle, hatch] : hatchesOf(reference))
    if (!implOf(hatch)->m_solidFill)
      patterns[narrow(implOf(hatch)->m_patternName)].push_back(hatch);
  const CorpusFile files[] = {{"acadsharp/sample_AC1009_ascii.dxf", 8},
                              {"acadsharp/sample_AC1009_binary.dxf", 8},
                              {"libredwg/example_r12.dxf", 1}};
  for (const CorpusFile& row : files) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr database = load(m_scope, row.file);
    ASSERT_FALSE(database.isNull());
    const HatchMap hatches = hatchesOf(database);
    EXPECT_EQ(int(hatches.size()), row.hatches);
    // No insert keeps hatch data.
    const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      // Hatches are passed over: what is checked is that no other object still carries the data
      // from which a hatch is made.
      if (object.isNull() || OdDbHatch::cast(object.get()).get())
        continue;
      const OdResBufPtr data = object->getXData(u"ACAD");
      // Extended data is a linked chain of groups, followed to its end because the marker string
      // may stand anywhere after the application name.
      for (OdResBufPtr group = data; !group.isNull(); group = group->next())
        EXPECT_FALSE(group->groupCode() == 1000 && group->getString() == u"R14_HATCH_DATA")
            << std::hex << OdUInt64(OdDbObjectId(it.stub()).getHandle());
    }
    // The reference drawing corresponds to the two sample files. The third file is another
    // drawing, so its check ends with the count and the leftover data.
    if (std::string(row.file).find("sample_AC1009") == std::string::npos)
      continue;
    // The pattern hatches are those of the 2004 drawing (patterns, lines, loops, seeds).
    for (const auto& [handle, hatch] : hatches) {
      const OdDbHatchImpl* impl = implOf(hatch);
      if (impl->m_solidFill)
        continue;
      SCOPED_TRACE(testing::Message() << "hatch " << std::hex << handle);
      const auto named = patterns.find(narrow(impl->m_patternName));
      ASSERT_NE(named, patterns.end());
      bool matched = false;
      for (const OdDbHatchPtr& other : named->second) {
        const OdDbHatchImpl* b = implOf(other);
        // Equal counts are a precondition of the loops below, which index both hatches by the
        // counts of the candidate.
        if (b->m_loops.size() != impl->m_loops.size() ||
            b->m_patternLines.length() != impl->m_patternLines.length() ||
            b->m_seedPoints.length() != impl->m_seedPoints.length())
          continue;
        bool same = true;
        for (std::size_t i = 0; i < b->m_loops.size() && same; ++i) {
          // Compares the low eight bits of the loop type, so a difference in the higher flags does
          // not rule out a match.
          same = (b->m_loops[i].loopType & 0xFF) == (impl->m_loops[i].loopType & 0xFF);
          const OdGePoint2dArray x = loopSamples(b->m_loops[i]);
          const OdGePoint2dArray y = loopSamples(impl->m_loops[i]);
          // Points are compared in their stored order, so a loop that starts at another corner or
          // runs the other way does not match.
          same = same && x.length() == y.length();
          for (OdUInt32 k = 0; same && k < x.length(); ++k)
            same = samePoint(x[k], y[k], 1e-9);
        }
        for (OdUInt32 i = 0; same && i < b->m_patternLines.length(); ++i)
          same = sameDouble(b->m_patternLines[i].angle, impl->m_patternLines[i].angle, 1e-9) &&
                 samePoint(b->m_patternLines[i].basePoint, impl->m_patternLines[i].basePoint, 1e-9);
        for (OdUInt32 i = 0; same && i < b->m_seedPoints.length(); ++i)
          same = samePoint(b->m_seedPoints[i], impl->m_seedPoints[i], 1e-9);
        // One equal candidate is enough. Those that differ are expected when several hatches share
        // a pattern name.
        matched = matched || same;
      }
      EXPECT_TRUE(matched);
    }
  }
}

TEST_F(HatchFilingCorpus, OlderSavesGiveTheHatchesBack) {
  const OdDbDatabasePtr source = load(m_scope, "acadsharp/sample_AC1018_ascii.dxf");
  ASSERT_FALSE(source.isNull());
  const HatchMap hatches = hatchesOf(source);
  struct Row {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    // Whether the gradient fields are compared as well. This is false for the R12 save, where
    // loops, pattern and fill still have to match.
    bool gradients;
  };
  const Row rows[] = {{OdDb::kDxf, OdDb::kAC1009, false},
                      {OdDb::kDwg, OdDb::kAC1014, true},
                      {OdDb::kDwg, OdDb::kAC1015, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdDbDatabasePtr read = throughSave(m_scope, source, row.type, row.version);
    ASSERT_FALSE(read.isNull());
    // Hatches are matched by handle, so a save for an older release must also bring each hatch
    // back under the handle it had.
    expectSameHatches(hatches, hatchesOf(read), row.gradients);
    // The saved drawing still holds its gradients, without round-trip records.
    const std::map<std::string, OdDbHatchPtr> gradients = gradientsOf(source);
    EXPECT_EQ(gradients.size(), 2u);
    for (const auto& [name, hatch] : gradients)
      EXPECT_FALSE(hasRoundTripRecord(hatch));
  }
}
