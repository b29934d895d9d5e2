// The modeler data of solids, bodies and regions in DWG and DXF, and its conversions for other
// releases.

#include "database/entities/solids/OdDbAcisStream.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace modeler_test;
using Kind = OdTestFilerValueKind;

class ModelerEntityFiling : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // A solid holding a raw SAT body and the given isoline wires, in the drawing when asked.
  OdDb3dSolidPtr solidWith(const wrWireArray& wires, bool resident = false) {
    const OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    if (resident)
      drawing.database->addObject(solid.get());
    OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
    impl->m_pBody = rawBody(bytesOf(satText(700)));
    impl->m_isolines.m_isolineCount = 4;
    impl->m_isolines.m_wires = wires;
    return solid;
  }
};

wrWire polylineOf(OdUInt32 count) {
  wrWire wire;
  wire.m_type = wrWire::kPolyline;
  wire.m_selectionMarker = -1;
  for (OdUInt32 i = 0; i < count; ++i)
    wire.m_points.append(OdGePoint3d(i, 0, 0));
  return wire;
}

// Wires of more than 255 points are written with every c-th point and the last; a transform of
// the wire set moves the written points and is not filed for polylines.
TEST_F(ModelerEntityFiling, WireRecordsSampleAndTransform) {
  wrWireArray wires;
  for (const OdUInt32 count : {255u, 256u, 1000u})
    wires.append(polylineOf(count));
  wrWire edge;
  edge.m_type = wrWire::kEdgeCurve;
  edge.m_acisIndex = 3;
  wires.append(edge);
  const OdDb3dSolidPtr solid = solidWith(wires);
  OdDbModelerGeometryImpl::getImpl(solid.get())->m_isolines.m_transform =
      OdGeMatrix3d::translation(OdGeVector3d(0, 10, 0));

  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  solid->writeDwgFields(filer.get());
  filer->rewind();
  const OdDb3dSolidPtr copy = OdDb3dSolid::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  const wrWireSet& read = OdDbModelerGeometryImpl::getImpl(copy.get())->m_isolines;
  EXPECT_EQ(read.m_isolineCount, 4);
  ASSERT_EQ(read.m_wires.length(), 4u);
  EXPECT_EQ(read.m_wires[0].m_points.length(), 255u);
  const OdArray<OdGePoint3d>& sampled = read.m_wires[1].m_points;
  ASSERT_EQ(sampled.length(), 129u);
  EXPECT_EQ(sampled[1], OdGePoint3d(2, 10, 0));
  EXPECT_EQ(sampled[127], OdGePoint3d(254, 10, 0));
  EXPECT_EQ(sampled[128], OdGePoint3d(255, 10, 0));
  EXPECT_EQ(read.m_wires[2].m_points.length(), 251u);
  EXPECT_EQ(read.m_wires[2].m_points[250], OdGePoint3d(999, 10, 0));
  EXPECT_FALSE(read.m_wires[0].m_transform.has_value());
  // The edge curve carries the transform instead.
  ASSERT_TRUE(read.m_wires[3].m_transform.has_value());
  EXPECT_EQ(read.m_wires[3].m_transform->m_translation, OdGePoint3d(0, 10, 0));
  EXPECT_EQ(read.m_wires[3].m_acisIndex, 3);
  EXPECT_EQ(read.m_wires[0].m_selectionMarker, -1);
  // The body came back too.
  EXPECT_EQ(outOf(OdDbModelerGeometryImpl::getImpl(copy.get())->m_pBody.get(), 0),
            bytesOf(satText(700)));
}

