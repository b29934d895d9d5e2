// The plot area of a model layout's extents, as the page set-up's 充满 sets it, is measured from
// the graphics cache where a view of the drawing keeps one: the fitted scale and origins equal
// those measured by a pass over the drawing without the cache, and the measure leaves the cached
// picture as it was.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct PlotFit {
  double scale = 0.0;
  OdGePoint2d origin;
  OdGePoint2d imageOrigin;
};

// The model layout fitted to the paper with the plot area of the drawing's extents.
PlotFit fitExtents(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  const OdDbLayoutPtr layout =
      OdDbLayout::cast(model->getLayoutId().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbPlotSettingsValidatorPtr validator =
      database->appServices()->defaultPlotSettingsValidator();
  validator->refreshLists(layout.get());
  EXPECT_EQ(validator->setPlotCentered(layout.get(), true), eOk);
  EXPECT_EQ(validator->setUseStandardScale(layout.get(), true), eOk);
  EXPECT_EQ(validator->setStandardScaleType(layout.get(), OdDbPlotSettings::kScaleToFit), eOk);
  EXPECT_EQ(validator->setPlotType(layout.get(), OdDbPlotSettings::kExtents), eOk);
  PlotFit fit;
  fit.scale = layout->standardScaleFactor();
  layout->plotOrigin(fit.origin.x, fit.origin.y);
  layout->paperImageOrigin(fit.imageOrigin.x, fit.imageOrigin.y);
  return fit;
}

bool near(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// A drawing of lines, circles, texts, block references and hatches, none unbounded: the cache
// serves its extents whole (sample_AC1018.dwg holds a ray: it is measured by a full pass).
std::string drawingPath(const std::string& name) {
  if (name != "synthetic")
    return std::string(LUMDEX_CORPUS_DIR) + "/" + name;
  const std::string path =
      (std::filesystem::temp_directory_path() / "lumdex-plot-extents.dxf").string();
  std::ofstream(path, std::ios::binary) << exSyntheticBlocksDxf(2000);
  return path;
}

class PlotExtentsRender : public ::testing::TestWithParam<const char*> {};

TEST_P(PlotExtentsRender, CachedMeasureEqualsAFullPassAndLeavesThePicture) {
  const std::string path = drawingPath(GetParam());
  ExRenderEngineScope engine;
  try {
    ExDrawingRenderer plain(OdString(OdAnsiString(path.c_str())), 200, 150);
    const PlotFit expected = fitExtents(plain.database());

    ExDrawingRenderer cached(OdString(OdAnsiString(path.c_str())), 200, 150, OdString(), true);
    const ExRenderedImage before = cached.render();
    const PlotFit fit = fitExtents(cached.database());
    EXPECT_TRUE(near(fit.scale, expected.scale)) << fit.scale << " vs " << expected.scale;
    EXPECT_TRUE(near(fit.origin.x, expected.origin.x) && near(fit.origin.y, expected.origin.y))
        << fit.origin.x << "," << fit.origin.y << " vs " << expected.origin.x << ","
        << expected.origin.y;
    EXPECT_TRUE(near(fit.imageOrigin.x, expected.imageOrigin.x) &&
                near(fit.imageOrigin.y, expected.imageOrigin.y));
    const ExRenderedImage after = cached.render();
    EXPECT_EQ(after.bits, before.bits);
  } catch (const OdError& error) {
    FAIL() << error.description().ansiChars();
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PlotExtentsRender,
                         ::testing::Values("synthetic", "acadsharp/sample_AC1018.dwg",
                                           "acadsharp/sample_AC1027.dwg",
                                           "libredwg/2004/Text.dwg"));

} // namespace
