#include "display/devices/directx/tests/D3dGeometryFixture.h"

#include "graphics/system/nodes/OdGsHighlightBranch.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class D3dDisplayList : public D3dGeometryFixture {
protected:
  ExGiDirectXMetafilePtr beginList() {
    ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(m_geometry->newMetafile().get());
    m_geometry->beginMetafile(list.get(), &vectorizer());
    return list;
  }
  void playAndClear(const ExGiDirectXMetafilePtr& list) {
    m_d3d->calls.clear();
    m_d3d->draws.clear();
    m_geometry->playMetafile(list.get());
  }
  // A polyline of n points along x.
  void line(int n, double y = 0.0) {
    std::vector<OdGePoint3d> points;
    for (int i = 0; i < n; ++i)
      points.emplace_back(i, y, 0.0);
    polyline(points);
  }
  template <class Record>
  static int countOf(const D3dHeadRecord& chain) {
    int n = 0;
    for (const D3dRecord* record : records(chain))
      n += dynamic_cast<const Record*>(record) != nullptr;
    return n;
  }
};

// Short polylines join one line list; long ones become strips of their own, the threshold
// rising from 12 to 32 points while lines are being collected.
TEST_F(D3dDisplayList, PolylinesPackIntoListsAndStrips) {
  struct Case {
    std::vector<int> polylines;
    std::vector<std::pair<D3DPRIMITIVETYPE, UINT>> draws;
  };
  const std::vector<Case> cases = {
      {{12}, {{D3DPT_LINELIST, 11}}},
      {{13}, {{D3DPT_LINESTRIP, 12}}},
      {{2, 13}, {{D3DPT_LINELIST, 13}}},
      {{2, 32}, {{D3DPT_LINELIST, 32}}},
      {{2, 33, 3}, {{D3DPT_LINELIST, 1}, {D3DPT_LINESTRIP, 32}, {D3DPT_LINELIST, 2}}},
  };
  setMode(1);
  for (const Case& c : cases) {
    std::string label;
    for (int n : c.polylines)
      label += std::to_string(n) + " ";
    SCOPED_TRACE(label);
    ExGiDirectXMetafilePtr list = beginList();
    for (int n : c.polylines)
      line(n);
    m_geometry->endMetafile();
    EXPECT_TRUE(list->chains[1].isEmpty());
    EXPECT_TRUE(list->chains[2].isEmpty());
    playAndClear(list);
    ASSERT_EQ(m_d3d->draws.size(), c.draws.size());
    for (std::size_t i = 0; i < c.draws.size(); ++i) {
      EXPECT_EQ(m_d3d->draws[i].type, c.draws[i].first);
      EXPECT_EQ(m_d3d->draws[i].count, c.draws[i].second);
      EXPECT_EQ(m_d3d->draws[i].fvf, kD3dPlainFvf);
    }
  }
  // The twelve-point line list holds its 22 vertices as pairs.
  ExGiDirectXMetafilePtr list = beginList();
  line(12);
  m_geometry->endMetafile();
  ASSERT_EQ(list->plainVertices0.length(), 22u);
  EXPECT_EQ(list->plainVertices0[1].x, 1.0f);
  EXPECT_EQ(list->plainVertices0[2].x, 1.0f);
  EXPECT_EQ(list->plainVertices0[21].x, 11.0f);
}

