// Multileaders drawn: arrowheads, leader lines, doglegs, the frame of the text and their selection
// markers; the extents regeneration, the annotative refusal and explode.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// One drawn primitive with the selection marker in force.
struct Drawn {
  // Polygon and polyline names carry their vertex count, as in "polygon(3)", so comparing the text
  // also checks how many points were drawn. A nested drawable such as a block or an MText appears
  // as "draw".
  std::string name;
  OdGsMarker marker;
};

// The editing, audit and round-trip suites below are aliases of this fixture, so a change here
// reaches them as well. Each test gets a fresh instance, hence a new drawing and newly registered
// classes.
class MLeaderDrawing : public ::testing::Test {
protected:
  // Members are built in this order before the constructor body runs, so the scope and the drawing
  // already exist when the classes register. The destructor body runs before the members go, so
  // the classes are unregistered while the drawing is still alive.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  MLeaderDrawing() {
    // MText is registered through the test helper and its descriptor stored by hand, unlike the
    // two multileader classes with their own registerClass(). The destructor therefore has to undo
    // both halves itself.
    OdDbMText::setClassDescriptor(odTestRegisterCoreClass(
        u"OdDbMText", OdDbEntity::classDescriptor(), &OdDbMText::pseudoConstructor));
    OdDbMLeaderStyle::registerClass();
    OdDbMLeader::registerClass();
  }
  ~MLeaderDrawing() override {
    OdDbMLeader::unregisterClass();
    OdDbMLeaderStyle::unregisterClass();
    // The descriptor is fetched before it is set to null, because classDescriptor() could not
    // supply it afterwards and the class would stay registered.
    OdRxClass* mtextClass = OdDbMText::classDescriptor();
    OdDbMText::setClassDescriptor(nullptr);
    odrxUnregisterClass(mtextClass);
  }

  // Takes a const multileader but gives a mutable implementation, so the tests can set fields
  // directly without going through the public setters. The stored graphics test depends on this to
  // plant bytes without counting as a change.
  static OdDbMLeaderImpl* impl(const OdDbMLeader* leader) {
    return OdDbMLeaderImpl::getImpl(leader);
  }

  // A multileader in model space without content: one root (index 0) at (10, 0, 0) pointing
  // along +X with a dogleg of 2, one straight line (index 0) from the origin through (5, 0, 0),
  // arrow size 1.
  OdDbMLeaderPtr simpleLeader() {
    const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite));
    space->appendEntity(leader.get());
    OdDbMLeaderImpl* data = impl(leader.get());
    // Type 1 draws lines as polylines. The table in the first test shows the other values used
    // here: 0 hides lines and 2 draws them as splines.
    data->leaderLineType = 1;
    data->enableDogleg = true;
    data->doglegLength = 2.0;
    OdDbMLeaderAnnotContextImpl& context = data->context;
    context.arrowSize = 1.0;
    context.planeXAxis = OdGeVector3d::kXAxis;
    context.planeYAxis = OdGeVector3d::kYAxis;
    MLeaderRoot root;
    root.leaderIndex = 0;
    root.connectionPoint = OdGePoint3d(10.0, 0.0, 0.0);
    root.direction = OdGeVector3d::kXAxis;
    // With the direction +X and the connection point at x = 10, a landing of 2 puts the landing
    // end at (12, 0, 0). Many expected values below are either this 12 or the 10 of the connection
    // point. The dogleg length set above is a separate field that happens to hold the same number.
    root.landingDistance = 2.0;
    MLeaderLine line;
    line.leaderLineIndex = 0;
    line.vertices.append(OdGePoint3d::kOrigin);
    // The connection point is not stored as a vertex. The draw adds the end of the line itself,
    // which is why these two vertices come out as a polyline of three points.
    line.vertices.append(OdGePoint3d(5.0, 0.0, 0.0));
    root.leaderLines.append(line);
    context.leaderRoots.append(root);
    return leader;
  }

  static std::vector<Drawn> drawnOf(const OdTestGiRecorder& recorder) {
    std::vector<Drawn> drawn;
    // Pairs the recorder's two lists by index, so it relies on one marker being recorded for each
    // primitive.
    for (std::size_t i = 0; i < recorder.primitives().size(); ++i)
      drawn.push_back({recorder.primitives()[i], recorder.primitiveMarkers()[i]});
    return drawn;
  }

  static std::string describe(const std::vector<Drawn>& drawn) {
    std::string text;
    // Each item ends with a space, the last one too, so the expected strings must keep their
    // trailing space. A draw that produced nothing gives an empty string.
    for (const Drawn& item : drawn)
      text += item.name + "@" + std::to_string(item.marker) + " ";
    return text;
  }

  // The new block holds no entities, so drawing it as an arrowhead records a lone "draw". Tests
  // that need geometry in it reopen the block by the returned id and append to it.
  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        drawing.database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    return table->add(block.get());
  }
};

