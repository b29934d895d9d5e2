// Leaders of corpus drawings: the stored leader on its frame (its link, its hook point, the frame
// carrying its end, its drawing), the annotative leader, and corpus leaders through loads and
// saves. The leader's own behaviour is tested beside it (database/entities/leaders/tests).

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbMText.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dxf_test;

// Goes through the whole block table, so leaders in paper space and in plain block definitions are
// found as well as those in model space. Entities that are not leaders are passed over. The order
// is that of the blocks and then of the entities in them, so leaders[0] means the same leader on
// every call for an unchanged drawing.
std::vector<OdDbLeaderPtr> leadersOf(OdDbDatabase* database) {
  std::vector<OdDbLeaderPtr> found;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbLeaderPtr leader = OdDbLeader::cast(entities->objectId().openObjectOrNull());
      if (!leader.isNull())
        found.push_back(leader);
    }
  }
  return found;
}

// An entity whose class could not be built on load stays as a proxy that remembers its original
// class. leadersOf would miss such an entity, so a zero here shows that no leader was left as a
// proxy. Model space alone is searched, unlike in leadersOf.
int proxiesNamed(OdDbDatabase* database, const OdRxClass* original) {
  int count = 0;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr object = it->objectId().openObjectOrNull();
    if (!object.isNull() && OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass() == original)
      ++count;
  }
  return count;
}

// Round trip through memory: the drawing is written to a stream and read back as a second
// database. Entities are then found in the copy by their handles, since object ids belong to one
// database. Nothing is caught here, so an error thrown by the save or the read reaches the caller.
OdDbDatabasePtr saved(DxfEngineScope& scope, OdDbDatabase* database, OdDb::SaveType type,
                      OdDb::DwgVersion version) {
  const OdStreamBufPtr written = memoryStream(std::string());
  database->writeDrawing(written, type, version);
  // Writing leaves the stream at its end, so without the rewind the read would start after the
  // data.
  written->rewind();
  return scope.host().readDrawingStream(written.get());
}

// The result is null when the handle belongs to something other than a leader, which is why
// callers assert on it before they use it.
OdDbLeaderPtr leaderByHandle(OdDbDatabase* database, OdUInt64 handle,
                             OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbLeader::cast(database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull(mode));
}

// Throws when model space cannot be opened for write, so a test stops here and does not go on with
// an entity that is in no block.
OdDbObjectId append(OdDbDatabase* database, OdDbEntity* entity) {
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  return model->appendEntity(entity);
}

// Hands back the id and not the pointer: the local pointer is gone on return, and the caller opens
// the leader again in the mode it needs. The points become the vertices in the order given, so the
// last one is the end that follows the annotation.
OdDbObjectId addLeader(OdDbDatabase* database, const std::vector<OdGePoint3d>& points) {
  const OdDbLeaderPtr leader = OdDbLeader::createObject();
  leader->setDatabaseDefaults(database);
  for (const OdGePoint3d& point : points)
    leader->appendVertex(point);
  return append(database, leader.get());
}

OdDbObjectId addMText(OdDbDatabase* database, const OdGePoint3d& location) {
  const OdDbMTextPtr text = OdDbMText::createObject();
  text->setDatabaseDefaults(database);
  text->setLocation(location);
  // The text needs some contents, because an MText without text draws nothing and would give the
  // leader no sides to meet.
  text->setContents(OdString(u"Note"));
  return append(database, text.get());
}

// The leader's groups as a DXF file filer writes them.
OdTestDxfFilerPtr written(const OdDbLeader* leader, bool includeDefaults = false) {
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, leader->database());
  // Has to come before writeDxfFields, as the filer takes in the groups during that call.
  filer->setIncludesDefaultValues(includeDefaults);
  leader->writeDxfFields(filer.get());
  return filer;
}

// Keeps the order in which the groups were written. For a repeated code such as 10, the element at
// index i is therefore the i-th point of the leader.
std::vector<OdTestFilerValue> groupsOf(const OdTestDxfFiler* filer, int code) {
  std::vector<OdTestFilerValue> out;
  for (const OdTestFilerValue& value : filer->items()) {
    if (value.groupCode == code)
      out.push_back(value);
  }
  return out;
}

