// Linear dimensions of drawings written by other programs rebuilt by the module: the stored
// measurement comes back, and the stored "*D" block's entity kinds in the same order.

#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

std::vector<OdDbObjectId> blockIds(OdDbDimension* dimension) {
  std::vector<OdDbObjectId> ids;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow(OdDb::kForRead).get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ids.push_back(it->objectId());
  return ids;
}

// The location of the first MText of the dimension's block.
OdGePoint3d textLocation(OdDbDimension* dimension) {
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow(OdDb::kForRead).get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (const OdDbMTextPtr text = OdDbMText::cast(it->entity().get()); !text.isNull())
      return text->location();
  ADD_FAILURE() << "no text in the block";
  return OdGePoint3d();
}

// The block's non-text geometry as numbers in order (line ends, solid corners, arc centre,
// radius and angles, point positions) and its texts as displayed.
struct BlockGeometry {
  std::vector<double> numbers;
  std::vector<std::string> texts;
  double textHeight = 0.0;
};

// The text an MText draws: its fragments' characters, the diameter and degree signs named.
std::string drawn(const OdDbMText& text) {
  std::string out;
  text.explodeFragments(
      [](OdMTextFragmentData* fragment, int, void* param) {
        std::string& out = *static_cast<std::string*>(param);
        for (int i = 0; i < fragment->text.length(); ++i) {
          const OdChar c = fragment->text.charAt(i);
          if (c == u'\u2205' || c == u'\u00D8')
            out += "<diameter>";
          else if (c == u'\u00B0')
            out += "<degree>";
          else
            out += char(c);
        }
        return 1;
      },
      &out);
  return out;
}

BlockGeometry blockGeometry(OdDbDimension* dimension) {
  BlockGeometry geometry;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrNull(OdDb::kForRead).get());
  if (block.isNull())
    return geometry;
  auto add = [&](const OdGePoint3d& p) {
    geometry.numbers.insert(geometry.numbers.end(), {p.x, p.y, p.z});
  };
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = it->entity();
    if (const OdDbLinePtr line = OdDbLine::cast(entity.get()); !line.isNull()) {
      add(line->startPoint());
      add(line->endPoint());
    } else if (const OdDbArcPtr arc = OdDbArc::cast(entity.get()); !arc.isNull()) {
      add(arc->center());
      geometry.numbers.insert(geometry.numbers.end(),
                              {arc->radius(), arc->startAngle(), arc->endAngle()});
    } else if (const OdDbSolidPtr solid = OdDbSolid::cast(entity.get()); !solid.isNull()) {
      // The two base corners as a pair: either order draws the same arrowhead.
      OdGePoint3d corners[4];
      for (int i = 0; i < 4; ++i)
        solid->getPointAt(i, corners[i]);
      if (std::make_pair(corners[1].x, corners[1].y) < std::make_pair(corners[0].x, corners[0].y))
        std::swap(corners[0], corners[1]);
      for (const OdGePoint3d& corner : corners)
        add(corner);
    } else if (const OdDbPointPtr point = OdDbPoint::cast(entity.get()); !point.isNull()) {
      add(point->position());
    } else if (const OdDbMTextPtr text = OdDbMText::cast(entity.get()); !text.isNull()) {
      geometry.texts.push_back(drawn(*text));
      if (geometry.textHeight == 0.0)
        geometry.textHeight = text->textHeight();
    }
  }
  return geometry;
}

std::vector<std::string> blockKinds(OdDbDimension* dimension) {
  std::vector<std::string> kinds;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrNull(OdDb::kForRead).get());
  if (block.isNull())
    return kinds;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    kinds.push_back(narrow(it->entity()->getRxClass()->name()));
  return kinds;
}

