/*
 * Checks how a plot settings object holds, guards and stores its page set-up. Each test builds a
 * PlotSettingsFixture, which owns a running engine and a new database, and stored objects come
 * from its add(). Values go in through the public setters or a recording filer and come back
 * through the getters, the filer's group codes or item kinds, or the round trip record. The DWG
 * steps and DXF reading are called on the implementation object, so that only the plot settings
 * part of the data takes part. A filer that was written has to be rewound before it is read.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbPlotSettings.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/render/OdDbRenderSettings.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// A new drawing and plot settings stored in its "ACAD_PLOTSETTINGS" dictionary.
struct PlotSettingsFixture {
  PlotSettingsFixture() : database(scope.host().createDatabase(true, 0)) {}

  // Gives each object a name of its own from the counter, Setup1, then Setup2, so that a test can
  // hold several in the one dictionary. The pointer returned is still open for write, so callers
  // use the setters at once; the object closes when the pointer is released.
  OdDbPlotSettingsPtr add() {
    const OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
    OdString name;
    name.format(u"Setup%d", ++count);
    // The argument true asks for the dictionary to be created when the drawing has none yet.
    OdDbDictionary::cast(
        database->getPlotSettingsDictionaryId(true).openObjectOrThrow(OdDb::kForWrite))
        ->setEntry(name, settings.get());
    return settings;
  }
  // Makes a style from the three values that decide between wire frame and raster: the style's
  // type, the lighting model of its faces and the model of its edges. The style belongs to the
  // database afterwards, and callers keep its id only.
  OdDbObjectId addVisualStyle(OdInt32 type, OdInt32 lighting, OdInt32 edges) {
    const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
    style->setType(type);
    const OdGiFaceStylePtr face = OdGiFaceStyle::createObject();
    face->setLightingModel(lighting);
    style->setFaceStyle(*face);
    const OdGiEdgeStylePtr edge = OdGiEdgeStyle::createObject();
    edge->setEdgeModel(edges);
    style->setEdgeStyle(*edge);
    return database->addObject(style.get());
  }

  // Has to stay ahead of database: members are constructed in the order of declaration and the
  // constructor asks scope for its host. Destruction runs the other way, so the database is
  // released while the engine still runs.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  int count = 0;
};

// The codes from the subclass marker on.
std::vector<int> subclassCodes(const OdTestDxfFiler* filer) {
  // Works on a copy of the codes, so that both iterators belong to the same vector. Without a 100
  // among them the result is empty, which then fails the comparison in the calling test.
  std::vector<int> codes = filer->groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  return std::vector<int>(marker, codes.end());
}

// Finds the first item with the code, so it suits codes that occur once in the output. The pointer
// refers to the filer's own list and is valid only while that list is unchanged; it is null when
// the code does not occur.
const OdTestFilerValue* group(const OdTestDxfFiler* filer, int code) {
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == code)
      return &item;
  }
  return nullptr;
}

// Tells only whether the manager knows the file under that feature; the entry it hands back is
// dropped. Both names have to match what the reading code registered.
bool hasDependency(OdDbDatabase* database, const OdChar* feature, const OdChar* name) {
  OdFileDependencyInfoPtr entry;
  return oddbGetFileDependencyManager(database)->getEntry(OdString(feature), OdString(name), entry,
                                                          /*useCached=*/true) == eOk;
}

