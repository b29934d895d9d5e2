/*
 * Exercises what layer, block and text style records have in common: the rules for names, the flag
 * byte with its xref block id, how both are written to DWG and DXF, and their audit. RecordFixture
 * supplies a drawing and hands out record ids; the tests reopen records by id and reach the flags
 * and the raw name through Impl::getImpl. The dependent flag and the xref block id belong
 * together: setXrefBlockId moves both, while the audit test sets them apart to build
 * contradictions. Where a record is changed and then opened again, the pointer open for write
 * lives in an inner block so that it is gone by then.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbobject_test;
using Impl = OdDbSymbolTableRecordImpl;
using Kind = OdTestFilerValueKind;

// Opens an undo record at once, so the changes and erasures of a test happen inside an undo step.
// The ids that layer() and block() return stay usable after the pointers to the records are
// released.
struct RecordFixture {
  RecordFixture() : database(scope.newDatabase()), drawing(database) {
    database->startUndoRecord();
  }

  OdDbObjectId layer(const OdChar* name) {
    return drawing.record<OdDbLayerTableRecord>(database->getLayerTableId(), name);
  }
  OdDbObjectId block(const OdChar* name) {
    return drawing.record<OdDbBlockTableRecord>(database->getBlockTableId(), name);
  }
  // The second argument of openObjectOrThrow lets an erased record open too, so a test can look at
  // a record whatever has become of it. The default mode is for writing; pass kForRead for a mere
  // look.
  static OdDbSymbolTableRecordPtr open(const OdDbObjectId& id,
                                       OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbSymbolTableRecord::cast(id.openObjectOrThrow(mode, true));
  }
  // Returns a raw pointer after the smart pointer that led to it is gone. It is the database that
  // keeps the record in memory, so use the result only while the fixture lives.
  static Impl* impl(const OdDbObjectId& id) { return Impl::getImpl(open(id, OdDb::kForRead)); }

  // The order of these members matters: the database is made by the scope and the drawing from the
  // database, and members are destroyed in reverse, so the engine scope goes last.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  Drawing drawing;
};

TEST(SymbolTableRecord, NameRules) {
  struct Row {
    const char16_t* name;
    bool valid;
  };
  // The empty name passes because these records are in no table; a record inside a table refuses
  // it with eEmptyRecordName. A bar is accepted between two parts but not at either end, and "*"
  // only as the first character.
  const Row rows[] = {
      {u"A|B", true},  {u"A B", true},  {u"*U2", true},   {u"$0$X", true},  {u"A-B", true},
      {u"", true},     {u"层", true},   {u"|A", false},   {u"A|", false},   {u" A", false},
      {u"A ", false},  {u"A*B", false}, {u"A?", false},   {u"A,B", false},  {u"A<B", false},
      {u"A`B", false}, {u"A/B", false}, {u"A\"B", false}, {u"A\\B", false}, {u"\u200B", false},
  };
  // The records need a running engine but no database, since they are only created and named.
  DatabaseEngineScope scope;
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(OdString(row.name)));
    OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    EXPECT_EQ(odTestCodeOf([&] { record->setName(OdString(row.name)); }),
              row.valid ? eOk : eInvalidSymbolTableName);
    // With the bar not allowed, a name is clean only if it is valid and holds no bar. "A|B" is
    // therefore accepted by setName above and still reported here.
    EXPECT_EQ(oddbFindInvalidNameChar(OdString(row.name), /*barAllowed=*/false) < 0,
              row.valid && OdString(row.name).findChar(u'|') < 0);
  }
  EXPECT_EQ(oddbFindInvalidNameChar(OdString(u"AB|C"), true), -1);
  // The result is the zero-based index of the offending character: "A" is 0, "B" is 1 and the bar
  // is 2. A negative result means that none was found.
  EXPECT_EQ(oddbFindInvalidNameChar(OdString(u"AB|C"), false), 2);
  // The characters are all valid; it is the length of 65535 that is refused, and with an
  // exception, not with an index.
  EXPECT_EQ(odTestCodeOf([] { oddbFindInvalidNameChar(OdString(u'A', 65535), true); }),
            eInvalidInput);
}

