// A host drawing that references a corpus drawing saved beside it: drawing the host reads and
// binds the xref (its layers come in as "example_2000|<name>") and shows the xref's lines; once
// the xref is unloaded and the host saved again, nothing of it is drawn.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/xref/OdDbXrefResolve.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Hands the library the runtime's default progress meter in place of the one ExHostAppServices
// would supply; the test's direct reads and the new host drawing go through this host.
struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

OdString toOdString(const fs::path& path) {
  return OdString(OdAnsiString(path.string().c_str()));
}

// Both saves of host.dwg come through here: kCreateAlways lets the second replace the first, and
// the file is closed before anything opens it again by its path.
void save(OdDbDatabase* database, const fs::path& path) {
  const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
  file->open(toOdString(path), OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
  database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
  file->close();
}

// Opens for write even where the caller only reads. Callers that chain on the result hold the
// block for that one statement, so the next statement can open it again.
OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id) {
  return OdDbBlockTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
}

OdDbObjectId blockNamed(OdDbDatabase* database, const char16_t* name) {
  return OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow())
      ->getAt(OdString(name));
}

// Whether a pixel within one of the point is not the background.
bool litNear(const ExRenderedImage& image, double x, double y) {
  // Rounds to the nearest pixel and tests the 3 by 3 square around it, which absorbs small
  // rounding differences: (10.4, 20.6) centres on (10, 21) and covers columns 9 to 11 and rows 20
  // to 22. Positions outside the image are skipped before they are read, and a pixel value of 0
  // counts as background.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = int(x + 0.5) + dx;
      const int py = int(y + 0.5) + dy;
      if (px >= 0 && py >= 0 && px < int(image.width) && py < int(image.height) &&
          image.pixel(OdUInt32(px), OdUInt32(py)) != 0)
        return true;
    }
  }
  return false;
}

// A linetype that cannot be opened counts as not continuous, so its line is left out of the
// samples instead of stopping the test.
bool isContinuous(const OdDbObjectId& linetypeId) {
  const OdDbSymbolTableRecordPtr linetype =
      OdDbSymbolTableRecord::cast(linetypeId.openObjectOrNull());
  return !linetype.isNull() && linetype->getName().compareIgnoringCase(u"Continuous") == 0;
}

// The midpoints of the xref's model-space lines drawn continuous on a layer that shows.
std::vector<OdGePoint3d> visibleLineMiddles(OdDbDatabase* xref) {
  // The middle of a dashed line may fall in a gap and stay dark, so only lines certain to cover
  // their own middle are collected.
  std::vector<OdGePoint3d> middles;
  const OdDbBlockTableRecordPtr space = openBlock(xref->getModelSpaceId());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbLinePtr line = OdDbLine::cast(it->entity());
    if (line.isNull())
      continue;
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(line->layerId().openObjectOrNull());
    if (layer.isNull() || layer->isOff() || layer->isFrozen())
      continue;
    // A ByLayer line takes its linetype from its layer, so that one is tested instead. ByBlock is
    // not resolved: its record is not named Continuous, and such a line is left out.
    const bool byLayer = line->linetypeId() == xref->getLinetypeByLayerId();
    if (!isContinuous(byLayer ? layer->linetypeObjectId() : line->linetypeId()))
      continue;
    // Half the direction vector added to the start: (0, 0, 0) to (10, 4, 0) gives (5, 2, 0).
    middles.push_back(line->startPoint() + (line->endPoint() - line->startPoint()) / 2.0);
  }
  return middles;
}

