/*
 * Holds the paper, limits, UCS and flags of one drawing tab, works out where its sheet lies, draws
 * that sheet, and copies the tab's values into the drawing's header when the tab is made current.
 * Setters pass through the write gate, and some send the value to the header instead while the
 * tab's block is the current space; the store functions write the fields directly. Activation runs
 * through oddbActivateLayout, which fills the header, adds an overall viewport where needed and
 * leaves a pending flag. Listeners are told of the switch later, when the layout is closed.
 */
#include "database/entities/objects/OdDbLayout.h"

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGeExtents2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>

OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayout, OdDbPlotSettings, OdDbLayoutImpl)
OD_RX_DEFINE_CLASS(OdDbLayoutPaperPE, OdRxObject, nullptr)

namespace {

// A plot scale, paper side or limits side no larger than this counts as zero; for the scale this
// keeps getPaperCorners from dividing by almost nothing.
constexpr double kZeroLength = 1e-10;
// Paper sizes and margins are kept in millimetres even for inch paper, so this factor applies only
// when the sheet is laid out.
constexpr double kMillimetresPerInch = 25.4;
// The overall viewport a layout gets is this much larger than its paper limits.
constexpr double kOverallViewportMargin = 1.058;

// The cast is unchecked; it holds because the class definition above pairs OdDbLayout with
// OdDbLayoutImpl.
OdDbLayoutImpl* layoutImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLayoutImpl*>(impl);
}

// Takes the database from the block id, not from the layout, so the answer does not depend on the
// layout having a database of its own.
bool isModelSpaceBlock(const OdDbObjectId& blockId) {
  OdDbDatabase* database = blockId.database();
  return database && !blockId.isNull() && blockId == database->getModelSpaceId();
}

} // namespace

// --- implementation ---

bool OdDbLayoutImpl::isModelLayout() const {
  OdDbDatabase* db = database();
  return db && !m_blockTableRecordId.isNull() && m_blockTableRecordId == db->getModelSpaceId();
}

// Lays the sheet out in drawing units. The A4 defaults at scale 1 (210 x 297 mm, turned by 90
// degrees, margins 7.5 and 20, no origin offsets) give paper from (-20, -7.5) to (277, 202.5) and
// a printable area from (0, 0) to (257, 195).
void OdDbLayoutImpl::getPaperCorners(OdGePoint3d paper[4], OdGePoint3d printable[4]) const {
  // The scale is paper length per drawing unit, so lengths are divided by it: at 1/2 a side of 297
  // mm covers 594 units.
  const double scale = (m_plotFlags & OdDbPlotSettings::kUseStandardScale) != 0
                           ? m_stdScaleFactor
                           : m_customScaleNumerator / m_customScaleDenominator;
  double width = m_paperWidth;
  double height = m_paperHeight;
  double left = m_leftMargin;
  double bottom = m_bottomMargin;
  double right = m_rightMargin;
  double top = m_topMargin;
  double originX = m_plotOrigin.x;
  double originY = m_plotOrigin.y;
  double imageX = m_paperImageOrigin.x;
  double imageY = m_paperImageOrigin.y;
  // A zero scale collapses the sheet to a single point at minus the image origin instead of
  // dividing by zero.
  if (std::fabs(scale) <= kZeroLength) {
    width = height = left = bottom = right = top = originX = originY = 0.0;
  } else {
    for (double* value : {&width, &height, &left, &bottom, &right, &top, &originX, &originY})
      *value /= scale;
  }
  // The image origin joins the conversion to inches here although it took no part in the scaling
  // above.
  if (m_paperUnits == OdDbPlotSettings::kInches) {
    for (double* value :
         {&width, &height, &left, &bottom, &right, &top, &originX, &originY, &imageX, &imageY})
      *value /= kMillimetresPerInch;
  }
  // The paper's values on the sheet's axes, by the quarter turns of the plot.
  double sheetWidth = width;
  double sheetHeight = height;
  double ox = originX;
  double oy = originY;
  double l = left;
  double b = bottom;
  double r = right;
  double t = top;
  // A quarter turn swaps the sides and moves each margin with its edge: at 90 degrees the paper's
  // top margin becomes the sheet's left one and its left margin the bottom one. A half turn keeps
  // the size and only exchanges opposite margins.
  switch (m_plotRotation) {
  case OdDbPlotSettings::k90degrees:
    sheetWidth = height;
    sheetHeight = width;
    ox = originY;
    oy = originX;
    l = top;
    b = left;
    r = bottom;
    t = right;
    break;
  case OdDbPlotSettings::k180degrees:
    l = right;
    b = top;
    r = left;
    t = bottom;
    break;
  case OdDbPlotSettings::k270degrees:
    sheetWidth = height;
    sheetHeight = width;
    ox = originY;
    oy = originX;
    l = bottom;
    b = right;
    r = top;
    t = left;
    break;
  default:
    break;
  }
  // Adding the left and bottom margins back gives -(ox + imageX) and -(oy + imageY), so without
  // offsets the coordinate origin is the lower left corner of the printable area, not of the
  // paper.
  const double x0 = -(ox + imageX) - l;
  const double x1 = x0 + sheetWidth;
  const double y0 = -(oy + imageY) - b;
  const double y1 = y0 + sheetHeight;
  // Both arrays run lower left, upper left, upper right, lower right. subWorldDraw passes them to
  // polygon as they are, so the order has to follow the outline.
  paper[0] = OdGePoint3d(x0, y0, 0.0);
  paper[1] = OdGePoint3d(x0, y1, 0.0);
  paper[2] = OdGePoint3d(x1, y1, 0.0);
  paper[3] = OdGePoint3d(x1, y0, 0.0);
  printable[0] = OdGePoint3d(x0 + l, y0 + b, 0.0);
  printable[1] = OdGePoint3d(x0 + l, y1 - t, 0.0);
  printable[2] = OdGePoint3d(x1 - r, y1 - t, 0.0);
  printable[3] = OdGePoint3d(x1 - r, y0 + b, 0.0);
}

