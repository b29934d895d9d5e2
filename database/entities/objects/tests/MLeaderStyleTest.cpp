// Multileader styles: defaults, names, copies, audit, the DWG and DXF records, the version
// extended data and the round trip of newer values through older releases.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbMLeaderStyleImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Exercises multileader styles through their public setters and, by way of the implementation
// object, through the steps a save and a load run: decomposeForSave before writing and
// composeForLoad after reading. Most tests post a style to a test database, change it, pass it
// through a filer or one of these steps, and compare members, group codes or the round-trip
// xrecord. Table-driven loops reuse one name, so a pass erases its style before the next posts
// another. This helper turns a thrown OdError into its code, with eOk when nothing is thrown, so
// that refusals can be compared like results.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

class MLeaderStyleTest : public ::testing::Test {
protected:
  // Declared before the drawing, so it is built first and still exists while the drawing is
  // destroyed.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  MLeaderStyleTest() { OdDbMLeaderStyle::registerClass(); }
  ~MLeaderStyleTest() override { OdDbMLeaderStyle::unregisterClass(); }

  // An unchecked cast that opens up what the public class does not offer here, such as the save
  // and load steps and the modified state.
  static OdDbMLeaderStyleImpl* impl(OdDbMLeaderStyle* style) {
    return static_cast<OdDbMLeaderStyleImpl*>(OdDbObjectImpl::getImpl(style));
  }

  // Posting gives the style an owner, which its name depends on, and ties it to the drawing whose
  // settings and dictionaries the save and load steps use.
  OdDbMLeaderStylePtr posted(const OdString& name) {
    const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
    style->postMLeaderStyleToDb(drawing.database, name);
    return style;
  }

  // Every filed member away from its default.
  static void setEveryMember(OdDbMLeaderStyle* style, const OdDbObjectId& someId) {
    style->setDescription(u"notes");
    style->setDrawMLeaderOrder(0);
    style->setDrawLeaderOrder(1);
    style->setContentType(1);
    // Directions 1 to 4 receive 2, 3, 4 and 5, each different from its default of 1, 6, 9 and 9
    // and from its neighbours, so a lost or swapped direction shows.
    for (OdInt32 direction = 1; direction <= 4; ++direction)
      style->setTextAttachmentType(OdUInt16(direction + 1), direction);
    style->setTextAngleType(2);
    style->setTextAlignmentType(1);
    style->setBlockConnectionType(1);
    style->setFirstSegmentAngleConstraint(0.5);
    style->setSecondSegmentAngleConstraint(0.25);
    style->setMaxLeaderSegmentsPoints(7);
    style->setLeaderLineType(2);
    // One id serves for the linetype, arrow, text style and block alike; the comparisons look at
    // ids and do not open the object behind them.
    style->setLeaderLinetypeId(someId);
    OdCmColor red;
    red.setColorIndex(1);
    style->setLeaderLineColor(red);
    style->setLeaderLineWeight(35);
    style->setEnableDogleg(false);
    style->setLandingGap(0.5);
    style->setEnableLanding(false);
    style->setDoglegLength(1.5);
    style->setArrowSymbolId(someId);
    style->setArrowSize(0.7);
    style->setDefaultText(u"TEXT");
    style->setTextStyleId(someId);
    style->setTextAlignAlwaysLeft(true);
    // A true colour beside two indexed ones takes both ways of storing a colour through the
    // filers; the default of all three is by block.
    OdCmColor rgb;
    rgb.setRGB(10, 20, 30);
    style->setTextColor(rgb);
    style->setTextHeight(0.3);
    style->setEnableFrameText(true);
    style->setAlignSpace(0.4);
    style->setBlockId(someId);
    OdCmColor blue;
    blue.setColorIndex(5);
    style->setBlockColor(blue);
    // Three different factors, so that exchanged axes would be noticed.
    style->setBlockScale(2.0, 3.0, 4.0);
    style->setEnableBlockScale(false);
    style->setBlockRotation(0.75);
    style->setEnableBlockRotation(false);
    style->setScale(2.5);
    style->setOverwritePropChanged(true);
    style->setAnnotative(true);
    style->setBreakSize(0.9);
    style->setTextAttachmentDirection(1);
    style->setOption2012(true);
  }

