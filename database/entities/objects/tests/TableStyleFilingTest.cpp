// Table style records: the 2010 and old DWG forms, the DXF form, the data kept for older
// releases in the extension dictionary and the margin conversion after a load.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/objects/OdDbTableStyleImpl.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Checks that table styles survive being written and read back, and that data an older release
// cannot hold is set aside and restored. The fixture posts styles into a drawing and fills them
// through the public setters and directly in the implementation object. Filing tests write a style
// to a test filer, rewind it and read it into a second posted style, then compare the two through
// getters. The save and load tests skip the filer and call decomposeForSave, composeForLoad and
// syncMargins themselves. Failure checks go through codeOf, which turns a thrown OdError into its
// code, and gives eOk when nothing is thrown.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Member order matters: scope is built before drawing and destroyed after it, so the drawing lives
// entirely inside the scope.
class TableStyleFilingTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId standardText;

  // Both classes are registered before a test body can create a style or a cell style map.
  TableStyleFilingTest() {
    OdDbTableStyle::registerClass();
    OdDbCellStyleMap::rxInit();
    standardText = drawing.addTextStyleTable();
  }
  // A destructor body runs before the members are destroyed, so the classes are withdrawn, in
  // reverse order of registration, while the drawing still exists.
  ~TableStyleFilingTest() override {
    OdDbCellStyleMap::rxUninit();
    OdDbTableStyle::unregisterClass();
  }

  // The cast is unchecked, so the argument must really be a table style. Tests use this to reach
  // state that the setters refuse or do not offer.
  static OdDbTableStyleImpl* impl(OdDbTableStyle* style) {
    return static_cast<OdDbTableStyleImpl*>(OdDbObjectImpl::getImpl(style));
  }

  // Posting gives the style the owner and object id that later steps rely on, for example when
  // they look it up in its dictionary.
  OdDbTableStylePtr posted(const OdString& name) {
    const OdDbTableStylePtr style = OdDbTableStyle::createObject();
    style->postTableStyleToDb(drawing.database, name);
    return style;
  }

  // A style with every old-form value away from its default and one user cell style.
  OdDbTableStylePtr fullStyle(const OdString& name) {
    const OdDbTableStylePtr style = posted(name);
    // This sets text heights and alignments of its own, so it has to come before the calls that
    // choose special values.
    style->setDatabaseDefaults(drawing.database);
    style->setDescription(u"Schedules");
    style->setFlowDirection(1);
    style->setFlags(5);
    style->suppressTitleRow(true);
    // The last argument is a row mask: 1 is "_DATA", 2 is "_TITLE" and 4 is "_HEADER". The changes
    // are spread over the rows, so a value filed under the wrong row shows up as a difference.
    style->setTextHeight(0.4, 2);
    style->setAlignment(7, 4);
    OdCmColor red;
    red.setColorIndex(1);
    style->setColor(red, 1);
    // The true colour on the title is what makes its DXF block one group longer than the other
    // two.
    OdCmColor rgb;
    rgb.setRGB(10, 20, 30);
    style->setBackgroundColor(rgb, 2);
    style->setGridLineWeight(35, 8, 4);
    // Here the first argument is the value, the second the grid-line mask and the third the row
    // mask. A value of 1 means hidden, so the sixth grid line of "_DATA" is hidden.
    style->setGridVisibility(1, 32, 1);
    style->setDataType(2, 1, 1);
    style->setDataType(8, 2, 2);
    style->setFormat(u"%lu2", 4);
    OdDbTableStyleImpl* data = impl(style.get());
    // The user style starts as a copy of "_DATA" and differs in name, id and text height. Appended
    // last, it sits at index 3, after the three standard ones.
    OdCellStyle user = data->m_cellStyles[0];
    user.cellStyleName = u"Totals";
    user.cellStyleId = 101;
    user.contentFormat.textHeight = 0.9;
    data->m_cellStyles.append(user);
    // The filed margins are stored apart from the live ones and are set directly. Two different
    // values reveal a swap of horizontal and vertical.
    data->m_filedHorizontalMargin = 0.125;
    data->m_filedVerticalMargin = 0.25;
    return style;
  }

  // Compares what the forms before 2010 can carry. Pass false for withDataTypes when the release
  // leaves out data types and formats. User cell styles and filed margins are not compared here,
  // so callers check those themselves.
  static void expectOldFormEqual(OdDbTableStyle* a, OdDbTableStyle* b, bool withDataTypes) {
    EXPECT_EQ(a->description(), b->description());
    EXPECT_EQ(a->flowDirection(), b->flowDirection());
    EXPECT_EQ(a->flags(), b->flags());
    EXPECT_EQ(a->isTitleSuppressed(), b->isTitleSuppressed());
    EXPECT_EQ(a->isHeaderSuppressed(), b->isHeaderSuppressed());
    for (const OdInt32 row : {1, 2, 4}) {
      SCOPED_TRACE(row);
      EXPECT_EQ(a->textStyle(row), b->textStyle(row));
      EXPECT_EQ(a->textHeight(row), b->textHeight(row));
      EXPECT_EQ(a->alignment(row), b->alignment(row));
      EXPECT_EQ(a->color(row), b->color(row));
      EXPECT_EQ(a->backgroundColor(row), b->backgroundColor(row));
      EXPECT_EQ(a->isBackgroundColorNone(row), b->isBackgroundColorNone(row));
      // The shift visits the six single bits 1, 2, 4, 8, 16 and 32, because the getters take one
      // grid line at a time.
      for (OdInt32 grid = 1; grid <= 32; grid <<= 1) {
        EXPECT_EQ(a->gridLineWeight(grid, row), b->gridLineWeight(grid, row)) << grid;
        EXPECT_EQ(a->gridVisibility(grid, row), b->gridVisibility(grid, row)) << grid;
        EXPECT_EQ(a->gridColor(grid, row), b->gridColor(grid, row)) << grid;
      }
      if (withDataTypes) {
        OdInt32 typeA = 0, unitA = 0, typeB = 0, unitB = 0;
        a->getDataType(typeA, unitA, row);
        b->getDataType(typeB, unitB, row);
        EXPECT_EQ(typeA, typeB);
        EXPECT_EQ(unitA, unitB);
        EXPECT_EQ(a->format(row), b->format(row));
      }
    }
  }

  // Names come in stored order, so comparing the result also checks the sequence of the cell
  // styles.
  std::vector<OdString> cellStyleNames(OdDbTableStyle* style) {
    std::vector<OdString> names;
    for (const OdCellStyle& cellStyle : impl(style)->m_cellStyles)
      names.push_back(cellStyle.cellStyleName);
    return names;
  }

  // The result is null when the style has no extension dictionary, and the tests use that to tell
  // whether a save made one.
  OdDbDictionaryPtr extensionDictionary(OdDbObject* object) {
    return OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull());
  }
};

