/*
 * Checks what an entity goes through when it is converted for an older release and back. Saving
 * puts properties the release cannot hold into tagged runs of extended data under "ACAD"; loading
 * reads the runs into the fields and removes them. The round-trip tests set fields, save, look at
 * the chain, put in what the older file would hold, load and compare. No file is written, as both
 * steps work on open entities. Further tests cover replacing an entity by simpler pieces, proxy
 * graphics, and annotative entities, which need extra classes registered for the length of the
 * test.
 */
#include "database/entities/base/OdDbEntity.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One group of an extended-data chain, as the tests compare them.
struct Group {
  int code;
  std::u16string text; // strings and run tags
  OdInt64 value = 0;   // integers

  // Groups are compared whole. A member that the group code does not use stays empty or zero, so
  // it cannot spoil a comparison.
  bool operator==(const Group& other) const {
    return code == other.code && text == other.text && value == other.value;
  }
};

// Walks the chain from its head and turns each item into a plain Group, so that one expectation
// can compare a whole chain. A null chain gives an empty vector. An item whose code has no case
// below keeps its place in the order, but only its code is compared.
std::vector<Group> groupsOf(const OdResBufPtr& chain) {
  std::vector<Group> groups;
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next()) {
    Group group{item->groupCode(), {}, 0};
    switch (item->groupCode()) {
    case 1000:
    case 1001:
      group.text = std::u16string(item->getString().wideChars());
      break;
    case 1070:
      // The unsigned cast stops sign extension: 0x9201 held in a signed 16-bit value is -28159,
      // and without the cast that negative number would be stored.
      group.value = OdUInt16(item->getInt16());
      break;
    case 1071:
      // The same for 32 bits, where colour words such as 0xC2FF0000 have the top bit set.
      group.value = OdUInt32(item->getInt32());
      break;
    default:
      break;
    }
    groups.push_back(group);
  }
  return groups;
}

// The 1000 tags of a chain, in order.
std::vector<std::u16string> tagsOf(const OdResBufPtr& chain) {
  std::vector<std::u16string> tags;
  for (const Group& group : groupsOf(chain)) {
    // Only strings that begin with RT count as tags, so a user's own strings and the "$$NoName$$"
    // of a colour run are left out.
    if (group.code == 1000 && group.text.rfind(u"RT", 0) == 0)
      tags.push_back(group.text);
  }
  return tags;
}

class EntityConversionTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase db;

  OdTestEntityPtr addEntity() { return db.open(db.addEntity()); }
  static OdDbEntityImpl* impl(const OdDbEntity* entity) { return OdDbEntityImpl::getImpl(entity); }
  static void save(OdDbEntity* entity, OdDb::DwgVersion version,
                   OdDb::SaveType format = OdDb::kDwg) {
    // Runs only the conversion that comes before a save. The entity stays in memory, so its
    // extended data can be read straight afterwards.
    impl(entity)->decomposeForSave(entity, format, version);
  }
  static void load(OdDbEntity* entity, OdDb::DwgVersion version) {
    // No audit info is passed; a test that needs one calls composeForLoad itself.
    impl(entity)->composeForLoad(entity, OdDb::kDwg, version, nullptr);
  }
  static OdResBufPtr acad(const OdDbEntity* entity) { return entity->getXData(u"ACAD"); }
  // A chain "ACAD" holding the groups after it.
  static OdResBufPtr chain(std::initializer_list<OdResBufPtr> groups) {
    // The head is kept for the return value while last moves along to the group just linked, so
    // the groups stand in the order given.
    const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, u"ACAD");
    OdResBufPtr last = head;
    for (const OdResBufPtr& group : groups)
      last = last->setNext(group.get());
    return head;
  }
  static OdResBufPtr text(int code, const OdChar* value) {
    return OdResBuf::newRbFromOdString(code, value);
  }
};

// ---------------------------------------------------------------------------------------------
// EntityConversion

TEST_F(EntityConversionTest, LineweightRunAtR14ComesBack) {
  const OdTestEntityPtr entity = addEntity();
  entity->setLineWeight(OdDb::kLnWt025);
  save(entity, OdDb::kAC1014);
  EXPECT_EQ(groupsOf(acad(entity)),
            (std::vector<Group>{{1001, u"ACAD"}, {1000, u"RTLwPs"}, {1070, {}, 135}}));
  EXPECT_FALSE(entity->isModified());

  // The older release knows no lineweight: the entity loads by layer and gets it back.
  impl(entity)->m_lineWeight = -1;
  load(entity, OdDb::kAC1014);
  EXPECT_EQ(entity->lineWeight(), OdDb::kLnWt025);
  // With its only run taken out, the whole chain goes, head included. Neither conversion may mark
  // the entity as modified, since the user changed nothing.
  EXPECT_TRUE(acad(entity).isNull());
  EXPECT_FALSE(entity->isModified());

  // From 2000 on the release holds lineweights itself.
  save(entity, OdDb::kAC1015);
  EXPECT_TRUE(acad(entity).isNull());
}