// Gives each test its own freshly read drawing, so a test may erase or move entities without
// touching the next one. The scope is declared before the database, so it is built first and
// destroyed last, and the engine outlives the drawing that depends on it.
class LeaderEntity : public ::testing::Test {
protected:
  DxfEngineScope scope;
  OdDbDatabasePtr database;

  LeaderEntity() {
    // The temporary stream pointer lives until the end of the full expression, which covers the
    // whole read.
    database = scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dxf").get());
  }
};

} // namespace

TEST_F(LeaderEntity, AStoredFrameErasedAndUnerasedDetachesAndAttachesItsLeader) {
  // The frame of a stored leader: erasing detaches the leader, unerasing attaches it again.
  const OdDbObjectId storedLeader = database->getObjectIdByHandle(OdDbHandle(0x9DD));
  const OdDbObjectId frameId = database->getObjectIdByHandle(OdDbHandle(0x9DE));
  database->startUndoRecord();
  // The pointer opened here is a temporary and is released at the end of the statement, so the
  // frame is no longer held when the leader is looked at below.
  ASSERT_EQ(frameId.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  {
    // The braces drop this read pointer before the frame is unerased, a step that has to change
    // the leader again.
    const OdDbLeaderPtr leader = OdDbLeader::cast(storedLeader.openObjectOrThrow());
    EXPECT_TRUE(leader->annotationId().isNull());
    // In the DXF annotation types 3 stands for no annotation and 1 for a tolerance frame. The type
    // has to change together with the annotation id, from 1 to 3 on the erase and back to 1 on the
    // unerase.
    EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoType, 3);
  }
  // The second argument lets an erased object be opened. Without it the call would throw, because
  // the frame is still erased at this point.
  ASSERT_EQ(frameId.openObjectOrThrow(OdDb::kForWrite, true)->erase(false), eOk);
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(storedLeader.openObjectOrThrow());
    EXPECT_EQ(leader->annotationId(), frameId);
    EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoType, 1);
  }
}

// --- The path follows its annotation ---

namespace {

using LeaderUpdate = LeaderEntity;

// A leader from (0,0) to (5,5) with DIMGAP 0.09, DIMSCALE 1 and the given DIMTAD, on an MText
// at the location with the attachment.
struct TextLeader {
  // Ids and not open pointers, so that a test can open the leader or the text for read or write at
  // the moment it needs to.
  OdDbObjectId leaderId, textId;
};

TextLeader addTextLeader(OdDbDatabase* database, const OdGePoint3d& location,
                         OdDbMText::AttachmentPoint attachment, OdInt16 dimtad) {
  TextLeader ids;
  ids.leaderId = addLeader(database, {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)});
  ids.textId = addMText(database, location);
  // The text gets its place and attachment before the leader is attached to it, so the link is
  // made to a finished text.
  OdDbMText::cast(ids.textId.openObjectOrThrow(OdDb::kForWrite))->setAttachment(attachment);
  const OdDbLeaderPtr leader = OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite));
  // The values are set on the leader itself and so do not depend on the drawing's dimension style.
  // The gap between text and leader end is DIMGAP times DIMSCALE, here 0.09 * 1.0 = 0.09, the
  // figure the tests add to the text's location.
  leader->setDimgap(0.09);
  leader->setDimscale(1.0);
  leader->setDimtad(dimtad);
  leader->attachAnnotation(ids.textId);
  return ids;
}

} // namespace

