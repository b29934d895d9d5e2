// Linear dimensions of drawings written by other programs rebuilt by the module: the stored
// measurement comes back, and the stored "*D" block's entity kinds in the same order.

#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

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

} // namespace
