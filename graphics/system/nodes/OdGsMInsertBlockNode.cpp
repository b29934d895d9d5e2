/*
 * Records, draws and hit tests a block repeated over a grid of rows and columns. During the update
 * WorldDrawMInsert watches the transforms and drawables it is given, works out the grid and hands
 * it over with setGrid. Without clipping at the first cell, one set of contents and attributes is
 * kept and repeated under cellTransform. With clipping, m_hasCells is set and m_cells holds
 * contents and attributes per cell, row by row; display, select and the hit tests branch on that
 * flag.
 */
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/nodes/OdGsBlockReferenceDraw.h"
#include "graphics/system/nodes/OdGsHighlightScope.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <utility>

OD_RX_DEFINE_CLASS(OdGsMInsertBlockNode, OdGsBlockReferenceNode, nullptr)

namespace {

constexpr double kGridTolerance = 1e-10;

} // namespace

OdGsMInsertBlockNode::OdGsMInsertBlockNode(OdGsBaseModel* model, const OdGiDrawable* drawable)
    : OdGsBlockReferenceNode(model, drawable) {}

OdGsMInsertBlockNode::~OdGsMInsertBlockNode() {
  dropCells();
}

void OdGsMInsertBlockNode::dropCells() {
  // cellItem makes each impl with new, and its reference is given back here once its contents are
  // cleared. The flag goes down too, so the node falls back to the single contents.
  for (CellItem& cell : m_cells) {
    cell.impl->clear();
    cell.impl->releaseReference();
    deleteAttributes(cell.firstAttribute);
  }
  m_cells.clear();
  m_hasCells = false;
}

OdGsMInsertBlockNode::CellItem& OdGsMInsertBlockNode::cellItem(OdInt32 index) {
  // Asking for the index just past the end appends a cell, so new cells must be asked for in
  // order: with 3 cells, 3 adds one and 4 throws.
  if (index >= 0 && OdUInt32(index) == m_cells.length())
    m_cells.append(CellItem{new OdGsReferenceImpl(), nullptr});
  if (index < 0 || OdUInt32(index) >= m_cells.length())
    throw OdError(eInvalidIndex);
  return m_cells[OdUInt32(index)];
}

OdGsEntityNode* OdGsMInsertBlockNode::firstContentNode() const {
  if (m_hasCells)
    return m_cells.isEmpty() ? nullptr : m_cells[0].impl->firstNode();
  return OdGsBlockReferenceNode::firstContentNode();
}

void OdGsMInsertBlockNode::setGrid(const OdGeMatrix3d& gridTransform, OdInt32 columns, OdInt32 rows,
                                   double columnSpacing, double rowSpacing) {
  m_gridTransform = gridTransform;
  m_columns = columns;
  m_rows = rows;
  m_columnSpacing = columnSpacing;
  m_rowSpacing = rowSpacing;
}

OdGeMatrix3d OdGsMInsertBlockNode::cellTransform(OdInt32 row, OdInt32 column) const {
  // B * T(offset) * B^-1 is the translation by the offset carried by B as a vector.
  OdGeVector3d offset(column * m_columnSpacing, row * m_rowSpacing, 0.0);
  // Only the linear part of the block transform acts on a vector. With column spacing 10 and row
  // spacing 5, row 1, column 2 gives (20, 5, 0), which a block turned 90 degrees about Z carries
  // to (-5, 20, 0).
  offset.transformBy(m_blockTransform);
  return OdGeMatrix3d::translation(offset);
}

void OdGsMInsertBlockNode::updateImplementation(OdGsUpdateContext& context,
                                                const OdGiDrawable* block, OdInt32 cell) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  if (cell == 0) {
    vectorizer.getModelToWorldTransform(m_blockTransform);
    // The choice is made at cell 0 and holds for the cells after it. Without clipping one
    // recording is repeated and later calls return below; with clipping each cell may be cut
    // differently and needs contents of its own.
    if (!vectorizer.modelToViewProc().isClipping()) {
      dropCells();
      OdGsBlockReferenceNode::updateImplementation(context, block, cell);
      return;
    }
    m_hasCells = true;
  }
  if (!m_hasCells)
    return;
  setAwareFlags(context.view().localViewId(baseModel()), vectorizer.awareFlags());
  updateContents(context, block, cellItem(cell).impl, false);
}