TEST_F(TableStyleFilingTest, DwgFormsByRelease) {
  const OdDbTableStylePtr source = fullStyle(u"Source");
  // Without reactors the common fields of a file record read back as they were written.
  source->removePersistentReactor(source->ownerId());
  const std::vector<OdString> order = {u"_DATA", u"_TITLE", u"_HEADER", u"Totals"};

  // The 2010 form: every cell style in place, the table's own style; not the flags, filed
  // margins and suppression switches.
  {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbTableStylePtr copy = posted(u"Copy2010");
    // Five entries are more than the four in the record. The name check below therefore proves
    // that reading replaces the list instead of adding to it or leaving surplus entries behind.
    impl(copy.get())->m_cellStyles.resize(5);
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(cellStyleNames(copy.get()), order);
    // Index 3 is "Totals", whose height of 0.9 differs from that of the "_DATA" style it was
    // copied from.
    EXPECT_EQ(impl(copy.get())->m_cellStyles[3].contentFormat.textHeight, 0.9);
    EXPECT_EQ(copy->flowDirection(), 1);
    EXPECT_EQ(copy->description(), u"Schedules");
    // The source has flags 5 and a suppressed title. The copy still shows the values of a new
    // style, which proves that these were not filed.
    EXPECT_EQ(copy->flags(), 0);
    EXPECT_FALSE(copy->isTitleSuppressed());
    for (const OdInt32 row : {1, 2, 4}) {
      OdInt32 typeA = 0, unitA = 0, typeB = 0, unitB = 0;
      copy->getDataType(typeA, unitA, row);
      source->getDataType(typeB, unitB, row);
      EXPECT_EQ(typeA, typeB);
      EXPECT_EQ(unitA, unitB);
      EXPECT_EQ(copy->format(row), source->format(row));
      EXPECT_EQ(copy->textHeight(row), source->textHeight(row));
    }
    // Reading must use up exactly what was written. A leftover value would mean that writer and
    // reader disagree about the layout.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
  }

  // Copies (clone, undo) keep what the 2010 file form leaves out.
  {
    // The version is later than 2010, yet the flags and filed margins are expected back: the copy
    // filer type decides this, not the release.
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, drawing.database);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbTableStylePtr copy = posted(u"Clone");
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    expectOldFormEqual(copy.get(), source.get(), true);
    EXPECT_EQ(cellStyleNames(copy.get()), order);
    EXPECT_EQ(impl(copy.get())->m_filedVerticalMargin, 0.25);
  }

  // The old forms: 2004 without data types, 2007 with them; no user cell styles.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbTableStylePtr copy = posted(u"Old");
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The same check of full consumption, repeated for each old release, since the layout changes
    // between them.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    const bool withDataTypes = version == OdDb::kAC1021;
    expectOldFormEqual(copy.get(), source.get(), withDataTypes);
    if (!withDataTypes) {
      // The source has data type 2 for "_DATA". Reading 4, the type a new style starts with, shows
      // that the older record did not carry it.
      OdInt32 dataType = 0, unitType = 0;
      copy->getDataType(dataType, unitType, 1);
      EXPECT_EQ(dataType, 4);
    }
    // Unlike the 2010 file form, the old forms do carry the filed margins.
    EXPECT_EQ(impl(copy.get())->m_filedHorizontalMargin, 0.125);
    EXPECT_EQ(impl(copy.get())->m_filedVerticalMargin, 0.25);
    // The source has four cell styles; "Totals" is lost and the three standard ones remain.
    EXPECT_EQ(cellStyleNames(copy.get()).size(), 3u);
    // The name "Old" is posted again in the next pass, so this copy is erased first.
    copy->erase();
  }
}