  // Uses EXPECT throughout, so one run reports each member that differs. Pass false for
  // withOption2012 when the release in between cannot hold that value and the caller checks it
  // separately.
  static void expectEqual(OdDbMLeaderStyle* a, OdDbMLeaderStyle* b, bool withOption2012 = true) {
    EXPECT_EQ(a->description(), b->description());
    EXPECT_EQ(a->drawMLeaderOrder(), b->drawMLeaderOrder());
    EXPECT_EQ(a->drawLeaderOrder(), b->drawLeaderOrder());
    EXPECT_EQ(a->contentType(), b->contentType());
    for (OdInt32 direction = 1; direction <= 4; ++direction)
      EXPECT_EQ(a->textAttachmentType(direction), b->textAttachmentType(direction)) << direction;
    EXPECT_EQ(a->textAngleType(), b->textAngleType());
    EXPECT_EQ(a->textAlignmentType(), b->textAlignmentType());
    EXPECT_EQ(a->blockConnectionType(), b->blockConnectionType());
    EXPECT_EQ(a->firstSegmentAngleConstraint(), b->firstSegmentAngleConstraint());
    EXPECT_EQ(a->secondSegmentAngleConstraint(), b->secondSegmentAngleConstraint());
    EXPECT_EQ(a->maxLeaderSegmentsPoints(), b->maxLeaderSegmentsPoints());
    EXPECT_EQ(a->leaderLineType(), b->leaderLineType());
    EXPECT_EQ(a->leaderLinetypeId(), b->leaderLinetypeId());
    EXPECT_EQ(a->leaderLineColor(), b->leaderLineColor());
    EXPECT_EQ(a->leaderLineWeight(), b->leaderLineWeight());
    EXPECT_EQ(a->enableDogleg(), b->enableDogleg());
    EXPECT_EQ(a->landingGap(), b->landingGap());
    EXPECT_EQ(a->enableLanding(), b->enableLanding());
    EXPECT_EQ(a->doglegLength(), b->doglegLength());
    EXPECT_EQ(a->arrowSymbolId(), b->arrowSymbolId());
    EXPECT_EQ(a->arrowSize(), b->arrowSize());
    EXPECT_EQ(a->defaultText(), b->defaultText());
    EXPECT_EQ(a->textStyleId(), b->textStyleId());
    EXPECT_EQ(a->textAlignAlwaysLeft(), b->textAlignAlwaysLeft());
    EXPECT_EQ(a->textColor(), b->textColor());
    EXPECT_EQ(a->textHeight(), b->textHeight());
    EXPECT_EQ(a->enableFrameText(), b->enableFrameText());
    EXPECT_EQ(a->alignSpace(), b->alignSpace());
    EXPECT_EQ(a->blockId(), b->blockId());
    EXPECT_EQ(a->blockColor(), b->blockColor());
    double ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
    a->blockScale(ax, ay, az);
    b->blockScale(bx, by, bz);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    EXPECT_EQ(az, bz);
    EXPECT_EQ(a->enableBlockScale(), b->enableBlockScale());
    EXPECT_EQ(a->blockRotation(), b->blockRotation());
    EXPECT_EQ(a->enableBlockRotation(), b->enableBlockRotation());
    EXPECT_EQ(a->scale(), b->scale());
    EXPECT_EQ(a->overwritePropChanged(), b->overwritePropChanged());
    EXPECT_EQ(a->annotative(), b->annotative());
    EXPECT_EQ(a->breakSize(), b->breakSize());
    EXPECT_EQ(a->textAttachmentDirection(), b->textAttachmentDirection());
    if (withOption2012)
      EXPECT_EQ(a->option2012(), b->option2012());
  }

  // The round-trip xrecord's groups as (code, integer or 0) pairs; empty without one.
  static std::vector<std::pair<int, OdInt32>> roundTripGroups(OdDbObject* style) {
    std::vector<std::pair<int, OdInt32>> groups;
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(style->extensionDictionary().openObjectOrNull());
    // A missing dictionary and a missing xrecord both give the empty list, so a caller cannot tell
    // them apart by this result.
    if (dictionary.isNull())
      return groups;
    const OdDbXrecordPtr xrecord =
        OdDbXrecord::cast(dictionary->openEntryByName(u"ACAD_XREC_ROUNDTRIP"));
    if (xrecord.isNull())
      return groups;
    for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next()) {
      const int code = item->groupCode();
      // Block names become numbers to make the rows below easy to compare: 102 turns into 2010 or
      // 2012 for the two known blocks and -1 for another string. A kept direction of 1 thus reads
      // as (102, 2010), (272, 1).
      groups.emplace_back(
          code, code == 102   ? (item->getString() == u"ACAD_ROUNDTRIP_2010_MLEADER_STYLE"   ? 2010
                                 : item->getString() == u"ACAD_ROUNDTRIP_2012_MLEADER_STYLE" ? 2012
                                                                                             : -1)
                : code == 298 ? OdInt32(item->getBool())
                              : OdInt32(item->getInt16()));
    }
    return groups;
  }
};