// Numbers of stored blocks that follow the width of a text drawn with a font we do not have (the
// far end of a leader or line piece along the text): file, dimension handle, number index.
struct TextWidthPoint {
  const char* file;
  const char* handle;
  std::size_t index;
};
constexpr TextWidthPoint kTextWidthPoints[] = {
    {"acadsharp/sample_AC1018_ascii.dxf", "51F", 0}, // the leader's far end along the radius
    {"acadsharp/sample_AC1018_ascii.dxf", "51F", 1},
    {"acadsharp/sample_AC1018_ascii.dxf", "522", 0}, // the line's end at the text
    // TS1's diameter text "⌀2.3794" in its "txt" font: where the landing starts.
    {"libredwg/2000/TS1.dwg", "1EA", 0},
    // Ordinates with the text above the leader: the leader's end runs on under the text.
    {"libredwg/example_2000.dxf", "420", 3},
    {"libredwg/example_2000.dxf", "430", 16},
    {"libredwg/example_2000.dxf", "453", 15},
    {"acadsharp/sample_AC1018_ascii.dxf", "525", 15},
    {"acadsharp/sample_AC1018_ascii.dxf", "526", 16},
    // The arc-length symbol follows the measured text height: its centre and radius.
    {"libredwg/example_2000.dxf", "399", 42},
    {"libredwg/example_2000.dxf", "399", 43},
    {"libredwg/example_2000.dxf", "399", 45},
    {"libredwg/example_2000.dwg", "399", 42},
    {"libredwg/example_2000.dwg", "399", 43},
    {"libredwg/example_2000.dwg", "399", 45},
};

bool dependsOnTextWidth(const char* file, const std::string& handle, std::size_t index) {
  for (const TextWidthPoint& point : kTextWidthPoints)
    if (std::string(point.file) == file && handle == point.handle && point.index == index)
      return true;
  return false;
}

// The ends of the dimension-line pieces at the gap around a centred text (numbers of the third
// and fourth line): they follow the text's width. Texts in fonts this machine lacks are measured
// with a stand-in and not compared: TS1's SHX font "txt", and the "Consolas" of two acadsharp
// dimensions (their gap ends differ by 0.0186 at a text height of 0.18). Arial texts (Liberation
// Sans here) within 2 % of the text height.
struct TextGapPoint {
  const char* file;
  const char* handle;
  bool compared;
};
constexpr TextGapPoint kTextGapPoints[] = {
    {"libredwg/2000/TS1.dwg", "18C", false},
    {"acadsharp/sample_AC1018_ascii.dxf", "9CE", true},
    {"acadsharp/sample_AC1018_ascii.dxf", "C96", false},
    {"acadsharp/sample_AC1018_ascii.dxf", "CA4", false},
};
constexpr std::size_t kGapNumbers[] = {15, 16, 21, 22};

// Known differences from the stored blocks: the first definition point of example_2000's "37E"
// keeps its own z (1) there, while the rebuild puts the definition points into the plane (z 0).
constexpr TextWidthPoint kKnownDifferences[] = {
    {"libredwg/example_2000.dwg", "37E", 44},
};

// What a number of the rebuilt block may differ by: 0 for an exact check, a negative value for
// none.
double allowedDifference(const char* file, const std::string& handle, std::size_t index,
                         double textHeight) {
  if (dependsOnTextWidth(file, handle, index))
    return -1.0;
  for (const TextWidthPoint& point : kKnownDifferences)
    if (std::string(point.file) == file && handle == point.handle && point.index == index)
      return -1.0;
  for (const TextGapPoint& point : kTextGapPoints)
    if (std::string(point.file) == file && handle == point.handle)
      for (const std::size_t gap : kGapNumbers)
        if (gap == index)
          return point.compared ? 0.02 * textHeight : -1.0;
  return 0.0;
}

