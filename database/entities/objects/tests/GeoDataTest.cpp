// Geographic data: defaults, the format version per target release, the version-1 north angle,
// version-1 DXF groups, the mesh invariant and the refused versions and sequences.

#include "database/entities/objects/OdDbGeoData.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/objects/OdDbGeoDataImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Pins how geographic data objects are filed. A test either fills an object, writes it through a
// DXF or DWG test filer set to a release, rewinds and reads into a fresh object, or writes a group
// sequence by hand and checks what the reader makes of it. Fields are set and compared directly on
// the implementation object rather than through the public class. Registration of the class
// brackets each test, since objects are created by class. The derived fixture adds one shared
// filer and object, used in the order begin, groups, read.
class GeoData : public ::testing::Test {
protected:
  OdTestEntityScope scope;

  // The member scope is built before this body runs and destroyed after the destructor body, so
  // the class is registered only while the scope is alive.
  GeoData() { OdDbGeoData::registerClass(); }
  ~GeoData() override { OdDbGeoData::unregisterClass(); }

  // The cast is unchecked, so the argument must be an object made by OdDbGeoData.
  static OdDbGeoDataImpl* dataOf(const OdDbGeoDataPtr& object) {
    return static_cast<OdDbGeoDataImpl*>(OdDbObjectImpl::getImpl(object.get()));
  }
  // An object with a value in every field, north along -X.
  static OdDbGeoDataPtr filled() {
    const OdDbGeoDataPtr object = OdDbGeoData::createObject();
    OdDbGeoDataImpl* data = dataOf(object);
    data->m_designPoint = OdGePoint3d(10, 20, 0);
    data->m_referencePoint = OdGePoint3d(116.4, 39.9, 50);
    // Horizontal and vertical share a value because layout 1 files one group for both units and
    // one for both scales; different values could not come back from it.
    data->m_horizontalUnits = data->m_verticalUnits = 2;
    data->m_horizontalUnitScale = data->m_verticalUnitScale = 0.5;
    data->m_northDirection = OdGeVector2d(-1, 0);
    data->m_scaleEstimationMethod = 2;
    data->m_userScaleFactor = 1.5;
    data->m_seaLevelCorrection = true;
    data->m_seaLevelElevation = 12;
    data->m_projectionRadius = 6378137;
    data->m_coordinateSystem = u"<xml/>";
    data->m_geoRssTag = u"tag";
    data->m_observationCoverageTag = u"coverage";
    // One source and one destination point keep the counts equal, without which the reader drops
    // the whole mesh. The face may name indices 0, 1 and 2 although there is a single point pair.
    data->m_sourcePoints.append(OdGePoint2d(1, 2));
    data->m_destinationPoints.append(OdGePoint2d(3, 4));
    data->m_faces.append(OdDbGeoDataImpl::Face{{0, 1, 2}});
    return object;
  }
  // The fields every layout keeps.
  static void expectSameCommonFields(const OdDbGeoDataImpl* read, const OdDbGeoDataImpl* written) {
    EXPECT_EQ(read->m_designPoint, written->m_designPoint);
    EXPECT_EQ(read->m_referencePoint, written->m_referencePoint);
    EXPECT_EQ(read->m_verticalUnits, written->m_verticalUnits);
    EXPECT_EQ(read->m_verticalUnitScale, written->m_verticalUnitScale);
    EXPECT_EQ(read->m_scaleEstimationMethod, written->m_scaleEstimationMethod);
    EXPECT_EQ(read->m_userScaleFactor, written->m_userScaleFactor);
    EXPECT_EQ(read->m_seaLevelCorrection, written->m_seaLevelCorrection);
    EXPECT_EQ(read->m_seaLevelElevation, written->m_seaLevelElevation);
    EXPECT_EQ(read->m_projectionRadius, written->m_projectionRadius);
    EXPECT_EQ(read->m_coordinateSystem, written->m_coordinateSystem);
    EXPECT_EQ(read->m_geoRssTag, written->m_geoRssTag);
    EXPECT_EQ(read->m_observationCoverageTag, written->m_observationCoverageTag);
    // The length is asserted before indexing. A failed ASSERT leaves only this helper, so the
    // calling test still goes on to its next check.
    ASSERT_EQ(read->m_sourcePoints.length(), 1u);
    EXPECT_EQ(read->m_destinationPoints[0], OdGePoint2d(3, 4));
    ASSERT_EQ(read->m_faces.length(), 1u);
    EXPECT_EQ(read->m_faces[0].indices[2], 2);
  }
};