void OdGsMInsertBlockNode::gridCompleted(void* node, OdGsUpdateState& state) {
  auto* grid = static_cast<OdGsMInsertBlockNode*>(node);
  const OdMutexAutoLock<OdMutexAux> lock(grid->resultsLock());
  // Runs as a completion of the update state, under the results lock; a state that ended invalid
  // leaves the extents as they are.
  if (state.isValid())
    grid->extendExtentsOverGrid();
}

// Must run once for each fresh set of extents, after the grid is stored, since it widens what it
// finds. With an unturned block, a cell box from 0 to 1 and 3 columns 10 apart become 0 to 21; a
// second run would make that 0 to 41.
void OdGsMInsertBlockNode::extendExtentsOverGrid() {
  if (!hasFlag(kExtentsValid) || m_columns <= 0 || m_rows <= 0)
    return;
  const OdGeExtents3d single = nodeExtents();
  OdGeExtents3d grid = single;
  // The far corner cells: the cells are translations of the first.
  const OdGeMatrix3d corners[3] = {cellTransform(m_rows - 1, m_columns - 1),
                                   cellTransform(0, m_columns - 1), cellTransform(m_rows - 1, 0)};
  for (const OdGeMatrix3d& corner : corners) {
    OdGeExtents3d box = single;
    box.transformBy(corner);
    grid.addExt(box);
  }
  setExtents(grid);
}

void OdGsMInsertBlockNode::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view,
                                      OdUInt32 mask) {
  if (!concernsView(view, mask))
    return;
  if (m_cells.isEmpty()) {
    OdGsBlockReferenceNode::invalidate(parent, view, mask);
    return;
  }
  // The cells' attributes stay only while the drawable's attributes are still the first cell's:
  // the reference's match runs over that list.
  OdGsEntityNode* first = m_cells[0].firstAttribute;
  // The base works on the node's own attribute list, so the first cell's list takes its place for
  // the call. The second swap restores the own list and leaves in first what the base kept of the
  // cell's.
  std::swap(attributeListHead(), first);
  OdGsBlockReferenceNode::invalidate(parent, view, mask);
  std::swap(attributeListHead(), first);
  // A changed or empty head means the attributes no longer match, so the lists of the cells are
  // deleted below instead of invalidated.
  const bool kept = first && first == m_cells[0].firstAttribute;
  m_cells[0].firstAttribute = first;
  for (OdUInt32 i = 0; i < m_cells.length();) {
    CellItem& cell = m_cells[i];
    if (kept || !cell.firstAttribute) {
      for (OdGsEntityNode* node = cell.firstAttribute; node; node = node->nextEntity())
        node->invalidate(nullptr, view, mask);
    } else {
      deleteAttributes(cell.firstAttribute);
    }
    if (cell.impl->invalidate(parent, view, mask)) {
      ++i;
      continue;
    }
    deleteAttributes(cell.firstAttribute);
    cell.impl->releaseReference();
    // No ++i here: the removal moves the next cell into place i.
    m_cells.removeAt(i);
  }
}

void OdGsMInsertBlockNode::destroySubitems() {
  dropCells();
  OdGsBlockReferenceNode::destroySubitems();
}

// Unlike dropCells, this keeps the cell items and m_hasCells; the contents and attributes go.
void OdGsMInsertBlockNode::releaseContents() {
  for (CellItem& cell : m_cells) {
    cell.impl->destroyContents();
    deleteAttributes(cell.firstAttribute);
  }
  OdGsBlockReferenceNode::releaseContents();
}

