/*
 * Checks the 3D polyline and its vertex through their public calls, their stored flag bits and the
 * values they file. Tests often set raw flags on the impl objects, then compare what the getters
 * report and what in-memory DWG and DXF filers receive. Round trips rewind the filer that was just
 * written and read it into a fresh object. Comparisons of group codes look at the end of the list,
 * which leaves open what the base entity writes first. Helpers build polylines, collect their
 * vertices and load vertices from a DXF stream.
 */
#include "database/entities/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/OdDbBlockReference.h"
#include "database/entities/OdDbCurves.h"
#include "database/entities/OdDbPolylinesImpl.h"
#include "database/entities/OdDbSubentityPath.h"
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

void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Vertices are appended in the order given, and closing comes last, once the vertex list is
// complete. The polyline is not added to a database here.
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

// Walks the vertex iterator and opens each entity in the given mode. The returned smart pointers
// hold references to the vertices for as long as the vector lives, so a caller that asks for write
// access should let the vector go before opening them again.
std::vector<OdDb3dPolylineVertexPtr> verticesOf(const OdDb3dPolyline* polyline,
                                                OdDb::OpenMode mode = OdDb::kForRead) {
  std::vector<OdDb3dPolylineVertexPtr> vertices;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
    vertices.push_back(OdDb3dPolylineVertex::cast(it->entity(mode).get()));
  return vertices;
}

// Reads the stored byte itself, so tests can see bits that vertexType() does not report, such as
// 0x20.
OdUInt8 flagsOf(const OdDb3dPolylineVertex* vertex) {
  return OdDb3dPolylineVertexImpl::getImpl(vertex)->m_vertexFlags;
}

// The comparison binds tighter than the conditional, so the sum grows by 1 for a match and by 0
// otherwise.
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
  // These three pointers are borrowed, not owned, and must be set before the first loadObject()
  // call, which uses them without a check.
  OdDbDxfFiler* m_pFiler = nullptr;
  OdDbDatabase* m_pDatabase = nullptr;
  OdRxClass* m_vertexClass = nullptr;

  // Handles one entity per call. A null result means the end of the input or an entity name that
  // is neither VERTEX nor SEQEND; in the second case the name has already been consumed from the
  // filer.
  OdDbObjectPtr loadObject() override {
    if (m_pFiler->nextItem() != 0)
      return OdDbObjectPtr();
    OdString name;
    m_pFiler->readString(name);
    OdDbObjectPtr object;
    // VERTEX must match exactly, while SEQEND is accepted in any letter case. The vertex class
    // comes from the test because the name alone does not tell which kind of vertex to create.
    if (name == u"VERTEX")
      object = OdDbObject::cast(m_vertexClass->createInstance().get());
    else if (name.compareIgnoringCase(u"SEQEND") == 0)
      object = OdDbSequenceEnd::createObject();
    if (object.isNull())
      return object;
    // The object joins the database before its groups are read, so readDxf() runs on a database
    // object.
    m_pDatabase->addObject(object.get());
    object->readDxf(m_pFiler);
    return object;
  }
};