class CorpusRecompute : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_engine = new ExRenderEngineScope();
    s_module = OdRecomputeDimBlockModule::createModule(OdRecomputeDimBlockModule::kModuleName);
    s_module->initApp();
  }
  static void TearDownTestSuite() {
    s_module->uninitApp();
    s_module->deleteModule();
    s_module = nullptr;
    delete s_engine;
    s_engine = nullptr;
  }

  static bool isLinear(OdDbDimension* dimension) {
    return !OdDbAlignedDimension::cast(dimension).isNull() ||
           !OdDbRotatedDimension::cast(dimension).isNull();
  }
  static bool isRadialKind(OdDbDimension* dimension) {
    return !OdDbRadialDimension::cast(dimension).isNull() ||
           !OdDbDiametricDimension::cast(dimension).isNull();
  }

  static bool isOrdinate(OdDbDimension* dimension) {
    return !OdDbOrdinateDimension::cast(dimension).isNull();
  }

  static bool isArcLength(OdDbDimension* dimension) {
    return !OdDbArcDimension::cast(dimension).isNull();
  }

  static bool isAngularKind(OdDbDimension* dimension) {
    return !OdDb2LineAngularDimension::cast(dimension).isNull() ||
           !OdDb3PointAngularDimension::cast(dimension).isNull();
  }

  // Every dimension of model space of the kinds `wanted` takes, rebuilt; the number checked.
  int rebuildAll(const char* file, bool (*wanted)(OdDbDimension*) = &isLinear,
                 bool compareGeometry = false) {
    const OdString path((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str(), 0);
    const OdDbDatabasePtr database = host.readDrawing(path);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
    int checked = 0;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      OdDbDimensionPtr dimension = OdDbDimension::cast(it->entity(OdDb::kForWrite).get());
      if (dimension.isNull() || !wanted(dimension.get()))
        continue;
      const double stored = dimension->measurement();
      const std::vector<std::string> storedKinds = blockKinds(dimension.get());
      const BlockGeometry storedGeometry = blockGeometry(dimension.get());
      dimension->setMeasurement(-1.0); // the rebuild must measure again
      dimension->recomputeDimBlock(true);
      SCOPED_TRACE(file);
      SCOPED_TRACE(narrow(dimension->objectId().getHandle().toHexString()));
      EXPECT_NEAR(dimension->measurement(), stored, 1e-12 * std::max(1.0, std::fabs(stored)));
      EXPECT_EQ(blockKinds(dimension.get()), storedKinds);
      if (compareGeometry) {
        const BlockGeometry rebuilt = blockGeometry(dimension.get());
        EXPECT_EQ(rebuilt.texts, storedGeometry.texts);
        for (const std::string& text : rebuilt.texts) {
          EXPECT_EQ(text.find("%%"), std::string::npos) << text;
          m_rebuiltTexts.push_back(text);
        }
        EXPECT_EQ(rebuilt.numbers.size(), storedGeometry.numbers.size());
        const double size = std::max(1.0, std::fabs(stored));
        const std::string handle = narrow(dimension->objectId().getHandle().toHexString());
        for (std::size_t i = 0; i < std::min(rebuilt.numbers.size(), storedGeometry.numbers.size());
             ++i) {
          const double allowed = allowedDifference(file, handle, i, rebuilt.textHeight);
          if (allowed >= 0.0)
            EXPECT_NEAR(rebuilt.numbers[i], storedGeometry.numbers[i],
                        std::max(allowed, 1e-9 * size))
                << "number " << i;
        }
      }
      ++checked;
    }
    return checked;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  static inline OdRxModule* s_module = nullptr;
  OdStaticRxObject<QuietHost> host;
  // The texts the rebuilt blocks draw, in the order compared.
  std::vector<std::string> m_rebuiltTexts;
};

TEST_F(CorpusRecompute, StoredMeasurementsAndBlockKindsComeBack) {
  EXPECT_GT(rebuildAll("libredwg/2000/TS1.dwg"), 0);
  EXPECT_GT(rebuildAll("libredwg/example_2000.dwg"), 0);
  EXPECT_GT(rebuildAll("libredwg/2013/gh109_1.dxf"), 0);
  EXPECT_GT(rebuildAll("acadsharp/sample_AC1018_ascii.dxf"), 0);
}

