/*
 * Implements table styles: their defaults, their name in the owning dictionary, and reading,
 * changing and auditing their cell formats. Data sits in an OdDbTableStyleImpl, whose list of cell
 * styles is reached either by cell style name (the cell... getters) or by row type (the
 * older-style getters and setters). Getters pass the read gate and answer a fallback value when no
 * style matches, except for data type and format, which throw. Setters check their arguments
 * first, then pass the write gate, then apply the change to the rows and grid lines their masks
 * select.
 */
#include "database/entities/objects/OdDbStyles.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbNamedStyle.h"
#include "database/entities/objects/OdDbTableStyleImpl.h"
#include "database/entities/tables/OdTableFormat.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include <cmath>

namespace {

// The first record of the database's text style table; null without one.
OdDbObjectId firstTextStyle(OdDbDatabase* database) {
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getTextStyleTableId().openObjectOrNull());
  if (table.isNull())
    return OdDbObjectId();
  const OdDbSymbolTableIteratorPtr it = table->newIterator();
  // An empty table is done at once and gives a null id, so callers must be ready for a style
  // without a text style.
  return it->done() ? OdDbObjectId() : it->getRecordId();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbTableStyle, OdDbObject, &OdDbTableStyle::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0xFFF, .dxfName = u"TABLESTYLE",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbTableStyle")

void OdDbTableStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// This pairing is what makes the unchecked casts of m_pImpl to OdDbTableStyleImpl valid throughout
// the class.
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTableStyle, OdDbTableStyleImpl)

OdString OdDbTableStyle::getName() const {
  requireOpenForRead();
  // The style holds no name here; it is looked up through the owner, so it depends on where the
  // style is stored.
  return oddbStyleNameInOwner(this);
}

void OdDbTableStyle::setName(const OdString& name) {
  if (name.isEmpty() || !oddbIsValidStyleName(name))
    throw OdError(eInvalidInput);
  // Read access is enough on the style itself, because the rename is carried out in its owner.
  requireOpenForRead();
  oddbRenameStyleInOwner(this, name);
}

void OdDbTableStyle::setDatabaseDefaults(OdDbDatabase* database) {
  // A null argument falls back to the database the style belongs to. A style that is in no
  // database must therefore be given one.
  if (!database)
    database = this->database();
  if (!database)
    throw OdError(eNoDatabase);
  requireOpenForWrite();
  auto* impl = static_cast<OdDbTableStyleImpl*>(m_pImpl);
  const OdDbObjectId textStyleId = firstTextStyle(database);
  const OdDbObjectId byBlock = database->getLinetypeByBlockId();
  // MEASUREMENT picks between two sets of sizes: metric drawings get margins of 1.5 and text of
  // 4.5 (title 6.0), others 0.06 and 0.18 (title 0.25).
  const bool metric = database->getMEASUREMENT() != 0;
  const double margin = metric ? 1.5 : 0.06;
  const double titleHeight = metric ? 6.0 : 0.25;
  const double textHeight = metric ? 4.5 : 0.18;
  impl->m_flags = 0;
  impl->m_filedHorizontalMargin = margin;
  impl->m_filedVerticalMargin = margin;
  impl->m_flowDirection = 0;
  impl->m_titleSuppressed = false;
  impl->m_headerSuppressed = false;
  // Only the first three cell styles are reset; further ones keep their formats. The length test
  // guards a list that is shorter than three.
  for (OdUInt32 i = 0; i < 3 && i < impl->m_cellStyles.length(); ++i) {
    OdCellStyle& style = impl->m_cellStyles[i];
    style.contentFormat.textStyleId = textStyleId;
    style.contentFormat.textHeight = textHeight;
    style.contentFormat.alignment = 5;
    style.contentFormat.contentColor.setColorMethod(OdCmColor::ColorMethod::kByBlock);
    style.backgroundColor.setColorMethod(OdCmColor::ColorMethod::kNone);
    style.backgroundEnabled = false;
    for (int k = 0; k < OdTableFormat::kGridCount; ++k) {
      OdGridFormat& grid = style.gridFormats[k];
      grid.lineWeight = -2;
      grid.visibility = 0;
      grid.color.setColorMethod(OdCmColor::ColorMethod::kByBlock);
      grid.linetypeId = byBlock;
      // Each line carries its kind as a single bit, so k = 0, 1, 2 gives 1, 2, 4. These are the
      // same bits the grid masks of the setters use.
      grid.gridLineType = OdUInt32(1) << k;
    }
    style.marginFlags = 1;
    for (double& value : style.margins)
      value = margin;
  }
  // Must follow the loop, which has just given all three styles the common height and alignment.
  // Style 1 gets the larger title height and style 0 alignment 2 in place of 5.
  if (impl->m_cellStyles.length() >= 3) {
    impl->m_cellStyles[1].contentFormat.textHeight = titleHeight;
    impl->m_cellStyles[0].contentFormat.alignment = 2;
  }
}