TEST(SymbolTableRecord, RegistrationAndFlags) {
  RecordFixture f;
  const OdRxClass* descriptor = OdDbSymbolTableRecord::classDescriptor();
  EXPECT_EQ(odTestPrintable(descriptor->name()), "AcDbSymbolTableRecord");
  EXPECT_EQ(odTestPrintable(descriptor->dxfClassName()), "SYMBOL_TABLE_RECORD");
  EXPECT_EQ(odTestPrintable(descriptor->applicationName()), "AutoCAD 2000");
  EXPECT_EQ(descriptor->proxyFlags(), 128u);
  const OdDbSymbolTableRecordPtr plain = OdDbSymbolTableRecord::createObject();
  EXPECT_EQ(plain->getRxClass(), descriptor);
  // The class is registered already by the running engine, so a second registration throws.
  EXPECT_EQ(odTestCodeOf([] { OdDbSymbolTableRecord::rxInit(); }), eExtendedError);

  const OdDbObjectId xref = f.block(u"XR");
  const OdDbObjectId id = f.layer(u"XR|Walls");
  OdDbSymbolTableRecordPtr record = f.open(id);
  // A bar in the name does not make a record dependent by itself; the xref block id set next does.
  EXPECT_FALSE(record->isDependent());
  Impl::getImpl(record)->setXrefBlockId(record, xref);
  EXPECT_TRUE(record->isDependent());
  EXPECT_FALSE(record->isResolved());
  // The bar of "XR|Walls" is at index 2, which is the number returned, and a record whose name has
  // a bar keeps its dependency. Setting a null xref block id, as done below, is what ends it.
  EXPECT_EQ(Impl::getImpl(record)->clearDependencyWithoutBar(), 2);
  EXPECT_TRUE(record->isDependent());
  Impl::getImpl(record)->setXrefBlockId(record, OdDbObjectId());
  EXPECT_FALSE(record->isDependent());
}

TEST(SymbolTableRecord, DwgFlagsByFilerAndRelease) {
  RecordFixture f;
  const OdDbObjectId xref = f.block(u"XR");
  const OdDbObjectId id = f.layer(u"XR|Walls");
  {
    OdDbSymbolTableRecordPtr record = f.open(id);
    Impl* impl = Impl::getImpl(record);
    impl->setXrefBlockId(record, xref);
    // setFlags replaces the whole byte, so the current flags are merged in; otherwise the
    // dependent flag that setXrefBlockId has just set would be lost.
    impl->setFlags(OdUInt8(impl->getFlags() | Impl::kResolved));
  }
  // The record base's values after the name; the layer's own follow them.
  const auto kindsAfterName = [](const OdTestDwgFilerPtr& filer, std::size_t count) {
    std::vector<Kind> kinds = filer->kinds();
    // The name is taken to be the first string the record writes. The filer must hold a string and
    // at least `count` values after it, since the range is not checked.
    const auto name = std::find(kinds.begin(), kinds.end(), Kind::String);
    return std::vector<Kind>(name + 1, name + 1 + count);
  };
  const OdDbSymbolTableRecordPtr record = f.open(id, OdDb::kForRead);

  OdTestDwgFilerPtr r21 = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021, f.database);
  record->writeDwgFields(r21);
  EXPECT_EQ(kindsAfterName(r21, 2), (std::vector<Kind>{Kind::Int16, Kind::HardPointerId}));
  const auto& values = r21->values();
  const auto flagWord = std::find_if(values.begin(), values.end(),
                                     [](const auto& value) { return value.kind == Kind::Int16; });
  // The record is dependent and resolved at this point, and the single flag word written for this
  // file version is 0x100.
  EXPECT_EQ(flagWord->integer, 0x100);

  OdTestDwgFilerPtr r15 = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  record->writeDwgFields(r15);
  // The older format spreads the same state over three values, a Bool, an Int16 and a Bool, where
  // AC1021 has one Int16. The xref block id closes both.
  EXPECT_EQ(kindsAfterName(r15, 4),
            (std::vector<Kind>{Kind::Bool, Kind::Int16, Kind::Bool, Kind::HardPointerId}));

  // Read back from the file: 0x40 set, dependent again, resolved cleared.
  r15->rewind();
  const OdDbLayerTableRecordPtr copy = OdDbLayerTableRecord::createObject();
  // The copy is added to the database but to no table, so its name, the same as that of the
  // source, meets no check for duplicates.
  f.database->addObject(copy);
  ASSERT_EQ(copy->readDwgFields(r15), eOk);
  EXPECT_EQ(Impl::getImpl(copy)->getFlags(), Impl::kFiledTrue | Impl::kDependent);
  EXPECT_EQ(Impl::getImpl(copy)->m_xrefBlockId, xref);

  // An in-memory copy carries the byte.
  OdTestDwgFilerPtr memory =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kCurrentVersion, f.database);
  record->writeDwgFields(memory);
  EXPECT_EQ(kindsAfterName(memory, 2), (std::vector<Kind>{Kind::UInt8, Kind::HardPointerId}));
  memory->rewind();
  // The same copy is read over once more. The byte is replaced as a whole: kFiledTrue, left by the
  // file read, goes because the source never had it, and kResolved comes back.
  ASSERT_EQ(copy->readDwgFields(memory), eOk);
  EXPECT_EQ(Impl::getImpl(copy)->getFlags(), Impl::kDependent | Impl::kResolved);

  // A dependent record read from a file while VISRETAIN is off erases itself.
  OdDbDatabaseImpl::getImpl(f.database)->m_header.m_VISRETAIN = 0;
  // The AC1021 data written earlier is used again; it still holds the xref block id that makes the
  // reader treat the record as dependent.
  r21->rewind();
  const OdDbLayerTableRecordPtr hidden = OdDbLayerTableRecord::createObject();
  f.database->addObject(hidden);
  // The erasure is told through the result code and not by an exception, so a caller has to tell
  // eObjectWasErased from eOk.
  EXPECT_EQ(hidden->readDwgFields(r21), eObjectWasErased);
  EXPECT_TRUE(hidden->isErased());
}

