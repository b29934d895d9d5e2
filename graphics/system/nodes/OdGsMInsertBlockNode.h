#pragma once
// OdGsMInsertBlockNode: the cache of a multiple insert (a block reference repeated on a grid).
// Normally the contents are regenerated once, for the first cell, and played once per cell under
// the transform that moves the first cell onto it; while a clip boundary is in force every cell
// gets plain contents of its own, regenerated in place.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "runtime/containers/OdArray.h"

class OdGsMInsertBlockNode : public OdGsBlockReferenceNode {
  OD_RX_DECLARE_CLASS(OdGsMInsertBlockNode);

public:
  OdGsMInsertBlockNode(OdGsBaseModel* model, const OdGiDrawable* drawable);
  ~OdGsMInsertBlockNode() override;

  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  void display(OdGsDisplayContext& context) override;
  void destroySubitems() override;
  void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) override;
  void releaseContents() override;
  OdGsEntityNode* firstContentNode() const override;
  bool isMInsert() const override { return true; }
  void updateImplementation(OdGsUpdateContext& context, const OdGiDrawable* block,
                            OdInt32 cell) override;

  // The grid as the insert's drawing measured it.
  void setGrid(const OdGeMatrix3d& gridTransform, OdInt32 columns, OdInt32 rows,
               double columnSpacing, double rowSpacing);
  OdInt32 columns() const noexcept { return m_columns; }
  OdInt32 rows() const noexcept { return m_rows; }
  double columnSpacing() const noexcept { return m_columnSpacing; }
  double rowSpacing() const noexcept { return m_rowSpacing; }
  const OdGeMatrix3d& gridTransform() const noexcept { return m_gridTransform; }
  // Moves world geometry of the first cell onto cell (row, column).
  OdGeMatrix3d cellTransform(OdInt32 row, OdInt32 column) const;
  // A cell's own contents and attributes while a clip is in force.
  struct CellItem {
    OdGsBlockReferenceNodeImpl* impl = nullptr; // counted
    OdGsEntityNode* firstAttribute = nullptr;
  };
  // The cell's item, appended (with plain contents) when the index is the next one
  // (OdError_InvalidIndex beyond).
  CellItem& cellItem(OdInt32 index);
  OdUInt32 cellCount() const noexcept { return m_cells.length(); }
  bool hasCells() const noexcept { return m_hasCells; }
  void dropCells();
  // The single cell's extents spread over the grid.
  void extendExtentsOverGrid();
  // A completion callback: the grid extension once the state's work is done (when valid).
  static void gridCompleted(void* node, OdGsUpdateState& state);

protected:
  std::unique_ptr<WorldDrawBlockRef> newWorldDraw(OdGsUpdateContext& context,
                                                  const OdGiDrawable* drawable) override;

private:
  OdArray<CellItem> m_cells;
  bool m_hasCells = false;
  OdGeMatrix3d m_blockTransform;
  OdGeMatrix3d m_gridTransform;
  OdInt32 m_columns = 0;
  OdInt32 m_rows = 0;
  double m_columnSpacing = 0.0;
  double m_rowSpacing = 0.0;
};
