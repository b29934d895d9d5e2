// Section drawing: the plane, the line, back lines and volume outlines with their selection
// markers; the cut geometry request and the settings given to generated entities.

#include "database/entities/sections/OdDbSection.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "database/entities/sections/OdDbSectionImpl.h"
#include "database/entities/sections/OdDbSectionManager.h"
#include "database/entities/sections/OdDbSectionSettingsImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Registers the section classes for the life of one test. The drawing tests run worldDraw against
// a recorder and compare what it kept.
class SectionDrawing : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  SectionDrawing() {
    oddbRegisterVisualStyleDataClasses();
    OdDbVisualStyle::registerClass();
    OdDbSectionSettings::registerClass();
    OdDbSectionManager::registerClass();
    OdDbSection::registerClass();
  }
  ~SectionDrawing() override {
    // The database goes first because it can hold objects of the classes about to be unregistered.
    // Leaving it to the member's own destructor would be too late, since that runs after this
    // body. The classes then go in the reverse of the order in which they were registered.
    drawing.database.release();
    OdDbSection::unregisterClass();
    OdDbSectionManager::unregisterClass();
    OdDbSectionSettings::unregisterClass();
    OdDbVisualStyle::unregisterClass();
    oddbUnregisterVisualStyleDataClasses();
  }

  // Writes the fields straight into the implementation object, so that unusual states such as no
  // points or a front count of 0 can be built. The section belongs to no database until a test
  // adds it.
  static OdDbSectionPtr section(OdInt32 state, std::vector<OdGePoint3d> points, OdInt32 front) {
    const OdDbSectionPtr result = OdDbSection::createObject();
    OdDbSectionImpl* data = OdDbSectionImpl::getImpl(result.get());
    data->m_state = state;
    for (const OdGePoint3d& point : points)
      data->m_points.append(point);
    data->m_frontVertexCount = front;
    data->m_upDirection = OdGeVector3d(0, 0, 1);
    return result;
  }

  struct Line {
    OdGePoint3d from, to;
    OdGsMarker marker;
  };
  // The two-point polylines drawn, with the selection marker in force at each.
  static std::vector<Line> lines(const OdTestGiRecorder& recorder) {
    std::vector<Line> result;
    // Markers are looked up by position among the primitives and points by position among the
    // polylines, hence two separate counters.
    std::size_t polyline = 0;
    for (std::size_t i = 0; i < recorder.primitives().size(); ++i) {
      if (recorder.primitives()[i] != "polyline(2)")
        continue;
      const std::vector<OdGePoint3d>& points = recorder.polylines().at(polyline++);
      result.push_back({points[0], points[1], recorder.primitiveMarkers()[i]});
    }
    return result;
  }
};

TEST_F(SectionDrawing, PlaneSectionDrawsItsPlaneThenItsLine) {
  const OdDbSectionPtr plane = section(OdDbSection::kPlane, {{0, 0, 0}, {10, 0, 0}}, 2);
  OdTestGiRecorder recorder(drawing.database.get());
  EXPECT_TRUE(plane->worldDraw(&recorder.worldDraw()));
  ASSERT_EQ(recorder.shells().size(), 1u);
  // The section line runs along X at z = 0, and the plane reaches 5 up and 5 down from it. The
  // corners follow the top edge and return along the bottom one.
  EXPECT_EQ(recorder.shells()[0].vertices,
            (std::vector<OdGePoint3d>{{0, 0, 5}, {10, 0, 5}, {10, 0, -5}, {0, 0, -5}}));
  // The leading 4 is the number of corners, followed by their vertex indices.
  EXPECT_EQ(recorder.shells()[0].faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  const std::vector<Line> drawn = lines(recorder);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].to, OdGePoint3d(10, 0, 0));
  EXPECT_EQ(drawn[0].marker, 2);
  // The plane's colour index 9 and 30% opacity, then the colour put back.
  const OdTestSubEntityTraits& traits = recorder.traits();
  // The product is 76.5, which the conversion cuts to 76; the mask picks the low byte of the
  // stored transparency for the comparison.
  EXPECT_EQ(traits.m_transparency & 0xFF, OdUInt32(0.3 * 255));
}

TEST_F(SectionDrawing, BoundaryAndVolumeMarkers) {
  const std::vector<OdGePoint3d> points = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  {
    const OdDbSectionPtr boundary = section(OdDbSection::kBoundary, points, 2);
    OdTestGiRecorder recorder(drawing.database.get());
    boundary->worldDraw(&recorder.worldDraw());
    const std::vector<Line> drawn = lines(recorder);
    ASSERT_EQ(drawn.size(), 4u);
    std::vector<OdGsMarker> markers;
    for (const Line& line : drawn)
      markers.push_back(line.marker);
    // The front line P0-P1 has marker 2, and the back lines P1-P2 and P2-P3 have 3 and 4. The
    // closing line P3-P0 repeats 4.
    EXPECT_EQ(markers, (std::vector<OdGsMarker>{2, 3, 4, 4}));
    EXPECT_EQ(drawn[3].from, points[3]);
    EXPECT_EQ(drawn[3].to, points[0]);
  }
  const OdDbSectionPtr volume = section(OdDbSection::kVolume, points, 2);
  OdTestGiRecorder recorder(drawing.database.get());
  volume->worldDraw(&recorder.worldDraw());
  const std::vector<Line> drawn = lines(recorder);
  // Four lines as in the boundary, four each for the top and bottom outlines, and two vertical
  // edges: 4 + 4 + 4 + 2 = 14.
  ASSERT_EQ(drawn.size(), 14u);
  // From the fifth line on, the marker equals the line's position counted from one, so marker 5 is
  // at index 4. The loop starts there because the closing line of a boundary shares its marker
  // with the line before it.
  for (OdGsMarker marker = 5; marker <= 14; ++marker)
    EXPECT_EQ(drawn[std::size_t(marker - 1)].marker, marker);
  EXPECT_EQ(drawn[4].from, OdGePoint3d(0, 0, 5));  // top outline
  EXPECT_EQ(drawn[8].from, OdGePoint3d(0, 0, -5)); // bottom outline
  EXPECT_EQ(drawn[12].from, OdGePoint3d(0, 5, 5)); // vertical edge at P3
  EXPECT_EQ(drawn[13].to, OdGePoint3d(10, 5, -5)); // and at P2
}

