// Xrefs in the viewer: a host drawing saved beside the corpus drawing it references, opened as a
// document, shows the xref's lines.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/ExHostAppServices.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

OdString toOdString(const fs::path& path) {
  return OdString(OdAnsiString(path.string().c_str()));
}

// Throws if the id cannot be opened. Callers that append to the block have to ask for kForWrite.
OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbBlockTableRecord::cast(id.openObjectOrThrow(mode));
}

// An id that cannot be opened counts as not continuous. The name is compared without regard to
// case.
bool isContinuous(const OdDbObjectId& linetypeId) {
  const OdDbSymbolTableRecordPtr linetype =
      OdDbSymbolTableRecord::cast(linetypeId.openObjectOrNull());
  return !linetype.isNull() && linetype->getName().compareIgnoringCase(u"Continuous") == 0;
}

// The midpoints of the drawing's model-space lines drawn continuous on a layer that shows.
std::vector<OdGePoint3d> visibleLineMiddles(OdDbDatabase* drawing) {
  // Keeps to lines whose midpoint is sure to carry ink: a dashed line may have a gap just there,
  // and a line on a layer that is off or frozen is not drawn.
  std::vector<OdGePoint3d> middles;
  const OdDbBlockTableRecordPtr space = openBlock(drawing->getModelSpaceId());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbLinePtr line = OdDbLine::cast(it->entity());
    if (line.isNull())
      continue;
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(line->layerId().openObjectOrNull());
    if (layer.isNull() || layer->isOff() || layer->isFrozen())
      continue;
    // A line set to ByLayer takes its linetype from the layer, so the layer's linetype is tested
    // instead. Any other linetype is tested by its own name.
    const bool byLayer = line->linetypeId() == drawing->getLinetypeByLayerId();
    if (!isContinuous(byLayer ? layer->linetypeObjectId() : line->linetypeId()))
      continue;
    middles.push_back(line->startPoint() + (line->endPoint() - line->startPoint()) / 2.0);
  }
  return middles;
}

// Looks at the 3 × 3 pixels around the rounded point to allow for rasterising: (120.4, 80.7)
// rounds to (120, 81), so columns 119 to 121 and rows 80 to 82 are read. Pixels beyond the image
// are skipped, and a point well outside it gives false.
bool litNear(const ExRenderedImage& image, const OdGePoint3d& at) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = int(at.x + 0.5) + dx;
      const int y = int(at.y + 0.5) + dy;
      if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
          image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        return true;
    }
  }
  return false;
}

} // namespace

// Reads the xref on its own to learn where its lines lie, writes a host that references it, then
// opens the host as a document and looks for light at those same points.
TEST(XrefView, AHostOpenedInTheViewerShowsItsXrefsLines) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const fs::path folder =
      fs::temp_directory_path() / ("lumdex-xref-view-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg",
                folder / "example_2000.dwg", fs::copy_options::overwrite_existing);

  // The xref's own lines and extents, read on their own.
  OdStaticRxObject<ExHostAppServices> services;
  const OdDbDatabasePtr xref = services.readDrawing(toOdString(folder / "example_2000.dwg"));
  const std::vector<OdGePoint3d> middles = visibleLineMiddles(xref.get());
  // Without this the loop over the midpoints at the end would check nothing and still pass.
  ASSERT_FALSE(middles.empty());
  // Covers the midpoints and not the whole lines, because the midpoints are what has to be inside
  // the picture.
  OdGeExtents3d extents;
  for (const OdGePoint3d& middle : middles)
    extents.addPoint(middle);

  // The host inserts the xref at its base point and is saved beside it.
  {
    const OdDbDatabasePtr host = services.createDatabase(true);
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(u"example_2000"));
    // The flag marks the block as an external reference; the block itself receives no entities
    // here.
    OdDbBlockTableRecordImpl::getImpl(block.get())->m_flags |= OdDbBlockTableRecordImpl::kXref;
    // The record must join the table before its objectId is used for the reference below.
    OdDbSymbolTable::cast(host->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
        ->add(block.get());
    // A bare file name, so the xref is looked for beside host.dwg, where the copy was put.
    block->setPathName(OdString(u"example_2000.dwg"));
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(host.get());
    reference->setBlockTableRecord(block->objectId());
    // An insert places the block's base point at its position. With the position equal to that
    // base point, coordinates do not shift: for a base of (5, 5), a midpoint at (7, 8) stays at
    // (7, 8). The midpoints read from the xref therefore hold in the host too.
    reference->setPosition(xref->getINSBASE());
    openBlock(host->getModelSpaceId(), OdDb::kForWrite)->appendEntity(reference.get());
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(toOdString(folder / "host.dwg"), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    host->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
    // Closed before the document below opens the same file.
    file->close();
  }

  {
    // The inner scope ends the document's life before the folder with its files is removed.
    CDwgDoc document;
    ASSERT_TRUE(document.LoadDrawing(
        CString(QString::fromStdString((folder / "host.dwg").string()).toStdU16String())));
    OdDbDatabase* database = document.database();
    ASSERT_NE(database, nullptr);
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    apptest::BitmapDrawingView picture(database, kWidth, kHeight);
    const OdGePoint3d centre = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
    const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
    // The factor 1.2 leaves a margin. Extents of 400 × 150 units give 1.2 × max(1, 0.5) = 1.2
    // units per pixel, so they span about 333 of the 400 pixels.
    picture.lookAt(centre.x, centre.y, 1.2 * std::max(size.x / kWidth, size.y / kHeight));
    const ExRenderedImage image = picture.render();
    const OdGeMatrix3d toPixels = picture.view()->worldToDeviceMatrix();
    for (const OdGePoint3d& middle : middles) {
      // The xref's own coordinates go straight through the host's camera, which works because of
      // the insertion point chosen above.
      const OdGePoint3d at = toPixels * middle;
      EXPECT_TRUE(litNear(image, at)) << at.x << ", " << at.y;
    }
  }
  fs::remove_all(folder);
}