OdDbObjectId OdDbTableStyle::postTableStyleToDb(OdDbDatabase* database, const OdString& name) {
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  // A style already in a database is not posted again: its present id is returned and the name is
  // ignored.
  if (!objectId().isNull())
    return objectId();
  return oddbPostStyleToDictionary(this, database->getTableStyleDictionaryId(true), name);
}

OdInt32 OdDbTableStyle::cellStyleIdByName(const OdString& name) const {
  const auto* impl = static_cast<const OdDbTableStyleImpl*>(requireOpenForRead());
  // Stays 0 when no cell style has the name, so 0 means not found.
  OdInt32 id = 0;
  impl->findStyle([&](const OdCellStyle& style) {
    if (style.cellStyleName != name)
      return false;
    // The id is copied out before true reports the match; the name comparison is the one
    // OdString's operator makes, with no folding of case added here.
    id = style.cellStyleId;
    return true;
  });
  return id;
}

OdString OdDbTableStyle::cellStyleNameById(OdInt32 id) const {
  const auto* impl = static_cast<const OdDbTableStyleImpl*>(requireOpenForRead());
  // Remains empty when no cell style has the id.
  OdString name;
  impl->findStyle([&](const OdCellStyle& style) {
    if (style.cellStyleId != id)
      return false;
    name = style.cellStyleName;
    return true;
  });
  return name;
}

namespace {

// The getters that use this helper get their read gate from it, so they need no check of their
// own.
const OdDbTableStyleImpl* tableStyleImpl(const OdDbTableStyle* style) {
  return static_cast<const OdDbTableStyleImpl*>(style->requireOpenForRead());
}

// The grid line of a kind (one of the six single kinds) of a cell style of the name; null.
const OdGridFormat* cellGrid(const OdDbTableStyle* style, OdInt32 gridLineKind,
                             const OdString& name) {
  // A missing cell style gives null just as a missing line does, so the grid getters below have
  // one case to handle.
  const OdCellStyle* cellStyle = tableStyleImpl(style)->findCellStyle(name);
  return cellStyle ? cellStyle->gridFormat(gridLineKind) : nullptr;
}

} // namespace

OdInt32 OdDbTableStyle::flowDirection() const {
  // Read from the property bit of the table-wide cell style, not from m_flowDirection;
  // setFlowDirection keeps the two in step.
  return (tableStyleImpl(this)->m_tableStyle.mergeFlags & kOdCellPropFlowDirection) ? 1 : 0;
}

double OdDbTableStyle::horizontalCellMargin() const {
  // In the table-wide cell style, slot 1 is the horizontal margin and slot 0 the vertical one. The
  // setters use the same slots.
  return tableStyleImpl(this)->m_tableStyle.margins[1];
}

double OdDbTableStyle::verticalCellMargin() const {
  return tableStyleImpl(this)->m_tableStyle.margins[0];
}

bool OdDbTableStyle::isTitleSuppressed() const {
  return tableStyleImpl(this)->m_titleSuppressed;
}

bool OdDbTableStyle::isHeaderSuppressed() const {
  return tableStyleImpl(this)->m_headerSuppressed;
}

OdDbObjectId OdDbTableStyle::cellTextStyle(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyleIndex(name);
  return style ? style->contentFormat.textStyleId : OdDbObjectId();
}

double OdDbTableStyle::cellTextHeight(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  if (!style)
    return 0.0;
  const OdDbObjectId textStyleId = style->contentFormat.textStyleId;
  if (!textStyleId.isNull()) {
    const OdDbTextStyleTableRecordPtr textStyle =
        OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull().get());
    // A text style with a fixed size overrides the cell's own height: with a size of 0.2 and a
    // cell height of 0.18 the answer is 0.2. A size within 1e-10 of zero counts as not fixed, so
    // 0.18 is returned. The same holds when the text style can't be opened.
    if (!textStyle.isNull() && std::fabs(textStyle->textSize()) > 1e-10)
      return textStyle->textSize();
  }
  return style->contentFormat.textHeight;
}

