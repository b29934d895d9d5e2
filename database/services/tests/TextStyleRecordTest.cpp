/*
 * Checks text style records through a real database: how flags, font names and sizes are stored,
 * filed to DWG and DXF, audited, erased and handed to the graphics side. A test builds a
 * StyleFixture, adds a named style to the text style table, then reopens it by id, because closing
 * a record is itself a step with effects. Filing tests write to a filer held in memory, rewind it
 * and read into a second style. Where a setter would hide or correct a state, the test works on
 * the implementation object instead.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/system/ExSystemServices.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;
using Kind = OdTestFilerValueKind;

struct StyleFixture {
  StyleFixture() : database(scope.host().createDatabase(true, 0)) { database->startUndoRecord(); }

  // The local smart pointer goes when the function returns, so the new record is closed by then
  // and callers get at it through the id. The drawing's text size is taken over at that close.
  OdDbObjectId addStyle(const OdChar* name) {
    const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
    record->setName(OdString(name));
    return oddbSymbolTableAdd(database->getTextStyleTableId(), record.get());
  }
  static OdDbTextStyleTableRecordPtr open(const OdDbObjectId& id,
                                          OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbTextStyleTableRecord::cast(id.openObjectOrThrow(mode, true));
  }

  // Declared before the database because its initialiser asks this scope for the host. Members are
  // destroyed in reverse, so the database goes while the engine is still up.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST(TextStyleRecord, ShapeAndVerticalBitsMergeWithTheRecordFlags) {
  StyleFixture f;
  OdDbTextStyleTableRecordPtr style = f.open(f.addStyle(u"Shapes"));
  OdDbTextStyleTableRecordImpl* impl = OdDbTextStyleTableRecordImpl::getImpl(style.get());
  // The value 5 is bits 1 and 4, one each for shape file and vertical. Both land in the style, so
  // the base record's own flags stay 0 and getFlags() has to put the 5 together again.
  impl->setFlags(static_cast<OdUInt8>(5));
  EXPECT_TRUE(style->isShapeFile());
  EXPECT_TRUE(style->isVertical());
  EXPECT_EQ(impl->OdDbSymbolTableRecordImpl::m_flags, 0);
  EXPECT_EQ(impl->getFlags(), 5);
  // A shape file answers an empty name for output and takes no name checks.
  EXPECT_TRUE(impl->name().isEmpty());
  EXPECT_NO_THROW(impl->validateName(OdString(u"bad*name")));
  // The name was hidden, not lost: once the style is no shape file, name() answers "Shapes" again.
  style->setIsShapeFile(false);
  EXPECT_EQ(odTestPrintable(impl->name()), "Shapes");
}

TEST(TextStyleRecord, DwgRoundTripByFiler) {
  StyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Roman");
  {
    OdDbTextStyleTableRecordPtr style = f.open(id);
    style->setFileName(OdString(u"romans.shx"));
    style->setBigFontFileName(OdString(u"gbcbig.shx"));
    style->setTextSize(2.5);
    style->setXScale(0.8);
    style->setObliquingAngle(15 * std::numbers::pi / 180);
    style->setIsBackwards(true);
    style->setIsUpsideDown(true);
    style->setLastHeightUsed(3.0);
  }
  // Two filer types times six versions make twelve round trips of the same style, so a field
  // dropped for one release or one kind of filing shows under its own trace.
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1014, OdDb::kAC1015,
                                           OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1027}) {
      SCOPED_TRACE(::testing::Message() << type << "/" << version);
      const auto filer = OdTestDwgFiler::create(type, version, f.database.get());
      f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
      // The generation byte carries backward (2) and upside down (4).
      bool sawGeneration = false;
      // The values carry no field names, so the test looks for a byte equal to 2 + 4 = 6 anywhere
      // in the log.
      for (const OdTestFilerValue& value : filer->values())
        if (value.kind == Kind::UInt8 && value.integer == 6)
          sawGeneration = true;
      EXPECT_TRUE(sawGeneration);
      const OdDbObjectId copyId = f.addStyle(u"Copy");
      filer->rewind();
      OdDbTextStyleTableRecordPtr copy = f.open(copyId);
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
      EXPECT_EQ(odTestPrintable(copy->fileName()), "romans.shx");
      EXPECT_EQ(odTestPrintable(copy->bigFontFileName()), "gbcbig.shx");
      EXPECT_EQ(copy->textSize(), 2.5);
      EXPECT_EQ(copy->xScale(), 0.8);
      EXPECT_NEAR(copy->obliquingAngle(), 15 * std::numbers::pi / 180, 1e-12);
      EXPECT_TRUE(copy->isBackwards());
      EXPECT_TRUE(copy->isUpsideDown());
      EXPECT_EQ(copy->lastHeightUsed(), 3.0);
      // The next pass adds a style named "Copy" again, so this one is erased first.
      copy->erase();
    }
  }
}

TEST(TextStyleRecord, TrueTypeDescriptionTravelsInAcadData) {
  StyleFixture f;
  OdDbTextStyleTableRecordPtr style = f.open(f.addStyle(u"Arial"));
  style->setFont(OdString(u"Arial"), true, false, 134, 34);
  OdString typeface;
  // Both flags start as the opposite of what is expected, so a call that left them untouched would
  // fail the checks.
  bool bold = false;
  bool italic = true;
  int charset = 0;
  int pitch = 0;
  style->font(typeface, bold, italic, charset, pitch);
  EXPECT_EQ(odTestPrintable(typeface), "Arial");
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 134);
  EXPECT_EQ(pitch, 34);
  OdResBufPtr data = style->getXData(OdString(u"ACAD"));
  ASSERT_FALSE(data.isNull());
  ASSERT_FALSE(data->next().isNull());
  EXPECT_EQ(data->next()->groupCode(), 1000);
  EXPECT_EQ(odTestPrintable(data->next()->getString()), "Arial");
  ASSERT_FALSE(data->next()->next().isNull());
  // The style is packed into one integer: bit 25 for bold, the character set 134 shifted by 8
  // (34304) and the pitch 34 in the low byte, 33588770 in total. Italic is off and adds nothing.
  EXPECT_EQ(data->next()->next()->getInt32(), (1 << 25) | (134 << 8) | 34);

  // A file name drops the description and its data, and registers the SHX file.
  style->setFileName(OdString(u"txt"));
  const OdDbTextStyleTableRecordImpl* impl = OdDbTextStyleTableRecordImpl::getImpl(style.get());
  EXPECT_EQ(odTestPrintable(impl->m_fontDependency.fileName()), "txt.shx");
  EXPECT_TRUE(impl->m_fontDependency.isRegistered());
  style->font(typeface, bold, italic, charset, pitch);
  EXPECT_TRUE(typeface.isEmpty());
  EXPECT_TRUE(style->getXData(OdString(u"ACAD")).isNull());
  EXPECT_EQ(odTestPrintable(oddbTextStyleFontDependency(
                *OdDbTextStyleTableRecordImpl::getImpl(style.get()), f.database.get())),
            "txt.shx");
}

// A style read from a file with a typeface looks its TrueType file up when the dependency is
// first needed, not while the file is read; a style of SHX files names its file at once.
TEST(TextStyleRecord, TrueTypeDependencyOfAFileStyleIsFoundWhenNeeded) {
  StyleFixture f;
  for (const bool trueType : {true, false}) {
    SCOPED_TRACE(trueType);
    const OdDbObjectId id = f.addStyle(trueType ? u"Face" : u"Shx");
    OdDbTextStyleTableRecordPtr style = f.open(id);
    // The file name has to come first. Set after setFont(), it would drop the typeface again and
    // both passes would test an SHX style.
    style->setFileName(OdString(u"romans"));
    if (trueType)
      style->setFont(OdString(u"Arial"), false, false, 0, 34);
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
    style->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbTextStyleTableRecordPtr copy = f.open(f.addStyle(trueType ? u"Face2" : u"Shx2"));
    // The loader reads the extended data, where the typeface travels, before the fields.
    if (const OdResBufPtr data = style->getXData(OdString(u"ACAD")))
      copy->setXData(data.get());
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    OdDbTextStyleTableRecordImpl* impl = OdDbTextStyleTableRecordImpl::getImpl(copy.get());
    EXPECT_EQ(impl->m_fontDependencyPending, trueType);
    // This call works the name out without storing it: in the typeface pass the record's own
    // dependency is still empty afterwards. The fontDependency() call below is what fills it in,
    // registers it and clears the pending mark.
    const OdString expected = oddbTextStyleFontDependency(*impl, f.database.get());
    if (trueType) {
      EXPECT_TRUE(impl->m_fontDependency.fileName().isEmpty());
    }
    EXPECT_EQ(odTestPrintable(impl->fontDependency(f.database.get()).fileName()),
              odTestPrintable(expected));
    EXPECT_FALSE(impl->m_fontDependencyPending);
    EXPECT_TRUE(impl->m_fontDependency.isRegistered());
  }
}

TEST(TextStyleRecord, FontDependencyNames) {
  struct Row {
    const char16_t* file;
    const char* expected;
  };
  // Names ending in .shx or .ttc stay as they are and an empty name stays empty. Other endings do
  // not count as a font extension, so "a.b" gets .shx added, not swapped in.
  const Row rows[] = {{u"txt", "txt.shx"},
                      {u"gdt.shx", "gdt.shx"},
                      {u"", ""},
                      {u"simsun.ttc", "simsun.ttc"},
                      {u"a.b", "a.b.shx"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    OdGiTextStyle style;
    style.setFontFileName(OdString(row.file));
    style.setBigFontFileName(OdString(row.file));
    EXPECT_EQ(odTestPrintable(oddbTextStyleFontDependency(style, nullptr)), row.expected);
    EXPECT_EQ(odTestPrintable(oddbTextStyleBigFontDependency(style, nullptr)), row.expected);
  }
}

TEST(TextStyleRecord, DxfGroups) {
  StyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Dxf");
  {
    OdDbTextStyleTableRecordPtr style = f.open(id);
    style->setFileName(OdString(u"txt.shx"));
    style->setObliquingAngle(std::numbers::pi / 12);
    style->setIsBackwards(true);
  }
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Comparing the last seven codes pins the order of the style's own groups and leaves the ones
  // before them open. It needs at least seven codes in the log.
  const std::vector<int> tail(codes.end() - 7, codes.end());
  EXPECT_EQ(tail, (std::vector<int>{40, 41, 50, 71, 42, 3, 4}));
  const OdDbObjectId copyId = f.addStyle(u"Read");
  dxf->rewind();
  OdDbTextStyleTableRecordPtr copy = f.open(copyId);
  ASSERT_EQ(copy->readDxfFields(dxf.get()), eOk);
  EXPECT_NEAR(copy->obliquingAngle(), std::numbers::pi / 12, 1e-12);
  EXPECT_TRUE(copy->isBackwards());
  EXPECT_FALSE(copy->isUpsideDown());
  EXPECT_EQ(odTestPrintable(copy->fileName()), "txt.shx");
}

TEST(TextStyleRecord, AuditRepairsHeightWidthAndSize) {
  StyleFixture f;
  const OdDbObjectId id = f.addStyle(u"Bad");
  {
    OdDbTextStyleTableRecordPtr style = f.open(id);
    OdDbTextStyleTableRecordImpl* impl = OdDbTextStyleTableRecordImpl::getImpl(style.get());
    // The members are written directly, and three values are wrong: the last height 0, the text
    // size -1 and the width factor 0.005.
    impl->m_lastHeightUsed = 0.0;
    impl->OdGiTextStyle::set(OdString(), OdString(), -1.0, 1.0, 0.0, 1.0, false, false, false,
                             false, false);
    // Must follow the set() call above, which puts the width factor back to 1. The setter takes
    // 0.005, the audit does not.
    style->setXScale(0.005);
  }
  OdTestAuditInfo report;
  // An audit that is not in fix mode counts the three errors and changes nothing, so the second
  // audit finds the same three to repair.
  f.open(id, OdDb::kForWrite)->audit(&report);
  EXPECT_EQ(report.errorsFound(), 3);
  EXPECT_EQ(report.errorsFixed(), 0);
  OdTestAuditInfo fix;
  fix.setFixMode(true);
  f.open(id, OdDb::kForWrite)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 3);
  const OdDbTextStyleTableRecordPtr repaired = f.open(id, OdDb::kForRead);
  EXPECT_EQ(repaired->lastHeightUsed(), 0.2);
  EXPECT_EQ(repaired->textSize(), 0.0);
  EXPECT_EQ(repaired->xScale(), 1.0);
}

TEST(TextStyleRecord, StandardAndCurrentStylesStay) {
  StyleFixture f;
  OdDbTextStyleTableRecordPtr standard = f.open(f.database->getTextStyleStandardId());
  // The refusal comes back as a result code, not as an exception.
  EXPECT_EQ(standard->erase(), eObjectCantBeErased);
  OdDbTextStyleTableRecordPtr other = f.open(f.addStyle(u"Other"));
  other->setFileName(OdString(u"romans"));
  const OdDbTextStyleTableRecordImpl* impl = OdDbTextStyleTableRecordImpl::getImpl(other.get());
  EXPECT_TRUE(impl->m_fontDependency.isRegistered());
  // Erasing takes the font file out of the drawing's dependencies, un-erasing puts it back.
  EXPECT_EQ(other->erase(), eOk);
  EXPECT_FALSE(impl->m_fontDependency.isRegistered());
  EXPECT_EQ(other->erase(false), eOk);
  EXPECT_TRUE(impl->m_fontDependency.isRegistered());
  EXPECT_EQ(odTestPrintable(impl->m_fontDependency.fileName()), "romans.shx");
}

TEST(TextStyleRecord, GiTextStyleFromTheRecord) {
  StyleFixture f;
  // The engine's fonts look for the style's font file: services that reach files.
  static ExSystemServices files;
  // Declared after the fixture, so it ends before the database does, and the static services
  // object outlives both.
  const OdTestServicesScope filesScope(&files);
  const OdDbObjectId id = f.addStyle(u"Drawn");
  {
    OdDbTextStyleTableRecordPtr style = f.open(id);
    style->setFileName(OdString(u"romans.shx"));
    style->setTextSize(1.5);
    oddbSetTextStyleDefaults(style.get(), /*metric=*/true);
    EXPECT_EQ(style->lastHeightUsed(), 2.5);
    // Set once more so that the 1.5 expected below does not depend on what the defaults did to the
    // size.
    style->setTextSize(1.5);
  }
  OdGiTextStyle drawn;
  drawn.setTextSize(9.0);
  // The size 9 marks an untouched style: neither a null id nor the id of a layer may change it.
  oddbGetGiTextStyle(OdDbObjectId(), drawn);
  EXPECT_EQ(drawn.textSize(), 9.0);
  oddbGetGiTextStyle(f.database->getLayerZeroId(), drawn);
  EXPECT_EQ(drawn.textSize(), 9.0);
  oddbGetGiTextStyle(id, drawn);
  EXPECT_EQ(drawn.textSize(), 1.5);
  EXPECT_EQ(odTestPrintable(drawn.fontFileName()), "romans.shx");
  EXPECT_EQ(odTestPrintable(drawn.styleName()), "Drawn");
  // Not a shape file: no shape lookups.
  EXPECT_EQ(oddbShapeIndexByName(id, OdString(u"TRACK1")), 0);
  // Index 0 and an empty name are the answers for a shape that is not found.
  EXPECT_TRUE(oddbShapeNameByIndex(id, 1).isEmpty());
}

TEST(TextStyleRecord, ClosingANewRecordTakesTheDrawingsTextSize) {
  StyleFixture f;
  // Has to be set before the style is added, since the new record takes the size when addStyle()
  // closes it.
  f.database->setTEXTSIZE(3.5);
  const OdDbObjectId id = f.addStyle(u"Fresh");
  OdDbTextStyleTableRecordPtr style = f.open(id, OdDb::kForRead);
  EXPECT_EQ(style->lastHeightUsed(), 3.5);
  const OdUInt32 changes = style->changeCount();
  style.release();
  // The temporary pointer closes the record at the end of this statement, so the one size change
  // raises the change count by exactly one.
  f.open(id)->setTextSize(1.0);
  EXPECT_EQ(f.open(id, OdDb::kForRead)->changeCount(), changes + 1);
}

} // namespace
