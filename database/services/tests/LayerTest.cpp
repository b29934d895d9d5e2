/*
 * Tests layer records and the layer table: defaults and limits, special names, drawing traits,
 * viewport overrides, audit, DXF and DWG filing, and the changes made when saving to or loading
 * from other releases. A LayerFixture gives each test its own database and opens layers by id.
 * Filing tests write a layer to an in-memory filer, sometimes alter the items, then rewind and
 * read them into a layer; conversion tests call decomposeForSave and composeForLoad directly.
 * Blocks and release() calls end a write before a later step looks at the same object, so their
 * order matters.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbAnnoScaleInfo.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;
using Impl = OdDbLayerTableRecordImpl;

struct LayerFixture {
  // The undo record is started as soon as the database exists, before a test changes any layer.
  LayerFixture() : database(scope.host().createDatabase(true, 0)) { database->startUndoRecord(); }

  OdDbLayerTablePtr table(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow(mode));
  }
  OdDbObjectId addLayer(const OdChar* name) {
    const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    record->setName(OdString(name));
    return table(OdDb::kForWrite)->add(record.get());
  }
  // Opens for writing unless told otherwise, the reverse of table(); tests pass kForRead where
  // they just look.
  static OdDbLayerTableRecordPtr open(const OdDbObjectId& id,
                                      OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbLayerTableRecord::cast(id.openObjectOrThrow(mode, true));
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// Layer traits that keep what they are given.
class RecordingLayerTraits : public OdGiLayerTraits {
public:
  // Keeps the whole packed value, method byte included, so a comparison also shows whether the
  // colour came as an index or as a true colour.
  void setColor(const OdCmPackedColor& color) override { m_color = color.color(); }
  void setLineweight(OdDb::LineWeight lineWeight) override { m_lineWeight = lineWeight; }
  void setLinetype(OdDbStub* linetypeId) override { m_linetype = OdDbObjectId(linetypeId); }
  // Keeps the type and drops the id of the plot style.
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub*) override {
    m_plotStyleType = type;
  }
  void setMaterial(OdDbStub* materialId) override { m_material = OdDbObjectId(materialId); }
  void setTransparency(const OdCmPackedTransparency& transparency) override {
    m_transparency = transparency.value();
  }

  // The values the test compares are neither zero nor null, so a zero or null left in a compared
  // field means that its setter was not called.
  OdUInt32 m_color = 0;
  OdInt32 m_lineWeight = 0;
  OdDbObjectId m_linetype;
  OdInt32 m_plotStyleType = 0;
  OdDbObjectId m_material;
  OdUInt32 m_transparency = 0;
};

// The layer was given nothing but a name, so these are the values later tests may take for
// granted.
TEST(LayerRecord, NewLayerDefaults) {
  LayerFixture f;
  const OdDbLayerTableRecordPtr layer = f.open(f.addLayer(u"New"), OdDb::kForRead);
  // The high byte C3 marks a colour given by index, and the low byte is the index, 7.
  EXPECT_EQ(layer->color().color(), 0xC3000007u);
  EXPECT_EQ(layer->linetypeObjectId(), f.database->getLinetypeContinuousId());
  // -3 is the code for the default lineweight and not a width.
  EXPECT_EQ(layer->lineWeight(), -3);
  EXPECT_TRUE(layer->isPlottable());
  EXPECT_FALSE(layer->isOff());
  EXPECT_FALSE(layer->isFrozen());
  EXPECT_FALSE(layer->isLocked());
  // A layer counts as in use until usage data has been generated; see the UsageData test.
  EXPECT_TRUE(layer->isInUse());
  // The high byte 02 says that an alpha value follows, and the low byte FF means fully opaque.
  EXPECT_EQ(layer->transparency().value(), 0x020000FFu);
  EXPECT_TRUE(layer->description().isEmpty());
  EXPECT_EQ(layer->materialId(), f.database->getMaterialGlobalId());
  EXPECT_FALSE(layer->isHidden());
}

// The indices 0 and 256 mean ByBlock and ByLayer, which a layer cannot take because ByLayer is
// resolved through the layer itself. That leaves 1 to 255, and the upper end is accepted here.
TEST(LayerRecord, ColourIndexRange) {
  LayerFixture f;
  OdDbLayerTableRecordPtr layer = f.open(f.addLayer(u"Colours"));
  EXPECT_EQ(odTestCodeOf([&] { layer->setColorIndex(0); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { layer->setColorIndex(256); }), eInvalidInput);
  layer->setColorIndex(255);
  EXPECT_EQ(layer->colorIndex(), 255);
}

// These rules hang on the name a layer has at the moment, so a rename can switch them on or off.
TEST(LayerRecord, SpecialNames) {
  LayerFixture f;
  OdDbLayerTableRecordPtr defpoints = f.open(f.addLayer(u"defpoints"));
  defpoints->setIsPlottable(true);
  // The name wins over the flag just set, whatever its letter case. After the rename the same
  // layer plots without the flag being set again.
  EXPECT_FALSE(defpoints->isPlottable());
  defpoints->setName(OdString(u"Points"));
  EXPECT_TRUE(defpoints->isPlottable());

  OdDbLayerTableRecordPtr zero = f.open(f.database->getLayerZeroId());
  // Giving layer 0 the name it already has is accepted; a different name is refused.
  zero->setName(OdString(u"0"));
  EXPECT_EQ(odTestCodeOf([&] { zero->setName(OdString(u"Zero")); }), eInvalidInput);
  EXPECT_EQ(zero->erase(), eObjectCantBeErased);
  // This layer is called Points by now, and an ordinary layer can be erased.
  EXPECT_EQ(defpoints->erase(), eOk);

  // The leading asterisk is what makes a layer hidden.
  OdDbLayerTableRecordPtr hidden = f.open(f.addLayer(u"*ADSK_CONSTRAINTS"));
  EXPECT_TRUE(hidden->isHidden());
}

TEST(LayerRecord, CurrentLayerStays) {
  LayerFixture f;
  const OdDbObjectId current = f.addLayer(u"Current");
  // Being current protects a layer from erasure just as being layer 0 does, with the same error
  // code.
  f.database->setCLAYER(current);
  EXPECT_EQ(f.open(current)->erase(), eObjectCantBeErased);
}

// The description lives in the layer's extended data under one application name, as the second
// string. With a single string there, it reads as empty.
TEST(LayerRecord, DescriptionIsTheSecondText) {
  LayerFixture f;
  OdDbLayerTableRecordPtr layer = f.open(f.addLayer(u"Described"));
  // An application name has to be registered before extended data can be attached under it.
  f.database->newRegApp(OdString(u"AcAecLayerStandard"));
  // Group 1001 opens an application's data with its name, and group 1000 is a string.
  OdResBufPtr data = OdResBuf::newRbFromOdString(1001, OdString(u"AcAecLayerStandard"));
  data->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"x")).get());
  layer->setXData(data.get());
  EXPECT_TRUE(layer->description().isEmpty());
  layer->setDescription(OdString(u"d"));
  EXPECT_EQ(odTestPrintable(layer->description()), "d");
  // The item after the application name is the first string. It must still be "x", as the
  // description goes behind it and does not replace it.
  const OdResBufPtr stored = layer->getXData(OdString(u"AcAecLayerStandard"));
  ASSERT_FALSE(stored->next().isNull());
  EXPECT_EQ(odTestPrintable(stored->next()->getString()), "x");

  // A layer without any such data also takes a description, so the setter builds what it needs.
  OdDbLayerTableRecordPtr fresh = f.open(f.addLayer(u"Fresh"));
  fresh->setDescription(OdString(u"new"));
  EXPECT_EQ(odTestPrintable(fresh->description()), "new");
}

TEST(LayerRecord, TransparencyFromExtendedData) {
  struct Row {
    OdUInt32 stored;
    OdUInt32 read;
  };
  // The first value carries method byte 02 and is read as it is stored. The second has 01 there,
  // which is not accepted as an alpha value, so the layer reads as opaque, 0x020000FF, in spite of
  // its low byte 80.
  const Row rows[] = {{0x02000080, 0x02000080}, {0x01000080, 0x020000FF}};
  LayerFixture f;
  f.database->newRegApp(OdString(u"AcCmTransparency"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    // Both layers stay in the table, so each row needs a name of its own.
    OdDbLayerTableRecordPtr layer =
        f.open(f.addLayer(row.stored == 0x02000080 ? u"Half" : u"Other"));
    OdResBufPtr data = OdResBuf::newRbFromOdString(1001, OdString(u"AcCmTransparency"));
    // Group 1071 is a signed 32-bit integer; the cast keeps the bits.
    data->setNext(OdResBuf::newRbInt32(1071, static_cast<OdInt32>(row.stored)).get());
    layer->setXData(data.get());
    EXPECT_EQ(layer->transparency().value(), row.read);
  }
}

// setAttributes does two things at once: it passes the layer's properties to the traits and
// returns flag bits, and both are checked.
TEST(LayerRecord, DrawingTraitsAndFlags) {
  LayerFixture f;
  {
    OdDbLayerTableRecordPtr zero = f.open(f.database->getLayerZeroId());
    // Layer 0 is frozen beforehand so that the returned flags differ from those of an untouched
    // layer.
    zero->setIsFrozen(true);
  }
  OdStaticRxObject<RecordingLayerTraits> traits;
  const OdUInt32 zeroFlags =
      f.open(f.database->getLayerZeroId(), OdDb::kForRead)->setAttributes(&traits);
  // The mask covers the four bits 0x8000, 0x10000, 0x20000 and 0x40000. Three are expected, so the
  // comparison also demands that 0x20000 is clear.
  EXPECT_EQ(zeroFlags & 0x78000u, 0x8000u | 0x10000u | 0x40000u);
  EXPECT_EQ(traits.m_color, 0xC3000007u);
  EXPECT_EQ(traits.m_linetype, f.database->getLinetypeContinuousId());
  EXPECT_EQ(traits.m_plotStyleType, 3);
  EXPECT_EQ(traits.m_transparency, 0x020000FFu);

  const OdDbObjectId defpoints = f.addLayer(u"Defpoints");
  // The bit 0x40000, set for layer 0 above, is missing for Defpoints, a layer that never reports
  // itself as plottable.
  EXPECT_EQ(f.open(defpoints, OdDb::kForRead)->setAttributes(&traits) & 0x40000u, 0u);
  // Other traits get no layer flags.
  EXPECT_EQ(f.open(defpoints, OdDb::kForRead)->setAttributes(nullptr), 0u);
}

TEST(LayerRecord, AuditRepairsColourAndLinetype) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"Broken");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    // setColor accepts a ByLayer colour that setColorIndex would refuse as index 256, which gives
    // the audit something to repair. A layer with ByLayer colour or linetype would refer to
    // itself.
    layer->setColor(OdCmColor(OdCmPackedColor::kByLayer));
    layer->setLinetypeObjectId(f.database->getLinetypeByLayerId());
  }
  OdTestAuditInfo audit;
  // Fix mode has to be on before the audit runs; without it errors are counted but nothing is
  // changed.
  audit.setFixMode(true);
  f.open(id, OdDb::kForWrite)->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 2);
  ASSERT_EQ(audit.m_errors.size(), 2u);
  // The colour is reported before the linetype. 192 is 0xC0, the method byte of a ByLayer colour.
  EXPECT_EQ(odTestPrintable(audit.m_errors[0].value), "Color method 192");
  const OdDbLayerTableRecordPtr layer = f.open(id, OdDb::kForRead);
  // The repair falls back to what a new layer has, colour 7 and the Continuous linetype.
  EXPECT_EQ(layer->colorIndex(), 7);
  EXPECT_EQ(layer->linetypeObjectId(), f.database->getLinetypeContinuousId());
}

// Writes the override xrecord of a property: one entry per viewport.
void writeOverrides(OdDbObject* layer, const OdChar* key, const OdChar* tag,
                    const std::vector<std::pair<OdDbObjectId, OdInt32>>& entries) {
  OdDbXrecordPtr xrecord = oddbOpenXrecord(layer, OdString(key), /*create=*/true);
  // A bare item that survives if there are no entries; otherwise the first entry replaces it as
  // the head.
  OdResBufPtr head = OdResBuf::newRb(102);
  OdResBufPtr last;
  for (const auto& [viewport, value] : entries) {
    // An entry is three items: the tag in group 102, the viewport's id in 335 and the value in 90.
    // Two entries thus make a chain of six.
    OdResBufPtr item = OdResBuf::newRbFromOdString(102, OdString(tag));
    if (last.isNull())
      head = item;
    else
      last->setNext(item.get());
    // setNext returns the item just linked, so last ends on the 90 item, where the next entry's
    // tag is hung.
    last = item->setNext(OdResBuf::newRbObjectId(335, viewport).get())
               ->setNext(OdResBuf::newRbInt32(90, value).get());
  }
  xrecord->setFromResBufChain(head.get());
}