TEST_F(LeaderUpdate, TextsMovedAcrossTheVertexAndStoredFramesCarryTheLeaderEnd) {
  const TextLeader ids = addTextLeader(database, OdGePoint3d(10, 5, 0), OdDbMText::kTopLeft, 0);
  // Brings the end from (5,5) to the text at (10,5) first, so that the move below starts from a
  // leader that already fits its text.
  OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite))->updateFromAnnotation();
  // Opens the leader, copies the point out and lets the leader go again. The returned point is a
  // copy, so it keeps the old position when the leader moves later.
  const auto lastOf = [](const OdDbObjectId& id) {
    return OdDbLeader::cast(id.openObjectOrThrow())->lastVertex();
  };
  // Moved to the other side of the second-to-last vertex: the leader meets the middle of the
  // text's right side. The text, read-only while it notifies, keeps its attachment until an
  // update opens it, which turns it to middle right in place: the end stays.
  {
    // The second-to-last vertex is the leader's start at (0,0), as it has two vertices. Moving the
    // text from x = 10 to x = -20 crosses it. The braces release the text before the leader's end
    // is read.
    const OdDbMTextPtr text = OdDbMText::cast(ids.textId.openObjectOrThrow(OdDb::kForWrite));
    text->setLocation(OdGePoint3d(-20, 5, 0));
  }
  // Taken before the explicit update, so the check further down can show that turning the
  // attachment does not shift the end a second time.
  const OdGePoint3d followed = lastOf(ids.leaderId);
  EXPECT_TRUE(OdDbLeader::cast(ids.leaderId.openObjectOrThrow())->isHookLineOnXDir());
  EXPECT_EQ(OdDbMText::cast(ids.textId.openObjectOrThrow())->attachment(), OdDbMText::kTopLeft);
  ASSERT_EQ(
      OdDbLeader::cast(ids.leaderId.openObjectOrThrow(OdDb::kForWrite))->updateFromAnnotation(),
      eOk);
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(ids.leaderId.openObjectOrThrow());
    const OdDbMTextPtr text = OdDbMText::cast(ids.textId.openObjectOrThrow());
    EXPECT_EQ(text->attachment(), OdDbMText::kMiddleRight);
    EXPECT_TRUE(leader->isHookLineOnXDir());
    // With a middle right attachment the location is the middle of the text's right side. The
    // leader comes from the right, so its end lies one gap of 0.09 to the right of that location.
    EXPECT_TRUE(leader->lastVertex().isEqualTo(text->location() + OdGeVector3d(0.09, 0, 0)));
    EXPECT_TRUE(leader->lastVertex().isEqualTo(followed))
        << followed.x << "," << followed.y << " then " << leader->lastVertex().x << ","
        << leader->lastVertex().y;
  }

  // The corpus frame: the leader's end moves with it.
  const OdDbObjectId storedLeader = database->getObjectIdByHandle(OdDbHandle(0x9DD));
  const OdDbObjectId frameId = database->getObjectIdByHandle(OdDbHandle(0x9DE));
  // End and hook direction are noted before the move, since the checks below compare the moved
  // leader with them.
  const OdGePoint3d frameEnd = lastOf(storedLeader);
  const bool frameHook = OdDbLeader::cast(storedLeader.openObjectOrThrow())->isHookLineOnXDir();
  {
    const OdDbFcfPtr frame = OdDbFcf::cast(frameId.openObjectOrThrow(OdDb::kForWrite));
    frame->setLocation(frame->location() + OdGeVector3d(0, 4, 0));
  }
  {
    const OdDbLeaderPtr leader = OdDbLeader::cast(storedLeader.openObjectOrThrow());
    // The end has to shift by exactly the frame's own displacement of 4 along Y. The hook
    // direction and the four vertices stay as they were, so the move neither adds nor drops a
    // vertex.
    EXPECT_TRUE(leader->lastVertex().isEqualTo(frameEnd + OdGeVector3d(0, 4, 0)))
        << leader->lastVertex().x << "," << leader->lastVertex().y;
    EXPECT_EQ(leader->isHookLineOnXDir(), frameHook);
    EXPECT_EQ(leader->numVertices(), 4);
  }
}

