// Multilines: vertex access, DWG and DXF records, audit, derived geometry, transforms, drawing
// and explode.

#include "database/entities/planar/OdDbMline.h"

#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;
constexpr double kPi = std::numbers::pi;

OdCmColor indexColor(OdUInt16 index) {
  OdCmColor color;
  color.setColorIndex(index);
  return color;
}

// Copies into a standard vector so that whole parameter lists can be compared with EXPECT_EQ.
std::vector<double> values(const OdArray<double>& array) {
  return std::vector<double>(array.begin(), array.end());
}

// Compares component by component. A tolerance of 0.0 demands equal values, which the round-trip
// checks rely on.
void expectNear(const OdGeVector3d& got, const OdGeVector3d& want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
void expectNear(const OdGePoint3d& got, const OdGePoint3d& want, double tol = 1e-9) {
  expectNear(got.asVector(), want.asVector(), tol);
}

// Shared set-up for the three suites below. The scope is declared before the database, so it is
// constructed first and destroyed last; keep that order. The helpers write straight to the
// implementation object, which lets a test set up states such as flag bit 15 or a justification of
// 5.
class MlineFixture : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // A style in the database's dictionary with the offsets (all colour 1 unless given).
  OdDbObjectId addStyle(const OdChar* name, std::vector<double> offsets, OdUInt16 flags = 0,
                        std::vector<OdUInt16> colors = {}) {
    const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
    style->setName(name);
    style->setFlags(flags);
    style->setFillColor(indexColor(5));
    // Elements are added in the order given, and the tests index element records in that same
    // order. A colour list shorter than the offsets leaves the remaining elements with colour 1.
    for (std::size_t k = 0; k < offsets.size(); ++k)
      style->addElement(offsets[k], indexColor(k < colors.size() ? colors[k] : 1),
                        drawing.continuousId);
    // The dictionary has to be open for write, because setEntry below changes it. The id that
    // setEntry returns is what the tests store as the style id.
    const OdDbDictionaryPtr styles = OdDbDictionary::cast(
        drawing.database->getMLineStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    return styles->setEntry(name, style.get());
  }

  // A multiline through the points with the style, its derived data computed.
  static OdDbMlinePtr newMline(const OdDbObjectId& styleId, const std::vector<OdGePoint3d>& points,
                               OdInt16 flags = 0, OdUInt8 justification = 1, double scale = 1.0) {
    // The new multiline is not added to the database here; tests that need an owner or an object
    // id call addToModelSpace themselves.
    OdDbMlinePtr mline = OdDbMline::createObject();
    OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(mline);
    impl->m_styleId = styleId;
    impl->m_flags = flags;
    impl->m_justification = justification;
    impl->m_scale = scale;
    for (const OdGePoint3d& point : points) {
      OdDbMlineVertex vertex;
      vertex.position = point;
      impl->m_vertices.append(vertex);
    }
    // The element count comes from the style, so the style id must be set before this call. The
    // geometry is computed last, once vertices, flags, justification and scale are all in place.
    impl->takeElementCountFromStyle();
    impl->recomputeGeometry();
    return mline;
  }

  static OdDbMlineImpl* impl(const OdDbMline* mline) { return OdDbMlineImpl::getImpl(mline); }

  // Collects the first parameter of each element at one vertex, which is the element's distance
  // from the vertex along the miter. An empty list yields NAN, which equals nothing, so a missing
  // parameter fails the comparison instead of passing as 0 and the results still line up with the
  // element indices.
  static std::vector<double> firstParams(const OdDbMline* mline, OdUInt32 vertex) {
    std::vector<double> result;
    for (const OdDbMlineElementParams& element : impl(mline)->m_vertices[vertex].elements)
      result.push_back(element.elementParams.isEmpty() ? NAN : element.elementParams[0]);
    return result;
  }

  // Compares positions, directions, miters and both parameter lists without tolerance, as a record
  // that is written and read back must return the same doubles. The length assertions come before
  // the loops so that indexing the second multiline stays in range.
  static void expectSameVertices(const OdDbMline* a, const OdDbMline* b) {
    const OdDbMlineImpl* x = impl(a);
    const OdDbMlineImpl* y = impl(b);
    ASSERT_EQ(x->m_vertices.length(), y->m_vertices.length());
    for (OdUInt32 v = 0; v < x->m_vertices.length(); ++v) {
      SCOPED_TRACE(v);
      expectNear(x->m_vertices[v].position, y->m_vertices[v].position, 0.0);
      expectNear(x->m_vertices[v].direction, y->m_vertices[v].direction, 0.0);
      expectNear(x->m_vertices[v].miter, y->m_vertices[v].miter, 0.0);
      ASSERT_EQ(x->m_vertices[v].elements.length(), y->m_vertices[v].elements.length());
      for (OdUInt32 e = 0; e < x->m_vertices[v].elements.length(); ++e) {
        EXPECT_EQ(values(x->m_vertices[v].elements[e].elementParams),
                  values(y->m_vertices[v].elements[e].elementParams));
        EXPECT_EQ(values(x->m_vertices[v].elements[e].areaFillParams),
                  values(y->m_vertices[v].elements[e].areaFillParams));
      }
    }
  }

  OdDbObjectId addToModelSpace(OdDbMline* mline) {
    return drawing.database->addObject(mline, drawing.modelSpaceId);
  }
};

// ---------------------------------------------------------------------------------------------
// Entity: access, filing and audit

using MlineEntity = MlineFixture;

TEST_F(MlineEntity, VertexAccessAndMoveErrors) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  const OdDbMlinePtr mline =
      newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)});
  EXPECT_EQ(mline->vertexCount(), 3u);
  EXPECT_EQ(mline->numVertices(), 3);
  EXPECT_EQ(mline->vertexPosition(1), OdGePoint3d(10, 0, 0));
  // Reading is lenient where moving is strict: a negative index, the index just past the end and a
  // far one all give the origin. Vertex 1 lies elsewhere, so the check above cannot pass by that
  // fallback.
  for (const OdInt32 bad : {-1, 3, 1000})
    EXPECT_EQ(mline->vertexPosition(bad), OdGePoint3d::kOrigin) << bad;

  // An index out of range changes nothing and raises 28; the grip alias ignores it.
  for (const OdInt32 bad : {-1, 3}) {
    try {
      mline->moveVertex(bad, OdGePoint3d(7, 7, 0));
      ADD_FAILURE() << "no error for " << bad;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
    // An exception from this call would end the test as a failure, so reaching the position checks
    // below shows that the bad index was ignored.
    mline->moveVertexAt(bad, OdGePoint3d(7, 7, 0));
  }
  EXPECT_EQ(mline->vertexPosition(0), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(mline->vertexPosition(2), OdGePoint3d(10, 5, 0));

  const OdDbMlinePtr empty = newMline(styleId, {});
  // With no vertices the error is a different one: index 0 is out of range here as well, yet the
  // result is eNotApplicable and not eInvalidIndex.
  try {
    empty->moveVertex(0, OdGePoint3d());
    ADD_FAILURE();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
}

TEST_F(MlineEntity, DwgRecordRoundTripsAndFlags) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  const OdDbMlinePtr mline =
      newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)},
               0x8002, 2, 2.0);
  impl(mline)->m_normal = OdGeVector3d(0, 0, -1);
  // Gives the elements of vertex 1 lists of different lengths, one area fill parameter on the
  // first and a third element parameter on the second. A reader that assumed fixed lengths would
  // lose its place in the record.
  impl(mline)->m_vertices[1].elements[0].areaFillParams.append(0.25);
  impl(mline)->m_vertices[1].elements[1].elementParams.append(3.0);

  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler);
  mline->writeDwgFields(filer);
  // Flags: closed kept, bit 15 dropped, bit 0 for the vertices.
  const std::vector<OdTestFilerValue>& values = filer->values();
  std::size_t flagsAt = 0;
  // Finds the flags by the shape of the record, as the first 16-bit integer that directly follows
  // a vector, so the test does not depend on how many values the common entity data writes.
  for (std::size_t k = 0; k + 2 < values.size(); ++k) {
    if (values[k].kind == Kind::Vector3d && values[k + 1].kind == Kind::Int16) {
      flagsAt = k + 1;
      break;
    }
  }
  // Index 0 doubles as "not found"; the flags cannot be there because a vector comes before them.
  ASSERT_NE(flagsAt, 0u);
  // In numbers: 0x8002 loses bit 15 and becomes 2, and bit 0 is set because there are vertices,
  // which gives 3. The justification and the vertex count follow directly.
  EXPECT_EQ(values[flagsAt].integer, 3);
  EXPECT_EQ(values[flagsAt + 1].kind, Kind::UInt8);
  EXPECT_EQ(values[flagsAt + 1].integer, 2);
  EXPECT_EQ(values[flagsAt + 2].kind, Kind::Int32);
  EXPECT_EQ(values[flagsAt + 2].integer, 3);
  // The style reference closes the record.
  EXPECT_EQ(values.back().kind, Kind::HardPointerId);

  const OdDbMlinePtr copy = OdDbMline::createObject();
  filer->rewind();
  // The copy is not recomputed after reading, so the extra parameters added by hand must come from
  // the record itself.
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  expectSameVertices(copy, mline);
  EXPECT_EQ(impl(copy)->m_flags, 3);
  EXPECT_EQ(impl(copy)->m_justification, 2);
  EXPECT_EQ(impl(copy)->m_scale, 2.0);
  EXPECT_EQ(impl(copy)->m_normal, OdGeVector3d(0, 0, -1));
  EXPECT_EQ(impl(copy)->m_styleId, styleId);
  // Reading leaves the cached justification offset marked as not computed, so a value from an
  // earlier style or justification is not carried over.
  EXPECT_EQ(impl(copy)->m_justificationOffsetCache, OdDbMlineImpl::kNotComputed);

  // Bit 15 read from a file stays in memory.
  const OdDbMlinePtr empty = newMline(styleId, {});
  impl(empty)->m_flags = OdInt16(0x8001);
  filer->clear();
  empty->writeDwgFields(filer);
  // Both bits of 0x8001 disappear: bit 15 is dropped on writing, and bit 0 is cleared because this
  // multiline has no vertices. The position found earlier still holds, since the values in front
  // of the flags have the same layout.
  EXPECT_EQ(filer->values()[flagsAt].integer, 0);
  EXPECT_EQ(filer->values()[flagsAt + 2].integer, 0);
  // The writer drops bit 15, so the value has to be patched into the recorded data to test the
  // reading side.
  const_cast<OdTestFilerValue&>(filer->values()[flagsAt]).integer = OdInt16(0x8004);
  filer->rewind();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_EQ(impl(copy)->m_flags, OdInt16(0x8004));
  // The copy held three vertices from the first read, so this also shows that reading replaces the
  // old vertices and does not append to them.
  EXPECT_TRUE(impl(copy)->m_vertices.isEmpty());
}