TEST_F(MLeaderStyleTest, ImperialAndMetricDefaults) {
  const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
  EXPECT_EQ(style->contentType(), 2);
  EXPECT_EQ(style->maxLeaderSegmentsPoints(), 2);
  EXPECT_EQ(style->styleVersion(), 2);
  // Indexed by direction - 1, as directions count from 1.
  const OdUInt16 attachments[] = {1, 6, 9, 9};
  for (OdInt32 direction = 1; direction <= 4; ++direction)
    EXPECT_EQ(style->textAttachmentType(direction), attachments[direction - 1]);
  for (const OdCmColor& color : {style->leaderLineColor(), style->textColor(), style->blockColor()})
    EXPECT_TRUE(color.isByBlock());
  EXPECT_EQ(style->leaderLineWeight(), -2);

  struct Sizes {
    double landingGap, doglegLength, arrowSize, textHeight, alignSpace, breakSize;
  };
  const Sizes imperial{0.09, 0.36, 0.18, 0.18, 0.18, 0.125};
  const Sizes metric{2.0, 8.0, 4.0, 4.0, 4.0, 3.75};
  // Captures the style by reference, so each call checks its state at that moment, first as
  // created and then after each change of the drawing's measurement.
  const auto expectSizes = [&](const Sizes& want) {
    EXPECT_EQ(style->landingGap(), want.landingGap);
    EXPECT_EQ(style->doglegLength(), want.doglegLength);
    EXPECT_EQ(style->arrowSize(), want.arrowSize);
    EXPECT_EQ(style->textHeight(), want.textHeight);
    EXPECT_EQ(style->alignSpace(), want.alignSpace);
    EXPECT_EQ(style->breakSize(), want.breakSize);
  };
  expectSizes(imperial);

  const OdDbObjectId standardText = drawing.addTextStyleTable();
  drawing.database->setTEXTSTYLE(standardText);
  drawing.database->setMEASUREMENT(1);
  // These two are moved off their defaults first, so the checks below prove that
  // setDatabaseDefaults resets members and does more than set the sizes: the attachment returns to
  // 1 and the arrow to null.
  style->setTextAttachmentType(3, 1);
  style->setArrowSymbolId(drawing.byLayerId);
  style->setDatabaseDefaults(drawing.database);
  expectSizes(metric);
  EXPECT_EQ(style->textStyleId(), standardText);
  // The text style and the linetype are taken from the drawing's current settings, not from fixed
  // values.
  EXPECT_EQ(style->leaderLinetypeId(), drawing.database->getCELTYPE());
  EXPECT_TRUE(style->arrowSymbolId().isNull());
  EXPECT_EQ(style->textAttachmentType(1), 1);
  // Switching back shows that the sizes follow the measurement setting at the time of the call.
  drawing.database->setMEASUREMENT(0);
  style->setDatabaseDefaults(drawing.database);
  expectSizes(imperial);

  EXPECT_EQ(codeOf([&] { OdDbMLeaderStyle::createObject()->setDatabaseDefaults(nullptr); }),
            eNoDatabase);
  // Only 1 to 4 are directions; the getter refuses others just as the setter does, rather than
  // returning some default.
  for (const OdInt32 direction : {0, 5, -1}) {
    EXPECT_EQ(codeOf([&] { style->textAttachmentType(direction); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { style->setTextAttachmentType(1, direction); }), eInvalidInput);
  }
}

TEST_F(MLeaderStyleTest, NamesLiveInTheDictionary) {
  struct Row {
    OdString name;
    bool valid;
  };
  // The validity check accepts the empty name. Posting and renaming refuse it on their own, as
  // tested further down.
  std::vector<Row> rows = {
      {u"", true}, {OdString(u"a") + OdString(u"b"), true}, {u"a,b", false}, {u"a|b", false}};
  // One row for each forbidden character, placed after an x so that the name is otherwise valid.
  for (const OdChar c : std::u16string(u"<>/\\\":;*+?|,")) {
    const OdChar text[] = {u'x', c, 0};
    rows.push_back({OdString(text), false});
  }
  OdString long254;
  for (int i = 0; i < 254; ++i)
    long254 += u'n';
  // The limit lies between 254 characters, accepted, and 255, refused.
  rows.push_back({long254, true});
  rows.push_back({long254 + u'n', false});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.length());
    EXPECT_EQ(oddbIsValidStyleName(row.name), row.valid);
  }
  OdString huge;
  for (int i = 0; i < 65535; ++i)
    huge += u'n';
  // At 65535 characters the check raises an error instead of answering false, so callers handing
  // it unbounded text must be ready for both.
  EXPECT_EQ(codeOf([&] { oddbIsValidStyleName(huge); }), eInvalidInput);

  // A style holds no name itself: without an owning dictionary there is nothing to look it up in,
  // and both reading and setting it fail.
  const OdDbMLeaderStylePtr loose = OdDbMLeaderStyle::createObject();
  EXPECT_EQ(codeOf([&] { loose->getName(); }), eOwnerNotSet);
  EXPECT_EQ(codeOf([&] { loose->setName(u"Loose"); }), eOwnerNotSet);
  EXPECT_EQ(codeOf([&] { loose->postMLeaderStyleToDb(drawing.database, u""); }), eInvalidInput);

  const OdDbMLeaderStylePtr first = posted(u"First");
  const OdDbMLeaderStylePtr second = posted(u"Second");
  // Posting a style that is already in the database changes nothing: it returns the existing id,
  // and the new name is not used.
  EXPECT_EQ(first->postMLeaderStyleToDb(drawing.database, u"Other"), first->objectId());
  EXPECT_EQ(first->getName(), u"First");
  // Renaming refuses a name held by another style, an invalid one and the empty one, and the style
  // keeps its name after each.
  EXPECT_EQ(codeOf([&] { first->setName(u"Second"); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { first->setName(u"A,B"); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { first->setName(u""); }), eInvalidInput);
  first->setName(u"Renamed");
  EXPECT_EQ(first->getName(), u"Renamed");
  // The rename is checked in the dictionary as well: the new entry leads to the same id and the
  // old entry is gone, so references by id survive.
  const OdDbDictionaryPtr styles =
      OdDbDictionary::cast(drawing.database->getMLeaderStyleDictionaryId().openObjectOrThrow());
  EXPECT_EQ(styles->getEntryId(u"Renamed"), first->objectId());
  EXPECT_FALSE(styles->hasEntryNamed(u"First"));
}

TEST_F(MLeaderStyleTest, CopyFromTakesEveryMember) {
  const OdDbMLeaderStylePtr source = OdDbMLeaderStyle::createObject();
  setEveryMember(source.get(), drawing.byBlockId);
  // The flags and the byte below are part of neither setEveryMember nor expectEqual, so they are
  // set and compared on their own.
  source->setUnfiledFlags(0x55);
  impl(source.get())->m_unfiledByte = 7;
  const OdDbMLeaderStylePtr copy = OdDbMLeaderStyle::createObject();
  copy->copyFrom(source.get());
  expectEqual(copy.get(), source.get());
  EXPECT_EQ(copy->unfiledFlags(), 0x55);
  EXPECT_EQ(impl(copy.get())->m_unfiledByte, 7);
}

TEST_F(MLeaderStyleTest, AuditChecksLeaderPointsAndColours) {
  struct Row {
    OdInt32 points;
    OdInt32 errors;
  };
  // The allowed range is 1 to 5000 with both ends included. Values on either side count as one
  // error each; the colours stay at their defaults and add none.
  const Row rows[] = {{0, 1}, {5001, 1}, {-4, 1}, {1, 0}, {5000, 0}, {2, 0}};
  for (const Row& row : rows) {
    for (const bool fix : {false, true}) {
      SCOPED_TRACE(row.points * 10 + fix);
      const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
      style->setMaxLeaderSegmentsPoints(row.points);
      OdAuditInfo audit;
      audit.setFixMode(fix);
      style->audit(&audit);
      EXPECT_EQ(audit.errorsFound(), row.errors);
      EXPECT_EQ(audit.errorsFixed(), fix ? row.errors : 0);
      // A fix replaces a bad count with the default 2, so 5001 becomes 2 and not the nearest
      // limit. Without fix mode the error is counted but the value stays.
      EXPECT_EQ(style->maxLeaderSegmentsPoints(), fix && row.errors ? 2 : row.points);
    }
  }
}

TEST_F(MLeaderStyleTest, DwgFieldsByRelease) {
  const OdDbMLeaderStylePtr source = posted(u"Full");
  setEveryMember(source.get(), drawing.byBlockId);
  // Lets the 2004 pass bring back the text angle type and the always-left switch, which a reader
  // of that release takes from a style carrying this data.
  oddbEnsureMLeaderVersionXData(source.get());
  struct Row {
    OdDb::DwgVersion version;
    bool option2012;
  };
  // Copies of the releases: 2007 and older leave out the version, the direction and the values
  // of directions 3 and 4; 2010 leaves out option2012.
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, version, drawing.database);
    source->writeDwgFields(filer.get());
    const OdDbMLeaderStylePtr copy = posted(u"Copy");
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // What these releases leave out must still have its default after reading. The missing values
    // are then copied over by hand, so that expectEqual can compare all the rest.
    if (version <= OdDb::kAC1021) {
      EXPECT_EQ(copy->textAttachmentType(3), 9);
      EXPECT_EQ(copy->textAttachmentDirection(), 0);
      copy->setTextAttachmentType(source->textAttachmentType(3), 3);
      copy->setTextAttachmentType(source->textAttachmentType(4), 4);
      copy->setTextAttachmentDirection(source->textAttachmentDirection());
    }
    // Of the four releases only the last, kAC1027, carries this value, hence the separate check
    // and the false passed below.
    EXPECT_EQ(copy->option2012(), version > OdDb::kAC1024);
    expectEqual(copy.get(), source.get(), false);
    // Frees the name Copy for the next pass.
    copy->erase();
  }
}

