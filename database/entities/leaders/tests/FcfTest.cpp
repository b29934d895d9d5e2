// Feature control frames: their data, the link to their dimension style, filing and audit.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbFcfImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the data of a feature control frame outside its layout: defaults, DXF and DWG filing, the
// link to its dimension style, and audit. The fixture creates two styles, so a test can start a
// frame on one and see whether filing or a setter brings it to the other. Frames are filed closed
// and reopened through open(), and the in-memory test filers let a test look at the written values
// and then rewind and read them back. Class registration in the fixture has to come before the
// first object of a class is created.
template <class T>
void registerCore(const OdChar* name, OdRxClass* parent) {
  T::setClassDescriptor(odTestRegisterCoreClass(name, parent, &T::pseudoConstructor));
}

template <class T>
void unregisterCore() {
  OdRxClass* descriptor = T::classDescriptor();
  T::setClassDescriptor(nullptr);
  odrxUnregisterClass(descriptor);
}

// No font module or file services are set up here, unlike in the layout tests, since nothing in
// these tests lays out a text.
class FcfEntity : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
  OdDbObjectId otherId;

  FcfEntity() {
    registerCore<OdDbDimStyleTable>(u"OdDbDimStyleTable", OdDbSymbolTable::classDescriptor());
    registerCore<OdDbDimStyleTableRecord>(u"OdDbDimStyleTableRecord",
                                          OdDbSymbolTableRecord::classDescriptor());
    registerCore<OdDbFcf>(u"OdDbFcf", OdDbEntity::classDescriptor());
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(drawing.database);
    // The table id must be in place before addStyle() runs, which adds its records to the table
    // that the database names.
    impl->m_dimStyleTableId = drawing.database->addObject(OdDbDimStyleTable::createObject().get());
    drawing.addTextStyleTable();
    standardId = addStyle(u"Standard");
    otherId = addStyle(u"Other");
  }
  ~FcfEntity() override {
    unregisterCore<OdDbFcf>();
    unregisterCore<OdDbDimStyleTableRecord>();
    unregisterCore<OdDbDimStyleTable>();
  }

  // The record pointer goes at the return, so the style is closed and can be opened by a test.
  OdDbObjectId addStyle(const OdChar* name) {
    const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
    record->setName(OdString(name));
    return oddbSymbolTableAdd(drawing.database->getDimStyleTableId(), record.get());
  }

  // A frame in model space, closed; its id.
  OdDbObjectId addedFrame(const OdDbObjectId& styleId) {
    const OdDbFcfPtr frame = OdDbFcf::createObject();
    frame->setDimensionStyle(styleId);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite));
    return space->appendEntity(frame.get());
  }

  // Write is the default mode. A pointer used within one statement closes the frame at its end,
  // and the next statement can open it again.
  static OdDbFcfPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbFcf::cast(id.openObjectOrThrow(mode));
  }

  // Returns the group codes from the AcDbFcf marker to the end, so the entity's common groups
  // before it do not matter. The same index is used for codes and items, which run in parallel.
  // Without the marker the result is empty.
  static std::vector<int> frameGroups(OdTestDxfFiler* filer) {
    const std::vector<int> codes = filer->groupCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == 100 && filer->items()[i].text == OdString(u"AcDbFcf"))
        return std::vector<int>(codes.begin() + std::ptrdiff_t(i), codes.end());
    }
    return {};
  }
};

// A file leaves out the normal (210) and the direction (11) while they have their default values;
// a bag filer gets them regardless.
TEST_F(FcfEntity, NewFrameDefaultsAndDxfGroups) {
  const OdDbObjectId id = addedFrame(standardId);
  const OdDbFcfPtr frame = open(id, OdDb::kForRead);
  EXPECT_EQ(frame->text(), OdString());
  EXPECT_EQ(frame->location(), OdGePoint3d());
  EXPECT_EQ(frame->normal(), OdGeVector3d::kZAxis);
  EXPECT_EQ(frame->direction(), OdGeVector3d::kXAxis);
  EXPECT_EQ(frame->dimensionStyle(), standardId);

  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  frame->writeDxfFields(filer.get());
  EXPECT_EQ(frameGroups(filer.get()), (std::vector<int>{100, 3, 10, 1}));
  const std::vector<OdTestFilerValue>& items = filer->items();
  // With the groups 100, 3, 10, 1 at the end, the third from last is group 3, the style name.
  EXPECT_EQ(items[items.size() - 3].text, OdString(u"Standard"));
  // A bag filer gets the normal and the direction too.
  filer->clear();
  filer->setFilerType(OdDb::kBagFiler);
  frame->writeDxfFields(filer.get());
  EXPECT_EQ(frameGroups(filer.get()), (std::vector<int>{100, 3, 10, 1, 210, 11}));
  // R12 holds no frame groups at all.
  filer->clear();
  filer->setFilerType(OdDb::kFileFiler);
  filer->setDwgVersion(OdDb::kAC1009);
  frame->writeDxfFields(filer.get());
  EXPECT_TRUE(filer->items().empty());
}