// Chain 0 takes the lines of 3D, chain 1 unlit triangles and the lines of 2D in their order,
// chain 2 lit triangles, drawn lit with clockwise culling that is switched off again.
TEST_F(D3dDisplayList, OutputsGoToTheirChainsAndPlayWithTheirStates) {
  setMode(0);
  ExGiDirectXMetafilePtr flat = beginList();
  line(2);
  triangle();
  line(2, 5.0);
  m_geometry->endMetafile();
  EXPECT_TRUE(flat->chains[0].isEmpty());
  EXPECT_TRUE(flat->chains[2].isEmpty());
  playAndClear(flat);
  ASSERT_EQ(m_d3d->draws.size(), 3u);
  EXPECT_EQ(m_d3d->draws[0].type, D3DPT_LINELIST);
  EXPECT_EQ(m_d3d->draws[1].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(m_d3d->draws[2].type, D3DPT_LINELIST);
  EXPECT_EQ(m_d3d->draws[2].vertex<D3dPlainVertex>(0).y, 5.0f);

  setMode(5);
  m_geometry->setTwoSided(true);
  ExGiDirectXMetafilePtr shaded = beginList();
  line(2);
  triangle();
  triangle();
  m_geometry->endMetafile();
  EXPECT_EQ(shaded->litVertices.length(), 12u); // two triangles, each with its back
  playAndClear(shaded);
  ASSERT_EQ(m_d3d->draws.size(), 2u);
  EXPECT_EQ(m_d3d->draws[0].type, D3DPT_LINELIST);
  EXPECT_EQ(m_d3d->draws[0].fvf, kD3dPlainFvf);
  EXPECT_EQ(m_d3d->draws[1].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(m_d3d->draws[1].count, 4u);
  EXPECT_EQ(m_d3d->draws[1].fvf, kD3dLitFvf);
  const D3dLitVertex front = m_d3d->draws[1].vertex<D3dLitVertex>(0);
  const D3dLitVertex back = m_d3d->draws[1].vertex<D3dLitVertex>(5);
  EXPECT_EQ(back.x, front.x);
  EXPECT_EQ(back.nz, -front.nz);
  EXPECT_EQ(m_d3d->renderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  EXPECT_EQ(m_d3d->renderState(D3DRS_LIGHTING), DWORD(TRUE));
  std::vector<DWORD> cullModes;
  for (const auto& [state, value] : m_d3d->renderStatesSet)
    if (state == D3DRS_CULLMODE)
      cullModes.push_back(value);
  EXPECT_EQ(cullModes, (std::vector<DWORD>{D3DCULL_CW, D3DCULL_NONE}));
}

// Highlighting: an entity recorded highlighted without subentity markers holds no highlight
// records and takes the state of the vectoriser at play time; one whose highlighting is switched
// on inside the recording ends every chain as it found it.
TEST_F(D3dDisplayList, HighlightRecordsKeepTheVectoriserState) {
  setMode(5);
  vectorizer().setHighlighted(true);
  ExGiDirectXMetafilePtr whole = beginList();
  line(2);
  triangle();
  m_geometry->endMetafile();
  for (const D3dHeadRecord& chain : whole->chains)
    EXPECT_EQ(countOf<D3dBaseHighlightingRecord>(chain), 0);
  vectorizer().setHighlighted(false);
  playAndClear(whole);
  EXPECT_FALSE(vectorizer().isHighlighted());

  // Off at the start, on for the triangle: chain 2 turns it on, and since the recorder's state
  // is on at the end the list leaves the vectoriser highlighted, as the entity was drawn.
  ExGiDirectXMetafilePtr part = beginList();
  line(2);
  vectorizer().setHighlighted(true);
  triangle();
  vectorizer().setHighlighted(false);
  m_geometry->endMetafile();
  EXPECT_EQ(countOf<D3dBaseHighlightingRecord>(part->chains[0]), 0);
  EXPECT_EQ(countOf<D3dBeginHighlightingRecord>(part->chains[2]), 1);
  playAndClear(part);
  EXPECT_TRUE(vectorizer().isHighlighted());
  vectorizer().setHighlighted(false);

  // Highlighted with a subentity marker: recorded from off; the last chain, left on, is closed
  // by an end record once the state is off again.
  OdTestDrawablePtr drawable = odTestNewDrawable();
  OdGsHighlightBranchPtr branch = OdGsHighlightBranch::create(drawable.get());
  ASSERT_TRUE(branch);
  branch->addMarker(7);
  vectorizer().setHighlightBranch(branch.get());
  vectorizer().setHighlighted(true);
  ExGiDirectXMetafilePtr marked = beginList();
  triangle();
  vectorizer().setHighlighted(false);
  line(2);
  m_geometry->endMetafile();
  vectorizer().setHighlightBranch(nullptr);
  EXPECT_EQ(countOf<D3dBeginHighlightingRecord>(marked->chains[2]), 1);
  EXPECT_EQ(countOf<D3dEndHighlightingRecord>(marked->chains[2]), 1);
  playAndClear(marked);
  EXPECT_FALSE(vectorizer().isHighlighted());
}

// Transparency and line style are recorded where they change and set back at the end of the
// chain; two lines with a transparency change between them make two runs.
TEST_F(D3dDisplayList, StateRecordsSplitRunsAndAreResetAtTheEnd) {
  setMode(0);
  ExGiDirectXMetafilePtr list = beginList();
  line(2);
  m_geometry->setTransparency(40);
  m_geometry->setLineStyle(false, 0, 1);
  line(2);
  m_geometry->endMetafile();
  const std::vector<const D3dRecord*> chain = records(list->chains[1]);
  ASSERT_EQ(chain.size(), 6u);
  EXPECT_NE(dynamic_cast<const D3dPackedPolylineRecord*>(chain[0]), nullptr);
  EXPECT_EQ(dynamic_cast<const D3dTransparencyRecord*>(chain[1])->level, 40);
  EXPECT_FALSE(dynamic_cast<const D3dLwdStyleRecord*>(chain[2])->useDefault);
  EXPECT_NE(dynamic_cast<const D3dPackedPolylineRecord*>(chain[3]), nullptr);
  EXPECT_EQ(dynamic_cast<const D3dTransparencyRecord*>(chain[4])->level, 0);
  EXPECT_TRUE(dynamic_cast<const D3dLwdStyleRecord*>(chain[5])->useDefault);
  playAndClear(list);
  EXPECT_EQ(m_geometry->playContext().entityTransparency, 0);
  EXPECT_TRUE(m_geometry->playContext().styleIsDefault);
  EXPECT_EQ(m_d3d->draws.size(), 2u);
}

// The arrays grow by about 128 KB a step, or double for views of many drawables.
TEST_F(D3dDisplayList, VertexArraysGrowByTheirStep) {
  setMode(5);
  for (bool proportional : {false, true}) {
    m_geometry->setVertexArrayGrowth(proportional);
    ExGiDirectXMetafilePtr list = beginList();
    line(2);
    triangle();
    m_geometry->endMetafile();
    EXPECT_EQ(list->plainVertices0.growLength(), proportional ? -100 : 8192);
    EXPECT_EQ(list->litVertices.growLength(), proportional ? -100 : 4681);
    EXPECT_EQ(m_geometry->recorder().growLength(3), proportional ? -100 : 3640);
  }
}

// An empty list changes nothing; another object is refused.
TEST_F(D3dDisplayList, EmptyAndForeignLists) {
  setMode(2);
  ExGiDirectXMetafilePtr empty = beginList();
  m_geometry->endMetafile();
  playAndClear(empty);
  EXPECT_TRUE(m_d3d->calls.empty());

  OdRxObjectPtr other = ExGiDirectXGeometry::createObject();
  try {
    m_geometry->beginMetafile(other.get(), &vectorizer());
    FAIL() << "a geometry was taken for a display list";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  EXPECT_FALSE(m_geometry->isRecording());
}

} // namespace

// A polyline with a lineweight is packed as wide segments and plays, wider than a pixel, as one
// capsule fan per segment with half circles of the width's points (3 to 14); a width of one pixel
// plays as a line list.
TEST_F(D3dDisplayList, WidePolylinesPlayAsCapsules) {
  struct Case {
    OdInt32 pixels;
    int points;
    D3DPRIMITIVETYPE type;
    std::vector<UINT> counts;
  };
  setMode(1);
  for (const Case& c : {Case{1, 3, D3DPT_LINELIST, {2}}, Case{5, 3, D3DPT_TRIANGLEFAN, {8, 8}},
                        Case{40, 2, D3DPT_TRIANGLEFAN, {26}}, Case{2, 2, D3DPT_TRIANGLEFAN, {4}},
                        Case{5, 1, D3DPT_TRIANGLEFAN, {8}}}) {
    SCOPED_TRACE(testing::Message() << c.pixels << " pixels, " << c.points << " points");
    m_view->setLineweightToDcScale(c.pixels / 50.0);
    m_geometry->setLineweight(OdInt32(50), c.pixels);
    ExGiDirectXMetafilePtr list = beginList();
    line(c.points);
    m_geometry->endMetafile();
    EXPECT_EQ(countOf<D3dPackedLwdPolylineRecord>(list->chains[0]), 1);
    playAndClear(list);
    ASSERT_EQ(m_d3d->draws.size(), c.counts.size());
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      EXPECT_EQ(m_d3d->draws[i].type, c.type);
      EXPECT_EQ(m_d3d->draws[i].count, c.counts[i]);
      EXPECT_EQ(m_d3d->draws[i].fvf, kD3dPlainFvf);
    }
  }
}

// Highlighted, wide segments draw their capsules and then the segments as a dashed list, the
// plain vertex format restored after.
TEST_F(D3dDisplayList, AHighlightedWidePolylineIsDashedOverItsTriangles) {
  setMode(1);
  m_view->setLineweightToDcScale(0.1);
  m_geometry->setLineweight(OdInt32(50), 5);
  ExGiDirectXMetafilePtr list = beginList();
  line(3);
  m_geometry->endMetafile();
  vectorizer().setHighlighted(true);
  playAndClear(list);
  vectorizer().setHighlighted(false);
  ASSERT_GE(m_d3d->draws.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m_d3d->draws[i].type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(m_d3d->draws[i].fvf, kD3dPlainFvf);
  }
  for (std::size_t i = 2; i < m_d3d->draws.size(); ++i) {
    EXPECT_EQ(m_d3d->draws[i].type, D3DPT_LINELIST);
    EXPECT_EQ(m_d3d->draws[i].count, 2u);
    EXPECT_EQ(m_d3d->draws[i].fvf, kD3dDashFvf);
  }
  DWORD fvf = 0;
  m_d3d->GetFVF(&fvf);
  EXPECT_EQ(fvf, kD3dPlainFvf);
}

// A recorded wide polyline takes its width from the view it plays in: the lineweight scale
// changed after recording changes its caps, and a width of a pixel draws the thin line.
TEST_F(D3dDisplayList, AWidePolylineFollowsTheLineweightScaleOfItsView) {
  setMode(1);
  m_view->setLineweightToDcScale(0.055); // 2 mm: 11 pixels
  m_geometry->setLineweight(OdInt32(200), 11);
  ExGiDirectXMetafilePtr list = beginList();
  line(2);
  m_geometry->endMetafile();
  struct Case {
    double scale;
    D3DPRIMITIVETYPE type;
    UINT count;
  };
  for (const Case& c :
       {Case{0.055, D3DPT_TRIANGLEFAN, 2 * 11 - 2}, Case{0.035, D3DPT_TRIANGLEFAN, 2 * 7 - 2},
        Case{0.005, D3DPT_LINELIST, 1}}) {
    SCOPED_TRACE(c.scale);
    m_view->setLineweightToDcScale(c.scale);
    playAndClear(list);
    ASSERT_EQ(m_d3d->draws.size(), 1u);
    EXPECT_EQ(m_d3d->draws[0].type, c.type);
    EXPECT_EQ(m_d3d->draws[0].count, c.count);
  }
}
