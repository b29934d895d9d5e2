// Dimensions: the common data, DWG and DXF filing of every kind, the R12 form, the block they
// draw and explode, and the transformation of the linear and radial kinds.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Builds the object through the pseudoConstructor of the class and wraps the raw pointer again as
// the concrete type. The temporary returned by the call dies at the end of the statement, so the
// new smart pointer has to hold its own reference by then.
template <class T>
OdSmartPtr<T> make() {
  return OdSmartPtr<T>(T::pseudoConstructor().get());
}

// Reaches the fields the tests set or read directly, such as m_dwgFlag64 and the two arrow flips.
// The result belongs to the dimension, so the dimension must outlive its use.
OdDbDimensionImpl* implOf(OdDbDimension* dimension) {
  return OdDbDimensionImpl::getImpl(dimension);
}

// Shared fixture: one drawing per test, a block for dimensions to refer to, and round trips that
// file a dimension out and read it into a new object. ArcLengthDimension and JoggedRadiusDimension
// inherit all of it.
class DimensionTest : public ::testing::Test {
protected:
  DimensionTest() { drawing.addTextStyleTable(); }

  // Declared before the drawing, so it is constructed first and destroyed last, and the drawing
  // lives wholly inside it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // A block "*D..." in the drawing holding a line from (0,0) to (2,0) and a point.
  OdDbObjectId addBlock() {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(u"*D"));
    // The record goes into the block table before entities are appended, and the id obtained here
    // is what callers hand to setDimBlockId.
    const OdDbObjectId id = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
    // The start point is left at its default, the origin, so only the end point is set.
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(2, 0, 0));
    block->appendEntity(line.get());
    // The point is here to be left out: exploding a dimension on this block must give one piece,
    // not two.
    const OdDbPointPtr point = OdDbPoint::createObject();
    block->appendEntity(point.get());
    return id;
  }

  // A DWG write and read of the dimension through a test filer of the type and release.
  template <class T>
  OdSmartPtr<T> dwgCopy(T* source, OdDb::DwgVersion version,
                        OdDb::FilerType type = OdDb::kFileFiler) {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database.get());
    // The values written here stay in the filer, and after the rewind the same filer serves as the
    // source for the read. Release and filer type are therefore the same on both sides.
    source->writeDwgFields(filer);
    filer->rewind();
    // The copy is created from the runtime class of the source, not from T. A caller may pass a
    // plain OdDbDimension pointer and still get back the concrete kind, which
    // EveryKindKeepsItsPointsThroughDwgAndDxf relies on.
    OdSmartPtr<T> copy = T::cast(source->getRxClass()->createInstance().get());
    EXPECT_EQ(copy->readDwgFields(filer), eOk);
    // The read must consume exactly what was written. DWG values carry no tags, so one field too
    // few or too many would shift the fields after it, and this catches it even when the compared
    // values happen to match.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    return copy;
  }

  template <class T>
  OdSmartPtr<T> dxfCopy(T* source, OdDb::DwgVersion version,
                        OdDb::FilerType type = OdDb::kFileFiler) {
    // Same round trip over tagged groups. There is no check of the read position here: success is
    // judged by the status and by what the caller compares.
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type, version, drawing.database.get());
    source->writeDxfFields(filer.get());
    filer->rewind();
    OdSmartPtr<T> copy = T::cast(source->getRxClass()->createInstance().get());
    EXPECT_EQ(copy->readDxfFields(filer.get()), eOk);
    return copy;
  }
};

TEST_F(DimensionTest, NewDimensionDefaultsAndTextPositionInItsPlane) {
  const OdDbAlignedDimensionPtr dimension = make<OdDbAlignedDimension>();
  // -1.0 is the value of a dimension whose measurement was never set.
  // DwgRecordByReleaseAndFilerType expects it again where the release does not carry the
  // measurement.
  EXPECT_EQ(dimension->measurement(), -1.0);
  EXPECT_EQ(dimension->textAttachment(), 5);
  EXPECT_EQ(dimension->textLineSpacingStyle(), 1);
  EXPECT_EQ(dimension->textLineSpacingFactor(), 1.0);
  EXPECT_EQ(dimension->normal(), OdGeVector3d::kZAxis);
  EXPECT_TRUE(dimension->dimBlockOwn());
  EXPECT_TRUE(dimension->isUsingDefaultTextPosition());
  EXPECT_TRUE(dimension->blockTransform().isEqualTo(OdGeMatrix3d::kIdentity));

  // The squares 0.09 + 0.16 + 0.75 already add up to 1, so normal() only removes rounding. With
  // the point (1, 2, 3) the elevation comes to 0.3 + 0.8 + 2.598, about 3.698.
  const OdGeVector3d normal = OdGeVector3d(0.3, 0.4, std::sqrt(1 - 0.25)).normal();
  // The normal is set before the text position, because the position is converted into the plane
  // of the normal in force at that moment.
  dimension->setNormal(normal);
  dimension->setTextPosition(OdGePoint3d(1, 2, 3));
  EXPECT_TRUE(dimension->textPosition().isEqualTo(OdGePoint3d(1, 2, 3)));
  // Stored in the plane: its z is the elevation along the normal.
  EXPECT_NEAR(dimension->elevation(), OdGePoint3d(1, 2, 3).asVector().dotProduct(normal), 1e-12);
}