// A file's marker filed positive reads negated, a colour index above 256 reads as ByLayer; a
// count the record cannot hold drops the wireframe read so far and keeps the body.
TEST_F(ModelerEntityFiling, DamagedWireframeKeepsTheBody) {
  const auto record = [&](OdBinaryData& bits, OdInt32 silhouettes) {
    return written(OdDb::kFileFiler, OdDb::kAC1015, bits, [&](BitFiler* f) {
      writeAcisDataBlock(f, rawBody(bytesOf(satText(700))).get(), true);
      f->writeBool(true);  // wireframe
      f->writeBool(false); // no wire point
      f->writeInt32(4);
      f->writeBool(true);
      f->writeInt32(1);
      f->writeUInt8(wrWire::kPolyline);
      f->writeInt32(7);
      f->writeInt16(300);
      f->writeInt32(-1);
      f->writeInt32(2);
      f->writePoint3d(OdGePoint3d(0, 0, 0));
      f->writePoint3d(OdGePoint3d(1, 0, 0));
      f->writeBool(false);
      f->writeInt32(silhouettes);
      f->writeBool(true); // no edges body
    });
  };
  for (const OdInt32 silhouettes : {0, 1000000}) {
    SCOPED_TRACE(silhouettes);
    OdBinaryData bits;
    const auto filer = record(bits, silhouettes);
    const OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
    ASSERT_EQ(impl->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(outOf(impl->m_pBody.get(), 0), bytesOf(satText(700)));
    if (silhouettes == 0) {
      ASSERT_EQ(impl->m_isolines.m_wires.length(), 1u);
      EXPECT_EQ(impl->m_isolines.m_wires[0].m_selectionMarker, -7);
      EXPECT_EQ(impl->m_isolines.m_wires[0].m_color.color(), 0xC0000000u);
    } else {
      EXPECT_TRUE(impl->m_isolines.m_wires.isEmpty());
      EXPECT_EQ(impl->m_isolines.m_isolineCount, -1);
    }
  }
}

// What each release and filer kind writes after the entity data.
TEST_F(ModelerEntityFiling, VersionGates) {
  wrSilhouette silhouette;
  silhouette.m_viewportIndex = 2;
  silhouette.m_wires.append(polylineOf(2));
  const auto kindsFor = [&](OdDb::FilerType type, OdDb::DwgVersion version) {
    const OdDb3dSolidPtr solid = solidWith(wrWireArray());
    OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
    impl->m_silhouetteCache.m_silhouettes.append(silhouette);
    impl->m_references2007.append({1, 2, OdDbObjectId()});
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database);
    impl->writeDwgFields(filer.get());
    return filer->kinds();
  };
  const auto has = [](const std::vector<Kind>& kinds, Kind kind) {
    return std::count(kinds.begin(), kinds.end(), kind);
  };
  // 2013 files: no ACIS block, the wireframe with a 64-bit viewport number, the list, the GUID.
  const std::vector<Kind> r27 = kindsFor(OdDb::kFileFiler, OdDb::kAC1027);
  EXPECT_EQ(r27.front(), Kind::Bool); // the wireframe flag comes first
  EXPECT_EQ(has(r27, Kind::Bytes), 0);
  EXPECT_EQ(has(r27, Kind::Int64), 1);
  EXPECT_EQ(has(r27, Kind::HardPointerId), 1);
  EXPECT_EQ(r27.back(), Kind::UInt32);
  // 2010: the block, the silhouette number in 64 bits, the list and no GUID.
  const std::vector<Kind> r24 = kindsFor(OdDb::kFileFiler, OdDb::kAC1024);
  EXPECT_EQ(has(r24, Kind::Bytes), 1);
  EXPECT_EQ(has(r24, Kind::Int64), 1);
  EXPECT_EQ(has(r24, Kind::HardPointerId), 1);
  EXPECT_EQ(has(r24, Kind::UInt16), 0);
  // 2004: BL viewport numbers, no list.
  const std::vector<Kind> r18 = kindsFor(OdDb::kFileFiler, OdDb::kAC1018);
  EXPECT_EQ(has(r18, Kind::Int64), 0);
  EXPECT_EQ(has(r18, Kind::HardPointerId), 0);
  // An id filer files the list (and the GUID of 2013) only.
  const std::vector<Kind> ids = kindsFor(OdDb::kIdFiler, OdDb::kAC1027);
  EXPECT_EQ(ids.front(), Kind::UInt32);
  EXPECT_EQ(has(ids, Kind::Bool), 1);
}

