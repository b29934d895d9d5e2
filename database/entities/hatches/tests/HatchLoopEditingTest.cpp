// Editing hatch loops: the edge, polyline and object forms of appending, inserting and removing,
// their errors, the ownership of passed curves, the subentity paths of pattern dashes, and the
// associativity with boundary objects (reactors, turning it off, closing, cloning).

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/objects/OdDbIdMapping.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace hatch_test;

namespace {

using Loop = OdDbHatchImpl::Loop;

// An id mapping of the listed pairs.
class ListedMapping : public OdDbIdMapping {
public:
  // The caller sets the key beforehand. On a miss the pair stays as it came in and false is
  // returned; on a hit the pair gets the mapped id and is marked as cloned.
  bool lookup(OdDbIdPair& pair) const override {
    const auto found = m_pairs.find(pair.key());
    if (found == m_pairs.end())
      return false;
    pair.setValue(found->second);
    pair.setCloned(true);
    return true;
  }
  // A second assignment for the same key replaces the first, because operator[] finds the existing
  // entry.
  void assign(const OdDbIdPair& pair) override { m_pairs[pair.key()] = pair.value(); }
  // From here to the clone filers the answers are fixed neutral values, since the mapping stands
  // for a plain table of ids with no databases behind it.
  OdDbDatabase* destinationDatabase() const override { return nullptr; }
  OdDbDatabase* sourceDatabase() const override { return nullptr; }
  OdInt32 cloneContext() const override { return 0; }
  OdInt32 duplicateRecordPolicy() const override { return 1; }
  OdDbObjectId xrefBlockId() const override { return OdDbObjectId(); }
  OdDbDeepCloneFilerPtr newDeepCloneFiler() override { return OdDbDeepCloneFilerPtr(); }
  OdDbDeepCloneFilerPtr newWblockCloneFiler() override { return OdDbDeepCloneFilerPtr(); }
  OdRxClass* destinationClass(OdRxClass* representedClass) override { return representedClass; }

  // Public so that a test can fill it directly; an id that is not listed counts as an object that
  // was not cloned.
  std::map<OdDbObjectId, OdDbObjectId> m_pairs;
};

OdGePoint2dArray points(std::initializer_list<OdGePoint2d> list) {
  OdGePoint2dArray result;
  for (const OdGePoint2d& p : list)
    result.append(p);
  return result;
}

// Compares ids, so it tells apart two hatches that both watch the same object. The list is fetched
// anew on each call and therefore shows the state after the latest close.
bool hasReactor(const OdDbObjectId& object, const OdDbObjectId& reactor) {
  const OdArray<OdDbObjectId> reactors = object.openObjectOrThrow()->getPersistentReactors();
  for (const OdDbObjectId& id : reactors)
    if (id == reactor)
      return true;
  return false;
}

// Gives each test its own drawing. Helpers return ids rather than open objects, because much of
// what is tested happens when a hatch closes.
class HatchLoopEditing : public ::testing::Test {
protected:
  // Four lines around the square from (0, 0) to (4, 4) in model space, closed.
  OdDbObjectIdArray addSquareLines() {
    const OdGePoint3d corners[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    OdDbObjectIdArray ids;
    for (int i = 0; i < 4; ++i) {
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setDatabaseDefaults(m_drawing.database.get());
      line->setStartPoint(corners[i]);
      // The modulo joins the last line back to the first corner: for i = 3 the line runs from (0,
      // 4) to (0, 0).
      line->setEndPoint(corners[(i + 1) % 4]);
      ids.append(m_drawing.database->addObject(line.get(), m_drawing.modelSpaceId));
    }
    return ids;
  }
  // The hatch stays open for as long as the caller holds a pointer to it, so a caller that needs
  // the effects of closing must let its pointer go first.
  OdDbObjectId addHatch(const OdDbHatchPtr& hatch) {
    hatch->setDatabaseDefaults(m_drawing.database.get());
    return m_drawing.database->addObject(hatch.get(), m_drawing.modelSpaceId);
  }
  // Opens for writing unless told otherwise. Called inside a single statement, the returned
  // pointer is released at the end of that statement, so the next open finds the hatch closed.
  OdDbHatchPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbHatch::cast(id.openObjectOrThrow(mode).get());
  }