TEST(PlotSettings, RegistrationAndDefaults) {
  PlotSettingsFixture f;
  const OdRxClass* descriptor = OdDbPlotSettings::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), OdString(u"AcDbPlotSettings"));
  EXPECT_EQ(descriptor->dxfClassName(), OdString(u"PLOTSETTINGS"));
  EXPECT_EQ(descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
  OdInt32 maintenance = 0;
  // The class version and the maintenance version come from one call, the second through the
  // pointer. The variable starts at 0 so that an untouched value would fail the next check.
  EXPECT_EQ(descriptor->classVersion(&maintenance), 22);
  EXPECT_EQ(maintenance, 42);
  EXPECT_EQ(descriptor->proxyFlags(), 0x8000u);
  EXPECT_EQ(descriptor->customFlags(), 128u);
  EXPECT_EQ(descriptor->parentClass(), OdDbObject::classDescriptor());

  // Never added to a database, so what follows are the values of the constructor alone.
  const OdDbPlotSettingsPtr settings = OdDbPlotSettings::createObject();
  EXPECT_EQ(settings->standardScaleFactor(), 1.0);
  EXPECT_EQ(settings->standardScaleType(), OdDbPlotSettings::k1_1);
  EXPECT_EQ(settings->plotType(), OdDbPlotSettings::kLayout);
  EXPECT_EQ(settings->paperUnits(), OdDbPlotSettings::kInches);
  double numerator = 0;
  double denominator = 0;
  settings->customScale(numerator, denominator);
  EXPECT_EQ(numerator, 1.0);
  EXPECT_EQ(denominator, 1.0);
  EXPECT_EQ(settings->plotDeviceName(), OdString(u"None"));
  // 688 is 0x200 + 0x80 + 0x20 + 0x10. The first three are the bits for paper space last, line
  // weights and plot styles, which FlagsAndGates lists; the flag for the standard scale is the
  // other one expected to be set below.
  EXPECT_EQ(settings->plotFlags(), 688);
  EXPECT_TRUE(settings->isUseStandardScale());
  EXPECT_TRUE(settings->isPlotWithStyles());
  EXPECT_TRUE(settings->isPrintLineweights());
  EXPECT_TRUE(settings->isPaperSpaceLast());
  EXPECT_FALSE(settings->isModelLayout());
  EXPECT_EQ(settings->shadePlotMode(), OdDbPlotSettings::kAsDisplayed);
  EXPECT_EQ(settings->shadePlotResolution(), OdDbPlotSettings::kNormal);
  EXPECT_EQ(settings->shadePlotDpi(), 300);
  // No shade plot object is set, and a plot without one counts as wire frame.
  EXPECT_TRUE(settings->isWireframePlot());

  // A new object in DXF.
  const OdTestDxfFilerPtr out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  settings->writeDxfFields(out);
  // The device has two spellings: the getter gives "None", while the file holds "none_device". DXF
  // reading turns it back, which DxfReadingAndFileDependencies checks.
  EXPECT_EQ(group(out, 2)->text, OdString(u"none_device"));
  EXPECT_TRUE(group(out, 4)->text.isEmpty());
  EXPECT_EQ(group(out, 70)->integer, 688);
  // Groups 74 and 75 carry the plot type and the standard scale type as numbers: 5 for kLayout and
  // 16 for k1_1.
  EXPECT_EQ(group(out, 74)->integer, 5);
  EXPECT_EQ(group(out, 75)->integer, 16);
  EXPECT_EQ(group(out, 147)->reals[0], 1.0);
}

// Getters need the object open, setters open for write; the flag setters touch their bit only.
TEST(PlotSettings, FlagsAndGates) {
  PlotSettingsFixture f;
  // Only the id is kept. The temporary pointer is released at the end of this statement, which
  // closes the object, so that it can be opened for read below.
  const OdDbObjectId id = f.add()->objectId();
  {
    // Opened for read in a block of its own: the pointer has to be gone before the same object is
    // opened for write.
    const OdDbPlotSettingsPtr settings = OdDbPlotSettings::cast(id.openObjectOrThrow());
    EXPECT_EQ(odTestCodeOf([&] { settings->setPlotHidden(true); }), eNotOpenedForWrite);
  }
  const OdDbPlotSettingsPtr settings =
      OdDbPlotSettings::cast(id.openObjectOrThrow(OdDb::kForWrite));
  // Pairs a setter and a getter with the bit of plotFlags() they share, as member pointers, so
  // that one loop can check every pair.
  struct Row {
    void (OdDbPlotSettings::*set)(bool);
    bool (OdDbPlotSettings::*get)() const;
    OdUInt16 bit;
  };
  const Row rows[] = {
      {&OdDbPlotSettings::setShowPlotStyles, &OdDbPlotSettings::isShowPlotStyles, 0x2},
      {&OdDbPlotSettings::setPlotHidden, &OdDbPlotSettings::isPlotHidden, 0x8},
      {&OdDbPlotSettings::setPlotWithStyles, &OdDbPlotSettings::isPlotWithStyles, 0x20},
      {&OdDbPlotSettings::setScaleLineweights, &OdDbPlotSettings::isScaleLineweights, 0x40},
      {&OdDbPlotSettings::setPrintLineweights, &OdDbPlotSettings::isPrintLineweights, 0x80},
      {&OdDbPlotSettings::setPaperSpaceLast, &OdDbPlotSettings::isPaperSpaceLast, 0x200},
      {&OdDbPlotSettings::setModelLayout, &OdDbPlotSettings::isModelLayout, 0x400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bit);
    // Each row starts from the current flags and puts them back at the end, so no row depends on
    // another. The new value is the opposite of the getter's, so a bit that is already set gets
    // tested by clearing it.
    const OdUInt16 before = settings->plotFlags();
    (settings.get()->*row.set)(!(settings.get()->*row.get)());
    // The exclusive or changes exactly one bit, so a setter that touches a second one fails. From
    // 688, switching on 0x8 gives 696 and switching off 0x20 gives 656.
    EXPECT_EQ(settings->plotFlags(), before ^ row.bit);
    (settings.get()->*row.set)((before & row.bit) != 0);
    EXPECT_EQ(settings->plotFlags(), before);
  }
}