TEST_F(TableStyleFilingTest, DwgFailures) {
  const OdDbTableStylePtr source = posted(u"Flow");
  source->removePersistentReactor(source->ownerId());
  // The value goes in directly because setFlowDirection refuses 2.
  impl(source.get())->m_flowDirection = 2;
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  // Writing is expected to pass without an exception; the range check under test is the one made
  // on reading.
  source->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbTableStylePtr copy = posted(u"Copy");
  // The error must be thrown. A code merely returned by readDwgFields would be dropped by the
  // lambda, and codeOf would report eOk.
  EXPECT_EQ(codeOf([&] { copy->readDwgFields(filer.get()); }), eInvalidInput);

  // Without the three standard cell styles neither form is written.
  impl(source.get())->m_cellStyles.resize(2);
  // AC1018 takes the old form and AC1024 the 2010 form, so both writers are shown to need three
  // cell styles.
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1024}) {
    filer->clear();
    filer->setDwgVersion(version);
    EXPECT_EQ(codeOf([&] { source->writeDwgFields(filer.get()); }), eInvalidIndex);
  }
}

TEST_F(TableStyleFilingTest, DxfGroupsAndReading) {
  const OdDbTableStylePtr source = fullStyle(u"Source");
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  source->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  // The groups before the first 100 belong to the common object fields. Starting at the marker
  // limits the comparison to the table style's own groups.
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  ASSERT_NE(marker, codes.end());
  // Eight groups appear once at the start, followed by one block for each standard cell style. The
  // blocks have 27, 28 and 27 groups, which makes 90 in all.
  std::vector<int> expected = {100, 3, 70, 71, 40, 41, 280, 281};
  for (int row = 0; row < 3; ++row) {
    for (const int code : {7, 140, 170, 62}) // The text colour is an index.
      expected.push_back(code);
    // "_TITLE" has a true background colour.
    if (row == 1) {
      expected.insert(expected.end(), {63, 421});
    } else {
      expected.push_back(63);
    }
    expected.insert(expected.end(), {283, 90, 91, 1});
    // Each of the six borders adds three codes that rise together: 274, 284 and 64 for the first,
    // up to 279, 289 and 69 for the last.
    for (int k = 0; k < 6; ++k)
      expected.insert(expected.end(), {274 + k, 284 + k, 64 + k});
  }
  // The comparison runs to the end of the record, so it also shows that "Totals" is not written to
  // DXF even for the 2010 release.
  EXPECT_EQ(std::vector<int>(marker, codes.end()), expected);
  filer->rewind();
  const OdDbTableStylePtr copy = posted(u"Copy");
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  expectOldFormEqual(copy.get(), source.get(), true);
  EXPECT_EQ(impl(copy.get())->m_filedHorizontalMargin, 0.125);

  // 2004 leaves out the data types.
  filer->clear();
  filer->setDwgVersion(OdDb::kAC1018);
  source->writeDxfFields(filer.get());
  const std::vector<int> old = filer->groupCodes();
  EXPECT_EQ(std::count(old.begin(), old.end(), 90), 0);
  // One group 7 for each standard cell style shows that the three row blocks are still there
  // without their data types.
  EXPECT_EQ(std::count(old.begin(), old.end(), 7), 3);

  // Hand-made records: 284 = 0 hides a border, 283 = 5 turns the fill on, an unknown text
  // style is null, a fourth group 7 has no cell style to go to.
  const auto record = [&](int textStyles, const OdString& name) {
    filer->clear();
    // The qualified call bypasses the table style's override and writes just the common fields, so
    // the subclass part can be composed by hand.
    copy->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbTableStyle");
    // These two groups stand before the first group 7, and their effect is still checked on
    // "_DATA", the first cell style.
    filer->writeInt8(283, 5);
    filer->writeInt8(284, 0);
    for (int i = 0; i < textStyles; ++i)
      filer->writeString(7, name);
    filer->rewind();
  };
  // An unresolved text style name is not an error: the read returns eOk and leaves a null id.
  record(1, u"Missing");
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  // The group and the property have opposite senses: 284 holds 0 for a hidden border, while
  // gridVisibility gives 1.
  EXPECT_EQ(copy->gridVisibility(1, 1), 1);
  EXPECT_FALSE(copy->isBackgroundColorNone(1));
  EXPECT_TRUE(copy->textStyle(1).isNull());
  // The record refers to a text style by name, so the name of the one the fixture made is looked
  // up first.
  const OdString standardName =
      OdDbSymbolTableRecord::cast(standardText.openObjectOrThrow().get())->getName();
  record(3, standardName);
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  // Each group 7 moves on to the next cell style, so the third one lands in "_HEADER", which is
  // row 4.
  EXPECT_EQ(copy->textStyle(4), standardText);
  record(4, standardName);
  EXPECT_EQ(codeOf([&] { copy->readDxfFields(filer.get()); }), eInvalidIndex);

  // A record without the subclass keeps the defaults.
  filer->clear();
  copy->OdDbObject::writeDxfFields(filer.get());
  filer->rewind();
  const OdDbTableStylePtr plain = posted(u"Plain");
  ASSERT_EQ(plain->readDxfFields(filer.get()), eOk);
  // 0.25 is the title height a new style starts with.
  EXPECT_EQ(plain->textHeight(2), 0.25);
}