  // Declared before the drawing, so it is set up first and torn down last.
  HatchScope m_scope;
  OdTestEntityDatabase m_drawing;
};

TEST_F(HatchLoopEditing, PolylineLoopsAndIndexes) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  const OdGeDoubleArray noBulges;
  // A repeated first vertex is dropped; the loop is closed either way.
  hatch->appendLoop(OdDbHatchImpl::kPolylineLoop, points({{0, 0}, {1, 0}, {1, 1}, {0, 0}}),
                    noBulges);
  // The extra bit 1 marks this loop, so the later index checks can tell it from the first one.
  hatch->appendLoop(OdDbHatchImpl::kPolylineLoop | 1, points({{0, 0}, {1, 0}, {1, 1}}), noBulges);
  for (OdInt32 i = 0; i < 2; ++i) {
    OdGePoint2dArray vertices;
    OdGeDoubleArray bulges;
    // Both loops must report three vertices, the first although it was given four points.
    hatch->getLoopAt(i, vertices, bulges);
    ASSERT_EQ(vertices.length(), 3u);
    EXPECT_EQ(vertices[2], OdGePoint2d(1, 1));
    EXPECT_TRUE(implOf(hatch)->m_loops[std::size_t(i)].polyline->isClosed());
  }
  EXPECT_EQ(hatch->loopTypeAt(1), OdDbHatchImpl::kPolylineLoop | 1);

  // Inserting at the count appends, at 0 goes first.
  hatch->insertLoopAt(2, OdDbHatchImpl::kPolylineLoop | 4, points({{5, 5}, {6, 5}, {6, 6}}),
                      noBulges);
  // The order is now 8, plain, 1, 4 by extra bits. Removing index 0 afterwards leaves plain, 1, 4.
  hatch->insertLoopAt(0, OdDbHatchImpl::kPolylineLoop | 8, points({{5, 5}, {6, 5}, {6, 6}}),
                      noBulges);
  ASSERT_EQ(hatch->numLoops(), 4);
  EXPECT_EQ(hatch->loopTypeAt(0), OdDbHatchImpl::kPolylineLoop | 8);
  EXPECT_EQ(hatch->loopTypeAt(3), OdDbHatchImpl::kPolylineLoop | 4);
  hatch->removeLoopAt(0);
  EXPECT_EQ(hatch->loopTypeAt(0), OdDbHatchImpl::kPolylineLoop);
  EXPECT_EQ(hatch->numLoops(), 3);

  // Stays empty, so the refused edge calls below leave no curves behind whose owner would be in
  // question.
  OdArray<OdGeCurve2d*> edges;
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  const OdGePoint2dArray square = points({{0, 0}, {1, 0}, {1, 1}});
  // The call is stored as a function and runs later inside errorOf, which yields the code to
  // compare.
  struct Row {
    const char* what;
    std::function<void()> call;
    OdResult code;
  };
  // With three loops left, 3 is the first bad index for reading and removing, but it would be a
  // valid place to insert; the insert row therefore uses 4. Removing from a hatch without loops
  // gives a code of its own, eNotApplicable.
  const Row rows[] = {
      {"type -1", [&] { hatch->loopTypeAt(-1); }, eInvalidIndex},
      {"type count", [&] { hatch->loopTypeAt(3); }, eInvalidIndex},
      {"edges of a polyline", [&] { hatch->getLoopAt(0, edges); }, eNotApplicable},
      {"edge form with bit 2", [&] { hatch->appendLoop(2, edges); }, eNotApplicable},
      {"polyline form without", [&] { hatch->appendLoop(1, square, bulges); }, eNotApplicable},
      {"no vertices", [&] { hatch->appendLoop(2, OdGePoint2dArray(), bulges); }, eInvalidIndex},
      {"insert past the count", [&] { hatch->insertLoopAt(4, 2, square, bulges); }, eInvalidIndex},
      {"insert at -1", [&] { hatch->insertLoopAt(-1, 2, square, bulges); }, eInvalidIndex},
      {"remove at count", [&] { hatch->removeLoopAt(3); }, eInvalidIndex},
      {"remove at -1", [&] { hatch->removeLoopAt(-1); }, eInvalidIndex},
      {"remove from none", [&] { OdDbHatch::createObject()->removeLoopAt(0); }, eNotApplicable},
  };
  for (const Row& row : rows)
    EXPECT_EQ(errorOf(row.call), row.code) << row.what;
  // None of the refused calls may have added or removed a loop on the way to its error.
  EXPECT_EQ(hatch->numLoops(), 3);

  // An edge loop refuses the polyline form.
  hatch->appendLoop(1, OdArray<OdGeCurve2d*>());
  // Index 3 exists since the append above, so the error concerns the kind of loop and not the
  // index.
  EXPECT_EQ(errorOf([&] { hatch->getLoopAt(3, vertices, bulges); }), eNotApplicable);
}