// --- names, tabs and the block record ---

OdString OdDbLayout::getLayoutName() const {
  return layoutImpl(requireOpenForRead())->m_layoutName;
}

// Renames the layout together with its dictionary entry. The model layout is refused first, even
// before the check for a database; a layout without a database just takes the name, with no
// validity check and no dictionary to update.
void OdDbLayout::setLayoutName(const OdString& name) {
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  if (isModelSpaceBlock(impl->m_blockTableRecordId))
    throw OdError(eModelSpaceLayoutCantBeRenamed);
  OdDbDatabase* db = impl->database();
  if (!db) {
    requireOpenForWrite();
    layoutImpl(m_pImpl)->m_layoutName = name;
    return;
  }
  if (!oddbIsValidLayoutName(name, db))
    throw OdError(eInvalidLayoutName);
  // The write gate before the dictionary: a layout open for read keeps its entry and its name.
  requireOpenForWrite();
  OdDbLayoutImpl* writable = layoutImpl(m_pImpl);
  if (!writable->m_layoutName.isEmpty()) {
    const OdDbObjectId dictionaryId = db->getLayoutDictionaryId(/*createIfNotFound=*/false);
    // Only a layout owned by the layout dictionary, and listed in it, has an entry to rename;
    // otherwise the name alone changes.
    if (!dictionaryId.isNull() && dictionaryId == writable->ownerId()) {
      const OdDbDictionaryPtr layouts =
          OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
      // The entry is renamed before the field, so when the rename fails the exception leaves the
      // old name in place and the two still agree.
      if (layouts->hasEntryWithId(writable->objectId()) &&
          !layouts->renameEntry(writable->m_layoutName, name))
        throw OdError(eLayoutAlreadyExists);
    }
  }
  writable->m_layoutName = name;
}

OdInt32 OdDbLayout::getTabOrder() const {
  return layoutImpl(requireOpenForRead())->m_tabOrder;
}

void OdDbLayout::setTabOrder(OdInt32 tabOrder) {
  requireOpenForWrite();
  layoutImpl(m_pImpl)->m_tabOrder = static_cast<OdInt16>(tabOrder);
}

void OdDbLayout::setTabSelected(bool selected) {
  requireOpenForWrite();
  OdUInt16& state = layoutImpl(m_pImpl)->m_stateFlags;
  state = static_cast<OdUInt16>(selected ? (state | kTabSelected) : (state & ~kTabSelected));
}

