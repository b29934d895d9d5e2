// Dimensions and dimension styles saved to and loaded from files of older releases: what a
// release cannot hold goes into its own forms and comes back.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

class DimOlderReleases : public ::testing::Test {
protected:
  DimOlderReleases() : database(scope.host().createDatabase(true, 0)) {
    styleId = database->getDIMSTYLE();
  }

  template <class T>
  OdSmartPtr<T> add() {
    const OdSmartPtr<T> dimension = T::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(styleId);
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(dimension.get());
    return dimension;
  }
  static void save(OdDbDimension* dimension, OdDb::DwgVersion version,
                   OdDb::SaveType format = OdDb::kDwg) {
    OdDbDimensionImpl::getImpl(dimension)->decomposeForSave(dimension, format, version);
  }
  static void load(OdDbDimension* dimension, OdDb::DwgVersion version,
                   OdDb::SaveType format = OdDb::kDwg) {
    OdDbDimensionImpl::getImpl(dimension)->composeForLoad(dimension, format, version, nullptr);
  }
  static OdDbDimStyleTableRecordImpl* styleImpl(const OdDbDimStyleTableRecord* style) {
    return OdDbDimStyleTableRecordImpl::getImpl(style);
  }
  // A new style record in the table, open for write.
  OdDbDimStyleTableRecordPtr addStyle(const OdString& name) {
    const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
    style->setName(name);
    OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrThrow(OdDb::kForWrite))
        ->add(style.get());
    return style;
  }
  static void saveStyle(OdDbDimStyleTableRecord* style, OdDb::DwgVersion version,
                        OdDb::SaveType format = OdDb::kDwg) {
    styleImpl(style)->decomposeForSave(style, format, version);
  }
  static void loadStyle(OdDbDimStyleTableRecord* style, OdDb::DwgVersion version,
                        OdDb::SaveType format = OdDb::kDwg) {
    styleImpl(style)->composeForLoad(style, format, version, nullptr);
  }
  // The data of the object's round-trip xrecord; null when it has none.
  static OdResBufPtr roundTripData(const OdDbObject* object) {
    const OdDbObjectId dictionaryId = object->extensionDictionary();
    if (dictionaryId.isNull())
      return OdResBufPtr();
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObjectOrNull());
    if (dictionary.isNull())
      return OdResBufPtr();
    const OdDbXrecordPtr record =
        OdDbXrecord::cast(dictionary->openEntryByName(OdString(u"ACAD_XREC_ROUNDTRIP")));
    return record.isNull() ? OdResBufPtr() : record->getResBufChain();
  }
  static std::vector<std::string> groupsOf(OdResBufPtr item) {
    std::vector<std::string> groups;
    for (; !item.isNull(); item = item->next())
      groups.push_back(std::to_string(item->groupCode()));
    return groups;
  }
  OdDbObjectId layer(const OdString& name) {
    const OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    record->setName(name);
    return OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite))
        ->add(record.get());
  }
  static void setOverride(OdDbDimension* dimension, int code, OdInt16 value) {
    oddbSetDimVarOverride(dimension, code, OdResBuf::newRbInt16(1070, value).get());
  }
  static bool has(const OdDbDimension* dimension, int code) {
    return !oddbGetDimVarOverride(dimension, code).isNull();
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectId styleId;
};

// An arrowhead override by id becomes the block's older name; 2000 keeps the id.
TEST_F(DimOlderReleases, ArrowheadOverridesGoByNameUpToRelease14) {
  const OdDbObjectId oblique = oddbFindOrCreateArrowBlock(u"_Oblique", database.get());
  ASSERT_FALSE(oblique.isNull());
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
    SCOPED_TRACE(int(version));
    const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
    oddbSetDimblk2(dimension.get(), oblique);
    save(dimension.get(), version);
    const bool older = version == OdDb::kAC1014;
    EXPECT_EQ(has(dimension.get(), 344), !older);
    const OdResBufPtr name = oddbGetDimVarOverride(dimension.get(), 7);
    ASSERT_EQ(name.isNull(), !older);
    if (older) {
      EXPECT_EQ(odTestPrintable(name->getString()), "OBLIQUE");
    }
    EXPECT_FALSE(dimension->isModified());
  }
}