TEST_F(HatchLoopEditing, EdgeLoopsTakeTheCurvesAndSolidFillsChainThem) {
  for (const bool solid : {false, true}) {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    if (solid)
      hatch->setPattern(1, OdString(u"SOLID"));
    // Out of order and one of them backwards; the hatch deletes them.
    OdArray<OdGeCurve2d*> edges;
    // Walking round from (0, 0) needs the order first, third reversed, second, fourth. The
    // pattern-filled hatch must keep the order given here; the solid one must rearrange it.
    edges.append(new OdGeLineSeg2d({0, 0}, {4, 0}));
    edges.append(new OdGeLineSeg2d({4, 4}, {0, 4}));
    edges.append(new OdGeLineSeg2d({4, 4}, {4, 0}));
    edges.append(new OdGeLineSeg2d({0, 4}, {0, 0}));
    // From here on the curves belong to the hatch, so the test must not delete them.
    hatch->appendLoop(1, edges);
    OdArray<OdGeCurve2d*> stored;
    hatch->getLoopAt(0, stored);
    ASSERT_EQ(stored.length(), 4u);
    bool chained = true;
    for (OdUInt32 i = 0; i < 4; ++i) {
      // The cast holds because line segments are the one kind of curve put into this loop.
      const auto* a = static_cast<const OdGeLineSeg2d*>(stored[i]);
      const auto* b = static_cast<const OdGeLineSeg2d*>(stored[(i + 1) % 4]);
      // Compares each end with the next start, wrapping from the last edge to the first. Unsorted,
      // the first pair already fails: (4, 0) against (4, 4).
      chained = chained && a->endPoint().isEqualTo(b->startPoint());
    }
    EXPECT_EQ(chained, solid);
  }
  // Curves that do not close refuse a solid fill and are deleted all the same (the leak check of
  // the sanitizer build reports curves the hatch did not delete).
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setPattern(1, OdString(u"SOLID"));
  // Within this test the name hides the fixture's open method.
  OdArray<OdGeCurve2d*> open;
  // The two lines run from (0, 0) by way of (4, 0) to (4, 4), so the end stays far from the start.
  open.append(new OdGeLineSeg2d({0, 0}, {4, 0}));
  open.append(new OdGeLineSeg2d({4, 0}, {4, 4}));
  EXPECT_EQ(errorOf([&] { hatch->appendLoop(1, open); }), eInvalidInput);
  EXPECT_EQ(hatch->numLoops(), 0);
}

TEST_F(HatchLoopEditing, SubentityPathsOfDashMarkers) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  implOf(hatch)->m_patternType = 0;
  implOf(hatch)->m_patternScale = 1.0;
  hatch->setPattern(0, OdString(u"_USER"));
  // Pushed straight into the implementation, so nothing that appendLoop does or checks takes part
  // here.
  implOf(hatch)->m_loops.push_back(lineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1));
  const OdUInt32 count = hatch->evaluatedSegmentCount();
  // With no segments the row for the last marker would equal the row for marker 0 and contradict
  // it.
  ASSERT_GT(count, 0u);
  struct Row {
    OdDb::SubentType type;
    OdGsMarker marker;
    OdResult result;
  };
  // Markers count from 1: with n segments, 1 and n are accepted while 0 and n + 1 are refused. The
  // face row uses a valid marker, so its error can come from the type alone.
  for (const Row& row :
       {Row{OdDb::kEdgeSubentType, 1, eOk}, Row{OdDb::kEdgeSubentType, OdGsMarker(count), eOk},
        Row{OdDb::kEdgeSubentType, 0, eInvalidIndex},
        Row{OdDb::kEdgeSubentType, OdGsMarker(count) + 1, eInvalidIndex},
        Row{OdDb::kFaceSubentType, 1, eWrongSubentityType}}) {
    // Declared inside the loop so that the length checked below belongs to this call alone.
    OdDbSubentityPathArray paths;
    EXPECT_EQ(
        hatch->subentityPathsAtMarker(row.type, row.marker, OdGePoint3d(), OdGeMatrix3d(), paths),
        row.result)
        << row.marker;
    ASSERT_EQ(paths.length(), row.result == eOk ? 1u : 0u);
    if (row.result == eOk) {
      EXPECT_EQ(paths[0].type(), OdDb::kEdgeSubentType);
      EXPECT_EQ(paths[0].index(), OdInt32(row.marker));
      EXPECT_EQ(paths[0].objectIds().length(), 1u);
    }
  }
  // The same face request gave eWrongSubentityType for the pattern; with a solid fill the answer
  // is eInvalidInput, so the kind of fill outranks the subentity type.
  hatch->setPattern(1, OdString(u"SOLID"));
  OdDbSubentityPathArray paths;
  EXPECT_EQ(
      hatch->subentityPathsAtMarker(OdDb::kFaceSubentType, 1, OdGePoint3d(), OdGeMatrix3d(), paths),
      eInvalidInput);
}

