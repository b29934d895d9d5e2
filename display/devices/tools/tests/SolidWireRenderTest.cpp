// Solids in pictures of the render tool. Without a modeler (the tool's module table less
// "ModelerGeometry"), a solid whose record carries its isoline wires lights the pixels along
// them, and with the wires emptied it draws nothing. With the modeler, a solid's edges are drawn
// from its solid-model data.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// The solids and regions of a drawing whose records carry isoline wires.
std::vector<OdDbObjectId> solidsWithWires(OdDbDatabase* database) {
  std::vector<OdDbObjectId> found;
  modeler_test::forEachModelerEntity(
      database, [&](OdUInt64, OdDbModelerEntity* entity, OdDbModelerGeometryImpl* impl) {
        if ((!OdDb3dSolid::cast(entity).isNull() || !OdDbRegion::cast(entity).isNull()) &&
            !impl->m_isolines.m_wires.isEmpty())
          found.push_back(entity->objectId());
      });
  return found;
}

// A drawing of one solid with a raw body and two filed wires, a square and a circle, made for
// the drawing's isoline number.
void writeFixture(OdDbHostAppServices& host, const OdString& path) {
  const OdDbDatabasePtr database = host.createDatabase(true);
  OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
  solid->setDatabaseDefaults(database);
  solid->setColorIndex(2);
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  space->appendEntity(solid.get());
  OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
  const std::string sat = "400 0 1 0\n12 Lumdex Tests 12 ACIS 4.00 NT 24 Wed May 02 09:40:07 2007\n"
                          "1 9.9999999999999995e-007 1e-010\nbody $-1 $-1 $-1 $-1 #\n"
                          "End-of-ACIS-data\n";
  const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
  text->putBytes(sat.data(), OdUInt32(sat.size()));
  text->rewind();
  impl->m_pBody = OdModelerGeometryOnDemand::createForOwner(&impl->m_pBody);
  impl->m_pBody->in(text.get(), nullptr, true);
  wrWire square;
  square.m_type = wrWire::kPolyline;
  square.m_color = OdCmPackedColor(0xC3000002u);
  for (const OdGePoint3d& corner :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(100, 100, 0),
        OdGePoint3d(0, 100, 0), OdGePoint3d(0, 0, 0)})
    square.m_points.append(corner);
  wrWire circle;
  circle.m_type = wrWire::kCircle;
  circle.m_color = square.m_color;
  for (const OdGePoint3d& point :
       {OdGePoint3d(80, 50, 0), OdGePoint3d(50, 80, 0), OdGePoint3d(20, 50, 0)})
    circle.m_points.append(point);
  impl->m_isolines.m_isolineCount = database->getISOLINES();
  impl->m_isolines.m_wires.append(square);
  impl->m_isolines.m_wires.append(circle);
  solid.release();
  space.release();
  const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
  file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
  database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
  file->close();
}

// Points along the wires: the polylines' corners and the middles of their sides, the circles'
// three points.
std::vector<OdGePoint3d> pointsOnWires(const wrWireSet& wires) {
  std::vector<OdGePoint3d> points;
  for (const wrWire& wire : wires.m_wires) {
    for (OdUInt32 i = 0; i < wire.m_points.length(); ++i) {
      points.push_back(wire.m_points[i]);
      if (wire.m_type == wrWire::kPolyline && i + 1 < wire.m_points.length())
        points.push_back(wire.m_points[i] + (wire.m_points[i + 1] - wire.m_points[i]) / 2.0);
    }
  }
  for (OdGePoint3d& point : points)
    point.transformBy(wires.m_transform);
  return points;
}

// Whether a pixel within one of the device point differs from the background.
bool lit(const ExRenderedImage& image, const OdGePoint3d& device, OdUInt32 background) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const double x = std::floor(device.x) + dx;
      const double y = std::floor(device.y) + dy;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        continue;
      if (image.pixel(OdUInt32(x), OdUInt32(y)) != background)
        return true;
    }
  }
  return false;
}

// The render tool's module table without "ModelerGeometry", installed for the scope's life.
class WithoutModeler {
public:
  WithoutModeler() : m_previous(odrxStaticModuleTable()) {
    for (const OdRxStaticModuleEntry* entry = ExRenderEngineScope::moduleTable(); entry->name;
         ++entry)
      if (OdString(entry->name) != OdString(u"ModelerGeometry"))
        m_table.push_back(*entry);
    m_table.push_back({nullptr, nullptr});
    odrxSetStaticModuleTable(m_table.data());
  }
  ~WithoutModeler() { odrxSetStaticModuleTable(m_previous); }
  WithoutModeler(const WithoutModeler&) = delete;
  WithoutModeler& operator=(const WithoutModeler&) = delete;

private:
  const OdRxStaticModuleEntry* m_previous;
  std::vector<OdRxStaticModuleEntry> m_table;
};