// DIMLUNIT and DIMFRAC travel as DIMUNIT (270), DIMATFIT and DIMTMOVE as DIMFIT (287); loading
// sets them back from the legacy tables and removes the legacy overrides.
TEST_F(DimOlderReleases, UnitAndFitOverridesTravelInTheirLegacyForms) {
  const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
  oddbSetDimlunit(dimension.get(), 4);
  oddbSetDimfrac(dimension.get(), 2);
  oddbSetDimatfit(dimension.get(), 1);
  save(dimension.get(), OdDb::kAC1014);
  const OdResBufPtr unit = oddbGetDimVarOverride(dimension.get(), 270);
  const OdResBufPtr fit = oddbGetDimVarOverride(dimension.get(), 287);
  ASSERT_FALSE(unit.isNull());
  ASSERT_FALSE(fit.isNull());
  EXPECT_EQ(unit->getInt16(), oddbDimunitFromLunitFrac(4, 2));
  EXPECT_EQ(fit->getInt16(), 1);

  // A file written elsewhere: DIMUNIT 7 (DIMLUNIT 5, DIMFRAC 2) and DIMFIT 4 (DIMATFIT 3,
  // DIMTMOVE 1).
  const OdDbRotatedDimensionPtr read = add<OdDbRotatedDimension>();
  setOverride(read.get(), 270, 7);
  setOverride(read.get(), 287, 4);
  load(read.get(), OdDb::kAC1014);
  EXPECT_FALSE(has(read.get(), 270));
  EXPECT_FALSE(has(read.get(), 287));
  EXPECT_EQ(oddbDimlunit(styleId, read.get()), 5);
  EXPECT_EQ(oddbDimfrac(styleId, read.get()), 2);
  EXPECT_EQ(oddbDimatfit(styleId, read.get()), 3);
  EXPECT_EQ(oddbDimtmove(styleId, read.get()), 1);
  EXPECT_FALSE(read->isModified());

  // Release 12 drops DIMUNIT unread; 2000 leaves DIMFIT, which it does not hold, alone.
  const OdDbRotatedDimensionPtr r12 = add<OdDbRotatedDimension>();
  setOverride(r12.get(), 270, 7);
  load(r12.get(), OdDb::kAC1009);
  EXPECT_FALSE(has(r12.get(), 270));
  EXPECT_FALSE(has(r12.get(), 277));
  const OdDbRotatedDimensionPtr r2000 = add<OdDbRotatedDimension>();
  setOverride(r2000.get(), 287, 4);
  load(r2000.get(), OdDb::kAC1015);
  EXPECT_TRUE(has(r2000.get(), 287));
  EXPECT_FALSE(has(r2000.get(), 289));
}

// An angular dimension of release 14 takes DIMADEC from an overridden DIMDEC and DIMAZIN from
// DIMZIN above 3; a linear one does not, nor does an angular one of 2000.
TEST_F(DimOlderReleases, AngularDimensionsTakeAngleVariablesFromLinearOnes) {
  const OdDb2LineAngularDimensionPtr angular = add<OdDb2LineAngularDimension>();
  const OdDb3PointAngularDimensionPtr r2000 = add<OdDb3PointAngularDimension>();
  const OdDbRotatedDimensionPtr linear = add<OdDbRotatedDimension>();
  for (OdDbDimension* dimension :
       {static_cast<OdDbDimension*>(angular.get()), static_cast<OdDbDimension*>(r2000.get()),
        static_cast<OdDbDimension*>(linear.get())}) {
    oddbSetDimdec(dimension, 3);
    oddbSetDimzin(dimension, 12);
    load(dimension, dimension == r2000.get() ? OdDb::kAC1015 : OdDb::kAC1014);
  }
  EXPECT_EQ(oddbDimadec(styleId, angular.get()), 3);
  EXPECT_EQ(oddbDimazin(styleId, angular.get()), 3);
  EXPECT_FALSE(angular->isModified());
  for (const OdDbDimension* other :
       {static_cast<OdDbDimension*>(r2000.get()), static_cast<OdDbDimension*>(linear.get())}) {
    EXPECT_FALSE(has(other, 179));
    EXPECT_FALSE(has(other, 79));
  }
}

// Saving to release 14 drops what loading took, so the file holds the overrides it was read
// with; values of the dimension's own are kept.
TEST_F(DimOlderReleases, AngularVariablesTakenAtLoadLeaveAgainOnSave) {
  const OdDb2LineAngularDimensionPtr angular = add<OdDb2LineAngularDimension>();
  oddbSetDimdec(angular.get(), 3);
  oddbSetDimzin(angular.get(), 12);
  load(angular.get(), OdDb::kAC1014);
  ASSERT_TRUE(has(angular.get(), 179));
  ASSERT_TRUE(has(angular.get(), 79));
  save(angular.get(), OdDb::kAC1014);
  EXPECT_FALSE(has(angular.get(), 179));
  EXPECT_FALSE(has(angular.get(), 79));
  EXPECT_TRUE(has(angular.get(), 271));

  const OdDb3PointAngularDimensionPtr own = add<OdDb3PointAngularDimension>();
  oddbSetDimdec(own.get(), 3);
  oddbSetDimadec(own.get(), 1);
  oddbSetDimzin(own.get(), 12);
  oddbSetDimazin(own.get(), 2);
  save(own.get(), OdDb::kAC1014);
  EXPECT_EQ(oddbDimadec(styleId, own.get()), 1);
  EXPECT_EQ(oddbDimazin(styleId, own.get()), 2);
}