TEST_F(CorpusRecompute, LinearBlocksGeometryAndTextsComeBack) {
  EXPECT_EQ(rebuildAll("libredwg/2000/TS1.dwg", &isLinear, true), 1);
  EXPECT_EQ(rebuildAll("libredwg/example_2000.dwg", &isLinear, true), 5);
  EXPECT_GT(rebuildAll("libredwg/2013/gh109_1.dxf", &isLinear, true), 0);
  EXPECT_EQ(rebuildAll("acadsharp/sample_AC1018_ascii.dxf", &isLinear, true), 5);
}

TEST_F(CorpusRecompute, RadialAndDiametricMeasurementsAndBlockKindsComeBack) {
  EXPECT_EQ(rebuildAll("libredwg/2000/TS1.dwg", &isRadialKind, true), 2);
  // The diameter's text draws its sign, not the code the formatter writes.
  EXPECT_NE(std::find(m_rebuiltTexts.begin(), m_rebuiltTexts.end(), "<diameter>2.3794"),
            m_rebuiltTexts.end());
  EXPECT_EQ(rebuildAll("acadsharp/sample_AC1018_ascii.dxf", &isRadialKind, true), 2);
}

TEST_F(CorpusRecompute, AngularMeasurementsAndBlocksComeBack) {
  EXPECT_EQ(rebuildAll("libredwg/2000/TS1.dwg", &isAngularKind, true), 2);
  EXPECT_NE(std::find(m_rebuiltTexts.begin(), m_rebuiltTexts.end(), "45<degree>"),
            m_rebuiltTexts.end());
  EXPECT_EQ(rebuildAll("acadsharp/sample_AC1018_ascii.dxf", &isAngularKind, true), 2);
  EXPECT_EQ(rebuildAll("libredwg/example_2000.dxf", &isAngularKind, true), 1);
}

TEST_F(CorpusRecompute, OrdinateMeasurementsAndBlocksComeBack) {
  EXPECT_EQ(rebuildAll("libredwg/2000/TS1.dwg", &isOrdinate, true), 1);
  EXPECT_EQ(rebuildAll("libredwg/example_2000.dxf", &isOrdinate, true), 3);
  EXPECT_EQ(rebuildAll("acadsharp/sample_AC1018_ascii.dxf", &isOrdinate, true), 2);
}

TEST_F(CorpusRecompute, ArcLengthMeasurementAndBlockComeBack) {
  EXPECT_EQ(rebuildAll("libredwg/example_2000.dxf", &isArcLength, true), 1);
  EXPECT_EQ(rebuildAll("libredwg/example_2000.dwg", &isArcLength, true), 1);
}

TEST_F(CorpusRecompute, MovedTextRebuildsInPlaceAndSurvivesADwgSave) {
  const OdString path((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg").c_str(), 0);
  const OdDbDatabasePtr database = host.readDrawing(path);
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  OdDbObjectId id;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && id.isNull(); it->step())
    if (!OdDbAlignedDimension::cast(it->entity().get()).isNull())
      id = it->objectId();
  ASSERT_FALSE(id.isNull());
  // A first rebuild gives the dimension a block of its own.
  OdDbAlignedDimension::cast(id.openObjectOrThrow(OdDb::kForWrite))->recomputeDimBlock(true);

  OdDbAlignedDimensionPtr dimension =
      OdDbAlignedDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
  const std::vector<OdDbObjectId> before = blockIds(dimension.get());
  const OdGeVector3d along =
      (dimension->secondExtensionOrigin() - dimension->firstExtensionOrigin()) * 0.1;
  const OdGePoint3d moved = dimension->textPosition() + along;
  dimension->setTextPosition(moved);
  dimension->useSetTextPosition();
  dimension.release(); // the close rebuilds

  dimension = OdDbAlignedDimension::cast(id.openObjectOrThrow(OdDb::kForRead));
  const std::vector<OdDbObjectId> after = blockIds(dimension.get());
  const std::size_t kept = std::min(before.size(), after.size());
  ASSERT_GT(kept, 0u);
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + std::ptrdiff_t(kept), before.begin()))
      << "the entities keep their handles";
  const OdGePoint3d location = textLocation(dimension.get());
  const double size =
      dimension->firstExtensionOrigin().distanceTo(dimension->secondExtensionOrigin());
  const double along2 = along.lengthSqrd();
  EXPECT_NEAR((location - moved).dotProduct(along) / std::sqrt(along2), 0.0, 1e-9 * size)
      << "the text stands at the new place along the line";
  EXPECT_LE(location.distanceTo(moved), dimension->dimtxt() * dimension->dimscale() * 2.0);
  const OdDbHandle handle = id.getHandle();
  dimension.release();

  // Saved as DWG 2000 and read back, the drawing holds the rebuilt block.
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  database->writeDrawing(stream.get(), OdDb::kDwg, OdDb::kAC1015);
  stream->rewind();
  const OdDbDatabasePtr reread = host.readDrawingStream(stream.get());
  const OdDbAlignedDimensionPtr copy =
      OdDbAlignedDimension::cast(reread->getObjectIdByHandle(handle).openObjectOrThrow());
  ASSERT_FALSE(copy.isNull());
  EXPECT_TRUE(textLocation(copy.get()).isEqualTo(location));
  EXPECT_EQ(blockIds(copy.get()).size(), after.size());
}