OdDbObjectId OdDbLayout::getBlockTableRecordId() const {
  return layoutImpl(requireOpenForRead())->m_blockTableRecordId;
}

void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  // The viewport list belongs to the former block and is dropped with it. When no activation ids
  // are held, a single null id is put in as the first entry.
  impl->m_blockTableRecordId = blockId;
  impl->m_viewportIds.clear();
  if (impl->m_activationIds.isEmpty())
    impl->m_viewportIds.append(OdDbObjectId());
}

// Links layout, dictionary and block in both directions, creating the dictionary if needed. The
// database and the block id must be valid, since a block that cannot be opened throws after the
// dictionary entry has been made.
void OdDbLayout::addToLayoutDict(OdDbDatabase* database, const OdDbObjectId& blockId) {
  requireOpenForWrite();
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::castChecked(database->getLayoutDictionaryId(/*createIfNotFound=*/true)
                                      .openObjectOrThrow(OdDb::kForWrite));
  // This comes before the block is set because a name clash is solved through setLayoutName, which
  // throws for a layout already tied to model space.
  oddbAddLayoutToDictionary(this, layouts.get());
  setBlockTableRecordId(blockId);
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::castChecked(blockId.openObjectOrThrow(OdDb::kForWrite));
  block->setLayoutId(objectId());
}

void oddbAddLayoutToDictionary(OdDbLayout* layout, OdDbDictionary* dictionary) {
  OdDbHostAppServices* services =
      dictionary->database() ? dictionary->database()->appServices() : nullptr;
  // Numbering starts at the entry count, so with three entries the first name tried carries 3,
  // then 4, until one is free. A layout whose name is not taken keeps it.
  OdInt32 number = static_cast<OdInt32>(dictionary->numEntries());
  while (dictionary->hasEntryNamed(layout->getLayoutName()))
    layout->setLayoutName(oddbFormatMessage(services, eLayout, number++));
  dictionary->setEntry(layout->getLayoutName(), layout);
  // The count now includes the new entry, so the layout goes last: the fourth entry gets tab order
  // 3.
  layout->setTabOrder(static_cast<OdInt32>(dictionary->numEntries()) - 1);
}

// --- values that mirror the header ---

OdGePoint2d OdDbLayout::getLimitsMin() const {
  return layoutImpl(requireOpenForRead())->m_limitsMin;
}

OdGePoint2d OdDbLayout::getLimitsMax() const {
  return layoutImpl(requireOpenForRead())->m_limitsMax;
}

// For the block that is the current model or paper space the limit goes to the header variable,
// and the layout is not opened for write here. Any other layout, or one without a database, keeps
// the value in its own field. setLimitsMax follows the same rule.
void OdDbLayout::setLimitsMin(const OdGePoint2d& point) {
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  if (OdDbDatabase* db = impl->database()) {
    if (impl->m_blockTableRecordId == db->getModelSpaceId()) {
      db->setLIMMIN(point);
      return;
    }
    if (impl->m_blockTableRecordId == db->getPaperSpaceId()) {
      db->setPLIMMIN(point);
      return;
    }
  }
  requireOpenForWrite();
  layoutImpl(m_pImpl)->m_limitsMin = point;
}

void OdDbLayout::setLimitsMax(const OdGePoint2d& point) {
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  if (OdDbDatabase* db = impl->database()) {
    if (impl->m_blockTableRecordId == db->getModelSpaceId()) {
      db->setLIMMAX(point);
      return;
    }
    if (impl->m_blockTableRecordId == db->getPaperSpaceId()) {
      db->setPLIMMAX(point);
      return;
    }
  }
  requireOpenForWrite();
  layoutImpl(m_pImpl)->m_limitsMax = point;
}

OdGePoint3d OdDbLayout::getInsertionBase() const {
  return layoutImpl(requireOpenForRead())->m_insertionBase;
}