// An angular dimension's own DIMADEC and DIMAZIN are kept.
TEST_F(DimOlderReleases, AngularOverridesOfTheFileStay) {
  const OdDb2LineAngularDimensionPtr angular = add<OdDb2LineAngularDimension>();
  oddbSetDimdec(angular.get(), 3);
  oddbSetDimadec(angular.get(), 1);
  oddbSetDimzin(angular.get(), 8);
  oddbSetDimazin(angular.get(), 0);
  load(angular.get(), OdDb::kAC1014);
  EXPECT_EQ(oddbDimadec(styleId, angular.get()), 1);
  EXPECT_EQ(oddbDimazin(styleId, angular.get()), 0);
}

// 2000 and 2004 carry the newer variables of a dimension in "ACAD_DSTYLE_*" applications, which
// loading takes back and empties; 2007 needs none.
TEST_F(DimOlderReleases, NewerVariablesTravelAsExtendedDataThrough2004) {
  const OdDbObjectId dashed = database->getLinetypeByBlockId();
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
    dimension->setDimltype(dashed);
    dimension->setDimfxlon(true);
    dimension->setDimfxl(2.5);
    dimension->setArrowSecondIsFlipped(true);
    save(dimension.get(), version);
    EXPECT_FALSE(dimension->isModified());
    const bool carried = version != OdDb::kAC1021;
    for (const OdChar* application :
         {u"ACAD_DSTYLE_DIM_LINETYPE", u"ACAD_DSTYLE_DIMEXT_ENABLED", u"ACAD_DSTYLE_DIMEXT_LENGTH",
          u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL"})
      EXPECT_EQ(dimension->getXData(OdString(application)).isNull(), !carried)
          << odTestPrintable(OdString(application));
    if (!carried)
      continue;
    // The file as read: the variables at the style's values, the extended data holds them.
    const OdDbRotatedDimensionPtr read = add<OdDbRotatedDimension>();
    read->setXData(dimension->getXData().get());
    load(read.get(), version);
    EXPECT_EQ(read->dimltype(), dashed);
    EXPECT_TRUE(read->dimfxlon());
    EXPECT_EQ(read->dimfxl(), 2.5);
    EXPECT_TRUE(read->isArrowSecondFlipped());
    EXPECT_FALSE(read->isArrowFirstFlipped());
    EXPECT_TRUE(read->getXData(OdString(u"ACAD_DSTYLE_DIM_LINETYPE")).isNull());
    EXPECT_FALSE(read->isModified());
  }
}

// The "ACAD" data as the entity's conversion leaves it is what the overrides' repair starts from:
// a run the entity took out stays out when a damaged override is repaired and stored.
TEST_F(DimOlderReleases, OverrideRepairKeepsWhatTheEntityTookOut) {
  for (const bool withRun : {false, true}) {
    SCOPED_TRACE(withRun);
    const OdDbRotatedDimensionPtr read = add<OdDbRotatedDimension>();
    const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
    OdResBufPtr last = head;
    if (withRun) {
      last = last->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"RTLwPs")).get());
      last = last->setNext(OdResBuf::newRbInt16(1070, 135).get());
    }
    last = last->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"DSTYLE")).get());
    last = last->setNext(OdResBuf::newRbFromOdString(1002, OdString(u"{")).get());
    last = last->setNext(OdResBuf::newRbInt16(1070, 40).get());
    last = last->setNext(OdResBuf::newRbDouble(1040, 1e100).get());
    last->setNext(OdResBuf::newRbFromOdString(1002, OdString(u"}")).get());
    read->setXData(head.get());
    load(read.get(), OdDb::kAC1014);

    const OdResBufPtr dimscale = oddbGetDimVarOverride(read.get(), 40);
    ASSERT_FALSE(dimscale.isNull());
    EXPECT_EQ(dimscale->getDouble(), 1.0);
    std::vector<std::string> tags;
    for (OdResBufPtr item = read->getXData(OdString(u"ACAD")); !item.isNull(); item = item->next())
      if (item->groupCode() == 1000)
        tags.push_back(odTestPrintable(item->getString()));
    EXPECT_EQ(tags, std::vector<std::string>{"DSTYLE"});
    EXPECT_EQ(read->lineWeight() != OdDb::kLnWtByLayer, withRun);
  }
}

