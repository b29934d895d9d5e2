// Leaders on a drawing of their own: vertices, the arrowhead and hook-line rules, setter checks,
// the annotation link and the updates it brings, audit, the DXF groups of a new leader, drawing,
// curve queries, transforms and subentities.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbStandardArrowBlocks.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks leaders from their vertices to drawing: value checks, the arrowhead and hook-line rules,
// the link to an annotation, audit, filing, explode, curve queries and transformation. The helpers
// add closed leaders and texts to model space and return their ids, and a test reopens what it
// needs. A leader follows its annotation through a watcher that acts when the annotation closes,
// so the order in which objects are opened and closed is part of many tests. Some tests write the
// implementation's fields directly to reach a state that the setters would not leave behind.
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

// Turns a thrown OdError into its code so that it can be compared; eOk means that nothing was
// thrown. Other kinds of exception pass through and fail the test.
OdResult errorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

std::string narrow(const OdString& text) {
  return std::string(text.ansiChars());
}

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// The caller keeps its own pointer to the entity, so the entity stays open after this returns.
// Model space is open for write just for the call and is closed at the return.
OdDbObjectId append(OdDbDatabase* database, OdDbEntity* entity) {
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  return model->appendEntity(entity);
}

// The defaults come first, so the leader has the current dimension style before it gets vertices.
// A point that falls on the previous one is refused by appendVertex() and silently missing here.
OdDbObjectId addLeader(OdDbDatabase* database, const std::vector<OdGePoint3d>& points) {
  const OdDbLeaderPtr leader = OdDbLeader::createObject();
  leader->setDatabaseDefaults(database);
  for (const OdGePoint3d& point : points)
    leader->appendVertex(point);
  return append(database, leader.get());
}

// The text is not empty, so it has a width and a height that a leader can measure.
OdDbObjectId addMText(OdDbDatabase* database, const OdGePoint3d& location) {
  const OdDbMTextPtr text(OdDbMText::pseudoConstructor());
  text->setDatabaseDefaults(database);
  text->setLocation(location);
  text->setContents(OdString(u"Note"));
  return append(database, text.get());
}

// The leader's groups as a DXF file filer writes them.
OdTestDxfFilerPtr written(const OdDbLeader* leader, bool includeDefaults = false) {
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, leader->database());
  filer->setIncludesDefaultValues(includeDefaults);
  leader->writeDxfFields(filer.get());
  return filer;
}

// Fonts started; leaders, texts and frames registered; a drawing with the dimension style
// "Standard" current and the text style "Standard" on an SHX font of the corpus.
class LeaderEntity : public ::testing::Test {
protected:
  // The members declared below are complete when this body runs. Classes are registered before
  // objects of them are made, and the watcher class before the leader watcher is attached, which
  // in turn comes after the leader class.
  LeaderEntity() {
    odInitFontModule();
    OdDbMText::rxInit();
    oddbInstallStandardArrowBlockBuilder();
    registerCore<OdDbDimStyleTable>(u"OdDbDimStyleTable", OdDbSymbolTable::classDescriptor());
    registerCore<OdDbDimStyleTableRecord>(u"OdDbDimStyleTableRecord",
                                          OdDbSymbolTableRecord::classDescriptor());
    registerCore<OdDbFcf>(u"OdDbFcf", OdDbEntity::classDescriptor());
    registerCore<OdDbLeader>(u"OdDbLeader", OdDbCurve::classDescriptor());
    OdDbEvalWatcherPE::registerClass();
    oddbAttachLeaderWatcher();
    OdDbDatabaseImpl::getImpl(database)->m_dimStyleTableId =
        database->addObject(OdDbDimStyleTable::createObject().get());
    const OdDbDimStyleTableRecordPtr standard = OdDbDimStyleTableRecord::createObject();
    standard->setName(OdString(u"Standard"));
    // Making the style current is what lets setDatabaseDefaults() give it to a new leader.
    database->setDIMSTYLE(oddbSymbolTableAdd(database->getDimStyleTableId(), standard.get()));
    const OdDbObjectId textStyleId = drawing.addTextStyleTable();
    OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrThrow(OdDb::kForWrite).get())
        ->setFileName(OdString(
            (std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/iso3098.shx").c_str()));
  }
  // The arrow builder and the watcher go first, while the classes they work with are still
  // registered; the font module goes last, and its error must not leave the destructor.
  ~LeaderEntity() override {
    oddbRemoveStandardArrowBlockBuilder();
    oddbDetachLeaderWatcher();
    OdDbEvalWatcherPE::unregisterClass();
    unregisterCore<OdDbLeader>();
    unregisterCore<OdDbFcf>();
    unregisterCore<OdDbDimStyleTableRecord>();
    unregisterCore<OdDbDimStyleTable>();
    OdDbMText::rxUninit();
    try {
      odUninitFontModule();
    } catch (const OdError&) {
      ADD_FAILURE() << "odUninitFontModule failed";
    }
  }

  // Built in this order before the constructor's body runs, and destroyed in reverse after the
  // destructor's. The database pointer is copied from the drawing, so it has to stand after it.
  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase drawing;
  OdDbDatabasePtr database = drawing.database;
};

} // namespace

// Vertices are compared after projection onto the leader's plane z = 0: (0, 0, 5) and (0, 0, -3)
// are the same point, and the second is refused. A refused point gives false, while a bad index
// throws.
TEST_F(LeaderEntity, VerticesAreProjectedAndRefuseDuplicates) {
  const OdDbLeaderPtr leader = OdDbLeader::createObject();
  EXPECT_TRUE(leader->appendVertex(OdGePoint3d(0, 0, 5)));
  EXPECT_EQ(leader->firstVertex(), OdGePoint3d(0, 0, 0)) << "projected onto the plane";
  EXPECT_FALSE(leader->appendVertex(OdGePoint3d(0, 0, -3))) << "projects onto the last vertex";
  EXPECT_TRUE(leader->appendVertex(OdGePoint3d(4, 0, 0)));
  EXPECT_TRUE(leader->appendVertex(OdGePoint3d(4, 3, 0)));
  EXPECT_EQ(leader->numVertices(), 3);
  // The vertices are (0,0), (4,0) and (4,3). Moving the middle one onto either neighbour would
  // make a segment of no length.
  EXPECT_FALSE(leader->setVertexAt(1, OdGePoint3d(4, 3, 2))) << "equals the next vertex";
  EXPECT_FALSE(leader->setVertexAt(1, OdGePoint3d(0, 0, 1))) << "equals the previous vertex";
  EXPECT_TRUE(leader->setVertexAt(1, OdGePoint3d(5, 0, 7)));
  EXPECT_EQ(leader->vertexAt(1), OdGePoint3d(5, 0, 0));
  // Index 3 is the first one past the end.
  for (const int index : {-1, 3, 100}) {
    EXPECT_EQ(errorCodeOf([&] { leader->vertexAt(index); }), eInvalidIndex) << index;
    EXPECT_EQ(errorCodeOf([&] { leader->setVertexAt(index, OdGePoint3d()); }), eInvalidIndex)
        << index;
  }
  leader->removeLastVertex();
  leader->removeLastVertex();
  leader->removeLastVertex();
  // There were three vertices, so this fourth call meets an empty path and does nothing. Reading
  // the first or last vertex of an empty path throws.
  leader->removeLastVertex();
  EXPECT_EQ(errorCodeOf([&] { leader->firstVertex(); }), eInvalidIndex);
  EXPECT_EQ(errorCodeOf([&] { leader->lastVertex(); }), eInvalidIndex);
}

TEST_F(LeaderEntity, DefaultsAndArrowHeadRule) {
  const OdDbObjectId id = addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)});
  const OdDbLeaderPtr leader = OdDbLeader::cast(id.openObjectOrThrow(OdDb::kForWrite));
  EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_byBlockColor, 0xFFFF);
  // 3 is the type of a leader without annotation; detaching one brings it back to this value.
  EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoType, 3);
  EXPECT_EQ(leader->annotationXDirection(), OdGeVector3d::kXAxis);
  EXPECT_TRUE(leader->isHookLineOnXDir());
  EXPECT_FALSE(leader->dimensionStyle().isNull()) << "the current dimension style";
  // First segment 1: DIMSCALE x DIMASZ must be at most 0.5.
  struct Case {
    double dimasz, dimscale;
    bool enabled, expected;
  };
  // The limit itself is allowed: 0.25 x 2 = 0.5 still has an arrowhead, 0.26 x 2 = 0.52 does not.
  // An arrowhead of size 0 counts as none, even when enabled.
  for (const Case& c :
       {Case{0.18, 1.0, true, true}, Case{0.5, 1.0, true, true}, Case{0.25, 2.0, true, true},
        Case{0.26, 2.0, true, false}, Case{0.18, 1.0, false, false}, Case{0.0, 1.0, true, false}}) {
    leader->setDimasz(c.dimasz);
    leader->setDimscale(c.dimscale);
    // The switch is just one of the conditions: hasArrowHead() also weighs the size against the
    // first segment, so an enabled arrowhead can still be absent.
    c.enabled ? leader->enableArrowHead() : leader->disableArrowHead();
    EXPECT_EQ(leader->hasArrowHead(), c.expected) << c.dimasz << " x " << c.dimscale;
  }
}