TEST_F(MLeaderDrawing, LinesArrowheadsAndDoglegsUnderTheirMarkers) {
  // For line index 0 and root index 0 the markers are 1 for the arrowhead, 5001 for the line and
  // 10001 for the dogleg. The order inside the expected string is the drawing order: arrowhead,
  // line, dogleg. In the arrow size 3 row the first segment is 5 long, less than 2 × 3, so there
  // is no arrowhead and the line keeps its start at the origin.
  const struct {
    const char* name;
    std::function<void(OdDbMLeaderImpl&)> change;
    std::string expected;
    // Compared only in rows whose expected text has "polyline(3)"; in the others it is a filler.
    // Where a size 1 arrowhead is drawn the line starts at x = 1, at the arrow's back, otherwise
    // at the vertex itself.
    OdGePoint3d lineStart; // first point of the leader line drawn (when one is)
  } cases[] = {
      {"straight", [](OdDbMLeaderImpl&) {}, "polygon(3)@1 polyline(3)@5001 polyline(2)@10001 ",
       OdGePoint3d(1.0, 0.0, 0.0)},
      {"arrow size 0", [](OdDbMLeaderImpl& d) { d.context.arrowSize = 0.0; },
       "polyline(3)@5001 polyline(2)@10001 ", OdGePoint3d::kOrigin},
      {"first segment shorter than two arrows",
       [](OdDbMLeaderImpl& d) { d.context.arrowSize = 3.0; }, "polyline(3)@5001 polyline(2)@10001 ",
       OdGePoint3d::kOrigin},
      {"entity type 0 hides every line", [](OdDbMLeaderImpl& d) { d.leaderLineType = 0; }, "",
       OdGePoint3d::kOrigin},
      {"line type 0 draws only its arrowhead",
       [](OdDbMLeaderImpl& d) {
         MLeaderLine& line = d.context.leaderRoots[0].leaderLines[0];
         // Bit 0x1 makes the line's own type count in place of the multileader's. Without it the 0
         // below would be ignored and the line drawn as type 1.
         line.overrideFlags = 0x1;
         line.leaderLineType = 0;
       },
       "polygon(3)@1 polyline(2)@10001 ", OdGePoint3d::kOrigin},
      // A one-point line of type 0 has no arrowhead direction: no arrowhead, and the dogleg
      // still draws.
      {"one point without landing",
       [](OdDbMLeaderImpl& d) {
         MLeaderLine& line = d.context.leaderRoots[0].leaderLines[0];
         line.overrideFlags = 0x1;
         line.leaderLineType = 0;
         // Leaves the origin as the single vertex of the line.
         line.vertices.removeAt(1);
       },
       "polyline(2)@10001 ", OdGePoint3d::kOrigin},
      {"vertical attachment has no dogleg",
       [](OdDbMLeaderImpl& d) { d.context.leaderRoots[0].attachmentDirection = 1; },
       "polygon(3)@1 polyline(3)@5001 ", OdGePoint3d(1.0, 0.0, 0.0)},
      {"spline lines have no dogleg", [](OdDbMLeaderImpl& d) { d.leaderLineType = 2; },
       "polygon(3)@1 nurbs@5001 ", OdGePoint3d(1.0, 0.0, 0.0)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A new multileader for each row keeps one row's change from leaking into the next.
    const OdDbMLeaderPtr leader = simpleLeader();
    row.change(*impl(leader.get()));
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.draw(leader.get());
    // The answer is true even in the row where nothing is drawn. False is kept for a refusal, as
    // with annotative multileaders below.
    EXPECT_TRUE(recorder.m_drawAnswer);
    EXPECT_EQ(describe(drawnOf(recorder)), row.expected);
    if (row.expected.find("polyline(3)") != std::string::npos) {
      // The leader line is drawn before the dogleg, so it is the first polyline.
      const std::vector<OdGePoint3d>& line = recorder.polylines()[0];
      EXPECT_TRUE(line.front().isEqualTo(row.lineStart));
      // With the dogleg shown the line ends at the connection point, else at the landing end.
      const bool dogleg = row.expected.find("@10001") != std::string::npos;
      // The one polyline row without a dogleg is the vertical attachment, where the line itself
      // runs on to 10 + 2 = 12.
      EXPECT_TRUE(line.back().isEqualTo(OdGePoint3d(dogleg ? 10.0 : 12.0, 0.0, 0.0)));
    }
    if (row.expected.find("polygon") == 0) {
      // The filled arrow's tip is the line's first vertex.
      EXPECT_TRUE(recorder.polygons()[0][1].isEqualTo(OdGePoint3d::kOrigin));
      // The back corner lies one arrow size along the line and a sixth of it to the side, so the
      // filled arrow is a third as wide as it is long. The rows reaching this check have an arrow
      // size of 1.
      EXPECT_TRUE(recorder.polygons()[0][0].isEqualTo(OdGePoint3d(1.0, -1.0 / 6.0, 0.0)));
      EXPECT_EQ(recorder.traits().m_drawFlags, 16u);
    }
    if (row.expected.find("nurbs") != std::string::npos) {
      // A spline has no dogleg, so the curve covers the landing too and ends at 12 instead of 10.
      OdGePoint3d end = recorder.nurbsCurves()[0].endPoint();
      EXPECT_TRUE(end.isEqualTo(OdGePoint3d(12.0, 0.0, 0.0)));
    }
  }
}

TEST_F(MLeaderDrawing, ArrowheadBlocksPullTheLineBackUnlessDrawnToTheTip) {
  // The names differ in letter case and in the leading underscore. Blocks that are pulled back
  // leave room for their body, so the line starts one arrow size in, at x = 1; the others let the
  // line run to its first vertex.
  const struct {
    const OdChar* block;
    bool pulledBack;
  } cases[] = {
      {u"_Dot", true},      {u"_ClosedBlank", true}, {u"_DotSmall", false},
      {u"_OBLIQUE", false}, {u"None", false},        {u"archtick", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::u16string(row.block).size());
    const OdDbMLeaderPtr leader = simpleLeader();
    impl(leader.get())->arrowheadId = addBlock(row.block);
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.draw(leader.get());
    ASSERT_GE(recorder.primitives().size(), 2u);
    EXPECT_EQ(recorder.primitives()[0], "draw");
    EXPECT_EQ(recorder.primitiveMarkers()[0], 1);
    EXPECT_TRUE(recorder.polylines()[0].front().isEqualTo(
        row.pulledBack ? OdGePoint3d(1.0, 0.0, 0.0) : OdGePoint3d::kOrigin));
  }
}

TEST_F(MLeaderDrawing, ArrowheadOfALineByTheArrowheadList) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdDbMLeaderImpl* data = impl(leader.get());
  const OdDbObjectId entityArrow = addBlock(u"_Dot");
  const OdDbObjectId listArrow = addBlock(u"_Open");
  data->arrowheadId = entityArrow;
  // With an empty list the multileader's own arrowhead applies.
  EXPECT_EQ(data->arrowheadForLine(0), entityArrow);
  const struct {
    int entries;
    bool isDefault;
    OdInt32 line;
    OdDbObjectId expected;
  } cases[] = {
      {1, true, 0, entityArrow},  {1, false, 0, listArrow}, {1, true, 1, listArrow},
      {1, false, 1, entityArrow}, {2, true, 0, listArrow},  {2, false, 1, listArrow},
      {2, true, 2, entityArrow},
  };
  for (const auto& row : cases) {
    data->arrowheads.clear();
    for (int i = 0; i < row.entries; ++i)
      data->arrowheads.append(MLeaderArrowheadEntry{row.isDefault, listArrow});
    EXPECT_EQ(data->arrowheadForLine(row.line), row.expected)
        << row.entries << " " << row.isDefault << " " << row.line;
  }
  // An id that is no block record gives the filled arrow.
  data->arrowheads.clear();
  // A layer id opens a real object of the wrong kind, which must be treated like no arrowhead
  // block at all. The null result stands for the built-in filled arrow.
  data->arrowheadId = drawing.layerZeroId;
  EXPECT_TRUE(data->arrowheadForLine(0).isNull());
}