// A file record always holds the text angle type and the always-left switch; a 2004 reader takes
// them from a style with the version extended data, which a DWG save before 2010 gives every
// style (2007 files of maintenance 22 on and later releases hold them whatever the extended
// data).
TEST_F(MLeaderStyleTest, FileRecordHoldsAngleTypeAndAlwaysLeft) {
  const OdDbMLeaderStylePtr plain = OdDbMLeaderStyle::createObject();
  const OdDbMLeaderStylePtr versioned = posted(u"Versioned");
  oddbEnsureMLeaderVersionXData(versioned.get());
  // Counts the values the style itself adds. The base part is written once alone and again as the
  // start of the full record, so it is taken off twice: with 5 base and 40 own values the filer
  // holds 50, and 50 - 10 leaves 40.
  const auto count = [&](OdDbMLeaderStyle* style, OdDb::DwgVersion version, int maintenance) {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    filer->setDwgVersion(version, OdDb::MaintReleaseVer(maintenance));
    filer->clear();
    style->OdDbObject::writeDwgFields(filer.get());
    const std::size_t common = filer->values().size();
    style->writeDwgFields(filer.get());
    return filer->values().size() - 2 * common;
  };
  // Presence of the extended data must not change the number of the style's own values, and
  // neither must the step from maintenance 21 to 22 on the next line; only how a reader treats
  // them differs.
  EXPECT_EQ(count(plain.get(), OdDb::kAC1018, 0), count(versioned.get(), OdDb::kAC1018, 0));
  EXPECT_EQ(count(plain.get(), OdDb::kAC1021, 21), count(plain.get(), OdDb::kAC1021, 22));

  struct Row {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool stamped;
  };
  for (const Row& row :
       {Row{OdDb::kDwg, OdDb::kAC1014, true}, Row{OdDb::kDwg, OdDb::kAC1015, true},
        Row{OdDb::kDwg, OdDb::kAC1021, true}, Row{OdDb::kDwg, OdDb::kAC1024, false},
        Row{OdDb::kDxf, OdDb::kAC1015, false}}) {
    SCOPED_TRACE(int(row.version) * 10 + int(row.format));
    const OdDbMLeaderStylePtr style = posted(u"Saved");
    // Runs the preparation for saving without writing a file. The version data appears for DWG up
    // to 2007, but not for 2010, nor for a DXF even of an older release.
    impl(style.get())->decomposeForSave(style.get(), row.format, row.version);
    EXPECT_EQ(!style->getXData(u"ACAD_MLEADERVER").isNull(), row.stamped);
    style->erase();
  }
}