TEST(PlotSettings, ShadePlotSettersRefuseWhatTheyCannotHold) {
  PlotSettingsFixture f;
  const OdDbPlotSettingsPtr settings = f.add();
  const OdDbObjectId style = f.addVisualStyle(0, 2, 1);
  EXPECT_EQ(settings->setShadePlotMode(OdDbPlotSettings::kHidden), eOk);
  // These two modes need an object, which the one-argument form cannot supply. A refused call
  // changes nothing, so the mode is still kHidden afterwards.
  EXPECT_EQ(settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle), eInvalidInput);
  EXPECT_EQ(settings->setShadePlotMode(OdDbPlotSettings::kRenderPreset), eInvalidInput);
  EXPECT_EQ(settings->shadePlotMode(), OdDbPlotSettings::kHidden);
  EXPECT_EQ(settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle, style), eOk);
  EXPECT_EQ(settings->shadePlotObjectId(), style);
  // The one-argument setter clears the object.
  EXPECT_EQ(settings->setShadePlotMode(OdDbPlotSettings::kRendered), eOk);
  EXPECT_TRUE(settings->shadePlotObjectId().isNull());

  // A resolution in dots per inch can be set only while the resolution level is kCustom; at any
  // other level the setter throws, whatever the number.
  EXPECT_EQ(odTestCodeOf([&] { settings->setShadePlotDpi(600); }), eNotApplicable);
  settings->setShadePlotResolution(OdDbPlotSettings::kCustom);
  // The lowest value accepted is 100: 99 throws and leaves the 300 in place, and 100 is stored.
  EXPECT_EQ(odTestCodeOf([&] { settings->setShadePlotDpi(99); }), eInvalidInput);
  EXPECT_EQ(settings->shadePlotDpi(), 300);
  settings->setShadePlotDpi(100);
  EXPECT_EQ(settings->shadePlotDpi(), 100);
}

// Wire frame or raster by the shade plot object: a visual style of a wire-frame type or without
// face lighting and with isolines; render settings plot rendered; other objects are refused.
TEST(PlotSettings, WireframeByTheShadePlotObject) {
  PlotSettingsFixture f;
  const OdDbPlotSettingsPtr settings = f.add();
  // One shade plot object and the answer expected for it. The raster answer is not listed, since
  // it has to be the opposite.
  struct Row {
    const char* what;
    OdDbObjectId object;
    bool wireframe;
  };
  const Row rows[] = {
      {"none", OdDbObjectId(), true},
      {"type 4", f.addVisualStyle(4, 2, 0), true},
      {"type 5", f.addVisualStyle(5, 2, 0), true},
      {"no faces, isolines", f.addVisualStyle(0, 0, 1), true},
      {"no faces, other edges", f.addVisualStyle(0, 0, 2), false},
      {"shaded", f.addVisualStyle(1, 2, 1), false},
      {"render settings", f.database->addObject(OdDbRenderSettings::createObject().get()), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The two-argument form also takes a null id, which the one-argument form refuses for this
    // mode. That is how the row without an object reaches the setter.
    settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle, row.object);
    EXPECT_EQ(settings->isWireframePlot(), row.wireframe);
    EXPECT_EQ(settings->isRasterPlot(), !row.wireframe);
  }
  // The layer is stored without a check of its class; the error comes only when isWireframePlot()
  // opens the object and finds neither a visual style nor render settings.
  settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle, f.database->getLayerZeroId());
  EXPECT_THROW(settings->isWireframePlot(), OdError_NotThatKindOfClass);
}