TEST_F(MLeaderDrawing, ExtentsAnnotativeAndRepeatedVertices) {
  const OdDbMLeaderPtr leader = simpleLeader();
  {
    // Extents cover only the leader-line vertices.
    OdTestGiRecorder recorder(drawing.database.get());
    // In this regeneration type the draw reports a box instead of primitives. The box stops at the
    // last stored vertex, x = 5, and leaves out the connection point at 10 and the arrowhead's
    // width.
    recorder.m_regenType = kOdGiRegenForExtents;
    recorder.draw(leader.get());
    EXPECT_TRUE(recorder.m_drawAnswer);
    ASSERT_EQ(recorder.extents().size(), 1u);
    EXPECT_EQ(recorder.extents()[0].minPoint(), OdGePoint3d::kOrigin);
    EXPECT_EQ(recorder.extents()[0].maxPoint(), OdGePoint3d(5.0, 0.0, 0.0));
  }
  // An annotative multileader refuses both display and explode draws: the answer is false and
  // nothing is recorded. Proxy graphics are the exception, checked after the loop, and are still
  // drawn.
  impl(leader.get())->enableAnnotationScale = true;
  for (const OdGiRegenType type : {kOdGiRegenStandardDisplay, kOdGiRegenForExplode}) {
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = type;
    recorder.draw(leader.get());
    EXPECT_FALSE(recorder.m_drawAnswer) << type;
    EXPECT_TRUE(recorder.primitives().empty()) << type;
  }
  OdTestGiRecorder proxy(drawing.database.get());
  proxy.m_regenType = kOdGiRegenForProxyGraphics;
  proxy.draw(leader.get());
  EXPECT_TRUE(proxy.m_drawAnswer);
  EXPECT_FALSE(proxy.primitives().empty());

  OdGePoint3dArray points;
  // The run 0, 0, 1, 1, 1, 2 shrinks to 0, 1, 2.
  for (double x : {0.0, 0.0, 1.0, 1.0, 1.0, 2.0})
    points.append(OdGePoint3d(x, 0.0, 0.0));
  // The result is false when points were removed and true when there was nothing to remove, as the
  // second call on the cleaned array shows. The array is changed in place.
  EXPECT_FALSE(OdDbMLeaderImpl::removeRepeatedVertices(points));
  ASSERT_EQ(points.length(), 3u);
  EXPECT_EQ(points[2], OdGePoint3d(2.0, 0.0, 0.0));
  EXPECT_TRUE(OdDbMLeaderImpl::removeRepeatedVertices(points));
}