class Polyline3d : public ::testing::Test {
protected:
  // Built before each test body and destroyed after it, so it is in place for every createObject()
  // call a test makes.
  OdTestEntityScope scope;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The vertex base and the 3D polyline vertex

TEST_F(Polyline3d, VertexTypeFromAndIntoFlags) {
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  // A new vertex already carries 0x20, the bit that the type changes below must not lose.
  EXPECT_EQ(flagsOf(vertex), 0x20);
  struct Row {
    OdUInt8 flags;
    OdInt32 type;
  };
  // Bit 0x10 means type 1 and wins over 0x08, which means type 2, so 0x18 gives 1. Bit 0x20 has no
  // influence: 0x28 gives 2, just as 0x08 does.
  for (const Row& row : {Row{0x00, 0}, Row{0x08, 2}, Row{0x10, 1}, Row{0x18, 1}, Row{0x28, 2}}) {
    OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = row.flags;
    EXPECT_EQ(vertex->vertexType(), row.type) << int(row.flags);
  }
  struct SetRow {
    OdUInt8 before;
    OdInt32 type;
    OdUInt8 after;
  };
  // Setting a type replaces both type bits and keeps the rest: 0x30 loses 0x10, gains 0x08 and
  // ends as 0x28, with 0x20 untouched.
  for (const SetRow& row : {SetRow{0x08, 1, 0x10}, SetRow{0x18, 0, 0x00}, SetRow{0x30, 2, 0x28}}) {
    OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = row.before;
    vertex->setVertexType(row.type);
    EXPECT_EQ(flagsOf(vertex), row.after);
  }
  OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0x08;
  // Types above 2 are refused before the flags change. Starting from 0x08 makes a partial update
  // visible.
  EXPECT_EQ(odTestCodeOf([&] { vertex->setVertexType(3); }), eInvalidInput);
  EXPECT_EQ(flagsOf(vertex), 0x08);
}

TEST_F(Polyline3d, VertexDxfFramingChoosesTheKindByItsMarker) {
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  vertex->setPosition(OdGePoint3d(1, 2, 3));
  // Clears the default 0x20 as well, since a nonzero flag byte would bring group 70 into the file
  // output.
  OdDb3dPolylineVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0;

  // Flags 0 leave out 70; the bag filer gets every group.
  const OdTestDxfFilerPtr file = OdTestDxfFiler::create(OdDb::kFileFiler);
  vertex->writeDxfFields(file);
  std::vector<int> codes = file->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 100, 10}));
  EXPECT_EQ(file->items()[codes.size() - 3].text, OdString(u"AcDbVertex"));
  EXPECT_EQ(file->items()[codes.size() - 2].text, OdString(u"AcDb3dPolylineVertex"));
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler);
  vertex->writeDxfFields(bag);
  codes = bag->groupCodes();
  // The bag filer receives the widths, bulge, flags and remaining groups even where they hold
  // nothing but defaults, in this fixed order after the point.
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
  EXPECT_EQ(flagsOf(read), 0x28);

  const OdTestDxfFilerPtr foreign = OdTestDxfFiler::create(OdDb::kFileFiler);
  foreign->writeSubclassMarker(u"AcDbEntity");
  foreign->writeSubclassMarker(u"AcDbVertex");
  // Takes the place of the kind marker. The point that follows must be left alone, yet reading
  // still returns eOk, so callers cannot detect a foreign kind from the result.
  foreign->writeSubclassMarker(u"AcDbSomethingElse");
  foreign->writePoint3d(10, OdGePoint3d(7, 7, 7));
  foreign->rewind();
  const OdDb3dPolylineVertexPtr untouched = OdDb3dPolylineVertex::createObject();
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

TEST_F(Polyline3d, VertexDwgR12AndTransform) {
  const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
  vertex->setPosition(OdGePoint3d(1, 2, 3));
  // Adds 0x10 to the default 0x20, which gives the 0x30 expected from the copy below.
  vertex->setVertexType(1);
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
  vertex->writeDwgFields(filer);
  const std::vector<OdTestFilerValueKind> kinds = filer->kinds();
  using Kind = OdTestFilerValueKind;
  // The vertex's own DWG data is just the flag byte followed by the point; the reader depends on
  // this order.
  EXPECT_EQ(std::vector<Kind>(kinds.end() - 2, kinds.end()),
            (std::vector<Kind>{Kind::UInt8, Kind::Point3d}));
  filer->rewind();
  const OdDb3dPolylineVertexPtr copy = OdDb3dPolylineVertex::createObject();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_EQ(flagsOf(copy), 0x30);
  expectPoint(copy->position(), OdGePoint3d(1, 2, 3));

  // R12: 2D before AC1005; read back from separate coordinates.
  const OdTestDxfFilerPtr old = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(11));
  vertex->writeDxfFieldsR12(old);
  EXPECT_EQ(old->items()[old->items().size() - 2].kind, OdTestFilerValueKind::Point2d);
  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  for (const auto& [code, value] : {std::pair{10, 4.0}, {20, 5.0}, {30, 6.0}})
    r12->writeDouble(code, value);
  // Bit 0x08 in 0x28 makes this type 2.
  r12->writeInt16(70, 0x28);
  r12->rewind();
  const OdDb3dPolylineVertexPtr read = OdDb3dPolylineVertex::createObject();
  ASSERT_EQ(read->readDxfFieldsR12(r12), eOk);
  expectPoint(read->position(), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(read->vertexType(), 2);

  // Any matrix moves the position.
  OdGeMatrix3d skew;
  // A shear, so neither a rotation nor a uniform scale: x becomes 1 + 2 * 2 = 5, while y and z
  // stay.
  skew.entry[0][1] = 2.0;
  ASSERT_EQ(vertex->transformBy(skew), eOk);
  expectPoint(vertex->position(), OdGePoint3d(5, 2, 3));
}

