#pragma once
// What the importer keeps while it reads W2D streams: the mapping of logical coordinates onto the
// sheet's paper, the block and group that receive new entities with the layers met so far, the
// text styles made for W2D fonts, and the linetypes made for line patterns.

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "platform/dwf/W2dObjects.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

#include <map>
#include <vector>

class OdDbEntity;
class OdDbHatch;
class OdDbLayout;
class WT_File;

namespace TD_DWF_IMPORT {

class DwfImporter;

// W2D logical coordinates onto the drawing: a transform from the stream's units, or a scale and
// offsets that fit the measured extents onto the paper.
class W2dCoordinateMapper {
public:
  // Paper units codes.
  static constexpr OdInt32 kInches = 0;
  static constexpr OdInt32 kMillimeters = 1;
  static constexpr OdInt32 kNoPaper = 2;

  explicit W2dCoordinateMapper(DwfImporter& importer) : m_importer(importer) {}

  void reset();
  // The current layout's paper: the plot info's when one was met, else this one.
  void setUpPaper(double width, double height, OdInt32 unitsCode);
  // Chooses the units transform or a scale and offsets for the measured extents.
  void computeFitScale();
  OdGePoint3d mapPoint(const WT_Logical_Point& point) const;
  double scaleLength(double value) const { return m_scale * value; }
  // Grows the extents by the drawable's bounds while the rendition is visible and the bounds lie
  // inside the clip box (when one is set).
  void addToExtents(const WT_Drawable& drawable, WT_File& file);
  void centreOnPaper(double width, double height, double extentsHeight, double extentsWidth);
  void setPaperFromPlotInfo(double width, double height, OdInt32 unitsCode);
  // The inverse of the transposed units matrix becomes the transform when it is not singular.
  void setUnitsTransform(const WT_Matrix& matrix);

  double scale() const { return m_scale; }
  bool usesTransform() const { return m_useTransform; }
  const OdGeMatrix3d& transform() const { return m_transform; }
  const WT_Logical_Box& extents() const { return m_extents; }
  // The extents grew at least once in both axes.
  bool hasExtents() const;
  void setClipBox(const WT_Logical_Box& box) { m_clip = box; }
  const WT_Logical_Box& clipBox() const { return m_clip; }

private:
  DwfImporter& m_importer;
  OdInt32 m_paperUnits = kNoPaper;
  double m_paperWidth = 0.0;
  double m_paperHeight = 0.0;
  double m_offsetX = 0.0;
  double m_offsetY = 0.0;
  double m_scale = 1.0;
  WT_Logical_Box m_clip;
  OdGeMatrix3d m_transform;
  bool m_useTransform = false;
  WT_Logical_Box m_extents;
};

// The block and group that receive new entities, the layers made for W2D layer numbers and the
// layout being filled.
class W2dTablesHelper {
public:
  explicit W2dTablesHelper(DwfImporter& importer) : m_importer(importer) {}

  // Releases the current block and group and forgets the object nodes; the layers stay.
  void resetSheet();
  // Appends the entity to the current block and gives it the rendition's group, hyperlinks,
  // colour, visibility, linetype, lineweight and layer.
  void addEntity(OdDbEntity* entity, WT_File& file);
  void selectLayer(const WT_Layer& layer);
  // -1 ends the current group; a known number makes its group current; a new one makes a group.
  void selectObjectNode(OdInt32 number, const OdString& name);
  OdSmartPtr<OdDbLayout> openCurrentLayout(OdDb::OpenMode mode) const;
  void setCurrentLayout(const OdDbObjectId& layoutId);
  const OdDbObjectId& currentLayoutId() const { return m_layoutId; }
  void setCurrentBlock(const OdDbObjectId& blockId);
  void setCurrentBlock(OdDbBlockTableRecord* block);
  OdDbBlockTableRecord* currentBlock() const { return m_block.get(); }
  // A new viewport of the layout's size in the layout's block.
  OdDbObjectId createPaperViewport(OdDbLayout* layout);

private:
  DwfImporter& m_importer;
  OdDbObjectId m_group;
  std::map<OdInt32, OdDbObjectId> m_nodes;
  OdDbBlockTableRecordPtr m_block;
  std::map<OdInt32, OdDbObjectId> m_layers;
  OdDbObjectId m_layoutId;
};

// Text styles made for W2D fonts, with the ratio of each font's cell height to its height above
// the baseline.
class W2dFontTable {
public:
  explicit W2dFontTable(DwfImporter& importer) : m_importer(importer) {}

  void resetSheet() { m_current = -1; }
  void selectFont(const WT_Font& font);
  void updateTextSize(int entry);
  // Drawing height of a W2D height through the current font's ratio.
  double textHeight(double height) const;

private:
  struct Entry {
    WT_Font font;
    OdDbObjectId style;
    double ratio = 1.0;
  };

  DwfImporter& m_importer;
  std::vector<Entry> m_entries;
  int m_current = -1;
};

// Linetypes of W2D line and dash patterns, and lineweights.
class W2dEntityBuilder {
public:
  explicit W2dEntityBuilder(DwfImporter& importer) : m_importer(importer) {}

  OdDbObjectId linetypeFor(WT_File& file);
  OdInt32 lineWeightFor(WT_File& file) const;
  // A polyline through the points (a lone point twice); nothing for no points.
  void addPolyline(const WT_Point_Set& points, WT_File& file);
  void addPolyline(const WT_Logical_Point* points, int count, WT_File& file);

private:
  DwfImporter& m_importer;
  std::map<OdInt32, OdDbObjectId> m_linetypes;
};

// A new non-associative hatch of the rendition's fill pattern, given the rendition's properties.
OdSmartPtr<OdDbHatch> createFillHatch(DwfImporter& importer, WT_File& file);

// The importer that reads the file.
DwfImporter& importerOf(WT_File& file);

// Gives a new entity the defaults of the importer's database.
void setImportDefaults(DwfImporter& importer, OdDbEntity* entity);

// A new entity of the class with the defaults of the importer's database.
template <class Entity>
OdSmartPtr<Entity> newImportEntity(DwfImporter& importer) {
  OdSmartPtr<Entity> entity = Entity::createObject();
  setImportDefaults(importer, entity.get());
  return entity;
}

} // namespace TD_DWF_IMPORT