TEST_F(MLeaderDrawing, GeometricExtentsHoldTheArrowheads) {
  // The line runs from the origin to (5, 0); the arrowhead at the origin points to -X.
  const OdDbObjectId tickBlock = addBlock(u"_Tick");
  {
    // The inner braces end the write access to the block before the extents are computed from it.
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(tickBlock.openObjectOrThrow(OdDb::kForWrite));
    const OdDbLinePtr tick = OdDbLine::createObject();
    // The block is deliberately lopsided. Turned by pi, the line from (-1, -1) to (0, 1) runs from
    // (1, 1) to (0, -1), so the box starts at x = 0. Without the turn its minimum x would be -1.
    tick->setStartPoint(OdGePoint3d(-1.0, -1.0, 0.0));
    tick->setEndPoint(OdGePoint3d(0.0, 1.0, 0.0));
    block->appendEntity(tick.get());
  }
  const struct {
    const char* name;
    // An arrow size of 2.6 needs a first segment of at least 5.2, and this one is 5 long, so the
    // box stays flat at y = 0 just as with size 0.
    double arrowSize;
    bool block;
    OdGePoint3d min;
    OdGePoint3d max;
  } cases[] = {
      {"filled arrow", 1.0, false, {0.0, -1.0 / 6.0, 0.0}, {5.0, 1.0 / 6.0, 0.0}},
      {"arrow block", 1.0, true, {0.0, -1.0, 0.0}, {5.0, 1.0, 0.0}}, // turned by pi
      {"no arrow size", 0.0, false, {0.0, 0.0, 0.0}, {5.0, 0.0, 0.0}},
      {"segment under twice the size", 2.6, false, {0.0, 0.0, 0.0}, {5.0, 0.0, 0.0}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const OdDbMLeaderPtr leader = simpleLeader();
    impl(leader.get())->context.arrowSize = row.arrowSize;
    if (row.block)
      impl(leader.get())->arrowheadId = tickBlock;
    OdGeExtents3d extents;
    // Unlike the extents regeneration above, getGeomExtents() includes the arrowhead. The maximum
    // x of 5 shows that it leaves out the connection point and the dogleg.
    ASSERT_EQ(leader->getGeomExtents(extents), eOk);
    EXPECT_TRUE(extents.minPoint().isEqualTo(row.min, OdGeTol(1e-9)))
        << extents.minPoint().x << " " << extents.minPoint().y;
    EXPECT_TRUE(extents.maxPoint().isEqualTo(row.max, OdGeTol(1e-9)))
        << extents.maxPoint().x << " " << extents.maxPoint().y;
  }

  // The arrowhead's line ends at the connection point when the dogleg is shown, else at the
  // landing end: a lone vertex 1.5 short of the connection point has its arrowhead only then.
  for (const bool dogleg : {true, false}) {
    SCOPED_TRACE(dogleg);
    const OdDbMLeaderPtr leader = simpleLeader();
    OdDbMLeaderImpl* data = impl(leader.get());
    data->enableDogleg = dogleg;
    data->context.leaderRoots[0].leaderLines[0].vertices.removeAt(1);
    // With the dogleg the arrowhead's segment ends at 10 and is 1.5 long, under twice the arrow
    // size of 1, so no arrowhead widens the box. Without it the segment ends at 12 and is 3.5
    // long, so the arrowhead adds 1/6 to the height.
    data->context.leaderRoots[0].leaderLines[0].vertices[0] = OdGePoint3d(8.5, 0.0, 0.0);
    OdGeExtents3d extents;
    ASSERT_EQ(leader->getGeomExtents(extents), eOk);
    EXPECT_NEAR(extents.maxPoint().y, dogleg ? 0.0 : 1.0 / 6.0, 1e-9);
  }

  // Block content: scaled by the content's scale under override bit 0x200000 or without a
  // style that opens, else by the style's block scale.
  const OdDbObjectId contentBlock = addBlock(u"Mark");
  {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(contentBlock.openObjectOrThrow(OdDb::kForWrite));
    const OdDbLinePtr mark = OdDbLine::createObject();
    mark->setStartPoint(OdGePoint3d::kOrigin);
    // Extents from (0, 0) to (2, 1) make the scale readable on both axes: placed at x = 20, a
    // scale of 2 gives the maximum (24, 2) and a scale of 3 gives (26, 3).
    mark->setEndPoint(OdGePoint3d(2.0, 1.0, 0.0));
    block->appendEntity(mark.get());
  }
  const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
  style->setBlockScale(3.0, 3.0, 3.0);
  const OdDbObjectId styleId = style->postMLeaderStyleToDb(drawing.database, u"Marks");
  // The content's scale is 2 and the style's is 3, so the result tells which one was used. The
  // style wins in the single row where it is set and the override bit is not.
  const struct {
    bool styled;
    bool overridden;
    double scale;
  } blocks[] = {{false, false, 2.0}, {true, true, 2.0}, {true, false, 3.0}};
  for (const auto& row : blocks) {
    SCOPED_TRACE(testing::Message() << row.styled << row.overridden);
    const OdDbMLeaderPtr marked = simpleLeader();
    OdDbMLeaderImpl* data = impl(marked.get());
    if (row.styled)
      data->styleId = styleId;
    if (row.overridden)
      data->overrideFlags |= 0x200000;
    // Kind 1 creates an MLContent_Block and kind 2, used further down, an MLContent_Text. The
    // unchecked cast is right only while the number and the type agree.
    auto* content = static_cast<MLContent_Block*>(data->context.setContent(1));
    content->blockRecordId = contentBlock;
    content->location = OdGePoint3d(20.0, 0.0, 0.0);
    content->scale[0] = content->scale[1] = content->scale[2] = 2.0;
    OdGeExtents3d box;
    marked->contentExtents(box);
    EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(20.0, 0.0, 0.0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(OdGePoint3d(20.0 + 2.0 * row.scale, row.scale, 0.0)));
  }

  const OdDbMLeaderPtr leader = simpleLeader();
  OdGePoint3dArray one;
  // An arrowhead takes its direction from the first two points. With a single point the second
  // lookup must throw instead of reading past the end of the array.
  one.append(OdGePoint3d::kOrigin);
  OdGeExtents3d extents;
  EXPECT_THROW(
      impl(leader.get())
          ->addArrowheadExtents(leader.get(), impl(leader.get())->context, one, 0, extents),
      OdError_InvalidIndex);
}

TEST_F(MLeaderDrawing, TextContentWithFrameOrUnderline) {
  static ExSystemServices services;
  const OdTestServicesScope files(&services);
  // The font module starts after the services are in place. The guard object below is declared
  // last, so it shuts the module down first, also when a failed ASSERT leaves the test early.
  odInitFontModule();
  struct FontModule {
    ~FontModule() { odUninitFontModule(); }
  } fontModule;
  drawing.addTextStyleTable();
  for (const bool frame : {true, false}) {
    SCOPED_TRACE(frame);
    const OdDbMLeaderPtr leader = simpleLeader();
    OdDbMLeaderImpl* data = impl(leader.get());
    data->contentType = 2;
    data->enableFrameText = frame;
    OdDbMLeaderAnnotContextImpl& context = data->context;
    context.textHeight = 1.0;
    context.textLeftAttachment = 6; // underline of the first line
    context.landingGap = 0.5;
    MLContent_Text* text = static_cast<MLContent_Text*>(context.setContent(2));
    text->text = u"NOTE";
    text->direction = OdGeVector3d::kXAxis;
    // The text starts at the landing end plus the gap, 12 + 0.5 = 12.5. Its y of 0.5 is off the
    // landing, which lies at y = 0.
    text->location = OdGePoint3d(12.5, 0.5, 0.0);
    text->attachment = 1;
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.draw(leader.get());
    // The MText is drawn as a nested drawable (its own primitives under pushed transforms),
    // then the frame or underline outside any transform.
    const std::vector<Drawn> drawn = drawnOf(recorder);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].name, "draw");
    EXPECT_EQ(drawn[0].marker, 15001);
    // Steps over whatever primitives the nested text recorded under its own marker. Their number
    // depends on the font, so the position of the frame or underline cannot be fixed in advance.
    std::size_t next = 1;
    while (next < drawn.size() && drawn[next].marker == 15001)
      ++next;
    ASSERT_LT(next, drawn.size()) << describe(drawn);
    EXPECT_EQ(drawn[next].name, frame ? "polyline(5)" : "polyline(2)");
    EXPECT_EQ(drawn[next].marker, 15002);
    ASSERT_FALSE(recorder.polylines().empty());
    // Content is drawn before the leader lines, so the first polyline is the frame or the
    // underline and not the leader line.
    const std::vector<OdGePoint3d>& line = recorder.polylines()[0];
    // Built from the same context as the drawn text, so its box and width can serve as the
    // reference. No width is written into the test, as it depends on the font.
    const OdDbMTextPtr mtext = data->buildMText(leader.get(), context);
    if (frame) {
      // A closed loop 0.1 × text height outside the text box.
      OdGePoint3d box[4];
      OdDbMLeaderImpl::textBoxCorners(mtext.get(), box);
      EXPECT_TRUE(line.front().isEqualTo(line.back()));
      // Corner 0 moves left and up and corner 2 right and down, so they are the top left and the
      // bottom right. The offset of 0.1 comes from the text height of 1.
      EXPECT_TRUE(line[0].isEqualTo(box[0] + OdGeVector3d(-0.1, 0.1, 0.0)));
      EXPECT_TRUE(line[2].isEqualTo(box[2] + OdGeVector3d(0.1, -0.1, 0.0)));
    } else {
      // From the landing end along the text's width and the gap.
      EXPECT_TRUE(line[0].isEqualTo(OdGePoint3d(12.0, 0.0, 0.0)));
      // The underline bridges the gap before the text and stops at the text's end, so its length
      // is 0.5 plus the width.
      EXPECT_NEAR(line[1].x, 12.5 + mtext->actualWidth(), 1e-9);
    }
    // The geometric extents: the text's, widened by the landing gap along its direction, and
    // the leader line with its arrowhead.
    OdGeExtents3d textBox;
    ASSERT_EQ(mtext->getGeomExtents(textBox), eOk);
    OdGeExtents3d content;
    leader->contentExtents(content);
    // The gap is added at both ends along the text's direction, and the top edge stays as it was.
    // The same values hold with the frame on, so its offset of 0.1 does not enter the extents.
    EXPECT_NEAR(content.minPoint().x, textBox.minPoint().x - 0.5, 1e-9);
    EXPECT_NEAR(content.maxPoint().x, textBox.maxPoint().x + 0.5, 1e-9);
    EXPECT_NEAR(content.maxPoint().y, textBox.maxPoint().y, 1e-9);
    OdGeExtents3d all;
    ASSERT_EQ(leader->getGeomExtents(all), eOk);
    EXPECT_EQ(all.minPoint().x, 0.0);
    // The lower edge is whichever reaches further down: the filled arrow's corner at -1/6 or the
    // text box.
    EXPECT_NEAR(all.minPoint().y, std::min(-1.0 / 6.0, textBox.minPoint().y), 1e-9);
    EXPECT_NEAR(all.maxPoint().x, textBox.maxPoint().x + 0.5, 1e-9);
  }
}