// Ordinary layers stand in for the viewports, since the lookup compares ids and does not need real
// viewports.
TEST(LayerOverrides, PerViewportValues) {
  LayerFixture f;
  const OdDbObjectId viewportA = f.addLayer(u"ViewportA");
  const OdDbObjectId viewportB = f.addLayer(u"ViewportB");
  const OdDbObjectId viewportC = f.addLayer(u"ViewportC");
  const OdDbObjectId id = f.addLayer(u"Overridden");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    // The layer's own colour, 3, is the answer for a viewport without an entry.
    layer->setColorIndex(3);
    // Group 90 is a signed 32-bit integer, hence the casts of packed colours with the top bit set.
    writeOverrides(layer.get(), u"ADSK_XREC_LAYER_COLOR_OVR", u"{ADSK_LYR_COLOR_OVERRIDE",
                   {{viewportA, static_cast<OdInt32>(0xC3000001)},
                    {viewportB, static_cast<OdInt32>(0xC3000005)}});
    // The key is right but the tag is in small letters, so the value 50 must not be found and the
    // layer's own -3 is returned.
    writeOverrides(layer.get(), u"ADSK_XREC_LAYER_LINEWT_OVR", u"{adsk_lyr_linewt_override",
                   {{viewportA, 50}});
  }
  const OdDbLayerTableRecordPtr layer = f.open(id, OdDb::kForRead);
  bool found = false;
  EXPECT_EQ(layer->colorOverride(viewportA, &found).colorIndex(), 1);
  EXPECT_TRUE(found);
  EXPECT_EQ(layer->colorOverride(viewportB, &found).colorIndex(), 5);
  // found is still true from the lookup before, so the false that follows shows that a miss writes
  // the flag too.
  EXPECT_EQ(layer->colorOverride(viewportC, &found).colorIndex(), 3);
  EXPECT_FALSE(found);
  // A tag in another letter case is not found.
  EXPECT_EQ(layer->lineWeightOverride(viewportA, &found), -3);
  EXPECT_FALSE(found);
  EXPECT_TRUE(layer->hasViewportOverrides());
  // False tells the caller that the layer looks different from viewport to viewport and has to be
  // drawn for each one. A layer without overrides returns true below.
  EXPECT_FALSE(layer->worldDraw(nullptr));

  const OdDbLayerTableRecordPtr plain = f.open(viewportC, OdDb::kForRead);
  EXPECT_FALSE(plain->hasViewportOverrides());
  EXPECT_TRUE(plain->worldDraw(nullptr));
  // Without an override the layer's own transparency comes back, here the opaque default.
  EXPECT_EQ(plain->transparencyOverride(viewportA, &found).value(), 0x020000FFu);
  EXPECT_FALSE(found);
}