TEST_F(LeaderEntity, SettersCheckTheirValues) {
  const OdDbObjectId id = addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)});
  const OdDbLeaderPtr leader = OdDbLeader::cast(id.openObjectOrThrow(OdDb::kForWrite));
  // One value outside the range for each variable: negative sizes, a number that is no lineweight,
  // 5 where 4 is the highest DIMTAD, and a text height of 0. The name in the error must match the
  // first member of the pair.
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"Dimasz", [&] { leader->setDimasz(-0.1); }},
      {"Dimlwd", [&] { leader->setDimlwd(OdDb::LineWeight(7)); }},
      {"Dimscale", [&] { leader->setDimscale(-1.0); }},
      {"Dimtad", [&] { leader->setDimtad(5); }},
      {"Dimtxt", [&] { leader->setDimtxt(0.0); }},
  };
  for (const auto& [name, setter] : refused) {
    try {
      setter();
      ADD_FAILURE() << name << " accepted";
    } catch (const OdError_InvalidSysvarValue& error) {
      EXPECT_EQ(narrow(error.name()), name);
    }
  }
  leader->setDimasz(0.3);
  // 211 is the widest lineweight in the list, and 4 below is the highest DIMTAD.
  leader->setDimlwd(OdDb::LineWeight(211));
  leader->setDimtad(4);
  leader->setDimgap(0.2);
  EXPECT_DOUBLE_EQ(leader->dimasz(), 0.3);
  EXPECT_EQ(int(leader->dimlwd()), 211);
  EXPECT_EQ(leader->dimtad(), 4);
  EXPECT_DOUBLE_EQ(leader->dimgap(), 0.2);
  leader->setDimldrblk(OdString(u"_Dot"));
  // The name is stored as a block id, and reading it back as a DXF name drops the leading
  // underscore.
  EXPECT_EQ(narrow(oddbArrowBlockDxfName(leader->dimldrblk())), "Dot");
}