TEST_F(DimensionTest, DwgRecordByReleaseAndFilerType) {
  // The fields checked by release get values other than their defaults, for example attachment 2
  // against 5 and measurement 4.0 against -1.0. A field that does not travel therefore shows up in
  // the copy as its default.
  const OdDbRotatedDimensionPtr source = make<OdDbRotatedDimension>();
  source->setFirstExtensionOrigin(OdGePoint3d(1, 2, 0));
  source->setSecondExtensionOrigin(OdGePoint3d(5, 2, 0));
  source->setDimensionLineLocation(OdGePoint3d(3, 4, 0));
  source->setRotationAngle(0.25);
  source->setObliqueAngle(1.0);
  source->setDimensionText(OdString(u"<> mm"));
  source->setMeasurement(4.0);
  source->setTextAttachment(2);
  // Makes isUsingDefaultTextPosition() false, which a new dimension reports as true, so the copy
  // proves that this state was filed.
  source->useSetTextPosition();
  OdDbDimensionImpl* impl = implOf(source.get());
  impl->m_firstArrowFlipped = true;
  impl->m_secondArrowFlipped = true;
  impl->m_dimVersion = 3;
  impl->m_group54Value = 0.5;

  // One release and filer type, with what is expected to survive. Fields without a column here,
  // such as the points, the angles and the text, must survive in each row.
  struct Row {
    OdDb::DwgVersion version;
    OdDb::FilerType type;
    bool flips;     // the flip bits travel
    bool version29; // the dimension version travels
    bool measured;  // attachment, spacing and measurement travel
    bool own;
  };
  // Read downwards, the rows add fields by release: AC1018 has the measured group, AC1021 the
  // flips and AC1024 the dimension version. The last row repeats AC1024 with a deep clone filer,
  // where the copy must not claim the block as its own although the source does.
  const Row rows[] = {
      {OdDb::kAC1014, OdDb::kFileFiler, false, false, false, true},
      {OdDb::kAC1018, OdDb::kFileFiler, false, false, true, true},
      {OdDb::kAC1021, OdDb::kFileFiler, true, false, true, true},
      {OdDb::kAC1024, OdDb::kFileFiler, true, true, true, true},
      {OdDb::kAC1024, OdDb::kDeepCloneFiler, true, true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.version) << " filer " << int(row.type));
    const OdDbRotatedDimensionPtr copy = dwgCopy(source.get(), row.version, row.type);
    const OdDbDimensionImpl* read = implOf(copy.get());
    EXPECT_TRUE(copy->firstExtensionOrigin().isEqualTo(OdGePoint3d(1, 2, 0)));
    EXPECT_TRUE(copy->secondExtensionOrigin().isEqualTo(OdGePoint3d(5, 2, 0)));
    EXPECT_TRUE(copy->dimensionLineLocation().isEqualTo(OdGePoint3d(3, 4, 0)));
    EXPECT_EQ(copy->rotationAngle(), 0.25);
    EXPECT_EQ(copy->obliqueAngle(), 1.0);
    EXPECT_EQ(copy->dimensionText(), OdString(u"<> mm"));
    EXPECT_FALSE(copy->isUsingDefaultTextPosition());
    EXPECT_EQ(read->m_group54Value, 0.5);
    EXPECT_EQ(read->m_firstArrowFlipped, row.flips);
    EXPECT_EQ(read->m_secondArrowFlipped, row.flips);
    // The source holds 3, and a release that lacks the field leaves the copy at 0.
    EXPECT_EQ(read->m_dimVersion, row.version29 ? 3 : 0);
    EXPECT_EQ(copy->measurement(), row.measured ? 4.0 : -1.0);
    EXPECT_EQ(copy->textAttachment(), row.measured ? 2 : 5);
    EXPECT_EQ(copy->dimBlockOwn(), row.own);
  }
}

TEST_F(DimensionTest, DwgFlagsByteAndInvertedSecondFlip) {
  // No arrow is flipped in this source, so a flip found in the copy can come only from the bit
  // changed in the filer below.
  const OdDbAlignedDimensionPtr source = make<OdDbAlignedDimension>();
  implOf(source.get())->m_dwgFlag64 = true;
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database.get());
  source->writeDwgFields(filer);
  // The flags byte follows the normal, the text position and the elevation.
  const auto& values = filer->values();
  // The first Point2d in the record is the text position. One step on is the elevation and two
  // steps on the flags byte, so a 2D point filed any earlier would break this search.
  auto flags = std::find_if(values.begin(), values.end(), [](const OdTestFilerValue& value) {
    return value.kind == OdTestFilerValueKind::Point2d;
  });
  ASSERT_LT(flags + 2, values.end());
  flags += 2;
  ASSERT_EQ(flags->kind, OdTestFilerValueKind::UInt8);
  // The sum is 75. The 64 comes from m_dwgFlag64 set above, and the other three bits are present
  // on an otherwise new dimension.
  EXPECT_EQ(flags->integer, 1 | 2 | 8 | 64);
  // The three flip bits: the first written 0; set, it inverts the third.
  std::vector<std::size_t> bools;
  for (std::size_t index = 0; index < values.size(); ++index)
    if (values[index].kind == OdTestFilerValueKind::Bool)
      bools.push_back(index);
  ASSERT_GE(bools.size(), 3u);
  // The flip bits are the last three Bool values of the record, so counting back from the end
  // finds them whatever other Bool values come before.
  const std::size_t first = bools[bools.size() - 3];
  EXPECT_EQ(values[first].integer, 0);
  // The recorded value is changed in place, since the filer hands out its values as const. The
  // third bit was written as 0 for an unflipped arrow, so with the first bit at 1 the reader must
  // return the opposite, true.
  const_cast<OdTestFilerValue&>(values[first]).integer = 1;
  filer->rewind();
  const OdDbAlignedDimensionPtr copy = make<OdDbAlignedDimension>();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_TRUE(implOf(copy.get())->m_secondArrowFlipped);
  EXPECT_TRUE(implOf(copy.get())->m_dwgFlag64);
}

