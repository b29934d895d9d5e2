// The registered system variables: registration, the notifying setter protocol and the layout,
// plot style, frame, style, file, clock and space-dependent variables.

#include "database/services/tests/HeaderConversionTestSupport.h"

#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/services/OdDbSysVarCallbacks.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/values/OdJulianDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace conversion_test;
using dbobject_test::RecordingDatabaseReactor;
using dbobject_test::RecordingEditorReactor;

// Looks the name up in the registry of system variables. The cast is static and unchecked, so it
// relies on the registry holding nothing but OdSysVarInfo records. The result can be null, which
// set() asserts against before it touches the record.
OdSysVarInfoPtr recordOf(const OdChar* name) {
  return OdSysVarInfoPtr(
      static_cast<OdSysVarInfo*>(oddbSysVarDictionary()->getByKey(OdString(name)).get()));
}

// 5003 is the group code under which the 16-bit variables are read back, so a value built here has
// the same form as the one get() returns for them.
OdResBufPtr shortValue(OdInt16 value) {
  return OdResBuf::newRbInt16(5003, value);
}

// 5005 marks a text value. For variables kept as object ids, such as CTAB, a text buffer has to go
// through the record's convertFn with 1 before it is handed to set().
OdResBufPtr textValue(const OdChar* text) {
  return OdResBuf::newRbFromOdString(5005, OdString(text));
}

// Adds two recorders to the conversion fixture, one on the database and one on the editor event.
// Both write into the same log, so one list shows the order of notices across the two channels.
// The base SetUp has to run first because the database and the scope are used right after it, and
// TearDown detaches the recorders before the base takes these down.
struct SysVarFixture : ConversionFixture {
  Log log;
  OdSmartPtr<RecordingDatabaseReactor> reactor;
  OdSmartPtr<RecordingEditorReactor> editor;

  void SetUp() override {
    ConversionFixture::SetUp();
    reactor = dbobject_test::makeRecorder<RecordingDatabaseReactor>(log);
    editor = dbobject_test::makeRecorder<RecordingEditorReactor>(log);
    database->addReactor(reactor);
    scope.event()->addReactor(editor);
  }
  void TearDown() override {
    scope.event()->removeReactor(editor);
    database->removeReactor(reactor);
    ConversionFixture::TearDown();
  }

  OdResBufPtr get(const OdChar* name) { return database->getSystemVariable(OdString(name)); }
  // Calls the setter of the registered record directly, so the notices and checks seen are those
  // of the setter itself. An error it throws passes through to the test. A failed assertion here
  // returns from this helper only and the calling test goes on.
  void set(const OdChar* name, const OdResBuf* value) {
    const OdSysVarInfoPtr record = recordOf(name);
    ASSERT_FALSE(record.isNull());
    ASSERT_NE(record->setFn, nullptr) << OdString(name).ansiChars();
    record->setFn(database, value);
  }
  // Turns the error thrown by a setter into its code, with eOk when nothing is thrown. There is no
  // check for a missing record or setter here, so the name must belong to a settable variable.
  OdResult setCode(const OdChar* name, const OdResBuf* value) {
    return dbErrorCodeOf([&] { recordOf(name)->setFn(database, value); });
  }
  // The notices of the log that name the variable, both kinds.
  Log noticesOf(const std::string& name) const {
    // A line belongs to the variable when it ends with the name, whatever the kind of notice
    // before it: "variableChanged TEXTSIZE" counts for TEXTSIZE. The size comparison comes first
    // because the unsigned subtraction would wrap around for a line shorter than the name.
    Log notices;
    for (const std::string& line : log) {
      if (line.size() > name.size() &&
          line.compare(line.size() - name.size(), name.size(), name) == 0)
        notices.push_back(line);
    }
    return notices;
  }
  // The four notices of one undisturbed change, in order: the database recorder is told before the
  // editor recorder, and both hear of the coming change before either hears that it is done.
  static Log fullNotices(const std::string& name) {
    return {"variableWillChange " + name, "onSysVarWillChange " + name, "variableChanged " + name,
            "onSysVarChanged " + name};
  }
};

using RegisteredSysVars = SysVarFixture;

// Checks each variable's group code and whether it has a setter; a read-only variable is one whose
// setFn is null. The codes hold for a fresh database only: UCSNAME is 330 here but becomes 5003
// once an orthographic view is set, as UcsNameAndWorldUcs shows.
TEST_F(RegisteredSysVars, ReadByNameGivesTheTableType) {
  struct Row {
    const OdChar* name;
    int type;
    bool settable;
  };
  // clang-format off
  const Row rows[] = {
      {u"CTAB", 330, true},        {u"CPLOTSTYLE", 5005, true}, {u"CVPORT", 5003, true},
      {u"DWGNAME", 5005, false},   {u"DWGPREFIX", 5005, false}, {u"DWGTITLED", 5003, false},
      {u"EXTMAX", 5009, false},    {u"EXTMIN", 5009, false},    {u"INSBASE", 5009, true},
      {u"LIMCHECK", 5003, true},   {u"LIMMAX", 5002, true},     {u"LIMMIN", 5002, true},
      {u"SYSCODEPAGE", 5003, false}, {u"UCSNAME", 330, false},  {u"UCSORG", 5009, false},
      {u"UCSXDIR", 5009, false},   {u"UCSYDIR", 5009, false},   {u"WORLDUCS", 5003, false},
      {u"LOGINNAME", 5005, false}, {u"DATE", 5001, false},      {u"CDATE", 5001, false},
      {u"DIMUNIT", 5003, true},    {u"IMAGEFRAME", 5003, true}, {u"FRAME", 5003, true},
      {u"PDFFRAME", 5003, true},   {u"XCLIPFRAME", 5003, true}, {u"DWFFRAME", 280, true},
      {u"DGNFRAME", 280, true},    {u"OLEFRAME", 280, true},    {u"TEXTSTYLE", 330, true},
      {u"TEXTSIZE", 5001, true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    const OdResBufPtr value = get(row.name);
    // The buffer is dereferenced on the next line, so a null has to end the test here. The trace
    // above names the row that caused it.
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->groupCode(), row.type);
    EXPECT_EQ(recordOf(row.name)->setFn != nullptr, row.settable);
  }
}

TEST_F(RegisteredSysVars, NamesAreFoundWithoutRegardToCase) {
  EXPECT_EQ(get(u"dimunit")->getInt16(), get(u"DIMUNIT")->getInt16());
  // An unknown name raises an error instead of returning a null buffer, so callers of
  // getSystemVariable cannot probe for a variable by testing the result.
  EXPECT_EQ(dbErrorCodeOf([&] { get(u"NOSUCHVARIABLE"); }), eInvalidInput);
}