TEST_F(GeoData, ANewObjectHasItsDefaultsAndGeoRssTag) {
  const OdDbGeoDataPtr object = OdDbGeoData::createObject();
  const OdDbGeoDataImpl* data = dataOf(object);
  EXPECT_EQ(data->m_geoRssTag, OdString(u"<georss:point>37.7950 -122.3940</georss:point>"));
  EXPECT_EQ(data->m_horizontalUnits, 6);
  EXPECT_EQ(data->m_northDirection, OdGeVector2d(0, 1));
  EXPECT_EQ(data->m_scaleEstimationMethod, 3);
}

TEST_F(GeoData, EachReleaseGetsItsLayoutAndReadsItBack) {
  struct Case {
    OdDb::DwgVersion version;
    OdInt32 layout;
  };
  // The filer's release alone selects the layout: the same filled object is written as 1, 2 and 3
  // in turn.
  for (const Case& c : {Case{OdDb::kAC1021, 1}, Case{OdDb::kAC1024, 2}, Case{OdDb::kAC1027, 3}}) {
    SCOPED_TRACE(int(c.version));
    const OdDbGeoDataPtr written = filled();
    // A version-1 north keeps only its angle from the Y axis: (-1, 0) comes back as (1, 0).
    const OdGeVector2d north = c.layout == 1 ? OdGeVector2d(1, 0) : OdGeVector2d(-1, 0);

    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, c.version);
    written->writeDxfFields(dxf.get());
    const std::vector<OdTestFilerValue>& items = dxf->items();
    auto marker = std::find_if(items.begin(), items.end(), [](const OdTestFilerValue& item) {
      return item.groupCode == 100 && item.text == u"AcDbGeoData";
    });
    // The base object's groups come before the marker, hence the search; the version must be the
    // group right after it.
    ASSERT_NE(marker, items.end());
    EXPECT_EQ((marker + 1)->integer, c.layout);
    const bool civilBlock = std::any_of(items.begin(), items.end(), [](const auto& item) {
      return item.groupCode == 3 && item.text == u"CIVIL3D_DATA_BEGIN";
    });
    EXPECT_EQ(civilBlock, c.layout == 1);
    // Layout 1 closes with the end string of the civil block, while the later layouts end in a
    // group that carries no text.
    EXPECT_EQ(items.back().text, c.layout == 1 ? OdString(u"CIVIL3D_DATA_END") : OdString());
    dxf->rewind();
    const OdDbGeoDataPtr fromDxf = OdDbGeoData::createObject();
    ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
    EXPECT_EQ(dataOf(fromDxf)->m_formatVersion, c.layout);
    expectSameCommonFields(dataOf(fromDxf), dataOf(written));
    // Compared with a tolerance because a direction rebuilt from an angle carries rounding.
    EXPECT_TRUE(dataOf(fromDxf)->m_northDirection.isEqualTo(north));

    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, c.version);
    written->writeDwgFields(dwg.get());
    dwg->rewind();
    const OdDbGeoDataPtr fromDwg = OdDbGeoData::createObject();
    ASSERT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
    EXPECT_EQ(dataOf(fromDwg)->m_formatVersion, c.layout);
    expectSameCommonFields(dataOf(fromDwg), dataOf(written));
    EXPECT_TRUE(dataOf(fromDwg)->m_northDirection.isEqualTo(north));
  }
}

class GeoDataDxf : public GeoData {
protected:
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // Member initialisers run after the base constructor, so the class is already registered here,
  // and the object is released before the base destructor unregisters it.
  OdDbGeoDataPtr object = OdDbGeoData::createObject();

  void begin(const OdChar* marker = u"AcDbGeoData") {
    // The qualified call writes only the base object's part, leaving the marker and the groups
    // after it to the test.
    object->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(marker);
  }
  OdResult read() {
    filer->rewind();
    return object->readDxfFields(filer.get());
  }
};