// The frame has a turned orientation, so 210 and 11 are written even to a file. The copy starts on
// the other style, which shows that its final style comes from the filer.
TEST_F(FcfEntity, DxfRoundTripAndReaderRules) {
  const OdDbObjectId id = addedFrame(otherId);
  {
    const OdDbFcfPtr frame = open(id);
    frame->setText(u"{\\Fgdt;j}%%v1^J{\\Fgdt;r}%%v2");
    frame->setLocation(OdGePoint3d(1.0, 2.0, 3.0));
    frame->setOrientation(OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis);
  }
  const OdDbFcfPtr frame = open(id, OdDb::kForRead);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  frame->writeDxfFields(filer.get());
  EXPECT_EQ(frameGroups(filer.get()), (std::vector<int>{100, 3, 10, 1, 210, 11}));
  filer->rewind();
  const OdDbObjectId copyId = addedFrame(standardId);
  {
    const OdDbFcfPtr copy = open(copyId);
    ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(copy->text(), frame->text());
    EXPECT_EQ(copy->location(), frame->location());
    EXPECT_EQ(copy->normal(), OdGeVector3d::kYAxis);
    EXPECT_EQ(copy->direction(), -OdGeVector3d::kXAxis);
    EXPECT_EQ(copy->dimensionStyle(), otherId);
  }

  // An unknown style name gives a null id; a zero normal becomes (0, 0, 1); no marker reads
  // nothing more.
  const auto groupsAfterEntity = [&](bool marker) {
    filer->clear();
    frame->OdDbEntity::writeDxfFields(filer.get());
    if (marker)
      filer->writeSubclassMarker(u"AcDbFcf");
    filer->writeString(3, u"Missing");
    filer->writeVector3d(210, OdGeVector3d());
    filer->writeString(1, u"text");
    filer->rewind();
  };
  groupsAfterEntity(true);
  {
    const OdDbFcfPtr copy = open(copyId);
    ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
    EXPECT_TRUE(copy->dimensionStyle().isNull());
    // The copy had +y as its normal from the first read, so +z shows that the zero vector was
    // replaced and not skipped.
    EXPECT_EQ(copy->normal(), OdGeVector3d::kZAxis);
    EXPECT_EQ(copy->text(), OdString(u"text"));
  }
  groupsAfterEntity(false);
  // Without the marker the read still succeeds but takes none of the groups after the entity part,
  // so a fresh frame keeps its style, empty text and normal.
  const OdDbFcfPtr fresh = open(addedFrame(standardId));
  ASSERT_EQ(fresh->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(fresh->dimensionStyle(), standardId);
  EXPECT_EQ(fresh->text(), OdString());
  EXPECT_EQ(fresh->normal(), OdGeVector3d::kZAxis);
}

// Up to R14 three values come before the location and only the middle one is kept; later
// releases hold none of them. File filers before 2007 write the text narrow.
TEST_F(FcfEntity, DwgRecordsByRelease) {
  const OdDbObjectId id = addedFrame(standardId);
  {
    const OdDbFcfPtr frame = open(id);
    frame->setText(u"\u4E2D{\\Fgdt;j}");
    frame->setLocation(OdGePoint3d(4.0, 5.0, 6.0));
    OdDbFcfImpl::getImpl(frame.get())->legacyR14Value = 2.5;
  }
  const OdDbFcfPtr frame = open(id, OdDb::kForRead);
  // Returns the frame's own values. The entity part is written once alone to count it, then the
  // whole frame goes to the same filer, so the values start with the entity part twice: with 10
  // common values, the frame's own start at index 20.
  const auto values = [&](OdDb::FilerType type, OdDb::DwgVersion version) {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database);
    frame->OdDbEntity::writeDwgFields(filer.get());
    const std::size_t common = filer->values().size();
    frame->writeDwgFields(filer.get());
    return std::vector<OdTestFilerValue>(filer->values().begin() + std::ptrdiff_t(2 * common),
                                         filer->values().end());
  };
  const std::vector<OdTestFilerValue> r14 = values(OdDb::kFileFiler, OdDb::kAC1014);
  ASSERT_GE(r14.size(), 4u);
  // The record starts with an integer 0, the kept value 2.5 and a real 0.0; the fourth value is
  // the location, whose x is 4. The next release starts with the location at once, three values
  // shorter.
  EXPECT_EQ(r14[0].kind, OdTestFilerValueKind::Int16);
  EXPECT_EQ(r14[0].integer, 0);
  EXPECT_EQ(r14[1].reals[0], 2.5);
  EXPECT_EQ(r14[2].reals[0], 0.0);
  EXPECT_EQ(r14[3].reals[0], 4.0);
  const std::vector<OdTestFilerValue> r15 = values(OdDb::kFileFiler, OdDb::kAC1015);
  EXPECT_EQ(r15.size() + 3, r14.size());
  EXPECT_EQ(r15[0].reals[0], 4.0);

  const auto textOf = [](const std::vector<OdTestFilerValue>& record) {
    for (const OdTestFilerValue& value : record) {
      if (value.kind == OdTestFilerValueKind::String)
        return value.text;
    }
    return OdString();
  };
  // A copy filer keeps the text whole even at a release before 2007; a file filer does so from
  // AC1021 on. The character U+4E2D would show a loss.
  EXPECT_EQ(textOf(values(OdDb::kCopyFiler, OdDb::kAC1018)), frame->text());
  EXPECT_EQ(textOf(values(OdDb::kFileFiler, OdDb::kAC1021)), frame->text());

  // Reading an R14 record keeps the middle value.
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, version, drawing.database);
    frame->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbFcfPtr copy = OdDbFcf::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The reader must use up exactly what the writer produced; in a longer record, a difference
    // would shift whatever comes next.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    // The AC1024 record has no place for the value, so the copy keeps its initial 0.
    EXPECT_EQ(OdDbFcfImpl::getImpl(copy.get())->legacyR14Value,
              version == OdDb::kAC1014 ? 2.5 : 0.0);
    EXPECT_EQ(copy->text(), frame->text());
    EXPECT_EQ(copy->location(), frame->location());
    EXPECT_EQ(copy->dimensionStyle(), standardId);
  }
}