TEST_F(HatchLoopEditing, AssociativeHatchesKeepReactorsOnTheirObjects) {
  const OdDbObjectIdArray lines = addSquareLines();
  // In the database first: the loop places the reactors itself.
  const OdDbObjectId resident = addHatch(OdDbHatch::createObject());
  // The hatch closes at the end of this statement, before the second hatch uses the same lines.
  open(resident)->appendLoop(1, lines);
  // Made before it joins the database: closing it as a new object places them.
  OdDbObjectId fresh;
  {
    // The block ends the hatch's life as an open object; without it the reactors would be looked
    // for before the close that places them.
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->appendLoop(1, lines);
    fresh = addHatch(hatch);
  }
  for (const OdDbObjectId& hatchId : {resident, fresh}) {
    const OdDbHatchPtr hatch = open(hatchId, OdDb::kForRead);
    EXPECT_TRUE(hatch->associative());
    EXPECT_EQ(implOf(hatch)->m_loops[0].sourceIds.length(), 4u);
    for (const OdDbObjectId& line : lines)
      EXPECT_TRUE(hasReactor(line, hatchId));
  }

  // Turning associativity off forgets the objects; again changes nothing.
  for (int round = 0; round < 2; ++round) {
    open(resident)->setAssociative(false);
    const OdDbHatchPtr hatch = open(resident, OdDb::kForRead);
    EXPECT_FALSE(hatch->associative());
    EXPECT_TRUE(implOf(hatch)->m_loops[0].sourceIds.isEmpty());
    for (const OdDbObjectId& line : lines) {
      EXPECT_FALSE(hasReactor(line, resident));
      // The other hatch watches the same lines, so its reactors must survive: removal goes by
      // hatch id and does not empty the list.
      EXPECT_TRUE(hasReactor(line, fresh));
    }
  }
  // A non-associative hatch keeps no ids of new loops.
  open(resident)->appendLoop(1, lines);
  // Index 1 is the loop just added. It exists, yet holds no ids.
  EXPECT_TRUE(implOf(open(resident, OdDb::kForRead))->m_loops[1].sourceIds.isEmpty());
}

TEST_F(HatchLoopEditing, AMissingBoundaryObjectEndsAssociativityOnClose) {
  const OdDbObjectIdArray lines = addSquareLines();
  OdDbObjectId hatchId;
  {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->appendLoop(1, lines);
    OdDbObjectIdArray ids = implOf(hatch)->m_loops[0].sourceIds;
    // The list now has four good ids and a null one, which stands for a boundary object that is
    // gone.
    ids.append(OdDbObjectId());
    implOf(hatch)->m_loops[0].sourceIds = ids;
    hatchId = addHatch(hatch);
  }
  const OdDbHatchPtr closed = open(hatchId, OdDb::kForRead);
  // One bad id is enough to drop the four good ones as well; the loop itself stays.
  EXPECT_FALSE(closed->associative());
  EXPECT_TRUE(implOf(closed)->m_loops[0].sourceIds.isEmpty());
  EXPECT_EQ(closed->numLoops(), 1);
}

TEST_F(HatchLoopEditing, CloningWithoutTheBoundaryObjectsEndsAssociativity) {
  const OdDbObjectIdArray lines = addSquareLines();
  const OdDbObjectId sourceId = addHatch(OdDbHatch::createObject());
  open(sourceId)->appendLoop(1, lines);
  // Created in the same order as the originals, so copies[i] is the counterpart of lines[i].
  const OdDbObjectIdArray copies = addSquareLines();

  for (const bool withObjects : {false, true}) {
    SCOPED_TRACE(withObjects);
    // The copy as deep cloning leaves it: its source's loops, resident, not yet owned.
    const OdDbHatchPtr copy = OdDbHatch::createObject();
    // The copied loops still name the original lines at this point; appendToOwner has to translate
    // those ids through the mapping.
    implOf(copy)->m_loops = implOf(open(sourceId, OdDb::kForRead))->m_loops;
    const OdDbObjectId copyId = m_drawing.database->addObject(copy.get());
    // The copied lines carry the copy as reactor, as the clone filer left them.
    for (OdUInt32 i = 0; i < 4; ++i)
      copies[i].openObjectOrThrow(OdDb::kForWrite)->addPersistentReactor(copyId);
    OdStaticRxObject<ListedMapping> mapping;
    // Without objects the table stays empty and each lookup of a boundary line misses.
    if (withObjects)
      for (OdUInt32 i = 0; i < 4; ++i)
        mapping.m_pairs[lines[i]] = copies[i];
    OdDbIdPair pair(sourceId, copyId, true);
    // The step under test. It needs the pair of source and copy, the new owner open for writing,
    // and the mapping filled beforehand.
    copy->appendToOwner(pair, m_drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get(),
                        mapping);
    EXPECT_EQ(copy->associative(), withObjects);
    EXPECT_EQ(implOf(copy)->m_loops[0].sourceIds.isEmpty(), !withObjects);
    // Cloned objects lose the copy's reactor until the copy closes as a new object.
    for (OdUInt32 i = 0; i < 4; ++i)
      EXPECT_EQ(hasReactor(copies[i], copyId), !withObjects);
  }
}

} // namespace