TEST_F(MlineEntity, DwgReadRefusesNegativeCountsAndMendsANullStyle) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  const OdDbMlinePtr mline = newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler);
  mline->writeDwgFields(filer);
  std::size_t countAt = 0;
  // The loop does not stop at a match, so the value patched below is the last 32-bit integer in
  // the record that equals 2.
  for (std::size_t k = 0; k < filer->values().size(); ++k) {
    if (filer->values()[k].kind == Kind::Int32 && filer->values()[k].integer == 2)
      countAt = k;
  }
  ASSERT_NE(countAt, 0u);
  const_cast<OdTestFilerValue&>(filer->values()[countAt]).integer = -5;
  filer->rewind();
  const OdDbMlinePtr copy = OdDbMline::createObject();
  // A negative count has to end in an exception and not in a loop or an allocation sized by it.
  EXPECT_THROW(copy->readDwgFields(filer), OdError);

  // A null style handle read from a file is reported and replaced by "Standard".
  const OdDbMlinePtr target = OdDbMline::createObject();
  // The target joins the database before it reads, because the replacement style expected below is
  // that database's own "Standard", and the audit name contains the target's object id.
  addToModelSpace(target);
  impl(mline)->m_styleId = OdDbObjectId();
  filer->clear();
  mline->writeDwgFields(filer);
  filer->rewind();
  OdTestDbAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  filer->setController(controller);
  ASSERT_EQ(target->readDwgFields(filer), eOk);
  EXPECT_EQ(impl(target)->m_styleId, oddbStandardMLineStyleId(drawing.database.get()));
  // (The source's missing layer is reported first by the entity's common data.)
  ASSERT_FALSE(audit.m_errors.empty());
  EXPECT_EQ(audit.m_errors.back().name,
            OdString(u"AcDbMline") + oddbFormatObjectId(target->objectId()));
  EXPECT_EQ(audit.m_errors.back().value, OdString(u"MLineStyle Id (0)"));
  EXPECT_EQ(audit.m_errors.back().validation, OdString(u"Invalid"));
  EXPECT_EQ(audit.m_errors.back().defaultValue, OdString(u"Standard"));
  // The running count must agree with the number of recorded errors, so nothing is reported
  // without being counted.
  EXPECT_EQ(audit.errorsFound(), OdInt32(audit.m_errors.size()));
}