// DXF groups in their order, by release: the shade plot values from AC1018, the shade plot object
// from AC1021 and only when one is set.
TEST(PlotSettings, DxfGroupsByRelease) {
  PlotSettingsFixture f;
  const OdDbPlotSettingsPtr settings = f.add();
  // The 25 groups each release writes first, marker included. The order counts, as whole lists are
  // compared: group 7 for the style sheet stands between 74 and 75.
  const std::vector<int> common = {100, 1,  2,   4,   6,   40,  41, 42, 43, 44, 45, 46, 47,
                                   48,  49, 140, 141, 142, 143, 70, 72, 73, 74, 7,  75};
  // Appends the groups of one release to a copy of the common ones, so the common list stays as it
  // is for the next row. AC1015 comes to 28 codes, AC1021 with an object to 32.
  const auto with = [&](std::vector<int> tail) {
    std::vector<int> codes = common;
    codes.insert(codes.end(), tail.begin(), tail.end());
    return codes;
  };
  // The first two rows set an object although their release cannot hold one, to show that group
  // 333 is left out because of the version and not for want of an object.
  struct Row {
    OdDb::DwgVersion version;
    bool shadePlotObject;
    std::vector<int> codes;
  };
  const Row rows[] = {
      {OdDb::kAC1015, true, with({147, 148, 149})},
      {OdDb::kAC1018, true, with({76, 77, 78, 147, 148, 149})},
      {OdDb::kAC1021, false, with({76, 77, 78, 147, 148, 149})},
      {OdDb::kAC1021, true, with({76, 77, 78, 147, 148, 149, 333})},
  };
  const OdDbObjectId style = f.addVisualStyle(0, 2, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    // Set anew for each row, as the settings object is shared: the null id of the third row has to
    // replace the style left by the second.
    settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle,
                               row.shadePlotObject ? style : OdDbObjectId());
    const OdTestDxfFilerPtr out = OdTestDxfFiler::create(OdDb::kFileFiler, row.version, f.database);
    settings->writeDxfFields(out);
    EXPECT_EQ(subclassCodes(out), row.codes);
  }
}