TEST_F(MLeaderDrawing, ExplodeGivesTheDrawnEntitiesInOrder) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdRxObjectPtrArray entities;
  // Explode follows the drawing order seen in the first test: arrowhead, line, dogleg.
  ASSERT_EQ(leader->explode(entities), eOk);
  // The arrow (a solid), the leader line (a polyline) and the dogleg (a line).
  ASSERT_EQ(entities.length(), 3u);
  EXPECT_FALSE(OdDbSolid::cast(entities[0]).isNull());
  // The leader line has three points, so it must not come back as a plain line, while the
  // two-point dogleg does.
  EXPECT_TRUE(OdDbLine::cast(entities[1]).isNull());
  const OdDbLinePtr dogleg = OdDbLine::cast(entities[2]);
  EXPECT_EQ(dogleg->startPoint(), OdGePoint3d(10.0, 0.0, 0.0));
  EXPECT_EQ(dogleg->endPoint(), OdGePoint3d(12.0, 0.0, 0.0));

  // Nothing to draw: 153.
  impl(leader.get())->leaderLineType = 0;
  entities.clear();
  EXPECT_EQ(leader->explode(entities), eCanNotExplodeEntity);
  EXPECT_TRUE(entities.isEmpty());
}

// Without font services the text cannot be drawn: a display draw reports the error, the proxy
// graphics of a save keep what was drawn before it.
TEST_F(MLeaderDrawing, ProxyGraphicsSurviveAContentThatCannotDraw) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdDbMLeaderImpl* data = impl(leader.get());
  data->contentType = 2;
  // The kind and its content are both set, but this test never starts the font module, so the
  // failure comes from drawing the text and not from missing data.
  MLContent_Text* text = static_cast<MLContent_Text*>(data->context.setContent(2));
  text->text = u"NOTE";
  text->direction = OdGeVector3d::kXAxis;
  OdTestGiRecorder display(drawing.database.get());
  EXPECT_THROW(display.draw(leader.get()), OdError);
  OdTestGiRecorder proxy(drawing.database.get());
  // The regeneration type is the one difference between the two draws. It decides whether the same
  // error reaches the caller or is swallowed with a true answer.
  proxy.m_regenType = kOdGiRegenForProxyGraphics;
  EXPECT_NO_THROW(proxy.draw(leader.get()));
  EXPECT_TRUE(proxy.m_drawAnswer);
}

