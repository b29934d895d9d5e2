// Grips of multileaders: the dogleg, the leader-line vertices and the text, their moves, and the
// grip-data records of a leader, a leader line and the content.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The status check is non-fatal because this helper has to return a value. If the call fails, the
// points gathered so far still come back, and the caller's own comparison reports them as well.
std::vector<OdGePoint3d> gripsOf(const OdDbEntity* entity) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getGripPoints(points), eOk);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

// Compares in order, so a test that uses it also fixes the sequence of the grips. The fatal size
// check leaves only this helper. The calling test runs on after a mismatch.
void expectPoints(const std::vector<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected,
                  const char* what) {
  // Must stop here on a difference in size, since the loop indexes both vectors by the expected
  // count.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(actual[i].distanceTo(expected[i]) < 1e-9)
        << what << " " << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

// Keeps the order and any repeats of the values. Some moves depend on the order in which grips are
// named.
OdGeIntArray indicesOf(std::initializer_list<OdInt32> values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

// One grip-data entry reduced to what the tests compare: the application data that a later move
// passes back to name the grip, and the place of the grip.
struct Record {
  OdIntPtr code;
  OdGePoint3d point;
};

// The constructor registers the entity classes, and SetUp starts the grip module only afterwards.
// On the way out TearDown stops the module while those classes are still registered, then the
// destructor removes them, and the members go last.
class MleaderGrips : public ::testing::Test {
protected:
  MleaderGrips() {
    // The text class gets its descriptor by hand here instead of through a registerClass call, so
    // the destructor has to clear and unregister it by hand too.
    OdDbMText::setClassDescriptor(odTestRegisterCoreClass(
        u"OdDbMText", OdDbEntity::classDescriptor(), &OdDbMText::pseudoConstructor));
    OdDbMLeaderStyle::registerClass();
    OdDbMLeader::registerClass();
    odInitFontModule();
    drawing.addTextStyleTable();
  }
  ~MleaderGrips() override {
    // Undoes the constructor from its end to its beginning: fonts first, then the multileader, its
    // style, and the text class.
    odUninitFontModule();
    OdDbMLeader::unregisterClass();
    OdDbMLeaderStyle::unregisterClass();
    // The descriptor is fetched before it is cleared, because the unregistering call below still
    // needs the pointer.
    OdRxClass* mtextClass = OdDbMText::classDescriptor();
    OdDbMText::setClassDescriptor(nullptr);
    odrxUnregisterClass(mtextClass);
  }
  void SetUp() override {
    module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    module->initApp();
  }
  void TearDown() override {
    module->uninitApp();
    module->deleteModule();
  }

  // A multileader in model space: one leader (index 0) coming from the left, its dogleg of 2
  // from (10, 0, 0) to the landing end (12, 0, 0), one straight line (index 0) from the origin
  // through (5, 0, 0), and the text "NOTE" at (12.5, 0, 0) behind a landing gap of 0.5.
  OdDbMLeaderPtr leader() {
    const OdDbMLeaderPtr result = OdDbMLeader::createObject();
    // The multileader goes into model space so that it has an object id, which path() puts into
    // the subentity paths.
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite));
    space->appendEntity(result.get());
    OdDbMLeaderImpl* data = OdDbMLeaderImpl::getImpl(result.get());
    data->leaderLineType = 1;
    data->enableDogleg = true;
    data->doglegLength = 2.0;
    data->contentType = 2;
    OdDbMLeaderAnnotContextImpl& context = data->context;
    context.arrowSize = 1.0;
    context.textHeight = 1.0;
    context.landingGap = 0.5;
    context.contentKind = 2;
    context.planeXAxis = OdGeVector3d::kXAxis;
    context.planeYAxis = OdGeVector3d::kYAxis;
    // The text content has to be created before its fields can be filled. Kind 2 is the one whose
    // content can be cast to MLContent_Text, and it matches the content types set above.
    MLContent_Text* text = static_cast<MLContent_Text*>(context.setContent(2));
    text->text = u"NOTE";
    text->direction = OdGeVector3d::kXAxis;
    // The x value is the sum of the layout: connection point 10, dogleg 2 and landing gap 0.5 give
    // 12.5. Changing one of these numbers alone would break the positions in kGrips.
    text->location = OdGePoint3d(12.5, 0.0, 0.0);
    text->attachment = 1;
    MLeaderRoot root;
    root.leaderIndex = 0;
    root.connectionPoint = OdGePoint3d(10.0, 0.0, 0.0);
    root.direction = OdGeVector3d::kXAxis;
    // Repeats the dogleg length of 2 set on the multileader. The tests read the length per leader
    // through doglegLength(0).
    root.landingDistance = 2.0;
    MLeaderLine line;
    line.leaderLineIndex = 0;
    // Only two vertices are stored. The third one that the grips and getVertex(0, 2) report at
    // (10, 0, 0) comes from the root's connection point.
    line.vertices.append(OdGePoint3d::kOrigin);
    line.vertices.append(OdGePoint3d(5.0, 0.0, 0.0));
    root.leaderLines.append(line);
    context.leaderRoots.append(root);
    return result;
  }

  // Expects eOk for whatever marker it is given, so a marker without grips has to answer an empty
  // list and not an error.
  std::vector<Record> recordsOf(const OdDbMLeader* entity, OdInt32 marker) {
    OdDbGripDataPtrArray grips;
    EXPECT_EQ(
        entity->getSubentGripPoints(path(entity, marker), grips, 1.0, 3, OdGeVector3d::kZAxis, 0),
        eOk);
    std::vector<Record> records;
    for (const OdDbGripInfoPtr& grip : grips)
      records.push_back({grip->appData(), grip->gripPoint()});
    return records;
  }

  // Builds a path of one id, the entity's own. The part that is meant is told by the marker alone,
  // as the subentity type stays null.
  static OdDbSubentityPath path(const OdDbEntity* entity, OdInt32 marker) {
    OdDbObjectIdArray ids;
    ids.append(entity->objectId());
    return OdDbSubentityPath(ids, OdDb::kNullSubentType, marker);
  }

  // Members are built from top to bottom and destroyed in reverse, so the drawing lives inside the
  // entity scope.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  // The font files of the text, found through the system's file services.
  ExSystemServices services;
  // Holds the address of the services object above, which therefore has to be declared first and
  // outlive it.
  OdTestServicesScope files{&services};
  OdRxModule* module = nullptr;
};