// Whether a layer is in use is a stored answer, not computed on each question: it changes when
// generateUsageData looks for references.
TEST(LayerTable, UsageData) {
  LayerFixture f;
  const OdDbObjectId unused = f.addLayer(u"A");
  const OdDbObjectId used = f.addLayer(u"B");
  // A layer another object points at: a layer filter record would, here an xrecord item.
  OdDbLayerTableRecordPtr holder = f.open(f.database->getLayerZeroId());
  // The pointer is kept in an xrecord on layer 0, so B is referenced while A is not.
  OdDbXrecordPtr pointer = oddbOpenXrecord(holder.get(), OdString(u"TEST_POINTER"), true);
  OdResBufPtr chain = OdResBuf::newRbObjectId(340, used);
  pointer->setFromResBufChain(chain.get());
  // Both objects are let go before the usage data is generated, so that the new pointer is fully
  // written when references are counted.
  pointer.release();
  holder.release();
  // Before the first count even the unreferenced layer claims to be in use.
  EXPECT_TRUE(f.open(unused, OdDb::kForRead)->isInUse());
  f.table()->generateUsageData();
  EXPECT_FALSE(f.open(unused, OdDb::kForRead)->isInUse());
  EXPECT_TRUE(f.open(used, OdDb::kForRead)->isInUse());
}

