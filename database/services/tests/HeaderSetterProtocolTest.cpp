/*
 * Pins down what a header variable setter does and in which order: reactor notices, the write
 * gate, the undo record and the stored value. The tests build a HeaderFixture, call setters on its
 * database, then compare the notices gathered in its log and the growth of pendingRecords() with
 * exact expectations. Two families of setter differ in order, so a refused write leaves different
 * traces in the log. Where a test needs a starting value without notices or records, it writes
 * straight into m_header.
 */
#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "geometry/values/OdGePoint3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using header_test::HeaderFixture;
using header_test::Log;

// Adds "records <n>" (records written since `base`) after each notice by name.
void logRecordsAtNoticesByName(HeaderFixture& f, OdUInt32 base) {
  // The reactor calls this right after logging a notice, so the count lands directly below that
  // notice. The fixture is captured by reference and must outlive the action.
  f.reactor->m_action = [&f, base](const std::string& text) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "variableChanged ANGBASE" gets a count, "changedANGBASE" does not.
    if (text.rfind("variable", 0) == 0)
      f.log.push_back("records " + std::to_string(f.pendingRecords() - base));
  };
}

TEST(HeaderSetterProtocol, GeneralFamilyNotifiesBeforeTheWriteGate) {
  HeaderFixture f;
  logRecordsAtNoticesByName(f, f.pendingRecords());
  f.database->setANGBASE(1.5);
  // The count is 0 at the first notice and 1 at variableChanged, so the record is written between
  // the will-change notices and the changed ones.
  EXPECT_EQ(f.log, (Log{"variableWillChange ANGBASE", "records 0", "willChangeANGBASE",
                        "onSysVarWillChange ANGBASE", "variableChanged ANGBASE", "records 1",
                        "changedANGBASE", "onSysVarChanged ANGBASE"}));
  EXPECT_EQ(f.database->getANGBASE(), 1.5);
}

TEST(HeaderSetterProtocol, DimensionFamilyRecordsBeforeItsNotices) {
  HeaderFixture f;
  logRecordsAtNoticesByName(f, f.pendingRecords());
  f.database->setDIMADEC(3);
  // Here the count is already 1 at the first notice and stays 1, so the single record precedes all
  // six notices.
  EXPECT_EQ(f.log, (Log{"variableWillChange DIMADEC", "records 1", "willChangeDIMADEC",
                        "onSysVarWillChange DIMADEC", "variableChanged DIMADEC", "records 1",
                        "changedDIMADEC", "onSysVarChanged DIMADEC"}));
  EXPECT_EQ(f.database->getDIMADEC(), 3);
}

TEST(HeaderSetterProtocol, AnUnchangedValueReturnsAtOnce) {
  HeaderFixture f;
  // Writing the fields directly sends no notices and adds no records, so the log is still empty
  // when the setters run.
  OdDbHeaderBlock& header = f.impl()->m_header;
  header.m_ANGBASE = 0.5;
  header.m_TEXTSIZE = 2.0;
  header.m_INSBASE = OdGePoint3d(1.0, 2.0, 3.0);
  header.m_MENUNAME = OdString(u"acad");
  OdCmColor named;
  named.setRGB(10, 20, 30);
  named.setNames(OdString(u"Teal"), OdString(u"Book"));
  header.m_CECOLOR = named;
  struct Row {
    const char* label;
    std::function<void(OdDbDatabase*)> set;
  };
  // Each row passes a value that counts as equal to the stored one. 3.0 + 5e-11 differs from 3.0
  // by less than 1e-10, and the CLAYER row relies on the fixture having made layerZeroId current.
  // NaN counts as unchanged for TEXTSIZE, whereas ANGBASE treats it as a change.
  const Row rows[] = {
      {"real", [](OdDbDatabase* d) { d->setANGBASE(0.5); }},
      {"point within 1e-10",
       [](OdDbDatabase* d) { d->setINSBASE(OdGePoint3d(1.0, 2.0, 3.0 + 5e-11)); }},
      {"TEXTSIZE within 1e-10", [](OdDbDatabase* d) { d->setTEXTSIZE(2.0 + 1e-11); }},
      {"TEXTSIZE NaN", [](OdDbDatabase* d) { d->setTEXTSIZE(std::nan("")); }},
      {"string", [](OdDbDatabase* d) { d->setMENUNAME(OdString(u"acad")); }},
      {"colour", [named](OdDbDatabase* d) { d->setCECOLOR(named); }},
      {"id", [&f](OdDbDatabase* d) { d->setCLAYER(f.drawing.layerZeroId); }},
      {"dimension variable", [](OdDbDatabase* d) { d->setDIMSCALE(1.0); }},
  };
  // The write gate would refuse: an unchanged value never reaches it.
  f.setWritable(false);
  const OdUInt32 records = f.pendingRecords();
  for (const Row& row : rows) {
    // Names the row in a failure message, since all rows share the same expectations.
    SCOPED_TRACE(row.label);
    row.set(f.database.get());
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.pendingRecords(), records);
  }
  // The comparison is exact, so it would fail if 2.0 + 1e-11 or the NaN had been stored.
  EXPECT_EQ(header.m_TEXTSIZE, 2.0);
  f.setWritable(true);
}