// Lines that the points cannot form are left out instead of failing the draw.
TEST_F(SectionDrawing, TooFewPointsDrawWhatTheyCan) {
  struct Case {
    OdInt32 state;
    std::vector<OdGePoint3d> points;
    std::size_t lines;
  };
  const Case cases[] = {
      {OdDbSection::kBoundary, {}, 0},
      {OdDbSection::kVolume, {}, 0},
      // The closing line, the top and bottom closing lines and one vertical edge.
      {OdDbSection::kVolume, {{1, 1, 1}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    const OdDbSectionPtr broken = section(c.state, c.points, 0);
    OdTestGiRecorder recorder(drawing.database.get());
    EXPECT_TRUE(broken->worldDraw(&recorder.worldDraw()));
    EXPECT_EQ(lines(recorder).size(), c.lines);
  }
  // A front count of 0 in a boundary draws the back lines from P0.
  const OdDbSectionPtr back =
      section(OdDbSection::kBoundary, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 0);
  OdTestGiRecorder recorder(drawing.database.get());
  back->worldDraw(&recorder.worldDraw());
  // Without front vertices no shell is drawn. The three lines are P0-P1, P1-P2 and the closing
  // line P2-P0.
  EXPECT_TRUE(recorder.shells().empty());
  EXPECT_EQ(lines(recorder).size(), 3u);
}

TEST_F(SectionDrawing, NewSectionsMakeTheirVisualStyle) {
  OdDbObjectId id;
  {
    const OdDbSectionPtr plane = section(OdDbSection::kPlane, {{0, 0, 0}, {10, 0, 0}}, 2);
    // The handle is fixed so that the style name is known in advance: its hexadecimal digits
    // follow "AcSection" in the lookup below. The section pointer ends with this block, and the
    // section is opened again by id at the end.
    id = drawing.database->addObject(plane.get(), drawing.modelSpaceId, OdDbHandle(0x2F1));
  }
  const OdDbDictionaryPtr styles =
      OdDbDictionary::cast(drawing.database->getVisualStyleDictionaryId(false).openObjectOrThrow());
  ASSERT_FALSE(styles.isNull());
  const OdDbObjectId styleId = styles->getEntryId(u"AcSection2F1");
  ASSERT_FALSE(styleId.isNull());
  const OdDbVisualStylePtr style = OdDbVisualStyle::cast(styleId.openObjectOrThrow());
  EXPECT_EQ(style->type(), 10);
  EXPECT_TRUE(style->internalFlag());
  // The same 30% opacity that the plane is drawn with.
  EXPECT_DOUBLE_EQ(style->faceStyle().opacityLevel(), 0.3);
  EXPECT_EQ(style->edgeStyle().edgeColor().color(), 0xC3000007u);
  // The section has to refer to the very entry found in the dictionary, not to a second style.
  EXPECT_EQ(OdDbSectionImpl::getImpl(OdDbSection::cast(id.openObjectOrThrow()).get())
                ->sectionVisualStyleId(false),
            styleId);
}

TEST_F(SectionDrawing, GeometryWithoutAToolIsInvalidInput) {
  const OdDbSectionPtr plane = section(OdDbSection::kPlane, {{0, 0, 0}, {10, 0, 0}}, 2);
  OdDbEntityPtrArray entities, lists[5];
  // Filled beforehand to show that the failing call neither empties nor extends this list.
  lists[2].append(drawing.newEntity());
  EXPECT_EQ(
      plane->makeSectionGeometry(entities, lists[0], lists[1], lists[2], lists[3], lists[4], false),
      eInvalidInput);
  EXPECT_EQ(lists[2].length(), 1u);
}

TEST_F(SectionDrawing, SettingsAreAppliedToGeneratedEntities) {
  const OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
  drawing.database->addObject(settings.get());
  const OdDbEntityPtr entity = drawing.newEntity();
  // Differs from the 8 expected later, so the check cannot pass without the call having set the
  // colour.
  entity->setColorIndex(3);
  OdDbEntityPtrArray list;
  list.append(entity);

  // Type 2's fill: colour 8 on layer "0" with linetype "Continuous".
  OdDbSectionImpl::applySettingsTo(list, settings.get(), 2);
  EXPECT_EQ(entity->colorIndex(), 8);
  EXPECT_EQ(entity->layerId(), drawing.layerZeroId);
  EXPECT_EQ(entity->linetypeId(), drawing.continuousId);

  // The live type only sets the database defaults.
  static_cast<OdDbSectionSettingsImpl*>(OdDbObjectImpl::getImpl(settings.get()))->m_currentType = 1;
  // Puts the colour back, so that the 8 from the first call cannot be mistaken for a result of the
  // second.
  entity->setColorIndex(3);
  OdDbSectionImpl::applySettingsTo(list, settings.get(), 8);
  // The defaults of type 1 with kind 8 hold colour index 1, so another index shows that this
  // record's colour was not applied.
  EXPECT_NE(entity->colorIndex(), 1);
}

} // namespace
