// Linear dimensions of drawings written by other programs rebuilt by the module: the stored
// measurement comes back, and the stored "*D" block's entity kinds in the same order.

#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

  // Every aligned and rotated dimension of model space, rebuilt; the number checked.
  int rebuildAll(const char* file) {
    const OdString path((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str(), 0);
    const OdDbDatabasePtr database = host.readDrawing(path);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
    int checked = 0;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      OdDbDimensionPtr dimension = OdDbDimension::cast(it->entity(OdDb::kForWrite).get());
      if (dimension.isNull() || (OdDbAlignedDimension::cast(dimension.get()).isNull() &&
                                 OdDbRotatedDimension::cast(dimension.get()).isNull()))
        continue;
      const double stored = dimension->measurement();
      const std::vector<std::string> storedKinds = blockKinds(dimension.get());
      dimension->setMeasurement(-1.0); // the rebuild must measure again
      dimension->recomputeDimBlock(true);
      SCOPED_TRACE(file);
      SCOPED_TRACE(narrow(dimension->objectId().getHandle().toHexString()));
      EXPECT_NEAR(dimension->measurement(), stored, 1e-12 * std::max(1.0, std::fabs(stored)));
      EXPECT_EQ(blockKinds(dimension.get()), storedKinds);
      ++checked;
    }
    return checked;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  static inline OdRxModule* s_module = nullptr;
  OdStaticRxObject<QuietHost> host;
};

TEST_F(CorpusRecompute, StoredMeasurementsAndBlockKindsComeBack) {
  EXPECT_GT(rebuildAll("libredwg/2000/TS1.dwg"), 0);
  EXPECT_GT(rebuildAll("libredwg/example_2000.dwg"), 0);
  EXPECT_GT(rebuildAll("libredwg/2013/gh109_1.dxf"), 0);
  EXPECT_GT(rebuildAll("acadsharp/sample_AC1018_ascii.dxf"), 0);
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

} // namespace