TEST(SymbolTableRecord, DxfCommonGroups) {
  RecordFixture f;
  // Returns the group codes from the first subclass marker (100) on, cutting off what the object
  // writes before it. The filer is made anew for each record, so no codes are carried over.
  const auto codes = [&](const OdDbObjectId& id) {
    OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
    f.open(id, OdDb::kForRead)->writeDxfFields(filer);
    std::vector<int> all = filer->groupCodes();
    return std::vector<int>(std::find(all.begin(), all.end(), 100), all.end());
  };
  // The record base's groups come first; the layer's own follow them.
  const std::vector<int> layerCodes = codes(f.layer(u"L"));
  EXPECT_EQ(std::vector<int>(layerCodes.begin(), layerCodes.begin() + 4),
            (std::vector<int>{100, 100, 2, 70}));
  // A block record writes no flags; its own groups follow the name.
  EXPECT_EQ(codes(f.block(u"B")), (std::vector<int>{100, 100, 2, 340, 70, 280, 281}));

  OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  OdDbTextStyleTableRecordPtr shapes = OdDbTextStyleTableRecord::createObject();
  OdDbLayerTableRecordPtr unnamed = OdDbLayerTableRecord::createObject();
  // A record without a name is refused on writing, unlike the unnamed text style below, whose
  // flags have bit 0x01 set.
  EXPECT_EQ(odTestCodeOf([&] { unnamed->writeDxfFields(filer); }), eInvalidSymbolTableName);
  Impl::getImpl(shapes)->setFlags(OdUInt8(0x41));
  // Empties the filer, so that whatever the refused write may have left in it does not shift the
  // positions checked below.
  filer->clear();
  shapes->writeDxfFields(filer);
  const std::vector<int> styleCodes = filer->groupCodes();
  EXPECT_EQ(std::vector<int>(styleCodes.begin(), styleCodes.begin() + 4),
            (std::vector<int>{100, 100, 2, 70}));
  // Item 3 is the group 70, after the two markers and the name. The flags are 0x41 and the value
  // written is 1: the 0x40 bit stays out of the file.
  EXPECT_EQ(filer->items()[3].integer, 1);
}