// The change GUID in DXF of 2013: 290 and the text in upper case; lower case reads, a malformed
// text only clears the flag.
TEST_F(ModelerEntityFiling, GuidTextInDxf) {
  const OdDb3dSolidPtr solid = solidWith(wrWireArray());
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
  impl->m_hasChangeGuid = true;
  impl->m_changeGuid = {0x1A2B3C4D, 0x5E6F, 0x7A8B, {0x9C, 0xAD, 0xBE, 0xCF, 0xD0, 0xE1, 0xF2, 3}};
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  impl->writeDxfFields(filer.get());
  const OdString text = filer->items().back().text;
  EXPECT_EQ(text, OdString(u"{1A2B3C4D-5E6F-7A8B-9CAD-BECFD0E1F203}"));
  EXPECT_EQ(text.length(), 38);

  struct Case {
    const OdChar* text;
    bool present;
  };
  const Case cases[] = {{u"{1a2b3c4d-5e6f-7a8b-9cad-becfd0e1f203}", true}, {u"{1234}", false}};
  for (const Case& c : cases) {
    const OdTestDxfFilerPtr input =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    input->writeSubclassMarker(u"AcDbModelerGeometry");
    input->writeBool(290, true);
    input->writeString(2, OdString(c.text));
    input->writeInt16(70, 5);
    input->rewind();
    const OdDb3dSolidPtr copy = OdDb3dSolid::createObject();
    OdDbModelerGeometryImpl* copied = OdDbModelerGeometryImpl::getImpl(copy.get());
    EXPECT_EQ(copied->readDxfFields(input.get()), eOk);
    EXPECT_EQ(copied->m_hasChangeGuid, c.present);
    if (c.present) {
      EXPECT_TRUE(copied->m_changeGuid == impl->m_changeGuid);
    }
    EXPECT_EQ(input->nextItem(), 70);
  }
}

// A copy through a DXF filer that is not a file filer carries the edges body after its line.
TEST_F(ModelerEntityFiling, EdgesBodyInACopy) {
  const OdDb3dSolidPtr solid = solidWith(wrWireArray());
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
  impl->m_pEdgesBody = rawBody(bytesOf(satText(400)));
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1015, drawing.database);
  impl->writeDxfFields(filer.get());
  filer->rewind();
  const OdDb3dSolidPtr copy = OdDb3dSolid::createObject();
  OdDbModelerGeometryImpl* copied = OdDbModelerGeometryImpl::getImpl(copy.get());
  ASSERT_EQ(copied->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(outOf(copied->m_pBody.get(), 0), bytesOf(satText(700)));
  ASSERT_FALSE(copied->m_pEdgesBody.isNull());
  EXPECT_EQ(outOf(copied->m_pEdgesBody.get(), 0), bytesOf(satText(400)));
}

// ---------------------------------------------------------------------------------------------
// Release conversions

class ModelerReleaseConversion : public ModelerEntityFiling {
protected:
  OdResBufPtr guidData(const OdDbObject* object) {
    return object->getXData(u"ACAD_OBJECT_CHANGE_GUID");
  }
};

// Saving to 2010 keeps the GUID as twelve items of extended data; loading takes them back and
// removes the data. Missing or foreign items leave the GUID zero and still remove the data.
TEST_F(ModelerReleaseConversion, GuidAsExtendedData) {
  const OdDb3dSolidPtr solid = solidWith(wrWireArray(), true);
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
  const OdDbModelerGeometryImpl::ChangeGuid guid{7, 8, 9, {1, 2, 3, 4, 5, 6, 7, 8}};
  impl->m_hasChangeGuid = true;
  impl->m_changeGuid = guid;
  impl->decomposeForSave(solid.get(), OdDb::kDwg, OdDb::kAC1024);
  const OdResBufPtr data = guidData(solid.get());
  ASSERT_FALSE(data.isNull());
  int items = 0;
  for (OdResBufPtr item = data->next(); !item.isNull(); item = item->next())
    ++items;
  EXPECT_EQ(items, 12);
  impl->m_changeGuid = {};
  impl->m_hasChangeGuid = false;
  impl->composeForLoad(solid.get(), OdDb::kDwg, OdDb::kAC1024, nullptr);
  EXPECT_TRUE(impl->m_hasChangeGuid);
  EXPECT_TRUE(impl->m_changeGuid == guid);
  EXPECT_TRUE(guidData(solid.get()).isNull());

  for (const int cut : {3, 0}) {
    SCOPED_TRACE(cut);
    OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, u"ACAD_OBJECT_CHANGE_GUID");
    OdResBufPtr tail = chain->setNext(OdResBuf::newRbInt16(1070, 1).get());
    // Data1 of the wrong kind, or missing items.
    tail = tail->setNext(cut == 0 ? OdResBuf::newRbFromOdString(1000, u"x").get()
                                  : OdResBuf::newRbInt32(1071, 5).get());
    solid->setXData(chain.get());
    impl->m_changeGuid = guid;
    impl->composeForLoad(solid.get(), OdDb::kDwg, OdDb::kAC1024, nullptr);
    EXPECT_FALSE(impl->m_hasChangeGuid);
    EXPECT_TRUE(impl->m_changeGuid == OdDbModelerGeometryImpl::ChangeGuid());
    EXPECT_TRUE(guidData(solid.get()).isNull());
  }
  // An entity without a change GUID carries none.
  oddbClearIdMarks(drawing.database);
  impl->decomposeForSave(solid.get(), OdDb::kDwg, OdDb::kAC1024);
  EXPECT_TRUE(guidData(solid.get()).isNull());
}