TEST_F(DimensionTest, EveryKindKeepsItsPointsThroughDwgAndDxf) {
  const OdGeVector3d down(0, 0, -1);
  // Sends one source through both formats in two releases and runs the same comparison on each
  // result. The copies arrive as the base class, so each comparison first casts to its concrete
  // kind and stops if the cast gives null.
  const auto check = [&](OdDbDimension* source, const auto& compare) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1024}) {
      SCOPED_TRACE(int(version));
      const OdDbDimensionPtr viaDwg = dwgCopy(source, version);
      compare(viaDwg.get());
      const OdDbDimensionPtr viaDxf = dxfCopy(source, version);
      compare(viaDxf.get());
    }
  };
  {
    // With both points equal the radius is 0 and there is no direction from centre to curve point.
    // The filing must still keep both points and the sign of the leader extent.
    SCOPED_TRACE("radial, curve point on the centre");
    const OdDbRadialDimensionPtr radial = make<OdDbRadialDimension>();
    radial->setCentre(OdGePoint3d(1, 1, 0));
    radial->setCurvePoint(OdGePoint3d(1, 1, 0));
    radial->setLeaderExtent(-2.5);
    check(radial.get(), [](OdDbDimension* read) {
      const OdDbRadialDimensionPtr copy = OdDbRadialDimension::cast(read);
      ASSERT_FALSE(copy.isNull());
      EXPECT_TRUE(copy->centre().isEqualTo(OdGePoint3d(1, 1, 0)));
      EXPECT_TRUE(copy->curvePoint().isEqualTo(OdGePoint3d(1, 1, 0)));
      EXPECT_EQ(copy->leaderExtent(), -2.5);
    });
  }
  {
    SCOPED_TRACE("diametric");
    const OdDbDiametricDimensionPtr diametric = make<OdDbDiametricDimension>();
    diametric->setCurvePoint(OdGePoint3d(4, 0, 0));
    diametric->setOppositeCurvePoint(OdGePoint3d(-4, 0, 0));
    diametric->setLeaderExtent(1.5);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    diametric->writeDwgFields(filer);
    // The curve point before the opposite point.
    std::vector<double> xs;
    for (const OdTestFilerValue& value : filer->values())
      if (value.kind == OdTestFilerValueKind::Point3d)
        xs.push_back(value.reals[0]);
    // The comparison is on the whole list, so besides the order it requires that the record holds
    // exactly two Point3d values, the common part contributing none.
    EXPECT_EQ(xs, (std::vector<double>{4, -4}));
    check(diametric.get(), [](OdDbDimension* read) {
      const OdDbDiametricDimensionPtr copy = OdDbDiametricDimension::cast(read);
      ASSERT_FALSE(copy.isNull());
      EXPECT_TRUE(copy->curvePoint().isEqualTo(OdGePoint3d(4, 0, 0)));
      EXPECT_TRUE(copy->oppositeCurvePoint().isEqualTo(OdGePoint3d(-4, 0, 0)));
      EXPECT_EQ(copy->leaderExtent(), 1.5);
    });
  }
  {
    SCOPED_TRACE("two-line angular under (0, 0, -1)");
    const OdDb2LineAngularDimensionPtr angular = make<OdDb2LineAngularDimension>();
    angular->setNormal(down);
    // All points of this case have z = -3, which is height 3 along (0, 0, -1). A point filed as
    // plane coordinates plus the elevation can thus come back exactly, while a mix-up of sign
    // would return z = 3.
    angular->setTextPosition(OdGePoint3d(0, 0, -3)); // elevation 3 in the plane
    angular->setFirstLineStart(OdGePoint3d(0, 0, -3));
    angular->setFirstLineEnd(OdGePoint3d(1, 0, -3));
    angular->setSecondLineStart(OdGePoint3d(0, 0, -3));
    angular->setSecondLineEnd(OdGePoint3d(0, 1, -3));
    angular->setArcLocation(OdGePoint3d(1, 2, -3));
    check(angular.get(), [&](OdDbDimension* read) {
      const OdDb2LineAngularDimensionPtr copy = OdDb2LineAngularDimension::cast(read);
      ASSERT_FALSE(copy.isNull());
      EXPECT_EQ(copy->normal(), down);
      EXPECT_TRUE(copy->arcLocation().isEqualTo(OdGePoint3d(1, 2, -3)));
      EXPECT_TRUE(copy->firstLineEnd().isEqualTo(OdGePoint3d(1, 0, -3)));
      EXPECT_TRUE(copy->secondLineEnd().isEqualTo(OdGePoint3d(0, 1, -3)));
    });
  }
  {
    SCOPED_TRACE("three-point angular");
    const OdDb3PointAngularDimensionPtr angular = make<OdDb3PointAngularDimension>();
    angular->setFirstExtensionOrigin(OdGePoint3d(1, 0, 0));
    angular->setSecondExtensionOrigin(OdGePoint3d(0, 1, 0));
    angular->setAngleVertex(OdGePoint3d(0, 0, 0));
    angular->setArcLocation(OdGePoint3d(2, 2, 0));
    check(angular.get(), [](OdDbDimension* read) {
      const OdDb3PointAngularDimensionPtr copy = OdDb3PointAngularDimension::cast(read);
      ASSERT_FALSE(copy.isNull());
      EXPECT_TRUE(copy->secondExtensionOrigin().isEqualTo(OdGePoint3d(0, 1, 0)));
      EXPECT_TRUE(copy->arcLocation().isEqualTo(OdGePoint3d(2, 2, 0)));
    });
  }
  {
    SCOPED_TRACE("ordinate");
    const OdDbOrdinateDimensionPtr ordinate = make<OdDbOrdinateDimension>();
    ordinate->setOrdinateOrigin(OdGePoint3d(0, 0, 0));
    ordinate->setFeatureLocation(OdGePoint3d(3, 4, 0));
    ordinate->setLeaderEnd(OdGePoint3d(3, 8, 0));
    // The axis choice is filed along with the points, so the copy must report it without being
    // told.
    ordinate->setMeasureXAxis();
    check(ordinate.get(), [](OdDbDimension* read) {
      const OdDbOrdinateDimensionPtr copy = OdDbOrdinateDimension::cast(read);
      ASSERT_FALSE(copy.isNull());
      EXPECT_TRUE(copy->measuresXAxis());
      EXPECT_TRUE(copy->featureLocation().isEqualTo(OdGePoint3d(3, 4, 0)));
      EXPECT_TRUE(copy->leaderEnd().isEqualTo(OdGePoint3d(3, 8, 0)));
    });
  }
}