// In memory the leader has four vertices and a hook line. Its DXF groups hold five points, because
// the hook point is put in before the last vertex, and reading takes it out again. If either half
// were changed alone, a leader would gain or lose a vertex on a round trip.
TEST(LeaderFiling, HookPointIsWrittenAndDroppedAgain) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dxf").get());
  const OdDbLeaderPtr leader = leaderByHandle(database, 0x9DD);
  ASSERT_FALSE(leader.isNull());
  ASSERT_EQ(leader->numVertices(), 4);
  EXPECT_TRUE(leader->lastVertex().isEqualTo(OdGePoint3d(20.04893464846821, 16.80016719146989, 0)));
  EXPECT_TRUE(leader->hasHookLine());
  EXPECT_FALSE(leader->isHookLineOnXDir());
  EXPECT_EQ(OdDbLeaderImpl::getImpl(leader.get())->m_annoType, 1);
  EXPECT_FALSE(OdDbFcf::cast(leader->annotationId().openObjectOrNull()).isNull());

  const OdTestDxfFilerPtr filer = written(leader.get());
  const std::vector<OdTestFilerValue> count = groupsOf(filer.get(), 76);
  ASSERT_EQ(count.size(), 1u);
  // Group 76 is the number of points in the file, hook point included: 4 vertices + 1 = 5. It must
  // agree with the number of 10 groups that follow.
  EXPECT_EQ(count[0].integer, 5);
  const std::vector<OdTestFilerValue> points = groupsOf(filer.get(), 10);
  ASSERT_EQ(points.size(), 5u);
  // The hook point comes fourth, 0.18 to the left of the end: 20.0489 - 19.8689 = 0.18. The
  // leader's last vertex stays last.
  EXPECT_NEAR(points[3].reals[0], 19.86893464846821, 1e-12);
  EXPECT_NEAR(points[4].reals[0], 20.04893464846821, 1e-12);

  // The same filer serves as the source of the read, so it has to go back to its first group.
  filer->rewind();
  const OdDbLeaderPtr back = OdDbLeader::createObject();
  database->addObject(back.get());
  ASSERT_EQ(back->readDxfFields(filer.get()), eOk);
  ASSERT_EQ(back->numVertices(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(back->vertexAt(i).isEqualTo(leader->vertexAt(i))) << i;
}

TEST(LeaderFiling, CorpusFilesLoadLeaders) {
  DxfEngineScope scope;
  struct Case {
    const char* file;
    int leaders;
  };
  // A count of -1 means that the number is not fixed and at least one leader is enough. The other
  // entries must match exactly, so a leader lost or read twice fails the test.
  for (const Case& c : {Case{"libredwg/r14/Leader.dwg", 1}, Case{"libredwg/2000/Leader.dwg", 1},
                        Case{"libredwg/2004/Leader.dwg", 1}, Case{"libredwg/2007/Leader.dwg", 1},
                        Case{"libredwg/2010/Leader.dwg", 2}, Case{"libredwg/2000/Leader.dxf", 1},
                        Case{"libredwg/2010/Leader.dxf", 2}, Case{"libredwg/2000/TS1.dxf", -1}}) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file).get());
    const std::vector<OdDbLeaderPtr> leaders = leadersOf(database);
    if (c.leaders >= 0)
      EXPECT_EQ(int(leaders.size()), c.leaders);
    else
      EXPECT_FALSE(leaders.empty());
    EXPECT_EQ(proxiesNamed(database, OdDbLeader::classDescriptor()), 0);
    for (const OdDbLeaderPtr& leader : leaders) {
      EXPECT_GE(leader->numVertices(), 2);
      // Opened for write because an audit may mend what it finds.
      const OdDbLeaderPtr writable =
          OdDbLeader::cast(leader->objectId().openObjectOrThrow(OdDb::kForWrite));
      RecordingAuditInfo audit;
      writable->audit(&audit);
      // A leader just read from its file should give the audit nothing to report, so each report
      // counts as a failure and its text is shown.
      for (const RecordingAuditInfo::Report& report : audit.m_reports)
        ADD_FAILURE() << narrow(report.what) << " / " << narrow(report.validation);
    }
  }
}

// Three files at four versions make twelve round trips. The source drawing is shared by the four
// saves of a file, and its leaders are compared after each save, so the test also relies on a save
// leaving the source as it was.
TEST(LeaderFiling, DwgSavesKeepLeaders) {
  DxfEngineScope scope;
  for (const char* file :
       {"libredwg/2010/Leader.dwg", "libredwg/2000/Leader.dwg", "libredwg/r14/Leader.dwg"}) {
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file).get());
    const std::vector<OdDbLeaderPtr> originals = leadersOf(source);
    ASSERT_FALSE(originals.empty()) << file;
    for (const OdDb::DwgVersion version :
         {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1021, OdDb::kAC1024}) {
      SCOPED_TRACE(std::string(file) + " at " + std::to_string(int(version)));
      const OdDbDatabasePtr copy = saved(scope, source, OdDb::kDwg, version);
      for (const OdDbLeaderPtr& original : originals) {
        const OdDbLeaderPtr back = leaderByHandle(copy, OdUInt64(original->objectId().getHandle()));
        ASSERT_FALSE(back.isNull());
        ASSERT_EQ(back->numVertices(), original->numVertices());
        for (int i = 0; i < back->numVertices(); ++i)
          EXPECT_TRUE(back->vertexAt(i).isEqualTo(original->vertexAt(i))) << i;
        // Handles are compared and not ids, because the two annotations live in different
        // databases.
        EXPECT_EQ(back->annotationId().getHandle(), original->annotationId().getHandle());
        EXPECT_EQ(back->hasHookLine(), original->hasHookLine());
        EXPECT_EQ(back->isHookLineOnXDir(), original->isHookLineOnXDir());
        EXPECT_EQ(back->isSplined(), original->isSplined());
        EXPECT_EQ(OdDbLeaderImpl::getImpl(back.get())->m_annoType,
                  OdDbLeaderImpl::getImpl(original.get())->m_annoType);
        const OdGeVector3d offset = back->annotationOffset();
        if (version > OdDb::kAC1012)
          EXPECT_TRUE(offset.isEqualTo(original->annotationOffset()));
      }
    }
  }
}