void OdGsMInsertBlockNode::display(OdGsDisplayContext& context) {
  if (hasFlag(kSkipDisplay))
    return;
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const bool single = impl() && impl()->firstNode();
  if (!m_hasCells && !single && !firstAttributeNode() &&
      !getMetafile(vectorizer.view(), nullptr, true))
    return;
  if (!layerAllowsDisplay(vectorizer))
    return;
  OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
  // Described before the highlight scope opens, because the scope reads the vectorizer's current
  // drawable description to tell a top-level node from a nested one.
  describe(desc);
  const bool whole = hasFlag(kHighlightedWhole);
  {
    OdGsHighlightScope scope(*this, vectorizer);
    if (m_hasCells) {
      for (CellItem& cell : m_cells) {
        cell.impl->display(context, whole);
        displayAttributes(cell.firstAttribute, context);
      }
    } else {
      for (OdInt32 row = 0; row < m_rows; ++row)
        for (OdInt32 column = 0; column < m_columns; ++column) {
          const OdGsBaseVectorizer::PlacementScope placed(vectorizer, cellTransform(row, column),
                                                          OdGsBaseVectorizer::kPlacementDisplay);
          if (impl())
            impl()->display(context, whole);
          displayAttributes(firstAttributeNode(), context);
        }
    }
  }
  // Called after the highlight scope has closed, so the entity part is drawn with the highlight
  // state that was there before it.
  OdGsEntityNode::display(context);
}

void OdGsMInsertBlockNode::select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) {
  if (m_hasCells) {
    for (CellItem& cell : m_cells) {
      cell.impl->select(vectorizer, mode);
      for (OdGsEntityNode* node = cell.firstAttribute; node; node = node->nextEntity())
        node->select(vectorizer, mode);
    }
    return;
  }
  if (!impl())
    return;
  // Mode 2 visits only the corner cells.
  const OdInt32 columnStep = (mode == 2 && m_columns > 1) ? m_columns - 1 : 1;
  // With 5 columns the column step is 4, so columns 0 and 4 are visited. A single row or column
  // keeps step 1, since a step of 0 would never end the loop.
  const OdInt32 rowStep = (mode == 2 && m_rows > 1) ? m_rows - 1 : 1;
  for (OdInt32 row = 0; row < m_rows; row += rowStep)
    for (OdInt32 column = 0; column < m_columns; column += columnStep) {
      const OdGsBaseVectorizer::PlacementScope placed(vectorizer, cellTransform(row, column),
                                                      OdGsBaseVectorizer::kPlacementDisplay);
      impl()->select(vectorizer, mode);
      for (OdGsEntityNode* node = firstAttributeNode(); node; node = node->nextEntity())
        node->select(vectorizer, mode);
    }
}

bool OdGsMInsertBlockNode::hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor,
                                   OdInt32 mode) {
  if (!isVpValid(vectorizer.view().localViewId(baseModel())))
    return false;
  // Set before the early returns, which therefore count as a miss. The return value tells whether
  // the viewport was valid, not whether something was hit; that result is in kNotHit.
  setFlags(kNotHit);
  const bool contents = (impl() && impl()->firstNode()) || !m_cells.isEmpty();
  if (!hasFlag(kExtentsValid) && !contents && !firstAttributeNode())
    return true;
  const OdGiDrawablePtr drawable = underlyingDrawable();
  OdGiLocalDrawableDesc desc(vectorizer.drawableDescSlot());
  describe(desc);
  const OdUInt32 traitsFlags =
      drawable.isNull() ? 0 : vectorizer.resetTraitsForDrawable(drawable.get());
  desc.m_nDrawableFlags = traitsFlags;
  if (!vectorizer.isDrawableVisible(traitsFlags))
    return true;
  bool hit = false;
  {
    OdGiLocalDrawableDesc blockDesc(vectorizer.drawableDescSlot());
    if (OdGsBlockNode* block = blockNode())
      block->describe(blockDesc);
    blockDesc.m_nDrawableFlags = 0x2;
    hit = cellsHitTest(vectorizer, visitor, mode);
  }
  // The call stands left of || so that it runs even after a hit.
  hit = cellAttributesHitTest(vectorizer) || hit;
  hit = ownRecordingHitTest(vectorizer) || hit;
  if (hasFlag(kExtentsValid) && hit)
    vectorizer.afterDraw();
  setFlags(kNotHit, !hit);
  return true;
}