// The values come from the database's own getters, so the test holds whatever the defaults are.
// The setter compares before it announces anything, and an equal value leaves the log empty for
// both an integer and a real variable.
TEST_F(RegisteredSysVars, EqualValueSendsNothing) {
  set(u"LIMCHECK", shortValue(database->getLIMCHECK()));
  set(u"TEXTSIZE", OdResBuf::newRbDouble(5001, database->getTEXTSIZE()));
  EXPECT_TRUE(log.empty());
}

TEST_F(RegisteredSysVars, ChangeNotifiesReactorsAndEventInOrder) {
  set(u"TEXTSIZE", OdResBuf::newRbDouble(5001, 7.5));
  EXPECT_DOUBLE_EQ(database->getTEXTSIZE(), 7.5);
  // The header setter sends its own notices inside ours.
  const Log expected = {"variableWillChange TEXTSIZE", "onSysVarWillChange TEXTSIZE",
                        "variableWillChange TEXTSIZE", "onSysVarWillChange TEXTSIZE",
                        "variableChanged TEXTSIZE",    "onSysVarChanged TEXTSIZE",
                        "variableChanged TEXTSIZE",    "onSysVarChanged TEXTSIZE"};
  // The eight lines nest: the outer will-change pair, the header setter's will-change pair, its
  // changed pair, then the outer changed pair. A setter that announced the end before writing the
  // header would break this order.
  EXPECT_EQ(noticesOf("TEXTSIZE"), expected);

  // DIMUNIT writes the dimension block directly: only the protocol's notices.
  log.clear();
  set(u"DIMUNIT", shortValue(6));
  // Here the whole log is compared, not the lines filtered by name. That also proves that no
  // notice goes out for the DIMLUNIT and DIMFRAC values that DIMUNIT changes underneath.
  EXPECT_EQ(log, fullNotices("DIMUNIT"));
}

// The buffer is built as a 16-bit 2 and then relabelled 290, a boolean code, so the setter meets a
// boolean that is neither 0 nor 1. This kind of error is found before the reactors hear anything,
// unlike a range error.
TEST_F(RegisteredSysVars, SwitchCheckRunsBeforeAnyNotice) {
  OdResBufPtr two = OdResBuf::newRbInt16(5003, 2);
  two->setGroupCode(290);
  const OdResult code = setCode(u"LIMCHECK", two);
  EXPECT_EQ(code, eInvalidInput);
  EXPECT_TRUE(log.empty());
}

// The value 5 is refused only after both will-change notices are out. A reactor must therefore not
// count on a changed notice to follow each will-change notice.
TEST_F(RegisteredSysVars, RangeCheckRunsAfterWillChangeAndNoChangedFollows) {
  EXPECT_EQ(setCode(u"PDFFRAME", shortValue(5)), eInvalidInput);
  EXPECT_EQ(log, (Log{"variableWillChange PDFFRAME", "onSysVarWillChange PDFFRAME"}));
}

using LayoutPlotStyleVars = SysVarFixture;

// Covers both directions of convertFn, which rewrites the buffer in place: 0 turns the stored
// layout id into its name and 1 turns a name into the id. The setter itself accepts only the id
// form, and only the id of a layout.
TEST_F(LayoutPlotStyleVars, CtabSwitchesByNameAndRefusesForeignIds) {
  const OdDbObjectId modelLayout = get(u"CTAB")->getObjectId(database);
  OdResBufPtr external = get(u"CTAB");
  recordOf(u"CTAB")->convertFn(database, external, 0);
  EXPECT_EQ(external->getString(), u"Model");

  // Callers by name translate to the internal form first.
  OdResBufPtr layout = textValue(u"Layout1");
  recordOf(u"CTAB")->convertFn(database, layout, 1);
  // The same buffer that held text now carries an object id, which is why it can be passed to
  // set() next.
  EXPECT_EQ(layout->groupCode(), 330);
  set(u"CTAB", layout);
  EXPECT_EQ(database->getTILEMODE(), 0);
  EXPECT_EQ(get(u"CTAB")->getObjectId(database), layout->getObjectId(database));

  log.clear();
  // A valid id of the wrong class, here a layer, is refused before the first notice, so the log
  // cleared above stays empty.
  EXPECT_EQ(setCode(u"CTAB", OdResBuf::newRbObjectId(330, database->getLayerZeroId())),
            eInvalidInput);
  EXPECT_TRUE(log.empty());
  set(u"CTAB", OdResBuf::newRbObjectId(330, modelLayout));
  EXPECT_EQ(database->getTILEMODE(), 1);
}

// Every layout can be made current, from model space and from another paper layout; its block
// becomes the paper-space block.
TEST_F(LayoutPlotStyleVars, CtabMakesTheAskedLayoutCurrent) {
  // Gives the layout id for a name by way of the conversion CTAB itself uses. The tests below call
  // it again at each step, so they also show that the names still resolve after a switch has
  // exchanged the paper-space block.
  const auto layoutNamed = [&](const OdChar* name) {
    OdResBufPtr value = textValue(name);
    recordOf(u"CTAB")->convertFn(database, value, 1);
    return value->getObjectId(database);
  };
  const OdDbObjectId model = layoutNamed(u"Model");
  const OdDbObjectId layout1 = layoutNamed(u"Layout1");
  const OdDbObjectId layout2 = layoutNamed(u"Layout2");
  ASSERT_FALSE(layout2.isNull());
  // The order covers the kinds of move: model to paper, paper to another paper layout in both
  // directions, and paper back to model. It must end on Layout2, since the block checks after the
  // loop expect that layout to own the paper-space block.
  const OdChar* const steps[] = {u"Layout2", u"Layout1", u"Layout2", u"Model",
                                 u"Layout1", u"Model",   u"Layout2"};
  for (const OdChar* name : steps) {
    SCOPED_TRACE(OdString(name).ansiChars());
    const OdDbObjectId asked = layoutNamed(name);
    set(u"CTAB", OdResBuf::newRbObjectId(330, asked));
    EXPECT_EQ(get(u"CTAB")->getObjectId(database), asked);
    EXPECT_EQ(database->getActiveLayoutId(), asked);
    EXPECT_EQ(database->getTILEMODE(), asked == model ? 1 : 0);
  }
  // The paper-space block is Layout2's; Layout1 keeps its own block under another name.
  const auto blockOf = [](const OdDbObjectId& id) {
    // The layout is opened only for this expression and closed again when the temporary pointer
    // goes, so the helper leaves nothing open between the checks.
    return oddbLayoutCast(id.openObjectOrThrow().get())->getBlockTableRecordId();
  };
  EXPECT_EQ(blockOf(layout2), database->getPaperSpaceId());
  EXPECT_NE(blockOf(layout1), database->getPaperSpaceId());
  // Looks up the link from the other side: the block Layout1 refers to must still lead back to
  // Layout1, although it is no longer the paper-space block.
  EXPECT_EQ(oddbLayoutIdOfBlock(blockOf(layout1)), layout1);
}