TEST(SolidWireRender, FiledWiresLightTheirPixels) {
  const ExRenderEngineScope engine;
  const WithoutModeler withoutModeler;
  OdStaticRxObject<QuietHost> host;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumdex-solids-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The first drawing of the corpus list whose solids or regions carry wires, else a drawing
  // saved here from a solid given wires.
  const char* const corpus[] = {
      "libredwg/example_r13.dwg",    "libredwg/example_r14.dwg",    "libredwg/example_2000.dwg",
      "libredwg/example_2004.dwg",   "libredwg/example_2007.dwg",   "libredwg/example_2010.dwg",
      "libredwg/example_2013.dwg",   "libredwg/2000/TS1.dwg",       "libredwg/2007/ATMOS-DC22S.dwg",
      "acadsharp/sample_AC1014.dwg", "acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1018.dwg",
      "acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1027.dwg"};
  OdString drawing;
  for (const char* name : corpus) {
    const OdString path(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + name).c_str()));
    if (!solidsWithWires(host.readDrawing(path)).empty()) {
      drawing = path;
      break;
    }
  }
  if (drawing.isEmpty()) {
    drawing = OdString(OdAnsiString((folder / "solid.dwg").string().c_str()));
    writeFixture(host, drawing);
  }
  SCOPED_TRACE(drawing.ansiChars());

  ExDrawingRenderer renderer(drawing, kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  const OdUInt32 background = image.pixel(0, 0);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const std::vector<OdDbObjectId> solids = solidsWithWires(renderer.database());
  ASSERT_FALSE(solids.empty());
  std::vector<OdGePoint3d> devicePoints;
  for (const OdDbObjectId& id : solids) {
    const OdDbObjectPtr object = id.openObjectOrThrow();
    const wrWireSet& wires =
        OdDbModelerGeometryImpl::getImpl(static_cast<const OdDbEntity*>(object.get()))->m_isolines;
    for (const OdGePoint3d& point : pointsOnWires(wires))
      devicePoints.push_back(toDevice * point);
  }
  ASSERT_GE(devicePoints.size(), 3u);
  int onPicture = 0;
  for (const OdGePoint3d& device : devicePoints) {
    if (device.x < 0 || device.y < 0 || device.x >= kWidth || device.y >= kHeight)
      continue;
    ++onPicture;
    EXPECT_TRUE(lit(image, device, background)) << device.x << ", " << device.y;
  }
  EXPECT_GE(onPicture, 3);

  // The wire records emptied: no modeler draws the data, so the picture is the one drawn with
  // the solids erased.
  for (const OdDbObjectId& id : solids) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    OdDbModelerGeometryImpl::getImpl(static_cast<const OdDbEntity*>(object.get()))
        ->m_isolines.m_wires.clear();
  }
  const ExRenderedImage emptied = renderer.render();
  EXPECT_NE(emptied.bits, image.bits);
  for (const OdDbObjectId& id : solids)
    EXPECT_EQ(id.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  const ExRenderedImage withoutSolids = renderer.render();
  EXPECT_EQ(emptied.bits, withoutSolids.bits);
  std::filesystem::remove_all(folder);
}

// The edges of the solid of example_2000.dxf (planar faces only, so no isolines) light the
// pixels at their projected middles; with the solid erased at least half of those pixels are
// background again (the two regions on its layer may cover the rest). The drawing's other
// entities are erased first and the view fitted to what is left: in the whole drawing the solid
// is smaller than a pixel.
TEST(SolidWireRender, ModelerDrawsTheEdgesOfASolid) {
  const ExRenderEngineScope engine;
  const OdString path(
      OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/example_2000.dxf").c_str()));
  ExDrawingRenderer renderer(path, 800, 600);
  OdDbDatabase* database = renderer.database();
  const OdUInt64 end = OdUInt64(OdDbDatabaseImpl::getImpl(database)->nextHandle());
  for (OdUInt64 handle = 1; handle < end; ++handle) {
    const OdDbObjectPtr object =
        database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull(OdDb::kForWrite);
    if (!OdDbEntity::cast(object.get()).isNull() && !dynamic_cast<OdDbModelerEntity*>(object.get()))
      object->erase();
  }
  renderer.fitToExtents();
  const ExRenderedImage image = renderer.render();
  const OdUInt32 background = image.pixel(0, 0);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);

  OdDbObjectId solidId;
  std::vector<OdGePoint3d> middles;
  modeler_test::forEachModelerEntity(
      renderer.database(), [&](OdUInt64, OdDbModelerEntity* entity, OdDbModelerGeometryImpl*) {
        if (OdDb3dSolid::cast(entity).isNull())
          return;
        solidId = entity->objectId();
        OdGeCurve3dSharedPtrArray curves;
        ASSERT_TRUE(entity->modelerGeometry()->getEdgeCurves(curves));
        OdGeMatrix3d bodyTransform;
        const bool transformed = entity->modelerGeometry()->getTransformation(bodyTransform);
        for (const auto& curve : curves) {
          OdGeInterval range;
          curve->getInterval(range);
          OdGePoint3d start = curve->evalPoint(range.lowerBound());
          OdGePoint3d end = curve->evalPoint(range.upperBound());
          OdGePoint3d middle = curve->evalPoint((range.lowerBound() + range.upperBound()) / 2);
          if (transformed) {
            start.transformBy(bodyTransform);
            end.transformBy(bodyTransform);
            middle.transformBy(bodyTransform);
          }
          // Edges seen end on project to a point and light nothing of their own.
          if ((toDevice * start).distanceTo(toDevice * end) < 1.0)
            continue;
          middles.push_back(toDevice * middle);
        }
      });
  ASSERT_FALSE(solidId.isNull());
  ASSERT_GE(middles.size(), 4u);
  for (const OdGePoint3d& device : middles)
    EXPECT_TRUE(lit(image, device, background)) << device.x << ", " << device.y;

  ASSERT_EQ(solidId.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  const ExRenderedImage erased = renderer.render();
  std::size_t dark = 0;
  for (const OdGePoint3d& device : middles)
    dark += lit(erased, device, background) ? 0 : 1;
  EXPECT_GE(2 * dark, middles.size());
}

} // namespace