// C (the landing end), the dogleg middle, E (the root's connection point), the line's vertices
// with the derived last one at E again, and the text location.
const std::vector<OdGePoint3d> kGrips = {{12, 0, 0}, {11, 0, 0}, {10, 0, 0},  {0, 0, 0},
                                         {5, 0, 0},  {10, 0, 0}, {12.5, 0, 0}};

TEST_F(MleaderGrips, MultileaderGripsLieOnItsDoglegLinesAndText) {
  const OdDbMLeaderPtr multileader = leader();
  expectPoints(gripsOf(multileader.get()), kGrips, "grips");
  OdGePoint3dArray stretch;
  EXPECT_EQ(multileader->getStretchPoints(stretch), eOk);
  // Just the count is compared: the stretch points are as many as the grips, seven here.
  EXPECT_EQ(stretch.length(), kGrips.size());

  // Text attached at its top right: C stays by the left edge of the text box, gap 0.5 before it.
  {
    const OdDbMLeaderPtr right = leader();
    MLContent_Text* text = OdDbMLeaderImpl::getImpl(right.get())->context.textContent();
    text->attachment = 3;
    text->location = OdGePoint3d(15, 0, 0);
    // The width is read after the attachment and location are set. The expected positions are
    // built from it, so the test doesn't depend on the metrics of a particular font.
    const double width = right->mtext()->actualWidth();
    ASSERT_GT(width, 0.0);
    const std::vector<OdGePoint3d> grips = gripsOf(right.get());
    ASSERT_EQ(grips.size(), kGrips.size());
    // The right edge of the text is at 15, its left edge at 15 - width, and the gap takes 0.5
    // more. The connection point lies the dogleg length of 2 further left. A width of 3 would give
    // 11.5 and 9.5.
    EXPECT_TRUE(grips[0].isEqualTo(OdGePoint3d(14.5 - width, 0, 0)));
    EXPECT_TRUE(grips[2].isEqualTo(OdGePoint3d(12.5 - width, 0, 0)));
  }

  // Spline leader lines or a vertical attachment: each leader offers only E.
  OdDbMLeaderImpl::getImpl(multileader.get())->leaderLineType = 2;
  // The first two of the seven grips, C and the dogleg middle, drop out. The line keeps its
  // derived end, so (10, 0, 0) still appears twice.
  expectPoints(gripsOf(multileader.get()),
               {{10, 0, 0}, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {12.5, 0, 0}}, "spline");
  // The straight line type is put back first, so that the attachment direction alone accounts for
  // the five grips.
  OdDbMLeaderImpl::getImpl(multileader.get())->leaderLineType = 1;
  OdDbMLeaderImpl::getImpl(multileader.get())->textAttachmentDirection = 1;
  EXPECT_EQ(gripsOf(multileader.get()).size(), 5u);
  // Invisible leader lines: none.
  OdDbMLeaderImpl::getImpl(multileader.get())->leaderLineType = 0;
  // The text grip goes as well, and the call still answers eOk, which gripsOf checks.
  EXPECT_TRUE(gripsOf(multileader.get()).empty());
}