// Graphics the file gave a multileader are what it writes while it is unchanged; a change closed
// drops them, and the multileader draws its own.
TEST_F(MLeaderDrawing, StoredGraphicsLastUntilTheMultileaderChanges) {
  // Only the id is kept. The temporary pointer ends with the statement, so the multileader is
  // closed and the lambdas below can open it in the mode they need.
  const OdDbObjectId id = simpleLeader()->objectId();
  const auto open = [&](OdDb::OpenMode mode) {
    return OdDbMLeader::cast(id.openObjectOrThrow(mode).get());
  };
  const auto written = [&](bool ownRelease = true) {
    const OdDbMLeaderPtr leader = open(OdDb::kForRead);
    const OdDb::DwgVersion own = leader->database()->originalFileVersion();
    // Picks a release on the other side of kAC1021 from the drawing's own: an own release of
    // kAC1021 or later gives kAC1015, an earlier one gives kAC1024. The two therefore never
    // coincide.
    const OdDb::DwgVersion other = own >= OdDb::kAC1021 ? OdDb::kAC1015 : OdDb::kAC1024;
    OdBinaryData graphics;
    impl(leader.get())->writeProxyGraphics(leader.get(), graphics, ownRelease ? own : other);
    return std::vector<OdUInt8>(graphics.begin(), graphics.end());
  };
  const std::vector<OdUInt8> drawn = written();
  // The bytes planted below number exactly 8, so drawn graphics must be longer for the length to
  // tell the two apart.
  ASSERT_GT(drawn.size(), 8u);
  const OdUInt8 stored[] = {8, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<OdUInt8> storedData(std::begin(stored), std::end(stored));
  {
    // As the reader does: no change of the multileader.
    const OdDbMLeaderPtr leader = open(OdDb::kForRead);
    // The bytes go in through the implementation while the multileader is open for reading, so
    // closing it does not count as a change and they are kept.
    OdUInt8* bytes = impl(leader.get())->resizeGraphicsData(sizeof stored);
    std::copy(stored, stored + sizeof stored, bytes);
  }
  // Opened for writing and closed at once, without a change. This alone must not drop the stored
  // graphics.
  open(OdDb::kForWrite);
  EXPECT_EQ(written(), storedData);
  EXPECT_NE(written(false), storedData) << "another release's form is drawn";
  // The setter makes a real change, and the temporary closes at the end of the statement, which is
  // when the stored bytes go. The longer dogleg also makes the redrawn graphics differ from the
  // first ones.
  open(OdDb::kForWrite)->setDoglegLength(0, 3.0);
  const std::vector<OdUInt8> redrawn = written();
  EXPECT_GT(redrawn.size(), 8u);
  EXPECT_NE(redrawn, storedData);
  EXPECT_NE(redrawn, drawn);
}

using MLeaderEditing = MLeaderDrawing;

TEST_F(MLeaderEditing, TransformMovesEveryPointAndMirrorsBlockContentOnce) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdDbMLeaderImpl* data = impl(leader.get());
  const OdGeMatrix3d scale = OdGeMatrix3d::scaling(2.0, OdGePoint3d::kOrigin);
  ASSERT_EQ(leader->transformBy(scale), eOk);
  // The reference stays in use across the later transforms, so it relies on transformBy() changing
  // the roots in place.
  const MLeaderRoot& root = data->context.leaderRoots[0];
  EXPECT_EQ(root.connectionPoint, OdGePoint3d(20.0, 0.0, 0.0));
  // Not normalised: the landing grows with the direction, its distance stays.
  EXPECT_EQ(root.direction, OdGeVector3d(2.0, 0.0, 0.0));
  // The landing end still scales correctly: 20 + 2 × 2 = 24, twice the original 12. Scaling the
  // distance as well would count the factor twice. The arrow size is left alone too.
  EXPECT_EQ(root.landingDistance, 2.0);
  EXPECT_EQ(root.leaderLines[0].vertices[1], OdGePoint3d(10.0, 0.0, 0.0));
  EXPECT_EQ(data->context.arrowSize, 1.0);

  // Non-uniform: refused, nothing changes; the copy asks for an explode.
  const OdGeMatrix3d stretch = OdGeMatrix3d::scaling(OdGeScale3d(2.0, 1.0, 1.0));
  EXPECT_EQ(leader->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(root.connectionPoint, OdGePoint3d(20.0, 0.0, 0.0));
  OdDbEntityPtr copy;
  // The same matrix gives a different error here than in transformBy(). Callers can take this one
  // as a request to explode first and transform the pieces.
  EXPECT_EQ(leader->getTransformedCopy(stretch, copy), eExplodeBeforeTransform);
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(0.0, 5.0, 0.0));
  ASSERT_EQ(leader->getTransformedCopy(move, copy), eOk);
  EXPECT_EQ(impl(OdDbMLeader::cast(copy.get()).get())->context.leaderRoots[0].connectionPoint,
            OdGePoint3d(20.0, 5.0, 0.0));
  EXPECT_EQ(root.connectionPoint, OdGePoint3d(20.0, 0.0, 0.0));

  // Block content mirrored about the Y axis: the X axis turns, so the text direction flag
  // toggles; mirrored about the X axis the Y axis turns back.
  data->contentType = 1;
  MLContent_Block* block = static_cast<MLContent_Block*>(data->context.setContent(1));
  // Gives the content a matrix that matches its present placement, so the mirrorings below start
  // from a consistent state.
  block->transformation = block->blockTransform();
  const OdGeMatrix3d mirrorY =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis));
  // The mirroring turns the X axis from (2, 0, 0) to (-2, 0, 0). It is then flipped back and the
  // flag records the reversal, so the block is not mirrored a second time.
  ASSERT_EQ(leader->transformBy(mirrorY), eOk);
  // (The axes carry the earlier scale of 2.)
  EXPECT_TRUE(data->textDirectionNegative);
  EXPECT_TRUE(data->context.planeXAxis.isEqualTo(OdGeVector3d(2.0, 0.0, 0.0)));
  EXPECT_TRUE(data->context.planeYAxis.isEqualTo(OdGeVector3d(0.0, 2.0, 0.0)));
  const OdGeMatrix3d mirrorX =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis));
  ASSERT_EQ(leader->transformBy(mirrorX), eOk);
  // The flag stays as the first mirroring left it: turning the Y axis back does not toggle it.
  EXPECT_TRUE(data->textDirectionNegative);
  EXPECT_TRUE(data->context.planeYAxis.isEqualTo(OdGeVector3d(0.0, 2.0, 0.0)));

  // A kind without its content: 4.
  data->context.content.reset();
  EXPECT_EQ(leader->transformBy(move), eNotApplicable);
}