// Follows the link from both sides: the leader's id and type, and the reactor that the text holds
// for the leader.
TEST_F(LeaderEntity, AnnotationLinkFollowsAttachAndRefusesALine) {
  const OdDbObjectId leaderId = addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)});
  const OdDbObjectId textId = addMText(database, OdGePoint3d(6, 5, 0));
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(leaderId.openObjectOrThrow(OdDb::kForWrite));
    leader->attachAnnotation(textId);
    EXPECT_EQ(leader->annotationId(), textId);
    EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoType, 0);
  }
  EXPECT_TRUE(textId.openObjectOrThrow()->hasPersistentReactor(leaderId));

  // A line is no annotation: the text is detached first, then 5.
  const OdDbLinePtr line = OdDbLine::createObject();
  const OdDbObjectId lineId = append(database, line.get());
  const OdDbLeaderPtr leader = OdDbLeader::cast(leaderId.openObjectOrThrow(OdDb::kForWrite));
  // The call throws after the old text has been let go, so a failed attach leaves the leader
  // without annotation and not with its former one.
  EXPECT_EQ(errorCodeOf([&] { leader->attachAnnotation(lineId); }), eInvalidInput);
  EXPECT_TRUE(leader->annotationId().isNull());
  EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoType, 3);
  // The text's reactor is already gone here, although the leader is still open for write.
  EXPECT_FALSE(textId.openObjectOrThrow()->hasPersistentReactor(leaderId));
  EXPECT_EQ(leader->updateFromAnnotation(), eNotApplicable);
}

// Works on a bare implementation object without a database, since the flag depends just on the
// type, the spline switch and the last two vertices.
TEST_F(LeaderEntity, HookLineFlagFollowsTheLastSegmentAngle) {
  struct Case {
    OdGePoint3d secondToLast;
    OdUInt8 annoType;
    bool splined, expected;
  };
  // The last vertex is the origin, the x direction +x.
  const double degree = std::acos(-1.0) / 180.0;
  const double angle16 = 16.0 * degree, angle14 = 14.0 * degree;
  // The limit lies between 14 and 16 degrees from the x axis, measured against either end of it:
  // 166 degrees counts as 14. Types 0 and 1 can have a hook line; type 2 and a spline leader get
  // none, even at 45 degrees.
  for (const Case& c :
       {Case{OdGePoint3d(-1, -1, 0), 0, false, true},
        Case{OdGePoint3d(std::cos(angle16), std::sin(angle16), 0), 1, false, true},
        Case{OdGePoint3d(std::cos(angle14), std::sin(angle14), 0), 0, false, false},
        Case{OdGePoint3d(-std::cos(angle14), std::sin(angle14), 0), 0, false, false},
        Case{OdGePoint3d(-1, -1, 0), 2, false, false},
        Case{OdGePoint3d(-1, -1, 0), 0, true, false}}) {
    OdDbLeaderImpl impl;
    impl.m_annoType = c.annoType;
    impl.m_bSplined = c.splined;
    impl.m_defaultData.m_vertices.append(c.secondToLast);
    impl.m_defaultData.m_vertices.append(OdGePoint3d::kOrigin);
    impl.updateHookLineFlag(impl.m_defaultData);
    EXPECT_EQ(impl.m_bHasHookLine, c.expected) << c.secondToLast.x << "," << c.secondToLast.y;
  }
}

// --- The path follows its annotation ---

namespace {

using LeaderUpdate = LeaderEntity;

// A leader from (0,0) to (5,5) with DIMGAP 0.09, DIMSCALE 1 and the given DIMTAD, on an MText
// at the location with the attachment.
struct TextLeader {
  OdDbObjectId leaderId, textId;
};

// Creates leader and text separately, gives each its settings, and links them last, so the link is
// made with the final attachment and gap in place. Both are closed when the ids come back.
TextLeader addTextLeader(OdDbDatabase* database, const OdGePoint3d& location,
                         OdDbMText::AttachmentPoint attachment, OdInt16 dimtad) {
  TextLeader ids;
  ids.leaderId = addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)});
  ids.textId = addMText(database, location);
  OdDbMText::cast(ids.textId.openObjectOrThrow(OdDb::kForWrite))->setAttachment(attachment);
  const OdDbLeaderPtr leader = OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite));
  leader->setDimgap(0.09);
  leader->setDimscale(1.0);
  leader->setDimtad(dimtad);
  leader->attachAnnotation(ids.textId);
  return ids;
}

} // namespace

// The text is put to the right or to the left of the leader's end at (5, 5). A text on the right
// needs a left attachment and one on the left a right attachment, so that the leader meets its
// near side.
TEST_F(LeaderUpdate, MTextAttachmentSideAndEndPoint) {
  struct Case {
    const char* name;
    double x;
    OdDbMText::AttachmentPoint before, after;
    bool hookOnXDir;
    OdInt16 dimtad;
  };
  // An attachment already on the near side keeps its row, so top left stays top left. Any other is
  // changed to the middle row of the near side.
  const Case cases[] = {
      {"centred, right of the vertex", 10, OdDbMText::kTopCenter, OdDbMText::kMiddleLeft, false, 0},
      {"centred, left of the vertex", -10, OdDbMText::kTopCenter, OdDbMText::kMiddleRight, true, 0},
      {"left column, right", 10, OdDbMText::kTopLeft, OdDbMText::kTopLeft, false, 0},
      {"left column, left", -10, OdDbMText::kTopLeft, OdDbMText::kMiddleRight, true, 0},
      {"right column, right", 10, OdDbMText::kBottomRight, OdDbMText::kMiddleLeft, false, 0},
      {"right column, left", -10, OdDbMText::kBottomRight, OdDbMText::kBottomRight, true, 0},
      {"text above, top row", 10, OdDbMText::kTopLeft, OdDbMText::kTopLeft, false, 1},
      {"text above, middle row", 10, OdDbMText::kMiddleLeft, OdDbMText::kMiddleLeft, false, 1},
      {"text above, bottom row", 10, OdDbMText::kBottomLeft, OdDbMText::kBottomLeft, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLeader ids = addTextLeader(database, OdGePoint3d(c.x, 5, 0), c.before, c.dimtad);
    const OdDbLeaderPtr leader = OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite));
    // The text is opened within this statement and closed again, so the update below is free to
    // open it and change its attachment.
    const OdGePoint3d placed = OdDbMText::cast(ids.textId.openObjectOrThrow())->location();
    ASSERT_EQ(leader->updateFromAnnotation(), eOk);
    const OdDbMTextPtr text = OdDbMText::cast(ids.textId.openObjectOrThrow());
    EXPECT_EQ(text->attachment(), c.after);
    EXPECT_EQ(leader->isHookLineOnXDir(), c.hookOnXDir);
    EXPECT_EQ(leader->annotationXDirection(), OdGeVector3d::kXAxis);
    // When the attachment is kept, the text itself must not move; the leader's end is what adapts.
    if (c.after == c.before) {
      EXPECT_TRUE(text->location().isEqualTo(placed)) << "the text stays";
    }
    const OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
    EXPECT_DOUBLE_EQ(impl->m_annoHeight, text->actualHeight());
    EXPECT_DOUBLE_EQ(impl->m_annoWidth, text->actualWidth());
    // The end is the gap short of the text; with DIMTAD it drops to under the text's first line.
    OdGePoint3d expected = text->location() + OdGeVector3d(c.hookOnXDir ? 0.09 : -0.09, 0, 0);
    if (c.dimtad != 0) {
      const double height = impl->m_annoHeight;
      const double drop = c.before == OdDbMText::kTopLeft      ? height
                          : c.before == OdDbMText::kMiddleLeft ? height / 2.0
                                                               : 0.0;
      expected -= OdGeVector3d(0, drop + 0.09, 0);
    }
    EXPECT_TRUE(leader->lastVertex().isEqualTo(expected))
        << leader->lastVertex().x << "," << leader->lastVertex().y;
    // The update moves the last vertex; it adds none and leaves the start where it was.
    EXPECT_EQ(leader->numVertices(), 2);
    EXPECT_TRUE(leader->firstVertex().isEqualTo(OdGePoint3d::kOrigin));
  }
}