TEST(HeaderSetterProtocol, SmallChangesAndNaNs) {
  HeaderFixture f;
  const OdUInt32 records = f.pendingRecords();
  // A NaN is never equal to what is stored: each call runs the whole protocol.
  f.database->setANGBASE(std::nan(""));
  // The first call replaces a number and this one compares NaN with NaN; both must count as
  // changes, giving two records and two sets of six notices.
  f.database->setANGBASE(std::nan(""));
  EXPECT_EQ(f.pendingRecords(), records + 2);
  EXPECT_EQ(f.log.size(), 12u);
  EXPECT_TRUE(std::isnan(f.database->getANGBASE()));
  // TEXTSIZE changes beyond 1e-10.
  f.log.clear();
  // (The text style records its new last height used too: its snapshot marker, and at its close
  // the difference.)
  f.database->setTEXTSIZE(0.2 + 1e-9);
  EXPECT_EQ(f.database->getTEXTSIZE(), 0.2 + 1e-9);
  // Two records come from ANGBASE, one from TEXTSIZE itself and two from the text style, which
  // makes five.
  EXPECT_EQ(f.pendingRecords(), records + 5);
  // Strings are compared case by case.
  f.database->setMENUNAME(OdString(u"."));
  f.database->setMENUNAME(OdString(u"ACAD"));
  f.database->setMENUNAME(OdString(u"acad"));
  EXPECT_EQ(f.database->getMENUNAME(), OdString(u"acad"));
  // Three calls add just two records: "." is already the stored name, while going from "ACAD" to
  // "acad" is a change although the letters match.
  EXPECT_EQ(f.pendingRecords(), records + 7);
  // A colour differing only in its book name is another colour.
  OdCmColor color;
  color.setRGB(1, 2, 3);
  color.setNames(OdString(u"Teal"), OdString(u"First"));
  f.database->setDIMCLRD(color);
  color.setNames(OdString(u"Teal"), OdString(u"Second"));
  f.database->setDIMCLRD(color);
  EXPECT_EQ(f.database->getDIMCLRD().bookName(), OdString(u"Second"));
  EXPECT_EQ(f.pendingRecords(), records + 9);
}

