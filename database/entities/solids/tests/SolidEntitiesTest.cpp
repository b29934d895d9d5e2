// 3D solids, bodies and regions as entities: filing of their own data, the history link of a
// solid through older releases, the checks of the modeling operations, explode and booleans.

#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdDbSurfaceParams.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace modeler_test;
using Kind = OdTestFilerValueKind;

class Solid3dEntity : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  OdDb3dSolidPtr addSolid() {
    const OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    drawing.database->addObject(solid.get());
    return solid;
  }
  static OdDbObjectId& historyOf(const OdDb3dSolid* solid) {
    return static_cast<OdDb3dSolidImpl*>(OdDbModelerGeometryImpl::getImpl(solid))->m_historyId;
  }
  OdDbObjectId addHistory() {
    const OdDbXrecordPtr history = OdDbXrecord::createObject();
    return drawing.database->addObject(history.get());
  }
};

// DWG: the history id as a hard owner from AC701a on; DXF: "AcDb3dSolid" with 350 from AC701a
// on, where the last 350 read wins and a file without the subclass leaves the link null.
TEST_F(Solid3dEntity, HistoryLinkFiling) {
  const OdDb3dSolidPtr solid = addSolid();
  historyOf(solid.get()) = addHistory();
  for (const OdDb::DwgVersion version : {OdDb::kAC1018b, OdDb::kAC701a}) {
    SCOPED_TRACE(int(version));
    const bool linked = version >= OdDb::kAC701a;
    const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kCopyFiler, version, nullptr);
    solid->writeDwgFields(dwg.get());
    EXPECT_EQ(dwg->kinds().back() == Kind::HardOwnershipId, linked);
    dwg->rewind();
    const OdDb3dSolidPtr copy = OdDb3dSolid::createObject();
    EXPECT_EQ(copy->readDwgFields(dwg.get()), eOk);
    EXPECT_EQ(historyOf(copy.get()), linked ? historyOf(solid.get()) : OdDbObjectId());

    const OdTestDxfFilerPtr dxf =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, drawing.database);
    solid->writeDxfFields(dxf.get());
    const std::vector<int> codes = dxf->groupCodes();
    EXPECT_EQ(codes.back() == 350, linked);
  }
  const OdDbObjectId later = addHistory();
  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
  dxf->writeSubclassMarker(u"AcDb3dSolid");
  dxf->writeObjectId(350, historyOf(solid.get()));
  dxf->writeInt16(70, 1);
  dxf->writeObjectId(350, later);
  dxf->rewind();
  const OdDb3dSolidPtr copy = OdDb3dSolid::createObject();
  EXPECT_EQ(copy->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(historyOf(copy.get()), later);
}

// Saving to AC1018 with SAVEROUNDTRIP keeps the link in "ACAD_XREC_ROUNDTRIP"; loading takes it
// back and removes the xrecord with the emptied dictionary. Data of another solid's handle is
// removed without a link.
TEST_F(Solid3dEntity, HistoryRoundTripXrecord) {
  const OdDb3dSolidPtr solid = addSolid();
  const OdDbObjectId history = addHistory();
  historyOf(solid.get()) = history;
  drawing.host.setSAVEROUNDTRIP(true);
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
  impl->decomposeForSave(solid.get(), OdDb::kDwg, OdDb::kAC1018b);
  const OdDbXrecordPtr xrecord = solid->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP", false);
  ASSERT_FALSE(xrecord.isNull());
  std::vector<int> codes;
  for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next())
    codes.push_back(item->groupCode());
  EXPECT_EQ(codes, (std::vector<int>{102, 360, 102, 90, 102, 90}));

  for (const bool sameHandle : {true, false}) {
    SCOPED_TRACE(sameHandle);
    historyOf(solid.get()) = OdDbObjectId();
    OdDb3dSolidPtr target = solid;
    if (!sameHandle) {
      // The data copied onto another solid.
      target = addSolid();
      target->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP", true)
          ->setFromResBufChain(xrecord->getResBufChain().get());
    }
    OdDbModelerGeometryImpl::getImpl(target.get())
        ->composeForLoad(target.get(), OdDb::kDwg, OdDb::kAC1018b, nullptr);
    EXPECT_EQ(historyOf(target.get()), sameHandle ? history : OdDbObjectId());
    EXPECT_TRUE(target->extensionDictionary().isNull() || target->extensionDictionary().isErased());
  }
}