// Up to 2010 a text loses its strike-through codes for the file and keeps the full text in the
// round-trip xrecord with the checksum of the saved text; loading restores it while the text is
// unchanged. An escaped backslash before K is no code.
TEST_F(DimOlderReleases, StrikeThroughTextTravelsInTheRoundTripRecord) {
  struct Case {
    const char16_t* text;
    OdDb::DwgVersion version;
    const char16_t* saved; // null: unchanged, no record
  };
  const Case cases[] = {
      {u"A\\KB\\k", OdDb::kAC1018, u"AB"},
      {u"\\KX\\k and \\\\K", OdDb::kAC1024, u"X and \\\\K"},
      {u"C:\\\\K", OdDb::kAC1018, nullptr},
      {u"A\\KB\\k", OdDb::kAC1027, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(odTestPrintable(OdString(c.text)));
    const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
    dimension->setDimensionText(OdString(c.text));
    save(dimension.get(), c.version);
    EXPECT_FALSE(dimension->isModified());
    const OdResBufPtr data = roundTripData(dimension.get());
    if (!c.saved) {
      EXPECT_EQ(dimension->dimensionText(), OdString(c.text));
      EXPECT_TRUE(data.isNull());
      continue;
    }
    EXPECT_EQ(dimension->dimensionText(), OdString(c.saved));
    ASSERT_FALSE(data.isNull());
    EXPECT_EQ(groupsOf(data), (std::vector<std::string>{"102", "40", "1"}));
    EXPECT_EQ(data->getString(), OdString(u"ACAD_STRIKETHROUGH_RT"));
    EXPECT_EQ(data->next()->getDouble(), odrxStringChecksum(OdString(c.saved)));
    EXPECT_EQ(data->next()->next()->getString(), OdString(c.text));
    load(dimension.get(), c.version);
    EXPECT_EQ(dimension->dimensionText(), OdString(c.text));
    EXPECT_TRUE(dimension->extensionDictionary().isNull()) << "record and dictionary erased";
  }
  EXPECT_EQ(odrxStringChecksum(OdString(u"abc")), 590.0);

  // A text edited by a program that does not know the entry stays as it is.
  const OdDbRotatedDimensionPtr edited = add<OdDbRotatedDimension>();
  edited->setDimensionText(OdString(u"A\\KB\\k"));
  save(edited.get(), OdDb::kAC1018);
  edited->setDimensionText(OdString(u"ABC"));
  load(edited.get(), OdDb::kAC1018);
  EXPECT_EQ(edited->dimensionText(), OdString(u"ABC"));
  EXPECT_TRUE(roundTripData(edited.get()).isNull());
}

// The entry's 340 items name objects to erase; a damaged or crafted file may name the
// dimension, its block, a layer or a dictionary, which stay.
TEST_F(DimOlderReleases, StrikeThroughEntryErasesOnlyPlainObjects) {
  const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
  OdDbLinePtr line = OdDbLine::createObject();
  OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(line.get());
  const OdDbObjectId lineId = line->objectId();
  line.release();
  const OdDbObjectId layerId = layer(u"Kept");
  const OdDbObjectId kept[] = {dimension->objectId(), database->getModelSpaceId(), layerId,
                               database->getNamedObjectsDictionaryId(),
                               database->getLayerTableId()};
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(u"ACAD_STRIKETHROUGH_RT"));
  OdResBufPtr last = chain->setNext(OdResBuf::newRbDouble(40, 0.0).get());
  last = last->setNext(OdResBuf::newRbFromOdString(1, OdString(u"X")).get());
  for (const OdDbObjectId& id : kept)
    last = last->setNext(OdResBuf::newRbObjectId(340, id).get());
  last->setNext(OdResBuf::newRbObjectId(340, lineId).get());
  dimension->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(chain.get());
  load(dimension.get(), OdDb::kAC1018);
  EXPECT_TRUE(lineId.isErased());
  EXPECT_FALSE(dimension->isErased());
  for (const OdDbObjectId& id : kept)
    EXPECT_FALSE(id.isErased()) << id.getHandle().toHexString().ansiChars();
  EXPECT_TRUE(roundTripData(dimension.get()).isNull());
}