using MLeaderAudit = MLeaderDrawing;

TEST_F(MLeaderAudit, LinetypeAndTextStyle) {
  drawing.addTextStyleTable();
  // The two "bad" flags agree in each row, which lets the loop test badLinetype alone to pick out
  // the clean row.
  const struct {
    bool fix;
    bool badLinetype;
    bool badStyle;
  } cases[] = {{false, true, true}, {true, true, true}, {true, false, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.fix) + std::to_string(row.badLinetype));
    const OdDbMLeaderPtr leader = simpleLeader();
    OdDbMLeaderImpl* data = impl(leader.get());
    data->contentType = 2;
    MLContent_Text* text = static_cast<MLContent_Text*>(data->context.setContent(2));
    // A layer id opens a valid object of the wrong kind for a linetype as well as for a text
    // style, so the audit must check the kind and not just whether the id opens.
    data->leaderLineTypeId = row.badLinetype ? drawing.layerZeroId : drawing.continuousId;
    text->textStyleId =
        row.badStyle ? drawing.layerZeroId : drawing.database->getTextStyleStandardId();
    OdTestAuditInfo audit;
    audit.setFixMode(row.fix);
    leader->audit(&audit);
    if (!row.badLinetype) {
      EXPECT_TRUE(audit.m_errors.empty());
      continue;
    }
    ASSERT_EQ(audit.m_errors.size(), 2u);
    EXPECT_EQ(audit.m_errors[0].value.leftPart(12), OdString(u"LineType Id "));
    EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
    EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to default LineType \"ByLayer\""));
    // Both name the invalid id, not the multileader's own.
    EXPECT_EQ(audit.m_errors[0].value,
              OdString(u"LineType Id ") + oddbFormatObjectId(drawing.layerZeroId));
    EXPECT_EQ(audit.m_errors[1].value,
              OdString(u"TextStyle (") + oddbFormatObjectId(drawing.layerZeroId) + u")");
    EXPECT_EQ(audit.m_errors[1].defaultValue, OdString(u"Set to Default"));
    // Both errors are counted in either mode. Only fix mode repairs them, setting the linetype to
    // ByLayer and replacing the text style id, while a check-only audit leaves both ids as they
    // were.
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), row.fix ? 2 : 0);
    EXPECT_EQ(data->leaderLineTypeId == drawing.byLayerId, row.fix);
    EXPECT_EQ(text->textStyleId == drawing.layerZeroId, !row.fix);
  }
}

using MLeaderRoundTrip = MLeaderDrawing;

// The round-trip xrecord's items as "code value" texts; empty without the xrecord.
std::vector<std::string> roundTripItems(const OdDbObject* object) {
  std::vector<std::string> items;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull());
  if (dictionary.isNull())
    return items;
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(
      dictionary->getEntryId(OdString(u"ACAD_XREC_ROUNDTRIP")).openObjectOrNull());
  if (xrecord.isNull())
    return items;
  // Walks the chain in stored order, so the comparisons below check the order of sections and
  // items as well as their values.
  for (OdResBufPtr item = xrecord->getResBufChain(object->database()); !item.isNull();
       item = item->next()) {
    std::string text = std::to_string(item->groupCode()) + " ";
    switch (item->groupCode()) {
    case 102:
      text += item->getString().ansiChars();
      break;
    case 40:
    case 41:
      text += std::to_string(item->getDouble());
      break;
    case 91:
    case 92:
    case 93:
      text += std::to_string(item->getInt32());
      break;
    case 295:
      text += std::to_string(int(item->getBool()));
      break;
    case 340:
    case 341:
      // Ids are shown as a fixed word, which keeps the expected text independent of the handles in
      // a particular drawing.
      text += "id";
      break;
    default:
      // Codes not listed above are read as 16-bit integers. A code holding another type needs its
      // own case before it appears in an expected list.
      text += std::to_string(item->getInt16());
      break;
    }
    items.push_back(text);
  }
  return items;
}

void setRoundTripItems(OdDbObject* object, const OdResBufPtr& chain) {
  object->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(chain.get());
}

// Sections by release: a 2010 save writes only the 2012 one; up to 2007 each line with override
// bits gets a section numbered by the lines written, its 91 counting all lines.
TEST_F(MLeaderRoundTrip, SectionsByReleaseAndLineOverrides) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdDbMLeaderImpl* data = impl(leader.get());
  MLeaderRoot& root = data->context.leaderRoots[0];
  MLeaderLine second = root.leaderLines[0];
  second.leaderLineIndex = 1;
  // 0x22 is 34, the "93 34" of the expected section. With these bits the section carries one
  // colour and one arrowhead id.
  second.overrideFlags = 0x22;
  second.arrowheadId = drawing.byBlockId;
  root.leaderLines.append(second);
  data->extendLeaderToText = true;
  // The second line has override bits, yet no line section appears for this release.
  data->decomposeForSave(leader.get(), OdDb::kDwg, OdDb::kAC1024);
  EXPECT_EQ(roundTripItems(leader.get()),
            (std::vector<std::string>{"102 ACAD_ROUNDTRIP_2012_MLEADER", "295 1"}));
  // A save to a newer release comes between the two checks. The exact list expected after the next
  // save also shows that nothing of the 2012 section is left over.
  data->decomposeForSave(leader.get(), OdDb::kDwg, OdDb::kAC1027);
  data->extendLeaderToText = false;
  data->decomposeForSave(leader.get(), OdDb::kDxf, OdDb::kAC1021);
  const std::string color = std::to_string(OdInt32(second.color.color()));
  EXPECT_EQ(
      roundTripItems(leader.get()),
      (std::vector<std::string>{"102 Leaderline0", "91 1", "92 " + color, "341 id", "93 34"}));
  // Read back: the line takes its values; the xrecord and the dictionary go.
  root.leaderLines[1].overrideFlags = 0;
  root.leaderLines[1].arrowheadId = OdDbObjectId();
  data->composeForLoad(leader.get(), OdDb::kDxf, OdDb::kAC1021, nullptr);
  EXPECT_EQ(root.leaderLines[1].overrideFlags, 0x22u);
  EXPECT_EQ(root.leaderLines[1].arrowheadId, drawing.byBlockId);
  EXPECT_TRUE(leader->extensionDictionary().isNull());
}