// The switch records its undo: undo brings the layout and the paper-space block back.
TEST_F(LayoutPlotStyleVars, LayoutSwitchesAreUndone) {
  // These three ids are the state each undo has to restore. At the start the active layout is the
  // model layout, while the paper-space block already belongs to the paper layout kept in layout1.
  const OdDbObjectId model = database->getActiveLayoutId();
  const OdDbObjectId paperSpace = database->getPaperSpaceId();
  const OdDbObjectId layout1 = oddbLayoutIdOfBlock(paperSpace);
  database->startUndoRecord();
  database->setTILEMODE(false);
  EXPECT_EQ(database->getTILEMODE(), 0);
  database->undo();
  EXPECT_EQ(database->getTILEMODE(), 1);
  EXPECT_EQ(database->getActiveLayoutId(), model);

  struct Row {
    const char* name;
    bool fromPaper; // Layout1 current before the switch
  };
  // Both starting points matter because only a move from one paper layout to another replaces a
  // current paper layout. The setup call for the second row comes before startUndoRecord, so the
  // undo goes back to Layout1 and not to model space.
  for (const Row& row : {Row{"from model space", false}, Row{"from Layout1", true}}) {
    SCOPED_TRACE(row.name);
    if (row.fromPaper)
      database->setCurrentLayout(layout1);
    const OdDbObjectId before = database->getActiveLayoutId();
    database->startUndoRecord();
    OdResBufPtr layout2 = textValue(u"Layout2");
    recordOf(u"CTAB")->convertFn(database, layout2, 1);
    set(u"CTAB", layout2);
    // Shows that the switch really exchanged the paper-space block. Without this check the
    // comparisons after undo() could pass for a switch that had done nothing.
    EXPECT_NE(database->getPaperSpaceId(), paperSpace);
    database->undo();
    EXPECT_EQ(database->getActiveLayoutId(), before);
    EXPECT_EQ(database->getPaperSpaceId(), paperSpace);
    EXPECT_EQ(oddbLayoutIdOfBlock(paperSpace), layout1);
    // Returns to model space so that the next row starts from the same state as the first one did.
    database->setTILEMODE(true);
  }
}

// The mode is written straight into the header because a fresh database starts in colour mode, as
// the next test asserts. Names are accepted in any case and read back in their standard spelling.
// CEPSNTYPE tells the kinds apart: 0 for ByLayer, 2 for Normal and 3 for a named style whose id is
// in CEPSNID.
TEST_F(LayoutPlotStyleVars, CplotstyleInNamedMode) {
  OdDbDatabaseImpl::getImpl(database)->m_header.m_PSTYLEMODE = 0;
  set(u"CPLOTSTYLE", textValue(u"bylayer"));
  EXPECT_EQ(database->getCEPSNTYPE(), 0);
  EXPECT_EQ(get(u"CPLOTSTYLE")->getString(), u"ByLayer");

  set(u"CPLOTSTYLE", textValue(u"Style1"));
  EXPECT_EQ(database->getCEPSNTYPE(), 3);
  const OdDbDictionaryPtr names =
      OdDbDictionary::cast(database->getPlotStyleNameDictionaryId().openObjectOrThrow());
  // The id in CEPSNID must be the one the dictionary holds under STYLE1. "Style1" was set, but the
  // upper-case form is the one the read returns.
  EXPECT_EQ(names->getEntryId(u"STYLE1"), database->getCEPSNID());
  EXPECT_EQ(get(u"CPLOTSTYLE")->getString(), u"STYLE1");

  set(u"CPLOTSTYLE", textValue(u"normal"));
  EXPECT_EQ(database->getCEPSNTYPE(), 2);
  EXPECT_EQ(get(u"CPLOTSTYLE")->getString(), u"Normal");
  // ByColor belongs to the colour mode and is refused here with eNotApplicable, not eInvalidInput.
  // The next test shows the mirror case, where ByLayer is refused in colour mode.
  EXPECT_EQ(setCode(u"CPLOTSTYLE", textValue(u"ByColor")), eNotApplicable);
}

TEST_F(LayoutPlotStyleVars, CplotstyleInColourMode) {
  ASSERT_NE(database->getPSTYLEMODE(), 0);
  const OdResBufPtr value = get(u"CPLOTSTYLE");
  EXPECT_EQ(value->getString(), u"ByColor");
  // In colour mode the read returns a chain and not a single buffer: the text first, then a buffer
  // with code 5000. The assertion guards the dereference that follows.
  ASSERT_FALSE(value->next().isNull());
  EXPECT_EQ(value->next()->groupCode(), 5000);
  set(u"CPLOTSTYLE", textValue(u"BYCOLOR"));
  EXPECT_EQ(get(u"CPLOTSTYLE")->getString(), u"ByColor");
  EXPECT_EQ(setCode(u"CPLOTSTYLE", textValue(u"ByLayer")), eNotApplicable);
}

using FrameVars = SysVarFixture;

// The number shown to the user differs from the one stored in the raster variables: a shown 2 is
// stored as 3. Stored 1 and 2 both read as 1, so reading alone cannot tell them apart and the test
// opens the object to see the stored number.
TEST_F(FrameVars, ImageFrameMapsThroughTheRasterVariables) {
  EXPECT_EQ(get(u"IMAGEFRAME")->getInt16(), 1);
  set(u"IMAGEFRAME", shortValue(2));
  OdDbRasterVariablesPtr variables =
      OdDbRasterVariables::openRasterVariables(database, OdDb::kForRead);
  ASSERT_FALSE(variables.isNull());
  EXPECT_EQ(variables->imageFrame(), 3);
  EXPECT_EQ(get(u"IMAGEFRAME")->getInt16(), 2);
  // FRAME is derived from the single frame variables and reads 3 when they disagree, here because
  // IMAGEFRAME has moved to 2 while the others have kept their values.
  EXPECT_EQ(database->getFRAME(), 3);
  // Gives up the read opening before the same object is opened for write below.
  variables.release();

  // 1 over a stored 2 keeps the 2.
  OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite)->setImageFrame(2);
  set(u"IMAGEFRAME", shortValue(0));
  set(u"IMAGEFRAME", shortValue(1));
  // The 0 written in between has already replaced the stored 2, so the 1 that follows is stored as
  // a plain 1.
  EXPECT_EQ(OdDbRasterVariables::openRasterVariables(database, OdDb::kForRead)->imageFrame(), 1);
  OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite)->setImageFrame(2);
  EXPECT_EQ(get(u"IMAGEFRAME")->getInt16(), 1);
  EXPECT_EQ(setCode(u"IMAGEFRAME", shortValue(0)), eOk);
  // Maps stored numbers to shown ones, including 7, which lies outside the usual values and still
  // reads as 1. The row with 7 has to stay last, because the final check of this test expects 7 to
  // be the stored value that the refused -1 leaves in place.
  const struct {
    OdInt32 stored;
    OdInt16 shown;
  } reads[] = {{1, 1}, {2, 1}, {3, 2}, {0, 0}, {7, 1}};
  for (const auto& row : reads) {
    OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite)->setImageFrame(row.stored);
    EXPECT_EQ(get(u"IMAGEFRAME")->getInt16(), row.shown) << row.stored;
  }
  // -1 is refused and leaves the stored value.
  EXPECT_THROW(
      OdDbRasterVariables::openRasterVariables(database, OdDb::kForWrite)->setImageFrame(-1),
      OdError);
  EXPECT_EQ(OdDbRasterVariables::openRasterVariables(database, OdDb::kForRead)->imageFrame(), 7);
}

