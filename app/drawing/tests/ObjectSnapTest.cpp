/*
 * Tests object snapping from the search down to the pixels of its marker, then the settings dialog
 * and the grips of entities read from files. The fixture ties a drawing, a bitmap view of it and a
 * snap manager together, at a scale where world distances can be read as pixels. Tests either add
 * entities and let searchSnap find their points, or feed candidates directly between beginSearch
 * and the reading of the best one. searchSnap moves the caller's point in place, so its result is
 * read from that point and from the manager's best mode.
 */
#include "app/drawing/OSnapManager.h"
#include "app/drawing/SnapSettings.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/text/OdAnsiString.h"

#include <LumdexTestPaths.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Compares without any tolerance, unlike isEqualTo. It shows that a search that found nothing did
// not write to the point at all.
bool sameBits(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::memcmp(&a, &b, sizeof(OdGePoint3d)) == 0;
}

// A metric drawing on a 400 × 300 bitmap view, one world unit to a pixel, the world origin at
// pixel (200, 150).
class ObjectSnap : public ::testing::Test {
protected:
  // The view is built from the drawing, so "database" has to stay declared before "picture".
  ObjectSnap() : database(apptest::startedApp().createDatabase(true, 1)), picture(database.get()) {}

  OdDbObjectId addLine(const OdGePoint3d& start, const OdGePoint3d& end) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(start);
    line->setEndPoint(end);
    return append(line.get());
  }
  OdDbObjectId addCircle(const OdGePoint3d& centre, double radius) {
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(centre);
    circle->setRadius(radius);
    return append(circle.get());
  }
  // Gives the entity the drawing's defaults, then hands it to model space. The callers' pointers
  // end when they return the id, so the entity is closed before a search opens it.
  OdDbObjectId append(OdDbEntity* entity) {
    const OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    entity->setDatabaseDefaults(database.get());
    return modelSpace->appendEntity(entity);
  }

  OdDbDatabasePtr database;
  apptest::BitmapDrawingView picture;
  // Declared last and so destroyed first; a test that adds it to the view must take it out again
  // before it ends.
  OdStaticRxObject<OSnapManager> snap;
};

TEST_F(ObjectSnap, CandidatesCloserThanFifteenPixelsAreTakenInTheAsymmetricBox) {
  struct Case {
    const char* what;
    OdGePoint3d start, end; // world = pixels from the cursor at the origin, y up
    bool snaps;
    OdGePoint3d snapped;
  };
  // Larger device y is smaller world y: the box reaches 25 pixels down, 5 up.
  const Case cases[] = {
      {"end 15 px below", {0, -15, 0}, {0, -45, 0}, false, {}},
      {"end 14.99 px below", {0, -14.99, 0}, {0, -45, 0}, true, {0, -14.99, 0}},
      {"line 10 px below", {-3, -10, 0}, {3, -10, 0}, true, {-3, -10, 0}},
      {"line 10 px above: outside the box", {-3, 10, 0}, {3, 10, 0}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OdDbObjectId id = addLine(c.start, c.end);
    // A new manager for each case, so that no best candidate is carried over from the one before.
    OdStaticRxObject<OSnapManager> fresh;
    OdGePoint3d point(0.0, 0.0, 0.0);
    const OdGePoint3d before = point;
    fresh.searchSnap(picture.view(), point, nullptr);
    if (c.snaps) {
      EXPECT_EQ(fresh.bestMode(), 1);
      EXPECT_TRUE(point.isEqualTo(c.snapped)) << point.x << ", " << point.y;
    } else {
      EXPECT_EQ(fresh.bestMode(), 0);
      EXPECT_TRUE(sameBits(point, before));
    }
    // Removes the line, or the next case would find its points as well.
    id.openObjectOrThrow(OdDb::kForWrite)->erase();
  }
}

// End points have mode 1 and middles mode 2. A candidate takes over only if it is strictly closer
// and its mode is not higher than the best so far, so the order in which candidates arrive
// matters: an end at 10 holds against a middle at 2, and of two ends at 6 the first stays.
TEST_F(ObjectSnap, ALowerModeWinsOnlyWhenItIsCloserAndStaysOnceBest) {
  struct Candidate {
    double pixels; // along x from the cursor
    OdInt32 mode;
  };
  struct Case {
    const char* what;
    std::vector<Candidate> candidates;
    OdInt32 mode;
    double x;
  };
  const Case cases[] = {
      {"end at 10, then mid at 2", {{10, 1}, {2, 2}}, 1, 10},
      {"mid at 10, then a closer end at 2", {{10, 2}, {2, 1}}, 1, 2},
      {"mid at 5, then an end further away", {{5, 2}, {8, 1}}, 2, 5},
      {"two ends at the same distance", {{6, 1}, {-6, 1}}, 1, 6},
      {"15 px is out, 14.99 in", {{15, 1}, {14.99, 1}}, 1, 14.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OdStaticRxObject<OSnapManager> fresh;
    OdGePoint3d cursor(0.0, 0.0, 0.0);
    // Sets the view and cursor that checkCandidate measures from, so it comes before any
    // candidate. The drawing is empty; only the listed candidates count.
    fresh.beginSearch(picture.view(), &cursor, nullptr);
    for (const Candidate& candidate : c.candidates)
      fresh.checkCandidate(OdGePoint3d(candidate.pixels, 0.0, 0.0), candidate.mode);
    EXPECT_EQ(fresh.bestMode(), c.mode);
    EXPECT_DOUBLE_EQ(fresh.bestPoint().x, c.x);
  }
}

TEST_F(ObjectSnap, CentresAreRememberedUpToEightWithoutRepeats) {
  // The centre lies 4 pixels below the cursor, and the circle passes 2 pixels above it, inside the
  // box.
  addCircle(OdGePoint3d(0.0, -4.0, 0.0), 6.0);
  OdGePoint3d point(0.0, 0.0, 0.0);
  EXPECT_TRUE(snap.searchSnap(picture.view(), point, nullptr));
  EXPECT_EQ(snap.bestMode(), 3);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(0.0, -4.0, 0.0)));
  ASSERT_EQ(snap.centres().length(), 1u);
  // Meeting it again changes nothing but still asks for the markers to be redrawn.
  point.set(0.0, 0.0, 0.0);
  EXPECT_TRUE(snap.searchSnap(picture.view(), point, nullptr));
  EXPECT_EQ(snap.centres().length(), 1u);

  // The memory keeps the last eight distinct entries, the oldest going first.
  OdStaticRxObject<OSnapManager> memory;
  // Markers 0 to 8 are each offered twice. The repeats take no place, so the ninth distinct entry
  // pushes out marker 0 and leaves 1 to 8; if repeats counted, only four distinct markers would
  // fit.
  for (int i = 0; i < 9; ++i) {
    OSnapManager::CentreEntry entry;
    entry.marker = i;
    entry.point.set(i, 0.0, 0.0);
    memory.rememberCentre(entry);
    memory.rememberCentre(entry);
  }
  ASSERT_EQ(memory.centres().length(), 8u);
  EXPECT_EQ(memory.centres()[0].marker, 1);
  EXPECT_EQ(memory.centres()[7].marker, 8);
}