TEST_F(MLeaderStyleTest, DxfGroupsAndPackedColours) {
  const OdDbMLeaderStylePtr source = posted(u"Full");
  setEveryMember(source.get(), drawing.byBlockId);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  source->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  // Groups before the first 100 belong to the base object and are left out of the comparison.
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  ASSERT_NE(marker, codes.end());
  // The order is part of the check, not just the set of codes, so a new group or a moved one has
  // to be entered here at its place.
  const std::vector<int> expected = {100, 179, 170, 171, 172, 90,  40,  41,  173, 91,  340, 92,
                                     290, 42,  291, 43,  3,   341, 44,  300, 342, 174, 178, 175,
                                     176, 93,  45,  292, 297, 46,  343, 94,  47,  49,  140, 293,
                                     141, 294, 177, 142, 295, 296, 143, 271, 272, 273, 298};
  EXPECT_EQ(std::vector<int>(marker, codes.end()), expected);
  filer->rewind();
  const OdDbMLeaderStylePtr copy = posted(u"Copy");
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  expectEqual(copy.get(), source.get());

  // 2007 has neither the version nor the last four groups.
  filer->clear();
  filer->setDwgVersion(OdDb::kAC1021);
  source->writeDxfFields(filer.get());
  const std::vector<int> old = filer->groupCodes();
  EXPECT_EQ(std::count(old.begin(), old.end(), 179), 0);
  // With 143 at the end, the groups 271, 272, 273 and 298 are all absent.
  EXPECT_EQ(old.back(), 143);

  // Kept methods: by layer, by block, a true colour, an index; others become ByLayer.
  struct Row {
    OdUInt32 word;
    OdUInt32 expected;
  };
  const OdUInt32 byLayer = 0xC0000000u;
  // The top byte of the word is the method. 0xC3000005, index 5, passes unchanged, while
  // 0xC4000001 and the bare 0x00000005 come out as 0xC0000000.
  const Row rows[] = {{0xC1000000u, 0xC1000000u}, {0xC2FF8000u, 0xC2FF8000u},
                      {0xC3000005u, 0xC3000005u}, {0xC4000001u, byLayer},
                      {0xC6000000u, byLayer},     {0xC7000003u, byLayer},
                      {0xD0000005u, byLayer},     {0x00000005u, byLayer}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    OdCmColor color;
    // Starts from an index colour, so a refused word that merely left the colour alone would show
    // as 0xC3000003 instead of by layer.
    color.setColorIndex(3);
    oddbDxfInPackedColor(row.word, color);
    EXPECT_EQ(color.color(), row.expected);
  }
  // A negative signed group reads as its bit pattern.
  filer->clear();
  source->OdDbObject::writeDxfFields(filer.get());
  filer->writeSubclassMarker(u"AcDbMLeaderStyle");
  // The top bit is set, so the group holds the negative number -1040121341; reading it back must
  // give the same 32 bits. The reader also accepts a record with this as its only group after the
  // marker.
  filer->writeInt32(91, OdInt32(0xC2010203u));
  filer->rewind();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(copy->leaderLineColor().color(), 0xC2010203u);
}