// A load leaves the annotation's size as the file gave it; the first use measures the MText, as
// the load did before: a save writes the measured size, and so does a leader whose text is erased
// (it is measured before the link goes) or that an audit repairs.
TEST_F(LeaderUpdate, ALoadedLeaderMeasuresItsTextOnFirstUse) {
  // Picks the height (40) and the width (41) out of the DXF groups. A missing group leaves -1,
  // which no measured text can equal.
  const auto writtenSize = [](const OdDbLeader* leader) {
    std::pair<double, double> size{-1.0, -1.0};
    const OdTestDxfFilerPtr filer = written(leader, /*includeDefaults=*/true);
    for (const OdTestFilerValue& value : filer->items()) {
      if (value.groupCode == 40)
        size.first = value.reals[0];
      else if (value.groupCode == 41)
        size.second = value.reals[0];
    }
    return size;
  };
  // Three ways to reach the first use after a load, each on a new leader and text because the
  // second and third break the link.
  for (const char* use : {"save", "erased text", "audit"}) {
    SCOPED_TRACE(use);
    const TextLeader ids =
        addTextLeader(database, OdGePoint3d(10, 5, 0), OdDbMText::kTopLeft, /*dimtad=*/0);
    const OdDbLeaderPtr leader = OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite));
    OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
    // These sizes stand for what a file gave. No text here measures 99 by 98, so an unmeasured
    // value would show in the output.
    impl->m_annoHeight = 99.0;
    impl->m_annoWidth = 98.0;
    impl->composeForLoad(leader.get(), OdDb::kDwg, OdDb::kAC1015, nullptr);
    EXPECT_DOUBLE_EQ(impl->m_annoHeight, 99.0) << "not measured by the load";
    double height = 0.0;
    double width = 0.0;
    {
      const OdDbMTextPtr text = OdDbMText::cast(ids.textId.openObjectOrThrow());
      height = text->actualHeight();
      width = text->actualWidth();
    }
    ASSERT_GT(height, 0.0);
    if (std::string(use) == "erased text") {
      // Erasing the text makes the leader drop its link. The size has to be measured before that,
      // while the text can still be asked.
      ASSERT_EQ(ids.textId.openObjectOrThrow(OdDb::kForWrite)->erase(true), eOk);
      EXPECT_TRUE(leader->annotationId().isNull());
    } else if (std::string(use) == "audit") {
      // A link the audit finds disabled and lets go.
      impl->m_annoType = 3;
      OdTestAuditInfo audit;
      audit.setFixMode(true);
      leader->audit(&audit);
      EXPECT_TRUE(leader->annotationId().isNull());
    }
    // The values are compared exactly: both sides come from the same measurement of the same text.
    EXPECT_EQ(writtenSize(leader.get()), std::make_pair(height, width));
  }
}

TEST_F(LeaderUpdate, MovedTextsAndBlockReferencesCarryTheLeaderEnd) {
  // An MText moved by its own setter: its close reaches the leader through the watcher.
  const TextLeader ids = addTextLeader(database, OdGePoint3d(10, 5, 0), OdDbMText::kTopLeft, 0);
  // Brings the end to its place beside the text first, so the move below shows as a plain shift by
  // (3, 2).
  OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite))->updateFromAnnotation();
  // Opens and closes the leader within the call. The leader must be closed when the text closes,
  // or the watcher could not open it for write.
  const auto lastOf = [](const OdDbObjectId& id) {
    return OdDbLeader::cast(id.openObjectOrThrow())->lastVertex();
  };
  const OdGePoint3d before = lastOf(ids.leaderId);
  {
    // The text closes at the end of this block, and that close is what moves the leader.
    const OdDbMTextPtr text = OdDbMText::cast(ids.textId.openObjectOrThrow(OdDb::kForWrite));
    text->setLocation(text->location() + OdGeVector3d(3, 2, 0));
  }
  EXPECT_TRUE(lastOf(ids.leaderId).isEqualTo(before + OdGeVector3d(3, 2, 0)));
  // A block reference: the end keeps its offset from the insertion point.
  const OdDbObjectId blockLeader =
      addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(6, 4, 0)});
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"LeaderTarget");
  const OdDbObjectId blockId =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
          ->add(block);
  OdDbObjectId referenceId;
  {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(blockId);
    reference->setPosition(OdGePoint3d(7, 3, 0));
    referenceId = append(database, reference.get());
  }
  // The leader is closed again at the end of this statement, ahead of the move that follows.
  OdDbLeader::cast(blockLeader.openObjectOrThrow(OdDb::kForWrite))->attachAnnotation(referenceId);
  OdDbBlockReference::cast(referenceId.openObjectOrThrow(OdDb::kForWrite))
      ->setPosition(OdGePoint3d(9, 0, 0));
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(blockLeader.openObjectOrThrow());
    EXPECT_EQ(leader->numVertices(), 3);
    // The end was at (6, 4) with the reference at (7, 3), an offset of (-1, 1). With the reference
    // at (9, 0) the end is (8, 1).
    EXPECT_TRUE(leader->lastVertex().isEqualTo(OdGePoint3d(8, 1, 0)))
        << leader->lastVertex().x << "," << leader->lastVertex().y;
    // A block reference has no measured text size, so the height stays 0.
    EXPECT_DOUBLE_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoHeight, 0.0);
  }
}