TEST(HeaderSetterProtocol, WriteGateRefusal) {
  HeaderFixture f;
  f.setWritable(false);
  const OdUInt32 records = f.pendingRecords();
  // The exception is caught by hand to check its type as well as its code; ADD_FAILURE is reached
  // only when the setter returns normally.
  try {
    f.database->setANGBASE(1.0);
    ADD_FAILURE() << "no error";
  } catch (const OdError_WithId& error) {
    EXPECT_EQ(error.code(), eNotOpenedForWrite);
  }
  // The general family has sent its three will-change notices, nothing after them.
  EXPECT_EQ(f.log,
            (Log{"variableWillChange ANGBASE", "willChangeANGBASE", "onSysVarWillChange ANGBASE"}));
  EXPECT_EQ(f.database->getANGBASE(), 0.0);

  f.log.clear();
  EXPECT_EQ(odTestCodeOf([&] { f.database->setDIMADEC(2); }), eNotOpenedForWrite);
  // The dimension family reaches the gate before its first notice, so a refusal leaves the log
  // empty, unlike the three lines above.
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.database->getDIMADEC(), 0);
  // The count was taken before both setters, so this covers the two refusals together.
  EXPECT_EQ(f.pendingRecords(), records);
  f.setWritable(true);
}

TEST(HeaderSetterProtocol, NothingRecordedWithoutUndo) {
  HeaderFixture f;
  const OdUInt32 records = f.pendingRecords();
  f.database->suspendUndoRecording(true);
  f.database->setLTSCALE(2.0);
  f.database->setDIMSCALE(2.0);
  f.database->suspendUndoRecording(false);
  // Suspending undo drops the records but neither the stored values nor the notices: one general
  // and one dimension setter still log six lines apiece, 12 in all.
  EXPECT_EQ(f.pendingRecords(), records);
  EXPECT_EQ(f.database->getLTSCALE(), 2.0);
  EXPECT_EQ(f.database->getDIMSCALE(), 2.0);
  EXPECT_EQ(f.log.size(), 12u);
}

TEST(HeaderSetterProtocol, ReactorWalkDuringASetter) {
  HeaderFixture f;
  // The test reactors write to a log of their own, which keeps the editor reactor's onSysVar lines
  // out; one registration therefore hears four notices per setter.
  Log log;
  const auto makeReactor = [&log](const char* prefix) {
    const header_test::HeaderLogReactorPtr reactor =
        OdRxObjectImpl<header_test::HeaderLogReactor>::createObject();
    reactor->m_pLog = &log;
    reactor->m_prefix = prefix;
    return reactor;
  };
  // The fixture's reactor steps aside for this test and is added again at the end, because the
  // fixture's destructor removes it.
  f.database->removeReactor(f.reactor.get());
  const auto leaving = makeReactor("a.");
  const auto staying = makeReactor("b.");
  const auto late = makeReactor("c.");
  // "a" leaves in its first notice and adds "c", which this walk does not call.
  leaving->m_action = [&](const std::string&) {
    f.database->removeReactor(leaving.get());
    f.database->addReactor(late.get());
  };
  f.database->addReactor(leaving.get());
  f.database->addReactor(staying.get());
  f.database->setLUPREC(2);
  // Each notice is a walk of its own. In the first, "a" is heard and leaves, "b" is still reached
  // and the new "c" is not; the remaining three go to "b" and then "c", giving 2 + 3 * 2 = 8
  // lines.
  EXPECT_EQ(log, (Log{"a.variableWillChange LUPREC", "b.variableWillChange LUPREC",
                      "b.willChangeLUPREC", "c.willChangeLUPREC", "b.variableChanged LUPREC",
                      "c.variableChanged LUPREC", "b.changedLUPREC", "c.changedLUPREC"}));

  // A reactor registered twice hears everything twice; one removal leaves one registration.
  log.clear();
  f.database->removeReactor(late.get());
  f.database->addReactor(staying.get());
  f.database->setLUPREC(3);
  // Two registrations times four notices give 8; after one removal the same setter gives 4.
  EXPECT_EQ(log.size(), 8u);
  f.database->removeReactor(staying.get());
  log.clear();
  f.database->setLUPREC(4);
  EXPECT_EQ(log.size(), 4u);
  f.database->removeReactor(staying.get());
  f.database->addReactor(f.reactor.get());
}