TEST_F(MlineEntity, DxfGroupsInOrderAndBack) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  const OdDbMlinePtr mline = newMline(styleId, {OdGePoint3d(1, 2, 0), OdGePoint3d(5, 2, 0)});
  // One area fill parameter on the second element of vertex 0 puts a single group 42 into the
  // output, which shows where that list belongs.
  impl(mline)->m_vertices[0].elements[1].areaFillParams.append(0.75);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler);
  mline->writeDxfFields(filer);
  std::vector<int> codes = filer->groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  ASSERT_NE(marker, codes.end());
  // Past the entity's own marker.
  const auto own = std::find(marker + 1, codes.end(), 100);
  ASSERT_NE(own, codes.end());
  const std::vector<int> mlineCodes(own, codes.end());
  // After the header groups, each vertex writes 11, 12 and 13, then for each element a 74 with its
  // 41 values and a 75 with its 42 values. Both elements have two 41 values; the single 42 is the
  // 0.75 added above, so the other 75 groups are followed by no value.
  const std::vector<int> want = {100, 2,  340, 40, 70, 71, 72, 73, 10, 210, 11,
                                 12,  13, 74,  41, 41, 75, 74, 41, 41, 75,  42,
                                 11,  12, 13,  74, 41, 41, 75, 74, 41, 41,  75};
  EXPECT_EQ(mlineCodes, want);
  // The style name is the item right after the marker.
  EXPECT_EQ(filer->items()[std::size_t(own - codes.begin()) + 1].text, OdString(u"TWO"));

  // Rewinding is enough to turn the recorded output into input; the filer is the same object.
  filer->rewind();
  const OdDbMlinePtr copy = OdDbMline::createObject();
  ASSERT_EQ(copy->readDxfFields(filer), eOk);
  expectSameVertices(copy, mline);
  EXPECT_EQ(impl(copy)->m_styleId, styleId);
  // The element count comes back as the style's two elements.
  EXPECT_EQ(impl(copy)->m_elementCount, 2);

  // Releases without multilines get nothing; a style that does not open is refused.
  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009);
  mline->writeDxfFields(r12);
  // Even the common entity data is left out for this release, so the output is completely empty.
  EXPECT_TRUE(r12->items().empty());
  // A null id is the simplest style that cannot be opened. Writing raises an error, as the record
  // needs the style's name.
  impl(mline)->m_styleId = OdDbObjectId();
  filer->clear();
  try {
    mline->writeDxfFields(filer);
    ADD_FAILURE();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eMLineStyleIsInvalid);
  }
}