// Runs in three stages over one host.dwg: build and save it, render it with the xref loaded, then
// unload, save and render again. The midpoints gathered in the second stage are the sample points
// of the third, where the same places must be dark.
TEST(XrefRender, AnXrefBesideItsHostDrawsUntilItIsUnloaded) {
  // Declared first and so destroyed last, after the host, the databases and both renderers.
  const ExRenderEngineScope engine;
  OdStaticRxObject<QuietHost> host;
  // The process id keeps test runs at the same time apart. A folder left under the same id does no
  // harm, since creating it again is accepted and the copy overwrites.
  const fs::path folder =
      fs::temp_directory_path() / ("lumdex-xref-render-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg",
                folder / "example_2000.dwg", fs::copy_options::overwrite_existing);

  // The xref's extents, marked in the host by two points, so that the view shows all of it.
  const OdDbDatabasePtr xref = host.readDrawing(toOdString(folder / "example_2000.dwg"));
  OdGeExtents3d extents;
  {
    const OdDbBlockTableRecordPtr space = openBlock(xref->getModelSpaceId());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      OdGeExtents3d entityExtents;
      if (it->entity()->getGeomExtents(entityExtents) == eOk)
        extents.addExt(entityExtents);
    }
  }
  // Entities that report no extents were passed over; if none reported any, the box is still in
  // its empty state and has no corners to mark.
  ASSERT_TRUE(extents.isValidExtents());

  const OdDbDatabasePtr drawing = host.createDatabase(true);
  {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(u"example_2000"));
    // The flag on the record's implementation is what makes this otherwise empty block an external
    // reference.
    OdDbBlockTableRecordImpl::getImpl(block.get())->m_flags |= OdDbBlockTableRecordImpl::kXref;
    OdDbSymbolTable::cast(drawing->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
        ->add(block.get());
    // A bare file name, without a folder: the drawing is found because its copy lies in the same
    // folder as host.dwg.
    block->setPathName(OdString(u"example_2000.dwg"));
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(drawing.get());
    // The record has an object id only once the block table has taken it in, so the reference is
    // made after that step.
    reference->setBlockTableRecord(block->objectId());
    // An insert places a point at position plus (point minus base). With base and position both
    // (5, 5), the point (7, 8) lands on (5, 5) + (2, 3) = (7, 8), as scale and rotation are left
    // at their defaults.
    reference->setPosition(xref->getINSBASE());
    openBlock(drawing->getModelSpaceId())->appendEntity(reference.get());
    for (const OdGePoint3d& corner : {extents.minPoint(), extents.maxPoint()}) {
      const OdDbPointPtr point = OdDbPoint::createObject();
      point->setDatabaseDefaults(drawing.get());
      point->setPosition(corner);
      openBlock(drawing->getModelSpaceId())->appendEntity(point.get());
    }
  }
  save(drawing.get(), folder / "host.dwg");

  // Kept outside the scope below because the check after unloading needs these points when the
  // xref can no longer supply them.
  std::vector<OdGePoint3d> middles;
  {
    ExDrawingRenderer renderer(toOdString(folder / "host.dwg"), 800, 600);
    const ExRenderedImage image = renderer.render();
    OdDbDatabase* opened = renderer.database();
    const OdDbBlockTableRecordPtr block = openBlock(blockNamed(opened, u"example_2000"));
    ASSERT_NE(block->xrefDatabase(), nullptr);
    EXPECT_EQ(block->xrefStatus(), 1);
    // The xref's layers but "0" and "Defpoints" stand for the host's, bound under the xref's
    // name.
    OdDbDatabase* bound = block->xrefDatabase();
    const OdDbSymbolTablePtr xrefLayers =
        OdDbSymbolTable::cast(bound->getLayerTableId().openObjectOrThrow());
    int layers = 0;
    for (OdDbSymbolTableIteratorPtr it = xrefLayers->newIterator(); !it->done(); it->step()) {
      const OdDbObjectId id = it->getRecordId();
      if (id == bound->getLayerZeroId() || id == bound->getLayerDefpointsId(false))
        continue;
      ++layers;
      EXPECT_EQ(id.database(), opened);
      const OdString name = it->getRecord()->getName();
      // Position 0 means that the name begins with the prefix; finding it further in would not do.
      EXPECT_EQ(name.findSubstring(u"example_2000|"), 0) << OdAnsiString(name, 0).chars();
    }
    // Without this, a table holding just the two skipped layers would pass with nothing checked.
    EXPECT_GT(layers, 0);

    middles = visibleLineMiddles(bound);
    ASSERT_FALSE(middles.empty());
    OdGeMatrix3d toPixels;
    renderer.worldToDeviceMatrix(toPixels);
    int lit = 0;
    for (const OdGePoint3d& middle : middles) {
      // Inserted at the xref's base point: the xref's coordinates are the host's.
      const OdGePoint3d at = OdGePoint3d(middle).transformBy(toPixels);
      lit += litNear(image, at.x, at.y) ? 1 : 0;
    }
    EXPECT_EQ(lit, int(middles.size()));
  }

  // Unloaded and saved again, the host draws none of the xref.
  {
    const OdDbDatabasePtr reread = host.readDrawing(toOdString(folder / "host.dwg"));
    oddbUnloadXref(openBlock(blockNamed(reread.get(), u"example_2000")).get());
    save(reread.get(), folder / "host.dwg");
  }
  {
    ExDrawingRenderer renderer(toOdString(folder / "host.dwg"), 800, 600);
    const ExRenderedImage image = renderer.render();
    EXPECT_EQ(openBlock(blockNamed(renderer.database(), u"example_2000"))->xrefStatus(), 2);
    // Asked for afresh, since this renderer sets up its own view. The two corner points are still
    // in the host, so the view frames the same region and the old midpoints still fall inside the
    // picture.
    OdGeMatrix3d toPixels;
    renderer.worldToDeviceMatrix(toPixels);
    for (const OdGePoint3d& middle : middles) {
      const OdGePoint3d at = OdGePoint3d(middle).transformBy(toPixels);
      EXPECT_FALSE(litNear(image, at.x, at.y)) << at.x << ", " << at.y;
    }
  }
  fs::remove_all(folder);
}

} // namespace