TEST_F(GeoDataDxf, VersionOneSetsBothUnitsAndReadsTheCivilBlock) {
  begin();
  filer->writeInt32(90, 1);
  filer->writeInt32(91, 2);
  filer->writeDouble(46, 0.5);
  filer->writeString(3, u"CIVIL3D_DATA_BEGIN");
  // Inside the block, 95 gives the scale estimation method and 143 the projection radius.
  filer->writeInt32(93, 0);
  filer->writeInt32(95, 1);
  filer->writeDouble(143, 100.0);
  filer->writeString(4, u"CIVIL3D_DATA_END");
  // A group after the end of the block is still read, and replaces the default tag of the new
  // object.
  filer->writeString(302, u"kept as read");
  ASSERT_EQ(read(), eOk);
  const OdDbGeoDataImpl* data = dataOf(object);
  EXPECT_EQ(data->m_horizontalUnits, 2);
  EXPECT_EQ(data->m_verticalUnits, 2);
  EXPECT_EQ(data->m_horizontalUnitScale, 0.5);
  EXPECT_EQ(data->m_verticalUnitScale, 0.5);
  EXPECT_EQ(data->m_scaleEstimationMethod, 1);
  EXPECT_EQ(data->m_projectionRadius, 100.0);
  EXPECT_EQ(data->m_geoRssTag, OdString(u"kept as read"));
}

TEST_F(GeoDataDxf, AMeshOfUnequalPointCountsIsDropped) {
  begin();
  filer->writeInt32(90, 2);
  filer->writeInt32(98, 7); // no face yet: dropped
  filer->writeInt32(93, 3);
  // Three source points against two destination points: the read succeeds, but both lists and the
  // otherwise usable face end up empty.
  for (int i = 0; i < 3; ++i)
    filer->writePoint2d(13, OdGePoint2d(i, i));
  for (int i = 0; i < 2; ++i)
    filer->writePoint2d(14, OdGePoint2d(i, i));
  filer->writeInt32(96, 1);
  filer->writeInt32(97, 0);
  filer->writeInt32(98, 1);
  ASSERT_EQ(read(), eOk);
  EXPECT_TRUE(dataOf(object)->m_sourcePoints.isEmpty());
  EXPECT_TRUE(dataOf(object)->m_destinationPoints.isEmpty());
  EXPECT_TRUE(dataOf(object)->m_faces.isEmpty());

  filer->clear();
  begin();
  filer->writeInt32(90, 3);
  filer->writeInt32(98, 7);
  filer->writePoint2d(13, OdGePoint2d(1, 1));
  filer->writePoint2d(14, OdGePoint2d(2, 2));
  // Group 97 opens a face and 99 sets its third index. The 98 written earlier had no face to go
  // to, so the middle index stays 0 and the face is 4, 0, 6.
  filer->writeInt32(97, 4);
  filer->writeInt32(99, 6);
  ASSERT_EQ(read(), eOk);
  ASSERT_EQ(dataOf(object)->m_faces.length(), 1u);
  const OdInt32* indices = dataOf(object)->m_faces[0].indices;
  EXPECT_EQ(std::vector<OdInt32>(indices, indices + 3), (std::vector<OdInt32>{4, 0, 6}));
}

TEST_F(GeoDataDxf, RefusedVersionsAndSequences) {
  struct Case {
    const char* what;
    const OdChar* marker;
    std::vector<OdInt32> versionGroups;
    OdResult result;
  };
  // A foreign marker and a version outside 1 to 3 both ask for a proxy, whereas a record without a
  // version group is an error of the sequence itself.
  const Case cases[] = {
      {"another subclass", u"AcDbOther", {1}, eMakeMeProxy},
      {"version 4", u"AcDbGeoData", {4}, eMakeMeProxy},
      {"version 0", u"AcDbGeoData", {0}, eMakeMeProxy},
      {"no version", u"AcDbGeoData", {}, eInvalidGroupCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    filer->clear();
    begin(c.marker);
    for (const OdInt32 version : c.versionGroups)
      filer->writeInt32(90, version);
    EXPECT_EQ(read(), c.result);
  }
  // The same refusal for DWG, where the version is the first value after the base object's fields.
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kCopyFiler);
  object->OdDbObject::writeDwgFields(dwg.get());
  dwg->writeInt32(4);
  dwg->rewind();
  EXPECT_EQ(OdDbGeoData::createObject()->readDwgFields(dwg.get()), eMakeMeProxy);
}

} // namespace