TEST_F(MLeaderStyleTest, VersionExtendedData) {
  const OdDbMLeaderStylePtr style = posted(u"Version");
  EXPECT_TRUE(style->getXData(u"ACAD_MLEADERVER").isNull());
  oddbEnsureMLeaderVersionXData(style.get());
  OdResBufPtr xdata = style->getXData(u"ACAD_MLEADERVER");
  ASSERT_FALSE(xdata.isNull());
  // The first item of the chain is not the version; the number sits in the second, which is
  // asserted before it is used.
  ASSERT_FALSE(xdata->next().isNull());
  EXPECT_EQ(xdata->next()->groupCode(), 1070);
  EXPECT_EQ(xdata->next()->getInt16(), 2);

  // An old version 1 is raised on load without the style becoming modified.
  xdata->next()->setInt16(1);
  // Stores the edited chain back into the style, so that the load step finds version 1.
  style->setXData(xdata.get());
  // Cleared after setXData, so that the final check speaks of the load step alone and not of this
  // preparation.
  impl(style.get())->setModified(false);
  impl(style.get())->composeForLoad(style.get(), OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_EQ(style->getXData(u"ACAD_MLEADERVER")->next()->getInt16(), 2);
  EXPECT_FALSE(style->isModified());
}

TEST_F(MLeaderStyleTest, NewerValuesTravelThroughOlderReleases) {
  // The rows below depend on this setting; with it off, nothing is put aside, as the end of the
  // test shows.
  drawing.database->appServices()->setSAVEROUNDTRIP(true);
  using Groups = std::vector<std::pair<int, OdInt32>>;
  struct Row {
    OdDb::DwgVersion version;
    OdInt16 direction;
    OdUInt16 attachment3;
    bool option2012;
    Groups groups;
  };
  // Only a value that the target release cannot hold and that differs from its default is put
  // aside. For 2007 that covers direction, attachment and option2012; for 2010 only option2012,
  // though direction and attachment are set too; for kAC1027 nothing. When both blocks are needed,
  // the 2012 block comes first.
  const Row rows[] = {
      {OdDb::kAC1021, 0, 9, false, {}},
      {OdDb::kAC1021, 1, 9, false, {{102, 2010}, {272, 1}}},
      {OdDb::kAC1021, 0, 4, false, {{102, 2010}, {274, 4}}},
      {OdDb::kAC1024, 1, 4, true, {{102, 2012}, {298, 1}}},
      {OdDb::kAC1021, 1, 9, true, {{102, 2012}, {298, 1}, {102, 2010}, {272, 1}}},
      {OdDb::kAC1027, 1, 4, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 100 + row.direction * 10 + row.attachment3);
    const OdDbMLeaderStylePtr style = posted(u"Trip");
    style->setTextAttachmentDirection(row.direction);
    style->setTextAttachmentType(row.attachment3, 3);
    style->setOption2012(row.option2012);
    impl(style.get())->decomposeForSave(style.get(), OdDb::kDwg, row.version);
    EXPECT_EQ(roundTripGroups(style.get()), row.groups);

    // Loading brings the values back and removes the xrecord and its dictionary.
    style->setTextAttachmentDirection(0);
    // Back to the defaults, as a reader of the old file would leave them, so what returns below
    // can only come from the xrecord.
    style->setTextAttachmentType(9, 3);
    style->setOption2012(false);
    impl(style.get())->composeForLoad(style.get(), OdDb::kDwg, row.version, nullptr);
    if (!row.groups.empty())
      EXPECT_EQ(style->option2012(), row.option2012);
    // Direction and attachment are checked for 2007 only, because the 2010 block of values was
    // never put aside for a later release.
    if (row.version <= OdDb::kAC1021 && !row.groups.empty()) {
      EXPECT_EQ(style->textAttachmentDirection(), row.direction);
      EXPECT_EQ(style->textAttachmentType(3), row.attachment3);
    }
    EXPECT_TRUE(style->extensionDictionary().isNull());
    style->erase();
  }

  // Without SAVEROUNDTRIP nothing is kept.
  drawing.database->appServices()->setSAVEROUNDTRIP(false);
  const OdDbMLeaderStylePtr style = posted(u"Plain");
  // With the setting on, this direction would have produced (102, 2010), (272, 1).
  style->setTextAttachmentDirection(1);
  impl(style.get())->decomposeForSave(style.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_TRUE(roundTripGroups(style.get()).empty());
}

// Before the 2000 format: an R12 file holds no style; an R13 or R14 DWG keeps it with
// SAVEROUNDTRIP; a DXF of those releases holds a proxy of its data in its place, or nothing where
// no proxy can be made.
OdDb::DwgVersion g_madeFor = OdDb::DwgVersion(0);
// Kept outside the test because the maker is installed as a plain function pointer and cannot
// capture anything. A version of 0 means that it has not been called.
OdDb::MaintReleaseVer g_madeMaintenance = -1;

// Takes the place of the proxy maker: checks that it is given the style, records the release asked
// for and returns a new xrecord, a type easy to tell from a style afterwards.
OdDbObjectPtr makeStandIn(const OdDbObject* object, OdDb::DwgVersion version,
                          OdDb::MaintReleaseVer maintenance) {
  EXPECT_TRUE(OdDbMLeaderStyle::cast(object).get() != nullptr);
  g_madeFor = version;
  g_madeMaintenance = maintenance;
  return OdDbXrecord::createObject();
}

TEST_F(MLeaderStyleTest, OlderReleasesKeepEraseOrReplaceTheStyle) {
  enum Outcome { kKept, kErased, kReplaced };
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool roundTrip;
    bool maker;
    Outcome outcome;
  };
  // R12 loses the style whatever the settings. R13 and R14 need the round-trip setting: a DWG then
  // keeps the style, while DXF and DXB replace it, or erase it when there is no maker. From 2000
  // on it stays.
  const Row rows[] = {
      {OdDb::kAC1009, OdDb::kDxf, true, true, kErased},
      {OdDb::kAC1014, OdDb::kDwg, true, true, kKept},
      {OdDb::kAC1012, OdDb::kDwg, false, true, kErased},
      {OdDb::kAC1014, OdDb::kDxf, false, true, kErased},
      {OdDb::kAC1014, OdDb::kDxf, true, true, kReplaced},
      {OdDb::kAC1012, OdDb::kDxb, true, true, kReplaced},
      {OdDb::kAC1014, OdDb::kDxf, true, false, kErased},
      {OdDb::kAC1015, OdDb::kDxf, true, true, kKept},
  };
  // The maker is set for the whole program, so it is removed on leaving the test by any path;
  // otherwise later tests would still call makeStandIn.
  struct RemoveMaker {
    ~RemoveMaker() { oddbSetProxyDataMaker(nullptr); }
  } removeMaker;
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 1000 + int(row.format) * 100 + row.roundTrip * 10 + row.maker);
    drawing.database->appServices()->setSAVEROUNDTRIP(row.roundTrip);
    oddbSetProxyDataMaker(row.maker ? &makeStandIn : nullptr);
    // Reset in each pass, so that a call in an earlier row cannot be taken for one in this row.
    g_madeFor = OdDb::DwgVersion(0);
    const OdDbMLeaderStylePtr style = posted(u"Old");
    // Remembered before the save step, because a replaced style no longer has an id.
    const OdDbObjectId id = style->objectId();
    impl(style.get())->decomposeForSave(style.get(), row.format, row.version);
    EXPECT_EQ(id.isErased(), row.outcome == kErased);
    const OdDbObjectPtr inPlace = id.openObjectOrNull(OdDb::kForWrite);
    if (row.outcome == kReplaced) {
      EXPECT_TRUE(OdDbXrecord::cast(inPlace).get() != nullptr);
      EXPECT_TRUE(style->objectId().isNull());
      EXPECT_EQ(g_madeFor, row.version);
      EXPECT_EQ(g_madeMaintenance, 0);
      // Erases the replacement rather than the style, since it is what now holds the place that
      // the next pass needs.
      inPlace->erase();
    } else {
      EXPECT_EQ(g_madeFor, OdDb::DwgVersion(0));
      if (row.outcome == kKept) {
        EXPECT_EQ(inPlace.get(), style.get());
        style->erase();
      }
    }
  }
}