// Layer 0 has to be the first item of the table. The test moves it, then audits twice, first
// reporting and then repairing.
TEST(LayerTable, AuditKeepsLayerZeroFirst) {
  LayerFixture f;
  f.addLayer(u"A");
  f.addLayer(u"B");
  f.addLayer(u"C");
  const OdDbObjectId zero = f.database->getLayerZeroId();
  {
    OdDbLayerTablePtr table = f.table(OdDb::kForWrite);
    OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(table);
    // The items are 0, A, B and C at indices 0 to 3. Swapping the ends puts layer 0 at index 3,
    // the number in the expected message.
    std::swap(impl->m_items[0], impl->m_items[3]);
    // The order by name was built for the old positions, so it has to be marked stale after the
    // swap.
    impl->m_sorted = false;
  }
  // Fix mode is off here, so the misplaced item stays and the second audit finds it again.
  OdTestAuditInfo report;
  f.table(OdDb::kForWrite)->audit(&report);
  EXPECT_EQ(report.errorsFound(), 1);
  ASSERT_EQ(report.m_errors.size(), 1u);
  EXPECT_EQ(odTestPrintable(report.m_errors[0].value), "Layer 0 has invalid index 3");
  OdTestAuditInfo fix;
  fix.setFixMode(true);
  f.table(OdDb::kForWrite)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 1);
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(f.table())->m_items[0].m_id, zero);
}

TEST(LayerTable, AuditCreatesLayerZero) {
  LayerFixture f;
  {
    OdDbLayerTableRecordPtr zero = f.open(f.database->getLayerZeroId());
    // setName refuses to rename layer 0, so the name is set beneath it to get a table without that
    // layer.
    OdDbSymbolTableRecordImpl::getImpl(zero)->setNameRaw(OdString(u"Zero"));
    // A lookup by name relies on the sorted order, which the raw rename has made stale.
    OdDbSymbolTableImpl::getImpl(f.table(OdDb::kForWrite))->m_sorted = false;
  }
  OdTestAuditInfo report;
  f.table(OdDb::kForWrite)->audit(&report);
  EXPECT_EQ(report.errorsFound(), 1);
  EXPECT_EQ(report.errorsFixed(), 0);
  // The reporting audit created nothing: layer 0 is still not found by name.
  EXPECT_TRUE(f.table()->getAt(OdString(u"0")).isNull());
  OdTestAuditInfo fix;
  fix.setFixMode(true);
  f.table(OdDb::kForWrite)->audit(&fix);
  // Created at the end, then moved first: two errors.
  EXPECT_EQ(fix.errorsFixed(), 2);
  EXPECT_FALSE(f.table()->getAt(OdString(u"0")).isNull());
}

// The DXF groups of a layer's own data (after the record base's).
std::vector<int> layerGroups(const OdTestDxfFiler& filer) {
  std::vector<int> codes = filer.groupCodes();
  // The layer's own groups begin with the colour, 62, so everything before it belongs to the base.
  // Without a 62 the result is empty.
  const auto start = std::find(codes.begin(), codes.end(), 62);
  return std::vector<int>(start, codes.end());
}

// Each release adds groups to a layer's DXF data, and older ones must not receive groups they do
// not know.
TEST(LayerFiling, DxfGroupsByRelease) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"Groups");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    // The layer has a true colour so that group 420 has something to carry, and it is off so that
    // the colour index must come out negative.
    OdCmColor color;
    color.setRGB(10, 20, 30);
    layer->setColor(color);
    layer->setIsOff(true);
  }
  struct Row {
    OdDb::DwgVersion version;
    OdDb::FilerType type;
    std::vector<int> groups;
  };
  // AC1014 takes the colour index and the linetype, 62 and 6. AC1015 adds lineweight 370 and plot
  // style 390, AC1018b the true colour 420, and AC1027 material 347 and visual style 348. The bag
  // filer also gets the plot flag 290, which the file filer leaves out while the layer plots.
  const Row rows[] = {
      {OdDb::kAC1014, OdDb::kFileFiler, {62, 6}},
      {OdDb::kAC1015, OdDb::kFileFiler, {62, 6, 370, 390}},
      {OdDb::kAC1018b, OdDb::kFileFiler, {62, 420, 6, 370, 390}},
      {OdDb::kAC1027, OdDb::kFileFiler, {62, 420, 6, 370, 390, 347, 348}},
      {OdDb::kAC1027, OdDb::kBagFiler, {62, 420, 6, 290, 370, 390, 347, 348}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.version << "/" << row.type);
    const auto dxf = OdTestDxfFiler::create(row.type, row.version, f.database.get());
    f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
    EXPECT_EQ(layerGroups(*dxf), row.groups);
    // The layer's groups are the last ones written, so the total less their number is the position
    // of the 62. With 10 codes in all and 5 of the layer's own, that is index 5. An off layer has
    // a negative colour there.
    EXPECT_LT(dxf->items()[dxf->groupCodes().size() - row.groups.size()].integer, 0);
  }
}