// Writing FRAME passes the value on to all the frame variables checked here. Changing one of them
// afterwards, DWFFRAME from 1 to 0, breaks the agreement and FRAME then reads 3.
TEST_F(FrameVars, FrameSetsEveryFrameVariable) {
  set(u"FRAME", shortValue(1));
  EXPECT_EQ(get(u"IMAGEFRAME")->getInt16(), 1);
  EXPECT_EQ(database->getDWFFRAME(), 1);
  EXPECT_EQ(database->getDGNFRAME(), 1);
  EXPECT_EQ(database->getPDFFRAME(), 1);
  EXPECT_EQ(database->getXCLIPFRAME(), 1);
  EXPECT_EQ(database->getFRAME(), 1);
  set(u"DWFFRAME", OdResBuf::newRbInt8(280, 0));
  EXPECT_EQ(database->getDWFFRAME(), 0);
  EXPECT_EQ(database->getFRAME(), 3);
  EXPECT_EQ(setCode(u"FRAME", shortValue(4)), eInvalidInput);
}

// The default 2 is expressed by having no dictionary entry. Writing 0 creates the entry and
// writing 2 removes it again, so a missing entry is a normal state that the reader has to answer
// with 2.
TEST_F(FrameVars, OleFrameLivesInTheVariableDictionary) {
  const auto hasEntry = [&] {
    OdDbDictionaryPtr dictionary;
    // Asks in two ways, through the variable lookup and directly in the dictionary under the named
    // objects, and reports an entry if either finds one. The later EXPECT_FALSE therefore proves
    // that both places are empty. The null check covers a database that has no variable
    // dictionary.
    return !oddbGetDictionaryVariable(database, dictionary, u"OLEFRAME", false).isNull() || [&] {
      const OdDbDictionaryPtr named = namedObjects();
      const OdDbDictionaryPtr variables =
          OdDbDictionary::cast(named->openEntryByName(kVariableDictKey));
      return !variables.isNull() && variables->hasEntryNamed(u"OLEFRAME");
    }();
  };
  EXPECT_EQ(get(u"OLEFRAME")->getInt16(), 2);
  set(u"OLEFRAME", OdResBuf::newRbInt8(280, 0));
  EXPECT_EQ(get(u"OLEFRAME")->getInt16(), 0);
  EXPECT_TRUE(hasEntry());
  set(u"OLEFRAME", OdResBuf::newRbInt8(280, 2));
  EXPECT_EQ(get(u"OLEFRAME")->getInt16(), 2);
  EXPECT_FALSE(hasEntry());
  EXPECT_EQ(setCode(u"OLEFRAME", OdResBuf::newRbInt8(280, 3)), eInvalidInput);
}

using StyleFileClockVars = SysVarFixture;

// One number is stored as two. Setting 6 gives a DIMLUNIT of 4 with a DIMFRAC of 2, and reading
// joins them to 6 again, while 4 with a DIMFRAC of 0 reads as 4. Setting 0 stores 2 and 2 and
// reads back as 2, so not each accepted value survives the round trip.
TEST_F(StyleFileClockVars, DimunitSplitsIntoLunitAndFrac) {
  struct Row {
    OdInt16 unit;
    OdInt16 lunit;
    OdInt16 frac;
    OdInt16 readBack;
  };
  const Row rows[] = {{1, 1, 0, 1}, {2, 2, 0, 2}, {3, 3, 0, 3}, {4, 4, 0, 4}, {5, 5, 0, 5},
                      {6, 4, 2, 6}, {7, 5, 2, 7}, {8, 6, 0, 8}, {0, 2, 2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unit);
    // A start that differs from the value set.
    OdDbDatabaseImpl::getImpl(database)->m_DIMLUNIT = row.unit == 1 ? 2 : 1;
    // No row expects a DIMFRAC of 1, so a setter that failed to write it would be noticed in each
    // of them.
    OdDbDatabaseImpl::getImpl(database)->m_DIMFRAC = 1;
    set(u"DIMUNIT", shortValue(row.unit));
    EXPECT_EQ(database->getDIMLUNIT(), row.lunit);
    EXPECT_EQ(database->getDIMFRAC(), row.frac);
    EXPECT_EQ(get(u"DIMUNIT")->getInt16(), row.readBack);
  }
  EXPECT_EQ(setCode(u"DIMUNIT", shortValue(9)), eInvalidInput);
}

// Reads TEXTSTYLE, converts its id to a name, then offers a layer id. The empty log covers all
// three steps: neither reading nor converting announces anything, and the wrong class is refused
// before the first notice.
TEST_F(StyleFileClockVars, TextStyleTakesOnlyTextStyleRecords) {
  const OdDbObjectId standard = database->getTEXTSTYLE();
  OdResBufPtr external = get(u"TEXTSTYLE");
  recordOf(u"TEXTSTYLE")->convertFn(database, external, 0);
  EXPECT_EQ(external->getString(), u"Standard");
  EXPECT_EQ(setCode(u"TEXTSTYLE", OdResBuf::newRbObjectId(330, database->getLayerZeroId())),
            eInvalidInput);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(database->getTEXTSTYLE(), standard);
}

TEST_F(StyleFileClockVars, FileNameSplitsAtTheLastSeparator) {
  struct Row {
    const OdChar* fileName;
    const OdChar* name;
    const OdChar* prefix;
    OdInt16 titled;
  };
  // In the third row the split falls at the slash although a backslash comes later, so the name
  // keeps "a\b.dwg". A name without a separator is returned whole as the prefix too, and the empty
  // name is the one case that counts as untitled.
  const Row rows[] = {
      {u"/home/user/plan.dwg", u"plan.dwg", u"/home/user/", 1},
      {u"C:\\work\\plan.dwg", u"plan.dwg", u"C:\\work\\", 1},
      {u"C:/a\\b.dwg", u"a\\b.dwg", u"C:/", 1},
      {u"plan.dwg", u"plan.dwg", u"plan.dwg", 1},
      {u"", u"", u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.fileName).ansiChars());
    // Sets the name directly in the implementation, so the split can be tested on paths of either
    // platform without any file being there.
    OdDbDatabaseImpl::getImpl(database)->m_fileName = row.fileName;
    EXPECT_EQ(get(u"DWGNAME")->getString(), row.name);
    EXPECT_EQ(get(u"DWGPREFIX")->getString(), row.prefix);
    EXPECT_EQ(get(u"DWGTITLED")->getInt16(), row.titled);
  }
}