// DIMLDRBLK came with R2000, so an R14 leader carries its arrow in DIMBLK. The save has to move
// the name across, and the read has to give it back as the leader's arrow block.
TEST(LeaderFiling, DotArrowSurvivesAnR14Save) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/Leader.dwg").get());
  const std::vector<OdDbLeaderPtr> leaders = leadersOf(source);
  ASSERT_FALSE(leaders.empty());
  const OdUInt64 handle = OdUInt64(leaders[0]->objectId().getHandle());
  {
    // The braces release the leader, opened for write, before the drawing is saved.
    const OdDbLeaderPtr leader = leaderByHandle(source, handle, OdDb::kForWrite);
    leader->setDimldrblk(OdString(u"_Dot"));
  }
  const OdDbDatabasePtr copy = saved(scope, source, OdDb::kDwg, OdDb::kAC1014);
  const OdDbLeaderPtr back = leaderByHandle(copy, handle);
  ASSERT_FALSE(back.isNull());
  // The block is named "_Dot" while the DXF name of the arrow is "Dot", so the id is turned into
  // the DXF name before the comparison.
  EXPECT_EQ(narrow(oddbArrowBlockDxfName(back->dimldrblk())), "Dot");
}

// An R14 leader that already names its arrow block by DIMBLK and has DIMSCALE 0 saves back at
// R14 untouched: the save neither writes the name again nor turns DIMSCALE into 1.
TEST(LeaderFiling, UnchangedR14LeaderKeepsItsOverridesThroughAnR14Save) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/r14/Leader.dwg").get());
  const OdDbLeaderPtr leader = leaderByHandle(source, 0x72e);
  ASSERT_FALSE(leader.isNull());
  // The test means something only for a leader that starts with DIMSCALE 0, so a corpus file
  // without it stops the test here.
  ASSERT_EQ(leader->dimscale(), 0.0);
  // Turns the leader's ACAD extended data, where its dimension overrides are kept, into pairs of
  // group code and text. Two leaders can then be compared with ==, order included. A leader
  // without such data gives an empty list.
  const auto overrides = [](const OdDbLeader* entity) {
    std::vector<std::pair<int, std::string>> items;
    for (OdResBufPtr item = entity->getXData(OdString(u"ACAD")); !item.isNull();
         item = item->next()) {
      std::string value;
      // A group with another code keeps an empty value but still takes its place in the list, so
      // an item added or lost shows up in the comparison. Reals are compared to the six decimals
      // that std::to_string writes.
      switch (item->groupCode()) {
      case 1000:
        value = narrow(item->getString());
        break;
      case 1040:
        value = std::to_string(item->getDouble());
        break;
      case 1070:
        value = std::to_string(item->getInt16());
        break;
      case 1005:
        value = std::to_string(OdUInt64(item->getHandle()));
        break;
      }
      items.emplace_back(item->groupCode(), value);
    }
    return items;
  };
  const auto before = overrides(leader.get());
  const OdDbDatabasePtr copy = saved(scope, source, OdDb::kDwg, OdDb::kAC1014);
  const OdDbLeaderPtr back = leaderByHandle(copy, 0x72e);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->dimscale(), 0.0);
  EXPECT_EQ(overrides(back.get()), before);
  // The source is checked as well as the copy: converting for R14 must not leave changed overrides
  // in the open drawing.
  EXPECT_EQ(overrides(leaderByHandle(source, 0x72e).get()), before);
}