// Writes a layer, replaces its colour item with the row's value and reads the result into a second
// layer.
TEST(LayerFiling, DxfColourSignAndRoundTrip) {
  LayerFixture f;
  struct Row {
    OdInt16 written;
    OdUInt16 index;
    bool off;
    std::size_t reports;
  };
  // A negative colour means the layer is off: -5 reads as index 5, off. 0 and 300 are outside the
  // range of indices, so they become 7 with one report each; 12 is taken as it is.
  const Row rows[] = {{-5, 5, true, 0}, {0, 7, false, 1}, {300, 7, false, 1}, {12, 12, false, 0}};
  const OdDbObjectId source = f.addLayer(u"Source");
  {
    OdDbLayerTableRecordPtr layer = f.open(source);
    // These two values differ from the defaults, so finding them on the target proves that they
    // came through the filer.
    layer->setIsPlottable(false);
    layer->setLineWeight(OdDb::kLnWt050);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written);
    const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
    f.open(source, OdDb::kForRead)->writeDxfFields(dxf.get());
    OdTestDxfFiler& items = *dxf;
    // The filer offers its items as constant, so the cast is needed to change the written 62 in
    // place.
    for (std::size_t i = 0; i < items.items().size(); ++i)
      if (items.groupCodes()[i] == 62)
        const_cast<OdTestFilerValue&>(items.items()[i]).integer = row.written;
    OdTestAuditInfo audit;
    const auto controller = OdTestFilerController::create();
    // Problems met while reading are reported to the audit info that the filer's controller
    // carries, so it is attached before readDxfFields.
    controller->setAuditInfo(&audit);
    dxf->setController(controller.get());
    const OdDbObjectId target = f.addLayer(u"Target");
    dxf->rewind();
    OdDbLayerTableRecordPtr layer = f.open(target);
    ASSERT_EQ(layer->readDxfFields(dxf.get()), eOk);
    EXPECT_EQ(layer->colorIndex(), row.index);
    EXPECT_EQ(layer->isOff(), row.off);
    EXPECT_FALSE(layer->isPlottable());
    EXPECT_EQ(layer->lineWeight(), OdDb::kLnWt050);
    EXPECT_EQ(audit.m_errors.size(), row.reports);
    // Erasing the target frees its name for the next row, which adds a layer called Target again.
    layer->erase();
  }
}

// In DXF a layer names its linetype, and that name cannot be looked up until the linetype table is
// loaded. The loader therefore keeps a resolver and binds the id afterwards.
TEST(LayerFiling, LinetypeNamedBeforeItsTableIsBoundAfterLoading) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"Early");
  const OdDbDxfLoaderPtr loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  dxf->setController(loader.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
  // The linetype table is not there yet while the layer is read.
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(f.database.get());
  // Taking the table's id away for the time of reading imitates a file in which the layer comes
  // first.
  const OdDbObjectId linetypes = impl->m_linetypeTableId;
  impl->m_linetypeTableId = OdDbObjectId();
  dxf->rewind();
  OdDbLayerTableRecordPtr layer = f.open(id);
  // The id is cleared so that Continuous at the end can come from the resolver and not from the
  // layer's creation.
  Impl::getImpl(layer)->m_linetypeId = OdDbObjectId();
  ASSERT_EQ(layer->readDxfFields(dxf.get()), eOk);
  layer.release();
  // The table has to be back before the resolvers run, as they look the name up in it.
  impl->m_linetypeTableId = linetypes;
  EXPECT_EQ(loader->numLoadResolvers(), 1u);
  loader->resolveLoadResolvers();
  EXPECT_EQ(Impl::getImpl(f.open(id, OdDb::kForRead))->m_linetypeId,
            f.database->getLinetypeContinuousId());
}

// The items of the layer's round-trip xrecord as "group:text" strings; empty without one.
std::vector<std::string> roundTripItems(OdDbObject* layer) {
  std::vector<std::string> items;
  const OdDbXrecordPtr xrecord =
      oddbOpenXrecord(layer, OdString(u"ACAD_XREC_ROUNDTRIP"), /*create=*/false);
  // A missing xrecord gives an empty list, as an empty one does.
  if (xrecord.isNull())
    return items;
  for (OdResBufPtr item = xrecord->getResBufChain(layer->database()); !item.isNull();
       item = item->next()) {
    std::string text = std::to_string(item->groupCode());
    // Text is added for groups 102 and 1. Other groups show just their number, so "280" says that
    // a value is there and not which one.
    if (item->groupCode() == 102 || item->groupCode() == 1)
      text += ":" + odTestPrintable(item->getString());
    items.push_back(text);
  }
  return items;
}

// A release that cannot store some layer properties gets them as tagged pairs in an xrecord when
// saving. Loading turns the pairs back into properties.
TEST(LayerConversions, RoundTripPairsForOldReleases) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"OLD");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    layer->setIsPlottable(false);
    layer->setLineWeight(OdDb::kLnWt050);
    OdCmColor color;
    color.setRGB(200, 10, 10);
    layer->setColor(color);
    layer->setMaterialId(f.database->getMaterialGlobalId());
    OdDbObjectImpl::getImpl(layer.get())->decomposeForSave(layer.get(), OdDb::kDwg, OdDb::kAC1014);
    const std::vector<std::string> items = roundTripItems(layer.get());
    // A pair is a 102 tag and one value item, and the order is fixed. The one true colour makes
    // two pairs, COLORACI with an index and COLORTRUE with the full value.
    const std::vector<std::string> expected = {
        "102:LINEWEIGHT",       "280",
        "102:PLOTSTYLENAMESTR", "1:" + odTestPrintable(layer->plotStyleName()),
        "102:PLOTBIT",          "280",
        "102:COLORACI",         "70",
        "102:COLORTRUE",        "90",
        "102:MATERIAL",         "340"};
    EXPECT_EQ(items, expected);

    // Loading takes everything back and drops the emptied xrecord.
    OdCmColor plain;
    // The properties are overwritten first, so what is found after loading must have come from the
    // xrecord.
    plain.setColorIndex(3);
    layer->setColor(plain);
    layer->setIsPlottable(true);
    layer->setLineWeight(OdDb::kLnWtByLwDefault);
    layer->setMaterialId(OdDbObjectId());
    OdDbObjectImpl::getImpl(layer.get())
        ->composeForLoad(layer.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
    EXPECT_TRUE(roundTripItems(layer.get()).empty());
    EXPECT_FALSE(layer->isPlottable());
    EXPECT_EQ(layer->lineWeight(), OdDb::kLnWt050);
    // The colour comes back as the exact true colour, not as the index that was stored beside it.
    EXPECT_EQ(layer->color().red(), 200);
    EXPECT_TRUE(layer->color().isByColor());
  }
  // DXF saves and new releases write no pairs.
  OdDbLayerTableRecordPtr layer = f.open(id);
  OdDbObjectImpl::getImpl(layer.get())->decomposeForSave(layer.get(), OdDb::kDxf, OdDb::kAC1014);
  EXPECT_TRUE(roundTripItems(layer.get()).empty());
  // The same layer with the same properties saves no pairs for AC1021, so the release decides and
  // not the values.
  OdDbObjectImpl::getImpl(layer.get())->decomposeForSave(layer.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_TRUE(roundTripItems(layer.get()).empty());
}