void OdDbLayout::getExtents(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const {
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  minPoint = impl->m_extentsMin;
  maxPoint = impl->m_extentsMax;
}

bool OdDbLayout::getPsLtScale() const {
  return (layoutImpl(requireOpenForRead())->m_layoutFlags & kPsLtScale) != 0;
}

// The model layout ignores the call silently. The current paper layout sets PSLTSCALE instead, and
// only other layouts change their own flag here.
void OdDbLayout::setPsLtScale(bool psLtScale) {
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  if (OdDbDatabase* db = impl->database()) {
    if (impl->m_blockTableRecordId == db->getModelSpaceId())
      return;
    if (impl->m_blockTableRecordId == db->getPaperSpaceId()) {
      db->setPSLTSCALE(psLtScale ? 1 : 0);
      return;
    }
  }
  requireOpenForWrite();
  storeLayoutFlag(kPsLtScale, psLtScale);
}

bool OdDbLayout::getLimCheck() const {
  return (layoutImpl(requireOpenForRead())->m_layoutFlags & kLimCheck) != 0;
}

bool OdDbLayout::annoAllVisible() const {
  const OdResBufPtr data = getXData(OdLiteralString(u"AcadAnnoAV"));
  if (data.isNull())
    return false;
  // The chain of extended data starts with the application name, so the flag is read from the
  // second item. A missing chain or second item means false.
  const OdResBufPtr second = data->next();
  return !second.isNull() && second->getInt16() == 1;
}

void OdDbLayout::getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const {
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  origin = impl->m_origin;
  xAxis = impl->m_xAxis;
  yAxis = impl->m_yAxis;
}

double OdDbLayout::getElevation() const {
  return layoutImpl(requireOpenForRead())->m_elevation;
}

OdDbObjectId OdDbLayout::namedUcsId() const {
  return layoutImpl(requireOpenForRead())->m_namedUcsId;
}

OdDbObjectId OdDbLayout::baseUcsId() const {
  return layoutImpl(requireOpenForRead())->m_baseUcsId;
}

OdInt32 OdDbLayout::orthographicUcsType() const {
  return layoutImpl(requireOpenForRead())->m_orthographicType;
}

// --- paper ---

void OdDbLayout::getPaperCorners(OdGePoint3d paper[4], OdGePoint3d printable[4]) const {
  layoutImpl(requireOpenForRead())->getPaperCorners(paper, printable);
}

void OdDbLayout::getPaperExtents(OdGeExtents2d& extents) const {
  OdGePoint3d paper[4];
  OdGePoint3d printable[4];
  getPaperCorners(paper, printable);
  // The corners are added to what the caller's extents already hold; they are not reset first, so
  // pass empty extents to get the sheet alone.
  for (const OdGePoint3d& corner : paper)
    extents.addPoint(OdGePoint2d(corner.x, corner.y));
}

OdUInt32 OdDbLayout::subSetAttributes(OdGiDrawableTraits* /*traits*/) const {
  return 1;
}

// Draws the sheet behind a paper layout as three parts: filled paper, its border and the outline
// of the printable area. The early exits return true with nothing drawn: while extents are
// gathered, so the sheet does not enlarge them, while plotting, without a database context, and
// for a plot type outside the range.
bool OdDbLayout::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  if (worldDraw->regenType() == kOdGiRegenForExtents)
    return true;
  const auto* context = dynamic_cast<const OdGiContextForDbDatabase*>(worldDraw->context());
  if (!context || context->isPlotGeneration())
    return true;
  const OdDbLayoutImpl* impl = layoutImpl(requireOpenForRead());
  if (impl->m_plotType < kDisplay || impl->m_plotType > kLayout)
    return true;
  OdGePoint3d paper[4];
  OdGePoint3d printable[4];
  impl->getPaperCorners(paper, printable);

  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  traits.setLineWeight(OdDb::kLnWt000);
  traits.setFillType(kOdGiFillAlways);
  // The background colour word keeps red in its low byte.
  const OdUInt32 background = context->backgroundColor();
  OdCmPackedColor paperColor;
  paperColor.setRGB(static_cast<OdUInt8>(background), static_cast<OdUInt8>(background >> 8),
                    static_cast<OdUInt8>(background >> 16));
  traits.setTrueColor(paperColor);
  traits.setLineType(nullptr);

  // The extension is looked up only when its class has a descriptor. Each of its draw calls may
  // return false to leave that part to the plain polygon, so an extension can replace just one of
  // the three.
  const OdDbLayoutPaperPEPtr paperPE =
      OdDbLayoutPaperPE::classDescriptor() ? OdDbLayoutPaperPE::cast(this) : OdDbLayoutPaperPEPtr();
  OdGiGeometry& geometry = worldDraw->geometry();
  if (paperPE.isNull() || !paperPE->drawPaper(this, worldDraw, paper))
    geometry.polygon(4, paper);
  // The fill has to be off from here on, or the border and margin outlines would cover the paper
  // just drawn.
  traits.setFillType(kOdGiFillNever);
  traits.setColor(7);
  if (paperPE.isNull() || !paperPE->drawBorder(this, worldDraw, paper))
    geometry.polygon(4, paper);
  if (paperPE.isNull() || !paperPE->drawMargins(this, worldDraw, printable))
    geometry.polygon(4, printable);
  return true;
}