// Four situations in which the path must stay as it is: a text off the plane, a leader with one
// vertex, a frame without rows, and an erased text.
TEST_F(LeaderUpdate, RefusedUpdatesChangeNothing) {
  // A text off the leader's plane: 4, through the watcher and the update.
  const TextLeader offPlane =
      addTextLeader(database, OdGePoint3d(10, 5, 0), OdDbMText::kTopLeft, 0);
  // Read after the attach, so it is the end that the refused update has to keep.
  const OdGePoint3d attached =
      OdDbLeader::cast(offPlane.leaderId.openObjectOrThrow())->lastVertex();
  // The new position has z = 1 while the leader lies in z = 0. Closing the text runs the watcher,
  // which must leave the end alone just as the direct call below does.
  OdDbMText::cast(offPlane.textId.openObjectOrThrow(OdDb::kForWrite))
      ->setLocation(OdGePoint3d(12, 5, 1));
  {
    const OdDbLeaderPtr leader =
        OdDbLeader::cast(offPlane.leaderId.openObjectOrThrow(OdDb::kForWrite));
    EXPECT_EQ(leader->updateFromAnnotation(), eNotApplicable);
    EXPECT_TRUE(leader->lastVertex().isEqualTo(attached));
  }
  // One vertex: 147.
  const OdDbObjectId shortLeader = addLeader(database, {OdGePoint3d(1, 1, 0)});
  const OdDbObjectId textId = addMText(database, OdGePoint3d(10, 5, 0));
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(shortLeader.openObjectOrThrow(OdDb::kForWrite));
    leader->attachAnnotation(textId);
    // A single vertex has no last segment to direct at the text, so the link can be made but the
    // path cannot follow.
    EXPECT_EQ(leader->updateFromAnnotation(), eDegenerateGeometry);
    EXPECT_EQ(leader->numVertices(), 1);
    EXPECT_TRUE(leader->lastVertex().isEqualTo(OdGePoint3d(1, 1, 0)));
  }
  // A frame whose text lays out to no row has no box to end at: 4.
  const OdDbObjectId frameLeader =
      addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 0)});
  OdDbObjectId emptyFrame;
  {
    // No text is set, and an empty frame text gives no bounding points.
    const OdDbFcfPtr frame = OdDbFcf::createObject();
    frame->setDatabaseDefaults(database);
    frame->setLocation(OdGePoint3d(4, 2, 0));
    emptyFrame = append(database, frame.get());
  }
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(frameLeader.openObjectOrThrow(OdDb::kForWrite));
    leader->attachAnnotation(emptyFrame);
    const OdGePoint3d end = leader->lastVertex();
    EXPECT_EQ(leader->updateFromAnnotation(), eNotApplicable);
    EXPECT_TRUE(leader->lastVertex().isEqualTo(end));
  }
  // An erased annotation is not followed; a leader open for read cannot update.
  const TextLeader erased = addTextLeader(database, OdGePoint3d(10, 5, 0), OdDbMText::kTopLeft, 0);
  const OdGePoint3d before = OdDbLeader::cast(erased.leaderId.openObjectOrThrow())->lastVertex();
  {
    // The move and the erase happen in one opening, so the watcher sees the text as erased when it
    // closes.
    const OdDbMTextPtr text = OdDbMText::cast(erased.textId.openObjectOrThrow(OdDb::kForWrite));
    text->setLocation(OdGePoint3d(14, 5, 0));
    ASSERT_EQ(text->erase(), eOk);
  }
  const OdDbLeaderPtr leader = OdDbLeader::cast(erased.leaderId.openObjectOrThrow());
  EXPECT_TRUE(leader->lastVertex().isEqualTo(before));
  // A leader open for read throws, unlike the cases above, which return a code.
  EXPECT_EQ(errorCodeOf([&] { leader->updateFromAnnotation(); }), eNotOpenedForWrite);
}