// A constraint dimension goes invisible into files up to 2007 with an "ISDYNAMIC" entry and is
// visible again after loading; an entry of an unknown kind stays.
TEST_F(DimOlderReleases, ConstraintDimensionsAreInvisibleUpTo2007) {
  const OdDbObjectId constraints = layer(u"*ADSK_CONSTRAINTS");
  for (const OdDb::DwgVersion version : {OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbAlignedDimensionPtr dimension = add<OdDbAlignedDimension>();
    ASSERT_EQ(dimension->setLayerId(constraints, true, true), eOk);
    save(dimension.get(), version);
    const bool older = version == OdDb::kAC1021;
    EXPECT_EQ(dimension->visibility(), older ? OdDb::kInvisible : OdDb::kVisible);
    EXPECT_FALSE(dimension->isModified());
    const OdResBufPtr data = roundTripData(dimension.get());
    ASSERT_EQ(data.isNull(), !older);
    if (!older)
      continue;
    EXPECT_EQ(data->getString(), OdString(u"ISDYNAMIC"));
    EXPECT_EQ(data->next()->getInt16(), 1);
    load(dimension.get(), version);
    EXPECT_EQ(dimension->visibility(), OdDb::kVisible);
    EXPECT_TRUE(roundTripData(dimension.get()).isNull());
  }
  const OdDbRotatedDimensionPtr other = add<OdDbRotatedDimension>();
  other->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(OdResBuf::newRbFromOdString(102, OdString(u"OTHER")).get());
  load(other.get(), OdDb::kAC1018);
  EXPECT_FALSE(roundTripData(other.get()).isNull());
}

// A constraint dimension with struck-through text keeps both entries in its xrecord, and both
// come back; an entry of an unknown kind after them stays alone.
TEST_F(DimOlderReleases, StrikeThroughAndDynamicEntriesShareTheRecord) {
  const OdDbAlignedDimensionPtr dimension = add<OdDbAlignedDimension>();
  ASSERT_EQ(dimension->setLayerId(layer(u"*ADSK_CONSTRAINTS"), true, true), eOk);
  dimension->setDimensionText(OdString(u"A\\KB\\k"));
  save(dimension.get(), OdDb::kAC1021);
  EXPECT_EQ(dimension->dimensionText(), OdString(u"AB"));
  EXPECT_EQ(dimension->visibility(), OdDb::kInvisible);
  EXPECT_FALSE(dimension->isModified());
  OdResBufPtr data = roundTripData(dimension.get());
  EXPECT_EQ(groupsOf(data), (std::vector<std::string>{"102", "40", "1", "102", "70"}));
  EXPECT_EQ(data->next()->next()->next()->getString(), OdString(u"ISDYNAMIC"));
  // A later program appended an entry of its own.
  OdResBufPtr tail = data;
  while (!tail->next().isNull())
    tail = tail->next();
  tail->setNext(OdResBuf::newRbFromOdString(102, OdString(u"OTHER")).get())
      ->setNext(OdResBuf::newRbInt16(70, 7).get());
  dimension->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(data.get());
  load(dimension.get(), OdDb::kAC1021);
  EXPECT_EQ(dimension->dimensionText(), OdString(u"A\\KB\\k"));
  EXPECT_EQ(dimension->visibility(), OdDb::kVisible);
  EXPECT_EQ(groupsOf(roundTripData(dimension.get())), (std::vector<std::string>{"102", "70"}));
  EXPECT_FALSE(dimension->isModified());
  // The next save keeps that entry ahead of its own.
  save(dimension.get(), OdDb::kAC1021);
  data = roundTripData(dimension.get());
  EXPECT_EQ(groupsOf(data), (std::vector<std::string>{"102", "70", "102", "40", "1", "102", "70"}));
  EXPECT_EQ(data->getString(), OdString(u"OTHER"));
}

// The narrow text of an older DWG is decoded before the strike-through checksum, which is that
// of the wide text saved, is compared.
TEST_F(DimOlderReleases, StrikeThroughChecksumIsThatOfTheDecodedText) {
  const OdDbTextStyleTableRecordPtr asian = OdDbTextStyleTableRecord::createObject();
  asian->setName(OdString(u"Asian"));
  asian->setBigFontFileName(OdString(u"gbcbig.shx"));
  const OdDbObjectId asianId =
      OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite))
          ->add(asian.get());
  OdDbDatabaseImpl::getImpl(database.get())->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
  const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
  dimension->setDimtxsty(asianId);
  const OdString full(u"\\K\u4E2D\\k\u4E2D");
  dimension->setDimensionText(full);
  save(dimension.get(), OdDb::kAC1018);
  EXPECT_EQ(dimension->dimensionText(), OdString(u"\u4E2D\u4E2D"));
  // The file gives the GB bytes D6 D0 D6 D0 in the drawing's code page.
  dimension->setDimensionText(OdString(u"\u00D6\u00D0\u00D6\u00D0"));
  load(dimension.get(), OdDb::kAC1018);
  EXPECT_EQ(dimension->dimensionText(), full);
  EXPECT_TRUE(dimension->extensionDictionary().isNull());
}

// Records the dimensions it is asked to rebuild.
class RecordingRecompute : public OdDbDimensionRecomputePE {
public:
  void updateMeasurement(OdDbDimension*) override {}
  void recomputeDimBlock(OdDbDimension* dimension, OdDbDimensionObjectContextData*) override {
    calls.push_back(dimension->objectId());
  }
  void formatMeasurement(OdDbDimension*, OdString&, double, const OdString&) override {}
  void createRecomputor(OdSmartPtr<OdDimRecomputor>&) override {}
  std::vector<OdDbObjectId> calls;
};

// A dimension read without a block is rebuilt at load; one with a block, or on the constraints
// layer, is not.
TEST_F(DimOlderReleases, ADimensionReadWithoutABlockGetsOne) {
  OdStaticRxObject<RecordingRecompute> recompute;
  OdDbRotatedDimension::classDescriptor()->attachExtension(
      OdDbDimensionRecomputePE::classDescriptor(), &recompute);
  const OdDbRotatedDimensionPtr without = add<OdDbRotatedDimension>();
  const OdDbRotatedDimensionPtr with = add<OdDbRotatedDimension>();
  const OdDbRotatedDimensionPtr constraint = add<OdDbRotatedDimension>();
  with->setDimBlockId(database->getModelSpaceId());
  ASSERT_EQ(constraint->setLayerId(layer(u"*ADSK_CONSTRAINTS"), true, true), eOk);
  recompute.calls.clear();
  for (OdDbRotatedDimension* dimension : {without.get(), with.get(), constraint.get()})
    load(dimension, OdDb::kAC1015);
  OdDbRotatedDimension::classDescriptor()->detachExtension(
      OdDbDimensionRecomputePE::classDescriptor());
  EXPECT_EQ(recompute.calls, std::vector<OdDbObjectId>{without->objectId()});
  EXPECT_FALSE(without->isModified());
  // The block of a loaded dimension is marked as such, by a flag of its own.
  const OdDbStub* block = with->dimBlockId().stub();
  EXPECT_TRUE(block->hasFlag(OdDbStub::kDimensionBlock));
  EXPECT_FALSE(block->hasFlag(OdDbStub::kHardPointerTarget));
}