// What the entity of the handle draws, as it reaches a device.
std::vector<OdTestSimplifiedPrimitive> drawnBy(OdDbDatabase* database, OdUInt64 handle) {
  // Declared before the vectorizer, which holds its address, so it is destroyed after it. A handle
  // without an entity draws nothing and gives an empty list.
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database);
  OdTestVectorizer vectorizer(&context);
  const OdDbObjectPtr entity = database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
  if (!entity.isNull())
    vectorizer.drawPass(entity.get());
  return vectorizer.simplifier().primitives();
}

using Segment = std::pair<OdGePoint3d, OdGePoint3d>;

// The straight segments of lines and polylines, in block references through their transforms.
void collectSegments(const OdDbObject* entity, const OdGeMatrix3d& transform,
                     std::vector<Segment>& segments) {
  // The smart pointer made by the cast is gone after this condition and the raw pointer stays, so
  // the caller has to hold the entity for the whole call. The same goes for the other two
  // branches.
  if (const OdDbLine* line = OdDbLine::cast(entity).get()) {
    segments.emplace_back(line->startPoint().transformBy(transform),
                          line->endPoint().transformBy(transform));
  } else if (const OdDbPolyline* polyline = OdDbPolyline::cast(entity).get()) {
    // Three vertices give two segments, 0-1 and 1-2. Writing the test as i + 1 < n keeps the
    // unsigned count from wrapping when there are no vertices. Bulges and a closing segment are
    // not taken into account.
    for (unsigned i = 0; i + 1 < polyline->numVerts(); ++i) {
      OdGePoint3d from, to;
      polyline->getPointAt(i, from);
      polyline->getPointAt(i + 1, to);
      segments.emplace_back(from.transformBy(transform), to.transformBy(transform));
    }
  } else if (const OdDbBlockReference* reference = OdDbBlockReference::cast(entity).get()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
    if (block.isNull())
      return;
    // A point of the block goes through the reference's own transform first and through the outer
    // one after it. Swapping the factors would misplace nested blocks that are rotated or scaled.
    const OdGeMatrix3d inner = transform * reference->blockTransform();
    // Entities are visited in block order, which keeps the first and last segments at the ends of
    // the path, as the R12 test expects.
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      collectSegments(it->entity().get(), inner, segments);
  }
}

// The lit pixels of the primitives on a 200 by 200 grid fitted to the extents.
std::vector<std::pair<int, int>> litPixels(const std::vector<OdTestSimplifiedPrimitive>& primitives,
                                           const OdGeExtents3d& extents) {
  OdTestRasterizer raster(200, 200);
  // The extents decide which point falls on which pixel, so two pictures can be compared only when
  // both are made with the same extents.
  raster.fitExtents(extents, 10);
  raster.draw(primitives);
  return raster.litPixels();
}

// Whether every pixel of `from` is within one pixel of one of `to`.
bool coveredBy(const std::vector<std::pair<int, int>>& from,
               const std::vector<std::pair<int, int>>& to) {
  // Pixel (10,10) is matched by (11,9) but not by (12,10). The test works in one direction and is
  // true for an empty `from`, so equal pictures need a call each way.
  return std::all_of(from.begin(), from.end(), [&](const std::pair<int, int>& pixel) {
    return std::any_of(to.begin(), to.end(), [&](const std::pair<int, int>& other) {
      return std::abs(pixel.first - other.first) <= 1 && std::abs(pixel.second - other.second) <= 1;
    });
  });
}