TEST_F(MlineEntity, DxfReadSkipsStrayGroupsAndShortLists) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  const OdDbMlinePtr fresh = OdDbMline::createObject();
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler);
  // The qualified call writes the common entity data alone, so the multiline's own groups can be
  // put together by hand below.
  fresh->OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(u"AcDbMline");
  filer->writeObjectId(340, styleId);
  // Announces two elements, while each vertex below carries a record for just one; the vertices
  // keep the one they have.
  filer->writeInt16(73, 2);
  // Before any vertex: ignored, and its double is skipped as another group.
  filer->writeInt16(74, 1);
  filer->writeDouble(41, 9.0);
  // This direction also comes before the first vertex, so it must not end up in vertex 0, whose
  // direction is (1, 0, 0) from its own group 12.
  filer->writeVector3d(12, OdGeVector3d(0, 0, 1));
  filer->writePoint3d(11, OdGePoint3d(1, 0, 0));
  filer->writeVector3d(12, OdGeVector3d(1, 0, 0));
  // Announces three parameters, holds one: the next vertex must survive.
  filer->writeInt16(74, 3);
  filer->writeDouble(41, 0.5);
  // The same shortfall for area fill: two values are announced and one follows. The next group is
  // a vertex, which the reader must hand back to its main loop and not swallow as a parameter.
  filer->writeInt16(75, 2);
  filer->writeDouble(42, 0.1);
  filer->writePoint3d(11, OdGePoint3d(2, 0, 0));
  // A complete list at the very end of the data, so the reader has to cope with the end of input
  // straight after the last parameter.
  filer->writeInt16(74, 2);
  filer->writeDouble(41, -0.5);
  filer->writeDouble(41, 0.0);
  filer->rewind();
  const OdDbMlinePtr mline = OdDbMline::createObject();
  ASSERT_EQ(mline->readDxfFields(filer), eOk);
  const OdDbMlineImpl* data = impl(mline);
  ASSERT_EQ(data->m_vertices.length(), 2u);
  EXPECT_EQ(data->m_vertices[0].position, OdGePoint3d(1, 0, 0));
  EXPECT_EQ(data->m_vertices[0].direction, OdGeVector3d(1, 0, 0));
  // The short lists keep the values that were present, without padding up to the announced three
  // and two.
  ASSERT_EQ(data->m_vertices[0].elements.length(), 1u);
  EXPECT_EQ(values(data->m_vertices[0].elements[0].elementParams), std::vector<double>{0.5});
  EXPECT_EQ(values(data->m_vertices[0].elements[0].areaFillParams), std::vector<double>{0.1});
  EXPECT_EQ(data->m_vertices[1].position, OdGePoint3d(2, 0, 0));
  ASSERT_EQ(data->m_vertices[1].elements.length(), 1u);
  EXPECT_EQ(data->m_vertices[1].elements[0].elementParams.length(), 2u);
}

TEST_F(MlineEntity, DxfWithoutStyleGetsStandardAndItsElementCount) {
  const OdDbObjectId standardId = oddbStandardMLineStyleId(drawing.database.get());
  ASSERT_FALSE(standardId.isNull());
  OdDbMlinePtr mline = OdDbMline::createObject();
  addToModelSpace(mline);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler);
  filer->setDatabase(drawing.database.get());
  // Common entity data from a throwaway multiline; the groups after it have no 340, so the reader
  // is left without a style.
  OdDbMline::createObject()->OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(u"AcDbMline");
  // Seven is deliberately wrong: once "Standard" is taken as the style, its element count of 2
  // must win over the number in the file.
  filer->writeInt16(73, 7);
  filer->writePoint3d(11, OdGePoint3d(0, 0, 0));
  filer->rewind();
  OdTestDbAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  filer->setController(controller);
  ASSERT_EQ(mline->readDxfFields(filer), eOk);
  EXPECT_EQ(impl(mline)->m_styleId, standardId);
  EXPECT_EQ(impl(mline)->m_elementCount, 2);
  // The missing style is the single error reported; the corrected element count adds none of its
  // own.
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"MLineStyle Id (0)"));
}