TEST_F(DimensionTest, OrdinateXByteThreeReadsAsXAndWritesOne) {
  const OdDbOrdinateDimensionPtr source = make<OdDbOrdinateDimension>();
  source->setMeasureXAxis();
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  source->writeDwgFields(filer);
  // Searching from the back gives the last UInt8 of the record, which is the axis byte because the
  // ordinate's own fields follow the common ones. The cast allows it to be changed inside the
  // filer.
  auto& last = const_cast<OdTestFilerValue&>(*std::find_if(
      filer->values().rbegin(), filer->values().rend(),
      [](const OdTestFilerValue& value) { return value.kind == OdTestFilerValueKind::UInt8; }));
  EXPECT_EQ(last.integer, 1);
  // A byte of 3 has its lowest bit set and is also not zero. The test fixes that 3 reads as the X
  // axis, but not which of the two tests the reader applies.
  last.integer = 3;
  filer->rewind();
  const OdDbOrdinateDimensionPtr copy = make<OdDbOrdinateDimension>();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_TRUE(copy->measuresXAxis());
}

// Builds an "AcDbDimension" section of the groups after the marker and reads it.
OdDbAlignedDimensionPtr readSection(OdDbDatabase* database,
                                    const std::function<void(OdDbDxfFiler*)>& groups) {
  // Only the common sections are supplied and no section of the aligned kind itself, so the read
  // must return eOk with the aligned fields left at their defaults.
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, database);
  // The entity marker comes first because the entity level reads its section before the dimension
  // level looks for its own.
  filer->writeSubclassMarker(OdString(u"AcDbEntity"));
  filer->writeSubclassMarker(OdString(u"AcDbDimension"));
  groups(filer.get());
  filer->rewind();
  OdDbAlignedDimensionPtr dimension = make<OdDbAlignedDimension>();
  EXPECT_EQ(dimension->readDxfFields(filer.get()), eOk);
  return dimension;
}

TEST_F(DimensionTest, DxfSecondFlipIsTheXorOfSeventyThreeAndSeventyFive) {
  struct Row {
    int g73; // -1: absent
    int g75;
    bool flipped;
  };
  // An absent 73 counts as 0. So absent with 1 gives true, 1 with 1 cancels to false, 1 with 0
  // gives true, and 0 with 0 gives false.
  const Row rows[] = {{-1, 1, true}, {1, 1, false}, {1, 0, true}, {0, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.g73 << " " << row.g75);
    const OdDbAlignedDimensionPtr dimension =
        readSection(drawing.database.get(), [&](OdDbDxfFiler* filer) {
          if (row.g73 >= 0)
            filer->writeInt16(73, OdInt16(row.g73));
          filer->writeInt16(75, OdInt16(row.g75));
        });
    EXPECT_EQ(implOf(dimension.get())->m_secondArrowFlipped, row.flipped);
  }
}