OdInt32 OdDbTableStyle::cellAlignment(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->contentFormat.alignment : 1;
}

OdCmColor OdDbTableStyle::cellColor(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  // An unknown name gives a colour with method none, while the row-type getter color() gives a
  // default-constructed one.
  return style ? style->contentFormat.contentColor : OdCmColor(OdCmColor::ColorMethod::kNone);
}

OdCmColor OdDbTableStyle::cellBackgroundColor(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->backgroundColor : OdCmColor(OdCmColor::ColorMethod::kNone);
}

double OdDbTableStyle::cellRotation(const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  return style ? style->contentFormat.rotation : 0.0;
}

double OdDbTableStyle::cellMargin(OdInt32 marginKind, const OdString& name) const {
  const OdCellStyle* style = tableStyleImpl(this)->findCellStyle(name);
  // The margin kind is a single bit giving the slot: 1 reads margins[0], 2 margins[1], 4
  // margins[2]. Zero and combined kinds such as 3 match no slot and give 0.0, as does an unknown
  // cell style, which ends the loop at once.
  for (int i = 0; style && i < OdTableFormat::kMarginCount; ++i) {
    if (marginKind == (1 << i))
      return style->margins[i];
  }
  return 0.0;
}

OdInt32 OdDbTableStyle::cellGridLineWeight(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  // -3 stands in when the cell style or the line is missing, as it does in gridLineWeight().
  return grid ? grid->lineWeight : -3;
}

OdCmColor OdDbTableStyle::cellGridColor(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->color : OdCmColor();
}

OdInt32 OdDbTableStyle::cellGridVisibility(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->visibility : 0;
}

double OdDbTableStyle::cellGridDoubleLineSpacing(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->doubleLineSpacing : 0.0;
}

OdInt32 OdDbTableStyle::cellGridLineStyle(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  // The fallback line style is 1, not 0 as for visibility and spacing.
  return grid ? grid->lineStyle : 1;
}

OdDbObjectId OdDbTableStyle::cellGridLinetype(OdInt32 gridLineKind, const OdString& name) const {
  const OdGridFormat* grid = cellGrid(this, gridLineKind, name);
  return grid ? grid->linetypeId : OdDbObjectId();
}

namespace {

// Only casts and opens nothing, so a caller must pass the write gate before changing what it
// returns.
OdDbTableStyleImpl* tableStyleImplForWrite(OdDbTableStyle* style, OdDbObjectImpl* impl) {
  (void)style;
  return static_cast<OdDbTableStyleImpl*>(impl);
}

void checkRowTypes(OdInt32 rowTypes) {
  // The cast to unsigned turns negative masks into huge values, so one comparison bounds both
  // ends: -1 becomes 4294967295 and is refused. Masks 0 to 7, three row bits, pass.
  if (OdUInt32(rowTypes) > 7)
    throw OdError(eInvalidInput);
}

void checkGridTypes(OdInt32 gridLineTypes) {
  // 63 is the sum of the six line bits 1 + 2 + 4 + 8 + 16 + 32; negative masks fail here as they
  // do for row types.
  if (OdUInt32(gridLineTypes) > 63)
    throw OdError(eInvalidInput);
}

// The grid lines of a mask, in the order 1, 2, 4, 8, 16, 32.
template <class Visit>
void forGrids(OdCellStyle& style, OdInt32 gridLineTypes, Visit visit) {
  for (OdInt32 kind = 1; kind <= 32; kind <<= 1) {
    if (gridLineTypes & kind)
      visit(*style.gridFormat(kind));
  }
}

// Follows the same rule as cellTextHeight, so that both ways of asking for a height agree on a
// fixed text style size.
double effectiveTextHeight(const OdCellStyle& style) {
  const OdDbObjectId textStyleId = style.contentFormat.textStyleId;
  if (!textStyleId.isNull()) {
    const OdDbTextStyleTableRecordPtr textStyle =
        OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull().get());
    if (!textStyle.isNull() && std::fabs(textStyle->textSize()) > 1e-10)
      return textStyle->textSize();
  }
  return style.contentFormat.textHeight;
}

} // namespace

OdString OdDbTableStyle::description() const {
  return tableStyleImpl(this)->m_description;
}

OdUInt16 OdDbTableStyle::flags() const {
  return tableStyleImpl(this)->m_flags;
}

void OdDbTableStyle::setDescription(const OdString& description) {
  // Checked ahead of the write gate, so a refused description leaves the object as it was; exactly
  // 255 characters are still accepted.
  if (description.length() > 255)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->m_description = description;
}