TEST_F(MlineEntity, AuditReportsAndFixes) {
  const OdDbObjectId styleId = addStyle(u"THREE", {0.5, 0.0, -0.5});
  OdDbMlinePtr mline = newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
  addToModelSpace(mline);
  // Two independent faults: a justification outside 0..2, and a count of 2 against the three
  // elements of the style.
  impl(mline)->m_justification = 5;
  impl(mline)->m_elementCount = 2;

  OdTestDbAuditInfo check;
  mline->audit(&check);
  ASSERT_EQ(check.m_errors.size(), 2u);
  EXPECT_EQ(check.m_errors[0].value, OdString(u"Justification (5)"));
  EXPECT_EQ(check.m_errors[0].validation, OdString(u"Not 0..2"));
  EXPECT_EQ(check.m_errors[0].defaultValue, OdString(u"Set to 0"));
  EXPECT_EQ(check.m_errors[1].value, OdString(u"The number of elements in MLineStyle (2)"));
  EXPECT_EQ(check.m_errors[1].defaultValue, OdString(u"Set to 3"));
  // Without fix mode the audit reports the new values and leaves the multiline as it was.
  EXPECT_EQ(impl(mline)->m_justification, 5);

  OdTestDbAuditInfo fix;
  fix.setFixMode(true);
  mline->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 2);
  EXPECT_EQ(impl(mline)->m_justification, 0);
  EXPECT_EQ(impl(mline)->m_elementCount, 3);
  // Rebuilt with top justification: the largest offset runs through the vertices.
  EXPECT_EQ(firstParams(mline, 0), (std::vector<double>{0.0, -0.5, -1.0}));

  // A style id of another object is replaced by "Standard" in fix mode.
  impl(mline)->m_styleId = drawing.layerZeroId;
  OdTestDbAuditInfo styleFix;
  styleFix.setFixMode(true);
  mline->audit(&styleFix);
  ASSERT_GE(styleFix.m_errors.size(), 1u);
  // The first 14 characters are the fixed text; the id that follows depends on the database and is
  // not compared.
  EXPECT_TRUE(styleFix.m_errors[0].value.leftPart(14) == OdString(u"MLineStyle Id "));
  EXPECT_EQ(styleFix.m_errors[0].defaultValue, OdString(u"Standard"));
  EXPECT_EQ(impl(mline)->m_styleId, oddbStandardMLineStyleId(drawing.database.get()));
  // The count follows the new style, from three elements down to the two of "Standard".
  EXPECT_EQ(impl(mline)->m_elementCount, 2);
}

// ---------------------------------------------------------------------------------------------
// Geometry

using MlineGeometry = MlineFixture;

TEST_F(MlineGeometry, MiterDirections) {
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  const double s = std::sqrt(0.5);
  struct Case {
    OdGeVector3d a, b, n, want;
  };
  // For a turn the result runs along the difference of the directions, on the left of the run as
  // seen from the normal. Left turn: a - b = (1, -1, 0) is flipped and scaled to (-s, s, 0). Right
  // turn: a - b = (1, 1, 0) already lies on that side and becomes (s, s, 0).
  const Case cases[] = {
      {{1, 0, 0}, {1, 0, 0}, z, {0, 1, 0}},   // straight: left perpendicular
      {{1, 0, 0}, {0, 1, 0}, z, {-s, s, 0}},  // left turn
      {{1, 0, 0}, {0, -1, 0}, z, {s, s, 0}},  // right turn
      {{1, 0, 0}, {1, 0, 0}, -z, {0, -1, 0}}, // the normal's side decides
      // A reversal: a - b is parallel to b and kept as it points against b.
      {{1, 0, 0}, {-1, 0, 0}, z, {1, 0, 0}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    expectNear(oddbMlineMiterDirection(cases[k].a, cases[k].b, cases[k].n), cases[k].want);
  }
}

TEST_F(MlineGeometry, DirectionsMitersAndParameters) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  // Two coincident vertices then a distinct one: the zero segment takes the next direction.
  OdDbMlinePtr mline =
      newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0)});
  const OdDbMlineImpl* data = impl(mline);
  // Vertex 0 has no segment length of its own and borrows the direction of the next one; vertex 2,
  // the last of an open run, repeats the direction of the segment that ends there.
  for (OdUInt32 v = 0; v < 3; ++v)
    expectNear(data->m_vertices[v].direction, OdGeVector3d(0, 1, 0));
  // Open with 90° end angles: end miters are the left perpendiculars.
  expectNear(data->m_vertices[0].miter, OdGeVector3d(-1, 0, 0));
  expectNear(data->m_vertices[2].miter, OdGeVector3d(-1, 0, 0));
  EXPECT_EQ(data->m_basePoint, OdGePoint3d(0, 0, 0));
  // The coincident vertex still gets ordinary parameters: the run is straight there, so the
  // offsets are not stretched.
  EXPECT_EQ(firstParams(mline, 1), (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(data->m_vertices[1].elements[0].elementParams.length(), 2u);

  // All coincident: (1, 0, 0) everywhere.
  mline = newMline(styleId, {OdGePoint3d(2, 2, 0), OdGePoint3d(2, 2, 0)});
  for (const OdDbMlineVertex& vertex : impl(mline)->m_vertices)
    EXPECT_EQ(vertex.direction, OdGeVector3d(1, 0, 0));

  // One vertex.
  mline = newMline(styleId, {OdGePoint3d(2, 2, 0)});
  EXPECT_EQ(impl(mline)->m_vertices[0].direction, OdGeVector3d(0, 1, 0));
  // With no segment to be perpendicular to, the miter of a lone vertex is opposite to its
  // direction.
  EXPECT_EQ(impl(mline)->m_vertices[0].miter, OdGeVector3d(0, -1, 0));

  // A right angle: the parameter grows by 1 / sin 45° and takes scale and justification.
  struct Case {
    OdUInt8 justification;
    double scale;
    std::vector<double> want;
  };
  const double r = std::sqrt(2.0);
  // The offset is shifted by the justification, multiplied by the scale and stretched by r.
  // Justification 0 with scale 2: (0.5 - 0.5) * 2 * r = 0 and (-0.5 - 0.5) * 2 * r = -2r.
  // Justification 2 shifts by the smallest offset instead: (0.5 + 0.5) * r = r, and 0 for the
  // other element.
  for (const Case& c :
       {Case{1, 1.0, {0.5 * r, -0.5 * r}}, Case{0, 2.0, {0.0, -2.0 * r}}, Case{2, 1.0, {r, 0.0}}}) {
    SCOPED_TRACE(int(c.justification));
    mline = newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)}, 0,
                     c.justification, c.scale);
    const std::vector<double> got = firstParams(mline, 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], c.want[0], 1e-12);
    EXPECT_NEAR(got[1], c.want[1], 1e-12);
  }

  // Closed square: every miter is a corner bisector pointing inwards for a ccw run.
  mline = newMline(
      styleId,
      {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(0, 4, 0)},
      OdDbMline::kClosed);
  const double s = std::sqrt(0.5);
  // The closing segment counts as the incoming one at vertex 0: it arrives along (0, -1, 0) and
  // the run leaves along (1, 0, 0), so the miter is (s, s, 0).
  expectNear(impl(mline)->m_vertices[0].miter, OdGeVector3d(s, s, 0));
  // The last vertex of a closed run points back to vertex 0 and does not repeat the previous
  // direction.
  expectNear(impl(mline)->m_vertices[3].direction, OdGeVector3d(0, -1, 0));
  expectNear(impl(mline)->m_vertices[3].miter, OdGeVector3d(s, -s, 0));
}