// The local time is taken before the variables are read, so the expected values can lag slightly
// behind. The tolerances allow for that: one day number for CDATE and one hour for DATE.
TEST_F(StyleFileClockVars, ClockVariablesFollowLocalTime) {
  OdJulianDateTime before;
  before.getLocalTime();
  const double cdate = get(u"CDATE")->getDouble();
  const double date = get(u"DATE")->getDouble();
  const double day = std::floor(cdate);
  EXPECT_NEAR(day, before.year() * 10000.0 + before.month() * 100.0 + before.day(), 1.0);
  // The fraction is HHMMSSmmm: the milliseconds stay below the seconds.
  const auto fraction = static_cast<OdInt64>(std::llround((cdate - day) * 1e9));
  EXPECT_LT(fraction / 10000000, 24);
  EXPECT_LT(fraction / 100000 % 100, 60);
  EXPECT_LT(fraction / 1000 % 100, 60);
  EXPECT_NEAR(date, before.julianDay() + before.msecsPastMidnight() / 86400000.0, 1.0 / 24);
  EXPECT_FALSE(get(u"LOGINNAME")->getString().isEmpty());
}

using SpaceVars = SysVarFixture;

// INSBASE and PINSBASE get different points so that the read reveals which copy was used. The
// limits are tested the other way round, by writing the variable and looking at the model copy.
TEST_F(SpaceVars, ModelSpaceReadsTheModelCopies) {
  ASSERT_NE(database->getTILEMODE(), 0);
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 2);
  database->setINSBASE(OdGePoint3d(1, 2, 3));
  database->setPINSBASE(OdGePoint3d(4, 5, 6));
  EXPECT_EQ(get(u"INSBASE")->getPoint3d(), OdGePoint3d(1, 2, 3));
  set(u"LIMMAX", OdResBuf::newRbPoint2d(5002, OdGePoint2d(40, 30)));
  EXPECT_EQ(database->getLIMMAX(), OdGePoint2d(40, 30));
  // Two different refusals: 1 is the number of paper space and is not valid at all in model space,
  // while 3 would be a valid number but no such viewport exists. The lone model viewport has
  // number 2.
  EXPECT_EQ(setCode(u"CVPORT", shortValue(1)), eInvalidInput);
  EXPECT_EQ(setCode(u"CVPORT", shortValue(3)), eInvalidIndex);
}

// The counterpart of the model-space test: with the same two points set, INSBASE now returns the
// paper copy. CVPORT reads 1, and asking for 2 fails with eInvalidIndex because no further
// viewport has been added.
TEST_F(SpaceVars, PaperSpaceWithoutViewportsReadsThePaperCopies) {
  OdResBufPtr layout = textValue(u"Layout1");
  recordOf(u"CTAB")->convertFn(database, layout, 1);
  set(u"CTAB", layout);
  ASSERT_EQ(database->getTILEMODE(), 0);
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 1);
  database->setINSBASE(OdGePoint3d(1, 2, 3));
  database->setPINSBASE(OdGePoint3d(4, 5, 6));
  EXPECT_EQ(get(u"INSBASE")->getPoint3d(), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(setCode(u"CVPORT", shortValue(2)), eInvalidIndex);
}

// In paper space CVPORT is the active viewport's number: 1 for the overall viewport, -1 for an
// active viewport that is off.
TEST_F(SpaceVars, PaperSpaceCvportIsTheActiveViewportsNumber) {
  OdResBufPtr layoutName = textValue(u"Layout1");
  recordOf(u"CTAB")->convertFn(database, layoutName, 1);
  set(u"CTAB", layoutName);
  ASSERT_EQ(database->getTILEMODE(), 0);
  // The activation made the overall viewport.
  OdDbObjectIdArray ids;
  // Puts the overall viewport at index 0, so that after the loop ids[2] is the second added
  // viewport and carries number 3. It must already exist when this line runs, hence the switch to
  // Layout1 before it.
  ids.append(OdDbLayout::cast(database->findLayoutNamed(OdString(u"Layout1")).openObjectOrThrow())
                 ->getFirstViewportId());
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 1);
  for (int i = 0; i < 2; ++i) {
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    ids.append(
        OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite))
            ->appendEntity(viewport.get()));
  }
  ASSERT_EQ(OdDbViewport::cast(ids[0].openObjectOrThrow())->number(), 1);
  const OdDbLayoutPtr layout = OdDbLayout::cast(
      database->findLayoutNamed(OdString(u"Layout1")).openObjectOrThrow(OdDb::kForWrite));
  layout->setActiveViewport(ids[2]);
  // The pointer lives until the end of the test. Stepping down from write to read lets the CVPORT
  // reads below open the layout while it is still held.
  layout->downgradeToRead();
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 3);
  // The write opening ends with this statement, so the change is complete before CVPORT is read.
  // The viewport stays the active one; being off alone turns its number 3 into -1.
  OdDbViewport::cast(ids[2].openObjectOrThrow(OdDb::kForWrite))->setOff();
  EXPECT_EQ(get(u"CVPORT")->getInt16(), -1);
}