// --- closing and cloning ---

void OdDbLayout::handleClose() {
  // Sends the notifications put off until the layout closes, the TILEMODE change before the layout
  // switch. Each flag is cleared before its listeners are called, so a listener that opens and
  // closes this layout again does not set off the same notification twice.
  OdDbPlotSettings::handleClose();
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  OdDbDatabase* db = impl->database();
  if ((impl->m_stateFlags & kTileModePending) != 0) {
    impl->m_stateFlags &= ~kTileModePending;
    if (db) {
      const OdString name(u"TILEMODE");
      OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(db);
      databaseImpl->fireVariableChanged(db, name);
      databaseImpl->fireChangedTILEMODE(db);
      if (const OdRxEventImplPtr event = odrxGetEventImpl())
        event->fireVariableChanged(db, name);
    }
  }
  if ((impl->m_stateFlags & kSwitchPending) != 0) {
    impl->m_stateFlags &= ~kSwitchPending;
    if (const OdDbLayoutManagerPtr manager = oddbLayoutManagerOf(db))
      manager->fireLayoutSwitched(impl->m_layoutName, impl->objectId());
  }
}

// Places a cloned layout under its new owner. An owner that is not a dictionary gets the base
// handling; a dictionary gets the layout under a free name and as its last tab.
void OdDbLayout::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) {
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(ownerObject);
  if (dictionary.isNull()) {
    OdDbObject::appendToOwner(idPair, ownerObject, idMap);
    return;
  }
  {
    const OdDbLayoutPtr source = OdDbLayout::castChecked(idPair.key().openObjectOrThrow());
    OdDbIdPair blockPair(source->getBlockTableRecordId());
    // If the source's block was not cloned along, the clone drops its block id, as it would
    // otherwise keep pointing at the source's block. This also resets its viewport list.
    if (!idMap.lookup(blockPair) || !blockPair.isCloned())
      setBlockTableRecordId(OdDbObjectId());
  }
  oddbAddLayoutToDictionary(this, dictionary.get());
}

// --- OdDbLayoutBase ---

void OdDbLayout::activate() {
  oddbActivateLayout(this);
}

// Like the other store functions, this writes the field without the write gate and without passing
// the value to the header. A caller that needs the gate goes through it first, as setPsLtScale
// does.
void OdDbLayout::storeInsertionBase(const OdGePoint3d& point) {
  layoutImpl(m_pImpl)->m_insertionBase = point;
}

// A null pointer leaves that corner as it was, so one corner can be stored alone; storeLimits
// works the same way.
void OdDbLayout::storeExtents(const OdGePoint3d* minPoint, const OdGePoint3d* maxPoint) {
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  if (minPoint)
    impl->m_extentsMin = *minPoint;
  if (maxPoint)
    impl->m_extentsMax = *maxPoint;
}

void OdDbLayout::storeLimits(const OdGePoint2d* minPoint, const OdGePoint2d* maxPoint) {
  OdDbLayoutImpl* impl = layoutImpl(m_pImpl);
  if (minPoint)
    impl->m_limitsMin = *minPoint;
  if (maxPoint)
    impl->m_limitsMax = *maxPoint;
}