TEST_F(MlineGeometry, MovingAVertexUpdatesItsNeighbours) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  OdDbMlinePtr mline = newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
  // Stale parameters at both ends must be rebuilt.
  impl(mline)->m_vertices[1].elements[0].elementParams[0] = 99.0;
  // The segment now runs from (4, -4, 0) to (4, 0, 0), so both directions turn to (0, 1, 0) and
  // both miters to its left, (-1, 0, 0).
  mline->moveVertex(0, OdGePoint3d(4, -4, 3)); // projected into the plane z = 0
  const OdDbMlineImpl* data = impl(mline);
  EXPECT_EQ(data->m_vertices[0].position, OdGePoint3d(4, -4, 0));
  expectNear(data->m_vertices[0].direction, OdGeVector3d(0, 1, 0));
  expectNear(data->m_vertices[1].direction, OdGeVector3d(0, 1, 0));
  expectNear(data->m_vertices[0].miter, OdGeVector3d(-1, 0, 0));
  expectNear(data->m_vertices[1].miter, OdGeVector3d(-1, 0, 0));
  EXPECT_EQ(firstParams(mline, 0), (std::vector<double>{0.5, -0.5}));
  // The 99.0 planted above is gone, so the neighbour's parameters were rebuilt along with its
  // miter.
  EXPECT_EQ(firstParams(mline, 1), (std::vector<double>{0.5, -0.5}));

  // A move in the middle gives the same result as a full recomputation.
  mline = newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(8, 0, 0),
                             OdGePoint3d(12, 0, 0)});
  // Moving vertex 2 changes the segments on both sides of it, so the directions and miters of
  // vertices 1 and 3 change too. Comparing all four vertices with a fresh multiline catches a
  // neighbour that was forgotten as well as one that was altered by mistake.
  mline->moveVertex(2, OdGePoint3d(8, 3, 0));
  const OdDbMlinePtr full = newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0),
                                               OdGePoint3d(8, 3, 0), OdGePoint3d(12, 0, 0)});
  for (OdUInt32 v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    expectNear(impl(mline)->m_vertices[v].direction, impl(full)->m_vertices[v].direction);
    expectNear(impl(mline)->m_vertices[v].miter, impl(full)->m_vertices[v].miter);
    const std::vector<double> a = firstParams(mline, v);
    const std::vector<double> b = firstParams(full, v);
    EXPECT_NEAR(a[0], b[0], 1e-12);
    EXPECT_NEAR(a[1], b[1], 1e-12);
  }
}

TEST_F(MlineGeometry, TransformsKeepShapeAndMirrorNegatesScale) {
  const OdDbObjectId styleId = addStyle(u"TWO", {0.5, -0.5});
  const OdDbMlinePtr mline =
      newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)});
  // A second, identical multiline serves as the reference for the refused transform below.
  const OdDbMlinePtr before =
      newMline(styleId, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)});

  OdGeMatrix3d stretch;
  // Stretches x alone, which would change the distances between element lines differently for
  // different segment directions.
  stretch(0, 0) = 2.0;
  EXPECT_EQ(mline->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);
  // The refusal must come before anything is changed.
  expectSameVertices(mline, before);
  OdDbEntityPtr copy;
  // The copying call refuses the same matrix with its own error code.
  EXPECT_EQ(mline->getTransformedCopy(stretch, copy), eExplodeBeforeTransform);

  // Scaling by 2 about the origin doubles positions and parameters.
  ASSERT_EQ(mline->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(impl(mline)->m_scale, 2.0);
  EXPECT_EQ(impl(mline)->m_vertices[2].position, OdGePoint3d(8, 8, 0));
  // The parameter is now offset 0.5 times scale 2.
  EXPECT_NEAR(firstParams(mline, 0)[0], 1.0, 1e-12);

  // A mirror about the x axis: negative scale and parameters, element lines still in place.
  OdGeMatrix3d mirror;
  mirror(1, 1) = -1.0;
  ASSERT_EQ(mline->transformBy(mirror), eOk);
  EXPECT_EQ(impl(mline)->m_scale, -2.0);
  const OdDbMlineVertex& start = impl(mline)->m_vertices[0];
  // Offset 0.5 times scale -2 gives -1; the sign carries the mirroring, since the style's offsets
  // stay as they are.
  EXPECT_NEAR(start.elements[0].elementParams[0], -1.0, 1e-12);
  // The close after the transform puts the miter back on the left; the first element, at +1 in
  // y before, lies at -1.
  impl(mline)->recomputeGeometry();
  expectNear(start.miter, OdGeVector3d(0, 1, 0));
  expectNear(start.position + start.miter * start.elements[0].elementParams[0],
             OdGePoint3d(0, -1, 0));
}