// In paper space the viewport-bound variables read and write the active viewport through its
// view extension.
TEST_F(SpaceVars, PaperSpaceViewportVariablesUseTheActiveViewport) {
  OdResBufPtr layoutName = textValue(u"Layout1");
  recordOf(u"CTAB")->convertFn(database, layoutName, 1);
  set(u"CTAB", layoutName);
  ASSERT_EQ(database->getTILEMODE(), 0);
  OdDbViewportPtr floating = OdDbViewport::createObject();
  floating->setWidth(40.0);
  floating->setHeight(20.0);
  floating->setViewHeight(10.0);
  const OdDbObjectId id =
      OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(floating.get());
  // Closes the new viewport before it is made active and changed through the variables, which have
  // to open it for write themselves.
  floating.release();
  OdDbLayout::cast(
      database->findLayoutNamed(OdString(u"Layout1")).openObjectOrThrow(OdDb::kForWrite))
      ->setActiveViewport(id);
  // All that follows depends on this: if another viewport were active, the setters would change
  // that one and the checks on this viewport would say nothing.
  ASSERT_EQ(database->activeViewportId(), id);

  set(u"GRIDMODE", shortValue(1));
  set(u"SNAPUNIT", OdResBuf::newRbPoint2d(5002, OdGePoint2d(2.0, 3.0)));
  set(u"GRIDMAJOR", shortValue(7));
  set(u"UCSICON", shortValue(1));
  const OdDbViewportPtr viewport = OdDbViewport::cast(id.openObjectOrThrow());
  EXPECT_TRUE(viewport->isGridOn());
  EXPECT_EQ(viewport->snapIncrement(), OdGeVector2d(2.0, 3.0));
  EXPECT_EQ(viewport->gridMajor(), 7);
  // UCSICON is a pair of bits: 1 shows the icon and 2 places it at the origin. The value 1
  // therefore sets the first property and leaves the second off.
  EXPECT_TRUE(viewport->isUcsIconVisible());
  EXPECT_FALSE(viewport->isUcsIconAtOrigin());
  EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 1);
  EXPECT_EQ(get(u"GRIDMAJOR")->getInt16(), 7);
  EXPECT_EQ(get(u"VIEWSIZE")->getDouble(), 10.0);
  // The snap spacing has two coordinates only, and reading it as a 3D point fills in 0 for z.
  EXPECT_EQ(get(u"SNAPUNIT")->getPoint3d(), OdGePoint3d(2.0, 3.0, 0.0));
  EXPECT_EQ(get(u"UCSICON")->getInt16(), 1);
}

TEST_F(SpaceVars, ActiveRecordsAreFoundWithoutRegardToCase) {
  const OdDbObjectId active = database->activeViewportId();
  // Renames the active record in upper case. Both the handle collection and CVPORT must still find
  // it, so they cannot compare the name with exact case.
  OdDbSymbolTableRecord::cast(active.openObjectOrThrow(OdDb::kForWrite))->setName(u"*ACTIVE");
  OdDbObjectId first;
  const OdArray<OdDbHandle> handles = oddbCollectActiveViewportHandles(database, &first);
  ASSERT_EQ(handles.length(), 1u);
  EXPECT_EQ(handles[0], active.getHandle());
  EXPECT_EQ(first, active);
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 2);
}

TEST_F(SpaceVars, UcsNameAndWorldUcs) {
  database->setUCSORTHOVIEW(2);
  OdResBufPtr name = get(u"UCSNAME");
  // The type of UCSNAME depends on the state. With an orthographic view set, it is the view's
  // number as a short, which convertFn turns into a name such as *BOTTOM*; otherwise it is an
  // object id, null for a UCS without a name. Code that reads it has to look at the group code
  // first.
  EXPECT_EQ(name->groupCode(), 5003);
  EXPECT_EQ(name->getInt16(), 2);
  recordOf(u"UCSNAME")->convertFn(database, name, 0);
  EXPECT_EQ(name->getString(), u"*BOTTOM*");
  database->setUCSORTHOVIEW(0);
  name = get(u"UCSNAME");
  EXPECT_EQ(name->groupCode(), 330);
  EXPECT_TRUE(name->getObjectId(database).isNull());

  EXPECT_EQ(get(u"WORLDUCS")->getInt16(), 1);
  OdDbDatabaseImpl::getImpl(database)->setUCSORG(OdGePoint3d(1e-11, 0, 0));
  // An origin off by 1e-11 still counts as the world system, while the 1e-3 tilt of the x axis
  // below does not. The comparison therefore works with a tolerance between these two.
  EXPECT_EQ(get(u"WORLDUCS")->getInt16(), 1);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_UCSXDIR = OdGeVector3d(1, 1e-3, 0);
  EXPECT_EQ(get(u"WORLDUCS")->getInt16(), 0);
}

using ViewportVars = SysVarFixture;

TEST_F(ViewportVars, SetValuesReadBackThroughTheActiveViewportRecord) {
  struct Row {
    const OdChar* name;
    OdResBufPtr value;
    int type;
  };
  // clang-format off
  const Row rows[] = {
      {u"ELEVATION", OdResBuf::newRbDouble(5001, 2.5), 5001},
      {u"GRIDMODE", shortValue(1), 5003},
      {u"GRIDUNIT", OdResBuf::newRbPoint2d(5002, OdGePoint2d(-3, 0)), 5002},
      {u"GRIDDISPLAY", shortValue(15), 5003},
      {u"GRIDMAJOR", shortValue(100), 5003},
      {u"SNAPANG", OdResBuf::newRbDouble(5004, 0.5), 5004},
      {u"SNAPBASE", OdResBuf::newRbPoint2d(5002, OdGePoint2d(1, 2)), 5002},
      {u"SNAPISOPAIR", shortValue(2), 5003},
      {u"SNAPMODE", shortValue(1), 5003},
      {u"SNAPSTYL", shortValue(1), 5003},
      {u"SNAPUNIT", OdResBuf::newRbPoint2d(5002, OdGePoint2d(0.5, 4)), 5002},
      {u"UCSFOLLOW", shortValue(1), 5003},
      {u"UCSICON", shortValue(2), 5003},
      {u"UCSVP", shortValue(0), 5003},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    log.clear();
    set(row.name, row.value);
    // The protocol's notices open and close the change (ELEVATION's header copy adds its own).
    const Log notices = noticesOf(OdString(row.name).ansiChars());
    // Also makes front() and back() below valid, since the list cannot be empty past this point.
    ASSERT_GE(notices.size(), 4u);
    EXPECT_EQ(notices.front(), fullNotices(OdString(row.name).ansiChars()).front());
    EXPECT_EQ(notices.back(), fullNotices(OdString(row.name).ansiChars()).back());
    const OdResBufPtr value = get(row.name);
    ASSERT_EQ(value->groupCode(), row.type);
    // Chooses the accessor by the group code; the last branch serves both 5001 and 5004, which
    // hold doubles. The comparison is exact, as the values are expected to come back without
    // conversion or rounding.
    if (row.type == 5002)
      EXPECT_EQ(value->getPoint3d(), row.value->getPoint3d());
    else if (row.type == 5003)
      EXPECT_EQ(value->getInt16(), row.value->getInt16());
    else
      EXPECT_EQ(value->getDouble(), row.value->getDouble());
  }
  // The record itself carries the values.
  const OdDbViewportTableRecordPtr record =
      OdDbViewportTableRecord::cast(database->activeViewportId().openObjectOrThrow());
  EXPECT_TRUE(record->gridEnabled());
  EXPECT_EQ(record->gridMajor(), 100);
  EXPECT_EQ(record->snapIncrements(), OdGeVector2d(0.5, 4));
  // The table has set UCSICON to 2, which places the icon at the origin without showing it, so the
  // two properties differ here.
  EXPECT_TRUE(record->iconAtOrigin());
  EXPECT_FALSE(record->iconEnabled());
  EXPECT_FALSE(record->isUcsSavedWithViewport());
  EXPECT_EQ(get(u"VIEWMODE")->groupCode(), 5010);
  // Bit 8 of VIEWMODE reflects the UCSFOLLOW value of 1 set by the table.
  EXPECT_EQ(get(u"VIEWMODE")->getInt32() & 8, 8);
  for (const OdChar* name : {u"BACKZ", u"FRONTZ", u"LENSLENGTH", u"VIEWSIZE", u"VIEWTWIST",
                             u"TARGET", u"VIEWDIR", u"VIEWCTR", u"PERSPECTIVE"}) {
    SCOPED_TRACE(OdString(name).ansiChars());
    EXPECT_FALSE(get(name).isNull());
  }
}