// A style holds a persistent reactor for each frame that uses it. The link exists once the frame
// is filed, although the style was set before the frame had an id, and a change of style moves it
// from the old record to the new one.
TEST_F(FcfEntity, DimensionStyleLink) {
  const OdDbObjectId id = addedFrame(standardId);
  EXPECT_TRUE(OdDbDimStyleTableRecord::cast(standardId.openObjectOrThrow(OdDb::kForRead))
                  ->hasPersistentReactor(id));
  // The id set already: not even a write gate, so a frame open for read accepts it.
  open(id, OdDb::kForRead)->setDimensionStyle(standardId);
  // The frame closes at the end of this statement, before the reactors are looked at.
  open(id)->setDimensionStyle(otherId);
  EXPECT_FALSE(OdDbDimStyleTableRecord::cast(standardId.openObjectOrThrow(OdDb::kForRead))
                   ->hasPersistentReactor(id));
  EXPECT_TRUE(OdDbDimStyleTableRecord::cast(otherId.openObjectOrThrow(OdDb::kForRead))
                  ->hasPersistentReactor(id));
  EXPECT_EQ(open(id, OdDb::kForRead)->dimensionStyle(), otherId);

  // Database defaults take DIMSTYLE; without a database nothing changes.
  drawing.database->setDIMSTYLE(standardId);
  const OdDbFcfPtr loose = OdDbFcf::createObject();
  loose->setDatabaseDefaults(drawing.database);
  EXPECT_EQ(loose->dimensionStyle(), standardId);
}

// Runs three audits, each with its own report so the counts start at zero. Without fix mode the
// null style is reported but left in place; with it the frame gets Standard, and the third audit
// finds nothing.
TEST_F(FcfEntity, AuditRepairsTheDimensionStyle) {
  const OdDbObjectId id = addedFrame(OdDbObjectId());
  OdTestAuditInfo report;
  open(id)->audit(&report);
  ASSERT_EQ(report.m_errors.size(), 1u);
  EXPECT_EQ(report.m_errors[0].value, OdString(u"DimensionStyle (0)"));
  EXPECT_EQ(report.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(report.m_errors[0].defaultValue, OdString(u"Standard"));
  EXPECT_EQ(report.errorsFound(), 1);
  EXPECT_EQ(open(id, OdDb::kForRead)->dimensionStyle(), OdDbObjectId());

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  open(id)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 1);
  EXPECT_EQ(open(id, OdDb::kForRead)->dimensionStyle(), standardId);
  // A valid style: nothing to report.
  OdTestAuditInfo clean;
  open(id)->audit(&clean);
  EXPECT_TRUE(clean.m_errors.empty());
}

} // namespace