TEST_F(TableStyleFilingTest, OlderReleasesKeepTheirDataInTheExtensionDictionary) {
  // The expectations below hold with this setting turned on, so it is set before the first save.
  drawing.database->appServices()->setSAVEROUNDTRIP(true);
  // preAc2007 tells whether the xrecord with data types and formats is expected, and map whether
  // the cell style map is.
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool preAc2007;
    bool map;
  };
  // The xrecord belongs to releases before 2007. The map is needed wherever the record itself
  // cannot hold user cell styles, which includes DXF for 2010 but not DWG for 2010.
  const Row rows[] = {{OdDb::kAC1018, OdDb::kDwg, true, true},
                      {OdDb::kAC1015, OdDb::kDxf, true, true},
                      {OdDb::kAC1021, OdDb::kDwg, false, true},
                      {OdDb::kAC1024, OdDb::kDxf, false, true},
                      {OdDb::kAC1024, OdDb::kDwg, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 10 + int(row.format));
    const OdDbTableStylePtr style = fullStyle(u"Trip");
    // These differ from the 0.125 and 0.25 that fullStyle filed, so the checks after the save can
    // tell a refresh from old values.
    style->setHorizontalCellMargin(0.3);
    style->setVerticalCellMargin(0.4);
    impl(style.get())->decomposeForSave(style.get(), row.format, row.version);
    // The filed margins are refreshed from the live ones.
    EXPECT_EQ(impl(style.get())->m_filedHorizontalMargin, 0.3);
    EXPECT_EQ(impl(style.get())->m_filedVerticalMargin, 0.4);
    const OdDbDictionaryPtr dictionary = extensionDictionary(style.get());
    // Just the last row expects neither entry, and then no dictionary may be made at all.
    ASSERT_EQ(dictionary.isNull(), !row.preAc2007 && !row.map);
    if (dictionary.isNull())
      continue;
    const OdDbXrecordPtr xrecord =
        OdDbXrecord::cast(dictionary->openEntryByName(u"ACAD_XREC_ROUNDTRIP"));
    ASSERT_EQ(xrecord.isNull(), !row.preAc2007);
    if (row.preAc2007) {
      std::vector<int> groupCodes;
      for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next())
        groupCodes.push_back(item->groupCode());
      // After the opening 102 come three triples, one for each standard cell style: 90, 91, 1,
      // then 92, 93, 2, then 94, 95, 3.
      EXPECT_EQ(groupCodes, (std::vector<int>{102, 90, 91, 1, 92, 93, 2, 94, 95, 3}));
      const OdResBufPtr first = xrecord->getResBufChain();
      EXPECT_EQ(first->getString(), u"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE");
      // 2 is the data type fullStyle gave to "_DATA".
      EXPECT_EQ(first->next()->getInt32(), 2);
    }
    const OdDbCellStyleMapPtr map = OdDbCellStyleMap::cast(
        dictionary->openEntryByName(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"));
    ASSERT_EQ(map.isNull(), !row.map);
    // The map carries the three standard styles as well as "Totals".
    EXPECT_EQ(map->cellStyles().length(), 4u);
    OdDbDatabaseImpl* database = OdDbDatabaseImpl::getImpl(drawing.database);
    // The style has to be on the recompose list, or a later load would not know that it has data
    // to restore.
    database->writeRecomposeData();
    EXPECT_TRUE(database->isListedForRecompose(style->objectId()));

    // What an old record loses comes back on load, and the entries go.
    OdDbTableStyleImpl* data = impl(style.get());
    // No file is written here. Cutting the list to three and resetting types and formats imitates
    // the loss. In the rows without an xrecord, the map alone has to bring them back.
    data->m_cellStyles.resize(3);
    for (OdCellStyle& cellStyle : data->m_cellStyles) {
      cellStyle.contentFormat.dataType = 4;
      cellStyle.contentFormat.valueFormat = OdString();
    }
    data->composeForLoad(style.get(), row.format, row.version, nullptr);
    EXPECT_EQ(cellStyleNames(style.get()),
              (std::vector<OdString>{u"_DATA", u"_TITLE", u"_HEADER", u"Totals"}));
    OdInt32 dataType = 0, unitType = 0;
    style->getDataType(dataType, unitType, 2);
    EXPECT_EQ(dataType, 8);
    EXPECT_EQ(unitType, 2);
    EXPECT_EQ(style->format(4), u"%lu2");
    EXPECT_TRUE(style->extensionDictionary().isNull());
    // The table's margins follow the filed ones, the spacings are reset.
    EXPECT_EQ(style->cellMargin(8, u"Table"), 0.3);
    // Code 4 follows the filed vertical margin, just as code 8 follows the horizontal one.
    EXPECT_EQ(style->cellMargin(4, u"Table"), 0.4);
    // 0.06 is the spacing for a drawing that is not metric; a metric one gets 0.18.
    EXPECT_EQ(style->cellMargin(16, u"Table"), 0.06);
    style->erase();
  }
}