// What DXF reading gives: the values, "None" for the device in any case, the defaults without the
// marker, and the file dependencies of ".pc3" devices and style sheets.
TEST(PlotSettings, DxfReadingAndFileDependencies) {
  PlotSettingsFixture f;
  // "none_device" in any letter case; a release without shade plot groups reads the defaults.
  const OdTestDxfFilerPtr older =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  // Reading looks for this marker first. Without it the groups behind it are not taken, as the
  // last part of this test shows.
  older->writeSubclassMarker(OdString(u"AcDbPlotSettings"));
  older->writeString(2, OdString(u"NONE_DEVICE"));
  older->writeInt16(74, 4);
  older->rewind();
  const OdDbPlotSettingsPtr read = f.add();
  // Moves the mode away from its default first. Otherwise the check for kAsDisplayed could not
  // tell a value reset by the reading from one never touched.
  read->setShadePlotMode(OdDbPlotSettings::kHidden);
  ASSERT_EQ(
      static_cast<OdDbPlotSettingsImpl*>(OdDbObjectImpl::getImpl(read))->readPlotSettingsDxf(older),
      eOk);
  EXPECT_EQ(read->plotDeviceName(), OdString(u"None"));
  // The 4 written as group 74 came through as kWindow.
  EXPECT_EQ(read->plotType(), OdDbPlotSettings::kWindow);
  EXPECT_EQ(read->shadePlotMode(), OdDbPlotSettings::kAsDisplayed);
  EXPECT_EQ(read->shadePlotDpi(), 300);

  struct Row {
    const OdChar* device;
    bool registered;
  };
  // The extension is matched with its dot, at the end of the name and in any letter case. "pc3"
  // fails for want of the dot, "a.pc3x" because more text follows.
  const Row rows[] = {
      {u"x.PC3", true}, {u"Plotter.pc3", true}, {u"pc3", false}, {u"a.pc3x", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.device).ansiChars());
    const OdTestDxfFilerPtr in =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
    in->writeSubclassMarker(OdString(u"AcDbPlotSettings"));
    in->writeString(2, OdString(row.device));
    // Every row names the same style sheet, so the check after the loop needs only one look.
    in->writeString(7, OdString(u"mono.ctb"));
    in->rewind();
    // The object has to be in the database, since the dependencies are looked up in the manager of
    // that database.
    const OdDbPlotSettingsPtr object = f.add();
    ASSERT_EQ(static_cast<OdDbPlotSettingsImpl*>(OdDbObjectImpl::getImpl(object))
                  ->readPlotSettingsDxf(in),
              eOk);
    EXPECT_EQ(hasDependency(f.database, u"Acad:PlotConfig", row.device), row.registered);
  }
  EXPECT_TRUE(hasDependency(f.database, u"Acad:PlotStyle", u"mono.ctb"));

  // Erasing removes the device's entry, un-erasing (undo recorded) adds it back.
  f.database->startUndoRecord();
  const OdTestDxfFilerPtr in = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  in->writeSubclassMarker(OdString(u"AcDbPlotSettings"));
  in->writeString(2, OdString(u"Erased.pc3"));
  in->rewind();
  const OdDbPlotSettingsPtr erased = f.add();
  // Reading registers the device here just as in the rows above; the steps after it follow that
  // one entry through erasing and un-erasing.
  static_cast<OdDbPlotSettingsImpl*>(OdDbObjectImpl::getImpl(erased))->readPlotSettingsDxf(in);
  EXPECT_TRUE(hasDependency(f.database, u"Acad:PlotConfig", u"Erased.pc3"));
  erased->erase();
  EXPECT_FALSE(hasDependency(f.database, u"Acad:PlotConfig", u"Erased.pc3"));
  erased->erase(false);
  EXPECT_TRUE(hasDependency(f.database, u"Acad:PlotConfig", u"Erased.pc3"));

  // No marker: the defaults stay.
  const OdTestDxfFilerPtr empty =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  // A device is written but no marker before it. Reading still gives eOk, so a missing marker is
  // no error, and the device stays "None".
  empty->writeString(2, OdString(u"Other"));
  empty->rewind();
  const OdDbPlotSettingsPtr untouched = OdDbPlotSettings::createObject();
  EXPECT_EQ(static_cast<OdDbPlotSettingsImpl*>(OdDbObjectImpl::getImpl(untouched))
                ->readPlotSettingsDxf(empty),
            eOk);
  EXPECT_EQ(untouched->plotDeviceName(), OdString(u"None"));
}