TEST_F(MleaderGrips, MultileaderGripMovesDragTheDoglegVerticesAndText) {
  // One drag and its outcome: how far the content moves, the dogleg length afterwards, and the two
  // stored line vertices.
  struct Case {
    const char* name;
    std::vector<OdInt32> indices;
    OdGeVector3d offset;
    OdGeVector3d contentMoved;
    double dogleg;
    std::vector<OdGePoint3d> line;
  };
  const std::vector<OdGePoint3d> line = {{0, 0, 0}, {5, 0, 0}};
  // Grips 0 to 2 are C, the middle and E, 3 to 5 the line, 6 the text. Only the part of a drag
  // along the dogleg counts for its ends: (-2/3, 0.3) on C gives a length of 2 - 2/3 = 4/3. A drag
  // of 3 towards the other end would pass it, so it is ignored. Naming the text ends the walk
  // through the indices, which is why {6, 3} leaves vertex 0 alone and {3, 6} moves it.
  const Case cases[] = {
      // Towards E by a third, off the line: the content follows, the dogleg shortens, E stays.
      {"start towards E", {0}, {-2.0 / 3.0, 0.3, 0}, {-2.0 / 3.0, 0, 0}, 4.0 / 3.0, line},
      {"start away from E", {0}, {1, 0, 0}, {1, 0, 0}, 3.0, line},
      {"start beyond E", {0}, {-3, 0, 0}, {0, 0, 0}, 2.0, line},
      {"middle", {1}, {0, 1, 0}, {0, 1, 0}, 2.0, line},
      {"end away from C", {2}, {-1, 0.5, 0}, {0, 0, 0}, 3.0, line},
      {"end past C", {2}, {3, 0, 0}, {0, 0, 0}, 2.0, line},
      {"vertex", {4}, {0, 1, 0}, {0, 0, 0}, 2.0, {{0, 0, 0}, {5, 1, 0}}},
      {"derived last vertex", {5}, {0, 1, 0}, {0, 0, 0}, 2.0, line},
      {"text ends the list", {6, 3}, {1, 1, 0}, {1, 1, 0}, 2.0, line},
      {"vertex then text", {3, 6}, {1, 1, 0}, {1, 1, 0}, 2.0, {{1, 1, 0}, {5, 0, 0}}},
      {"no grip", {99, -1}, {1, 1, 0}, {0, 0, 0}, 2.0, line},
  };
  for (const Case& row : cases) {
    const OdDbMLeaderPtr multileader = leader();
    // An empty index list succeeds and must change nothing, because the checks below measure from
    // the untouched layout.
    EXPECT_EQ(multileader->moveGripPointsAt(indicesOf({}), {1, 1, 0}), eOk);
    OdGeIntArray indices;
    for (const OdInt32 index : row.indices)
      indices.append(index);
    EXPECT_EQ(multileader->moveGripPointsAt(indices, row.offset), eOk) << row.name;
    EXPECT_TRUE(multileader->textLocation().isEqualTo(OdGePoint3d(12.5, 0, 0) + row.contentMoved))
        << row.name;
    EXPECT_NEAR(multileader->doglegLength(0), row.dogleg, 1e-12) << row.name;
    const std::vector<OdGePoint3d> grips = gripsOf(multileader.get());
    ASSERT_EQ(grips.size(), kGrips.size()) << row.name;
    // C sits at the moved content; E lies the dogleg length beyond it.
    EXPECT_TRUE(grips[0].isEqualTo(OdGePoint3d(12, 0, 0) + row.contentMoved)) << row.name;
    // The dogleg runs along x in each row, as no drag turns it. For the row "middle", C is at (12,
    // 1, 0) and E follows to (10, 1, 0).
    EXPECT_TRUE(grips[2].isEqualTo(grips[0] - OdGeVector3d::kXAxis * row.dogleg)) << row.name;
    expectPoints({grips[3], grips[4]}, row.line, row.name);
  }
}