// ---------------------------------------------------------------------------------------------
// Drawing

using MlineDrawing = MlineFixture;

// The distance from the point to the segment.
double distanceToSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b) {
  const OdGeVector3d ab = b - a;
  // The projection parameter is clamped to 0..1, so a point beyond an end is measured to that end.
  // The two ends must differ, as the squared length is the divisor.
  const double t = std::clamp((p - a).dotProduct(ab) / ab.dotProduct(ab), 0.0, 1.0);
  return (p - (a + ab * t)).length();
}

TEST_F(MlineDrawing, ElementLinesFillCapsAndExplode) {
  using Style = OdDbMlineStyleBase;
  const OdDbObjectId plain = addStyle(u"PLAIN", {0.5, -0.5});
  const OdDbMlinePtr mline =
      newMline(plain, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)});
  {
    OdTestGiRecorder recorder;
    recorder.draw(mline);
    // Two element runs through all vertices, nothing else.
    ASSERT_EQ(recorder.polylines().size(), 2u);
    // At the corner the miter is (-s, s, 0) and the parameter 0.5 * sqrt(2), which moves (10, 0)
    // to (9.5, 0.5). At the end the miter is (-1, 0, 0) and the parameter 0.5, which gives (9.5,
    // 10).
    EXPECT_EQ(recorder.polylines()[0],
              (std::vector<OdGePoint3d>{OdGePoint3d(0, 0.5, 0), OdGePoint3d(9.5, 0.5, 0),
                                        OdGePoint3d(9.5, 10, 0)}));
    EXPECT_TRUE(recorder.polygons().empty());
    EXPECT_TRUE(recorder.arcs().empty());
  }

  // Fill, joints, square start cap and round end cap.
  const OdDbObjectId full =
      addStyle(u"FULL", {0.5, -0.5},
               Style::kFillOn | Style::kShowMiters | Style::kStartSquareCap | Style::kEndRoundCap);
  const OdDbMlinePtr capped =
      newMline(full, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)});
  {
    OdTestGiRecorder recorder;
    recorder.draw(capped);
    // One fill polygon for each of the two segments.
    EXPECT_EQ(recorder.polygons().size(), 2u);
    // The end's filled sector and its outline arc.
    ASSERT_EQ(recorder.arcs().size(), 2u);
    // The outermost lines are 1.0 apart, so the round cap that joins them has a radius of 0.5 and
    // is centred on the last vertex.
    EXPECT_NEAR(recorder.arcs()[1].radius, 0.5, 1e-12);
    expectNear(recorder.arcs()[1].center, OdGePoint3d(10, 10, 0));
    // Runs: start cap, the joint and two elements.
    EXPECT_EQ(recorder.polylines().size(), 4u);
  }
  {
    // Explode: no fill, two-point pieces.
    OdTestGiRecorder recorder;
    recorder.m_regenType = kOdGiRegenForExplode;
    recorder.draw(capped);
    EXPECT_TRUE(recorder.polygons().empty());
    for (const std::vector<OdGePoint3d>& line : recorder.polylines())
      EXPECT_EQ(line.size(), 2u);
    // Two elements over two segments make four pieces; the start cap and the joint add one each.
    EXPECT_EQ(recorder.polylines().size(), 6u);
    // The filled sector goes with the fill, which leaves the outline arc.
    EXPECT_EQ(recorder.arcs().size(), 1u);
  }
  {
    // Bit 15 in explode mode drops caps and joints.
    impl(capped)->m_flags = OdInt16(0x8000);
    OdTestGiRecorder recorder;
    recorder.m_regenType = kOdGiRegenForExplode;
    recorder.draw(capped);
    // The four element pieces remain; the cap, the joint and the arc are gone.
    EXPECT_EQ(recorder.polylines().size(), 4u);
    EXPECT_TRUE(recorder.arcs().empty());
  }
}