// A damaged file's style whose extension dictionary id names an object of another class: the save
// to an older release keeps the style's data in a new dictionary and leaves that object alone.
TEST_F(TableStyleFilingTest, AnExtensionDictionaryOfAnotherClassIsMadeAgainForTheSave) {
  drawing.database->appServices()->setSAVEROUNDTRIP(true);
  for (const auto& [version, format] :
       {std::pair{OdDb::kAC1018, OdDb::kDwg}, std::pair{OdDb::kAC1027, OdDb::kDxf}}) {
    SCOPED_TRACE(int(version) * 10 + int(format));
    const OdDbTableStylePtr style = fullStyle(u"Damaged");
    // The xrecord is a real object in the database, so the extension dictionary id is valid but
    // opens as the wrong class.
    const OdDbXrecordPtr stranger = OdDbXrecord::createObject();
    const OdDbObjectId strangerId = drawing.database->addObject(stranger);
    OdDbObjectImpl::getImpl(style.get())->setExtensionDictionary(strangerId);
    ASSERT_NO_THROW(impl(style.get())->decomposeForSave(style.get(), format, version));
    const OdDbDictionaryPtr dictionary = extensionDictionary(style.get());
    // The helper casts to a dictionary, so a result that is not null proves that the style no
    // longer points at the xrecord.
    ASSERT_FALSE(dictionary.isNull());
    EXPECT_EQ(dictionary->ownerId(), style->objectId());
    EXPECT_FALSE(OdDbCellStyleMap::cast(
                     dictionary->openEntryByName(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"))
                     .isNull());
    EXPECT_FALSE(strangerId.isErased());
    style->erase();
  }
}

TEST_F(TableStyleFilingTest, ReleasesThatCannotHoldTheStyleDropItFromTheDictionary) {
  // kept tells whether the owning dictionary still lists the style after the save.
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool roundTrip;
    bool kept;
  };
  // AC1009 drops the style even with round trip on. AC1014 keeps it when the setting is on, AC1015
  // drops it when it is off, and AC1018 keeps it without the setting.
  const Row rows[] = {
      {OdDb::kAC1009, OdDb::kDwg, true, false},  {OdDb::kAC1014, OdDb::kDxf, true, true},
      {OdDb::kAC1014, OdDb::kDwg, true, true},   {OdDb::kAC1014, OdDb::kDwg, false, false},
      {OdDb::kAC1015, OdDb::kDwg, false, false}, {OdDb::kAC1018, OdDb::kDwg, false, true}};
  OdChar name[] = u"Dropped0";
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 100 + int(row.format) * 10 + int(row.roundTrip));
    drawing.database->appServices()->setSAVEROUNDTRIP(row.roundTrip);
    // Index 7 is the digit after the seven letters of "Dropped". The names run from "Dropped1" to
    // "Dropped6", so the styles, which stay unerased, never share one.
    ++name[7];
    const OdDbTableStylePtr style = posted(name);
    impl(style.get())->decomposeForSave(style.get(), row.format, row.version);
    const OdDbDictionaryPtr owner = OdDbDictionary::cast(style->ownerId().openObjectOrThrow());
    EXPECT_EQ(owner->hasEntryWithId(style->objectId()), row.kept);
    // Dropping removes the dictionary entry and leaves the style object itself alive.
    EXPECT_FALSE(style->isErased());
  }
}