TEST_F(EntityConversionTest, TrueColorRunKeepsAChangedIndex) {
  OdCmColor red;
  red.setRGB(255, 0, 0);
  // 1 is the index nearest to pure red, and 3 stands for an edit made in the older release. The
  // index found at load decides: with 1 the true colour 0xC2FF0000 comes back, with 3 the new
  // index wins. The run is removed in both cases, so an outdated colour cannot return at a later
  // load.
  for (const OdUInt16 indexAtLoad : {OdUInt16(1), OdUInt16(3)}) {
    SCOPED_TRACE(indexAtLoad);
    const OdTestEntityPtr entity = addEntity();
    entity->setColor(red);
    save(entity, OdDb::kAC1015);
    EXPECT_EQ(groupsOf(acad(entity)), (std::vector<Group>{{1001, u"ACAD"},
                                                          {1000, u"RTTcAl"},
                                                          {1070, {}, 0x9201},
                                                          {1071, {}, 0xC2FF0000},
                                                          {1000, u"$$NoName$$"}}));
    // The older file holds the nearest index; a user may have changed it.
    impl(entity)->m_entityColor.setColorIndex(indexAtLoad);
    load(entity, OdDb::kAC1015);
    EXPECT_TRUE(acad(entity).isNull());
    if (indexAtLoad == 1)
      EXPECT_EQ(entity->entityColor().color(), 0xC2FF0000u);
    else
      EXPECT_EQ(entity->colorIndex(), 3);
  }
}

// A colour-book reference that opens to no colour is dropped at load: the entity keeps the
// colour it was read with and the audit information hears of it.
TEST_F(EntityConversionTest, ColourReferenceToNoColourIsDropped) {
  // Makes a colour-book colour by giving it to a new entity, and returns the id of the colour
  // object that the entity then refers to. The two calls differ in name and red value, so erasing
  // one colour leaves the other to be opened.
  const auto bookColour = [&](const OdChar* name, OdUInt8 red) {
    OdCmColor booked;
    booked.setRGB(red, 20, 30);
    booked.setNames(name, u"Book");
    const OdTestEntityPtr holder = addEntity();
    holder->setColor(booked);
    return holder->colorId();
  };
  const OdDbObjectId colourId = bookColour(u"Blue", 10);
  const OdDbObjectId erasedId = bookColour(u"Gone", 11);
  ASSERT_FALSE(colourId.isNull());
  erasedId.openObjectOrThrow(OdDb::kForWrite)->erase();

  struct Row {
    const char* name;
    OdDbObjectId colour;
  };
  // Two ways for an id to lead to no colour: it opens to an object of another class, or its object
  // is erased.
  const Row rows[] = {{"a layer", db.layerZeroId}, {"an erased colour", erasedId}};
  for (const Row& row : rows) {
    for (const bool audited : {false, true}) {
      SCOPED_TRACE(testing::Message() << row.name << (audited ? " audited" : ""));
      const OdTestEntityPtr entity = addEntity();
      // The id goes straight into the field, and index 5 plays the colour read from the file,
      // which has to survive.
      impl(entity)->m_colorId = row.colour;
      impl(entity)->m_entityColor.setColorIndex(5);
      OdTestAuditInfo audit;
      // The bad reference must not stop the load, with or without an audit info. Without one the
      // local audit is never handed over, which is why its counts stay at zero.
      EXPECT_NO_THROW(impl(entity)->composeForLoad(entity, OdDb::kDwg, OdDb::kAC1018,
                                                   audited ? &audit : nullptr));
      EXPECT_TRUE(entity->colorId().isNull());
      EXPECT_EQ(entity->colorIndex(), 5);
      EXPECT_EQ(audit.m_errors.size(), audited ? 1u : 0u);
      EXPECT_EQ(audit.errorsFound(), audited ? 1 : 0);
    }
  }
  // A reference to a colour still composes the colour.
  const OdTestEntityPtr entity = addEntity();
  impl(entity)->m_colorId = colourId;
  load(entity, OdDb::kAC1018);
  EXPECT_EQ(entity->colorId(), colourId);
  // 0xC2 marks a true colour, and 0A 14 1E are the components 10, 20 and 30 set in bookColour. The
  // entity's index was not set here, so the value can only come from the colour object.
  EXPECT_EQ(entity->entityColor().color(), 0xC20A141Eu);
}

