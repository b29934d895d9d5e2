/*
 * Writes table format records to DXF and DWG and reads them back, and finds the grid slot of a
 * line kind. DXF groups are told apart by their codes, and a field whose group is absent keeps the
 * value it had. DWG has no codes, so its writer and reader must list the same fields in the same
 * order. In both forms a grid's kind comes ahead of its data and chooses the slot the data goes
 * into, and both writers stop after two values when `hasData` is 0.
 */
#include "database/entities/tables/OdTableFormat.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/tables/internal/OdDxfSubRecord.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kContentFormat[] = u"CONTENTFORMAT";
const OdChar kTableFormat[] = u"TABLEFORMAT";
const OdChar kGridFormat[] = u"GRIDFORMAT";
const OdChar kMargin[] = u"MARGIN";
const OdChar kCellMargin[] = u"CELLMARGIN";
const OdChar kCellStyle[] = u"CELLSTYLE";

// Both writers put this count ahead of the grids, so it has to use the same `isPresent` test as
// their loops. With only top and left present it gives 2; a DWG reader told 3 would take the data
// that follows for another grid.
int presentGridCount(const OdTableFormat& format) {
  int count = 0;
  for (const OdGridFormat& grid : format.gridFormats)
    count += grid.isPresent ? 1 : 0;
  return count;
}

// The defaults of a grid of the kind, present (the colour by block, assigned without a check).
void resetGrid(OdGridFormat& grid, OdUInt32 kind) {
  // Every field is set, because the slot may hold a grid from an earlier record whose values would
  // otherwise show through.
  const OdGridFormat defaults;
  grid.lineWeight = defaults.lineWeight;
  grid.visibility = defaults.visibility;
  grid.color.setColorMethod(OdCmColor::ColorMethod::kByBlock);
  grid.color.setNames(OdString());
  grid.gridLineType = kind;
  grid.lineStyle = defaults.lineStyle;
  grid.linetypeId = defaults.linetypeId;
  grid.doubleLineSpacing = defaults.doubleLineSpacing;
  grid.propertyOverrides = defaults.propertyOverrides;
  grid.isPresent = true;
}

bool readsBackground(const OdCmColor& color) {
  return color.colorMethod() != OdCmColor::ColorMethod::kNone;
}

void dxfOutGridFormat(OdDbDxfFiler* filer, const OdGridFormat& grid) {
  oddbDxfBeginSubRecord(filer, 302, kGridFormat);
  // Bit masks go out through a signed cast and come back through the opposite one, so the top bit
  // survives: 0x80000000 is written as -2147483648 and read back as 0x80000000.
  filer->writeInt32(90, OdInt32(grid.propertyOverrides));
  filer->writeInt32(91, grid.lineStyle);
  grid.color.dxfOutColor(filer);
  filer->writeInt32(92, grid.lineWeight);
  filer->writeObjectId(340, grid.linetypeId);
  filer->writeInt32(93, grid.visibility != 0 ? 1 : 0);
  filer->writeDouble(40, grid.doubleLineSpacing);
  oddbDxfEndSubRecord(filer, kGridFormat);
}