// ---------------------------------------------------------------------------------------------
// Data and filing

TEST_F(Polyline3d, PolyTypeAndDwgSmoothCode) {
  // Each row gives the stored flags and smooth type, then the type reported, the DWG smooth code,
  // and the flags a copy holds after reading.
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
    // Names the failing row by its flags; two rows share 0x04, so the smooth type must tell those
    // apart.
    SCOPED_TRACE(row.flags);
    const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(polyline.get());
    impl->m_polyFlags = row.flags;
    impl->m_smoothType = row.smooth;
    // A spline type needs both bit 0x04 and a smooth type of 5 or 6. With 0x04 and smooth type 8
    // the polyline counts as simple.
    EXPECT_EQ(polyline->polyType(), row.type);
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
    polyline->writeDwgFields(filer);
    std::size_t at = 0;
    // Skips the base entity's values by looking for the first two neighbouring UInt8 values, which
    // are the smooth code and then the closed flag.
    while (filer->values()[at].kind != OdTestFilerValueKind::UInt8 ||
           filer->values()[at + 1].kind != OdTestFilerValueKind::UInt8)
      ++at;
    EXPECT_EQ(filer->values()[at].integer, row.code);
    EXPECT_EQ(filer->values()[at + 1].integer, row.flags & 1);
    filer->rewind();
    const OdDb3dPolylinePtr copy = OdDb3dPolyline::createObject();
    ASSERT_EQ(copy->readDwgFields(filer), eOk);
    // Flags are rebuilt from the two bytes, so only what they express survives: 0x09 returns as
    // 0x01, and 0x04 with smooth type 8 returns as 0.
    EXPECT_EQ(OdDb3dPolylineImpl::getImpl(copy.get())->m_polyFlags, row.flagsRead);
  }
}

TEST_F(Polyline3d, DxfGroupsAndR12) {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  OdDb3dPolylineImpl::getImpl(polyline.get())->m_polyFlags = 0x05;
  OdDb3dPolylineImpl::getImpl(polyline.get())->m_smoothType = 6;

  const OdTestDxfFilerPtr file = OdTestDxfFiler::create(OdDb::kFileFiler);
  polyline->writeDxfFields(file);
  std::vector<int> codes = file->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 5, codes.end()),
            (std::vector<int>{100, 66, 10, 70, 75}));
  // Bit 0x08 is added while writing: 0x05 becomes 0x0D. The stored flags do not contain it.
  EXPECT_EQ(file->items()[codes.size() - 2].integer, 0x0D);
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler);
  polyline->writeDxfFields(bag);
  codes = bag->groupCodes();
  EXPECT_EQ(std::vector<int>(codes.end() - 12, codes.end()),
            (std::vector<int>{100, 66, 10, 70, 40, 41, 210, 71, 72, 73, 74, 75}));
  // Sixth from the end is group 210, the normal, which goes out with 16 digits.
  EXPECT_EQ(bag->items()[codes.size() - 6].precision, 16);
  const OdTestDxfFilerPtr defaults = OdTestDxfFiler::create(OdDb::kFileFiler);
  // Asking for defaults brings a file filer the same extra groups as the bag filer, but with 210
  // last instead of before 71.
  defaults->setIncludesDefaultValues(true);
  polyline->writeDxfFields(defaults);
  codes = defaults->groupCodes();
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
  // Groups 10 and 40 are there to be passed over; the reader must still reach 70 and 75 around
  // them.
  r12In->writeDouble(10, 0.0);
  // Contains 0x04, without which the smooth type 5 below would not make a quadratic spline.
  r12In->writeInt16(70, 0x0C);
  r12In->writeInt16(75, 5);
  r12In->writeDouble(40, 1.0);
  r12In->rewind();
  const OdDb3dPolylinePtr readR12 = OdDb3dPolyline::createObject();
  ASSERT_EQ(readR12->readDxfFieldsR12(r12In), eOk);
  EXPECT_EQ(readR12->polyType(), OdDb::k3dQuadSplinePoly);
}