TEST_F(MLeaderStyleTest, UnknownRoundTripBlockStays) {
  for (const bool known : {false, true}) {
    SCOPED_TRACE(known);
    const OdDbMLeaderStylePtr style = posted(known ? u"Known" : u"Unknown");
    // The known case starts with a plain 70 group instead of a 102 block name; the other is a
    // single 102 with a name the style does not recognise.
    OdResBufPtr first = known ? OdResBuf::newRb(70) : OdResBuf::newRbFromOdString(102, u"OTHER");
    if (known)
      first->setInt16(5);
    // Builds the xrecord directly, without a save step, as a file written by another program could
    // contain it.
    style->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP")->setFromResBufChain(first.get());
    impl(style.get())->composeForLoad(style.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
    // A chain that does not start with 102 is dropped; an unknown block stays.
    EXPECT_EQ(roundTripGroups(style.get()).size(), known ? 0u : 1u);
  }
}

// The default text of a style goes both ways between the style and a multiline text: the first
// attachment, text style, colour, height and the raw contents.
TEST_F(MLeaderStyleTest, DefaultMTextCarriesTheTextSettings) {
  OdDbMText::rxInit();
  OdDbMText::classDescriptor()->setPseudoConstructor(OdDbMText::pseudoConstructor);
  // Declared before the style and the texts, so it is destroyed after them and the class is
  // unregistered only once they are released.
  struct Unregister {
    ~Unregister() { OdDbMText::rxUninit(); }
  } unregister;
  const OdDbObjectId textStyleId = drawing.addTextStyleTable();
  const OdDbMLeaderStylePtr style = posted(u"Texts");
  const OdDbMTextPtr text = OdDbMText::createObject();
  text->setAttachment(OdDbMText::kMiddleCenter);
  text->setTextHeight(2.5);
  text->setTextStyle(textStyleId);
  OdCmColor green;
  green.setColorIndex(3);
  text->setColor(green);
  // Holds a font code and a paragraph break, to show that the contents travel with their
  // formatting codes and not as plain text.
  text->setContents(u"{\\fArial|b1;Note}\\PSecond");
  style->setDefaultMText(text.get());
  // Middle centre is attachment 5. Only direction 1 takes it over; direction 2 keeps its default
  // of 6.
  EXPECT_EQ(style->textAttachmentType(1), 5);
  EXPECT_EQ(style->textAttachmentType(2), 6);
  EXPECT_EQ(style->textHeight(), 2.5);
  EXPECT_EQ(style->defaultText(), text->contents());

  const OdDbMTextPtr made = style->defaultMText();
  EXPECT_EQ(made->attachment(), OdDbMText::kMiddleCenter);
  EXPECT_EQ(made->textHeight(), 2.5);
  EXPECT_EQ(made->textStyle(), textStyleId);
  EXPECT_EQ(made->color(), green);
  EXPECT_EQ(made->contents(), text->contents());
  // The text is newly made and not in a database, so adding it to one is left to the caller.
  EXPECT_TRUE(made->objectId().isNull());

  // The text refuses a height that is not positive.
  for (const double height : {0.0, -1.0}) {
    // The style itself accepts 0 and -1; the error appears only when a text is made from it.
    style->setTextHeight(height);
    EXPECT_EQ(codeOf([&] { style->defaultMText(); }), eInvalidInput);
  }
}

} // namespace