// Without the opening string nothing is read and the grid keeps its values.
void dxfInGridFormat(OdDbDxfFiler* filer, OdGridFormat& grid) {
  if (!oddbDxfEnterSubRecord(filer, kGridFormat))
    return;
  OdDxfSubRecordReader reader(filer);
  for (int code; reader.next(code);) {
    switch (code) {
    case 40:
      grid.doubleLineSpacing = filer->readDouble();
      break;
    case 62:
      // The loop has already taken the 62 group, and the colour reads its own groups from the
      // start, so the item is handed back first.
      filer->pushBackItem();
      grid.color.dxfInColor(filer);
      break;
    case 90:
      grid.propertyOverrides = OdUInt32(filer->readInt32());
      break;
    case 91:
      grid.lineStyle = filer->readInt32();
      break;
    case 92:
      grid.lineWeight = filer->readInt32();
      break;
    case 93:
      grid.visibility = filer->readInt32() != 0 ? 1 : 0;
      break;
    case 340:
      grid.linetypeId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
}

void dxfOutMargins(OdDbDxfFiler* filer, const OdCellMargins& margins) {
  // The owner announces the record with 301 "MARGIN".
  oddbDxfBeginSubRecord(filer, 0, kCellMargin);
  // All six share code 40, so only position tells them apart: top first, then left, in the bit
  // order of OdCellMarginKind.
  for (const double margin : margins)
    filer->writeDouble(40, margin);
  oddbDxfEndSubRecord(filer, kCellMargin);
}

// A record holds six margins: further 40 groups are read and dropped.
void dxfInMargins(OdDbDxfFiler* filer, OdCellMargins& margins) {
  if (!oddbDxfEnterSubRecord(filer, kCellMargin))
    return;
  // Moves on only when a 40 group is stored. A record with two of them sets the top and left
  // margins and leaves the other four as they were.
  int index = 0;
  OdDxfSubRecordReader reader(filer);
  for (int code; reader.next(code);) {
    if (code != 40)
      continue;
    const double margin = filer->readDouble();
    if (index < OdTableFormat::kMarginCount)
      margins[index++] = margin;
  }
}

// A DXF grid record of no kind (its 95 group missing, or no number) is left out: it would take
// the place of the first slot's grid, and a grid of kind 0 carries no data in DWG. The audit
// info, else the host, hears the object being read and the line of the kind.
void reportGridWithoutKind(OdDbDxfFiler* filer, OdUInt64 line) {
  OdDbDatabase* database = filer->database();
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  OdString what(u"GRIDFORMAT without a grid line kind");
  if (line != 0) {
    OdString at;
    at.format(u" (line %llu)", static_cast<unsigned long long>(line));
    what += at;
  }
  OdString object;
  if (OdDbFilerController* controller = filer->controller()) {
    const OdDbObjectId id = controller->dxfLoaderObjectId();
    if (!id.isNull()) {
      // The object is open for its read: described by the class of the object its id holds.
      const OdRxObject* held = id.stub()->object();
      const OdRxClass* heldClass = held ? held->getRxClass() : nullptr;
      object = (heldClass ? heldClass->name() : OdString()) + oddbFormatObjectId(id);
    }
  }
  // The error counts as found and as fixed at once, because leaving the record out is the whole
  // repair. The host is warned only when no audit is running.
  if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(object, what, oddbFormatMessage(host, eInvalid),
                          oddbFormatMessage(host, eRemoved));
  } else if (host) {
    host->warning((object.isEmpty() ? OdString() : object + u": ") + what + u" - " +
                  oddbFormatMessage(host, eRemoved));
  }
}

} // namespace

// Slot and kind are tied by the bit number: slot 0 gets 1, slot 3 gets 8, slot 5 gets 32. The
// member initializers alone would leave all six at kind 1, and gridFormat would find only the
// first.
OdTableFormat::OdTableFormat() {
  for (int slot = 0; slot < kGridCount; ++slot)
    gridFormats[slot].gridLineType = 1u << slot;
}

// Compares the kind each slot carries instead of computing an index from the bit, since reading
// can give the first slot a foreign kind. A mask of several lines, such as 3, matches no slot of a
// fresh format.
OdGridFormat* OdTableFormat::gridFormat(OdInt32 kind) {
  for (OdGridFormat& grid : gridFormats) {
    if (grid.gridLineType == OdUInt32(kind))
      return &grid;
  }
  return nullptr;
}

const OdGridFormat* OdTableFormat::gridFormat(OdInt32 kind) const {
  return const_cast<OdTableFormat*>(this)->gridFormat(kind);
}