TEST_F(DimensionTest, DxfInsertionPointUsesTheFinalNormal) {
  const OdGeVector3d normal(0, 1, 0);
  OdGePoint3d world(1, 2, 3);
  const OdDbAlignedDimensionPtr dimension =
      readSection(drawing.database.get(), [&](OdDbDxfFiler* filer) {
        // The point is written before the normal on purpose: when group 12 arrives the reader
        // still has the default normal, so it has to keep the world point and convert it after the
        // last group.
        filer->writePoint3d(12, world);
        filer->writeVector3d(210, normal);
      });
  // Under the normal (0, 1, 0) the coordinate 2 is the height off the plane, so the stored pair is
  // made from 1 and 3. Converting early with the default normal would store 1 and 2 instead.
  OdGePoint3d inPlane = world;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(normal));
  const OdGePoint2d stored = implOf(dimension.get())->m_cloneInsertionPoint;
  EXPECT_NEAR(stored.x, inPlane.x, 1e-12);
  EXPECT_NEAR(stored.y, inPlane.y, 1e-12);
}

TEST_F(DimensionTest, DxfUserTextAndDefaultsByFilerType) {
  const OdDbAlignedDimensionPtr dimension = make<OdDbAlignedDimension>();
  // Writes the same untouched dimension through a filer of the given type and returns the group
  // codes in the order written.
  const auto codes = [&](OdDb::FilerType type) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(type, OdDb::kAC1024, drawing.database.get());
    dimension->writeDxfFields(filer.get());
    return filer->groupCodes();
  };
  const auto has = [](const std::vector<int>& list, int code) {
    return std::find(list.begin(), list.end(), code) != list.end();
  };
  const std::vector<int> file = codes(OdDb::kFileFiler);
  const std::vector<int> bag = codes(OdDb::kBagFiler);
  // These groups hold default values here, so a file leaves them out. A bag list carries them
  // regardless, as the next loop checks.
  for (const int code : {1, 72, 41, 12})
    EXPECT_FALSE(has(file, code)) << code;
  for (const int code : {1, 72, 41, 12, 52, 53, 54, 51, 210, 15, 16, 40, 50})
    EXPECT_TRUE(has(bag, code)) << code;
  // Angles and the normal: bag order 52 53 54 51 210.
  const auto at = [&](int code) { return std::find(bag.begin(), bag.end(), code) - bag.begin(); };
  EXPECT_LT(at(52), at(53));
  EXPECT_LT(at(54), at(51));
  EXPECT_LT(at(51), at(210));
  // A bag list reads back.
  const OdDbAlignedDimensionPtr copy = dxfCopy(dimension.get(), OdDb::kAC1024, OdDb::kBagFiler);
  EXPECT_TRUE(copy->dimensionText().isEmpty());
}

TEST_F(DimensionTest, R12ElevationAndDeferredBlockBinding) {
  const OdDbObjectId blockId = addBlock();
  // The name is taken from the record rather than assumed to be "*D", so the lookup by name does
  // not depend on how the table treated the name when the record was added.
  const OdString blockName =
      OdDbSymbolTableRecord::cast(blockId.openObjectOrThrow().get())->getName();
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database.get());
  filer->writeString(2, blockName);
  // Coordinates come as separate groups, x in 10 and y in 20, and none of the three points has a z
  // group. The height can come only from group 38.
  filer->writeDouble(10, 1.0);
  filer->writeDouble(20, 2.0);
  filer->writeDouble(11, 3.0);
  filer->writeDouble(21, 4.0);
  filer->writeDouble(13, 5.0);
  filer->writeDouble(23, 6.0);
  filer->writeDouble(38, 5.0);
  // 33 is 32 + 1. The same number must come out again when the dimension is written in the R12
  // form at the end of the test.
  filer->writeInt16(70, 33);
  // Both angles are supplied, with different values, to show which one the aligned kind takes: 0.5
  // from group 52 must arrive and 1.0 from group 50 must be ignored.
  filer->writeAngle(50, 1.0);
  filer->writeAngle(52, 0.5);
  filer->rewind();
  const OdDbAlignedDimensionPtr dimension = make<OdDbAlignedDimension>();
  drawing.database->addObject(dimension.get(), drawing.modelSpaceId);
  ASSERT_EQ(dimension->readDxfFieldsR12(filer.get()), eOk);
  // No DXF loader: the block is bound at once.
  EXPECT_EQ(dimension->dimBlockId(), blockId);
  // Group 38 lifts the dimension line point and the text to 5.0, but the first extension origin
  // stays at z = 0. The elevation must not be applied to all points alike.
  EXPECT_EQ(dimension->dimensionLineLocation().z, 5.0);
  EXPECT_EQ(dimension->elevation(), 5.0);
  EXPECT_EQ(dimension->firstExtensionOrigin().z, 0.0);
  // Aligned keeps 52 and drops 50.
  EXPECT_EQ(dimension->obliqueAngle(), 0.5);
  EXPECT_EQ(implOf(dimension.get())->m_rotation, 0.0);

  const OdTestDxfFilerPtr out =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database.get());
  dimension->writeDxfFieldsR12(out.get());
  const std::vector<int> codes = out->groupCodes();
  // The block name must appear once in the whole output, not once per level of the class hierarchy
  // that writes.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 2), 1);
  // The group codes and the items run in parallel, so the index found in one list addresses the
  // value in the other.
  EXPECT_EQ(out->items()[std::find(codes.begin(), codes.end(), 70) - codes.begin()].integer, 33);
}