// The value after LINEWEIGHT has to be in group 280. Another group there ends the reading of the
// chain, and nothing behind it is used.
TEST(LayerConversions, LineweightTagFollowedByAnotherGroupCutsTheChain) {
  LayerFixture f;
  OdDbLayerTableRecordPtr layer = f.open(f.addLayer(u"Cut"));
  layer->setLineWeight(OdDb::kLnWt035);
  OdDbXrecordPtr xrecord = oddbOpenXrecord(layer.get(), OdString(u"ACAD_XREC_ROUNDTRIP"), true);
  OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(u"LINEWEIGHT"));
  // The pair PLOTBIT with 280 is well formed and would make the layer not plottable if it were
  // reached.
  chain->setNext(OdResBuf::newRbInt16(70, 11).get())
      ->setNext(OdResBuf::newRbFromOdString(102, OdString(u"PLOTBIT")).get())
      ->setNext(OdResBuf::newRbInt8(280, 0).get());
  xrecord->setFromResBufChain(chain.get());
  xrecord.release();
  OdDbObjectImpl::getImpl(layer.get())
      ->composeForLoad(layer.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
  // The lineweight keeps its value, and the layer still plots because the chain was cut before
  // PLOTBIT. The rest of the chain is dropped as well.
  EXPECT_EQ(layer->lineWeight(), OdDb::kLnWt035);
  EXPECT_TRUE(layer->isPlottable());
  EXPECT_TRUE(roundTripItems(layer.get()).empty());
}

TEST(LayerConversions, DamagedChainIsCutAtTheBadTag) {
  LayerFixture f;
  OdDbLayerTableRecordPtr layer = f.open(f.addLayer(u"Damaged"));
  OdDbXrecordPtr xrecord = oddbOpenXrecord(layer.get(), OdString(u"ACAD_XREC_ROUNDTRIP"), true);
  OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(u"PLOTBIT"));
  // PLOTBIT is followed by group 70 where 280 is due, and COLORNAME has no value at all. The cut
  // comes at the first of the two.
  chain->setNext(OdResBuf::newRbInt16(70, 0).get())
      ->setNext(OdResBuf::newRbFromOdString(102, OdString(u"COLORNAME")).get());
  xrecord->setFromResBufChain(chain.get());
  xrecord.release();
  OdDbObjectImpl::getImpl(layer.get())
      ->composeForLoad(layer.get(), OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_TRUE(layer->isPlottable());
  EXPECT_TRUE(roundTripItems(layer.get()).empty());
}