// The rows sit just outside the limits: -1 and 16 around 0 to 15, 0 and 101 around 1 to 100, and a
// snap spacing too close to zero. The SNAPMODE row is relabelled through its index 6, so a row
// inserted before it needs that index changed as well.
TEST_F(ViewportVars, RefusalsCarryTheNameAndRange) {
  struct Row {
    const OdChar* name;
    OdResBufPtr value;
    bool notified;
  };
  // clang-format off
  const Row rows[] = {
      {u"GRIDDISPLAY", shortValue(-1), true},
      {u"GRIDDISPLAY", shortValue(16), true},
      {u"GRIDMAJOR", shortValue(0), true},
      {u"GRIDMAJOR", shortValue(101), true},
      {u"SNAPUNIT", OdResBuf::newRbPoint2d(5002, OdGePoint2d(1e-14, 5)), true},
      {u"UCSICON", shortValue(4), true},
      {u"SNAPMODE", OdResBuf::newRbInt16(5003, 2), false},
  };
  // clang-format on
  // The switch check reads the byte of a boolean buffer.
  rows[6].value->setGroupCode(290);
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    // The old value is read before the log is cleared and compared after the refusal, which shows
    // that a setter that has already sent its will-change notices still leaves the value
    // untouched.
    const OdResBufPtr before = get(row.name);
    log.clear();
    EXPECT_EQ(setCode(row.name, row.value), eInvalidInput);
    // A range check raises after the will-change notices; no changed notice follows.
    EXPECT_EQ(noticesOf(OdString(row.name).ansiChars()).size(), row.notified ? 2u : 0u);
    const OdResBufPtr after = get(row.name);
    if (before->groupCode() == 5002)
      EXPECT_EQ(after->getPoint3d(), before->getPoint3d());
    else
      EXPECT_EQ(after->getInt16(), before->getInt16());
  }
  // Catches the specific error class, because the name and the limits travel in it and not in the
  // error code. If nothing is thrown, ADD_FAILURE reports it, as the catch block alone would be
  // skipped silently.
  try {
    set(u"GRIDDISPLAY", shortValue(16));
    ADD_FAILURE();
  } catch (const OdError_InvalidSysvarValue& error) {
    EXPECT_EQ(error.name(), u"GRIDDISPLAY");
    EXPECT_EQ(error.lowerLimit()->getInt32(), 0);
    EXPECT_EQ(error.upperLimit()->getInt32(), 15);
  }
}

TEST_F(ViewportVars, CvportPicksTheRecordTheViewportVariablesThenUse) {
  const OdDbObjectId first = database->activeViewportId();
  OdDbObjectId added;
  {
    // The inner block closes the table and the new record before CVPORT is read. The record takes
    // the same name as the present one: several records called *Active stand for several viewports
    // on the screen.
    const OdDbViewportTablePtr table =
        OdDbViewportTable::cast(database->getViewportTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::createObject();
    record->setName(u"*Active");
    added = table->add(record);
  }
  // The test expects number 2 for the old record and 3 for the new one. This makes sure that the
  // new record is the later one by handle as well before those numbers are relied on.
  ASSERT_LT(OdUInt64(first.getHandle()), OdUInt64(added.getHandle()));
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 2);
  set(u"CVPORT", shortValue(3));
  EXPECT_EQ(database->activeViewportId(), added);
  EXPECT_EQ(get(u"CVPORT")->getInt16(), 3);
  set(u"GRIDMAJOR", shortValue(7));
  // GRIDMAJOR was written after CVPORT had moved to 3, so only the added record may have changed.
  // The check on the first record shows that the write did not go to both.
  EXPECT_EQ(OdDbViewportTableRecord::cast(added.openObjectOrThrow())->gridMajor(), 7);
  EXPECT_NE(OdDbViewportTableRecord::cast(first.openObjectOrThrow())->gridMajor(), 7);
  EXPECT_EQ(setCode(u"CVPORT", shortValue(4)), eInvalidIndex);
}