TEST_F(DimensionTest, DrawsAndExplodesItsBlockWithoutPoints) {
  const OdDbAlignedDimensionPtr dimension = make<OdDbAlignedDimension>();
  drawing.database->addObject(dimension.get(), drawing.modelSpaceId);
  dimension->setDimBlockId(addBlock(), true);
  // The block is drawn at this offset from its own origin, so the line from (0, 0) to (2, 0) must
  // appear from (10, 20) to (12, 20).
  implOf(dimension.get())->m_cloneInsertionPoint.set(10, 20);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(dimension->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbLinePtr line = OdDbLine::cast(pieces[0].get());
  ASSERT_FALSE(line.isNull());
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(12, 20, 0)));
  OdGeExtents3d extents;
  ASSERT_EQ(dimension->getGeomExtents(extents), eOk);
  // The largest corner is the moved end of the line. The block's point sits at its default
  // position and lands on (10, 20), inside the line's extents, so this check says nothing about
  // whether points are counted.
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(12, 20, 0)));
  // Without a block there is nothing to draw or explode.
  dimension->setDimBlockId(OdDbObjectId(), true);
  OdRxObjectPtrArray none;
  EXPECT_NE(dimension->explode(none), eOk);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(DimensionTest, RotatedTransformTurnsRotationAndOblique) {
  struct Row {
    const char* name;
    OdGeMatrix3d transform;
    double rotation;
    double oblique;
  };
  OdGeMatrix3d mirror;
  // Sends x to -x and keeps y and z, so it is a reflection with determinant -1. The direction (1,
  // 0, 0) becomes (-1, 0, 0), which is why the expected rotation is pi.
  mirror.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d(-1, 0, 0), OdGeVector3d(0, 1, 0),
                        OdGeVector3d(0, 0, 1));
  // Both angles start at 0. The expected values are compared as they are, not reduced to one turn:
  // an oblique angle of pi / 2 would fail against -3 pi / 2 although both name the same direction.
  const Row rows[] = {
      {"pi/4", OdGeMatrix3d::rotation(kPi / 4, OdGeVector3d::kZAxis), kPi / 4, 0.0},
      {"3pi/4", OdGeMatrix3d::rotation(3 * kPi / 4, OdGeVector3d::kZAxis), 3 * kPi / 4,
       -3 * kPi / 2},
      {"mirror in y", mirror, kPi, -kPi / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbRotatedDimensionPtr dimension = make<OdDbRotatedDimension>();
    dimension->setFirstExtensionOrigin(OdGePoint3d(1, 0, 0));
    ASSERT_EQ(dimension->transformBy(row.transform), eOk);
    EXPECT_NEAR(dimension->rotationAngle(), row.rotation, 1e-12);
    EXPECT_NEAR(dimension->obliqueAngle(), row.oblique, 1e-12);
    // transformBy changes the point itself, so a new one is made for each row. The extension
    // origin has to move by the plain matrix whatever the angles do.
    OdGePoint3d expected(1, 0, 0);
    EXPECT_TRUE(dimension->firstExtensionOrigin().isEqualTo(expected.transformBy(row.transform)));
  }
  const OdDbRotatedDimensionPtr dimension = make<OdDbRotatedDimension>();
  // Factors 1, 2 and 1 would stretch y alone, so the transformation must be refused with this
  // code.
  EXPECT_EQ(dimension->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))),
            eCannotTransformByNonUniformScalingMatrix);
}

TEST_F(DimensionTest, RadialTransformKeepsTheLeaderWithTheGeometry) {
  // Scaling by 2 moves the curve point from 10 to 20 and the leader from 5 to 10, or from -5 to
  // -10. The negative case shows that the sign survives, which a length recomputed as a plain
  // distance would lose.
  for (const double leader : {5.0, -5.0}) {
    SCOPED_TRACE(leader);
    const OdDbRadialDimensionPtr radial = make<OdDbRadialDimension>();
    radial->setCurvePoint(OdGePoint3d(10, 0, 0));
    radial->setLeaderExtent(leader);
    ASSERT_EQ(radial->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
    EXPECT_TRUE(radial->curvePoint().isEqualTo(OdGePoint3d(20, 0, 0)));
    EXPECT_NEAR(radial->leaderExtent(), 2 * leader, 1e-12);
  }
}

} // namespace

// --- Arc-length and jogged-radius dimensions ----------------------------------------------------

namespace {

// Collects the codes between the given subclass marker and the next group 100. Each 100 only
// switches collecting on or off and is never in the result, so the list is the body of one section
// in written order.
std::vector<int> dxfGroupsAfter(const OdTestDxfFilerPtr& filer, const char* marker) {
  std::vector<int> codes;
  bool inside = false;
  for (const OdTestFilerValue& value : filer->items()) {
    if (value.groupCode == 100)
      inside = value.text == OdString(marker, 0);
    else if (inside)
      codes.push_back(value.groupCode);
  }
  return codes;
}

// A gtest suite is tied to one fixture class, so these empty classes give the tests their own
// suite names while reusing the drawing and the copy helpers.
class ArcLengthDimension : public DimensionTest {};
class JoggedRadiusDimension : public DimensionTest {};

} // namespace