// Releases up to AC1018 get hidden layers under a name without the leading asterisk, and loading
// puts it back.
TEST(LayerConversions, HiddenLayersTakeOrdinaryNamesAndBack) {
  LayerFixture f;
  const OdDbObjectId hidden = f.addLayer(u"*ADSK_CONSTRAINTS");
  const OdDbObjectId lights = f.addLayer(u"*ADSK_SYSTEM_LIGHTS");
  {
    OdDbLayerTableRecordPtr layer = f.open(hidden);
    OdDbObjectImpl::getImpl(layer.get())->decomposeForSave(layer.get(), OdDb::kDwg, OdDb::kAC1018);
    EXPECT_EQ(odTestPrintable(layer->getName()), "ADSK_CONSTRAINTS");
    OdDbLayerTableRecordPtr light = f.open(lights);
    // The lights layer gets more than a new name: it is frozen and locked, and its description
    // warns users off.
    OdDbObjectImpl::getImpl(light.get())->decomposeForSave(light.get(), OdDb::kDwg, OdDb::kAC1018);
    EXPECT_EQ(odTestPrintable(light->getName()), "ADSK_SYSTEM_LIGHTS");
    EXPECT_TRUE(light->isFrozen());
    EXPECT_TRUE(light->isLocked());
    EXPECT_EQ(odTestPrintable(light->description()),
              "Special layer for Autodesk lights, do not use");
    // Loading takes the lock and the description away again along with the ordinary name.
    OdDbObjectImpl::getImpl(light.get())
        ->composeForLoad(light.get(), OdDb::kDwg, OdDb::kAC1018, nullptr);
    EXPECT_EQ(odTestPrintable(light->getName()), "*ADSK_SYSTEM_LIGHTS");
    EXPECT_FALSE(light->isLocked());
    EXPECT_TRUE(light->description().isEmpty());
  }
  // A taken name gets a counter.
  const OdDbObjectId second = f.addLayer(u"*ADSK_CONSTRAINTS");
  // The first constraints layer was converted and never loaded back, so it still holds the plain
  // name. That leaves the starred name free to be added again, and it makes the second conversion
  // end in 1.
  OdDbLayerTableRecordPtr layer = f.open(second);
  OdDbObjectImpl::getImpl(layer.get())->decomposeForSave(layer.get(), OdDb::kDwg, OdDb::kAC1018);
  EXPECT_EQ(odTestPrintable(layer->getName()), "ADSK_CONSTRAINTS1");
  // The newer release leaves hidden names alone.
  const OdDbObjectId newer = f.addLayer(u"*Kept");
  OdDbLayerTableRecordPtr kept = f.open(newer);
  // From AC1021 on the asterisk stays, so no conversion takes place.
  OdDbObjectImpl::getImpl(kept.get())->decomposeForSave(kept.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_EQ(odTestPrintable(kept->getName()), "*Kept");
}

TEST(LayerConversions, AuxiliaryAnnotationLayersRetireOnLoad) {
  LayerFixture f;
  const OdDbObjectId original = f.addLayer(u"Original");
  const OdDbObjectId auxiliary = f.addLayer(u"Scale 1to2");
  // An ordinary layer serves as the scale, as the test compares nothing but its id.
  const OdDbObjectId scale = f.addLayer(u"StandsForAScale");
  {
    OdDbLayerTableRecordPtr layer = f.open(auxiliary);
    OdDbXrecordPtr info =
        oddbOpenXrecord(layer.get(), OdString(u"ASDK_XREC_ANNO_SCALE_INFO"), /*create=*/true);
    // The record is a 70, two 340 pointers and a closing 70. The first pointer is the scale and
    // the second the original layer, so their order matters.
    OdResBufPtr chain = OdResBuf::newRbInt16(70, 1);
    chain->setNext(OdResBuf::newRbObjectId(340, scale).get())
        ->setNext(OdResBuf::newRbObjectId(340, original).get())
        ->setNext(OdResBuf::newRbInt16(70, -1).get());
    info->setFromResBufChain(chain.get());
  }
  OdDbObjectId layerBack;
  // The scale is the return value and the original layer comes through the optional pointer. A
  // layer without the record gives a null id.
  EXPECT_EQ(oddbReadAnnoScaleInfo(auxiliary, &layerBack), scale);
  EXPECT_EQ(layerBack, original);
  EXPECT_TRUE(oddbReadAnnoScaleInfo(original).isNull());

  // The current layer cannot be erased, so loading has to make the original current before the
  // auxiliary layer can go.
  f.database->setCLAYER(auxiliary);
  OdDbLayerTableRecordPtr layer = f.open(auxiliary);
  OdDbObjectImpl::getImpl(layer.get())
      ->composeForLoad(layer.get(), OdDb::kDwg, OdDb::kAC1027, nullptr);
  layer.release();
  EXPECT_EQ(f.database->getCLAYER(), original);
  EXPECT_TRUE(auxiliary.isErased());
}

// Checks the packed flags word of a layer first, then a write and read of the same layer through
// both filer types and six releases.
TEST(LayerFiling, DwgFlagsWordAndRoundTrip) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"Filed");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    layer->setIsFrozen(true);
    layer->setIsOff(true);
    layer->setIsLocked(true);
    layer->setLineWeight(OdDb::kLnWt035);
    layer->setColorIndex(30);
  }
  // Finds the word by its low five bits, 0x1B: the layer is frozen, off and locked, which takes
  // the bits 1, 2 and 8, and it plots, which is 0x10. -1 means that no such word was written.
  const auto flagsWord = [&](OdDb::DwgVersion version) {
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database.get());
    f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
    for (const OdTestFilerValue& value : filer->values())
      if (value.kind == OdTestFilerValueKind::Int16 && (value.integer & 0x1F) == 0x1B)
        return value.integer;
    return OdInt64(-1);
  };
  // 0x013B is 0x1B in the low five bits plus 9 in the next five: 9 * 32 + 27 = 315. 9 is the
  // position of 0.35 mm in the list of lineweights, counted from 0.
  EXPECT_EQ(flagsWord(OdDb::kAC1015), 0x013B);

  const OdDb::DwgVersion versions[] = {OdDb::kAC1009,  OdDb::kAC1014, OdDb::kAC1015,
                                       OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1027};
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    for (const OdDb::DwgVersion version : versions) {
      SCOPED_TRACE(::testing::Message() << type << "/" << version);
      const auto filer = OdTestDwgFiler::create(type, version, f.database.get());
      f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
      // The copy starts with a new layer's defaults, so the frozen, off and locked states and
      // colour 30 can come from nowhere but the filer.
      const OdDbObjectId copyId = f.addLayer(u"Copy");
      filer->rewind();
      OdDbLayerTableRecordPtr copy = f.open(copyId);
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
      EXPECT_TRUE(copy->isFrozen());
      EXPECT_TRUE(copy->isOff());
      EXPECT_TRUE(copy->isLocked());
      EXPECT_EQ(copy->colorIndex(), 30);
      EXPECT_EQ(copy->linetypeObjectId(), f.database->getLinetypeContinuousId());
      // The layer record of AC1014 and older has no room for these two; they travel in the
      // round-trip xrecord, which this test does not use.
      if (version > OdDb::kAC1014) {
        EXPECT_EQ(copy->lineWeight(), OdDb::kLnWt035);
        EXPECT_TRUE(copy->isPlottable());
      }
      // The name Copy has to be free again for the next of the twelve rounds.
      copy->erase();
    }
  }
}

TEST(LayerFiling, DwgWordOfDefpointsAndOddLineweights) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"Defpoints");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    // The flag is set on purpose: the word must leave the plot bit clear for this name all the
    // same.
    layer->setIsPlottable(true);
    // Only DXF 370 brings a lineweight outside the table: it files as the default code.
    Impl::getImpl(layer)->m_lineWeight = 7;
  }
  const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
  // The record base writes its dependency word first; the layer's flags word is the second.
  OdInt64 word = -1;
  // The start value of -1 has all bits set, so the first check below fails if there is no second
  // 16-bit value. The counter goes up for 16-bit values alone, since the kind is tested first.
  int int16Count = 0;
  for (const OdTestFilerValue& value : filer->values()) {
    if (value.kind == OdTestFilerValueKind::Int16 && ++int16Count == 2)
      word = value.integer;
  }
  EXPECT_EQ(word & 0x10, 0);
  // Five bits hold the lineweight's position in the list, and 31, all of them set, is the code for
  // the default.
  EXPECT_EQ((word >> 5) & 0x1F, 31);
  EXPECT_EQ(word & 0xFC00, 0);
}

