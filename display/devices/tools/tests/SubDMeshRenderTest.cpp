// Subdivision meshes in pictures of the render tool: the corpus meshes light the pixels inside
// their projected extents from their own data, also when the graphics their file recorded are
// dropped; with the meshes erased, what is left there belongs to other entities.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/solids/OdDbSubDMesh.h"
#include "database/entities/solids/OdDbSubDMeshImpl.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

struct DeviceBox {
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  bool contains(double x, double y, double margin = 1.0) const {
    return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
  }
};

// The device box of the extents' eight corners.
DeviceBox projected(const OdGeExtents3d& extents, const OdGeMatrix3d& toDevice) {
  DeviceBox box;
  const OdGePoint3d& low = extents.minPoint();
  const OdGePoint3d& high = extents.maxPoint();
  for (int corner = 0; corner < 8; ++corner) {
    const OdGePoint3d device =
        toDevice * OdGePoint3d(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                               corner & 4 ? high.z : low.z);
    box.left = std::min(box.left, device.x);
    box.right = std::max(box.right, device.x);
    box.top = std::min(box.top, device.y);
    box.bottom = std::max(box.bottom, device.y);
  }
  return box;
}

// The most frequent pixel value: the background.
OdUInt32 backgroundOf(const ExRenderedImage& image) {
  std::map<OdUInt32, int> counts;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x)
      ++counts[image.pixel(x, y)];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

// The share of the box's pixels (inside the picture) that differ from the background.
double litShare(const ExRenderedImage& image, const DeviceBox& box, OdUInt32 background) {
  int lit = 0;
  int total = 0;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (!box.contains(x + 0.5, y + 0.5, 0.0))
        continue;
      ++total;
      if (image.pixel(x, y) != background)
        ++lit;
    }
  }
  return total == 0 ? 0.0 : double(lit) / total;
}

// The model-space entities, meshes apart.
void entitiesOf(OdDbDatabase* database, std::vector<OdDbObjectId>& meshes,
                std::vector<OdDbObjectId>& others) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    if (OdDbSubDMesh::cast(it->objectId().openObjectOrNull()).isNull())
      others.push_back(it->objectId());
    else
      meshes.push_back(it->objectId());
  }
}

TEST(SubDMeshRender, CorpusMeshesLightTheirExtentsFromTheirOwnData) {
  ExRenderEngineScope engine;
  ExDrawingRenderer renderer(
      OdString(
          OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Surface.dwg").c_str())),
      kWidth, kHeight);
  std::vector<OdDbObjectId> meshes;
  std::vector<OdDbObjectId> others;
  entitiesOf(renderer.database(), meshes, others);
  ASSERT_EQ(meshes.size(), 2u);

  // Without the recorded graphics the meshes draw as well.
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "recorded graphics dropped" : "as read");
    if (dropped) {
      for (const OdDbObjectId& id : meshes) {
        const OdDbObjectPtr mesh = id.openObjectOrThrow(OdDb::kForWrite);
        OdDbSubDMeshImpl::getImpl(OdDbSubDMesh::cast(mesh).get())->resizeGraphicsData(0);
      }
    }
    const ExRenderedImage image = renderer.render();
    OdGeMatrix3d toDevice;
    renderer.worldToDeviceMatrix(toDevice);
    const OdUInt32 background = backgroundOf(image);
    for (const OdDbObjectId& id : meshes) {
      OdGeExtents3d extents;
      ASSERT_EQ(OdDbEntity::cast(id.openObjectOrThrow())->getGeomExtents(extents), eOk);
      EXPECT_GE(litShare(image, projected(extents, toDevice), background), 0.01);
    }
  }

  // Erased, the meshes leave lit pixels in their boxes only where other entities reach.
  std::vector<OdGeExtents3d> meshExtents;
  for (const OdDbObjectId& id : meshes) {
    OdGeExtents3d extents;
    ASSERT_EQ(OdDbEntity::cast(id.openObjectOrThrow())->getGeomExtents(extents), eOk);
    meshExtents.push_back(extents);
    id.openObjectOrThrow(OdDb::kForWrite)->erase();
  }
  std::vector<OdGeExtents3d> otherExtents;
  for (const OdDbObjectId& id : others) {
    OdGeExtents3d extents;
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull());
    if (!entity.isNull() && entity->getGeomExtents(extents) == eOk)
      otherExtents.push_back(extents);
  }
  const ExRenderedImage without = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  std::vector<DeviceBox> meshBoxes;
  for (const OdGeExtents3d& extents : meshExtents)
    meshBoxes.push_back(projected(extents, toDevice));
  std::vector<DeviceBox> otherBoxes;
  for (const OdGeExtents3d& extents : otherExtents)
    otherBoxes.push_back(projected(extents, toDevice));
  const OdUInt32 background = backgroundOf(without);
  int stray = 0;
  for (OdUInt32 y = 0; y < without.height; ++y) {
    for (OdUInt32 x = 0; x < without.width; ++x) {
      if (without.pixel(x, y) == background)
        continue;
      const bool inMesh = std::any_of(meshBoxes.begin(), meshBoxes.end(), [&](const DeviceBox& b) {
        return b.contains(x + 0.5, y + 0.5, 0.0);
      });
      const bool byOther =
          std::any_of(otherBoxes.begin(), otherBoxes.end(),
                      [&](const DeviceBox& b) { return b.contains(x + 0.5, y + 0.5); });
      if (inMesh && !byOther)
        ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
}

// In the shaded modes of the Direct3D device the meshes draw as filled shells, directly and
// through the graphics cache: what they add to the picture covers several times the pixels of
// their wires in the 3D wireframe mode, most of it in a face's shade that no wire has.
TEST(SubDMeshRender, ShadedModesDrawTheCorpusMeshesAsShells) {
  ExRenderEngineScope engine;
  const OdString path(
      OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Surface.dwg").c_str()));
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "direct");
    // By mode, the colours of the pixels the meshes add, with their counts.
    std::map<OdInt32, std::map<OdUInt32, int>> added;
    for (const OdInt32 mode : {1, 5, 6}) {
      ExRenderSettings settings;
      settings.deviceModule = u"WinDirectX.txv";
      settings.renderMode = mode;
      ExDrawingRenderer renderer(path, kWidth, kHeight, OdString(), cached, nullptr, settings);
      const ExRenderedImage with = renderer.render();
      std::vector<OdDbObjectId> meshes;
      std::vector<OdDbObjectId> others;
      entitiesOf(renderer.database(), meshes, others);
      ASSERT_EQ(meshes.size(), 2u);
      for (const OdDbObjectId& id : meshes)
        id.openObjectOrThrow(OdDb::kForWrite)->erase();
      const ExRenderedImage without = renderer.render();
      for (OdUInt32 y = 0; y < kHeight; ++y)
        for (OdUInt32 x = 0; x < kWidth; ++x)
          if (with.pixel(x, y) != without.pixel(x, y))
            ++added[mode][with.pixel(x, y)];
    }
    const auto total = [](const std::map<OdUInt32, int>& colours) {
      int sum = 0;
      for (const auto& [colour, count] : colours)
        sum += count;
      return sum;
    };
    const int wires = total(added[1]);
    EXPECT_GT(wires, 500);
    for (const OdInt32 mode : {5, 6}) {
      SCOPED_TRACE(mode);
      EXPECT_GT(total(added[mode]), 3 * wires);
      int faces = 0;
      for (const auto& [colour, count] : added[mode])
        faces += added[1].count(colour) == 0 ? count : 0;
      EXPECT_GT(faces, total(added[mode]) / 2);
    }
  }
}

} // namespace