// Saving to 2013 puts the body's SAB data into the database's table under the entity's handle,
// replacing what a load left there; the save's end takes it out again. Loading takes the data
// into the body.
TEST_F(ModelerReleaseConversion, DataStorageOf2013) {
  const OdDb3dSolidPtr solid = solidWith(wrWireArray(), true);
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
  const Bytes sab = sabBytes(21800);
  impl->m_pBody = rawBody(sab);
  OdDbDatabaseImpl* database = OdDbDatabaseImpl::getImpl(drawing.database);
  const OdDbHandle handle = solid->objectHandle();
  OdBinaryData stale;
  stale.append(OdUInt8(1));
  database->asmDataInsert(handle, stale);
  for (int save = 0; save < 2; ++save) {
    oddbClearIdMarks(drawing.database);
    impl->decomposeForSave(solid.get(), OdDb::kDwg, OdDb::kAC1027);
  }
  OdArray<OdBinaryData> found;
  database->asmDataFind(handle, found);
  ASSERT_EQ(found.length(), 1u);
  EXPECT_EQ(Bytes(found[0].begin(), found[0].end()), sab);
  const OdSmartPtr<OdDbFilerController> controller =
      OdRxObjectImpl<OdDbFilerController>::createObject();
  controller->startDbSaving(drawing.database);
  controller->endDbSaving();
  EXPECT_FALSE(database->asmDataContains(handle));

  // A SAT body cannot be written as SAB without a modeler: its SAT is stored, and read back.
  const Bytes sat = bytesOf(satText(700));
  impl->m_pBody = rawBody(sat);
  oddbClearIdMarks(drawing.database);
  impl->decomposeForSave(solid.get(), OdDb::kDwg, OdDb::kAC1027);
  found.clear();
  database->asmDataFind(handle, found);
  ASSERT_EQ(found.length(), 1u);
  EXPECT_EQ(Bytes(found[0].begin(), found[0].end()), sat);
  impl->m_pBody.release();
  impl->composeForLoad(solid.get(), OdDb::kDwg, OdDb::kAC1027, nullptr);
  EXPECT_EQ(outOf(impl->m_pBody.get(), 0), sat);
  EXPECT_EQ(heldFormat(impl->m_pBody.get()), kAcisSat | 700);
  controller->startDbSaving(drawing.database);
  controller->endDbSaving();
  EXPECT_FALSE(database->asmDataContains(handle));

  OdBinaryData bytes;
  for (const OdUInt8 byte : sab)
    bytes.append(byte);
  database->asmDataInsert(handle, bytes);
  impl->m_pBody.release();
  impl->composeForLoad(solid.get(), OdDb::kDwg, OdDb::kAC1027, nullptr);
  EXPECT_EQ(outOf(impl->m_pBody.get(), 0), sab);
  EXPECT_EQ(heldFormat(impl->m_pBody.get()), kAcisSab | 21800);
  EXPECT_FALSE(database->asmDataContains(handle));
}

} // namespace