// A vertically attached multileader without content saved to 2007: the fold moves the landing
// into the connection point and attaches horizontally; the 2010 section keeps the values from
// before the fold, so that loading restores them all.
TEST_F(MLeaderRoundTrip, FoldAndUnfoldOfAVerticalAttachment) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdDbMLeaderImpl* data = impl(leader.get());
  OdDbMLeaderAnnotContextImpl& context = data->context;
  MLeaderRoot& root = context.leaderRoots[0];
  root.attachmentDirection = 1;
  data->textAttachmentDirection = 1;
  context.textLeftAttachment = 0;
  context.textRightAttachment = 8;
  // Both sections hold the values from before the fold. The attachments 0 and 8 sit under codes
  // 174 and 175 in the context's section but under 173 and 174 in the multileader's, so the codes
  // must be read per section.
  data->decomposeForSave(leader.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_EQ(roundTripItems(leader.get()),
            (std::vector<std::string>{"102 ROUNDTRIP_MLCONTEXT", "272 1", "174 0", "175 8", "91 0",
                                      "40 2.000000", "102 ACAD_ROUNDTRIP_2010_MLEADER", "272 1",
                                      "173 0", "174 8", "41 2.000000"}));
  // The landing is folded in: 10 + 2 = 12, with the distance then set to 0 so that the end point
  // does not move.
  EXPECT_EQ(root.connectionPoint, OdGePoint3d(12.0, 0.0, 0.0));
  EXPECT_EQ(root.landingDistance, 0.0);
  EXPECT_EQ(context.textLeftAttachment, 4);
  EXPECT_EQ(context.textRightAttachment, 0);
  EXPECT_EQ(data->doglegLength, 0.0);
  EXPECT_EQ(data->overrideFlags & 0x2001000u, 0x2001000u);

  // Both directions are set back to horizontal, so the value 1 after loading can only come from
  // the xrecord.
  root.attachmentDirection = 0;
  data->textAttachmentDirection = 0;
  data->composeForLoad(leader.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  // Unfolding subtracts the restored landing again, 12 - 2 = 10. If the distance were restored
  // without moving the point, the landing would end at 14.
  EXPECT_EQ(root.connectionPoint, OdGePoint3d(10.0, 0.0, 0.0));
  EXPECT_EQ(root.landingDistance, 2.0);
  EXPECT_EQ(root.attachmentDirection, 1);
  EXPECT_EQ(data->textAttachmentDirection, 1);
  EXPECT_EQ(context.textLeftAttachment, 0);
  EXPECT_EQ(context.textRightAttachment, 8);
  EXPECT_EQ(data->doglegLength, 2.0);
  EXPECT_TRUE(leader->extensionDictionary().isNull());
}

// The reader skips a section it does not know unless its name begins with "A": then it stops
// and keeps the xrecord for whoever knows it.
TEST_F(MLeaderRoundTrip, UnknownSections) {
  const OdDbMLeaderPtr leader = simpleLeader();
  OdDbMLeaderImpl* data = impl(leader.get());
  // Builds four items: the given section name, one 272 item belonging to it, then a known section
  // and its 295 value. Whether 295 takes effect shows if the reader got past the first section.
  const auto chain = [](const char16_t* unknown) {
    OdResBufPtr first = OdResBuf::newRbFromOdString(102, OdString(unknown));
    OdResBufPtr skipped = OdResBuf::newRbInt16(272, 1);
    OdResBufPtr section = OdResBuf::newRbFromOdString(102, u"ACAD_ROUNDTRIP_2012_MLEADER");
    OdResBufPtr extend = OdResBuf::newRb(295);
    extend->setBool(true);
    first->setNext(skipped);
    skipped->setNext(section);
    section->setNext(extend);
    return first;
  };
  setRoundTripItems(leader.get(), chain(u"ZEBRA"));
  data->composeForLoad(leader.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  EXPECT_TRUE(data->extendLeaderToText);
  // The 272 of the skipped section must not leak out: the same code sets this direction in the
  // known sections, and here it stays 0.
  EXPECT_EQ(data->textAttachmentDirection, 0);
  EXPECT_TRUE(leader->extensionDictionary().isNull());

  // A line section naming a line the multileader lacks is passed over like an unknown one.
  data->extendLeaderToText = false;
  OdResBufPtr line = chain(u"Leaderline0");
  // The multileader has a single line, so ordinal 99 matches none.
  OdResBufPtr ordinal = OdResBuf::newRbInt32(91, 99);
  // The new item is linked to the rest of the chain before it replaces the 272 item. In the other
  // order the way to the known section would be lost.
  ordinal->setNext(line->next()->next());
  line->setNext(ordinal);
  setRoundTripItems(leader.get(), line);
  data->composeForLoad(leader.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  EXPECT_TRUE(data->extendLeaderToText);
  EXPECT_TRUE(leader->extensionDictionary().isNull());

  data->extendLeaderToText = false;
  setRoundTripItems(leader.get(), chain(u"ACAD_ROUNDTRIP_2030_MLEADER"));
  data->composeForLoad(leader.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  // The name begins with "A", so the reader stops before the 2012 section behind it. The flag
  // stays false and the four items remain for a later reader.
  EXPECT_FALSE(data->extendLeaderToText);
  EXPECT_EQ(roundTripItems(leader.get()).size(), 4u);
}

} // namespace