void dxfOutContentFormat(OdDbDxfFiler* filer, const OdContentFormat& format) {
  oddbDxfBeginSubRecord(filer, 300, kContentFormat);
  filer->writeInt32(90, OdInt32(format.propertyOverrides));
  filer->writeInt32(91, OdInt32(format.propertyFlags));
  filer->writeInt32(92, format.dataType);
  filer->writeInt32(93, format.unitType);
  // Code 300 has two meanings: outside the record it announces the content format, inside it
  // carries this string. The readers tell them apart only by which loop is running.
  filer->writeString(300, format.valueFormat);
  filer->writeDouble(40, format.rotation);
  filer->writeDouble(140, format.scale);
  filer->writeInt32(94, format.alignment);
  format.contentColor.dxfOutColor(filer);
  filer->writeObjectId(340, format.textStyleId);
  filer->writeDouble(144, format.textHeight);
  oddbDxfEndSubRecord(filer, kContentFormat);
}

void dxfInContentFormat(OdDbDxfFiler* filer, OdContentFormat& format) {
  if (!oddbDxfEnterSubRecord(filer, kContentFormat))
    return;
  OdDxfSubRecordReader reader(filer);
  for (int code; reader.next(code);) {
    switch (code) {
    case 40:
      format.rotation = filer->readDouble();
      break;
    case 62:
      filer->pushBackItem();
      format.contentColor.dxfInColor(filer);
      break;
    case 90:
      format.propertyOverrides = OdUInt32(filer->readInt32());
      break;
    case 91:
      format.propertyFlags = OdUInt32(filer->readInt32());
      break;
    case 92:
      format.dataType = filer->readInt32();
      break;
    case 93:
      format.unitType = filer->readInt32();
      break;
    case 94:
      format.alignment = filer->readInt32();
      break;
    case 140:
      format.scale = filer->readDouble();
      break;
    case 144:
      format.textHeight = filer->readDouble();
      break;
    case 300:
      filer->readString(format.valueFormat);
      break;
    case 340:
      format.textStyleId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
}

void dxfOutTableFormat(OdDbDxfFiler* filer, const OdTableFormat& format) {
  oddbDxfBeginSubRecord(filer, 0, kTableFormat);
  filer->writeInt32(90, format.cellStyleType);
  filer->writeInt16(170, OdInt16(format.hasData));
  // Overrides, margins and grids held by a format whose `hasData` is 0 are not filed, so the flag
  // must be set for them to survive a save.
  if (format.hasData != 0) {
    filer->writeInt32(91, OdInt32(format.propertyOverrides));
    filer->writeInt32(92, OdInt32(format.mergeFlags));
    format.backgroundColor.dxfOutColor(filer);
    filer->writeInt32(93, OdInt32(format.contentLayout));
    dxfOutContentFormat(filer, format.contentFormat);
    filer->writeInt16(171, OdInt16(format.marginFlags));
    // Any nonzero flag files the margins here, while DWG wants exactly 1: with a flag of 2 the six
    // values appear in DXF, but DWG gets just the flag.
    if (format.marginFlags != 0) {
      filer->writeString(301, OdString(kMargin));
      dxfOutMargins(filer, format.margins);
    }
    filer->writeInt32(94, presentGridCount(format));
    for (const OdGridFormat& grid : format.gridFormats) {
      if (!grid.isPresent)
        continue;
      // The kind is not part of the grid record, so it has to go out first: the reader remembers
      // the 95 value and applies it when the 302 group arrives.
      filer->writeInt32(95, OdInt32(grid.gridLineType));
      dxfOutGridFormat(filer, grid);
    }
  }
  oddbDxfEndSubRecord(filer, kTableFormat);
}

void dxfInTableFormat(OdDbDxfFiler* filer, OdTableFormat& format) {
  // The kind a later 302 "GRIDFORMAT" lands in, and the line of its 95 group.
  OdUInt32 pendingKind = 0;
  OdUInt64 pendingLine = 0;
  // The groups decide what is read: `hasData` and `marginFlags` are just stored, and margins or
  // grids that follow are taken whatever the flags say.
  OdDxfSubRecordReader reader(filer);
  for (int code; reader.next(code);) {
    switch (code) {
    // A caller coming from a 300 group has not passed the begin string yet; it arrives here and is
    // consumed without effect on the format.
    case 1: {
      OdString opening;
      filer->readString(opening);
      break;
    }
    case 90:
      format.cellStyleType = filer->readInt32();
      break;
    case 91:
      format.propertyOverrides = OdUInt32(filer->readInt32());
      break;
    case 92:
      format.mergeFlags = OdUInt32(filer->readInt32());
      break;
    case 93:
      format.contentLayout = OdUInt32(filer->readInt32());
      break;
    case 170:
      format.hasData = filer->readInt16();
      break;
    case 171:
      format.marginFlags = filer->readInt16();
      break;
    case 62:
      filer->pushBackItem();
      format.backgroundColor.dxfInColor(filer);
      if (readsBackground(format.backgroundColor))
        format.backgroundEnabled = true;
      break;
    case 95:
      pendingKind = OdUInt32(filer->readInt32());
      pendingLine = filer->lineNumber();
      break;
    case 300:
      if (filer->readStringValue() == kContentFormat)
        dxfInContentFormat(filer, format.contentFormat);
      break;
    case 301:
      if (filer->readStringValue() == kMargin)
        dxfInMargins(filer, format.margins);
      break;
    case 302:
      if (filer->readStringValue() == kGridFormat) {
        if (pendingKind == 0) {
          // The record is still read to its end, into a grid that is thrown away. Left unread, its
          // groups would fall to this loop, where the codes mean other things: its 91, a line
          // style, would overwrite the format's `propertyOverrides`, and its 92, a line weight,
          // the `mergeFlags`.
          OdGridFormat dropped;
          dxfInGridFormat(filer, dropped);
          reportGridWithoutKind(filer, pendingLine);
          break;
        }
        // Another kind outside the six lands in the first slot, which then carries it.
        OdGridFormat* grid = format.gridFormat(OdInt32(pendingKind));
        if (!grid)
          grid = &format.gridFormats[0];
        // The slot is not reset first, unlike in the DWG reader, so groups missing from the record
        // leave its earlier values, which in a fresh format are the defaults.
        grid->gridLineType = pendingKind;
        grid->isPresent = true;
        dxfInGridFormat(filer, *grid);
      }
      break;
    default:
      // 94, the count of grids, is given by the grids themselves.
      break;
    }
  }
}

// Nothing marks the fields, so a change to the order, width or condition of a write needs the same
// change in dwgInTableFormat, or the values after it are read from the wrong place.
void dwgOutTableFormat(OdDbDwgFiler* filer, const OdTableFormat& format) {
  filer->writeInt32(format.cellStyleType);
  filer->writeInt16(OdInt16(format.hasData));
  if (format.hasData == 0)
    return;
  filer->writeInt32(OdInt32(format.propertyOverrides));
  filer->writeInt32(OdInt32(format.mergeFlags));
  format.backgroundColor.dwgOutFullColor(filer);
  filer->writeInt32(OdInt32(format.contentLayout));
  const OdContentFormat& content = format.contentFormat;
  filer->writeInt32(OdInt32(content.propertyOverrides));
  filer->writeInt32(OdInt32(content.propertyFlags));
  filer->writeInt32(content.dataType);
  filer->writeInt32(content.unitType);
  filer->writeString(content.valueFormat);
  filer->writeDouble(content.rotation);
  filer->writeDouble(content.scale);
  filer->writeInt32(content.alignment);
  content.contentColor.dwgOutFullColor(filer);
  filer->writeHardPointerId(content.textStyleId);
  filer->writeDouble(content.textHeight);
  filer->writeInt16(OdInt16(format.marginFlags));
  if (format.marginFlags == 1) {
    for (const double margin : format.margins)
      filer->writeDouble(margin);
  }
  filer->writeInt32(presentGridCount(format));
  for (const OdGridFormat& grid : format.gridFormats) {
    if (!grid.isPresent)
      continue;
    filer->writeInt32(OdInt32(grid.gridLineType));
    // A record of kind 0 ends after its kind, as the reader takes it.
    if (grid.gridLineType == 0)
      continue;
    filer->writeInt32(OdInt32(grid.propertyOverrides));
    filer->writeInt32(grid.lineStyle);
    grid.color.dwgOutFullColor(filer);
    filer->writeInt32(grid.lineWeight);
    filer->writeHardPointerId(grid.linetypeId);
    filer->writeInt32(grid.visibility != 0 ? 1 : 0);
    filer->writeDouble(grid.doubleLineSpacing);
  }
}

void dwgInTableFormat(OdDbDwgFiler* filer, OdTableFormat& format) {
  format.cellStyleType = filer->readInt32();
  format.hasData = filer->readInt16();
  if (format.hasData == 0)
    return;
  format.propertyOverrides = OdUInt32(filer->readInt32());
  format.mergeFlags = OdUInt32(filer->readInt32());
  format.backgroundColor.dwgInFullColor(filer);
  if (readsBackground(format.backgroundColor))
    format.backgroundEnabled = true;
  format.contentLayout = OdUInt32(filer->readInt32());
  OdContentFormat& content = format.contentFormat;
  content.propertyOverrides = OdUInt32(filer->readInt32());
  content.propertyFlags = OdUInt32(filer->readInt32());
  content.dataType = filer->readInt32();
  content.unitType = filer->readInt32();
  content.valueFormat = filer->readString();
  content.rotation = filer->readDouble();
  content.scale = filer->readDouble();
  content.alignment = filer->readInt32();
  content.contentColor.dwgInFullColor(filer);
  content.textStyleId = filer->readHardPointerId();
  content.textHeight = filer->readDouble();
  format.marginFlags = filer->readInt16();
  if (format.marginFlags == 1) {
    for (double& margin : format.margins)
      margin = filer->readDouble();
  }
  // Each grid names its slot, so a count past six reads more records than there are slots; the
  // count is checked against the data left before the loop (a grid takes at least its kind).
  const OdInt32 count = filer->readInt32();
  // With no grids filed, the slots stay as they are, `isPresent` included.
  if (count <= 0)
    return;
  const OdUInt32 grids = filer->checkedCount(count, 2);
  for (OdUInt32 i = 0; i < grids; ++i) {
    // The record goes into the slot of its kind (the first slot for another kind), read into
    // the slot's defaults; a kind of 0 ends the record.
    const OdUInt32 kind = OdUInt32(filer->readInt32());
    // The lookup comes before the reset, which overwrites the kind it compares. In a fresh format
    // a record of kind 64 finds no slot and goes to the first, which then carries 64; a following
    // record of kind 1 finds none either, lands in the same slot and replaces it.
    OdGridFormat* slot = format.gridFormat(OdInt32(kind));
    if (!slot)
      slot = &format.gridFormats[0];
    resetGrid(*slot, kind);
    // Kind 0 leaves a present grid of default values, which dwgOutTableFormat files again as a
    // lone kind.
    if (kind != 0) {
      slot->propertyOverrides = OdUInt32(filer->readInt32());
      slot->lineStyle = filer->readInt32();
      slot->color.dwgInFullColor(filer);
      slot->lineWeight = filer->readInt32();
      slot->linetypeId = filer->readHardPointerId();
      slot->visibility = filer->readInt32() != 0 ? 1 : 0;
      slot->doubleLineSpacing = filer->readDouble();
    }
  }
}

// Files just the identity; the format of the same object goes through dxfOutTableFormat. The codes
// overlap, so the two cannot share a record: 90 is the style id here and `cellStyleType` there.
void dxfOutCellStyle(OdDbDxfFiler* filer, const OdCellStyle& style) {
  oddbDxfBeginSubRecord(filer, 0, kCellStyle);
  filer->writeInt32(90, style.cellStyleId);
  filer->writeInt32(91, style.cellStyleClass);
  filer->writeString(300, style.cellStyleName);
  oddbDxfEndSubRecord(filer, kCellStyle);
}

// Touches only the three identity members, so a format read into the same object is kept.
void dxfInCellStyle(OdDbDxfFiler* filer, OdCellStyle& style) {
  OdDxfSubRecordReader reader(filer);
  for (int code; reader.next(code);) {
    switch (code) {
    case 90:
      style.cellStyleId = filer->readInt32();
      break;
    case 91:
      style.cellStyleClass = filer->readInt32();
      break;
    case 300:
      filer->readString(style.cellStyleName);
      break;
    default:
      break;
    }
  }
}