TEST_F(EntityConversionTest, RunsStandInReverseOrderAndAllComeBack) {
  // This entity gets a value for each of the seven runs checked below, plus a group of the user's
  // own, so the order of the runs and their removal can be seen in one chain.
  const OdTestEntityPtr entity = addEntity();
  OdCmColor blue;
  blue.setRGB(0, 0, 200);
  entity->setColor(blue);
  entity->setLineWeight(OdDb::kLnWt050);
  OdDbEntityImpl* data = impl(entity);
  // Any resident ids stand in for material and visual styles: the runs keep their handles.
  data->m_materialId = db.byBlockId;
  data->setMaterialKind(OdDbEntityImpl::kMaterialNone);
  data->m_entityFlags |= OdDbEntityImpl::kShadowFlag1;
  data->storeVisualStyleId(0, db.continuousId);
  data->storeVisualStyleId(1, db.byLayerId);
  data->storeVisualStyleId(2, db.layerZeroId);
  const OdCmPackedColor color = data->m_entityColor;
  entity->setXData(chain({text(1000, u"kept")}));

  save(entity, OdDb::kAC1014);
  // The runs stand between the head and the user's group. Such a reverse order results when each
  // run is put in directly behind the head: the lineweight run, put in first, ends up furthest
  // back.
  EXPECT_EQ(tagsOf(acad(entity)),
            (std::vector<std::u16string>{u"RTEdgeStyle", u"RTFaceStyle", u"RTVisualStyle",
                                         u"RTShadowFlags", u"RTMaterial", u"RTTcAl", u"RTLwPs"}));
  EXPECT_EQ(groupsOf(acad(entity)).back(), (Group{1000, u"kept"}));

  // From here the fields are set to what an R14 file would give, so that equality after the load
  // can come only from the runs.
  data->m_lineWeight = -1;
  data->m_materialId = OdDbObjectId();
  data->setMaterialKind(OdDbEntityImpl::kMaterialByLayer);
  // The operator ~ yields an int, so the mask is cast back to the width of the flags before it is
  // applied.
  data->m_entityFlags &= OdUInt8(~OdDbEntityImpl::kShadowMask);
  for (int kind = 0; kind < 3; ++kind)
    data->storeVisualStyleId(kind, OdDbObjectId());
  // This has to be the index nearest to (0, 0, 200). Another index would count as a change by the
  // user, and the true colour would not come back.
  data->m_entityColor.setColorIndex(
      OdCmPackedColor::nearestColorIndex(0, 0, 200)); // what the older file holds
  load(entity, OdDb::kAC1014);
  EXPECT_EQ(data->m_lineWeight, OdDb::kLnWt050);
  EXPECT_EQ(data->m_entityColor, color);
  EXPECT_EQ(data->m_materialId, db.byBlockId);
  EXPECT_EQ(data->m_entityFlags & OdDbEntityImpl::kShadowMask, OdDbEntityImpl::kShadowFlag1);
  EXPECT_EQ(data->visualStyleIdOf(0), db.continuousId);
  EXPECT_EQ(data->visualStyleIdOf(1), db.byLayerId);
  EXPECT_EQ(data->visualStyleIdOf(2), db.layerZeroId);
  // Only the runs are taken out; the user's group stays, and with it the head it needs.
  EXPECT_EQ(groupsOf(acad(entity)), (std::vector<Group>{{1001, u"ACAD"}, {1000, u"kept"}}));
  EXPECT_FALSE(entity->isModified());
}

// The table goes up through the releases, and a run disappears once the release holds the property
// itself: the lineweight at AC1015, the true colour at AC1018b, the shadow flags at AC1021 and the
// edge style at AC1024. Three other rows expect no run either: the release AC1009, the DXF format,
// and a host with SAVEROUNDTRIP off.
TEST_F(EntityConversionTest, WhichReleasesGetWhichRuns) {
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool roundTrip;
    std::vector<std::u16string> tags;
  };
  // These are all the runs this entity can give: it gets no material and no visual style of kind 0
  // or 1, so their tags do not appear.
  const std::vector<std::u16string> all = {u"RTEdgeStyle", u"RTShadowFlags", u"RTTcAl", u"RTLwPs"};
  const Row rows[] = {
      {OdDb::kAC1009, OdDb::kDwg, true, {}},
      {OdDb::kAC1010, OdDb::kDwg, true, all},
      {OdDb::kAC1014, OdDb::kDxf, true, {}},
      {OdDb::kAC1014, OdDb::kDwg, false, {}},
      {OdDb::kAC1015, OdDb::kDwg, true, {u"RTEdgeStyle", u"RTShadowFlags", u"RTTcAl"}},
      {OdDb::kAC1018b, OdDb::kDwg, true, {u"RTEdgeStyle", u"RTShadowFlags"}},
      {OdDb::kAC1021, OdDb::kDwg, true, {u"RTEdgeStyle"}},
      {OdDb::kAC1024, OdDb::kDwg, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.version << " format " << row.format);
    // The switch belongs to the host and outlasts a turn of the loop, so each row sets it before
    // saving.
    db.host.setSAVEROUNDTRIP(row.roundTrip);
    const OdTestEntityPtr entity = addEntity();
    OdCmColor green;
    green.setRGB(0, 255, 0);
    entity->setColor(green);
    entity->setLineWeight(OdDb::kLnWt018);
    impl(entity)->m_entityFlags |= OdDbEntityImpl::kShadowFlag0;
    // Kind 2 is the one saved under the tag RTEdgeStyle.
    impl(entity)->storeVisualStyleId(2, db.continuousId);
    save(entity, row.version, row.format);
    EXPECT_EQ(tagsOf(acad(entity)), row.tags);

    // A plain by-layer entity gets no "ACAD" data at any release.
    const OdTestEntityPtr plain = addEntity();
    save(plain, row.version, row.format);
    EXPECT_TRUE(acad(plain).isNull());
  }
}