// R12 has no leader: the save draws the annotative (splined) leader at the current scale into
// R12 entities, the first of which takes the leader's handle, and reports nothing left out. In
// the R12 DWG and DXF files that entity's path runs through every vertex of the leader, and
// drawn it lights the pixels the leader lights.
TEST(LeaderFiling, AnnotativeLeaderIsDrawnIntoR12Files) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dwg").get());
  const OdDbLeaderPtr leader = leaderByHandle(source, 0x72e);
  ASSERT_FALSE(leader.isNull());
  ASSERT_TRUE(OdDbLeaderImpl::getImpl(leader.get())->isAnnotative());
  std::vector<OdGePoint3d> vertices;
  OdGeExtents3d extents;
  for (int i = 0; i < leader->numVertices(); ++i) {
    vertices.push_back(leader->vertexAt(i));
    extents.addPoint(vertices.back());
  }
  ASSERT_GE(vertices.size(), 2u);
  // The leader's own path, finely sampled.
  OdTestSimplifiedPrimitive path;
  // The path is asked of the leader by parameter, so a splined leader gives its curve and not the
  // straight lines between its vertices. The 401 points include both ends: i = 0 is the start and
  // i = 400 the end.
  double start = 0.0, end = 0.0;
  ASSERT_EQ(leader->getStartParam(start), eOk);
  ASSERT_EQ(leader->getEndParam(end), eOk);
  for (int i = 0; i <= 400; ++i) {
    OdGePoint3d point;
    ASSERT_EQ(leader->getPointAtParam(start + (end - start) * i / 400, point), eOk);
    path.points.push_back(point);
  }
  const auto original = litPixels({path}, extents);
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(type == OdDb::kDwg ? "DWG" : "DXF");
    // The host gathers messages over all saves, so they are emptied to let the check below see
    // those of this save alone.
    scope.host().m_texts.clear();
    OdDbDatabasePtr copy;
    // errorCodeOf turns an error thrown by the save or the read into a code, so the test fails
    // with that code and does not end in an exception.
    ASSERT_EQ(errorCodeOf([&] { copy = saved(scope, source, type, OdDb::kAC1009); }), eOk);
    for (const OdString& text : scope.host().m_texts)
      EXPECT_LT(text.findSubstring(u"AcDbLeader"), 0) << narrow(text);
    const OdDbEntityPtr drawn =
        OdDbEntity::cast(copy->getObjectIdByHandle(OdDbHandle(0x72e)).openObjectOrNull());
    ASSERT_FALSE(drawn.isNull());
    std::vector<Segment> segments;
    collectSegments(drawn.get(), OdGeMatrix3d::kIdentity, segments);
    // The path starts and ends at the leader's ends and passes near its other vertices (a
    // splined leader is sampled).
    ASSERT_FALSE(segments.empty());
    const OdGeTol tolerance(1e-6);
    EXPECT_TRUE(segments.front().first.isEqualTo(vertices.front(), tolerance));
    EXPECT_TRUE(segments.back().second.isEqualTo(vertices.back(), tolerance));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      // Starts above any real distance, so the first segment sets it.
      double nearest = 1e300;
      for (const Segment& segment : segments) {
        // Distance from the vertex to the segment: t is the foot of the perpendicular, held
        // between the two ends. For a segment from (0,0) to (10,0) and the vertex (4,3), t = 40 /
        // 100 = 0.4, the nearest point is (4,0) and the distance is 3. A segment of no length uses
        // t = 0, which avoids dividing by zero.
        const OdGeVector3d along = segment.second - segment.first;
        const double length = along.lengthSqrd();
        const double t =
            length > 0
                ? std::clamp((vertices[i] - segment.first).dotProduct(along) / length, 0.0, 1.0)
                : 0.0;
        nearest = std::min(nearest, vertices[i].distanceTo(segment.first + along * t));
      }
      EXPECT_LT(nearest, 1e-2) << "vertex " << i; // the chords of the sampled spline
    }
    const auto copied = litPixels(drawnBy(copy, 0x72e), extents);
    // The first check finds parts of the leader missing from the R12 drawing, the second finds
    // strokes that the leader does not have.
    EXPECT_TRUE(coveredBy(original, copied));
    EXPECT_TRUE(coveredBy(copied, original));
  }
}

// An entity that R12 cannot hold and that draws nothing (an MText without text) is left out of
// R12 files, and the save says so, naming it by class and handle.
TEST(LeaderFiling, R12SaveReportsWhatDrawsNothing) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbMTextPtr empty = OdDbMText::createObject();
  empty->setDatabaseDefaults(database.get());
  const OdDbObjectId id =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(empty.get());
  // The local pointer lets go of the text before the saves, which have to open it themselves.
  empty.release();
  // The whole message is compared, so the class name, the count and the formatted handle must
  // match to the letter, "1 entities" included.
  const std::string expected =
      "AcDbMText: 1 entities not saved: they draw nothing " + narrow(oddbFormatObjectId(id));
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    scope.host().m_texts.clear();
    OdDbDatabasePtr copy;
    ASSERT_EQ(errorCodeOf([&] { copy = saved(scope, database, type, OdDb::kAC1009); }), eOk);
    // Exactly one message per save: none would mean a silent loss, two a repeated report.
    EXPECT_EQ(std::count_if(scope.host().m_texts.begin(), scope.host().m_texts.end(),
                            [&](const OdString& text) { return narrow(text) == expected; }),
              1);
    EXPECT_TRUE(
        OdDbMText::cast(copy->getObjectIdByHandle(id.getHandle()).openObjectOrNull()).isNull());
    // The save's conversion is undone: the drawing keeps its MText.
    EXPECT_FALSE(OdDbMText::cast(id.openObjectOrNull()).isNull());
  }
}