// Switching perspective on also replaces a flat visual style. A 2D style or none at all becomes
// the "Wireframe" entry, whereas a style that is already three-dimensional is kept. The render
// mode goes from 0 to 1 in all three cases.
TEST_F(ViewportVars, PerspectiveNeedsAThreeDimensionalStyle) {
  const OdDbObjectId active = database->activeViewportId();
  const auto record = [&] { return OdDbViewportTableRecord::cast(active.openObjectOrThrow()); };
  // Without a "Wireframe" entry the switch fails.
  {
    const OdDbDictionaryPtr styles = OdDbDictionary::cast(
        database->getVisualStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    // The entry may be missing from the start, so the object is erased only if it can be opened.
    // The block then ends and closes the dictionary before the setter needs it.
    if (const OdDbObjectPtr standard = styles->openEntryByName(u"Wireframe", OdDb::kForWrite))
      standard->erase();
    styles->removeEntryByName(u"Wireframe");
  }
  EXPECT_EQ(setCode(u"PERSPECTIVE", shortValue(1)), eNullObjectId);
  OdDbObjectId flat;
  OdDbObjectId wireframe;
  OdDbObjectId shaded;
  {
    const OdDbDictionaryPtr styles = OdDbDictionary::cast(
        database->getVisualStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    // Plain xrecords are enough as styles here, because the test compares their ids and the entry
    // names decide which one is flat.
    flat = styles->setEntry(u"2dWireframe", OdDbXrecord::createObject());
    wireframe = styles->setEntry(u"Wireframe", OdDbXrecord::createObject());
    shaded = styles->setEntry(u"Realistic", OdDbXrecord::createObject());
  }
  struct Row {
    OdDbObjectId style;
    OdDbObjectId expected;
  };
  const Row rows[] = {{flat, wireframe}, {OdDbObjectId(), wireframe}, {shaded, shaded}};
  // Each round first sets PERSPECTIVE to 0. Otherwise the second and third rows would start with
  // it already on, and setting 1 would be no change and would not touch the style.
  for (const Row& row : rows) {
    set(u"PERSPECTIVE", shortValue(0));
    {
      const OdDbViewportTableRecordPtr writable =
          OdDbViewportTableRecord::cast(active.openObjectOrThrow(OdDb::kForWrite));
      writable->setVisualStyle(row.style);
      writable->setRenderMode(0);
    }
    set(u"PERSPECTIVE", shortValue(1));
    EXPECT_EQ(get(u"PERSPECTIVE")->getInt16(), 1);
    EXPECT_EQ(get(u"VIEWMODE")->getInt32() & 1, 1);
    EXPECT_EQ(record()->visualStyle(), row.expected);
    EXPECT_EQ(record()->renderMode(), 1);
  }
}

TEST_F(ViewportVars, ViewCentreMeetsTheUcsPlaneElseItsZxPlane) {
  struct Row {
    OdGeVector3d direction;
    OdGePoint3d centre;
  };
  // The view line runs through the target (1, 2, 3). Along z it meets the plane z = 0 at (1, 2,
  // 0). Along (1, 1, 0) it never does, so y = 0 is used: going back by 2 gives (-1, 0, 3). Along x
  // it is parallel to both planes and the result is the origin.
  const Row rows[] = {{OdGeVector3d(0, 0, 1), OdGePoint3d(1, 2, 0)},
                      {OdGeVector3d(1, 1, 0), OdGePoint3d(-1, 0, 3)},
                      {OdGeVector3d(1, 0, 0), OdGePoint3d::kOrigin}};
  for (const Row& row : rows) {
    {
      const OdDbObjectPtr record = database->activeViewportId().openObjectOrThrow(OdDb::kForWrite);
      // The up vector must not be parallel to the view direction, so the y axis replaces z when
      // looking along z.
      const OdGeVector3d up = row.direction.isParallelTo(OdGeVector3d::kZAxis)
                                  ? OdGeVector3d::kYAxis
                                  : OdGeVector3d::kZAxis;
      OdDbAbstractViewportData::cast(record)->setView(record, OdGePoint3d(1, 2, 3), row.direction,
                                                      up, 10, 10, false);
    }
    EXPECT_TRUE(get(u"VIEWCTR")->getPoint3d().isEqualTo(row.centre));
    // Compares the direction only, since the length of the returned vector need not match that of
    // the one set.
    EXPECT_TRUE(
        OdGeVector3d(get(u"VIEWDIR")->getPoint3d().asVector()).isCodirectionalTo(row.direction));
  }
}

// The variables of the current viewport read alike with the viewport held by a scope and
// without, for the scope's database only; a change through a record within the scope is read
// back, and nested scopes of two databases keep each its own viewport.
TEST_F(SpaceVars, ViewportScopeReadsAsEachReadAlone) {
  static constexpr const OdChar* kNames[] = {
      u"BACKZ",   u"FRONTZ",   u"ELEVATION", u"GRIDMODE", u"GRIDUNIT",  u"GRIDMAJOR",
      u"SNAPANG", u"SNAPBASE", u"SNAPMODE",  u"SNAPUNIT", u"UCSICON",   u"VIEWCTR",
      u"VIEWDIR", u"VIEWMODE", u"VIEWSIZE",  u"TARGET",   u"LENSLENGTH"};
  const OdDbDatabasePtr other = host.createDatabase(true, 0);
  set(u"GRIDMODE", shortValue(1));
  set(u"SNAPUNIT", OdResBuf::newRbPoint2d(5002, OdGePoint2d(2.0, 3.0)));
  // Writes the value as text so that reals, points and shorts can all be compared in the same way,
  // and for either database.
  const auto text = [](OdDbDatabase* of, const OdChar* name) {
    std::string out;
    oddbAppendResBufUtf8(of, of->getSystemVariable(OdString(name)).get(), out);
    return out;
  };
  std::vector<std::string> alone;
  std::vector<std::string> otherAlone;
  for (const OdChar* name : kNames) {
    alone.push_back(text(database, name));
    otherAlone.push_back(text(other, name));
  }
  // If both databases gave the same values, a scope that mixed them up would go unnoticed. The
  // GRIDMODE and SNAPUNIT set above make the first one differ.
  ASSERT_NE(alone, otherAlone);
  {
    const OdDbSysVarViewportScope scope(database);
    // Both scopes are open together. The loop reads the two databases in turn, so the outer scope
    // has to keep its viewport while the inner one is active.
    const OdDbSysVarViewportScope inner(other);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      SCOPED_TRACE(OdString(kNames[i]).ansiChars());
      EXPECT_EQ(text(database, kNames[i]), alone[i]);
      EXPECT_EQ(text(other, kNames[i]), otherAlone[i]);
    }
    set(u"GRIDMODE", shortValue(0));
    EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 0);
    EXPECT_EQ(other->getSystemVariable(OdString(u"GRIDMODE"))->getInt16(), 0);
    // Index 9 is SNAPUNIT in kNames and has to follow if that list is reordered. The change of
    // GRIDMODE in the first database must not disturb what the other one reads.
    EXPECT_EQ(text(other, u"SNAPUNIT"), otherAlone[9]);
  }
  // Leaving the block ends the hold, and the value written within the scope is still there when it
  // is read without one.
  EXPECT_EQ(OdDbSysVarViewportScope::heldViewport(database), nullptr);
  EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 0);
}

// A variable set within a scope that makes another viewport current (CTAB, TILEMODE) ends the
// reuse: the reads after it take the viewport that is current now.
TEST_F(SpaceVars, ViewportScopeFollowsAVariableThatMovesTheCurrentViewport) {
  // The name is converted before the scope is opened, so within the scope it is the setting alone
  // that moves the current viewport.
  OdResBufPtr layout = textValue(u"Layout1");
  recordOf(u"CTAB")->convertFn(database, layout, 1);
  set(u"GRIDMODE", shortValue(1));
  const OdDbObjectId modelViewport = database->activeViewportId();
  {
    const OdDbSysVarViewportScope scope(database);
    // Proves that the scope really holds the model viewport at this point; without it the reads
    // below would pass even if nothing were ever held.
    ASSERT_EQ(OdDbSysVarViewportScope::heldViewport(database),
              modelViewport.openObjectOrThrow().get());
    EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 1);
    set(u"CTAB", layout);
    ASSERT_EQ(database->getTILEMODE(), 0);
    ASSERT_NE(database->activeViewportId(), modelViewport);
    // The model viewport has its grid on and the paper one has it off, so 0 can only come from the
    // new viewport. Had the scope gone on using the held one, the read would still give 1.
    EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 0);
    set(u"TILEMODE", shortValue(1));
    // Going back to model space gives 1 again and the next switch gives 0, so the reads follow
    // more than the first change within one scope.
    EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 1);
    set(u"TILEMODE", shortValue(0));
    EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 0);
  }
  EXPECT_EQ(get(u"GRIDMODE")->getInt16(), 0);
}

} // namespace