TEST_F(EntityConversionTest, MalformedRunsAreReportedAndLoadingGoesOn) {
  const OdTestEntityPtr entity = addEntity();
  // The lineweight tag is followed by a string where an integer belongs. The colour tag has its
  // first integer, but the next tag stands where the 1071 colour word should be. The shadow run is
  // whole, so reading it shows that the loader finds the next tag again after a broken run.
  entity->setXData(chain({text(1000, u"RTLwPs"), text(1000, u"oops"), text(1000, u"RTTcAl"),
                          OdResBuf::newRbInt16(1070, 0x9201), text(1000, u"RTShadowFlags"),
                          OdResBuf::newRbInt16(1070, 2)}));
  // Only the warnings added by the load matter, as the host may hold earlier ones.
  const std::size_t warningsBefore = db.host.m_warnings.size();
  load(entity, OdDb::kAC1014);
  // Two bad runs: the lineweight run stays, the colour run's groups go; the shadow run is read.
  EXPECT_EQ(db.host.m_warnings.size(), warningsBefore + 2);
  EXPECT_NE(std::u16string(db.host.m_warnings.back().wideChars()).find(u"Invalid ResBuf"),
            std::u16string::npos);
  EXPECT_EQ(groupsOf(acad(entity)),
            (std::vector<Group>{{1001, u"ACAD"}, {1000, u"RTLwPs"}, {1000, u"oops"}}));
  // The 2 is the integer of the shadow run. The broken lineweight run leaves its field alone, so
  // the entity stays by layer.
  EXPECT_EQ(impl(entity)->m_entityFlags & OdDbEntityImpl::kShadowMask, 2);
  EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByLayer);
}

TEST_F(EntityConversionTest, BoundaryReactorsUnlessTheChainIsAHatchs) {
  for (const bool hatch : {false, true}) {
    SCOPED_TRACE(hatch);
    const OdTestEntityPtr entity = addEntity();
    const OdDbObjectId reactor = db.addEntity();
    // A chain that starts with ASC_BOUNDS and has a handle between braces is turned into a
    // persistent reactor on that object, and the chain is then removed.
    OdResBufPtr groups = chain({text(1000, u"ASC_BOUNDS"), text(1002, u"{"),
                                OdResBuf::newRbObjectId(1005, reactor), text(1002, u"}")});
    // The extra group goes to the very end, behind the closing brace. Its presence alone makes the
    // loader leave the chain as it is and add no reactor.
    if (hatch)
      OdResBuf::lastInChain(groups.get())->setNext(text(1000, u"HATCH").get());
    entity->setXData(groups);
    load(entity, OdDb::kAC1014);
    EXPECT_EQ(entity->hasPersistentReactor(reactor), !hatch);
    EXPECT_EQ(acad(entity).isNull(), !hatch);
  }
}

TEST_F(EntityConversionTest, AnnotativeDataGoesForR12) {
  const OdTestEntityPtr entity = addEntity();
  // Extended data is kept under a registered application name, so the name is registered before
  // the data is set.
  db.database->newRegApp(u"AcadAnnotative");
  const OdResBufPtr annotative = OdResBuf::newRbFromOdString(1001, u"AcadAnnotative");
  annotative->setNext(OdResBuf::newRbInt16(1070, 1).get());
  entity->setXData(annotative);
  // Setting the data marks the entity as modified. The flag is cleared here, so that the last
  // check shows whether saving raised it.
  impl(entity)->setModified(false);
  // The counterpart to R12: the save for 2000 leaves the data in place, so its loss below is due
  // to the release.
  save(entity, OdDb::kAC1015);
  EXPECT_FALSE(entity->getXData(u"AcadAnnotative").isNull());
  save(entity, OdDb::kAC1009);
  EXPECT_TRUE(entity->getXData(u"AcadAnnotative").isNull());
  EXPECT_FALSE(entity->isModified());
}