TEST_F(ArcLengthDimension, RegistrationRows) {
  struct Case {
    OdRxClass* descriptor;
    const char* name;
    const char* dxfName;
  } const cases[] = {
      {OdDbArcDimension::classDescriptor(), "AcDbArcDimension", "ARC_DIMENSION"},
      {OdDbRadialDimensionLarge::classDescriptor(), "AcDbRadialDimensionLarge",
       "LARGE_RADIAL_DIMENSION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.descriptor, nullptr);
    EXPECT_EQ(c.descriptor->name(), OdString(c.name, 0));
    EXPECT_EQ(c.descriptor->dxfClassName(), OdString(c.dxfName, 0));
    EXPECT_EQ(c.descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
    EXPECT_EQ(c.descriptor->classVersion(), 25);
    EXPECT_EQ(c.descriptor->proxyFlags(), 0x401u);
    EXPECT_EQ(c.descriptor->customFlags(), 0x83u);
    // Both kinds derive directly from the dimension base, so code that casts a jogged dimension to
    // OdDbRadialDimension must not expect a match.
    EXPECT_EQ(c.descriptor->parentClass(), OdDbDimension::classDescriptor());
  }
  // The class is registered by the time the test body runs, so registering it again must throw.
  // Returning normally is reported as a failure, and the code is compared as a number.
  try {
    OdDbArcDimension::registerClass();
    ADD_FAILURE() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(int(error.code()), 312);
  }
  // The temporary dimension lives until the end of the full expression, so its implementation is
  // still valid for the call. Storing the pointer for a later statement would leave it dangling.
  EXPECT_EQ(implOf(make<OdDbArcDimension>().get())->dimensionType(), 8);
  EXPECT_EQ(implOf(make<OdDbRadialDimensionLarge>().get())->dimensionType(), 9);
}

TEST_F(ArcLengthDimension, KeepsItsFieldsThroughDwgAndDxf) {
  const OdDbArcDimensionPtr source = make<OdDbArcDimension>();
  source->setArcLocation(OdGePoint3d(1, 5, 0));
  source->setFirstExtensionOrigin(OdGePoint3d(4, 0, 0));
  // The values differ between the two extension origins, the two parameters and the two leader
  // points, so a swap inside either pair would be noticed.
  source->setSecondExtensionOrigin(OdGePoint3d(0, 4, 0));
  source->setArcCentre(OdGePoint3d(0, 0, 0));
  source->setPartialArc(true);
  source->setArcStartParameter(0.25);
  source->setArcEndParameter(1.5);
  source->setLeaderShown(true);
  source->setLeader1Point(OdGePoint3d(7, 1, 0));
  source->setLeader2Point(OdGePoint3d(8, 2, 0));
  const auto compare = [](OdDbDimension* read) {
    const OdDbArcDimensionPtr copy = OdDbArcDimension::cast(read);
    ASSERT_FALSE(copy.isNull());
    EXPECT_TRUE(copy->arcLocation().isEqualTo(OdGePoint3d(1, 5, 0)));
    EXPECT_TRUE(copy->firstExtensionOrigin().isEqualTo(OdGePoint3d(4, 0, 0)));
    EXPECT_TRUE(copy->secondExtensionOrigin().isEqualTo(OdGePoint3d(0, 4, 0)));
    EXPECT_TRUE(copy->arcCentre().isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(copy->partialArc());
    EXPECT_EQ(copy->arcStartParameter(), 0.25);
    EXPECT_EQ(copy->arcEndParameter(), 1.5);
    EXPECT_TRUE(copy->leaderShown());
    EXPECT_TRUE(copy->leader1Point().isEqualTo(OdGePoint3d(7, 1, 0)));
    EXPECT_TRUE(copy->leader2Point().isEqualTo(OdGePoint3d(8, 2, 0)));
  };
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    compare(dwgCopy(source.get(), version).get());
    compare(dxfCopy(source.get(), version).get());
  }
  // The DXF section in its order; the arc point is the definition point.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database.get());
  source->writeDxfFields(filer.get());
  // The arc point (1, 5, 0) has no group in this section. It travels as group 10 of the common
  // part, and the loop below recognises it by its y of 5.
  EXPECT_EQ(dxfGroupsAfter(filer, "AcDbArcDimension"),
            (std::vector<int>{13, 14, 15, 70, 40, 41, 71, 16, 17}));
  for (const OdTestFilerValue& value : filer->items()) {
    if (value.groupCode == 10)
      EXPECT_EQ(value.reals[1], 5.0);
  }
}

TEST_F(ArcLengthDimension, TransformMovesEveryPoint) {
  const OdDbArcDimensionPtr source = make<OdDbArcDimension>();
  source->setArcLocation(OdGePoint3d(1, 5, 0));
  source->setArcCentre(OdGePoint3d(0, 0, 0));
  // The leader point is set without a call to setLeaderShown, and it must move with the rest: (8,
  // 2, 0) becomes (18, 2, 0).
  source->setLeader2Point(OdGePoint3d(8, 2, 0));
  ASSERT_EQ(source->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  EXPECT_TRUE(source->arcLocation().isEqualTo(OdGePoint3d(11, 5, 0)));
  EXPECT_TRUE(source->arcCentre().isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_TRUE(source->leader2Point().isEqualTo(OdGePoint3d(18, 2, 0)));
}

TEST_F(JoggedRadiusDimension, KeepsItsPointsAndWritesZeroInItsThirdField) {
  const OdDbRadialDimensionLargePtr source = make<OdDbRadialDimensionLarge>();
  source->setLargeRadiusCentre(OdGePoint3d(-100, 0, 0));
  source->setCurvePoint(OdGePoint3d(0, 0, 0));
  source->setDisplayedCentre(OdGePoint3d(-10, 2, 0));
  source->setJogLocation(OdGePoint3d(-5, 1, 0));
  // All four points have different x values, -100, 0, -10 and -5, so points read back in the wrong
  // order cannot compare equal.
  const auto compare = [](OdDbDimension* read) {
    const OdDbRadialDimensionLargePtr copy = OdDbRadialDimensionLarge::cast(read);
    ASSERT_FALSE(copy.isNull());
    EXPECT_TRUE(copy->largeRadiusCentre().isEqualTo(OdGePoint3d(-100, 0, 0)));
    EXPECT_TRUE(copy->curvePoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    EXPECT_TRUE(copy->displayedCentre().isEqualTo(OdGePoint3d(-10, 2, 0)));
    EXPECT_TRUE(copy->jogLocation().isEqualTo(OdGePoint3d(-5, 1, 0)));
  };
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    compare(dwgCopy(source.get(), version).get());
    compare(dxfCopy(source.get(), version).get());
  }
  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database.get());
  source->writeDwgFields(dwg);
  // The last values: centre, curve point, 0.0, displayed centre, jog location.
  const std::vector<OdTestFilerValue>& values = dwg->values();
  ASSERT_GE(values.size(), 5u);
  // Counting from the end skips the common part, whose length depends on the release. Five back is
  // the centre with x = -100, and three back is the constant 0.0 that no setter above supplied.
  const OdTestFilerValue& third = values[values.size() - 3];
  EXPECT_EQ(third.kind, OdTestFilerValueKind::Double);
  EXPECT_EQ(third.reals[0], 0.0);
  EXPECT_EQ(values[values.size() - 5].reals[0], -100.0);

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database.get());
  source->writeDxfFields(dxf.get());
  // The section has point groups 13, 14 and 15 and the real number in 40, which is room for three
  // points of the four. The remaining one has to travel in the common part, since the round trip
  // above returns all four.
  EXPECT_EQ(dxfGroupsAfter(dxf, "AcDbRadialDimensionLarge"), (std::vector<int>{13, 14, 15, 40}));
}

// Release 12 in any format, and release 14 as ASCII DXF, replace the dimension by what it
// explodes into, under its own id; release 14 binary DXF and DWG keep it.
TEST_F(ArcLengthDimension, SaveConversionByReleaseAndFormat) {
  struct Case {
    const char* name;
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    // The rows for R14 differ only in format, and only ASCII DXF replaces the dimension. The
    // decision therefore needs release and format together, while both R12 rows convert.
    bool replaced;
  } const cases[] = {
      {"R12 DWG", OdDb::kDwg, OdDb::kAC1009, true},
      {"R12 binary DXF", OdDb::kDxb, OdDb::kAC1009, true},
      {"R14 ASCII DXF", OdDb::kDxf, OdDb::kAC1014, true},
      {"R14 binary DXF", OdDb::kDxb, OdDb::kAC1014, false},
      {"R14 DWG", OdDb::kDwg, OdDb::kAC1014, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool jogged : {false, true}) {
      // Both branches are converted to the base pointer because the conditional operator needs a
      // common type and the two smart pointer types are not related to each other.
      const OdDbDimensionPtr dimension = jogged ? OdDbDimensionPtr(make<OdDbRadialDimensionLarge>())
                                                : OdDbDimensionPtr(make<OdDbArcDimension>());
      // The dimension needs an id and an owner in the drawing before the conversion, as the
      // replacement takes over both.
      const OdDbObjectId id = drawing.database->addObject(dimension.get(), drawing.modelSpaceId);
      // The block supplies what the dimension explodes into. Without one explode() fails, as the
      // earlier test shows, and there would be nothing to put in its place. This block gives a
      // single line.
      dimension->setDimBlockId(addBlock(), true);
      implOf(dimension.get())->decomposeForSave(dimension.get(), c.format, c.version);
      // The object is opened again through the id, because the local pointer still refers to the
      // old dimension even after another object has taken its id.
      const OdDbEntityPtr now = OdDbEntity::cast(id.openObjectOrThrow());
      ASSERT_FALSE(now.isNull());
      EXPECT_EQ(OdDbDimension::cast(now).isNull(), c.replaced) << jogged;
      EXPECT_EQ(now->ownerId(), drawing.modelSpaceId);
    }
  }
}