TEST_F(TableStyleFilingTest, OldFormsSpreadTheFiledMarginsOnLoad) {
  for (const bool metric : {false, true}) {
    SCOPED_TRACE(metric);
    // The spacing is chosen by this setting, so it must be in place before composeForLoad runs.
    drawing.database->setMEASUREMENT(metric ? 1 : 0);
    const OdDbTableStylePtr style = posted(metric ? u"Metric" : u"Imperial");
    OdDbTableStyleImpl* data = impl(style.get());
    data->m_filedHorizontalMargin = 0.1;
    data->m_filedVerticalMargin = 0.2;
    data->composeForLoad(style.get(), OdDb::kDwg, OdDb::kAC1018, nullptr);
    const double spacing = metric ? 0.18 : 0.06;
    int styleIndex = 0;
    for (const OdChar* name : {u"Table", u"_DATA", u"_TITLE", u"_HEADER"}) {
      SCOPED_TRACE(styleIndex++);
      // Entry i belongs to margin code 1 << i. Codes 1 and 4 take the filed vertical margin, 2 and
      // 8 the horizontal one, and 16 and 32 the spacing.
      const double expected[] = {0.2, 0.1, 0.2, 0.1, spacing, spacing};
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(style->cellMargin(1 << i, name), expected[i]) << i;
    }
    // The conversion also sets flags: index 1 is the title, which gets the merge flag, and "_DATA"
    // is marked as carrying margin data.
    EXPECT_EQ(data->m_cellStyles[1].mergeFlags, 0x8000u);
    EXPECT_EQ(data->m_cellStyles[0].marginFlags, 1);
    EXPECT_TRUE(data->m_cellStyles[2].backgroundColor.isNone());
  }

  // The 2010 form fills the filed margins from the table's, or from "_DATA" when the table's
  // carry no data.
  const OdDbTableStylePtr style = posted(u"New");
  OdDbTableStyleImpl* data = impl(style.get());
  // Index 0 is the vertical margin and index 1 the horizontal one, matching margin codes 1 and 2.
  data->m_cellStyles[0].margins[0] = 0.7;
  data->m_cellStyles[0].margins[1] = 0.8;
  // Zero marks the table's margins as carrying no data, which forces the fallback to "_DATA".
  data->m_tableStyle.marginFlags = 0;
  data->syncMargins(OdDb::kDwg, OdDb::kAC1024);
  EXPECT_EQ(data->m_filedVerticalMargin, 0.7);
  EXPECT_EQ(data->m_filedHorizontalMargin, 0.8);
  // The fallback values are also copied into the table's own margins, with 0.7 reaching code 4 as
  // well as code 1.
  EXPECT_EQ(style->horizontalCellMargin(), 0.8);
  EXPECT_EQ(style->cellMargin(4, u"Table"), 0.7);
  // With the flag set, the table's own margin counts again. "_DATA" still holds 0.7, so reading
  // 0.3 proves that the table comes first.
  data->m_tableStyle.marginFlags = 1;
  data->m_tableStyle.margins[0] = 0.3;
  data->syncMargins(OdDb::kDwg, OdDb::kAC1024);
  EXPECT_EQ(data->m_filedVerticalMargin, 0.3);
}

} // namespace