TEST(LeaderContextData, AnnotativeLeaderLoadsItsScaleData) {
  DxfEngineScope scope;
  for (const char* file :
       {"libredwg/2000/Leader.dxf", "libredwg/2010/Leader.dxf", "libredwg/2010/Leader.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file).get());
    // Counts the annotative leaders, so that a file in which none is recognised fails at the end
    // and does not pass with the checks skipped.
    int annotative = 0;
    for (const OdDbLeaderPtr& leader : leadersOf(database)) {
      const OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader.get());
      if (!impl->isAnnotative())
        continue;
      ++annotative;
      const OdDbObjectContextDataPtr data =
          impl->annotationScaleContexts()->getDefaultContextData();
      const OdDbLeaderObjectContextDataPtr scaleData =
          OdDbLeaderObjectContextData::cast(data.get());
      ASSERT_FALSE(scaleData.isNull());
      EXPECT_TRUE(scaleData->isDefaultContext());
      double scale = 0.0;
      EXPECT_EQ(scaleData->getScale(scale), eOk);
      EXPECT_DOUBLE_EQ(scale, 1.0);
      // The scale data holds its own copy of the vertices. At the default scale these must be the
      // same points as the leader's own, as must the hook direction and the annotation offset.
      ASSERT_EQ(scaleData->numVertices(), leader->numVertices());
      for (int i = 0; i < leader->numVertices(); ++i)
        EXPECT_TRUE(scaleData->vertexAt(i).isEqualTo(leader->vertexAt(i))) << i;
      EXPECT_EQ(scaleData->xDirection(), OdGeVector3d::kXAxis);
      EXPECT_FALSE(scaleData->hookLineOnXDir());
      EXPECT_EQ(scaleData->hookLineOnXDir(), leader->isHookLineOnXDir());
      EXPECT_TRUE(scaleData->annotationOffset().isEqualTo(OdGeVector3d(0, -0.09, 0)));
      EXPECT_TRUE(leader->annotationOffset().isEqualTo(scaleData->annotationOffset()));
    }
    EXPECT_EQ(annotative, 1);
  }
}

// --- Drawing ---

namespace {

using LeaderDrawing = LeaderEntity;

} // namespace

TEST_F(LeaderDrawing, TheStoredLeaderOnItsFrameDrawsItsHookLine) {
  // Four vertices, a hook line: three segments and the hook.
  const OdDbLeaderPtr stored = leaderByHandle(database, 0x9DD);
  ASSERT_TRUE(stored->hasHookLine());
  OdTestGiRecorder recorder(database.get());
  recorder.draw(stored.get());
  EXPECT_EQ(recorder.polylines().size(), 4u);
  EXPECT_EQ(recorder.primitiveMarkers().back(), 7);
  // The hook is drawn last and closes the path: its final point is the leader's end. The three
  // segments before it lead up to the hook point.
  EXPECT_TRUE(recorder.polylines().back().back().isEqualTo(stored->lastVertex()));
}

TEST_F(LeaderDrawing, AnAnnotativeLeaderDrawsNothingInTheWorldDraw) {
  // The annotative spline leader 72E draws per viewport.
  const OdDbLeaderPtr annotative = leaderByHandle(database, 0x72E);
  ASSERT_TRUE(OdDbEntityImpl::getImpl(annotative.get())->isAnnotative());
  OdTestGiRecorder recorder(database.get());
  recorder.draw(annotative.get());
  // A false answer from the world draw asks for a draw per viewport, where the scale is known. Any
  // primitive sent here as well would appear twice.
  EXPECT_FALSE(recorder.m_drawAnswer);
  EXPECT_TRUE(recorder.primitives().empty());
}