void OdDbLayout::storeNamedUcs(const OdDbObjectId& ucsId) {
  layoutImpl(m_pImpl)->m_namedUcsId = ucsId;
}

void OdDbLayout::storeLayoutFlag(OdUInt16 flag, bool on) {
  OdUInt16& flags = layoutImpl(m_pImpl)->m_layoutFlags;
  flags = static_cast<OdUInt16>(on ? (flags | flag) : (flags & ~flag));
}

void OdDbLayout::storeStateFlag(OdUInt16 flag, bool on) {
  OdUInt16& flags = layoutImpl(m_pImpl)->m_stateFlags;
  flags = static_cast<OdUInt16>(on ? (flags | flag) : (flags & ~flag));
}

void OdDbLayout::storeTabOrder(OdInt32 tabOrder) {
  layoutImpl(m_pImpl)->m_tabOrder = tabOrder;
}

void OdDbLayout::storeModelType(bool modelType) {
  // This bit lives among the plot flags of the plot settings, not in the layout or state flags.
  OdUInt16& flags = layoutImpl(m_pImpl)->m_plotFlags;
  flags = static_cast<OdUInt16>(modelType ? (flags | kModelType) : (flags & ~kModelType));
}

// --- the default paper and making a layout current ---

bool oddbInitDefaultLayoutPaper(OdDbLayout* layout, OdDbDatabase* database) {
  // Gives a layout without paper an A4 or Letter sheet and sets the header's paper limits to go
  // with it. Returns false and changes nothing when both sides are already set; if either is zero,
  // the whole paper is replaced.
  OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
  if (std::fabs(impl->m_paperHeight) > kZeroLength && std::fabs(impl->m_paperWidth) > kZeroLength)
    return false;
  impl->m_plotType = OdDbPlotSettings::kLayout;
  impl->m_plotRotation = OdDbPlotSettings::k90degrees;
  impl->m_plotDeviceName = OdString(OdDbPlotSettings::kNoDevice);
  if (database->getMEASUREMENT() == 1) {
    impl->m_paperHeight = 297.0;
    impl->m_paperWidth = 210.0;
    impl->m_paperUnits = OdDbPlotSettings::kMillimeters;
    impl->m_topMargin = 20.0;
    impl->m_rightMargin = 7.5;
    impl->m_bottomMargin = 20.0;
    impl->m_leftMargin = 7.5;
    impl->m_canonicalMediaName = OdString(u"ISO_A4_(210.00_x_297.00_MM)");
    // These are the corners getPaperCorners gives for this paper at scale 1 without offsets: -20 +
    // 297 = 277 and -7.5 + 210 = 202.5.
    database->setPLIMMIN(OdGePoint2d(-20.0, -7.5));
    database->setPLIMMAX(OdGePoint2d(277.0, 202.5));
  } else {
    // Still millimetres: 279.4 / 25.4 = 11 and 215.9 / 25.4 = 8.5 inches.
    impl->m_paperHeight = 279.4;
    impl->m_paperWidth = 215.9;
    impl->m_topMargin = 6.35001;
    impl->m_rightMargin = 6.35001;
    impl->m_bottomMargin = 6.35;
    impl->m_leftMargin = 6.35;
    impl->m_canonicalMediaName = OdString(u"Letter_(8.50_x_11.00_Inches)");
    database->setPLIMMIN(OdGePoint2d(-0.25, -0.25));
    database->setPLIMMAX(OdGePoint2d(10.5, 8.25));
  }
  return true;
}