// Sets type and id directly, because attachAnnotation() would not leave such pairs behind. Each
// fault is audited twice: reported alone, and then with fix mode on.
TEST_F(LeaderEntity, AuditRepairsTheAnnotationLinkAndArrowBlock) {
  const OdDbObjectId leaderId = addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)});
  const OdDbObjectId lineId = append(database, OdDbLine::createObject().get());
  const OdDbObjectId textId = addMText(database, OdGePoint3d(6, 5, 0));
  const OdDbObjectId erasedId = addMText(database, OdGePoint3d(9, 5, 0));
  ASSERT_EQ(erasedId.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  enum class Id { kNone, kLine, kText, kErased };
  struct Case {
    const char* name;
    OdUInt8 annoType;
    Id id;
    const char* what; // the report, empty for none
    const char* validation;
    const char* action;
  } const cases[] = {
      {"sound text link", 0, Id::kText, "", "", ""},
      {"sound, no annotation", 3, Id::kNone, "", "", ""},
      {"enabled without id", 0, Id::kNone, "Annotation enabled but Id is Null", "Disparity",
       "Disable annotation"},
      {"disabled with id", 3, Id::kLine, "Annotation disabled but Id is Not Null", "Disparity",
       "Set to Null"},
      {"erased annotation", 0, Id::kErased, "Annotation Id", "Invalid", "Set to Null"},
  };
  for (const Case& c : cases) {
    for (const bool fix : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (fix ? ", fixed" : ", reported"));
      // The leader is reopened in each round and gets its type and id written again, since a
      // fixing round has changed them.
      const OdDbLeaderPtr leader = OdDbLeader::cast(leaderId.openObjectOrThrow(OdDb::kForWrite));
      OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
      const OdDbObjectId id = c.id == Id::kLine     ? lineId
                              : c.id == Id::kText   ? textId
                              : c.id == Id::kErased ? erasedId
                                                    : OdDbObjectId();
      impl->m_annoType = c.annoType;
      impl->m_annotationId = id;
      OdTestAuditInfo audit;
      audit.setFixMode(fix);
      leader->audit(&audit);
      // An empty text in the table marks a sound case; it must give no error in either mode and
      // keep its id.
      const bool faulty = *c.what != 0;
      ASSERT_EQ(audit.m_errors.size(), faulty ? 1u : 0u);
      EXPECT_EQ(audit.errorsFound(), faulty ? 1 : 0);
      EXPECT_EQ(audit.errorsFixed(), faulty && fix ? 1 : 0);
      if (!faulty) {
        EXPECT_EQ(impl->m_annotationId, id);
        continue;
      }
      // Searching backwards from position 0 tests that the value starts with the expected words,
      // so what follows them does not matter.
      EXPECT_EQ(narrow(audit.m_errors[0].value).rfind(c.what, 0), 0u)
          << narrow(audit.m_errors[0].value);
      EXPECT_EQ(narrow(audit.m_errors[0].validation), c.validation);
      EXPECT_EQ(narrow(audit.m_errors[0].defaultValue), c.action);
      // Reported only, the link stays as it was; fixed, no annotation is left.
      EXPECT_EQ(impl->m_annoType, fix ? 3 : c.annoType);
      EXPECT_EQ(impl->m_annotationId, fix ? OdDbObjectId() : id);
    }
  }
  // An arrow block that is no block is reported, and dropped when fixing.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    const OdDbLeaderPtr leader = OdDbLeader::cast(leaderId.openObjectOrThrow(OdDb::kForWrite));
    // Clears the annotation link left by the rounds above, so the arrow block is the one error in
    // the report.
    OdDbLeaderImpl::getImpl(leader.get())->m_annoType = 3;
    OdDbLeaderImpl::getImpl(leader.get())->m_annotationId = OdDbObjectId();
    // The setter takes the id of a line without complaint; the check that it names a block is the
    // audit's.
    leader->setDimldrblk(lineId);
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    leader->audit(&audit);
    ASSERT_EQ(audit.m_errors.size(), 1u);
    EXPECT_EQ(narrow(audit.m_errors[0].value), "Arrow head block");
    EXPECT_EQ(narrow(audit.m_errors[0].validation), "Invalid");
    EXPECT_EQ(narrow(audit.m_errors[0].defaultValue), "Set to Null");
    EXPECT_EQ(leader->dimldrblk().isNull(), fix);
  }
}

// A leader without vertices can be written but not read back: the reader refuses a path that is
// too short, and the caller learns it from the code.
TEST_F(LeaderEntity, NewLeaderDxfIsMinimalAndReadsBackDegenerate) {
  const OdDbLeaderPtr leader = OdDbLeader::createObject();
  // The leader needs a database here, since written() creates its filer on it.
  database->addObject(leader.get());
  const OdTestDxfFilerPtr filer = written(leader.get());
  std::vector<int> own;
  bool inLeader = false;
  // Collects the codes that belong to the AcDbLeader section: the marker switches collecting on,
  // and a different marker would switch it off again. What is left is the marker, the style name
  // and the vertex count.
  for (const OdTestFilerValue& value : filer->items()) {
    if (value.groupCode == 100)
      inLeader = narrow(value.text) == "AcDbLeader";
    if (inLeader)
      own.push_back(value.groupCode);
  }
  EXPECT_EQ(own, (std::vector<int>{100, 3, 76}));
  filer->rewind();
  const OdDbLeaderPtr back = OdDbLeader::createObject();
  database->addObject(back.get());
  EXPECT_EQ(back->readDxfFields(filer.get()), eDegenerateGeometry);
}

// --- Drawing, explode, transformation and the curve queries ---

namespace {

using LeaderDrawing = LeaderEntity;

// Gives one word per primitive, in drawing order, with its selection marker: polyline(2)@4 is a
// polyline of two points with marker 4. The two lists run in parallel, and the string ends with a
// space.
std::string describeDrawn(const OdTestGiRecorder& recorder) {
  std::string text;
  for (std::size_t i = 0; i < recorder.primitives().size(); ++i)
    text += recorder.primitives()[i] + "@" + std::to_string(recorder.primitiveMarkers()[i]) + " ";
  return text;
}

// A leader with DIMASZ 0.18, DIMSCALE 1, DIMTAD 0 and DIMGAP 0.09 of its own.
OdDbLeaderPtr leaderForDrawing(OdDbDatabase* database, const std::vector<OdGePoint3d>& points) {
  const OdDbLeaderPtr leader =
      OdDbLeader::cast(addLeader(database, points).openObjectOrThrow(OdDb::kForWrite));
  leader->setDimasz(0.18);
  leader->setDimscale(1.0);
  leader->setDimtad(0);
  leader->setDimgap(0.09);
  return leader;
}

} // namespace