TEST_F(EntityConversionTest, ExplodeIntoAnonymousBlockReplacesByPieces) {
  // Nothing drawn: the entity goes.
  {
    // The last argument of the call tells whether the result replaces the entity in the drawing. A
    // new test entity has no points and draws nothing, so there is nothing to put in its place and
    // it is erased.
    const OdTestEntityPtr entity = addEntity();
    const OdDbObjectId id = entity->objectId();
    ASSERT_FALSE(id.isNull());
    EXPECT_TRUE(oddbExplodeIntoAnonymousBlock(entity, OdDb::kAC1014, true).isNull());
    EXPECT_TRUE(id.isErased());
  }
  // One piece: handed back, or taking the entity's place.
  {
    const OdTestEntityPtr entity = addEntity();
    // Two points draw a single line. With false the line is only handed back, belongs to no
    // drawing yet, and leaves the entity resident, so the same entity can serve for the replacing
    // call.
    entity->testImpl()->m_points.append(OdGePoint3d(0, 0, 0));
    entity->testImpl()->m_points.append(OdGePoint3d(4, 0, 0));
    const OdDbObjectPtr piece = oddbExplodeIntoAnonymousBlock(entity, OdDb::kAC1014, false);
    ASSERT_FALSE(OdDbLine::cast(piece).isNull());
    EXPECT_TRUE(piece->objectId().isNull());
    // The id has to be taken before the call. Afterwards the entity has none, and the same id
    // opens to the line, so references to the entity stay valid.
    const OdDbObjectId id = entity->objectId();
    EXPECT_TRUE(oddbExplodeIntoAnonymousBlock(entity, OdDb::kAC1014, true).isNull());
    EXPECT_TRUE(entity->objectId().isNull());
    EXPECT_FALSE(OdDbLine::cast(id.openObjectOrThrow()).isNull());
  }
  // Several pieces: an anonymous block inserted where the entity was.
  const OdTestEntityPtr entity = addEntity();
  entity->setColorIndex(5);
  // Drawn segment by segment, the four points give more than one piece, which leads to the block.
  entity->testImpl()->m_drawSegments = true;
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 1)})
    entity->testImpl()->m_points.append(point);
  const OdDbObjectId id = entity->objectId();
  // Null is returned because the result already stands in the drawing: the block reference has
  // taken over the id and also the colour 5.
  EXPECT_TRUE(oddbExplodeIntoAnonymousBlock(entity, OdDb::kAC1015, true).isNull());
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(id.openObjectOrThrow());
  ASSERT_FALSE(reference.isNull());
  EXPECT_EQ(reference->colorIndex(), 5);
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow());
  EXPECT_EQ(block->getName().leftPart(2), OdString(u"*X"));
  // The exact number of pieces is left open; more than one is what tells this case from the single
  // piece above.
  int count = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ++count;
  EXPECT_GT(count, 1);

  // For R12 a lightweight polyline comes out as a 2D polyline.
  const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
  // The vertices are (0, 0), (1, 2) and (2, 0).
  for (OdUInt32 i = 0; i < 3; ++i)
    polyline->addVertexAt(i, OdGePoint2d(i, i == 1 ? 2.0 : 0.0));
  db.database->addObject(polyline.get(), db.modelSpaceId);
  // Both calls pass false, so the polyline stays as it is after the first one and can be converted
  // again for R12.
  EXPECT_FALSE(
      OdDbPolyline::cast(oddbExplodeIntoAnonymousBlock(polyline, OdDb::kAC1015, false)).isNull());
  const OdDb2dPolylinePtr old =
      OdDb2dPolyline::cast(oddbExplodeIntoAnonymousBlock(polyline, OdDb::kAC1009, false));
  ASSERT_FALSE(old.isNull());
  int vertices = 0;
  for (OdDbObjectIteratorPtr it = old->vertexIterator(); !it->done(); it->step())
    ++vertices;
  EXPECT_EQ(vertices, 3);

  // So does a polyline an entity draws through points in a plane: R12 holds no lightweight
  // polyline.
  const OdTestEntityPtr drawn = addEntity();
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)})
    drawn->testImpl()->m_points.append(point);
  EXPECT_FALSE(
      OdDb2dPolyline::cast(oddbExplodeIntoAnonymousBlock(drawn, OdDb::kAC1009, false)).isNull());
}

TEST_F(EntityConversionTest, SaveAndLoadConversionsGiveTheEntitiesBack) {
  // Every kind of run on one entity each, and a lightweight polyline with identifiers.
  std::vector<OdDbObjectId> ids;
  // Makes an entity, lets setUp change it and keeps only its id. The entity is let go at the end
  // of each call, and the later steps open it again by id, each in the mode it needs.
  const auto add = [&](const std::function<void(OdDbEntity*)>& setUp) {
    const OdTestEntityPtr entity = addEntity();
    setUp(entity);
    ids.push_back(entity->objectId());
  };
  add([](OdDbEntity* e) { e->setLineWeight(OdDb::kLnWt025); });
  add([](OdDbEntity* e) {
    OdCmColor red;
    red.setRGB(255, 0, 0);
    e->setColor(red);
  });
  add([&](OdDbEntity* e) {
    impl(e)->m_materialId = db.byBlockId;
    impl(e)->setMaterialKind(OdDbEntityImpl::kMaterialNone);
  });
  add([](OdDbEntity* e) { impl(e)->m_entityFlags |= OdDbEntityImpl::kShadowFlag0; });
  add([&](OdDbEntity* e) {
    for (int kind = 0; kind < 3; ++kind)
      impl(e)->storeVisualStyleId(kind, db.continuousId);
  });
  // An untouched entity, to show that the conversions also leave nothing behind where there was
  // nothing to convert.
  add([](OdDbEntity*) {});
  {
    const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
    // The points are (0, 0), (1, 1) and (2, 4), with the identifiers 1, 2 and 3 as the last
    // argument.
    for (OdUInt32 i = 0; i < 3; ++i)
      polyline->addVertexAt(i, OdGePoint2d(i, i * i), 0.0, 0.0, 0.0, OdInt32(i + 1));
    ids.push_back(db.database->addObject(polyline.get(), db.modelSpaceId));
  }

  // The common data each entity had, as a DWG copy filer writes it.
  const auto snapshot = [&](const OdDbObjectId& id) {
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow());
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler);
    entity->writeDwgFields(filer);
    std::vector<std::pair<OdTestFilerValueKind, OdInt64>> values;
    // Integer and real are folded into one number, the real in thousandths: 0.25 becomes 250. Only
    // the first real of a value is used and what is finer than a thousandth is cut off, so such
    // differences do not show in the comparison.
    for (const OdTestFilerValue& value : filer->values())
      values.emplace_back(value.kind, value.integer + OdInt64(value.reals[0] * 1000.0));
    return values;
  };
  std::vector<std::vector<std::pair<OdTestFilerValueKind, OdInt64>>> before;
  for (const OdDbObjectId& id : ids)
    before.push_back(snapshot(id));

  // The releases follow one another on the same entities without a reset, so something lost or
  // left over in one round would also show in the next. Unlike in the tests above, the fields are
  // not overwritten between saving and loading.
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(version);
    for (const OdDbObjectId& id : ids) {
      const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite));
      // The flag sits on the id's stub and not on the entity, so letting go of the entity does not
      // clear it. It is taken off before each round.
      id.stub()->clearFlags(OdDbStub::kWritten);
      save(entity, version);
    }
    // Loading begins only when all the entities have been saved, as it would be with a whole
    // drawing.
    for (const OdDbObjectId& id : ids) {
      const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite));
      load(entity, version);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObjectOrThrow());
      // Neither runs nor an extension dictionary may stay behind, whichever of the two a
      // conversion used for its data.
      EXPECT_TRUE(acad(entity).isNull()) << i;
      EXPECT_TRUE(entity->extensionDictionary().isNull()) << i;
      EXPECT_FALSE(entity->isModified()) << i;
      EXPECT_EQ(snapshot(ids[i]), before[i]) << i;
    }
  }
}