TEST(SymbolTableRecord, AuditOfNamesAndXrefDependency) {
  RecordFixture f;
  const OdDbObjectId xref = f.block(u"XR");
  {
    // Flag 0x04 and a path make "XR" an external reference in the eyes of the audit. "PLAIN" below
    // gets neither, so a layer that depends on it is wrong.
    OdDbSymbolTableRecordPtr block = f.open(xref);
    Impl::getImpl(block)->setFlags(OdUInt8(0x04));
    static_cast<OdDbBlockTableRecordImpl*>(Impl::getImpl(block))
        ->m_xrefPath.assign(OdString(u"xr.dwg"), nullptr, false);
  }
  const OdDbObjectId plainBlock = f.block(u"PLAIN");
  struct Row {
    const char* name;
    const char16_t* recordName;
    bool dependent;
    bool withXrefId;
    OdDbObjectId xrefId;
    OdResult message;
    // The word "generated" is a marker as well: the real name is made from the record's id, which
    // is not known until the layer exists.
    std::string fixedName; // empty: unchanged
    bool fixedDependent;
  };
  // The rows pair the name, the flag and the xref id in contradictory ways. A missing prefix is
  // added when the block is a real xref ("Walls" becomes "XR|Walls"), a prefix that names an xref
  // makes the record dependent, and a bar or a dependency without an xref behind it costs the
  // record its name.
  const Row rows[] = {
      {"bar without xref",
       u"NO|REF",
       false,
       false,
       {},
       eNonXrefDependentRecordContainsVerticalBar,
       "generated",
       false},
      {"dependent without bar", u"Walls", true, true, xref,
       eIsExternallyDependentOnAnXrefButNameHasNoVer, "XR|Walls", true},
      {"dependent on a plain block", u"PLAIN|Doors", true, true, plainBlock,
       eIsExternallyDependentOnAnXrefButXrefBlockRec, "generated", false},
      {"not dependent, xref id of its prefix", u"XR|Roof", false, true, xref,
       eIsNotExternallyDependentOnAnXrefButXRefBlock_623, "", true},
      {"not dependent, foreign xref id", u"Floor", false, true, xref,
       eIsNotExternallyDependentOnAnXrefButXRefBlock, "", false},
      {"not dependent, prefix names an xref",
       u"XR|Stairs",
       false,
       false,
       {},
       eIsNotExternallyDependentOnAnXrefButXRefBlock_623,
       "",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbObjectId id = f.layer(row.recordName);
    {
      OdDbSymbolTableRecordPtr record = f.open(id);
      Impl* impl = Impl::getImpl(record);
      // Written straight to the field: setXrefBlockId would set the dependent flag along with the
      // id, and the rows with an id but no flag could not be built.
      impl->m_xrefBlockId = row.xrefId;
      impl->setFlags(OdUInt8(row.dependent ? Impl::kDependent : 0));
    }
    OdTestAuditInfo audit;
    audit.setFixMode(true);
    OdDbSymbolTableRecordPtr record = f.open(id, OdDb::kForRead);
    Impl::getImpl(record)->auditXrefDependency(record, &audit);
    // Stops the test here if nothing was reported, because front() on an empty list is undefined.
    ASSERT_FALSE(audit.m_errors.empty());
    OdString expected = oddbFormatMessage(f.database->appServices(), row.message);
    // The message's own arguments are not compared: only its fixed text.
    const int cut = expected.findChar(u'(');
    if (cut > 0)
      expected = expected.leftPart(cut);
    // Both sides are cut to the same length, so the arguments that follow in the reported text
    // play no part.
    EXPECT_EQ(narrow(audit.m_errors.front().value).substr(0, expected.length()), narrow(expected));
    record.release();
    const Impl* after = f.impl(id);
    EXPECT_EQ(after->isDependent(), row.fixedDependent);
    if (row.fixedName == "generated")
      EXPECT_EQ(narrow(after->name()), narrow(oddbAuditGeneratedNameForId(id)));
    else if (!row.fixedName.empty())
      EXPECT_EQ(narrow(after->name()), row.fixedName);
    else
      EXPECT_EQ(narrow(after->name()), narrow(OdString(row.recordName)));
  }

  // Names: empty and invalid ones are replaced by the generated name.
  for (const char16_t* bad : {u"", u"A?B"}) {
    // Layers go into the table under valid temporary names, since the table refuses an empty name.
    // setNameRaw then puts the bad name in without any check.
    const OdDbObjectId id = f.layer(OdString(bad).isEmpty() ? u"TempA" : u"TempB");
    {
      OdDbSymbolTableRecordPtr record = f.open(id);
      Impl::getImpl(record)->setNameRaw(OdString(bad));
    }
    OdTestAuditInfo audit;
    audit.setFixMode(true);
    OdDbSymbolTableRecordPtr record = f.open(id, OdDb::kForRead);
    Impl::getImpl(record)->auditName(record, &audit);
    // One bad name gives exactly one report, also in fix mode, and the indexing below relies on
    // there being one.
    ASSERT_EQ(audit.m_errors.size(), 1u);
    EXPECT_EQ(narrow(audit.m_errors[0].value),
              OdString(bad).isEmpty() ? "Record name is empty" : "Character(s) in record name");
    record.release();
    EXPECT_EQ(narrow(f.impl(id)->name()), narrow(oddbAuditGeneratedNameForId(id)));
  }
}

} // namespace