// The DWG items of the plot settings by release and filer: the preferred medium for other filers
// than the file filer, the view by name up to AC1015 and as a hard pointer later, the shade plot
// values from AC1018 and the object from AC1021; an older file reads the shade plot defaults.
TEST(PlotSettings, DwgItemsByReleaseAndFiler) {
  PlotSettingsFixture f;
  const OdDbPlotSettingsPtr settings = f.add();
  const OdDbObjectId style = f.addVisualStyle(0, 2, 1);
  // All values set here differ from the defaults, so a value that was not read back cannot pass
  // for one that was.
  settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle, style);
  settings->setShadePlotResolution(OdDbPlotSettings::kCustom);
  settings->setShadePlotDpi(150);
  settings->setPaperImageOrigin(3.0, 4.0);
  using K = OdTestFilerValueKind;
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    std::vector<K> kinds; // after the object base
  };
  // The 19 items written in every case. With the view and the 7 items of scales that makes 27 for
  // AC1015, 30 for AC1018 and 31 for AC1021; the copy filer adds the preferred medium in front for
  // 32.
  const std::vector<K> common = {K::String, K::String, K::Int16,  K::Double, K::Double,
                                 K::Double, K::Double, K::Double, K::Double, K::String,
                                 K::Double, K::Double, K::Int16,  K::Int16,  K::Int16,
                                 K::Double, K::Double, K::Double, K::Double};
  const std::vector<K> scales = {K::Double, K::Double, K::String, K::Int16,
                                 K::Double, K::Double, K::Double};
  // Puts one row together in the order of writing: the preferred medium if there is one, the
  // common items, the view as a string or a pointer, the scales and then the shade plot items.
  const auto kindsOf = [&](bool preferred, K view, std::vector<K> tail) {
    std::vector<K> kinds;
    if (preferred)
      kinds.push_back(K::String);
    kinds.insert(kinds.end(), common.begin(), common.end());
    kinds.push_back(view);
    kinds.insert(kinds.end(), scales.begin(), scales.end());
    kinds.insert(kinds.end(), tail.begin(), tail.end());
    return kinds;
  };
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1015, kindsOf(false, K::String, {})},
      {OdDb::kFileFiler, OdDb::kAC1018,
       kindsOf(false, K::HardPointerId, {K::Int16, K::Int16, K::Int16})},
      {OdDb::kFileFiler, OdDb::kAC1021,
       kindsOf(false, K::HardPointerId, {K::Int16, K::Int16, K::Int16, K::SoftPointerId})},
      {OdDb::kCopyFiler, OdDb::kAC1027,
       kindsOf(true, K::HardPointerId, {K::Int16, K::Int16, K::Int16, K::SoftPointerId})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.version));
    const OdTestDwgFilerPtr out = OdTestDwgFiler::create(row.type, row.version, f.database);
    // Writes the part of the plot settings alone, without the object base, so the recorded kinds
    // begin with its first item.
    OdDbPlotSettingsImpl::getImpl(settings)->writePlotSettingsDwg(out);
    EXPECT_EQ(out->kinds(), row.kinds);

    out->rewind();
    const OdDbPlotSettingsPtr read = f.add();
    OdDbPlotSettingsImpl::getImpl(read)->readPlotSettingsDwg(out);
    // Reading has to use up exactly what writing produced. An item read too few or too many would
    // shift everything that follows it in a real file.
    EXPECT_EQ(out->readPosition(), out->values().size());
    double x = 0;
    double y = 0;
    read->paperImageOrigin(x, y);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
    // The versions compare in the order of their release. The values come back from AC1018 on, but
    // the object only from AC1021 on, so the AC1018 row reads 150 dots per inch and a null id.
    const bool shadeValues = row.version > OdDb::kAC1015;
    EXPECT_EQ(read->shadePlotResolution(),
              shadeValues ? OdDbPlotSettings::kCustom : OdDbPlotSettings::kNormal);
    EXPECT_EQ(read->shadePlotDpi(), shadeValues ? 150 : 300);
    EXPECT_EQ(read->shadePlotObjectId(), row.version >= OdDb::kAC1021 ? style : OdDbObjectId());
  }
}