TEST_F(EntityConversionTest, ProxyGraphicsHaveTheirHeaderAndOneRecordPerPrimitive) {
  const auto int32At = [](const OdBinaryData& bytes, OdUInt32 offset) {
    // The least significant byte comes first. Each byte is widened to unsigned 32 bits before its
    // shift, so a high top byte is not shifted into a sign bit.
    return OdInt32(OdUInt32(bytes[offset]) | OdUInt32(bytes[offset + 1]) << 8 |
                   OdUInt32(bytes[offset + 2]) << 16 | OdUInt32(bytes[offset + 3]) << 24);
  };
  const auto doubleAt = [](const OdBinaryData& bytes, OdUInt32 offset) {
    OdUInt64 bits = 0;
    // Goes from the highest byte down, so each turn moves the bytes already read up by eight bits.
    // The memcpy then takes the bits over as a double without reading one type through a pointer
    // to another.
    for (int i = 7; i >= 0; --i)
      bits = bits << 8 | bytes[offset + i];
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };

  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(1, 2, 3));
  circle->setRadius(4.0);
  OdBinaryData buffer;
  impl(circle)->writeProxyGraphics(circle, buffer, OdDb::kAC1015);
  // The 72 bytes are a header of 8 and one record of 64. The record starts with its own size at 8
  // and its type at 12; the three doubles of the centre follow at 16, 24 and 32, and the radius at
  // 40.
  ASSERT_EQ(buffer.length(), 72u);
  EXPECT_EQ(int32At(buffer, 0), 72); // total size, header included
  EXPECT_EQ(int32At(buffer, 4), 1);  // records
  EXPECT_EQ(int32At(buffer, 8), 64);
  EXPECT_EQ(int32At(buffer, 12), 2); // circle
  EXPECT_EQ(doubleAt(buffer, 16), 1.0);
  EXPECT_EQ(doubleAt(buffer, 40), 4.0);

  // A lightweight polyline of two straight segments: polylines with their normal from 2000 on.
  const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
  polyline->addVertexAt(0, OdGePoint2d(0, 0));
  polyline->addVertexAt(1, OdGePoint2d(5, 0));
  polyline->addVertexAt(2, OdGePoint2d(5, 5));
  // The old-style polyline is what gets drawn here, since the lightweight one writes no graphics,
  // as the end of the test shows.
  const OdDb2dPolylinePtr old = polyline->convertTo(false);
  // A record of type 6 holds size, type, point count and two points: 4 + 4 + 4 + 2 * 24 = 60
  // bytes. Type 32 adds a normal of 24 bytes and comes to 84. With header and fill record the
  // buffer is 140 or 188 bytes long.
  for (const auto& [version, type, size] :
       {std::tuple{OdDb::kAC1014, 6, 60}, std::tuple{OdDb::kAC1015, 32, 84}}) {
    SCOPED_TRACE(version);
    impl(old)->writeProxyGraphics(old, buffer, version);
    // The fill type the polyline sets comes first (12 bytes), then a record per segment.
    ASSERT_EQ(buffer.length(), OdUInt32(8 + 12 + 2 * size));
    // Three records: the fill record at 8, with its type 20 at 12, and the two segments. The first
    // segment starts at 8 + 12 = 20, so its type is at 24 and its number of points at 28.
    EXPECT_EQ(int32At(buffer, 4), 3);
    EXPECT_EQ(int32At(buffer, 12), 20);
    EXPECT_EQ(int32At(buffer, 20), size);
    EXPECT_EQ(int32At(buffer, 24), type);
    EXPECT_EQ(int32At(buffer, 28), 2);
  }
  // The lightweight polyline itself writes none.
  impl(polyline)->writeProxyGraphics(polyline, buffer, OdDb::kAC1015);
  // The buffer still held the bytes of the last polyline, so finding it empty shows that the call
  // clears it even when there is nothing to write.
  EXPECT_TRUE(buffer.isEmpty());
}

// A deep-clone filer that only keeps what is written.
class DeepCloneFiler : public OdDbDeepCloneFiler {
public:
  DeepCloneFiler(OdDbIdMapping& mapping, OdDbDatabase* database)
      : OdDbDeepCloneFiler(mapping, database) {}
  OdDb::FilerType filerType() const override { return OdDb::kDeepCloneFiler; }
  void processQueue() override {}
};