// Changes a written layer so that its linetype pointer is null, then reads it back. The layer must
// end up with a valid linetype and the change must be reported.
TEST(LayerFiling, NullDwgLinetypeBecomesByLayerWithAReport) {
  LayerFixture f;
  const OdDbObjectId id = f.addLayer(u"NoLinetype");
  const auto filer = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
  std::vector<OdTestFilerValue>& values =
      const_cast<std::vector<OdTestFilerValue>&>(filer->values());
  // The search runs from the end and stops at the first match, so one pointer is cleared and the
  // other values stay as written.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (it->kind == OdTestFilerValueKind::HardPointerId &&
        it->id == f.database->getLinetypeContinuousId()) {
      it->id = OdDbObjectId();
      break;
    }
  }
  OdTestAuditInfo audit;
  const auto controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  filer->setController(controller.get());
  filer->rewind();
  OdDbLayerTableRecordPtr layer = f.open(id);
  ASSERT_EQ(layer->readDwgFields(filer.get()), eOk);
  // Reading settles for ByLayer, whereas an audit of the layer record treats that linetype as an
  // error and puts Continuous in its place.
  EXPECT_EQ(Impl::getImpl(layer)->m_linetypeId, f.database->getLinetypeByLayerId());
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(odTestPrintable(audit.m_errors[0].defaultValue), "Set to default LineType \"ByLayer\"");
}

// Sub-entity traits that keep what a layer sets for a viewport.
class RecordingSubEntityTraits : public OdGiSubEntityTraits {
public:
  OdUInt32 auxMode() const override { return 0; }
  void setTrueColor(const OdCmPackedColor& color) override { m_color = color.color(); }
  // Setters whose values the test does not compare do nothing.
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub* linetypeId) override { m_linetype = OdDbObjectId(linetypeId); }
  void setLineWeight(OdDb::LineWeight lineWeight) override { m_lineWeight = lineWeight; }
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setTransparency(const OdCmPackedTransparency& transparency) override {
    m_transparency = transparency.value();
  }
  void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
  void setMaterial(OdDbStub*) override {}
  void setMapper(const OdGiMapper*) override {}
  void setShadowFlags(OdUInt8) override {}
  void setFillType(OdGiFillType) override {}
  void setFillPlane(const OdGeVector3d*) override {}

  OdUInt32 m_color = 0;
  OdDbObjectId m_linetype;
  OdInt32 m_lineWeight = 0;
  OdUInt32 m_transparency = 0;
};

// A viewport draw that only answers its traits and its viewport's id.
class ViewportDrawOf : public OdGiViewportDraw {
public:
  explicit ViewportDrawOf(const OdDbObjectId& viewportId) : m_viewportId(viewportId) {}
  // A layer is expected to need neither the geometry nor the viewport object; reaching for one
  // throws and fails the test.
  OdGiViewportGeometry& geometry() const override { throw OdError(eNotImplementedYet); }
  const OdGiViewport& viewport() const override { throw OdError(eNotImplementedYet); }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return OdGiRegenType(0); }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return nullptr; }
  // The id by which the layer looks up its overrides.
  OdDbStub* viewportObjectId() const override { return m_viewportId.stub(); }

  // Mutable because subEntityTraits() is const and still hands out a reference through which the
  // layer writes.
  mutable OdStaticRxObject<RecordingSubEntityTraits> m_traits;
  OdDbObjectId m_viewportId;
};

// Draws one layer for two viewports, of which the first overrides the lineweight.
TEST(LayerOverrides, ViewportDrawTakesTheViewportsValues) {
  LayerFixture f;
  const OdDbObjectId viewportA = f.addLayer(u"ViewportA");
  const OdDbObjectId viewportB = f.addLayer(u"ViewportB");
  const OdDbObjectId id = f.addLayer(u"Thick");
  {
    OdDbLayerTableRecordPtr layer = f.open(id);
    layer->setColorIndex(4);
    writeOverrides(layer.get(), u"ADSK_XREC_LAYER_LINEWT_OVR", u"{ADSK_LYR_LINEWT_OVERRIDE",
                   {{viewportA, 70}});
  }
  const OdDbLayerTableRecordPtr layer = f.open(id, OdDb::kForRead);
  // ViewportA has an entry and gets 70; viewportB has none and gets the layer's own default, -3.
  for (const auto& [viewport, lineWeight] :
       {std::pair<OdDbObjectId, OdInt32>{viewportA, 70}, {viewportB, -3}}) {
    SCOPED_TRACE(lineWeight);
    // A new draw object for each viewport starts with empty traits, so nothing from the first
    // round can pass for a result of the second.
    OdStaticRxObject<ViewportDrawOf> draw(viewport);
    layer->viewportDraw(&draw);
    EXPECT_EQ(draw.m_traits.m_lineWeight, lineWeight);
    // Colour, linetype and transparency have no overrides, so both viewports must get the layer's
    // own values, colour 4 among them.
    EXPECT_EQ(draw.m_traits.m_color, 0xC3000004u);
    EXPECT_EQ(draw.m_traits.m_linetype, f.database->getLinetypeContinuousId());
    EXPECT_EQ(draw.m_traits.m_transparency, 0x020000FFu);
  }
}

} // namespace