// Marker 3 belongs to the arrowhead, and the segments are numbered from 4. The line starts behind
// the arrowhead by its size, unless there is no arrowhead or the block is one that the line runs
// through.
TEST_F(LeaderDrawing, ArrowheadSegmentsAndTheirMarkers) {
  const OdGePoint3d origin = OdGePoint3d::kOrigin;
  struct Case {
    const char* name;
    std::vector<OdGePoint3d> points;
    const OdChar* arrow; // DIMLDRBLK by name, null for none
    std::string expected;
    OdGePoint3d lineStart;
  };
  const Case cases[] = {
      {"default arrow",
       {origin, OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)},
       nullptr,
       "polygon(3)@3 polyline(2)@4 polyline(2)@5 ",
       OdGePoint3d(0.18, 0, 0)},
      {"first segment below two arrows",
       {origin, OdGePoint3d(0.3, 0, 0), OdGePoint3d(0.3, 5, 0)},
       nullptr,
       "polyline(2)@4 polyline(2)@5 ",
       origin},
      {"oblique in any case keeps the line",
       {origin, OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)},
       u"oBLIQUE",
       "draw@3 polyline(2)@4 polyline(2)@5 ",
       origin},
      {"dot pulls the line back",
       {origin, OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)},
       u"_Dot",
       "draw@3 polyline(2)@4 polyline(2)@5 ",
       OdGePoint3d(0.18, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbLeaderPtr leader = leaderForDrawing(database, c.points);
    if (c.arrow)
      leader->setDimldrblk(OdString(c.arrow));
    OdTestGiRecorder recorder(database.get());
    recorder.draw(leader.get());
    EXPECT_TRUE(recorder.m_drawAnswer);
    const std::string drawn = describeDrawn(recorder);
    // What the block draws lies between the two, so just the start and the end of the record are
    // compared. "draw@3 " is 7 characters long, hence the 7 below.
    if (c.arrow) {
      // The arrow block is drawn first (with its contents), then the two segments.
      EXPECT_EQ(drawn.rfind("draw@3 ", 0), 0u) << drawn;
      // The inner minimum keeps the start position from going below zero when the record is
      // shorter than expected.
      EXPECT_EQ(drawn.substr(drawn.size() - std::min(drawn.size(), c.expected.size() - 7)),
                c.expected.substr(7))
          << drawn;
    } else {
      EXPECT_EQ(drawn, c.expected);
    }
    ASSERT_GE(recorder.polylines().size(), 2u);
    EXPECT_TRUE(
        recorder.polylines()[recorder.polylines().size() - 2].front().isEqualTo(c.lineStart));
    if (c.expected.rfind("polygon", 0) == 0) {
      // The tip at the first vertex, the back corners 0.18 behind it along +x.
      EXPECT_TRUE(recorder.polygons()[0][1].isEqualTo(origin));
      // The half width 0.03 is a sixth of the arrow size 0.18.
      EXPECT_TRUE(recorder.polygons()[0][0].isEqualTo(OdGePoint3d(0.18, -0.03, 0)));
      EXPECT_TRUE(recorder.polygons()[0][2].isEqualTo(OdGePoint3d(0.18, 0.03, 0)));
    }
  }
}

// An arrow block that does not open draws the default arrow instead of raising the open error.
TEST_F(LeaderDrawing, ArrowBlockThatDoesNotOpenDrawsTheDefaultArrow) {
  const OdDbLeaderPtr leader = leaderForDrawing(
      database, {OdGePoint3d::kOrigin, OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0)});
  leader->setDimldrblk(OdString(u"_Dot"));
  // The leader keeps the id of the erased block, so drawing meets an id that does not open.
  ASSERT_EQ(leader->dimldrblk().openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  OdTestGiRecorder recorder(database.get());
  EXPECT_NO_THROW(recorder.draw(leader.get()));
  // The same record as for a leader without an arrow block, with the path starting after the
  // arrowhead.
  EXPECT_EQ(describeDrawn(recorder), "polygon(3)@3 polyline(2)@4 polyline(2)@5 ");
}

TEST_F(LeaderDrawing, RunOnPastTheLastVertexAndTextFrame) {
  // An MText annotation of width 4 with DIMTAD 1 and the hook not on x: the path runs on by
  // |DIMGAP| + 4 past the last vertex; with a negative DIMGAP it does not, and a frame is drawn.
  for (const double gap : {0.09, -0.09}) {
    SCOPED_TRACE(gap);
    const OdDbLeaderPtr leader =
        leaderForDrawing(database, {OdGePoint3d::kOrigin, OdGePoint3d(10, 0, 0)});
    leader->setDimtad(1);
    leader->setDimgap(gap);
    OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
    // The link is written into the fields without attaching, so the width of 4 below stays as set
    // and is not taken from the text.
    impl->m_annotationId = addMText(database, OdGePoint3d(10.5, 0.5, 0));
    impl->m_annoType = 0;
    impl->m_annoWidth = 4.0;
    impl->m_bHasHookLine = false;
    impl->m_defaultData.m_bHookLineOnXDir = false;
    OdTestGiRecorder recorder(database.get());
    recorder.draw(leader.get());
    const std::vector<OdGePoint3d>& runOn = recorder.polylines()[1];
    EXPECT_TRUE(runOn.front().isEqualTo(OdGePoint3d(10, 0, 0)));
    // With a gap of 0.09 the end is 10 + 0.09 + 4 = 14.09. With a negative gap the second polyline
    // ends at the last vertex, and the text frame comes as a third.
    EXPECT_TRUE(runOn.back().isEqualTo(OdGePoint3d(gap > 0 ? 14.09 : 10.0, 0, 0)));
    EXPECT_EQ(recorder.polylines().size(), gap > 0 ? 2u : 3u);
    if (gap < 0) {
      const std::vector<OdGePoint3d>& frame = recorder.polylines().back();
      // Four corners, with the first one repeated to close the frame.
      ASSERT_EQ(frame.size(), 5u);
      EXPECT_TRUE(frame.front().isEqualTo(frame.back()));
    }
  }
}