// Renumbering anonymous blocks after a DWG load erases those the drawing does not need: the
// block of a loaded dimension, marked by its flag alone, stays; an unreferenced one goes.
TEST_F(DimOlderReleases, TheBlockOfALoadedDimensionOutlivesTheLoad) {
  const auto anonymousBlock = [&](const OdChar* prefix) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(prefix));
    return OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
        ->add(block.get());
  };
  const OdDbObjectId dimensionBlock = anonymousBlock(u"*D");
  const OdDbObjectId unreferenced = anonymousBlock(u"*U");
  const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
  dimension->setDimBlockId(dimensionBlock);
  load(dimension.get(), OdDb::kAC1015);
  ASSERT_FALSE(dimensionBlock.stub()->hasFlag(OdDbStub::kHardPointerTarget));
  {
    const OdDbObjectPtr table = database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite);
    OdDbBlockTableImpl::getImpl(table.get())->updateAnonymousNames(true);
  }
  EXPECT_FALSE(dimensionBlock.isErased());
  EXPECT_TRUE(unreferenced.isErased());
}

// A release-12 DXF save rebuilds the block of a dimension that has none, or an erased one; DWG
// and later DXF saves, a dimension with its block and a constraint dimension are left.
TEST_F(DimOlderReleases, Release12DxfSaveRebuildsMissingBlocks) {
  OdStaticRxObject<RecordingRecompute> recompute;
  OdDbRotatedDimension::classDescriptor()->attachExtension(
      OdDbDimensionRecomputePE::classDescriptor(), &recompute);
  const OdDbRotatedDimensionPtr without = add<OdDbRotatedDimension>();
  const OdDbRotatedDimensionPtr erased = add<OdDbRotatedDimension>();
  const OdDbRotatedDimensionPtr with = add<OdDbRotatedDimension>();
  const OdDbRotatedDimensionPtr constraint = add<OdDbRotatedDimension>();
  const OdDbBlockTableRecordPtr gone = OdDbBlockTableRecord::createObject();
  gone->setName(u"*D");
  OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
      ->add(gone.get());
  erased->setDimBlockId(gone->objectId());
  gone->erase(true);
  with->setDimBlockId(database->getModelSpaceId());
  ASSERT_EQ(constraint->setLayerId(layer(u"*ADSK_CONSTRAINTS"), true, true), eOk);
  struct Case {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool rebuilds;
  };
  for (const Case& c :
       {Case{OdDb::kDxf, OdDb::kAC1009, true}, Case{OdDb::kDxb, OdDb::kAC1009, true},
        Case{OdDb::kDwg, OdDb::kAC1009, false}, Case{OdDb::kDxf, OdDb::kAC1012, false}}) {
    SCOPED_TRACE(int(c.format));
    recompute.calls.clear();
    for (OdDbRotatedDimension* dimension :
         {without.get(), erased.get(), with.get(), constraint.get()}) {
      save(dimension, c.version, c.format);
      EXPECT_FALSE(dimension->isModified());
    }
    EXPECT_EQ(recompute.calls,
              c.rebuilds ? (std::vector<OdDbObjectId>{without->objectId(), erased->objectId()})
                         : std::vector<OdDbObjectId>{});
  }
  OdDbRotatedDimension::classDescriptor()->detachExtension(
      OdDbDimensionRecomputePE::classDescriptor());
}

// The narrow text of a DWG before 2007 is read again in the big font's code page of the
// dimension's text style; 2007 and DXF texts stay.
TEST_F(DimOlderReleases, UserTextOfOlderDwgIsDecodedWithTheTextStyleFonts) {
  const OdDbTextStyleTableRecordPtr asian = OdDbTextStyleTableRecord::createObject();
  asian->setName(OdString(u"Asian"));
  asian->setBigFontFileName(OdString(u"gbcbig.shx"));
  const OdDbObjectId asianId =
      OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite))
          ->add(asian.get());
  OdDbDatabaseImpl::getImpl(database.get())->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
  // The bytes D6 D0 (GB "中") as the reader gives them in the drawing's code page.
  const OdString asRead(u"\u00D6\u00D0");
  struct Case {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool decoded;
  };
  for (const Case& c :
       {Case{OdDb::kAC1018, OdDb::kDwg, true}, Case{OdDb::kAC1021, OdDb::kDwg, false},
        Case{OdDb::kAC1018, OdDb::kDxf, false}}) {
    SCOPED_TRACE(int(c.version));
    const OdDbRotatedDimensionPtr dimension = add<OdDbRotatedDimension>();
    dimension->setDimtxsty(asianId);
    dimension->setDimensionText(asRead);
    load(dimension.get(), c.version, c.format);
    EXPECT_EQ(dimension->dimensionText(), c.decoded ? OdString(u"\u4E2D") : asRead);
  }
}