bool OdGsMInsertBlockNode::cellsHitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor,
                                        OdInt32 mode) {
  if (!(impl() && impl()->firstNode()) && m_cells.isEmpty())
    return false;
  using ModelScope = OdGsBaseVectorizer::ModelTransformScope;
  const ModelScope grid(vectorizer, m_gridTransform);
  const bool bounded = hasFlag(kExtentsValid) && !hasFlag(kUnboundedExtents);
  bool hit = false;
  for (OdInt32 row = 0; row < m_rows; ++row)
    for (OdInt32 column = 0; column < m_columns; ++column) {
      const ModelScope cell(vectorizer, OdGeMatrix3d::translation(OdGeVector3d(
                                            column * m_columnSpacing, row * m_rowSpacing, 0.0)));
      if (m_hasCells) {
        // Cells are stored row by row: with 4 columns, row 1, column 2 is index 6.
        const OdUInt32 index = OdUInt32(row * m_columns + column);
        if (index >= m_cells.length())
          throw OdError(eInvalidIndex);
        hit =
            m_cells[index].impl->hitTest(vectorizer, visitor, hasFlag(kExtentsValid), mode) || hit;
      } else if (impl()) {
        // The contents were made for the first cell: they play (and the area is carried) under
        // the cell's placement.
        const OdGsBaseVectorizer::PlacementScope placed(vectorizer, cellTransform(row, column),
                                                        OdGsBaseVectorizer::kPlacementHitTest);
        hit = impl()->hitTest(vectorizer, visitor, bounded, mode) || hit;
      }
    }
  return hit;
}

bool OdGsMInsertBlockNode::cellAttributesHitTest(OdGsBaseVectorizer& vectorizer) {
  if (!m_hasCells && !attributeListHead())
    return false;
  if (m_hasCells && (m_cells.isEmpty() || !m_cells[0].firstAttribute))
    return false;
  bool hit = false;
  for (OdInt32 row = 0; row < m_rows; ++row)
    for (OdInt32 column = 0; column < m_columns; ++column) {
      // Only the grid's linear part acts on the offset, so the attributes get the move between
      // cells but not the first cell's own placement.
      const OdGeVector3d offset =
          m_gridTransform * OdGeVector3d(column * m_columnSpacing, row * m_rowSpacing, 0.0);
      const OdGsBaseVectorizer::ModelTransformScope moved(vectorizer,
                                                          OdGeMatrix3d::translation(offset));
      if (m_hasCells) {
        const OdUInt32 index = OdUInt32(row * m_columns + column);
        if (index >= m_cells.length())
          throw OdError(eInvalidIndex);
        hit = attributesHitTest(m_cells[index].firstAttribute, vectorizer) || hit;
      } else {
        const OdGsBaseVectorizer::PlacementScope placed(vectorizer, cellTransform(row, column),
                                                        OdGsBaseVectorizer::kPlacementHitTest);
        hit = attributesHitTest(attributeListHead(), vectorizer) || hit;
      }
    }
  return hit;
}

std::unique_ptr<WorldDrawBlockRef>
OdGsMInsertBlockNode::newWorldDraw(OdGsUpdateContext& context, const OdGiDrawable* drawable) {
  return std::make_unique<WorldDrawMInsert>(context, *this, drawable);
}

// --- WorldDrawMInsert ----------------------------------------------------------------------------

WorldDrawMInsert::WorldDrawMInsert(OdGsUpdateContext& context, OdGsMInsertBlockNode& node,
                                   const OdGiDrawable* drawable)
    : WorldDrawBlockRef(context, node, drawable), m_mInsert(node) {}

void WorldDrawMInsert::pushModelTransform(const OdGeVector3d& vector) {
  pushModelTransform(OdGeMatrix3d::translation(vector));
}

