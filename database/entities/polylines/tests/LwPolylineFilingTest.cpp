/*
 * Checks how the lightweight polyline's data passes through DWG and DXF filers, and what audit,
 * saving for older releases and conversion from a 2D polyline do to it. Test filers either record
 * the values written, so that their order and kinds can be compared, or are rewound and read back;
 * ReleaseStream does the round trip with real bits for a chosen release. Several tests reach the
 * stored arrays through impl(), because a getter answers 0 for a vertex without data and so hides
 * whether the array exists.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// A DWG bit stream of a chosen release and filer kind.
class ReleaseStream : public OdDwgStream {
public:
  // The layout depends on the release that the filer reports, so this answer lets the tests write
  // and read older layouts. The out parameter is optional and is filled just when given.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override {
    if (maintReleaseVer)
      *maintReleaseVer = OdDb::kCurrentMaintRelease;
    return m_version;
  }
  OdDb::FilerType filerType() const override { return m_filerType; }

  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  OdDb::FilerType m_filerType = OdDb::kFileFiler;
};

// The stream comes back unopened: the caller still has to call openForWrite or openForRead with
// its buffer.
OdSmartPtr<ReleaseStream> newStream(OdDb::DwgVersion version,
                                    OdDb::FilerType filerType = OdDb::kFileFiler) {
  OdSmartPtr<ReleaseStream> stream = OdRxObjectImpl<ReleaseStream>::createObject();
  stream->m_version = version;
  stream->m_filerType = filerType;
  return stream;
}

// The lengths are compared first so that b[i] stays in range. Coordinates are compared exactly,
// since a round trip has to give back the same doubles.
bool sameVertices(const OdGePoint2dArray& a, const OdGePoint2dArray& b) {
  if (a.length() != b.length())
    return false;
  for (OdUInt32 i = 0; i < a.length(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y)
      return false;
  }
  return true;
}

class LwPolylineFilingTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;

  static OdDbPolylinePtr newPolyline(std::initializer_list<OdGePoint2d> points) {
    OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
    for (const OdGePoint2d& point : points)
      polyline->addVertexAt(polyline->numVerts(), point);
    return polyline;
  }
  // Gives a writable impl even from a const polyline, so the tests can call its filing methods and
  // look at or change the stored arrays.
  static OdDbPolylineImpl* impl(const OdDbPolyline* polyline) {
    return OdDbPolylineImpl::getImpl(polyline);
  }
  // The two polylines answer alike for every vertex and field.
  static void expectSameData(const OdDbPolyline* actual, const OdDbPolyline* expected) {
    // ASSERT keeps the loop from asking for vertices that are not there. When it fails it leaves
    // just this helper, not the test that called it.
    ASSERT_EQ(actual->numVerts(), expected->numVerts());
    for (OdUInt32 i = 0; i < expected->numVerts(); ++i) {
      SCOPED_TRACE(i);
      OdGePoint2d a;
      OdGePoint2d e;
      actual->getPointAt(i, a);
      expected->getPointAt(i, e);
      EXPECT_EQ(a, e);
      EXPECT_EQ(actual->getBulgeAt(i), expected->getBulgeAt(i));
      EXPECT_EQ(actual->getVertexIdentifierAt(i), expected->getVertexIdentifierAt(i));
      double as = 0.0, ae = 0.0, es = 0.0, ee = 0.0;
      actual->getWidthsAt(i, as, ae);
      expected->getWidthsAt(i, es, ee);
      EXPECT_EQ(as, es);
      EXPECT_EQ(ae, ee);
    }
    EXPECT_EQ(actual->elevation(), expected->elevation());
    EXPECT_EQ(actual->getConstantWidth(), expected->getConstantWidth());
    EXPECT_EQ(actual->thickness(), expected->thickness());
    EXPECT_EQ(actual->normal(), expected->normal());
    EXPECT_EQ(actual->isClosed(), expected->isClosed());
    EXPECT_EQ(actual->hasPlinegen(), expected->hasPlinegen());
  }
  // A polyline with every optional field set.
  static OdDbPolylinePtr fullPolyline() {
    const OdDbPolylinePtr polyline =
        newPolyline({OdGePoint2d(0, 0), OdGePoint2d(10.5, 0), OdGePoint2d(10.5, 7.25)});
    // The values sit at different vertices, the bulge and the identifier at 1 and the widths at 0
    // and 2, so an array filed one place off shows up.
    polyline->setBulgeAt(1, -0.5);
    polyline->setWidthsAt(0, 1.0, 2.0);
    polyline->setWidthsAt(2, 0.5, 0.5);
    polyline->setVertexIdentifierAt(1, 42);
    polyline->setElevation(3.0);
    polyline->setThickness(1.5);
    polyline->setNormal(OdGeVector3d(0, 1, 0));
    polyline->setClosed(true);
    polyline->setPlinegen(true);
    return polyline;
  }
};

// ---------------------------------------------------------------------------------------------
// LwPolylineFiling

TEST_F(LwPolylineFilingTest, DwgFlagsCountsAndVertexForms) {
  const OdDbPolylinePtr polyline =
      newPolyline({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5)});
  polyline->setBulgeAt(1, 0.5);
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  // Makes the writer choose raw and default doubles; the copy filer further down is left without
  // this setting and gets plain doubles.
  filer->setBitStream(true);
  impl(polyline)->writeDwgData(filer);
  const std::vector<OdTestFilerValue>& values = filer->values();
  // The sequence is flags, vertex count, bulge count, the first vertex as a raw pair, two more
  // vertices as pairs with a default, then three bulges. That puts vertex 2 at values 7 and 8 and
  // the bulges at values 9 to 11.
  ASSERT_EQ(
      filer->kinds(),
      (std::vector<Kind>{Kind::Int16, Kind::Int32, Kind::Int32, Kind::RawDouble, Kind::RawDouble,
                         Kind::DefaultDouble, Kind::DefaultDouble, Kind::DefaultDouble,
                         Kind::DefaultDouble, Kind::Double, Kind::Double, Kind::Double}));
  // Bit 0x0010 says that bulges follow. One bulge was set, yet their count at index 2 is 3,
  // because the array covers the vertices from first to last.
  EXPECT_EQ(values[0].integer, 0x0010);
  EXPECT_EQ(values[1].integer, 3);
  EXPECT_EQ(values[2].integer, 3);
  EXPECT_EQ(values[7].reals[1], 10.0); // x of vertex 2 against x of vertex 1
  EXPECT_EQ(values[8].reals[1], 0.0);
  EXPECT_EQ(values[10].reals[0], 0.5);

  // Up to R14 every vertex is raw; a filer that is no bit stream writes plain doubles.
  filer->clear();
  filer->setDwgVersion(OdDb::kAC1014);
  impl(polyline)->writeDwgData(filer);
  EXPECT_EQ(filer->kinds()[5], Kind::RawDouble);
  const OdTestDwgFilerPtr copy = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1015);
  impl(polyline)->writeDwgData(copy);
  EXPECT_EQ(copy->kinds()[3], Kind::Double);

  // Constant width, and identifiers only after 2007.
  struct Row {
    OdDb::DwgVersion version;
    OdInt64 flags;
  };
  polyline->setConstantWidth(2.0);
  // With its one bulge back at 0 the polyline must file no bulges, so bit 0x0010 is gone. What
  // remains is 0x0004 for the constant width, joined by 0x0400 for the identifiers in the later
  // release.
  polyline->setBulgeAt(1, 0.0);
  polyline->setVertexIdentifierAt(2, 9);
  for (const Row& row : {Row{OdDb::kAC1021, 0x0004}, Row{OdDb::kAC1024, 0x0404}}) {
    const OdTestDwgFilerPtr out = OdTestDwgFiler::create(OdDb::kFileFiler, row.version);
    impl(polyline)->writeDwgData(out);
    EXPECT_EQ(out->values()[0].integer, row.flags);
  }
}

TEST_F(LwPolylineFilingTest, DwgRoundTripAtReleaseBoundaries) {
  const OdDbPolylinePtr source = fullPolyline();
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1500, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(version);
    OdBinaryData bytes;
    const OdSmartPtr<ReleaseStream> out = newStream(version);
    out->openForWrite(&bytes);
    impl(source)->writeDwgData(out);
    const OdUInt32 bits = out->position();
    const OdSmartPtr<ReleaseStream> in = newStream(version);
    in->openForRead(&bytes);
    in->setEndBit(bits);
    const OdDbPolylinePtr read = OdDbPolyline::createInstance();
    ASSERT_EQ(impl(read)->readDwgData(in, OdDbObjectId()), eOk);
    // Reading has to stop at the very bit where writing stopped. A field read in another form than
    // it was written can shift this position even when its value looks right.
    EXPECT_EQ(in->position(), bits);
    // Identifiers travel from 2010 on; every written array covers all vertices.
    const OdDbPolylineImpl* data = impl(read);
    EXPECT_EQ(data->m_vertexIds.length(), version > OdDb::kAC1021 ? 3u : 0u);
    EXPECT_EQ(data->m_bulges.length(), 3u);
    EXPECT_EQ(data->m_widths.length(), 3u);
    EXPECT_TRUE(sameVertices(data->m_vertices, impl(source)->m_vertices));
    EXPECT_EQ(read->getBulgeAt(1), -0.5);
    EXPECT_EQ(read->getVertexIdentifierAt(1), version > OdDb::kAC1021 ? 42 : 0);
    double start = 0.0;
    double end = 0.0;
    read->getWidthsAt(1, start, end);
    // Widths were set at vertices 0 and 2; vertex 1 between them has to read as 0, not as a
    // neighbour's value.
    EXPECT_EQ(start, 0.0);
    read->getWidthsAt(0, start, end);
    EXPECT_EQ(end, 2.0);
    EXPECT_EQ(read->elevation(), 3.0);
    EXPECT_EQ(read->thickness(), 1.5);
    EXPECT_EQ(read->normal(), OdGeVector3d(0, 1, 0));
    EXPECT_TRUE(read->isClosed());
    EXPECT_TRUE(read->hasPlinegen());
  }
}

TEST_F(LwPolylineFilingTest, DwgObjectRoundTripThroughAFileFiler) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr source = fullPolyline();
  // The layer is held as an object id, so the comparison at the end relies on the filer below
  // working with the same database.
  source->setLayerId(db.addLayer(u"Walls"));
  db.database->addObject(source.get(), db.modelSpaceId);
  const OdTestStreamDwgFilerPtr filer =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, db.database.get());
  source->writeDwgFields(filer);
  filer->rewind();
  const OdDbPolylinePtr read = OdDbPolyline::createInstance();
  // Read completely: no longer a proxy.
  ASSERT_EQ(read->readDwgFields(filer), eOk);
  expectSameData(read, source);
  EXPECT_EQ(read->layerId(), source->layerId());

  // A file without vertices reads as two at the origin; one vertex is doubled.
  for (const OdUInt32 count : {0u, 1u}) {
    const OdDbPolylinePtr few = OdDbPolyline::createInstance();
    for (OdUInt32 i = 0; i < count; ++i)
      few->addVertexAt(i, OdGePoint2d(4, 5));
    const OdTestDwgFilerPtr out = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
    impl(few)->writeDwgData(out);
    out->rewind();
    const OdDbPolylinePtr back = OdDbPolyline::createInstance();
    impl(back)->readDwgData(out, OdDbObjectId());
    // Two vertices are the least that make a segment; audit, tested further down, brings a shorter
    // list up to the same number.
    ASSERT_EQ(back->numVerts(), 2u);
    OdGePoint2d second;
    back->getPointAt(1, second);
    EXPECT_EQ(second, count == 0 ? OdGePoint2d(0, 0) : OdGePoint2d(4, 5));
  }
}

TEST_F(LwPolylineFilingTest, CorruptDwgCountsFailTheReadAndBulgesAreSanitised) {
  // flags, then a vertex count: negative, huge, or more than the stream holds.
  for (const OdInt32 count : {-1, 0x7FFFFFFF, 1000}) {
    SCOPED_TRACE(count);
    OdBinaryData bytes;
    const OdSmartPtr<ReleaseStream> out = newStream(OdDb::kAC1024);
    out->openForWrite(&bytes);
    out->writeInt16(0);
    out->writeInt32(count);
    out->writeRawDouble(1.0);
    out->writeRawDouble(2.0);
    const OdUInt32 bits = out->position();
    const OdSmartPtr<ReleaseStream> in = newStream(OdDb::kAC1024);
    in->openForRead(&bytes);
    in->setEndBit(bits);
    // The target starts with two vertices, so an array cleared or resized before the failure would
    // show in the count afterwards.
    const OdDbPolylinePtr read = newPolyline({OdGePoint2d(7, 7), OdGePoint2d(8, 8)});
    EXPECT_EQ(odTestCodeOf([&] { impl(read)->readDwgData(in, OdDbObjectId()); }), 83);
    EXPECT_EQ(read->numVerts(), 2u); // nothing half-read is kept
  }

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1024);
  filer->writeInt16(0x0010);
  filer->writeInt32(4);
  filer->writeInt32(4);
  // Eight doubles are the x and y of the four vertices announced by the first count; the second
  // count is that of the bulges.
  for (int i = 0; i < 8; ++i)
    filer->writeDouble(double(i));
  // The bulges cover a value that is too large, one too large with a minus sign, NaN and infinity.
  // NaN compares false with any limit, so a test such as fabs(bulge) > limit does not catch it.
  for (const double bulge : {1e16, -2e17, nan, inf})
    filer->writeDouble(bulge);
  const OdDbPolylinePtr read = OdDbPolyline::createInstance();
  impl(read)->readDwgData(filer, OdDbObjectId());
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(read->getBulgeAt(i), 0.0) << i;
}

TEST_F(LwPolylineFilingTest, DxfGroupsFollowTheWidthRules) {
  struct Row {
    const char* name;
    double constantWidth;
    std::vector<std::pair<OdUInt32, OdGePoint2d>> widths;
    bool has43;
    double value43;
    std::vector<double> startWidths; // the 40 groups, in order
  };
  // Group 43 carries one width for the whole polyline and replaces the 40 groups. Three equal
  // pairs fold into a 43 of 1. With one pair set the others count as 0, so the pairs differ and a
  // 40 is written for every vertex: 1, 0, 0.
  const Row rows[] = {
      {"constant", 2.0, {}, true, 2.0, {}},
      {"all pairs equal", 0.0, {{0, {1, 1}}, {1, {1, 1}}, {2, {1, 1}}}, true, 1.0, {}},
      {"first pair only", 0.0, {{0, {1, 1}}}, false, 0.0, {1.0, 0.0, 0.0}},
      {"tapered", 0.0, {{0, {1, 2}}}, false, 0.0, {1.0, 0.0, 0.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbPolylinePtr polyline =
        newPolyline({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5)});
    polyline->setConstantWidth(row.constantWidth);
    for (const auto& [index, pair] : row.widths)
      polyline->setWidthsAt(index, pair.x, pair.y);
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler);
    polyline->writeDxfFields(filer);
    std::vector<double> starts;
    bool has43 = false;
    double value43 = 0.0;
    for (const OdTestFilerValue& item : filer->items()) {
      if (item.groupCode == 43) {
        has43 = true;
        value43 = item.reals[0];
      }
      if (item.groupCode == 40)
        starts.push_back(item.reals[0]);
    }
    EXPECT_EQ(has43, row.has43);
    EXPECT_EQ(value43, row.value43);
    EXPECT_EQ(starts, row.startWidths);
  }

  // The groups in order; a bag filer writes every default and 210 at full precision.
  const OdDbPolylinePtr polyline = newPolyline({OdGePoint2d(0, 0), OdGePoint2d(1, 0)});
  polyline->setVertexIdentifierAt(1, 5);
  const OdTestDxfFilerPtr file = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
  polyline->writeDxfFields(file);
  std::vector<int> codes = file->groupCodes();
  // The tail alone is compared, as other groups come before it. After the count 90, the flags 70
  // and the width 43 there is a 10 for each vertex. 91 appears once, after the second vertex with
  // its identifier 5; the first vertex has identifier 0 and gets none.
  EXPECT_EQ(std::vector<int>(codes.end() - 6, codes.end()),
            (std::vector<int>{90, 70, 43, 10, 10, 91}));
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1021);
  polyline->writeDxfFields(bag);
  codes = bag->groupCodes();
  // There is no 91 here, because this release keeps no identifiers. The vertices carry 40, 41 and
  // 42 although the values are 0: six leading groups, twice four for the vertices and the final
  // 210 make the 15.
  EXPECT_EQ(std::vector<int>(codes.end() - 15, codes.end()),
            (std::vector<int>{100, 90, 70, 43, 38, 39, 10, 40, 41, 42, 10, 40, 41, 42, 210}));
  EXPECT_EQ(bag->items().back().precision, 16);
}

TEST_F(LwPolylineFilingTest, DxfRoundTripAndOneVertexFiles) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr source = fullPolyline();
  db.database->addObject(source.get(), db.modelSpaceId);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, db.database.get());
  source->writeDxfFields(filer);
  filer->rewind();
  const OdDbPolylinePtr read = OdDbPolyline::createInstance();
  db.database->addObject(read.get(), db.modelSpaceId);
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  // Widths equal to the constant width are not stored: the stored arrays can differ.
  for (OdUInt32 i = 0; i < 3; ++i) {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    read->getWidthsAt(i, a, b);
    source->getWidthsAt(i, c, d);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    EXPECT_EQ(read->getBulgeAt(i), source->getBulgeAt(i));
    EXPECT_EQ(read->getVertexIdentifierAt(i), source->getVertexIdentifierAt(i));
  }
  EXPECT_TRUE(sameVertices(impl(read)->m_vertices, impl(source)->m_vertices));
  EXPECT_EQ(read->normal(), source->normal());
  EXPECT_EQ(read->elevation(), 3.0);
  EXPECT_TRUE(read->isClosed() && read->hasPlinegen());

  // One 10 group gives two equal vertices; a bulge of 1e16 is dropped; 90 is only a hint.
  const OdTestDxfFilerPtr one = OdTestDxfFiler::create(OdDb::kFileFiler);
  one->writeSubclassMarker(u"AcDbPolyline");
  // The count is far above the single vertex that follows, so a reader that sized its arrays by it
  // would fail here.
  one->writeInt32(90, 0x7FFFFFFF);
  one->writePoint2d(10, OdGePoint2d(2, 3));
  one->writeDouble(42, 1e16);
  one->rewind();
  const OdDbPolylinePtr single = OdDbPolyline::createInstance();
  ASSERT_EQ(single->readDxfFields(one), eOk);
  ASSERT_EQ(single->numVerts(), 2u);
  OdGePoint2d first;
  OdGePoint2d second;
  single->getPointAt(0, first);
  single->getPointAt(1, second);
  EXPECT_EQ(first, OdGePoint2d(2, 3));
  EXPECT_EQ(second, first);
  EXPECT_FALSE(single->hasBulges());
}

TEST_F(LwPolylineFilingTest, AuditCutsLongArraysInFixModeOnly) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr polyline = newPolyline({OdGePoint2d(5, 6)});
  OdDbPolylineImpl* data = impl(polyline);
  // The arrays are changed directly in the impl. Their lengths 3, 4 and 5 differ, so each message
  // below can be told by its number.
  data->m_bulges.resize(3, 0.25);
  data->m_widths.resize(4, OdGePoint2d(1, 1));
  data->m_vertexIds.resize(5, 7);
  const OdDbObjectId id = db.database->addObject(polyline.get(), db.modelSpaceId);
  polyline->downgradeToRead();

  OdTestAuditInfo check;
  id.openObjectOrThrow(OdDb::kForRead)->audit(&check);
  ASSERT_EQ(check.m_errors.size(), 4u);
  EXPECT_EQ(check.m_errors[0].value, OdString(u"Has only 1 vertices"));
  EXPECT_EQ(check.m_errors[0].defaultValue, OdString(u"1 vertices added"));
  EXPECT_EQ(check.m_errors[1].value, OdString(u"Has 1 vertices, but 3 bulges"));
  EXPECT_EQ(check.m_errors[1].validation, OdString(u"num bulges > num vertices"));
  EXPECT_EQ(check.m_errors[2].value, OdString(u"Has 1 vertices, but 4 widths"));
  EXPECT_EQ(check.m_errors[3].value, OdString(u"Has 1 vertices, but 5 vertex identifiers"));
  EXPECT_EQ(check.m_errors[3].defaultValue, OdString(u"Set num identifiers to num vertices"));
  EXPECT_EQ(check.errorsFixed(), 0);
  EXPECT_EQ(data->m_bulges.length(), 3u);

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  polyline->upgradeToWrite();
  polyline->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 4);
  // The missing vertex, a copy of (5,6), has to be in place before the arrays are cut: 3 bulges, 4
  // widths and 5 identifiers all go down to the new count 2, not to the 1 that the check run
  // reported.
  EXPECT_EQ(data->m_vertices.length(), 2u);
  EXPECT_EQ(data->m_vertices[1], OdGePoint2d(5, 6));
  EXPECT_EQ(data->m_bulges.length(), 2u);
  EXPECT_EQ(data->m_widths.length(), 2u);
  EXPECT_EQ(data->m_vertexIds.length(), 2u);
}

TEST_F(LwPolylineFilingTest, IdentifiersTravelInARoundTripRecord) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
  // The identifiers run from 1000 to 1125, so the first and the last one tell whether the order
  // and the full length came back.
  for (OdUInt32 i = 0; i < 126; ++i)
    polyline->addVertexAt(i, OdGePoint2d(i, 0), 0.0, 0.0, 0.0, OdInt32(1000 + i));
  db.database->addObject(polyline.get(), db.modelSpaceId);
  impl(polyline)->decomposeForSave(polyline.get(), OdDb::kDwg, OdDb::kAC1018);
  ASSERT_FALSE(polyline->extensionDictionary().isNull());
  {
    // The inner block lets go of the dictionary and the record before composeForLoad, which has to
    // remove them.
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(polyline->extensionDictionary().openObjectOrThrow());
    const OdDbXrecordPtr record =
        OdDbXrecord::cast(dictionary->openEntryByName(u"ACAD_XREC_ROUNDTRIP"));
    ASSERT_FALSE(record.isNull());
    OdResBufPtr item = record->getResBufChain();
    EXPECT_EQ(item->groupCode(), 102);
    EXPECT_EQ(item->getString(), OdString(u"VERTEXIDENTIFIER"));
    std::vector<OdUInt32> sizes;
    for (item = item->next(); !item.isNull(); item = item->next()) {
      EXPECT_EQ(item->groupCode(), 310);
      sizes.push_back(item->getBinaryChunk().length());
    }
    // 126 identifiers of four bytes are 504 bytes, and the chunks hold 4 * 127 = 508, four more.
    // The number of vertices is thus one at which the data exactly fills its last chunk, and an
    // empty chunk still follows it.
    EXPECT_EQ(sizes, (std::vector<OdUInt32>{127, 127, 127, 127, 0}));
  }

  // The older file keeps no identifiers; they come back and the record goes.
  impl(polyline)->m_vertexIds.clear();
  impl(polyline)->composeForLoad(polyline.get(), OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_EQ(polyline->getVertexIdentifierAt(0), 1000);
  EXPECT_EQ(polyline->getVertexIdentifierAt(125), 1125);
  EXPECT_TRUE(polyline->extensionDictionary().isNull());

  // Nothing for releases that keep identifiers themselves.
  impl(polyline)->decomposeForSave(polyline.get(), OdDb::kDwg, OdDb::kAC1024);
  EXPECT_TRUE(polyline->extensionDictionary().isNull());
}

TEST_F(LwPolylineFilingTest, R13SaveReplacesItByA2dPolylineWithItsHandle) {
  OdTestEntityDatabase db;
  const OdDbPolylinePtr polyline =
      newPolyline({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5)});
  polyline->setBulgeAt(0, 0.5);
  polyline->setConstantWidth(1.5);
  polyline->setElevation(2.0);
  polyline->setClosed(true);
  polyline->setColorIndex(4);
  const OdDbObjectId id = db.database->addObject(polyline.get(), db.modelSpaceId);
  const OdDbHandle handle = id.getHandle();
  impl(polyline)->decomposeForSave(polyline.get(), OdDb::kDwg, OdDb::kAC1012);
  // The polyline gives up its id to the 2D polyline, so the same id opens the new object below and
  // what refers to it by id or handle still finds an entity.
  EXPECT_TRUE(polyline->objectId().isNull());

  const OdDb2dPolylinePtr replaced = OdDb2dPolyline::cast(id.openObjectOrThrow());
  ASSERT_FALSE(replaced.isNull());
  EXPECT_EQ(replaced->objectId().getHandle(), handle);
  EXPECT_TRUE(replaced->isClosed());
  EXPECT_EQ(replaced->elevation(), 2.0);
  // The constant width becomes the default width of the 2D polyline and, as checked below, also
  // the width of its vertices.
  EXPECT_EQ(replaced->defaultStartWidth(), 1.5);
  std::vector<OdDb2dVertexPtr> vertices;
  for (OdDbObjectIteratorPtr it = replaced->vertexIterator(); !it->done(); it->step())
    vertices.push_back(OdDb2dVertex::cast(it->entity()));
  ASSERT_EQ(vertices.size(), 3u);
  EXPECT_EQ(vertices[0]->bulge(), 0.5);
  // The elevation 2 stays with the polyline, so the vertex has z 0.
  EXPECT_EQ(vertices[2]->position(), OdGePoint3d(10, 5, 0));
  EXPECT_EQ(vertices[1]->startWidth(), 1.5);
  // The new vertices take the polyline's colour and are objects of the database with ids of their
  // own.
  EXPECT_EQ(vertices[1]->colorIndex(), 4);
  EXPECT_FALSE(vertices[1]->objectId().isNull());
}

TEST_F(LwPolylineFilingTest, ConvertFromA2dPolyline) {
  OdTestEntityDatabase db;
  // Each vertex gets width 0.5 at both ends, which lets the conversion fold the widths into one
  // constant width. The source stays outside the database until the test adds it.
  const auto newSource = [](std::initializer_list<OdGePoint2d> points) {
    const OdDb2dPolylinePtr source = OdDb2dPolyline::createObject();
    for (const OdGePoint2d& point : points) {
      const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
      vertex->setPosition(OdGePoint3d(point.x, point.y, 0.0));
      vertex->setStartWidth(0.5);
      vertex->setEndWidth(0.5);
      source->appendVertex(vertex);
    }
    return source;
  };

  const OdDb2dPolylinePtr source = newSource({OdGePoint2d(0, 0), OdGePoint2d(4, 0)});
  source->makeClosed();
  source->setElevation(1.0);
  source->setColorIndex(5);
  {
    OdDbObjectIteratorPtr it = source->vertexIterator();
    OdDb2dVertex::cast(it->entity(OdDb::kForWrite))->setBulge(0.25);
  }
  const OdDbObjectId id = db.database->addObject(source.get(), db.modelSpaceId);
  const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
  // With true the result takes over the identity of the source, so objectId() below is the id that
  // the source was given.
  ASSERT_EQ(polyline->convertFrom(source, true), eOk);
  EXPECT_EQ(polyline->objectId(), id);
  EXPECT_EQ(polyline->numVerts(), 2u);
  EXPECT_EQ(polyline->getBulgeAt(0), 0.25);
  EXPECT_EQ(polyline->getConstantWidth(), 0.5);
  // The equal widths of 0.5 are kept as the constant width alone, so no widths by vertex remain.
  EXPECT_FALSE(polyline->hasWidth());
  EXPECT_TRUE(polyline->isClosed());
  EXPECT_EQ(polyline->elevation(), 1.0);
  EXPECT_EQ(polyline->colorIndex(), 5);
  // A polyline in a database cannot take another identity.
  EXPECT_EQ(polyline->convertFrom(newSource({}), true), eAlreadyInDatabase);

  const OdDbPolylinePtr target = OdDbPolyline::createInstance();
  EXPECT_EQ(target->convertFrom(OdDbPolyline::createInstance(), false), eIllegalEntityType);
  const OdDb2dPolylinePtr spline = newSource({OdGePoint2d(0, 0), OdGePoint2d(1, 1)});
  // The points would convert; it is the spline type that causes the refusal.
  spline->setPolyType(OdDb::k2dQuadSplinePoly);
  EXPECT_EQ(target->convertFrom(spline, false), eNotApplicable);

  // A vertex with extended data stops the conversion after the properties were copied.
  const OdDb2dPolylinePtr tagged = newSource({OdGePoint2d(0, 0), OdGePoint2d(1, 1)});
  tagged->setColorIndex(6);
  db.database->addObject(tagged.get(), db.modelSpaceId);
  {
    OdDbObjectIteratorPtr it = tagged->vertexIterator();
    // The extended data goes on the second vertex, so the conversion has to look past the first
    // one to find it.
    it->step();
    // Extended data starts with a 1001 group that names its application; the values follow it.
    const OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, u"ACAD");
    xdata->setNext(OdResBuf::newRbInt16(1070, 1).get());
    it->entity(OdDb::kForWrite)->setXData(xdata);
  }
  EXPECT_EQ(target->convertFrom(tagged, false), eNotApplicable);
  // Colour 6 is on the target although the call failed, so after an error a caller cannot take the
  // target as unchanged.
  EXPECT_EQ(target->colorIndex(), 6);
}

} // namespace
