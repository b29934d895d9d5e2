/*
 * Builds small 3D polylines, in memory or in a test database, and checks their flags, filing,
 * smoothing, curve queries, drawing, subentity markers and audit against fixed values. Helpers
 * turn a point list into a polyline and its vertices back into a vector; raw flags are set and
 * read through the implementation objects where the public calls would hide bits. Filing tests
 * write into a recording filer, rewind it and read into a new object, in that order, since reading
 * goes on from the current position. The vertex type ties much of this together: 0 is a simple
 * vertex, 1 a control vertex of the frame and 2 a fit vertex on the smoothed curve, and the type
 * decides which vertices a query or a drawing uses. Reading a whole DXF sequence also needs a
 * controller that creates the vertices following the polyline.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Checks the coordinates one by one, so a failure names the axis that is off. The tolerance is
// absolute and the checks are not fatal: the calling test goes on after a mismatch.
void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Appends one new vertex per point in list order and closes the chain last. The result belongs to
// no database until the caller adds it, which matters for the queries and drawing that read
// database settings.
OdDb3dPolylinePtr newPolyline(std::initializer_list<OdGePoint3d> points, bool closed = false) {
  OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  for (const OdGePoint3d& point : points) {
    OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(point);
    polyline->appendVertex(vertex);
  }
  if (closed)
    polyline->makeClosed();
  return polyline;
}

// Collects the vertices in chain order, so that tests can index them. The vector holds pointers to
// the polyline's own vertices, not copies: a caller that wants to change them must pass kForWrite,
// and the vector does not follow later additions or removals.
std::vector<OdDb3dPolylineVertexPtr> verticesOf(const OdDb3dPolyline* polyline,
                                                OdDb::OpenMode mode = OdDb::kForRead) {
  std::vector<OdDb3dPolylineVertexPtr> vertices;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
    vertices.push_back(OdDb3dPolylineVertex::cast(it->entity(mode).get()));
  return vertices;
}

// Reads the raw byte, because vertexType() reports only part of it; bit 0x20, for example, never
// shows in the type.
OdUInt8 flagsOf(const OdDb3dPolylineVertex* vertex) {
  return OdDb3dPolylineVertexImpl::getImpl(vertex)->m_vertexFlags;
}

// Goes by vertexType(), so 0 counts simple vertices, 1 control vertices and 2 fit vertices. An
// empty polyline gives 0.
std::size_t countOfType(const OdDb3dPolyline* polyline, OdInt32 type) {
  std::size_t count = 0;
  for (const OdDb3dPolylineVertexPtr& vertex : verticesOf(polyline))
    count += vertex->vertexType() == type ? 1 : 0;
  return count;
}

// Reads the entities that follow a POLYLINE: VERTEX entities become vertices of the class the
// test gives, SEQEND ends the list.
class TestVertexLoader : public OdDbFilerController {
public:
  // The loader borrows these pointers, and they must be set before the polyline is read, because
  // loadObject() uses them without a null check.
  OdDbDxfFiler* m_pFiler = nullptr;
  OdDbDatabase* m_pDatabase = nullptr;
  OdRxClass* m_vertexClass = nullptr;

  // Takes one entity per call: the next group, its value as the entity name, then the entity's own
  // groups. A null result tells the caller that nothing more was loaded, which happens when the
  // next group code is not 0 or the name is neither VERTEX nor SEQEND.
  OdDbObjectPtr loadObject() override {
    if (m_pFiler->nextItem() != 0)
      return OdDbObjectPtr();
    OdString name;
    m_pFiler->readString(name);
    OdDbObjectPtr object;
    if (name == u"VERTEX")
      object = OdDbObject::cast(m_vertexClass->createInstance().get());
    else if (name.compareIgnoringCase(u"SEQEND") == 0)
      object = OdDbSequenceEnd::createObject();
    if (object.isNull())
      return object;
    // The object joins the database before its groups are read, so it is already resident while
    // readDxf runs.
    m_pDatabase->addObject(object.get());
    object->readDxf(m_pFiler);
    return object;
  }
};

class Polyline3d : public ::testing::Test {
protected:
  // gtest builds a new fixture for every test, so the scope is entered before each test body and
  // left after it.
  OdTestEntityScope scope;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The vertex base and the 3D polyline vertex

TEST_F(Polyline3d, VertexTypeFromAndIntoFlags) {
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  // A new vertex already carries 0x20 and no type bit, so its type is 0.
  EXPECT_EQ(flagsOf(vertex), 0x20);
  struct Row {
    OdUInt8 flags;
    OdInt32 type;
  };
  // Bit 0x10 means type 1 and bit 0x08 type 2. When both are set, as in 0x18, 0x10 wins; 0x28
  // shows that 0x20 has no say in the type.
  for (const Row& row : {Row{0x00, 0}, Row{0x08, 2}, Row{0x10, 1}, Row{0x18, 1}, Row{0x28, 2}}) {
    OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = row.flags;
    EXPECT_EQ(vertex->vertexType(), row.type) << int(row.flags);
  }
  struct SetRow {
    OdUInt8 before;
    OdInt32 type;
    OdUInt8 after;
  };
  // Setting a type replaces both type bits and keeps the others: 0x30 without 0x18 is 0x20, and
  // type 2 adds 0x08, which gives 0x28. Leaving the old bit in place would let 0x10 override the
  // new type.
  for (const SetRow& row : {SetRow{0x08, 1, 0x10}, SetRow{0x18, 0, 0x00}, SetRow{0x30, 2, 0x28}}) {
    OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = row.before;
    vertex->setVertexType(row.type);
    EXPECT_EQ(flagsOf(vertex), row.after);
  }
  // Starts from a nonzero type, so that a refused value which cleared the bits before failing
  // would be noticed.
  OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0x08;
  EXPECT_EQ(odTestCodeOf([&] { vertex->setVertexType(3); }), eInvalidInput);
  EXPECT_EQ(flagsOf(vertex), 0x08);
}

// Covers the subclass markers around the vertex data: which groups follow them for a file and for
// a bag filer, and how the reader finds its data by the marker of its own kind.
TEST_F(Polyline3d, VertexDxfFramingChoosesTheKindByItsMarker) {
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  vertex->setPosition(OdGePoint3d(1, 2, 3));
  OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0;

  // Flags 0 leave out 70; the bag filer gets every group.
  const OdTestDxfFilerPtr file = OdTestDxfFiler::create(OdDb::kFileFiler);
  vertex->writeDxfFields(file);
  std::vector<int> codes = file->groupCodes();
  // Only the tail is compared, because the groups of the base classes come first and are not the
  // subject here.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 100, 10}));
  // With the tail 100, 100, 10, the two markers sit third and second from the end; the base marker
  // has to come before that of the kind.
  EXPECT_EQ(file->items()[codes.size() - 3].text, OdString(u"AcDbVertex"));
  EXPECT_EQ(file->items()[codes.size() - 2].text, OdString(u"AcDb3dPolylineVertex"));
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler);
  vertex->writeDxfFields(bag);
  codes = bag->groupCodes();
  // The same vertex with flags 0 now yields 70 and the zero-valued groups too, so the two filer
  // types differ in what they omit, not in the order of the groups they share.
  EXPECT_EQ(std::vector<int>(codes.end() - 10, codes.end()),
            (std::vector<int>{10, 40, 41, 42, 70, 50, 71, 72, 73, 74}));

  // Read back through the framing; the same groups after an unknown marker are not read.
  OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0x28;
  const OdTestDxfFilerPtr written = OdTestDxfFiler::create(OdDb::kFileFiler);
  vertex->writeDxfFields(written);
  written->rewind();
  const OdDb3dPolylineVertexPtr read = OdDb3dPolylineVertex::createObject();
  ASSERT_EQ(read->readDxfFields(written), eOk);
  expectPoint(read->position(), OdGePoint3d(1, 2, 3));
  // A new vertex starts with 0x20, so 0x28 can only come from a 70 group that was really read.
  EXPECT_EQ(flagsOf(read), 0x28);

  const OdTestDxfFilerPtr foreign = OdTestDxfFiler::create(OdDb::kFileFiler);
  foreign->writeSubclassMarker(u"AcDbEntity");
  foreign->writeSubclassMarker(u"AcDbVertex");
  foreign->writeSubclassMarker(u"AcDbSomethingElse");
  foreign->writePoint3d(10, OdGePoint3d(7, 7, 7));
  foreign->rewind();
  const OdDb3dPolylineVertexPtr untouched = OdDb3dPolylineVertex::createObject();
  // An unknown kind marker is no error: the read answers eOk and the position stays at its
  // default, so callers cannot tell from the code alone that nothing was taken.
  EXPECT_EQ(untouched->readDxfFields(foreign), eOk);
  expectPoint(untouched->position(), OdGePoint3d(0, 0, 0));

  // Without "AcDbVertex" the kind marker is still found.
  const OdTestDxfFilerPtr noBase = OdTestDxfFiler::create(OdDb::kFileFiler);
  noBase->writeSubclassMarker(u"AcDbEntity");
  noBase->writeSubclassMarker(u"AcDb3dPolylineVertex");
  noBase->writePoint3d(10, OdGePoint3d(4, 5, 6));
  noBase->rewind();
  const OdDb3dPolylineVertexPtr found = OdDb3dPolylineVertex::createObject();
  EXPECT_EQ(found->readDxfFields(noBase), eOk);
  expectPoint(found->position(), OdGePoint3d(4, 5, 6));
}

// Follows one vertex through DWG fields, the older DXF form and a transform. The DWG and matrix
// results all rest on the position (1, 2, 3) and on type 1 set at the start.
TEST_F(Polyline3d, VertexDwgR12AndTransform) {
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  vertex->setPosition(OdGePoint3d(1, 2, 3));
  vertex->setVertexType(1);
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  vertex->writeDwgFields(filer);
  const std::vector<OdTestFilerValueKind> kinds = filer->kinds();
  using Kind = OdTestFilerValueKind;
  // In DWG the flags byte precedes the position, and reading must take them in the same order.
  EXPECT_EQ(std::vector<Kind>(kinds.end() - 2, kinds.end()),
            (std::vector<Kind>{Kind::UInt8, Kind::Point3d}));
  filer->rewind();
  const OdDb3dPolylineVertexPtr copy = OdDb3dPolylineVertex::createObject();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  // Type 1 added 0x10 to the initial 0x20, so the copy has to show 0x30, not just the type bit.
  EXPECT_EQ(flagsOf(copy), 0x30);
  expectPoint(copy->position(), OdGePoint3d(1, 2, 3));

  // R12: 2D before AC1005; read back from separate coordinates.
  const OdTestDxfFilerPtr old = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(11));
  vertex->writeDxfFieldsR12(old);
  // The flags are nonzero, so a 70 group closes the record and the point is the item before it.
  EXPECT_EQ(old->items()[old->items().size() - 2].kind, OdTestFilerValueKind::Point2d);
  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  // Here X, Y and Z arrive as three separate doubles under 10, 20 and 30, instead of one point
  // under 10; the reader has to put them together.
  for (const auto& [code, value] : {std::pair{10, 4.0}, {20, 5.0}, {30, 6.0}})
    r12->writeDouble(code, value);
  r12->writeInt16(70, 0x28);
  r12->rewind();
  const OdDb3dPolylineVertexPtr read = OdDb3dPolylineVertex::createObject();
  ASSERT_EQ(read->readDxfFieldsR12(r12), eOk);
  expectPoint(read->position(), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(read->vertexType(), 2);

  // Any matrix moves the position.
  OdGeMatrix3d skew;
  // Adds twice Y to X: 1 + 2 x 2 = 5, while Y and Z stay. A shear like this would expose code that
  // accepts only uniform scaling and rotation.
  skew.entry[0][1] = 2.0;
  ASSERT_EQ(vertex->transformBy(skew), eOk);
  expectPoint(vertex->position(), OdGePoint3d(5, 2, 3));
}

// ---------------------------------------------------------------------------------------------
// Data and filing

TEST_F(Polyline3d, PolyTypeAndDwgSmoothCode) {
  // Flag 0x04 marks a smoothed polyline and the smooth type tells which kind: 5 is quadratic, 6 is
  // cubic. Any other pairing here counts as simple, so 0x04 with smooth type 8 files code 0. The
  // last column is rebuilt from the DWG code and the closed bit alone, which is why 0x09 comes
  // back as 0x01.
  struct Row {
    OdUInt16 flags;
    OdUInt16 smooth;
    OdDb::Poly3dType type;
    OdUInt8 code;
    OdUInt16 flagsRead;
  };
  // clang-format off
  const Row rows[] = {
      {0x00, 0, OdDb::k3dSimplePoly,      0, 0x00},
      {0x05, 5, OdDb::k3dQuadSplinePoly,  1, 0x05},
      {0x04, 6, OdDb::k3dCubicSplinePoly, 2, 0x04},
      {0x04, 8, OdDb::k3dSimplePoly,      0, 0x00},
      {0x09, 0, OdDb::k3dSimplePoly,      0, 0x01},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(polyline.get());
    impl->m_polyFlags = row.flags;
    impl->m_smoothType = row.smooth;
    EXPECT_EQ(polyline->polyType(), row.type);
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
    polyline->writeDwgFields(filer);
    std::size_t at = 0;
    // The number of values written by the base classes is not fixed here, so the pair is found by
    // kind: the first two neighbouring UInt8 values are taken as the smooth code and the closed
    // byte. A base field that added such a pair earlier would mislead this search.
    while (filer->values()[at].kind != OdTestFilerValueKind::UInt8 ||
           filer->values()[at + 1].kind != OdTestFilerValueKind::UInt8)
      ++at;
    EXPECT_EQ(filer->values()[at].integer, row.code);
    // Only bit 0x01 goes into the second byte; 0x04 is carried by the smooth code and 0x08 is not
    // stored.
    EXPECT_EQ(filer->values()[at + 1].integer, row.flags & 1);
    filer->rewind();
    const OdDb3dPolylinePtr copy = OdDb3dPolyline::createObject();
    ASSERT_EQ(copy->readDwgFields(filer), eOk);
    EXPECT_EQ(OdDb3dPolylineImpl::getImpl(copy.get())->m_polyFlags, row.flagsRead);
  }
}

// Uses one closed cubic polyline, flags 0x05 and smooth type 6, to compare the groups of a file
// filer, a bag filer, a file filer that includes defaults, and the R12 form.
TEST_F(Polyline3d, DxfGroupsAndR12) {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  OdDb3dPolylineImpl::getImpl(polyline.get())->m_polyFlags = 0x05;
  OdDb3dPolylineImpl::getImpl(polyline.get())->m_smoothType = 6;

  const OdTestDxfFilerPtr file = OdTestDxfFiler::create(OdDb::kFileFiler);
  polyline->writeDxfFields(file);
  std::vector<int> codes = file->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 5, codes.end()),
            (std::vector<int>{100, 66, 10, 70, 75}));
  // The 70 group is second from the end. Bit 0x08 is added on writing, 0x05 | 0x08 = 0x0D, while
  // the flags in memory stay 0x05.
  EXPECT_EQ(file->items()[codes.size() - 2].integer, 0x0D);
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler);
  polyline->writeDxfFields(bag);
  codes = bag->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 12, codes.end()),
            (std::vector<int>{100, 66, 10, 70, 40, 41, 210, 71, 72, 73, 74, 75}));
  // Counted from the end of the bag list, the sixth item is group 210, the normal.
  EXPECT_EQ(bag->items()[codes.size() - 6].precision, 16);
  const OdTestDxfFilerPtr defaults = OdTestDxfFiler::create(OdDb::kFileFiler);
  defaults->setIncludesDefaultValues(true);
  polyline->writeDxfFields(defaults);
  codes = defaults->groupCodes();
  // The order is not the same as for the bag filer: 210 comes last here but before 71 there, so
  // the two lists cannot share one expectation.
  EXPECT_EQ(std::vector<int>(codes.end() - 9, codes.end()),
            (std::vector<int>{70, 40, 41, 71, 72, 73, 74, 75, 210}));

  // Read back: the flags as written (0x08 included), other groups dropped.
  file->rewind();
  const OdDb3dPolylinePtr read = OdDb3dPolyline::createObject();
  ASSERT_EQ(read->readDxfFields(file), eOk);
  EXPECT_EQ(OdDb3dPolylineImpl::getImpl(read.get())->m_polyFlags, 0x0D);
  EXPECT_EQ(OdDb3dPolylineImpl::getImpl(read.get())->m_smoothType, 6);
  EXPECT_EQ(read->polyType(), OdDb::k3dCubicSplinePoly);

  // R12 writes 10 first and the flags with 0x08; reading takes 70 and 75.
  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  polyline->writeDxfFieldsR12(r12);
  codes = r12->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 4, codes.end()), (std::vector<int>{10, 66, 70, 75}));
  const OdTestDxfFilerPtr r12In = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  r12In->writeDouble(10, 0.0);
  // 0x0C is 0x08 | 0x04, smoothed but not closed; with 75 = 5 that makes a quadratic polyline. The
  // 40 group after them must not disturb the result.
  r12In->writeInt16(70, 0x0C);
  r12In->writeInt16(75, 5);
  r12In->writeDouble(40, 1.0);
  r12In->rewind();
  const OdDb3dPolylinePtr readR12 = OdDb3dPolyline::createObject();
  ASSERT_EQ(readR12->readDxfFieldsR12(r12In), eOk);
  EXPECT_EQ(readR12->polyType(), OdDb::k3dQuadSplinePoly);
}

// ---------------------------------------------------------------------------------------------
// Smoothing

TEST_F(Polyline3d, SplineFitCountsByDegreeAndClosure) {
  // An open spline over n points has n - 3 cubic or n - 2 quadratic spans; each is cut into 8
  // segments, and one more point ends the curve. A closed one has n spans and does not repeat its
  // first point, hence no extra 1.
  struct Row {
    int points;
    bool closed;
    OdDb::Poly3dType kind;
    std::size_t fit;
  };
  // clang-format off
  const Row rows[] = {
      {4, false, OdDb::k3dCubicSplinePoly, 9},   // (4 - 3) x 8 + 1
      {4, false, OdDb::k3dQuadSplinePoly,  17},  // (4 - 2) x 8 + 1
      {4, true,  OdDb::k3dCubicSplinePoly, 32},  // 8 x 4
      {3, false, OdDb::k3dCubicSplinePoly, 9},   // the second point doubled: (4 - 3) x 8 + 1
  };
  // clang-format on
  const OdGePoint3d corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 10, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fit);
    const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    for (int i = 0; i < row.points; ++i) {
      const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
      vertex->setPosition(corners[i]);
      polyline->appendVertex(vertex);
    }
    if (row.closed)
      polyline->makeClosed();
    // The second argument is the number of segments per span, not for the whole curve.
    ASSERT_EQ(polyline->splineFit(row.kind, 8), eOk);
    EXPECT_EQ(polyline->polyType(), row.kind);
    EXPECT_EQ(countOfType(polyline, 2), row.fit);
    EXPECT_EQ(countOfType(polyline, 1), std::size_t(row.points));
    // The first control vertex, the fit vertices, then the other control vertices.
    const std::vector<OdDb3dPolylineVertexPtr> vertices = verticesOf(polyline);
    // The fit vertices fill indexes 1 to row.fit. For the first row, index 0 is a control vertex,
    // 1 to 9 are fit vertices and 10 to 12 the remaining control vertices.
    EXPECT_EQ(vertices[0]->vertexType(), 1);
    EXPECT_EQ(vertices[1]->vertexType(), 2);
    EXPECT_EQ(vertices[row.fit]->vertexType(), 2);
    EXPECT_EQ(vertices[row.fit + 1]->vertexType(), 1);
    // A clamped open spline starts and ends on the frame's ends.
    if (!row.closed) {
      // Index 1 and index row.fit are the ends of the curve itself, so this checks the spline and
      // not merely the control vertices beside it.
      expectPoint(vertices[1]->position(), corners[0]);
      expectPoint(vertices[row.fit]->position(), corners[row.points - 1]);
    }
  }
}

// Checks that smoothing always starts from the frame, so that it can be repeated and undone, and
// that refused calls leave the polyline as it was.
TEST_F(Polyline3d, SplineFitAgainStraightenAndRefusals) {
  const OdDb3dPolylinePtr polyline =
      newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 3}, {0, 0, 6}});
  ASSERT_EQ(polyline->splineFit(OdDb::k3dCubicSplinePoly, 6), eOk);
  // Stores the positions by value, because the second fit may replace the vertices they came from.
  std::vector<OdGePoint3d> once;
  for (const OdDb3dPolylineVertexPtr& vertex : verticesOf(polyline))
    once.push_back(vertex->position());
  // The second call must drop the old fit vertices and use only the five control vertices: (5 - 3)
  // x 6 + 1 = 13 fit vertices plus 5, so 18 both times. Using the earlier fit vertices as control
  // points would make the list grow.
  ASSERT_EQ(polyline->splineFit(OdDb::k3dCubicSplinePoly, 6), eOk);
  const std::vector<OdDb3dPolylineVertexPtr> twice = verticesOf(polyline);
  ASSERT_EQ(twice.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i)
    expectPoint(twice[i]->position(), once[i]);

  // A kind other than 1 and 2, or no segments: nothing changes.
  EXPECT_EQ(polyline->splineFit(OdDb::Poly3dType(0), 6), eInvalidInput);
  EXPECT_EQ(polyline->splineFit(OdDb::k3dCubicSplinePoly, 0), eInvalidInput);
  EXPECT_EQ(polyline->splineFit(OdDb::k3dQuadSplinePoly, -3), eInvalidInput);
  // The size and the kind are both checked after the refusals, since a call that removed the old
  // fit vertices before testing its arguments would lose the curve.
  EXPECT_EQ(verticesOf(polyline).size(), once.size());
  EXPECT_EQ(polyline->polyType(), OdDb::k3dCubicSplinePoly);
  EXPECT_EQ(odTestCodeOf([&] { polyline->convertToPolyType(OdDb::Poly3dType(3)); }), eInvalidInput);

  // Back to the frame: five simple vertices.
  polyline->convertToPolyType(OdDb::k3dSimplePoly);
  // The control vertices are turned back into simple ones rather than left as type 1, so a
  // straightened polyline shows no trace of the smoothing.
  EXPECT_EQ(polyline->polyType(), OdDb::k3dSimplePoly);
  EXPECT_EQ(countOfType(polyline, 0), 5u);
  EXPECT_EQ(verticesOf(polyline).size(), 5u);

  // Two vertices cannot be smoothed: straightened, 4.
  const OdDb3dPolylinePtr two = newPolyline({{0, 0, 0}, {1, 1, 1}});
  EXPECT_EQ(two->splineFit(OdDb::k3dQuadSplinePoly, 8), eNotApplicable);
  EXPECT_EQ(countOfType(two, 0), 2u);
  EXPECT_EQ(two->polyType(), OdDb::k3dSimplePoly);
}

// Smoothing a resident polyline also has to look after ownership and object ids, which a polyline
// in memory does not show.
TEST_F(Polyline3d, SmoothingInADatabaseUsesSplinesegsAndErasesFitVertices) {
  OdTestEntityDatabase db;
  // convertToPolyType takes no segment count, so it uses this database setting; 4 differs from the
  // counts passed to splineFit in the tests above.
  db.database->setSPLINESEGS(4);
  const OdDb3dPolylinePtr polyline = newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  db.database->addObject(polyline.get(), db.modelSpaceId);
  polyline->convertToPolyType(OdDb::k3dCubicSplinePoly);
  EXPECT_EQ(countOfType(polyline, 2), 5u); // (4 - 3) x 4 + 1
  const std::vector<OdDb3dPolylineVertexPtr> smoothed = verticesOf(polyline);
  // Fit vertices made during smoothing must be owned by the polyline just like the four that were
  // there when it was added.
  for (const OdDb3dPolylineVertexPtr& vertex : smoothed)
    EXPECT_EQ(vertex->ownerId(), polyline->objectId());
  // Index 1 is the first fit vertex. Its id is kept because it can still be asked about once the
  // vertex itself is erased.
  const OdDbObjectId fitId = smoothed[1]->objectId();
  polyline->straighten();
  EXPECT_TRUE(fitId.isErased());
  // Erased vertices are no longer met by the iterator, so only the frame is left.
  EXPECT_EQ(verticesOf(polyline).size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Curve queries

TEST_F(Polyline3d, CurveQueriesOnOpenAndClosedChains) {
  // Two segments of length 10 and 5. The parameter is the index of the start vertex plus the
  // fraction along the segment, so 1.5 is halfway up the second one, at distance 10 + 2.5 = 12.5.
  const OdDb3dPolylinePtr open = newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  double value = 0.0;
  OdGePoint3d point;
  OdGeVector3d vector;
  ASSERT_EQ(open->getEndParam(value), eOk);
  EXPECT_EQ(value, 2.0);
  ASSERT_EQ(open->getPointAtParam(1.5, point), eOk);
  expectPoint(point, OdGePoint3d(10, 2.5, 0));
  ASSERT_EQ(open->getDistAtParam(1.5, value), eOk);
  EXPECT_NEAR(value, 12.5, 1e-12);
  ASSERT_EQ(open->getParamAtDist(12.5, value), eOk);
  EXPECT_NEAR(value, 1.5, 1e-12);
  ASSERT_EQ(open->getParamAtPoint(OdGePoint3d(10, 2.5, 0), value), eOk);
  EXPECT_NEAR(value, 1.5, 1e-12);
  ASSERT_EQ(open->getFirstDeriv(1.5, vector), eOk);
  // The derivative is the whole vector of the segment, since one unit of the parameter spans one
  // segment; it is not normalized.
  EXPECT_EQ(vector, OdGeVector3d(0, 5, 0));
  // At the end parameter no segment follows, so the last one supplies the derivative.
  ASSERT_EQ(open->getFirstDeriv(2.0, vector), eOk);
  EXPECT_EQ(vector, OdGeVector3d(0, 5, 0));
  // A parameter a hair below 0 is taken as the start, to absorb rounding; 2.5 lies well past the
  // end at 2 and is refused.
  ASSERT_EQ(open->getPointAtParam(-1e-11, point), eOk);
  expectPoint(point, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(open->getPointAtParam(2.5, point), eInvalidInput);
  // The point must lie on the curve: (5, 5, 0) is 5 away from it and is not moved to the nearest
  // point.
  EXPECT_EQ(open->getParamAtPoint(OdGePoint3d(5, 5, 0), value), eInvalidInput);
  EXPECT_EQ(open->getDistAtParam(2.5, value), eInvalidInput);
  ASSERT_EQ(open->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(10, 5, 0));

  // Closing adds a third segment from (10, 5, 0) back to the origin, with length sqrt(125), so the
  // end parameter grows to 3 and the end point equals the start point.
  const OdDb3dPolylinePtr closed = newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, true);
  ASSERT_EQ(closed->getEndParam(value), eOk);
  EXPECT_EQ(value, 3.0);
  ASSERT_EQ(closed->getPointAtParam(2.5, point), eOk);
  expectPoint(point, OdGePoint3d(5, 2.5, 0));
  ASSERT_EQ(closed->getDistAtParam(3.0, value), eOk);
  EXPECT_NEAR(value, 15.0 + std::sqrt(125.0), 1e-9);
  ASSERT_EQ(closed->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(0, 0, 0));
  ASSERT_EQ(closed->getFirstDeriv(2.5, vector), eOk);
  EXPECT_EQ(vector, OdGeVector3d(-10, -5, 0));

  // Empty: the codes of each query.
  const OdDb3dPolylinePtr empty = OdDb3dPolyline::createObject();
  // There is no single code for an empty chain, so callers cannot test for just one value; a
  // change that unified them would break these expectations.
  EXPECT_EQ(empty->getEndParam(value), eDegenerateGeometry);
  EXPECT_EQ(empty->getStartPoint(point), eDegenerateGeometry);
  EXPECT_EQ(empty->getPointAtParam(0.0, point), eInvalidInput);
  EXPECT_EQ(empty->getDistAtParam(0.0, value), eDegenerateGeometry);
  EXPECT_EQ(empty->getParamAtDist(0.0, value), eDegenerateGeometry);
  EXPECT_EQ(empty->getParamAtPoint(point, value), eNullExtents);
  EXPECT_EQ(empty->getFirstDeriv(0.0, vector), eNullExtents);
  EXPECT_EQ(empty->getArea(value), eNotApplicable);
}

TEST_F(Polyline3d, ParamAtDistAcrossAZeroLengthSegment) {
  // The second segment has no length: a distance reaching it gives its start parameter.
  const OdDb3dPolylinePtr polyline = newPolyline({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}});
  // Starts at a value that no query returns, so an untouched output cannot pass for a result.
  double param = -1.0;
  ASSERT_EQ(polyline->getParamAtDist(4.0, param), eOk);
  // Interpolating inside the empty segment would divide 0 by 0, and the NaN would spread to the
  // caller.
  EXPECT_TRUE(std::isfinite(param));
  EXPECT_NEAR(param, 1.0, 1e-12);
  // 4 + 0 uses up the first two segments; the remaining 1.5 is half of the third, of length 3,
  // which gives 2.5.
  ASSERT_EQ(polyline->getParamAtDist(5.5, param), eOk);
  EXPECT_NEAR(param, 2.5, 1e-12);
}

// Once smoothed, the curve runs through the fit vertices alone, although the control vertices stay
// in the same list.
TEST_F(Polyline3d, CurveSkipsControlVertices) {
  OdTestEntityDatabase db;
  const OdDb3dPolylinePtr polyline = newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  db.database->addObject(polyline.get(), db.modelSpaceId);
  ASSERT_EQ(polyline->splineFit(OdDb::k3dQuadSplinePoly, 2), eOk); // 5 fit points
  double value = 0.0;
  ASSERT_EQ(polyline->getEndParam(value), eOk);
  // (4 - 2) x 2 + 1 = 5 fit points make 4 segments. Counting the control vertices as well would
  // give 8.
  EXPECT_EQ(value, 4.0);
  OdGePoint3d point;
  ASSERT_EQ(polyline->getStartPoint(point), eOk);
  expectPoint(point, OdGePoint3d(0, 0, 0));
  ASSERT_EQ(polyline->getEndPoint(point), eOk);
  expectPoint(point, OdGePoint3d(0, 10, 0));
}

// The planarity output tells three cases apart: 1 for a plane, 0 for points out of plane, 2 for
// points on one line. A line still counts as planar, although getPlane cannot pick one plane for
// it and reports degenerate geometry.
TEST_F(Polyline3d, PlaneAreaExplodeAndTransform) {
  OdGePlane plane;
  OdInt32 planarity = -1;
  const OdDb3dPolylinePtr square = newPolyline({{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}});
  EXPECT_EQ(square->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  EXPECT_TRUE(square->isPlanar());
  double area = 0.0;
  // The square is left open, yet its area is 4 x 4 = 16: the gap between the last and the first
  // vertex is treated as closed.
  ASSERT_EQ(square->getArea(area), eOk);
  EXPECT_NEAR(area, 16.0, 1e-9);
  const OdDb3dPolylinePtr warped = newPolyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 3}});
  EXPECT_EQ(warped->getPlane(plane, planarity), eNonCoplanarGeometry);
  EXPECT_EQ(planarity, 0);
  EXPECT_FALSE(warped->isPlanar());
  const OdDb3dPolylinePtr line = newPolyline({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  EXPECT_EQ(line->getPlane(plane, planarity), eDegenerateGeometry);
  EXPECT_EQ(planarity, 2);
  EXPECT_TRUE(line->isPlanar());

  struct Row {
    bool closed;
    OdUInt32 lines;
  };
  // Three vertices give two lines when open; closing adds a third that ends at the first vertex.
  for (const Row& row : {Row{false, 2}, Row{true, 3}}) {
    const OdDb3dPolylinePtr polyline = newPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, row.closed);
    polyline->setColorIndex(3);
    OdRxObjectPtrArray pieces;
    ASSERT_EQ(polyline->explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), row.lines);
    const OdDbLinePtr last = OdDbLine::cast(pieces[row.lines - 1].get());
    ASSERT_TRUE(last);
    // The pieces take over the colour of the polyline, so exploding does not change how it looks.
    EXPECT_EQ(last->colorIndex(), 3);
    expectPoint(last->endPoint(), row.closed ? OdGePoint3d(0, 0, 0) : OdGePoint3d(1, 1, 1));
  }
  OdRxObjectPtrArray single;
  // A single vertex still yields one line, ending on that vertex, rather than an empty result.
  ASSERT_EQ(newPolyline({{2, 2, 2}})->explode(single), eOk);
  ASSERT_EQ(single.length(), 1u);
  expectPoint(OdDbLine::cast(single[0].get())->endPoint(), OdGePoint3d(2, 2, 2));

  // The explode drawer gives the same segments.
  OdRxObjectPtrArray drawn;
  ASSERT_EQ(newPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}})->explodeGeometry(drawn), eOk);
  ASSERT_GE(drawn.length(), 1u);

  OdGeMatrix3d scale;
  // The scale differs per axis, and every vertex must take it in full: (4, 4, 1) becomes (8, 4,
  // 3).
  scale.setToScaling(OdGeScale3d(2.0, 1.0, 3.0));
  ASSERT_EQ(square->transformBy(scale), eOk);
  expectPoint(verticesOf(square)[2]->position(), OdGePoint3d(8, 4, 3));
}

// ---------------------------------------------------------------------------------------------
// Drawing and subentities

TEST_F(Polyline3d, DrawsCurveAndFrameBySplframe) {
  OdTestEntityDatabase db;
  const OdDb3dPolylinePtr polyline = newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  db.database->addObject(polyline.get(), db.modelSpaceId);
  ASSERT_EQ(polyline->splineFit(OdDb::k3dCubicSplinePoly, 4), eOk);
  struct Row {
    bool frame;
    std::vector<std::string> primitives;
  };
  // Five fit points, (4 - 3) x 4 + 1, form the curve. SPLFRAME 1 draws the four control vertices
  // after it, as a second polyline.
  for (const Row& row : {Row{false, {"polyline(5)"}}, Row{true, {"polyline(5)", "polyline(4)"}}}) {
    SCOPED_TRACE(row.frame);
    db.database->setSPLFRAME(row.frame ? 1 : 0);
    // A recorder per row keeps the primitives of one drawing from being counted in the next.
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(polyline);
    EXPECT_TRUE(recorder.m_drawAnswer);
    EXPECT_EQ(recorder.primitives(), row.primitives);
    // Segment markers of the curve begin at 1. When the frame is drawn, the marker list ends in
    // -1, so frame segments stay distinct from those of the curve.
    EXPECT_EQ(recorder.polylineMarkers().front(), 1);
    if (row.frame) {
      EXPECT_EQ(recorder.polylineMarkers().back(), -1);
    }
    EXPECT_EQ(recorder.traits().m_linetype, db.continuousId.stub());
  }

  // Only control vertices: the frame, closed, even with SPLFRAME off.
  db.database->setSPLFRAME(0);
  const OdDb3dPolylinePtr frame = newPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true);
  // Opened for write because the types are changed through the returned pointers.
  for (const OdDb3dPolylineVertexPtr& vertex : verticesOf(frame, OdDb::kForWrite))
    vertex->setVertexType(1);
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(frame);
  // Three vertices give four points, as the closed frame repeats its first one at the end.
  EXPECT_EQ(recorder.primitives(), (std::vector<std::string>{"polyline(4)"}));
  expectPoint(recorder.lastPolyline().back(), OdGePoint3d(0, 0, 0));

  // Outside a database and without one in the context: the linetype is left alone.
  OdTestGiRecorder plain;
  plain.draw(newPolyline({{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(plain.primitives(), (std::vector<std::string>{"polyline(2)"}));
  EXPECT_EQ(plain.traits().m_linetype, nullptr);
}

// Markers count from 1 over the vertices being shown, so what a marker means depends on the
// smoothing and on SPLFRAME.
TEST_F(Polyline3d, SubentityMarkersCountTheShownVertices) {
  OdTestEntityDatabase db;
  const OdDb3dPolylinePtr polyline = newPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  OdDbSubentityPathArray paths;
  // Clears the array before each query, so that a path left by an earlier success cannot be
  // mistaken for the current answer.
  auto pathsAt = [&](OdDb::SubentType type, OdGsMarker marker) {
    paths.clear();
    return polyline->subentityQuery17(type, marker, OdGePoint3d(), OdGeMatrix3d(), paths);
  };
  // Four simple vertices accept the markers 1 to 4; 5 is past the end, and 0 is below the range.
  EXPECT_EQ(pathsAt(OdDb::kVertexSubentType, 4), eOk);
  EXPECT_EQ(pathsAt(OdDb::kVertexSubentType, 5), eInvalidInput);
  EXPECT_EQ(pathsAt(OdDb::kFaceSubentType, 1), eInvalidInput);
  EXPECT_EQ(pathsAt(OdDb::kEdgeSubentType, 0), eInvalidInput);

  // A smoothed polyline outside a database: 4.
  ASSERT_EQ(polyline->splineFit(OdDb::k3dCubicSplinePoly, 8), eOk);
  EXPECT_EQ(pathsAt(OdDb::kEdgeSubentType, 1), eNotApplicable);
  // In one: the 9 fit vertices with SPLFRAME off, the 4 control vertices with it on.
  db.database->addObject(polyline.get(), db.modelSpaceId);
  EXPECT_EQ(pathsAt(OdDb::kEdgeSubentType, 9), eOk);
  ASSERT_EQ(paths.length(), 1u);
  // The index in the path equals the marker, and the path starts at the polyline rather than at a
  // vertex.
  EXPECT_EQ(paths[0].index(), 9);
  EXPECT_EQ(paths[0].objectIds()[0], polyline->objectId());
  OdGsMarkerArray markers;
  // The opposite direction has to lead back to the marker the path was made from.
  EXPECT_EQ(polyline->getGsMarkersAtSubentPath(paths[0], markers), eOk);
  EXPECT_EQ(markers.last(), 9);
  db.database->setSPLFRAME(1);
  // Marker 9 was valid a moment ago. Turning the frame on cuts the range to 1 to 4, so a marker
  // kept from an earlier drawing may no longer fit.
  EXPECT_EQ(pathsAt(OdDb::kEdgeSubentType, 9), eInvalidInput);
  EXPECT_EQ(pathsAt(OdDb::kEdgeSubentType, 4), eOk);
}

// ---------------------------------------------------------------------------------------------
// Audit

TEST_F(Polyline3d, AuditFitTypeAndTooFewVertices) {
  OdTestEntityDatabase db;
  const OdDb3dPolylinePtr polyline = newPolyline({{3, 4, 5}});
  // Sets up two faults at once: a single vertex, and the smoothed bit with the smooth type left at
  // its default.
  OdDb3dPolylineImpl::getImpl(polyline.get())->m_polyFlags = 0x04;
  const OdDbObjectId id = db.database->addObject(polyline.get(), db.modelSpaceId);
  // Gives up write access so that the object can be opened through its id for the audits below.
  polyline->downgradeToRead();

  // The first pass only reports. Both faults are found and neither is fixed, so the second pass
  // meets the same polyline.
  OdTestAuditInfo check;
  id.openObjectOrThrow(OdDb::kForRead)->audit(&check);
  ASSERT_EQ(check.m_errors.size(), 2u);
  EXPECT_EQ(check.m_errors[0].value, OdString(u"Fit type"));
  EXPECT_EQ(check.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(check.m_errors[0].defaultValue, OdString(u"Set to k3dSimplePoly"));
  EXPECT_EQ(check.m_errors[1].value, OdString(u"Has only 1 vertices"));
  EXPECT_EQ(check.m_errors[1].defaultValue, OdString(u"1 vertices added"));
  EXPECT_EQ(check.errorsFound(), 2);
  EXPECT_EQ(check.errorsFixed(), 0);

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  // Even in fix mode the object is opened for read, so the audit itself has to obtain write
  // access.
  id.openObjectOrThrow(OdDb::kForRead)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 2);
  const OdDb3dPolylinePtr fixed = OdDb3dPolyline::cast(id.openObjectOrThrow().get());
  EXPECT_EQ(OdDb3dPolylineImpl::getImpl(fixed.get())->m_polyFlags, 0);
  const std::vector<OdDb3dPolylineVertexPtr> vertices = verticesOf(fixed);
  ASSERT_EQ(vertices.size(), 2u);
  // The added vertex repeats the position of the existing one and takes the polyline's layer, so
  // the shape does not change.
  expectPoint(vertices[1]->position(), OdGePoint3d(3, 4, 5));
  EXPECT_EQ(vertices[1]->layerId(), fixed->layerId());

  // A third audit shows that the repairs hold and raise no new errors.
  OdTestAuditInfo again;
  id.openObjectOrThrow(OdDb::kForRead)->audit(&again);
  EXPECT_EQ(again.errorsFound(), 0);
}

// ---------------------------------------------------------------------------------------------
// Round trips

TEST_F(Polyline3d, RoundTripsThroughDwgAndDxfByRelease) {
  OdTestEntityDatabase db;
  // A file filer writes each object once: every DXF pass gets a polyline of its own.
  auto makeSource = [&] {
    const OdDb3dPolylinePtr polyline =
        newPolyline({{0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {0, 10, 3}});
    // Fitted while still open: (4 - 2) x 3 + 1 = 7 fit vertices besides the 4 control vertices.
    // Closing comes afterwards and sets the flag that the round trips look for.
    polyline->splineFit(OdDb::k3dQuadSplinePoly, 3);
    polyline->makeClosed();
    polyline->setColorIndex(5);
    db.database->addObject(polyline.get(), db.modelSpaceId);
    polyline->downgradeToRead();
    return polyline;
  };
  const OdDb3dPolylinePtr source = makeSource();
  // These serve as the expected vertices for every pass, since makeSource builds each polyline
  // from the same points and settings.
  const std::vector<OdDb3dPolylineVertexPtr> sourceVertices = verticesOf(source);

  for (OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    // Only the id is kept; the temporary pointer is gone when the statement ends, and the polyline
    // is opened again through its id for writing out.
    const OdDbObjectId sourceId = makeSource()->objectId();
    // DXF: the whole sequence through a loader.
    const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, version, db.database);
    sourceId.openObjectOrThrow()->writeDxf(dxf);
    // The loader lives on the stack and the filer is only handed its address, so it must stay
    // alive until readDxf has finished.
    OdStaticRxObject<TestVertexLoader> loader;
    loader.m_pFiler = dxf.get();
    loader.m_pDatabase = db.database.get();
    loader.m_vertexClass = OdDb3dPolylineVertex::classDescriptor();
    dxf->setController(&loader);
    // Back to the start, then past the entity name, because readDxf expects to begin with the
    // groups that follow it.
    dxf->rewind();
    dxf->nextItem(); // "0 POLYLINE"
    const OdDb3dPolylinePtr read = OdDb3dPolyline::createObject();
    // The polyline is made resident before it is read, like the vertices that the loader adds
    // during the same call.
    db.database->addObject(read.get(), db.modelSpaceId);
    ASSERT_EQ(read->readDxf(dxf), eOk);
    EXPECT_EQ(read->polyType(), OdDb::k3dQuadSplinePoly);
    EXPECT_TRUE(read->isClosed());
    EXPECT_EQ(read->colorIndex(), 5);
    const std::vector<OdDb3dPolylineVertexPtr> readVertices = verticesOf(read);
    ASSERT_EQ(readVertices.size(), sourceVertices.size());
    for (std::size_t i = 0; i < readVertices.size(); ++i) {
      // Positions are compared exactly, without a tolerance, so the round trip may not lose a
      // single bit of a double.
      EXPECT_EQ(readVertices[i]->position(), sourceVertices[i]->position());
      EXPECT_EQ(flagsOf(readVertices[i]), flagsOf(sourceVertices[i]));
    }
  }

  // DWG last: writing the chain links of older releases touches the vertices.
  for (OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    // DWG: the polyline's own fields, then each vertex's.
    // Up to AC1015 a file writes the list as chain ends; later files put the ids before their
    // count, which this sequential filer cannot replay, so a copy filer carries the list there.
    const OdDb::FilerType type = version <= OdDb::kAC1015 ? OdDb::kFileFiler : OdDb::kCopyFiler;
    const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(type, version, db.database);
    dwg->setBitStream(true);
    source->writeDwgFields(dwg);
    dwg->rewind();
    const OdDb3dPolylinePtr copy = OdDb3dPolyline::createObject();
    db.database->addObject(copy.get());
    ASSERT_EQ(copy->readDwgFields(dwg), eOk);
    // Every value written must also have been read. This catches a field that the writer and the
    // reader treat differently even when the properties checked below happen to agree.
    EXPECT_EQ(dwg->readPosition(), dwg->values().size());
    // Closed and smoothed give 0x01 | 0x04; bit 0x08 does not appear, as DWG stores no such bit
    // for the polyline.
    EXPECT_EQ(OdDb3dPolylineImpl::getImpl(copy.get())->m_polyFlags, 0x05);
    EXPECT_EQ(OdDb3dPolylineImpl::getImpl(copy.get())->m_smoothType, 5);
    EXPECT_EQ(copy->colorIndex(), 5);
    for (const OdDb3dPolylineVertexPtr& vertex : sourceVertices) {
      // Every vertex gets a filer of its own, so a mismatch in one cannot shift the values read
      // for the next.
      const OdTestDwgFilerPtr vertexFiler =
          OdTestDwgFiler::create(OdDb::kFileFiler, version, db.database);
      vertex->writeDwgFields(vertexFiler);
      vertexFiler->rewind();
      const OdDb3dPolylineVertexPtr read = OdDb3dPolylineVertex::createObject();
      db.database->addObject(read.get());
      ASSERT_EQ(read->readDwgFields(vertexFiler), eOk);
      EXPECT_EQ(read->position(), vertex->position());
      EXPECT_EQ(flagsOf(read), flagsOf(vertex));
    }
  }

  // R12 DXF (AC1009): the polyline's and each vertex's groups.
  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, db.database);
  source->writeDxfFieldsR12(r12);
  r12->rewind();
  const OdDb3dPolylinePtr fromR12 = OdDb3dPolyline::createObject();
  db.database->addObject(fromR12.get());
  ASSERT_EQ(fromR12->readDxfFieldsR12(r12), eOk);
  // The R12 form adds 0x08 on writing and the reader keeps it, so 0x05 returns as 0x0D; the kind
  // is still recognized from 0x04 and the smooth type.
  EXPECT_EQ(OdDb3dPolylineImpl::getImpl(fromR12.get())->m_polyFlags, 0x0D);
  EXPECT_EQ(fromR12->polyType(), OdDb::k3dQuadSplinePoly);
  for (const OdDb3dPolylineVertexPtr& vertex : sourceVertices) {
    const OdTestDxfFilerPtr vertexR12 =
        OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1009, db.database);
    vertex->writeDxfFieldsR12(vertexR12);
    vertexR12->rewind();
    const OdDb3dPolylineVertexPtr read = OdDb3dPolylineVertex::createObject();
    db.database->addObject(read.get());
    ASSERT_EQ(read->readDxfFieldsR12(vertexR12), eOk);
    // Exact again: coordinates pass through the R12 groups unrounded, and the complete flags byte
    // is compared, not just the type.
    EXPECT_EQ(read->position(), vertex->position());
    EXPECT_EQ(flagsOf(read), flagsOf(vertex));
  }
}