TEST_F(MlineDrawing, DashesSplitsAndMissingRecords) {
  using Style = OdDbMlineStyleBase;
  const OdDbObjectId plain = addStyle(u"PLAIN", {0.5, -0.5});
  const OdDbMlinePtr mline = newMline(plain, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)});
  OdArray<double>& dashes = impl(mline)->m_vertices[0].elements[0].elementParams;
  // Starts from an empty list, dropping the computed parameters. The first new value, 0.5, is the
  // offset along the miter; the rest are distances along the segment at which the line starts,
  // stops and starts again.
  dashes = OdArray<double>();
  for (const double c : {0.5, 0.2, 0.5, 0.8})
    dashes.append(c);
  {
    OdTestGiRecorder recorder;
    recorder.draw(mline);
    // Dash 0.2–0.5, then from 0.8 on to the end; the second element whole.
    std::vector<std::vector<OdGePoint3d>> first;
    // Picks out the first element's lines by height: it runs at y = 0.5 and the second at y =
    // -0.5.
    for (const auto& line : recorder.polylines())
      if (std::fabs(line.front().y - 0.5) < 1e-12)
        first.push_back(line);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0],
              (std::vector<OdGePoint3d>{OdGePoint3d(0.2, 0.5, 0), OdGePoint3d(0.5, 0.5, 0)}));
    EXPECT_EQ(first[1],
              (std::vector<OdGePoint3d>{OdGePoint3d(0.8, 0.5, 0), OdGePoint3d(10, 0.5, 0)}));
    // No end point may fall inside the gap between 0.5 and 0.8; the small margin lets the dash
    // ends themselves pass.
    for (const auto& line : first)
      for (const OdGePoint3d& point : line)
        EXPECT_FALSE(point.x > 0.5 + 1e-12 && point.x < 0.8 - 1e-12);
  }

  // Different first and last colours split joints and round caps.
  const OdDbObjectId split =
      addStyle(u"SPLIT", {0.5, -0.5}, Style::kShowMiters | Style::kStartRoundCap, {1, 3});
  const OdDbMlinePtr twoColours =
      newMline(split, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)});
  {
    OdTestGiRecorder recorder;
    recorder.draw(twoColours);
    // The start cap is a half circle in two arcs, one for each colour.
    EXPECT_EQ(recorder.arcs().size(), 2u);
    // Two element runs and the joint in two halves meeting at the vertex.
    ASSERT_EQ(recorder.polylines().size(), 4u);
    // The joint halves are recorded ahead of the element runs, and both are drawn from the outside
    // towards the vertex.
    EXPECT_EQ(recorder.polylines()[0].back(), OdGePoint3d(10, 0, 0));
    EXPECT_EQ(recorder.polylines()[1].back(), OdGePoint3d(10, 0, 0));
    double sweeps = 0.0;
    for (const OdTestGiArc& arc : recorder.arcs())
      sweeps += arc.sweep;
    // Together the two arcs must cover exactly the half circle, with no gap or overlap in the
    // total.
    EXPECT_NEAR(sweeps, kPi, 1e-12);
  }

  // Vertices without element records draw no fill, joints or caps there, and do not fail.
  const OdDbObjectId filled =
      addStyle(u"FILLED", {0.5, -0.5}, Style::kFillOn | Style::kShowMiters | Style::kEndRoundCap);
  const OdDbMlinePtr bare =
      newMline(filled, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)});
  // The records are removed after newMline has computed them; calling recomputeGeometry afterwards
  // would defeat the set-up.
  for (OdDbMlineVertex& vertex : impl(bare)->m_vertices)
    vertex.elements.clear();
  {
    OdTestGiRecorder recorder;
    recorder.draw(bare);
    EXPECT_TRUE(recorder.polygons().empty());
    // Element lines depend on the records too, so not even those are drawn.
    EXPECT_TRUE(recorder.polylines().empty());
    EXPECT_TRUE(recorder.arcs().empty());
  }
  // A single filled vertex draws no fill.
  const OdDbMlinePtr single = newMline(filled, {OdGePoint3d(3, 3, 0)});
  {
    OdTestGiRecorder recorder;
    recorder.draw(single);
    // Fill spans the area between two vertices, so a lone vertex has nothing to fill even though
    // the style asks for it.
    EXPECT_TRUE(recorder.polygons().empty());
  }
}

TEST_F(MlineDrawing, ExplodeMakesTwoPointLines) {
  const OdDbObjectId plain = addStyle(u"PLAIN", {0.5, -0.5}, OdDbMlineStyleBase::kFillOn);
  const OdDbMlinePtr mline =
      newMline(plain, {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)});
  addToModelSpace(mline);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(mline->explode(pieces), eOk);
  // Two elements over two segments; the style's fill adds no piece of its own.
  EXPECT_EQ(pieces.length(), 4u);
  for (const OdRxObjectPtr& piece : pieces) {
    const OdDbEntityPtr entity = OdDbEntity::cast(piece.get());
    ASSERT_FALSE(entity.isNull());
    OdGeExtents3d extents;
    ASSERT_EQ(entity->getGeomExtents(extents), eOk);
    // Every piece lies on one of the element lines.
    const bool onLine = distanceToSegment(extents.minPoint(), OdGePoint3d(0, 0.5, 0),
                                          OdGePoint3d(9.5, 0.5, 0)) < 1e-9 ||
                        distanceToSegment(extents.minPoint(), OdGePoint3d(9.5, 0.5, 0),
                                          OdGePoint3d(9.5, 10, 0)) < 1e-9 ||
                        distanceToSegment(extents.minPoint(), OdGePoint3d(0, -0.5, 0),
                                          OdGePoint3d(10.5, -0.5, 0)) < 1e-9 ||
                        distanceToSegment(extents.minPoint(), OdGePoint3d(10.5, -0.5, 0),
                                          OdGePoint3d(10.5, 10, 0)) < 1e-9;
    EXPECT_TRUE(onLine);
  }
}

} // namespace