// Styles of DWG files up to release 14 keep the release-2000 variables in an
// "ACADR14ROUNDTRIP" entry, which loading applies and drops; a style read without one takes
// DIMLDRBLK from DIMBLK.
TEST_F(DimOlderReleases, StyleVariablesComeBackFromTheR14RoundTripEntry) {
  const OdDbObjectId oblique = oddbFindOrCreateArrowBlock(u"_Oblique", database.get());
  const OdDbDimStyleTableRecordPtr plain = addStyle(u"PLAIN");
  plain->setDimlunit(2);
  saveStyle(plain.get(), OdDb::kAC1014);
  EXPECT_TRUE(plain->extensionDictionary().isNull());

  const OdDbDimStyleTableRecordPtr style = addStyle(u"FULL");
  OdResBufPtr entry = OdResBuf::newRbFromOdString(102, OdString(u"AcadR14RoundTrip"));
  OdResBufPtr last = entry->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"DSTYLE")).get());
  last = last->setNext(OdResBuf::newRbFromOdString(1002, OdString(u"{")).get());
  const auto pair = [&](int code, const OdResBufPtr& value) {
    last = last->setNext(OdResBuf::newRbInt16(1070, OdInt16(code)).get());
    last = last->setNext(value.get());
  };
  pair(289, OdResBuf::newRbInt16(70, 1));
  pair(179, OdResBuf::newRbInt16(70, 2));
  const OdResBufPtr handle = OdResBuf::newRb(340);
  handle->setHandle(oblique.getHandle());
  pair(342, handle);
  pair(371, OdResBuf::newRbInt16(70, 30));
  pair(276, OdResBuf::newRbDouble(40, 1.0)); // of the wrong group: skipped
  last->setNext(OdResBuf::newRbFromOdString(1002, OdString(u"}")).get());
  style->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(entry.get());
  loadStyle(style.get(), OdDb::kAC1014);
  EXPECT_EQ(style->dimatfit(), 1);
  EXPECT_EQ(style->dimadec(), 2);
  EXPECT_EQ(style->dimblk(), oblique);
  EXPECT_EQ(style->dimlwd(), OdDb::kLnWt030);
  EXPECT_EQ(style->dimfrac(), 0);
  EXPECT_TRUE(style->dimldrblk().isNull()) << "an entry was applied";
  EXPECT_TRUE(style->extensionDictionary().isNull());

  const OdDbDimStyleTableRecordPtr old = addStyle(u"OLD");
  styleImpl(old.get())->m_dimInfo.m_DIMBLK = oblique;
  loadStyle(old.get(), OdDb::kAC1014);
  EXPECT_EQ(old->dimldrblk(), oblique);
  const OdDbDimStyleTableRecordPtr r2000 = addStyle(u"R2000");
  styleImpl(r2000.get())->m_dimInfo.m_DIMBLK = oblique;
  loadStyle(r2000.get(), OdDb::kAC1015);
  EXPECT_TRUE(r2000->dimldrblk().isNull());

  // DXF files carry no entry; without SAVEROUNDTRIP nothing is written.
  const OdDbDimStyleTableRecordPtr dxf = addStyle(u"DXF");
  dxf->setDimmzs(OdString(u"cm"));
  saveStyle(dxf.get(), OdDb::kAC1021, OdDb::kDxf);
  EXPECT_TRUE(dxf->extensionDictionary().isNull());
  scope.host().setSAVEROUNDTRIP(false);
  saveStyle(dxf.get(), OdDb::kAC1021);
  scope.host().setSAVEROUNDTRIP(true);
  EXPECT_TRUE(dxf->extensionDictionary().isNull());
}

// A release-14 DWG save keeps the style's release-2000 variables that differ from their
// defaults in an "ACADR14ROUNDTRIP" entry, which the load applies; DXF files get none. A load
// leaves the style unchanged for its dimensions.
TEST_F(DimOlderReleases, StyleVariablesTravelInTheR14RoundTripEntry) {
  const OdDbObjectId oblique = oddbFindOrCreateArrowBlock(u"_Oblique", database.get());
  const OdDbDimStyleTableRecordPtr style = addStyle(u"FULL");
  style->setDimatfit(1);
  style->setDimadec(2);
  style->setDimblk(oblique);
  style->setDimlwd(OdDb::kLnWt030);
  saveStyle(style.get(), OdDb::kAC1014, OdDb::kDxf);
  EXPECT_TRUE(style->extensionDictionary().isNull());
  saveStyle(style.get(), OdDb::kAC1014);
  const OdResBufPtr data = roundTripData(style.get());
  ASSERT_FALSE(data.isNull());
  EXPECT_EQ(data->getString(), OdString(u"ACADR14ROUNDTRIP"));
  EXPECT_EQ(groupsOf(data), (std::vector<std::string>{"102", "1000", "1002", "1070", "70", "1070",
                                                      "70", "1070", "340", "1070", "70", "1002"}));
  std::vector<int> codes;
  for (OdResBufPtr item = data; !item.isNull(); item = item->next())
    if (item->groupCode() == 1070)
      codes.push_back(item->getInt16());
  EXPECT_EQ(codes, (std::vector<int>{179, 289, 342, 371}));

  // The file as read: release-14 values; the entry brings the others back.
  OdDimensionInfo& values = styleImpl(style.get())->m_dimInfo;
  values.m_DIMATFIT = 3;
  values.m_DIMADEC = 0;
  values.m_DIMBLK = OdDbObjectId();
  values.m_DIMLWD = -2;
  ASSERT_TRUE(oddbIsChangedDimStyle(style.get()));
  loadStyle(style.get(), OdDb::kAC1014);
  EXPECT_EQ(style->dimatfit(), 1);
  EXPECT_EQ(style->dimadec(), 2);
  EXPECT_EQ(style->dimblk(), oblique);
  EXPECT_EQ(style->dimlwd(), OdDb::kLnWt030);
  EXPECT_TRUE(style->dimldrblk().isNull()) << "the entry held no DIMLDRBLK";
  EXPECT_TRUE(style->extensionDictionary().isNull());
  EXPECT_FALSE(oddbIsChangedDimStyle(style.get()));
}

