// Surfaces in pictures of the render tool: in the shaded modes of the Direct3D device the
// surfaces of the corpus drawing fill their faces, drawn among the drawing's other entities as
// a user sees them, directly and through the graphics cache.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

// The colours of the pixels an entity adds to the picture, with their counts.
using Added = std::map<OdUInt32, int>;

int total(const Added& added) {
  int sum = 0;
  for (const auto& [colour, count] : added)
    sum += count;
  return sum;
}

// The model-space surfaces by their class names.
std::map<std::string, OdDbObjectId> surfacesOf(OdDbDatabase* database) {
  std::map<std::string, OdDbObjectId> found;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr object = it->objectId().openObjectOrThrow();
    if (!OdDbSurface::cast(object).isNull())
      found[object->getRxClass()->name().ansiChars()] = it->objectId();
  }
  return found;
}

void setVisible(const OdDbObjectId& id, bool visible) {
  OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite))
      ->setVisibility(visible ? OdDb::kVisible : OdDb::kInvisible);
}

// Surface.dwg seen from above its front right corner: by surface, the pixels each adds in the
// 3D wireframe mode (its isolines and edges) and in the two shaded modes. Shaded, each surface
// adds more pixels than its wires, and pixels in the shades of its faces, which no wire has, at
// least half as many as its wires (the lofted one is 37% transparent: its faces are screened).
// The lofted one is drawn after meshes whose faces take their colours from their vertices, its
// own from its material.
TEST(SurfaceRender, ShadedModesFillTheCorpusSurfaces) {
  ExRenderEngineScope engine;
  const OdString path(
      OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Surface.dwg").c_str()));
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "direct");
    std::map<std::string, std::map<OdInt32, Added>> added;
    // As in the viewer: the drawing opens in a wireframe mode, then the style changes.
    ExRenderSettings settings;
    settings.deviceModule = u"WinDirectX.txv";
    settings.renderMode = OdGsView::kWireframe;
    settings.hasDirection = true;
    settings.direction = OdGeVector3d(1, -1, 1);
    ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), cached, nullptr, settings);
    for (const OdGsView::RenderMode mode :
         {OdGsView::kWireframe, OdGsView::kFlatShadedWithWireframe,
          OdGsView::kGouraudShadedWithWireframe}) {
      renderer.activeView()->setMode(mode);
      const ExRenderedImage with = renderer.render();
      for (const auto& [name, id] : surfacesOf(renderer.database())) {
        setVisible(id, false);
        const ExRenderedImage without = renderer.render();
        setVisible(id, true);
        for (OdUInt32 y = 0; y < kHeight; ++y)
          for (OdUInt32 x = 0; x < kWidth; ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
              ++added[name][mode][with.pixel(x, y)];
      }
    }
    ASSERT_EQ(added.size(), 5u);
    for (auto& [name, byMode] : added) {
      SCOPED_TRACE(name);
      const int wires = total(byMode[OdGsView::kWireframe]);
      EXPECT_GT(wires, 100);
      for (const OdGsView::RenderMode mode :
           {OdGsView::kFlatShadedWithWireframe, OdGsView::kGouraudShadedWithWireframe}) {
        SCOPED_TRACE(mode);
        int faces = 0;
        for (const auto& [colour, count] : byMode[mode])
          faces += byMode[OdGsView::kWireframe].count(colour) == 0 ? count : 0;
        EXPECT_GT(total(byMode[mode]), wires);
        EXPECT_GT(2 * faces, wires);
      }
    }
  }
}

} // namespace