void OdDbTableStyle::setFlags(OdUInt32 flags) {
  // Four bits at most, which also keeps the later narrowing to 16 bits free of loss.
  if (flags > 15)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->m_flags = OdUInt16(flags);
}

void OdDbTableStyle::setFlowDirection(OdInt32 flowDirection) {
  if (flowDirection != 0 && flowDirection != 1)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbTableStyleImpl* impl = tableStyleImplForWrite(this, m_pImpl);
  // The direction is held twice, as a number and as a property bit. Both must change together,
  // because flowDirection() reads only the bit.
  impl->m_flowDirection = flowDirection;
  if (flowDirection)
    impl->m_tableStyle.mergeFlags |= kOdCellPropFlowDirection;
  else
    impl->m_tableStyle.mergeFlags &= ~OdUInt32(kOdCellPropFlowDirection);
}

void OdDbTableStyle::setHorizontalCellMargin(double margin) {
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->m_tableStyle.margins[1] = margin;
}

void OdDbTableStyle::setVerticalCellMargin(double margin) {
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->m_tableStyle.margins[0] = margin;
}

void OdDbTableStyle::suppressTitleRow(bool suppress) {
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->m_titleSuppressed = suppress;
}

void OdDbTableStyle::suppressHeaderRow(bool suppress) {
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->m_headerSuppressed = suppress;
}

OdDbObjectId OdDbTableStyle::textStyle(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  return style ? style->contentFormat.textStyleId : OdDbObjectId();
}

double OdDbTableStyle::textHeight(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  // Gives the height in effect, which can differ from the value passed to setTextHeight when the
  // text style has a fixed size.
  return style ? effectiveTextHeight(*style) : 0.0;
}

OdInt32 OdDbTableStyle::alignment(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  return style ? style->contentFormat.alignment : 1;
}

OdCmColor OdDbTableStyle::color(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  return style ? style->contentFormat.contentColor : OdCmColor();
}

OdCmColor OdDbTableStyle::backgroundColor(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  return style ? style->backgroundColor : OdCmColor();
}

bool OdDbTableStyle::isBackgroundColorNone(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  // A row type without a cell style answers false, the same as a row whose background is on.
  return style ? !style->backgroundEnabled : false;
}

OdInt32 OdDbTableStyle::gridLineWeight(OdInt32 gridLineType, OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  // The line is looked up only once a style is found, so an unknown row type and an unknown line
  // type share one fallback.
  const OdGridFormat* grid = style ? style->gridFormat(gridLineType) : nullptr;
  return grid ? grid->lineWeight : -3;
}

OdCmColor OdDbTableStyle::gridColor(OdInt32 gridLineType, OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  const OdGridFormat* grid = style ? style->gridFormat(gridLineType) : nullptr;
  return grid ? grid->color : OdCmColor();
}

OdInt32 OdDbTableStyle::gridVisibility(OdInt32 gridLineType, OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  const OdGridFormat* grid = style ? style->gridFormat(gridLineType) : nullptr;
  return grid ? grid->visibility : 0;
}

void OdDbTableStyle::getDataType(OdInt32& dataType, OdInt32& unitType, OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  // Thrown before either output is written, so the caller's variables keep their values on
  // failure.
  if (!style)
    throw OdError(eInvalidInput);
  dataType = style->contentFormat.dataType;
  unitType = style->contentFormat.unitType;
}

OdString OdDbTableStyle::format(OdInt32 rowType) const {
  const OdCellStyle* style = tableStyleImpl(this)->rowStyle(rowType);
  // An unknown row type throws here, so an empty result can only mean that the row's format is
  // empty.
  if (!style)
    throw OdError(eInvalidInput);
  return style->contentFormat.valueFormat;
}

void OdDbTableStyle::setTextStyle(const OdDbObjectId& textStyleId, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  // The id must lead to an object that can be opened now, so a null or dangling id is refused
  // before any row changes.
  if (textStyleId.isNull() || textStyleId.openObjectOrNull().isNull())
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  // forRows runs the lambda on the cell styles the row mask selects. The other row setters work
  // the same way.
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    style.contentFormat.textStyleId = textStyleId;
  });
}

void OdDbTableStyle::setTextHeight(double height, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  // Written as a negated comparison so that NaN is refused along with zero and negative heights;
  // height <= 0.0 would let NaN through.
  if (!(height > 0.0))
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    style.contentFormat.textHeight = height;
  });
}