TEST_F(ObjectSnap, TheMarkerIsAYellowSquareAroundTheSnapPoint) {
  addLine(OdGePoint3d(-40.0, -3.0, 0.0), OdGePoint3d(0.0, -3.0, 0.0));
  // The manager is itself the drawable that shows the marker, so it has to be in the view before
  // rendering.
  picture.view()->add(&snap, nullptr);
  OdGePoint3d point(2.0, 1.0, 0.0);
  ASSERT_TRUE(snap.searchSnap(picture.view(), point, nullptr));
  ASSERT_TRUE(point.isEqualTo(OdGePoint3d(0.0, -3.0, 0.0)));
  const ExRenderedImage image = picture.render();
  ASSERT_EQ(image.width, 400u);
  // The end point is pixel (200, 153); the square's sides lie 5 and 6 pixels from it.
  int yellow = 0;
  int yellowFar = 0;
  // The window reaches 13 pixels each way from (200, 153). The larger of dx and dy is constant
  // along a square's side, so 4 to 7 is a band around the expected sides and everything else
  // yellow counts as stray.
  for (int y = 140; y < 167; ++y)
    for (int x = 187; x < 214; ++x) {
      if (image.pixel(x, y) != 0xFFFF00u)
        continue;
      const int dx = std::abs(x - 200);
      const int dy = std::abs(y - 153);
      (std::max(dx, dy) >= 4 && std::max(dx, dy) <= 7 ? yellow : yellowFar)++;
    }
  EXPECT_GE(yellow, 30);
  EXPECT_EQ(yellowFar, 0);
  EXPECT_NE(image.pixel(200, 153), 0xFFFF00u) << "the square is hollow";
  // The view must not keep a pointer to the manager, which is destroyed before it.
  picture.view()->erase(&snap);
}

TEST_F(ObjectSnap, ACursorBeyondDeviceIntegersIsNoSnapAndKeepsTheMarker) {
  addLine(OdGePoint3d(0.0, -3.0, 0.0), OdGePoint3d(30.0, -3.0, 0.0));
  OdGePoint3d point(0.0, 0.0, 0.0);
  ASSERT_TRUE(snap.searchSnap(picture.view(), point, nullptr));
  ASSERT_EQ(snap.bestMode(), 1);
  // A copy, taken while the snap is good, to compare with after the search that fails.
  const OdGePoint3d best = snap.bestPoint();
  // A billion pixels to a unit: the cursor 100 units off lies 1e11 pixels away.
  picture.lookAt(0.0, 0.0, 1e-9);
  // 1e11 is far above 2147483647, the largest 32-bit integer, so this cursor has no device
  // position.
  OdGePoint3d far(100.0, 0.0, 0.0);
  const OdGePoint3d before = far;
  EXPECT_FALSE(snap.searchSnap(picture.view(), far, nullptr));
  EXPECT_TRUE(sameBits(far, before));
  // The refused search also leaves the previous best in place, so the marker has something to
  // show.
  EXPECT_EQ(snap.bestMode(), 1);
  EXPECT_TRUE(sameBits(snap.bestPoint(), best));
}