// The operations' own checks, each before anything changes; a body change drops the link.
TEST_F(Solid3dEntity, ModelingRequestChecks) {
  const OdDb3dSolidPtr solid = addSolid();
  historyOf(solid.get()) = addHistory();
  solid->makeBox(1, 2, 3);
  EXPECT_TRUE(historyOf(solid.get()).isNull());
  EXPECT_EQ(solid->modificationCount(), 1u);

  const OdDbRegionPtr empty = OdDbRegion::createObject();
  const OdDbRegionPtr region = OdDbRegion::createObject();
  region->setModelerGeometry(rawBody(bytesOf(satText(700))).get());
  const OdDbLinePtr path = OdDbLine::createObject();
  OdDbEntityPtr copy;
  OdCmColor color;
  OdGiMapper mapper;
  OdDbObjectId material;
  OdDbSweepParams sweep;
  struct Case {
    const char* what;
    OdResult result;
    OdResult expected;
  };
  const Case cases[] = {
      {"extrude a null region", solid->extrudeRegion(nullptr, 1, 0), eInvalidInput},
      {"extrude an empty region", solid->extrudeRegion(empty.get(), 1, 0), eInvalidInput},
      {"extrude by no height", solid->extrudeRegion(region.get(), 1e-7, 0), eOutOfRange},
      {"extrude with a steep taper", solid->extrudeRegion(region.get(), 1, 1.5707953267948966),
       eOutOfRange},
      {"extrude", solid->extrudeRegion(region.get(), 1, 1.5707953), eNotImplementedYet},
      {"revolve an empty region", solid->revolveRegion(empty.get(), {}, {0, 0, 1}, 1),
       eInvalidInput},
      {"extrude along no path", solid->extrudeRegionAlongPath(region.get(), nullptr, 0),
       eInvalidInput},
      {"extrude along a path", solid->extrudeRegionAlongPath(region.get(), path.get(), 0),
       eNotImplementedYet},
      {"a null request", solid->modelerRequestA(nullptr), eInvalidInput},
      {"combine with nothing", solid->combineWith(OdDb::kBoolUnite, nullptr), eInvalidInput},
      {"copy an edge as a face", solid->copyFaceAsEntity({OdDb::kEdgeSubentType, 1}, copy),
       eInvalidInput},
      {"copy a face as an edge", solid->copyEdgeAsEntity({OdDb::kFaceSubentType, 1}, copy),
       eInvalidInput},
      {"copy a face", solid->copyFaceAsEntity({OdDb::kFaceSubentType, 1}, copy),
       eNotImplementedYet},
      {"colour of a vertex", solid->setSubentityColor({OdDb::kVertexSubentType, 1}, color),
       eInvalidInput},
      {"colour of an edge", solid->subentityColor({OdDb::kEdgeSubentType, 1}, color),
       eNotImplementedYet},
      {"material of an edge", solid->setFaceMaterial({OdDb::kEdgeSubentType, 1}, material),
       eInvalidInput},
      {"mapper of an edge", solid->faceMapper({OdDb::kEdgeSubentType, 1}, mapper), eInvalidInput},
      {"extrude from an edge",
       solid->makeExtrudedFromFace(solid.get(), {OdDb::kEdgeSubentType, 1}, {0, 0, 1}, sweep),
       eInvalidInput},
      {"extrude from a line's face",
       solid->makeExtrudedFromFaceByDistance(path.get(), {OdDb::kFaceSubentType, 1}, 1, sweep),
       eInvalidInput},
      {"a zero value", solid->modelerRequestM(1, 1e-11, 2), eInvalidInput},
      {"a reserved request", solid->reservedRequestB(), eNotImplementedYet},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
  EXPECT_TRUE(copy.isNull());
  EXPECT_FALSE(solid->reservedQueryA());
  // Faces outside a database have no material.
  const OdDb3dSolidPtr loose = OdDb3dSolid::createObject();
  EXPECT_EQ(loose->faceMaterial({OdDb::kFaceSubentType, 1}, material), eInvalidInput);
  // A sweep asks for a solid.
  solid->makeSweptFromProfile(region.get(), path.get(), sweep);
  EXPECT_TRUE(sweep.solid);
}

// ---------------------------------------------------------------------------------------------
// Bodies and regions

class BodyRegionEntity : public Solid3dEntity {};

// A body writes nothing to R12 DXF; a body that explodes into one body alone is not exploded,
// into two it is.
TEST_F(BodyRegionEntity, BodyFilingAndExplode) {
  const OdDbBodyPtr body = OdDbBody::createObject();
  const OdTestDxfFilerPtr r12 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, nullptr);
  body->writeDxfFields(r12.get());
  EXPECT_TRUE(r12->groupCodes().empty());
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, nullptr);
  body->writeDxfFields(dxf.get());
  EXPECT_EQ(dxf->groupCodes().back(), 70);

  const OdSmartPtr<SpyBody> spy = OdRxObjectImpl<SpyBody>::createObject();
  body->setModelerGeometry(spy.get());
  body->setColorIndex(5);
  OdRxObjectPtrArray pieces;
  pieces.append(OdRxObjectPtr(OdDbLine::createObject().get()));
  spy->m_pieces = {OdDbBody::createObject()};
  EXPECT_EQ(body->explode(pieces), eNotApplicable);
  EXPECT_EQ(pieces.length(), 1u);
  spy->m_pieces = {OdDbBody::createObject(), OdDbBody::createObject()};
  EXPECT_EQ(body->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 3u);
  // The pieces take the entity's properties.
  EXPECT_EQ(OdDbEntity::cast(pieces[2].get())->colorIndex(), 5);
  spy->m_explodes = false;
  EXPECT_EQ(body->explode(pieces), eCanNotExplodeEntity);
  // Without a modeler an empty body explodes into nothing.
  EXPECT_EQ(OdDbBody::createObject()->explode(pieces), eCanNotExplodeEntity);
}