TEST(HeaderSetterProtocol, TextSizeAndTextStyleKeepTheStyleHeight) {
  HeaderFixture f;
  f.database->setTEXTSIZE(3.5);
  const auto heightOf = [](const OdDbObjectId& styleId) {
    return OdDbTextStyleTableRecord::castChecked(styleId.openObjectOrThrow().get())
        ->lastHeightUsed();
  };
  // Setting TEXTSIZE also stores the height in the current text style, which the undo step at the
  // end depends on.
  EXPECT_EQ(heightOf(f.drawing.standardTextStyleId), 3.5);

  // The new style's height becomes TEXTSIZE without TEXTSIZE's notices or record.
  f.database->startUndoRecord();
  f.log.clear();
  // Taken after the new undo record has begun, so the difference below belongs to setTEXTSTYLE
  // alone.
  const OdUInt32 records = f.pendingRecords();
  f.database->setTEXTSTYLE(f.drawing.bigTextStyleId);
  // 2.5 is the last used height that ValidDrawing gave the Big style.
  EXPECT_EQ(f.database->getTEXTSIZE(), 2.5);
  EXPECT_EQ(f.pendingRecords(), records + 1);
  EXPECT_EQ(f.log, (Log{"variableWillChange TEXTSTYLE", "willChangeTEXTSTYLE",
                        "onSysVarWillChange TEXTSTYLE", "variableChanged TEXTSTYLE",
                        "changedTEXTSTYLE", "onSysVarChanged TEXTSTYLE"}));

  // Undo brings the old style back and with it its height.
  f.database->undo();
  EXPECT_EQ(f.database->getTEXTSTYLE(), f.drawing.standardTextStyleId);
  // The 3.5 was set before startUndoRecord(), so undo does not take it back; it is read again from
  // the Standard style.
  EXPECT_EQ(f.database->getTEXTSIZE(), 3.5);
}

TEST(HeaderSetterProtocol, TextSizeWithoutACurrentStyleIsStoredThenRefused) {
  HeaderFixture f;
  // A layer id is valid but names an object of the wrong class. It is written directly to put the
  // header in a state where the style update must fail.
  f.impl()->m_header.m_TEXTSTYLE = f.drawing.layerZeroId;
  EXPECT_EQ(odTestCodeOf([&] { f.database->setTEXTSIZE(4.0); }), eNotThatKindOfClass);
  EXPECT_EQ(f.database->getTEXTSIZE(), 4.0);
  // The style is updated after the last notice, so the exception arrives once the value is stored
  // and all listeners have been told; nothing is rolled back.
  EXPECT_EQ(f.log.back(), "onSysVarChanged TEXTSIZE");
}

TEST(HeaderSetterProtocol, AnnotationScaleByIdentity) {
  HeaderFixture f;
  const OdDbObjectId namedObjects = f.database->getNamedObjectsDictionaryId();
  // Opens the dictionary anew at every call, so it sees entries added since the last one.
  const auto hasScaleList = [&] {
    return !OdDbDictionary::castChecked(namedObjects.openObjectOrThrow().get())
                ->getEntryId(OdString(u"ACAD_SCALELIST"))
                .isNull();
  };
  // Without this the later check would prove nothing, as the list could have been there from the
  // start.
  ASSERT_FALSE(hasScaleList());
  // The scale list is made before anything else.
  const OdDbAnnotationScalePtr scale = OdRxObjectImpl<OdDbAnnotationScale>::createObject();
  scale->setName(OdString(u"1:1"));
  f.database->setCANNOSCALE(scale);
  EXPECT_TRUE(hasScaleList());
  // Compares object addresses, not names: the current scale is the very object passed in.
  EXPECT_EQ(f.impl()->currentAnnoScale().get(), scale.get());
  f.log.clear();
  f.database->setCANNOSCALE(scale);
  EXPECT_TRUE(f.log.empty());

  // Another object of the same name is a change.
  const OdDbAnnotationScalePtr twin = OdRxObjectImpl<OdDbAnnotationScale>::createObject();
  twin->setName(OdString(u"1:1"));
  f.database->setCANNOSCALE(twin);
  EXPECT_EQ(f.impl()->currentAnnoScale().get(), twin.get());
  EXPECT_EQ(f.log.front(), "variableWillChange CANNOSCALE");
}

} // namespace