// Mode n is bit n of the mask: end (1) is 0x2 and centre (3) is 0x8, together 0xA. 0x7BE is bits 1
// to 5 and 7 to 10, the modes that have a box.
TEST_F(ObjectSnap, TheSettingsDialogRebuildsTheMaskFromItsBoxes) {
  struct Case {
    const char* what;
    UINT mask;
    int enable;
    const char16_t* answer;
    UINT expected;
    int expectedEnable;
  };
  const Case cases[] = {
      // Mode 6 has no box: the first OK drops it, and every other unboxed bit.
      {"all on", 0xFFFFFFFFu, 1, u"OK", 0x7BEu, 1},
      {"end and centre, snapping off", 0x2u | 0x8u, 0, u"OK", 0xAu, 0},
      {"cancel keeps the mask", 0xFFFFFFFFu, 1, u"Cancel", 0xFFFFFFFFu, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must exist before DoModal, which does not return until the dialog has been answered.
    apptest::ScriptedAnswers answers({c.answer});
    CSnapSettings dialog;
    dialog.m_nModeMask = c.mask;
    dialog.m_bEnable = c.enable;
    const INT_PTR result = dialog.DoModal();
    // Compared as a string object, since comparing the two pointers would say nothing about their
    // text.
    EXPECT_EQ(result, c.answer == std::u16string(u"OK") ? IDOK : IDCANCEL);
    EXPECT_EQ(dialog.m_nModeMask, c.expected);
    EXPECT_EQ(dialog.m_bEnable, c.expectedEnable);
  }
}

} // namespace

// The module "GripPoints" of the application's module table gives the grips of drawings read from
// files: lines and arcs their stored points, a circle the centre of its extents.
TEST(StartedGripPoints, CorpusEntitiesReportTheirStoredPointsAsGrips) {
  CLumdexApp& app = apptest::startedApp();
  // Counted per kind, so that the test cannot pass by finding no entities of a kind in the files.
  int lines = 0;
  int arcs = 0;
  int circles = 0;
  for (const char* file : {"Line.dwg", "Arc.dwg", "circle.dwg"}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/" + file;
    const OdDbDatabasePtr database = app.readDrawing(OdString(OdAnsiString(path.c_str())));
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrThrow());
      OdGePoint3dArray grips;
      std::vector<OdGePoint3d> expected;
      if (const OdDbLinePtr line = OdDbLine::cast(entity.get()); !line.isNull()) {
        // The order matters as well as the points: start, end, then the middle.
        expected = {line->startPoint(), line->endPoint(),
                    line->startPoint() + (line->endPoint() - line->startPoint()) * 0.5};
        ++lines;
      } else if (const OdDbArcPtr arc = OdDbArc::cast(entity.get()); !arc.isNull()) {
        OdGePoint3d start, end, middle;
        double startParam = 0.0, endParam = 0.0;
        arc->getStartPoint(start);
        arc->getEndPoint(end);
        arc->getStartParam(startParam);
        arc->getEndParam(endParam);
        // Half way between the end parameters is half way along the arc, so this also holds for an
        // arc that passes through angle zero.
        arc->getPointAtParam((startParam + endParam) / 2.0, middle);
        expected = {start, end, middle, arc->center()};
        ++arcs;
      } else if (const OdDbCirclePtr circle = OdDbCircle::cast(entity.get()); !circle.isNull()) {
        OdGeExtents3d extents;
        ASSERT_EQ(circle->getGeomExtents(extents), eOk);
        expected = {extents.minPoint() + (extents.maxPoint() - extents.minPoint()) * 0.5};
        EXPECT_TRUE(expected[0].isEqualTo(circle->center(), OdGeTol(1e-9)));
        ++circles;
      } else {
        // Other kinds of entity have no expected points here and are passed over uncounted.
        continue;
      }
      ASSERT_EQ(entity->getGripPoints(grips), eOk);
      // Guards the indexing below and also catches extra grips.
      ASSERT_EQ(grips.length(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(grips[OdUInt32(i)].isEqualTo(expected[i], OdGeTol(1e-9))) << i;
    }
  }
  EXPECT_GT(lines, 0);
  EXPECT_GT(arcs, 0);
  EXPECT_GT(circles, 0);
}