void OdDbTableStyle::setAlignment(OdInt32 alignment, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  if (alignment > 9)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    style.contentFormat.alignment = alignment;
  });
}

void OdDbTableStyle::setColor(const OdCmColor& color, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    style.contentFormat.contentColor = color;
  });
}

void OdDbTableStyle::setBackgroundColor(const OdCmColor& color, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    style.backgroundColor = color;
    // The enabled flag follows the colour: a colour of none turns the background off, any other
    // turns it on. isBackgroundColorNone() reads this flag alone.
    style.backgroundEnabled = !color.isNone();
  });
}

void OdDbTableStyle::setBackgroundColorNone(bool none, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    style.backgroundEnabled = !none;
    // Turning the background on replaces any earlier colour with index 7, so a caller wanting
    // another colour must call setBackgroundColor afterwards, not before.
    if (style.backgroundEnabled)
      style.backgroundColor.setColorIndex(7);
    else
      style.backgroundColor.setColorMethod(OdCmColor::ColorMethod::kNone);
  });
}

void OdDbTableStyle::setGridLineWeight(OdInt32 lineWeight, OdInt32 gridLineTypes,
                                       OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  checkGridTypes(gridLineTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    forGrids(style, gridLineTypes, [&](OdGridFormat& grid) { grid.lineWeight = lineWeight; });
  });
}

void OdDbTableStyle::setGridColor(const OdCmColor& color, OdInt32 gridLineTypes, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  checkGridTypes(gridLineTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    // Each line gets its own copy of the colour, so later changes to one line don't reach the
    // others.
    forGrids(style, gridLineTypes, [&](OdGridFormat& grid) { grid.color = color; });
  });
}

void OdDbTableStyle::setGridVisibility(OdInt32 visibility, OdInt32 gridLineTypes,
                                       OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  checkGridTypes(gridLineTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    forGrids(style, gridLineTypes, [&](OdGridFormat& grid) { grid.visibility = visibility; });
  });
}

void OdDbTableStyle::setDataType(OdInt32 dataType, OdInt32 unitType, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    // The two values are always stored as a pair, so changing one alone means reading both with
    // getDataType and passing the other back.
    style.contentFormat.dataType = dataType;
    style.contentFormat.unitType = unitType;
  });
}

void OdDbTableStyle::setFormat(const OdString& format, OdInt32 rowTypes) {
  checkRowTypes(rowTypes);
  requireOpenForWrite();
  tableStyleImplForWrite(this, m_pImpl)->forRows(rowTypes, [&](OdCellStyle& style) {
    // Only the format string changes; the data and unit types set by setDataType stay as they are.
    style.contentFormat.valueFormat = format;
  });
}

void OdDbTableStyle::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbDatabase* database = this->database();
  // The database is needed for the message texts and for finding a replacement text style, so a
  // style outside one can't be audited.
  if (!database)
    throw OdError(eNoDatabase);
  OdDbHostAppServices* services = database->appServices();
  const bool fix = auditInfo->isFixMode();
  OdDbTableStyleImpl* impl = tableStyleImplForWrite(this, m_pImpl);
  OdInt32 errors = 0;
  // Covers the same first three cell styles that setDatabaseDefaults fills in.
  for (OdUInt32 i = 0; i < 3 && i < impl->m_cellStyles.length(); ++i) {
    const OdDbObjectId textStyleId = impl->m_cellStyles[i].contentFormat.textStyleId;
    bool valid = false;
    try {
      // The cast rejects an id that opens to nothing as well as one that opens to an object which
      // is not a text style.
      valid = !OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull().get()).isNull();
    } catch (const OdError&) {
      // An exception while opening counts as a bad reference, so one broken id is reported and the
      // audit goes on with the next style.
      valid = false;
    }
    if (valid)
      continue;
    ++errors;
    // Printed whether or not fixing is on. It comes before the repair, while the bad id is still
    // there to show its handle.
    auditInfo->printError(
        this, oddbFormatMessage(services, eTextStyle, textStyleId.getHandle().toHexString()),
        oddbFormatMessage(services, eInvalid), oddbFormatMessage(services, eSetToDefault));
    if (fix) {
      // Write access is requested only when there is something to repair, so a check-only audit
      // asks for none here.
      requireOpenForWrite();
      impl->m_cellStyles[i].contentFormat.textStyleId = firstTextStyle(database);
    }
  }
  if (errors) {
    // Totals are added once, after the loop: two bad references give 2 found, and also 2 fixed in
    // fix mode. A clean style adds nothing.
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}