// With a length of 0 neither end can be dragged. Even pulling E away from C, which lengthens a
// dogleg of 2, leaves it at 0, and both moves still answer eOk.
TEST_F(MleaderGrips, DoglegOfNoLengthIgnoresItsGrips) {
  const OdDbMLeaderPtr multileader = leader();
  multileader->setDoglegLength(0, 0.0);
  EXPECT_EQ(multileader->moveGripPointsAt(indicesOf({0}), {-0.5, 0, 0}), eOk);
  EXPECT_EQ(multileader->moveGripPointsAt(indicesOf({2}), {-0.5, 0, 0}), eOk);
  EXPECT_EQ(multileader->doglegLength(0), 0.0);
  EXPECT_EQ(multileader->textLocation(), OdGePoint3d(12.5, 0, 0));
}

TEST_F(MleaderGrips, MultileaderGripDataOfItsLeadersLinesAndContent) {
  const OdDbMLeaderPtr multileader = leader();
  const auto expectRecords = [](const std::vector<Record>& actual,
                                const std::vector<Record>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(actual[i].code, expected[i].code) << what << " " << i;
      EXPECT_TRUE(actual[i].point.isEqualTo(expected[i].point)) << what << " " << i;
    }
  };
  // Marker 10001 names the leader, and its codes 1, 2 and 3 stand for C, the dogleg middle and E.
  expectRecords(recordsOf(multileader.get(), 10001),
                {{1, {12, 0, 0}}, {2, {11, 0, 0}}, {3, {10, 0, 0}}}, "leader");
  // A line starts with code 6 for the point where it attaches, here C. Its vertices follow from
  // code 7 on, so vertex 1 has code 8 and the derived end code 9.
  expectRecords(recordsOf(multileader.get(), 5001),
                {{6, {12, 0, 0}}, {7, {0, 0, 0}}, {8, {5, 0, 0}}, {9, {10, 0, 0}}}, "line");
  expectRecords(recordsOf(multileader.get(), 15001), {{4, {12.5, 0, 0}}}, "text");
  for (const OdInt32 marker : {15004, 10002, 5002, 5000, 20000})
    EXPECT_TRUE(recordsOf(multileader.get(), marker).empty()) << marker;
  // Without a shown dogleg: no leader records, and a line attaches at E.
  OdDbMLeaderImpl::getImpl(multileader.get())->textAttachmentDirection = 1;
  EXPECT_TRUE(recordsOf(multileader.get(), 10001).empty());
  EXPECT_EQ(recordsOf(multileader.get(), 5001).front().point, OdGePoint3d(10, 0, 0));
  // The horizontal attachment has to be back before the moves below, since the dogleg start is
  // among the grips they name.
  OdDbMLeaderImpl::getImpl(multileader.get())->textAttachmentDirection = 0;

  // Moves by (path, application data): dogleg start, vertex 1, text; a path of another
  // entity and the attachment record of a shown dogleg change nothing.
  OdDbSubentityPathArray paths;
  OdDbVoidPtrArray codes;
  // Paths and codes are parallel arrays: entry i of one belongs to entry i of the other. Adding
  // both here keeps their lengths equal.
  const auto add = [&](const OdDbSubentityPath& path, OdIntPtr code) {
    paths.append(path);
    codes.append(code);
  };
  add(path(multileader.get(), 10001), 1);
  add(path(multileader.get(), 5001), 8);
  add(path(multileader.get(), 5001), 6);
  add(OdDbSubentityPath(OdDbObjectIdArray(), OdDb::kNullSubentType, 15001), 4);
  add(path(multileader.get(), 15001), 4);
  add(path(multileader.get(), 15004), 5);
  EXPECT_EQ(multileader->moveSubentGripPoints(paths, codes, {-0.5, 0, 0}, 0), eOk);
  // The start dragged by 0.5 (content and dogleg start with it), then the text by 0.5 more.
  EXPECT_EQ(multileader->textLocation(), OdGePoint3d(11.5, 0, 0));
  // Only the drag of the start shortens the dogleg, from 2 to 1.5. The later move of the text
  // leaves the length alone.
  EXPECT_NEAR(multileader->doglegLength(0), 1.5, 1e-12);
  OdGePoint3d vertex;
  // Vertex 1 goes from 5 to 4.5, moved once by its own code 8.
  multileader->getVertex(0, 1, vertex);
  EXPECT_EQ(vertex, OdGePoint3d(4.5, 0, 0));
}