// With SAVEROUNDTRIP on, what an older release cannot hold goes into "ACAD_XREC_ROUNDTRIP" and
// comes back after loading, which removes the record and the dictionary it leaves empty.
TEST(PlotSettings, RoundTripKeepsTheShadePlotOfOlderReleases) {
  PlotSettingsFixture f;
  // With undo recorded erased objects stay: the record's entry must go all the same.
  f.database->startUndoRecord();
  const OdDbPlotSettingsPtr settings = f.add();
  const OdDbObjectId style = f.addVisualStyle(0, 2, 1);
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(settings);
  // Lists the round trip record as text: the plain code for a value and "102 NAME" for the heading
  // of a section. A missing extension dictionary and a missing record both give an empty list.
  const auto recordCodes = [&] {
    std::vector<std::string> codes;
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(settings->extensionDictionary().openObjectOrNull());
    if (dictionary.isNull())
      return codes;
    const OdDbXrecordPtr record =
        OdDbXrecord::cast(dictionary->openEntryByName(OdString(u"ACAD_XREC_ROUNDTRIP")).get());
    if (record.isNull())
      return codes;
    for (OdResBufPtr item = record->getResBufChain(); !item.isNull(); item = item->next())
      codes.push_back(std::to_string(item->groupCode()) +
                      (item->groupCode() == 102 ? " " + narrow(item->getString()) : ""));
    return codes;
  };

  // The defaults need no record; SAVEROUNDTRIP off writes none.
  impl->decomposeForSave(settings, OdDb::kDwg, OdDb::kAC1015);
  EXPECT_TRUE(settings->extensionDictionary().isNull());
  // From here on one value differs from the defaults, so the next call would have something to
  // record; with SAVEROUNDTRIP off it still creates no extension dictionary.
  settings->setShadePlotMode(OdDbPlotSettings::kRendered);
  f.database->appServices()->setSAVEROUNDTRIP(false);
  impl->decomposeForSave(settings, OdDb::kDwg, OdDb::kAC1015);
  EXPECT_TRUE(settings->extensionDictionary().isNull());
  f.database->appServices()->setSAVEROUNDTRIP(true);

  impl->decomposeForSave(settings, OdDb::kDwg, OdDb::kAC1015);
  // Each section is a 102 heading with one value behind it. All three values are written though
  // only the mode was changed, and there is no section for an object, since none is set.
  EXPECT_EQ(recordCodes(), (std::vector<std::string>{"102 SHADEPLOT", "70", "102 SHADEPLOTRESLEVEL",
                                                     "70", "102 SHADEPLOTCUSTOMDPI", "70"}));
  // The release reads the defaults; the load brings the mode back.
  const auto readAsOlderFile = [&] {
    // Passes the settings through an AC1015 filer and back into the same object. What that release
    // cannot hold is lost on the way, as it would be in a saved file.
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1015, f.database);
    oddbRoundTripObject(filer, settings);
  };
  readAsOlderFile();
  EXPECT_EQ(settings->shadePlotMode(), OdDbPlotSettings::kAsDisplayed);
  // Takes the values out of the record again, then drops the record and the extension dictionary
  // that has become empty.
  impl->composeForLoad(settings, OdDb::kDwg, OdDb::kAC1015, nullptr);
  EXPECT_EQ(settings->shadePlotMode(), OdDbPlotSettings::kRendered);
  EXPECT_EQ(settings->shadePlotResolution(), OdDbPlotSettings::kNormal);
  EXPECT_TRUE(settings->extensionDictionary().isNull());

  // A 2004 file keeps the values but not the object.
  settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle, style);
  impl->decomposeForSave(settings, OdDb::kDwg, OdDb::kAC1018);
  EXPECT_EQ(recordCodes(), (std::vector<std::string>{"102 SHADEPLOTID", "330"}));
  // Clears the object by hand to stand for an AC1018 file, which would bring back the mode without
  // it.
  settings->setShadePlotMode(OdDbPlotSettings::kVisualStyle, OdDbObjectId());
  impl->composeForLoad(settings, OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_EQ(settings->shadePlotObjectId(), style);
  EXPECT_TRUE(settings->extensionDictionary().isNull());

  // Both for AC1015: the object first, then the values.
  impl->decomposeForSave(settings, OdDb::kDwg, OdDb::kAC1015);
  // An AC1015 file loses both the object and the values, so this list is the AC1018 one followed
  // by the three sections seen before.
  EXPECT_EQ(recordCodes(), (std::vector<std::string>{"102 SHADEPLOTID", "330", "102 SHADEPLOT",
                                                     "70", "102 SHADEPLOTRESLEVEL", "70",
                                                     "102 SHADEPLOTCUSTOMDPI", "70"}));
  readAsOlderFile();
  impl->composeForLoad(settings, OdDb::kDwg, OdDb::kAC1015, nullptr);
  EXPECT_EQ(settings->shadePlotMode(), OdDbPlotSettings::kVisualStyle);
  EXPECT_EQ(settings->shadePlotObjectId(), style);
}

// Copying takes the page set-up of another plot settings object, a layout's too.
TEST(PlotSettings, CopyFromObjectTakesThePageSetup) {
  PlotSettingsFixture f;
  const OdDbLayoutPtr layout = OdDbLayout::cast(
      f.database->findLayoutNamed(OdString(u"Layout1")).openObjectOrThrow(OdDb::kForWrite));
  // Neither value is the default of a new object, so finding both on the target proves that they
  // came from the layout.
  layout->setPlotHidden(true);
  layout->setShadePlotMode(OdDbPlotSettings::kHidden);
  const OdDbPlotSettingsPtr settings = f.add();
  settings->copyFromObject(layout);
  EXPECT_TRUE(settings->isPlotHidden());
  EXPECT_EQ(settings->shadePlotMode(), OdDbPlotSettings::kHidden);
  EXPECT_EQ(odTestCodeOf([&] { settings->copyFromObject(nullptr); }), eNullObjectPointer);
  // A dictionary is a database object but holds no plot settings, so it is told apart from the
  // null source above by a code of its own.
  const OdDbObjectPtr dictionary = f.database->getNamedObjectsDictionaryId().openObjectOrThrow();
  EXPECT_EQ(odTestCodeOf([&] { settings->copyFromObject(dictionary.get()); }), eWrongObjectType);
}

} // namespace