// An id mapping of pairs within one drawing, registered as "OdDbIdMapping" for a test.
class SameDrawingIdMapping : public OdDbIdMapping {
public:
  // The pair is both question and answer: its key is looked up, and on a hit the whole pair is
  // overwritten with the stored one. On a miss it is left as it was and false is returned.
  bool lookup(OdDbIdPair& pair) const override {
    const auto it = m_pairs.find(pair.key());
    if (it == m_pairs.end())
      return false;
    pair = it->second;
    return true;
  }
  void assign(const OdDbIdPair& pair) override { m_pairs[pair.key()] = pair; }
  // One pointer answers for both ends, because the copies stay in the drawing they come from. It
  // is not owned here and is null until setDestinationDatabase is called.
  OdDbDatabase* destinationDatabase() const override { return m_database; }
  OdDbDatabase* sourceDatabase() const override { return m_database; }
  OdInt32 cloneContext() const override { return 0; }
  OdInt32 duplicateRecordPolicy() const override { return 1; }
  OdDbObjectId xrefBlockId() const override { return OdDbObjectId(); }
  OdDbDeepCloneFilerPtr newDeepCloneFiler() override {
    return OdRxObjectImpl<DeepCloneFiler, OdDbDeepCloneFiler>::createObject(*this, m_database);
  }
  // Only deep cloning within the drawing is supported, so asking for the other kind of filer
  // throws.
  OdDbDeepCloneFilerPtr newWblockCloneFiler() override { throw OdError(eNotImplementedYet); }
  OdRxClass* destinationClass(OdRxClass* represented) override { return represented; }
  void setDestinationDatabase(OdDbDatabase* database) override { m_database = database; }
  // The source is the same drawing as the destination, so the setter above is the only one that
  // changes the pointer.
  void setSourceDatabase(OdDbDatabase*) override {}

  // The function given to the class registry in the annotative test, so that a mapping can be
  // created through the registered name.
  static OdRxObjectPtr create() { return OdRxObjectImpl<SameDrawingIdMapping>::createObject(); }

  std::map<OdDbObjectId, OdDbIdPair> m_pairs;
  OdDbDatabase* m_database = nullptr;
};

// Answers what the test sets.
class SwitchableAnnotativePE : public OdDbAnnotativeObjectPE {
public:
  // One flag answers for all objects, whichever is asked about. Once a save has turned it off, the
  // test has to set it to true again before the next annotative entity.
  bool annotative(const OdDbObject*) const override { return m_annotative; }
  OdResult setAnnotative(OdDbObject*, bool annotative) const override {
    m_annotative = annotative;
    return eOk;
  }
  // Mutable, because setAnnotative is const and still has to store its answer.
  mutable bool m_annotative = true;
};