// The 2010 variables go into an "ACADR2010ROUNDTRIP" entry up to 2007, keyed by the variables'
// own group codes (DIMMZS 298, DIMALTMZF 295), and come back; other items of the xrecord stay.
TEST_F(DimOlderReleases, Style2010VariablesTravelInTheirEntryKeyedByTheirCodes) {
  const OdDbDimStyleTableRecordPtr style = addStyle(u"Sub");
  style->setDimtxtdirection(true);
  style->setDimmzs(OdString(u"cm"));
  style->setDimaltmzf(10.0);
  saveStyle(style.get(), OdDb::kAC1021);
  OdResBufPtr data = roundTripData(style.get());
  ASSERT_FALSE(data.isNull());
  EXPECT_EQ(data->getString(), OdString(u"ACADR2010ROUNDTRIP"));
  std::vector<int> codes;
  for (OdResBufPtr item = data; !item.isNull(); item = item->next())
    if (item->groupCode() == 1070)
      codes.push_back(item->getInt16());
  EXPECT_EQ(codes, (std::vector<int>{294, 298, 295}));
  // A foreign item before the entry stays.
  const OdDbXrecordPtr record =
      style->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"));
  const OdResBufPtr foreign = OdResBuf::newRbFromOdString(1, OdString(u"keep"));
  foreign->setNext(data.get());
  record->setFromResBufChain(foreign.get());
  record->downgradeToRead();

  OdDimensionInfo& values = styleImpl(style.get())->m_dimInfo;
  values.m_DIMTXTDIRECTION = 0;
  values.m_DIMMZS = OdString();
  values.m_DIMALTMZF = 100.0;
  loadStyle(style.get(), OdDb::kAC1021);
  EXPECT_TRUE(style->dimtxtdirection());
  EXPECT_EQ(style->dimmzs(), OdString(u"cm"));
  EXPECT_EQ(style->dimaltmzf(), 10.0);
  EXPECT_EQ(style->dimmzf(), 100.0);
  EXPECT_EQ(groupsOf(roundTripData(style.get())), std::vector<std::string>{"1"});

  const OdDbDimStyleTableRecordPtr later = addStyle(u"Later");
  later->setDimmzs(OdString(u"cm"));
  saveStyle(later.get(), OdDb::kAC1024);
  EXPECT_TRUE(later->extensionDictionary().isNull());
}

// 2000 and 2004 files carry a style's newer variables in "ACAD_DSTYLE_*" applications, which
// loading takes back and empties.
TEST_F(DimOlderReleases, StyleVariablesTravelAsExtendedDataThrough2004) {
  const OdDbDimStyleTableRecordPtr style = addStyle(u"Lines");
  const OdDbObjectId linetype = database->getLinetypeByBlockId();
  style->setDimltex1(linetype);
  style->setDimarcsym(2);
  saveStyle(style.get(), OdDb::kAC1018, OdDb::kDxf);
  EXPECT_FALSE(style->getXData(OdString(u"ACAD_DSTYLE_DIM_EXT1_LINETYPE")).isNull());
  EXPECT_FALSE(style->getXData(OdString(u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL")).isNull());
  EXPECT_TRUE(style->getXData(OdString(u"ACAD_DSTYLE_DIM_LINETYPE")).isNull());
  styleImpl(style.get())->m_dimInfo.m_DIMLTEX1 = OdDbObjectId();
  styleImpl(style.get())->m_dimInfo.m_DIMARCSYM = 0;
  loadStyle(style.get(), OdDb::kAC1018, OdDb::kDxf);
  EXPECT_EQ(style->dimltex1(), linetype);
  EXPECT_EQ(style->dimarcsym(), 2);
  EXPECT_TRUE(style->getXData(OdString(u"ACAD_DSTYLE_DIM_EXT1_LINETYPE")).isNull());
}

} // namespace