void WorldDrawMInsert::pushModelTransform(const OdGeMatrix3d& transform) {
  WorldDrawBlockRef::pushModelTransform(transform);
  if (m_phase & kAttributePhase)
    return;
  const double x = transform(0, 3);
  const double y = transform(1, 3);
  // The first transform is taken as the grid's, later ones are read as offsets. For 4 columns 10
  // apart and 3 rows 5 apart, (10, 0), (20, 0), (30, 0) leave m_columnCount 4 and m_columnDistance
  // 30; (0, 5) ends the counting, (10, 5) changes nothing and (0, 10) leaves m_rowDistance 10.
  if (m_nNested == 0) {
    m_firstCell = transform;
    m_countingColumns = true;
  } else if (std::fabs(y) > kGridTolerance) {
    if (std::fabs(x) <= kGridTolerance) {
      m_countingColumns = false;
      m_rowDistance = y;
    }
  } else if (m_countingColumns) {
    ++m_columnCount;
    m_columnDistance = x;
  }
}

void WorldDrawMInsert::storeGrid() {
  // Zero means that nothing was drawn or the grid is stored already: the count is reset at the
  // end, so the call from finish does nothing after one from beginAttributes.
  if (m_columnCount == 0)
    return;
  // The distances reach from the first to the last column or row, so they are divided by one less
  // than the count. With m_nNested 12 and 4 columns there are 3 rows, and the spacings are 30 / 3
  // = 10 and 10 / 2 = 5.
  const OdInt32 rows = m_nNested / m_columnCount;
  const double columnSpacing = m_columnCount > 1 ? m_columnDistance / (m_columnCount - 1) : 0.0;
  const double rowSpacing = rows > 1 ? m_rowDistance / (rows - 1) : 0.0;
  m_mInsert.setGrid(m_firstCell, m_columnCount, rows, columnSpacing, rowSpacing);
  m_columnCount = 0;
}

void WorldDrawMInsert::draw(const OdGiDrawable* drawable) {
  if (!drawable)
    return;
  if (!m_pFirstNested) {
    m_pFirstNested = OdGsNode::drawableKeyOf(drawable);
    // Asks the same question as updateImplementation does at cell 0, so that both agree on whether
    // cells are kept apart.
    m_perCell = m_vectorizer.modelToViewProc().isClipping();
    // On threads the cell's extents are final only when the state's work is done.
    if (m_context.sharedData().mtContext() && !m_perCell && m_context.currentState())
      m_context.currentState()->addCompletion(&OdGsMInsertBlockNode::gridCompleted, &m_mInsert);
    WorldDrawBlockRef::draw(drawable);
    m_columnCount = 1;
    return;
  }
  if (!(m_phase & kAttributePhase)) {
    if (!m_perCell) {
      ++m_nNested; // the node repeats the first cell
      return;
    }
    WorldDrawBlockRef::draw(drawable);
    return;
  }
  const void* key = OdGsNode::drawableKeyOf(drawable);
  if (!m_pFirstAttribute) {
    m_pFirstAttribute = key;
  } else if (key == m_pFirstAttribute) {
    // The attributes start over for the next cell.
    if (!m_perCell) {
      // The first cell's attributes are complete and serve for the other cells, so the rest need
      // not be drawn.
      m_phase |= kAbort;
      return;
    }
    // With attributes A and B, the second A opens the list of cell 1. The index grows by one each
    // time, in the order cellItem requires.
    startAttributeList(m_mInsert.cellItem(++m_cell).firstAttribute);
  }
  WorldDrawBlockRef::draw(drawable);
}

void WorldDrawMInsert::beginAttributes() {
  storeGrid();
  // The attributes run through the cells from the start again.
  m_cell = 0;
  if (m_perCell && m_mInsert.hasCells())
    startAttributeList(m_mInsert.cellItem(0).firstAttribute);
  WorldDrawBlockRef::beginAttributes();
}

void WorldDrawMInsert::finish() {
  WorldDrawBlockRef::finish();
  // Stores the grid of an insert that had no attribute phase. The extents are widened after that,
  // and here only without threads; on threads gridCompleted does it.
  storeGrid();
  if (!m_perCell && !m_context.sharedData().mtContext())
    m_mInsert.extendExtentsOverGrid();
}