TEST_F(CorpusRecompute, NewLeaderLengthOfARadialMovesItsTextAndSurvivesADwgSave) {
  const OdString path((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg").c_str(), 0);
  const OdDbDatabasePtr database = host.readDrawing(path);
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  OdDbObjectId id;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && id.isNull(); it->step())
    if (!OdDbRadialDimension::cast(it->entity().get()).isNull())
      id = it->objectId();
  ASSERT_FALSE(id.isNull());

  OdDbRadialDimensionPtr dimension =
      OdDbRadialDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
  const OdString blockName =
      OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow())->getName();
  EXPECT_EQ(narrow(blockName), "*D7");
  const OdGePoint3d oldText = textLocation(dimension.get());
  const OdGeVector3d radius = dimension->curvePoint() - dimension->centre();
  const OdGePoint3d curve = dimension->curvePoint();
  const double leader = radius.length();
  dimension->setLeaderExtent(leader);
  dimension->useDefaultTextPosition();
  dimension.release(); // the close rebuilds

  dimension = OdDbRadialDimension::cast(id.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(dimension->leaderExtent(), 0.0);
  EXPECT_FALSE(dimension->isUsingDefaultTextPosition());
  const OdGePoint3d newText = textLocation(dimension.get());
  EXPECT_GT(newText.distanceTo(oldText), leader / 2.0) << "the text moved";
  // The text's anchor lies one leader length out along the radius from the curve point.
  const OdGePoint3d anchor = curve + radius.normal() * leader;
  EXPECT_LE(dimension->textPosition().distanceTo(anchor), dimension->dimtxt() * 10.0);
  const OdGePoint3d userPosition = dimension->textPosition();
  EXPECT_EQ(
      narrow(OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrThrow())->getName()),
      "*D7");
  const std::vector<std::string> kinds = blockKinds(dimension.get());
  const OdDbHandle handle = id.getHandle();
  dimension.release();

  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  database->writeDrawing(stream.get(), OdDb::kDwg, OdDb::kAC1018b);
  stream->rewind();
  const OdDbDatabasePtr reread = host.readDrawingStream(stream.get());
  const OdDbRadialDimensionPtr copy =
      OdDbRadialDimension::cast(reread->getObjectIdByHandle(handle).openObjectOrThrow());
  ASSERT_FALSE(copy.isNull());
  EXPECT_FALSE(copy->isUsingDefaultTextPosition());
  EXPECT_EQ(copy->leaderExtent(), 0.0);
  EXPECT_TRUE(copy->textPosition().isEqualTo(userPosition));
  EXPECT_TRUE(textLocation(copy.get()).isEqualTo(newText));
  EXPECT_EQ(blockKinds(copy.get()), kinds);
}

} // namespace