// A union with an entity without a body keeps this one's; an entity without a body takes the
// other's, which then has none.
TEST_F(BodyRegionEntity, BooleansMoveBodies) {
  const OdDbRegionPtr holder = OdDbRegion::createObject();
  const OdDbRegionPtr empty = OdDbRegion::createObject();
  const OdModelerGeometryPtr body = rawBody(bytesOf(satText(700)));
  holder->setModelerGeometry(body.get());
  EXPECT_EQ(holder->booleanOper(OdDb::kBoolUnite, empty.get()), eOk);
  EXPECT_EQ(holder->modelerGeometry().get(), body.get());
  EXPECT_EQ(empty->booleanOper(OdDb::kBoolUnite, holder.get()), eOk);
  EXPECT_EQ(empty->modelerGeometry().get(), body.get());
  EXPECT_TRUE(holder->isNull());
  // An intersection with nothing leaves nothing.
  EXPECT_EQ(empty->booleanOper(OdDb::kBoolIntersect, holder.get()), eOk);
  EXPECT_TRUE(empty->isNull());
  // A solid combines with a region too. With bodies on both sides the colours go into them
  // first, which raw data cannot take: 5, the bodies stay.
  const OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
  solid->setModelerGeometry(rawBody(bytesOf(satText(700))).get());
  holder->setModelerGeometry(body.get());
  EXPECT_EQ(solid->combineWith(OdDb::kBoolSubtract, holder.get()), eInvalidInput);
  EXPECT_EQ(holder->modelerGeometry().get(), body.get());
  EXPECT_EQ(solid->combineWith(OdDb::kBoolSubtract, OdDbLine::createObject().get()), eInvalidInput);
}

} // namespace