TEST_F(EntityConversionTest, AnnotativeEntityTakesItsCurrentScale) {
  // These classes are registered only for this test and are taken off at its end in the reverse
  // order.
  OdDbScale::registerClass();
  OdDbAnnotScaleObjectContextData::rxInit();
  OdDbBlkRefObjectContextData::rxInit();
  OdDbAnnotativeObjectPE::rxInit();
  // The extension lives on the stack while the class of the test entity refers to it, so it has to
  // be detached before the test returns.
  OdStaticRxObject<SwitchableAnnotativePE> annotative;
  OdTestEntity::classDescriptor()->attachExtension(OdDbAnnotativeObjectPE::classDescriptor(),
                                                   &annotative);
  {
    auto* collection = static_cast<OdDbAnnotationScaleCollection*>(
        db.database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
    std::vector<OdDbAnnotationScalePtr> contexts;
    // contexts[0] becomes 1:1 and contexts[1] becomes 1:2. The second is made current, while the
    // entities below have the first as their default, so a change of the default can be seen.
    for (const double drawingUnits : {1.0, 2.0}) {
      const OdDbScalePtr scale = OdDbScale::createObject();
      scale->setScaleName(drawingUnits == 1.0 ? OdString(u"1:1") : OdString(u"1:2"));
      scale->setPaperUnits(1.0);
      scale->setDrawingUnits(drawingUnits);
      db.database->addObject(scale.get());
      contexts.push_back(collection->setScaleContext(scale.get()));
    }
    collection->setCurrentContext(contexts[1].get());

    // An entity of the given scales, the first one its default.
    std::vector<OdDbObjectContextDataPtr> data;
    // Each call clears and refills data, so data describes the entity made last. The checks on
    // data must therefore come before the next call.
    const auto annotativeEntity = [&](std::size_t scaleCount) {
      const OdTestEntityPtr entity = addEntity();
      impl(entity)->createContextDataManager();
      // Created with new and handed to the entity's context data manager; nothing in this test
      // deletes it.
      auto* scales = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
      impl(entity)->contextDataManager()->addSubManager(scales);
      data.clear();
      for (std::size_t i = 0; i < scaleCount; ++i) {
        data.push_back(
            OdDbObjectContextData::cast(OdDbBlkRefObjectContextData::pseudoConstructor().get()));
        data.back()->setIsDefaultContext(i == 0);
        data.back()->setContext(contexts[i].get());
        scales->addContextData(data.back().get());
      }
      return entity;
    };

    // Without fidelity the current scale becomes the default one.
    db.host.setSAVEFIDELITY(0);
    // The entity keeps both scales and stays annotative; only the default mark moves from 1:1 to
    // the current 1:2.
    const OdTestEntityPtr plain = annotativeEntity(2);
    save(plain, OdDb::kAC1021);
    EXPECT_FALSE(data[0]->isDefaultContext());
    EXPECT_TRUE(data[1]->isDefaultContext());
    EXPECT_TRUE(annotative.m_annotative);

    // With fidelity one scale puts the entity on the scale's layer and ends its annotation.
    db.host.setSAVEFIDELITY(1);
    const OdTestEntityPtr single = annotativeEntity(1);
    save(single, OdDb::kAC1021);
    // With one scale the entity itself is changed instead of being put into a block. Its id is
    // entered in the database's list of objects to recompose.
    EXPECT_NE(single->layerId(), db.layerZeroId);
    EXPECT_FALSE(annotative.m_annotative);
    // Bound as a reference and not copied, because the same list is searched again after a later
    // save has added to it.
    const OdArray<OdDbObjectId>& recompose =
        OdDbDatabaseImpl::getImpl(db.database.get())->recomposeIds();
    EXPECT_NE(std::find(recompose.begin(), recompose.end(), single->objectId()), recompose.end());

    // With fidelity and two scales the entity's handle goes to a reference to a "*U" block
    // holding one copy per scale, each on its scale's layer with that scale's values.
    annotative.m_annotative = true;
    // The mapping is registered for just this one save, which has to copy the entity once per
    // scale, and is taken off straight after it.
    OdRxClass* mappingClass = odrxRegisterNewClass(
        OdString(u"OdDbIdMapping"), OdRxObject::classDescriptor(), &SameDrawingIdMapping::create);
    const OdTestEntityPtr several = annotativeEntity(2);
    for (std::size_t i = 0; i < data.size(); ++i)
      OdDbBlkRefObjectContextData::cast(data[i])->setPositionInEcs(OdGePoint3d(i + 1.0, 0, 0));
    several->setColorIndex(3);
    // Taken before the save, since afterwards this id belongs to the block reference and no longer
    // to the entity.
    const OdDbObjectId severalId = several->objectId();
    save(several, OdDb::kAC1021);
    odrxUnregisterClass(mappingClass);
    {
      const OdDbBlockReferencePtr reference =
          OdDbBlockReference::cast(severalId.openObjectOrNull(OdDb::kForRead).get());
      ASSERT_FALSE(reference.isNull());
      EXPECT_EQ(reference->colorIndex(), 3);
      EXPECT_FALSE(reference->getXData(u"AcadAnnotativeDecomposition").isNull());
      EXPECT_NE(std::find(recompose.begin(), recompose.end(), severalId), recompose.end());
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
          reference->blockTableRecord().openObjectOrNull(OdDb::kForRead).get());
      ASSERT_FALSE(block.isNull());
      EXPECT_EQ(std::u16string(block->getName().wideChars()).rfind(u"*U", 0), 0u);
      EXPECT_EQ(block->blockScaling(), 1);
      // Layer and points of each copy are collected in block order, which follows the order of the
      // scales: the first copy belongs to 1:1 and the second to 1:2.
      std::vector<std::pair<OdDbObjectId, OdGePoint3dArray>> copies;
      for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        const OdTestEntityPtr copy = OdTestEntity::cast(it->entity(OdDb::kForRead).get());
        ASSERT_FALSE(copy.isNull());
        EXPECT_EQ(copy->colorIndex(), 3);
        copies.emplace_back(copy->layerId(), copy->testImpl()->m_points);
      }
      ASSERT_EQ(copies.size(), 2u);
      // The first scale's layer is the one the single-scale entity went to.
      EXPECT_EQ(copies[0].first, single->layerId());
      EXPECT_NE(copies[1].first, copies[0].first);
      EXPECT_NE(copies[1].first, db.layerZeroId);
      for (std::size_t i = 0; i < copies.size(); ++i) {
        ASSERT_EQ(copies[i].second.length(), 1u);
        EXPECT_EQ(copies[i].second[0], OdGePoint3d(i + 1.0, 0, 0));
      }
    }

    // From 2010 on nothing is decomposed.
    annotative.m_annotative = true;
    // SAVEFIDELITY is still on and the current scale still differs from the default, so the entity
    // stays whole only because of the release.
    const OdTestEntityPtr current = annotativeEntity(2);
    save(current, OdDb::kAC1024);
    EXPECT_TRUE(data[0]->isDefaultContext());
    EXPECT_TRUE(annotative.m_annotative);
  }
  // A null extension detaches the stack object, so the class is not left with a pointer to it.
  OdTestEntity::classDescriptor()->attachExtension(OdDbAnnotativeObjectPE::classDescriptor(),
                                                   nullptr);
  // The drawing is let go while the classes of its scales and context data are still registered,
  // and only then are those classes taken off. The inner block above has already let go of the
  // entities and contexts.
  db.database.release();
  OdDbAnnotativeObjectPE::rxUninit();
  OdDbBlkRefObjectContextData::rxUninit();
  OdDbAnnotScaleObjectContextData::rxUninit();
  OdDbScale::unregisterClass();
}

} // namespace