TEST_F(LeaderDrawing, SplineLeadersDrawAndExplodeToSplines) {
  const OdDbLeaderPtr leader = leaderForDrawing(
      database, {OdGePoint3d::kOrigin, OdGePoint3d(3, 4, 0), OdGePoint3d(8, 4, 0)});
  leader->setToSplineLeader();
  // With SPLFRAME on, the control polygon is drawn after the curve, but it must not turn up among
  // the exploded pieces.
  database->setSPLFRAME(1);
  OdTestGiRecorder recorder(database.get());
  recorder.draw(leader.get());
  // The first 28 characters cover the arrowhead, the curve and the beginning of a polyline, whose
  // number of points is left open.
  EXPECT_EQ(describeDrawn(recorder).substr(0, 28), "polygon(3)@3 nurbs@4 polylin");
  ASSERT_EQ(recorder.nurbsCurves().size(), 1u);
  EXPECT_TRUE(recorder.nurbsCurves()[0].endPoint().isEqualTo(OdGePoint3d(8, 4, 0)));
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(leader->explode(pieces), eOk);
  int splines = 0, polylines = 0;
  for (const OdRxObjectPtr& piece : pieces) {
    // The cast gives null for another class, so each line adds 1 for a match and 0 otherwise.
    splines += !OdDbSpline::cast(piece.get()).isNull();
    polylines += !OdDbPolyline::cast(piece.get()).isNull();
  }
  EXPECT_EQ(splines, 1);
  EXPECT_EQ(polylines, 0) << "no control polygon in the explode";
}

// On a straight leader a parameter counts segments, with the part covered as its fraction. The
// segment from (0, 0) to (3, 4) is 5 long and runs from 0 to 1, so 0.5 is its middle, (1.5, 2).
TEST_F(LeaderDrawing, CurveQueriesTransformsAndSubentities) {
  const OdDbLeaderPtr leader =
      leaderForDrawing(database, {OdGePoint3d::kOrigin, OdGePoint3d(3, 4, 0)});
  double param = 0.0;
  OdGePoint3d point;
  ASSERT_EQ(leader->getEndParam(param), eOk);
  EXPECT_DOUBLE_EQ(param, 1.0);
  ASSERT_EQ(leader->getPointAtParam(0.5, point), eOk);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(1.5, 2, 0)));
  ASSERT_EQ(leader->getPointAtParam(1.0, point), eOk);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(3, 4, 0)));
  // Past the end the point query refuses the parameter.
  EXPECT_EQ(leader->getPointAtParam(1.5, point), eInvalidInput);
  ASSERT_EQ(leader->getParamAtPoint(OdGePoint3d(1.5, 2, 0), param), eOk);
  EXPECT_NEAR(param, 0.5, 1e-12);
  // Adds a segment of length 6, for a total of 11 and an end parameter of 2.
  leader->appendVertex(OdGePoint3d(3, 10, 0));
  double distance = 0.0;
  // Here a parameter past the end is accepted and gives the full length, unlike in the point query
  // above.
  ASSERT_EQ(leader->getDistAtParam(7.0, distance), eOk);
  EXPECT_DOUBLE_EQ(distance, 11.0);
  // Distance 8 is 5 for the first segment and 3 of the 6 in the second, so the parameter is 1.5. A
  // distance beyond 11 is refused and not cut back.
  ASSERT_EQ(leader->getParamAtDist(8.0, param), eOk);
  EXPECT_DOUBLE_EQ(param, 1.5);
  EXPECT_EQ(leader->getParamAtDist(11.5, param), eInvalidInput);
  OdGeVector3d derivative;
  EXPECT_EQ(leader->getSecondDeriv(0.5, derivative), eNotApplicable);
  // Back to two vertices, 5 apart; as a spline the leader's end parameter is that length and no
  // longer a segment count.
  leader->removeLastVertex();
  leader->setToSplineLeader();
  ASSERT_EQ(leader->getEndParam(param), eOk);
  EXPECT_DOUBLE_EQ(param, 5.0);
  leader->setToStraightLeader();

  // Subentities of type 5 by marker.
  OdDbSubentityPathArray paths;
  EXPECT_EQ(
      leader->subentityQuery17(OdDb::kEdgeSubentType, 4, OdGePoint3d(), OdGeMatrix3d(), paths),
      eWrongSubentityType);
  EXPECT_EQ(leader->subentityQuery17(OdDb::SubentType(5), 0, OdGePoint3d(), OdGeMatrix3d(), paths),
            eInvalidInput);
  // Marker 4 is the first segment, as in the drawing tests, and it comes back as the index of the
  // path.
  ASSERT_EQ(leader->subentityQuery17(OdDb::SubentType(5), 4, OdGePoint3d(), OdGeMatrix3d(), paths),
            eOk);
  ASSERT_EQ(paths.length(), 1u);
  EXPECT_EQ(paths[0].index(), 4);
  // Without an arrowhead, marker 3 names nothing, so asking for its markers is refused.
  leader->disableArrowHead();
  OdGsMarkerArray markers;
  EXPECT_EQ(leader->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::SubentType(5), 3), markers),
            eInvalidInput);

  // A uniform scale of 2 doubles the annotation sizes and keeps a unit x direction; copies
  // refuse a non-uniform matrix.
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
  // The sizes are set by hand, because this leader has no annotation that could be measured.
  impl->m_annoWidth = 4.0;
  impl->m_annoHeight = 1.0;
  ASSERT_EQ(leader->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_DOUBLE_EQ(impl->m_annoWidth, 8.0);
  EXPECT_DOUBLE_EQ(impl->m_annoHeight, 2.0);
  EXPECT_TRUE(leader->annotationXDirection().isEqualTo(OdGeVector3d::kXAxis));
  EXPECT_TRUE(leader->lastVertex().isEqualTo(OdGePoint3d(6, 8, 0)));
  OdDbEntityPtr copy;
  OdGeMatrix3d stretch;
  stretch.setToScaling(OdGeScale3d(1.0, 2.0, 1.0));
  // The leader was scaled in place, but a non-uniform matrix gives no copy, and the code says that
  // it has to be exploded first.
  EXPECT_EQ(leader->getTransformedCopy(stretch, copy), eExplodeBeforeTransform);
  ASSERT_EQ(leader->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)), copy),
            eOk);
  // The last vertex is (6, 8) after the scaling, and the copy's is one further along x.
  EXPECT_TRUE(OdDbLeader::cast(copy.get())->lastVertex().isEqualTo(OdGePoint3d(7, 8, 0)));
}