TEST_F(MleaderGrips, MoveMLeaderMovesThePartsOfItsType) {
  struct Case {
    int type;
    OdGePoint3d first;
    OdGePoint3d second;
    OdGeVector3d content;
  };
  const OdGeVector3d v(0, 2, 0);
  // Each type moves less than the one before: 0 takes everything, 1 leaves the first vertex, 2
  // takes the content with the connection point, and 3 moves nothing but still answers eOk.
  const Case cases[] = {
      {0, {0, 2, 0}, {5, 2, 0}, v},
      {1, {0, 0, 0}, {5, 2, 0}, v},
      {2, {0, 0, 0}, {5, 0, 0}, v},
      {3, {0, 0, 0}, {5, 0, 0}, {}},
  };
  for (const Case& row : cases) {
    const OdDbMLeaderPtr multileader = leader();
    EXPECT_EQ(multileader->moveMLeader(v, row.type), eOk);
    OdGePoint3d first, second, last;
    multileader->getVertex(0, 0, first);
    multileader->getVertex(0, 1, second);
    // Vertex 2 isn't stored in the line. It follows the connection point, so its expected offset
    // below is that of the content.
    multileader->getVertex(0, 2, last);
    EXPECT_EQ(first, row.first) << row.type;
    EXPECT_EQ(second, row.second) << row.type;
    EXPECT_EQ(last, OdGePoint3d(10, 0, 0) + row.content) << row.type;
    EXPECT_EQ(multileader->textLocation(), OdGePoint3d(12.5, 0, 0) + row.content) << row.type;
  }
}

TEST_F(MleaderGrips, MultileaderExtensionRefusesAnotherClass) {
  const OdDbMTextPtr text = OdDbMText::createObject();
  // Called directly, because the class of a text would not lead to the multileader extension. The
  // lambdas below return nothing, so the expected code arrives as a thrown error.
  const OdStaticRxObject<OdDbMleaderGripPointsPE> extension;
  OdGePoint3dArray points;
  EXPECT_EQ(odTestCodeOf([&] { extension.getGripPoints(text.get(), points); }),
            eNotThatKindOfClass);
  EXPECT_EQ(odTestCodeOf([&] { extension.moveGripPointsAt(text.get(), indicesOf({0}), {}); }),
            eNotThatKindOfClass);
  OdDbGripDataPtrArray grips;
  EXPECT_EQ(odTestCodeOf([&] {
              extension.getSubentGripPoints(text.get(), path(text.get(), 15001), grips, 1.0, 3,
                                            OdGeVector3d::kZAxis, 0);
            }),
            eNotThatKindOfClass);
}

} // namespace