namespace {

// The model layout: the "*Active" viewport record (made when there is none) gives the drawing its
// elevation and UCS when it keeps a UCS of its own.
void activateModelLayout(OdDbDatabase* database) {
  const OdDbObjectId tableId = database->getViewportTableId();
  OdDbObjectId activeId;
  {
    // The inner scope releases the table before a record may be added to it through its id.
    const OdDbSymbolTablePtr table = oddbOpenSymbolTable(tableId);
    activeId = oddbSymbolTableRecordId(table.get(), OdString(u"*Active"));
  }
  if (activeId.isNull()) {
    const OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::createObject();
    record->setName(OdString(u"*Active"));
    activeId = oddbSymbolTableAdd(tableId, record.get());
  }
  const OdDbViewportTableRecordPtr active =
      OdDbViewportTableRecord::castChecked(activeId.openObjectOrThrow(OdDb::kForRead));
  // A record without a UCS of its own leaves the drawing's elevation and UCS untouched.
  if (!active->isUcsSavedWithViewport())
    return;
  database->setELEVATION(active->elevation());
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  active->getUcs(origin, xAxis, yAxis);
  OdInt32 orthographicType = 0;
  // The type is set back to 0 on failure, so whatever the call left in it is not passed on as an
  // orthographic UCS.
  if (!active->isUcsOrthographic(orthographicType, database))
    orthographicType = 0;
  oddbSetModelUcs(database, origin, xAxis, yAxis, active->ucsName(), orthographicType);
}

// The overall viewport of a layout that has none: PLIMMAX - PLIMMIN (or the paper when that is
// empty) enlarged by 1.058, centred on the limits.
void addOverallViewport(OdDbLayout* layout, OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
      layout->getBlockTableRecordId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbViewportPtr viewport = OdDbViewport::createObject();
  block->appendEntity(viewport.get());
  viewport->setDatabaseDefaults(database);
  viewport->setLayerByName(OdString(u"0"));
  // This has to run before the limits are read, since for a layout without paper it sets PLIMMIN
  // and PLIMMAX. With the A4 defaults the size is 297 x 210, the centre (128.5, 97.5) and the
  // viewport 314.226 x 222.18.
  oddbInitDefaultLayoutPaper(layout, database);
  const OdGePoint2d limitsMin = database->getPLIMMIN();
  const OdGePoint2d limitsMax = database->getPLIMMAX();
  double sizeX = limitsMax.x - limitsMin.x;
  double sizeY = limitsMax.y - limitsMin.y;
  if (std::fabs(sizeX) <= kZeroLength || std::fabs(sizeY) <= kZeroLength)
    layout->paperSize(sizeX, sizeY);
  const OdGePoint2d center(limitsMin.x + sizeX / 2.0, limitsMin.y + sizeY / 2.0);
  viewport->setCenterPoint(OdGePoint3d(center.x, center.y, 0.0));
  viewport->setViewCenter(center);
  viewport->setWidth(kOverallViewportMargin * sizeX);
  viewport->setHeight(kOverallViewportMargin * sizeY);
  // The view height equals the viewport's height, so the viewport shows paper space at one to one.
  viewport->setViewHeight(kOverallViewportMargin * sizeY);
}

} // namespace

// Makes the layout's values the drawing's current ones. The layout must belong to a database. The
// model layout touches only elevation and UCS, while a paper layout fills the paper space
// variables.
void oddbActivateLayout(OdDbLayout* layout) {
  OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
  OdDbDatabase* database = impl->database();
  if (!database)
    throw OdError(eNoDatabase);
  if (impl->isModelLayout()) {
    activateModelLayout(database);
  } else {
    database->setPSLTSCALE((impl->m_layoutFlags & OdDbLayoutBase::kPsLtScale) != 0 ? 1 : 0);
    database->setPLIMCHECK((impl->m_layoutFlags & OdDbLayoutBase::kLimCheck) != 0 ? 1 : 0);
    database->setPINSBASE(impl->m_insertionBase);
    bool hasViewports = false;
    {
      // The iterator lives only in this scope, so it is gone before addOverallViewport opens the
      // block for write and appends to it.
      const OdDbObjectIteratorPtr viewports = layout->newViewportIterator();
      hasViewports = !viewports->done();
    }
    // While undoing, no viewport is added even if the layout has none; the stored limits are used
    // instead.
    if (hasViewports || database->isUndoing()) {
      database->setPLIMMIN(impl->m_limitsMin);
      database->setPLIMMAX(impl->m_limitsMax);
    } else {
      addOverallViewport(layout, database);
    }
    database->setPEXTMIN(impl->m_extentsMin);
    database->setPEXTMAX(impl->m_extentsMax);
  }
  // Only marks the switch; handleClose reports it to the layout manager, by which time the header
  // holds the new values.
  impl->m_stateFlags |= OdDbLayoutBase::kSwitchPending;
}
