// The table's round-trip data for older releases: the sections of the "ACAD_XREC_ROUNDTRIP"
// xrecord written before a save (a content copy, the break data and a table geometry; the counts,
// row-kind data formats and the cells' values in a data table) and read back after a load.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/tables/OdDbDataTable.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "runtime/objects/OdError.h"

namespace {

// Carries a table through older file forms by way of one xrecord in its extension dictionary. On
// saving, one section gets a content copy, the break data and a geometry object, and a second gets
// the counts, data formats and a data table with one row per cell. On loading, composeForLoad
// builds the content from the grid, then walks the record and lets a content copy or the restored
// cells replace it. Writer and reader share the order of the items, so a change to one side needs
// the same change to the other. The 2008 section replaces the whole chain and must be written
// before the other is appended.
const OdChar kRoundTripKey[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar k2008Section[] = u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY";
const OdChar kPre2007Section[] = u"ACAD_ROUNDTRIP_PRE2007_TABLE";
const OdChar kCellTag[] = u"ACAD_ROUNDTRIP_PRE2007_TABLECELL";

bool isItem(const OdResBuf* item, int code, const OdChar* text) {
  // A null item simply does not match, so callers may test the end of a chain without a check of
  // their own.
  return item && item->groupCode() == code && item->getString() == text;
}

// Appends the item after `last` and returns it.
OdResBuf* appendItem(OdResBufPtr& head, OdResBuf*& last, const OdResBufPtr& item) {
  // The head owns the first item and each item owns the next, while last only points into the
  // chain. An existing chain must come with last at its final item; with last null the new item
  // takes the place of the head.
  if (last)
    last->setNext(item);
  else
    head = item;
  last = item.get();
  return last;
}

// Whether two values hold the same data, whatever their flags, unit, format and shown text.
bool sameData(const OdValue& a, const OdValue& b) {
  if (a.dataType() != b.dataType())
    return false;
  const auto isDataItem = [](const OdResBuf* item) {
    // These codes are passed over on both sides before a comparison, so 2.5 with a display format
    // equals a plain 2.5.
    const int code = item->groupCode();
    return code != 93 && code != 94 && code != 300 && code != 302;
  };
  OdResBufPtr chainA;
  OdResBufPtr chainB;
  a.toResBuf(chainA);
  b.toResBuf(chainB);
  const OdResBuf* itemA = chainA.get();
  const OdResBuf* itemB = chainB.get();
  for (;;) {
    while (itemA && !isDataItem(itemA))
      itemA = itemA->next().get();
    while (itemB && !isDataItem(itemB))
      itemB = itemB->next().get();
    // Equal only if both chains run out together; a further data item on one side makes the values
    // differ.
    if (!itemA || !itemB)
      return !itemA && !itemB;
    if (!itemA->isEqualTo(itemB))
      return false;
    itemA = itemA->next().get();
    itemB = itemB->next().get();
  }
}

OdTableVariant formatValue(OdInt32 dataType, OdInt32 unitType, const OdString& format) {
  OdTableVariant value;
  value.setFormatData(dataType, unitType, format);
  return value;
}

// The cell records a cell data table holds: the ids of its fourth column, in row order.
OdDbObjectIdArray cellRecordIds(const OdDbDataTable* cells) {
  OdDbObjectIdArray ids;
  // A table with fewer than four columns has no record column, and the list stays empty.
  if (cells->columnCount() <= 3)
    return ids;
  for (OdUInt32 row = 0; row < cells->rowCount(); ++row) {
    const OdDbDataCellPtr held = cells->cellAt(row, 3);
    // Empty cells are left out, so a position in the result need not be the row number.
    if (!held.isNull() && !held->objectId().isNull())
      ids.append(held->objectId());
  }
  return ids;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading

OdResBuf* OdDbTableImpl::readBreakRoundTrip(OdResBuf* item, OdDb::SaveType /*format*/,
                                            OdTableBreakData& data) {
  OdDbDatabase* owning = database();
  // The given item is the section's own 102 and is stepped over first, as the loop would otherwise
  // stop on it at once.
  item = item ? item->next().get() : nullptr;
  OdInt32 counter = 0;
  const auto nextOf = [](OdResBuf* current) { return current ? current->next().get() : nullptr; };
  // Reading stops at the next 102 without consuming it, so the caller can test it as the start of
  // another section.
  while (item && item->groupCode() != 102) {
    switch (item->groupCode()) {
    case 360:
      m_contentObjectId = item->getObjectId(owning);
      break;
    case 361:
      m_geometryObjectId = item->getObjectId(owning);
      break;
    case 330:
      data.breakPartIds.append(item->getObjectId(owning));
      break;
    case 70:
      m_hasBreakData = item->getInt16();
      // The writer files 1 for a table with breaks and 2 for one without; 2 is turned into 0 here,
      // which decides below how the first 90 is understood.
      if (m_hasBreakData == 2)
        m_hasBreakData = 0;
      break;
    case 40: {
      data.breakSpacing = item->getDouble();
      // The two 90 items after the spacing, and the height count that follows, are consumed in
      // this case. They never reach the case for 90, so its counter sees only the items at section
      // level.
      OdInt32* targets[2] = {&data.breakReservedA, &data.breakReservedB};
      for (OdInt32* target : targets) {
        OdResBuf* next = nextOf(item);
        if (next && next->groupCode() == 90) {
          *target = next->getInt32();
          item = next;
        }
      }
      OdResBuf* countItem = nextOf(item);
      if (!countItem || countItem->groupCode() != 90)
        break;
      item = countItem;
      // Each height takes at least one item: the count cannot run past the chain.
      const OdInt32 count = countItem->getInt32();
      for (OdInt32 i = 0; i < count && nextOf(item); ++i) {
        OdTableBreakHeight height;
        // One item is taken per height even if its code is not 10. The height and the flags are
        // then taken only if the next item has the expected code, so a short record keeps the
        // defaults.
        item = nextOf(item);
        if (item->groupCode() == 10)
          height.position = item->getPoint3d();
        if (nextOf(item) && nextOf(item)->groupCode() == 40) {
          item = nextOf(item);
          height.height = item->getDouble();
        }
        if (nextOf(item) && nextOf(item)->groupCode() == 90) {
          item = nextOf(item);
          height.flags = item->getInt32();
        }
        data.breakHeights.append(height);
      }
      break;
    }
    case 90:
      // With breaks, the first 90 is the options, the second the flow direction and the third the
      // number of row ranges. A fourth, the number of parts, is passed over because each part id
      // is collected by its own 330. Without breaks the first 90 is already the number of ranges.
      if (m_hasBreakData != 0 && counter != 2) {
        if (counter == 0)
          data.breakOptions = item->getInt32();
        else if (counter == 1)
          data.breakFlowDirection = item->getInt32();
      } else {
        const OdInt32 count = item->getInt32();
        // The loop also ends with the chain, so a count larger than the record does no harm.
        for (OdInt32 i = 0; i < count && nextOf(item); ++i) {
          OdTableBreakRowRange range;
          item = nextOf(item);
          if (item->groupCode() == 10)
            range.position = item->getPoint3d();
          if (nextOf(item) && nextOf(item)->groupCode() == 90) {
            item = nextOf(item);
            range.firstRow = item->getInt32();
          }
          if (nextOf(item) && nextOf(item)->groupCode() == 90) {
            item = nextOf(item);
            range.lastRow = item->getInt32();
          }
          data.breakRowRanges.append(range);
        }
      }
      ++counter;
      break;
    default:
      break;
    }
    item = nextOf(item);
  }
  return item;
}

OdResBuf* OdDbTableImpl::readRoundTripPre2007Section(OdResBuf* item, bool& restored) {
  OdDbDatabase* owning = database();
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  OdInt32 dataType = 0;
  OdInt32 unitType = 0;
  bool seen90 = false;
  bool seen91 = false;
  bool seen92 = false;
  item = item ? item->next().get() : nullptr;
  while (item) {
    const int code = item->groupCode();
    // The tag shares the section's code: it is told apart by its text before a 102 ends the
    // section.
    if (isItem(item, 102, kCellTag)) {
      OdResBuf* tableItem = item->next().get();
      if (!tableItem)
        return nullptr;
      // The cell table fits only a grid of the size it was written for. On a mismatch its id is
      // skipped and the rest of the section is still read.
      if (rows != m_rowCount || columns != m_columnCount) {
        item = tableItem->next().get();
        continue;
      }
      if (tableItem->groupCode() != 360) {
        restored = false;
        return tableItem;
      }
      const OdDbObjectId tableId = tableItem->getObjectId(owning);
      const OdDbObjectPtr object = tableId.openObjectOrNull(OdDb::kForWrite);
      if (object.isNull()) {
        item = tableItem->next().get();
        continue;
      }
      const OdDbDataTablePtr cells = OdDbDataTable::castChecked(object.get());
      // There must be exactly one row per grid cell and four columns; the product is formed in 64
      // bits so that large counts cannot overflow.
      if (OdInt64(cells->rowCount()) != OdInt64(rows) * columns || cells->columnCount() != 4) {
        item = tableItem->next().get();
        continue;
      }
      for (OdInt32 r = 0; r < rows; ++r) {
        for (OdInt32 c = 0; c < columns; ++c) {
          // Rows are stored one after another: with 3 columns, row 2 and column 1 give 2 * 3 + 1 =
          // 7.
          const OdUInt32 index = OdUInt32(OdInt64(r) * columns + c);
          // The four columns are those appendRoundTripPre2007Section fills: the text checksum, the
          // override flags, the value flags and the id of the record with the value.
          const OdDbDataCellPtr sum = cells->cellAt(index, 0);
          const OdDbDataCellPtr record = cells->cellAt(index, 3);
          const OdDbDataCellPtr flags = cells->cellAt(index, 1);
          const OdDbDataCellPtr valueFlags = cells->cellAt(index, 2);
          // A gap or a record that does not open leaves this one grid cell as it was, and the
          // others are still restored.
          if (sum.isNull() || record.isNull() || flags.isNull() || valueFlags.isNull())
            continue;
          const OdDbObjectPtr held = record->objectId().openObjectOrNull();
          if (held.isNull())
            continue;
          const OdDbXrecordPtr xrecord = OdDbXrecord::castChecked(held.get());
          OdTableEntityCell* cell = getCell(r, c);
          if (!cell)
            continue;
          const OdResBufPtr chain = xrecord->getResBufChain(owning);
          restoreCellFromRoundTrip(*cell, sum->realValue(), OdUInt32(flags->integerValue()),
                                   valueFlags->integerValue(), chain.get(), owning);
        }
      }
      // Set once the table has been gone through, even if single cells were passed over.
      restored = true;
      return tableItem;
    }
    if (code == 102)
      return item;
    switch (code) {
    case 90:
      // Only the first 90 is the row count; later ones are ignored.
      if (!seen90)
        rows = item->getInt32();
      seen90 = true;
      break;
    // The first 91 is the column count. A second one sets the header's data format from the data
    // and unit types read last, with an empty format string.
    case 91:
      if (seen91)
        setTableOverride(kOdTablePropTitleDataFormat + 1, formatValue(dataType, unitType, {}));
      else
        columns = item->getInt32();
      seen91 = true;
      break;
    // The first 92 is a data type. A second one sets the data rows' format from the types read
    // last.
    case 92:
      if (seen92)
        setTableOverride(kOdTablePropDataDataFormat, formatValue(dataType, unitType, {}));
      else
        dataType = item->getInt32();
      seen92 = true;
      break;
    case 94:
    case 96:
      dataType = item->getInt32();
      break;
    case 93:
    case 95:
    case 97:
      unitType = item->getInt32();
      break;
    case 1:
    case 2:
    case 3:
      // The string closes a group of three: the types before it have been kept, and codes 1, 2 and
      // 3 lead to the title, header and data format. For the header the writer files 94, 95 and 2.
      setTableOverride(kOdTablePropTitleDataFormat + code - 1,
                       formatValue(dataType, unitType, item->getString()));
      break;
    default:
      break;
    }
    item = item->next().get();
  }
  return item;
}

void OdDbTableImpl::restoreContentValues() {
  // The cast relies on the content's implementation deriving from the linked table data.
  auto* data = static_cast<OdDbLinkedTableDataImpl*>(OdDbObjectImpl::getImpl(m_content.get()));
  for (OdInt32 r = 0; r < m_rowCount; ++r) {
    for (OdInt32 c = 0; c < m_columnCount; ++c) {
      const OdTableEntityCell* cell = getCell(r, c);
      // Only text cells without an object id are considered.
      if (!cell || cell->cellKind != kOdTableCellKindText || !cell->objectId.isNull())
        continue;
      OdTableCellData* target = data->cellAt(r, c);
      if (!target || target->contents.isEmpty())
        continue;
      OdCellContentData& content = target->contents[0];
      // The grid's value is taken only when the data agree, so it adds unit, format and shown text
      // but never changes what the cell says. A content that differs from the grid stays as it is.
      if (content.kind == kOdCellContentValue && sameData(content.value, cell->value))
        content.value = cell->value;
    }
  }
}

void OdDbTableImpl::composeWithoutRoundTrip(OdDbTable* table, OdDb::DwgVersion version,
                                            OdDb::SaveType format) {
  // The newer DWG form files the content, so the grid is derived from it. In the other forms the
  // grid is what was read, and the content is derived in turn.
  if (version > OdDb::kAC1021 && format == OdDb::kDwg)
    updateEntityGridFromContent(m_content.get(), false);
  else
    updateContentFromEntityGrid(table, m_content.get());
}

void OdDbTableImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbBlockReferenceImpl::composeForLoad(object, format, version, auditInfo);
  auto* table = static_cast<OdDbTable*>(object);
  if (version > OdDb::kAC1021 && format == OdDb::kDwg) {
    // The content is the table's own; the grid that older forms file is built from it, so that
    // an unchanged table gives every form the same grid. One that came with round-trip records
    // keeps them and, while unchanged, goes out with them as read; one without gets them written
    // by each save that files them.
    try {
      composeWithoutRoundTrip(table, version, format);
      // The print is taken only when a round-trip record came with the table; otherwise it is left
      // alone.
      if (!roundTripRecordId().isNull())
        m_gridContentPrint = contentPrint();
    } catch (const OdError&) {
    }
    return;
  }
  OdDbDatabase* owning = database();
  completeEntityGrid(object, auditInfo);
  // DXF files before 2007 hold a cell's override flags in 16 bits, read back sign-extended: the
  // flag words are those of the values read (the round-trip records give back the higher bits).
  if (format != OdDb::kDwg && version <= OdDb::kAC1018b) {
    try {
      // This must come before the content is built from the grid, which would otherwise start from
      // the sign-extended flag words.
      rebuildOverrideFlags();
    } catch (const OdError&) {
    }
  }
  // The content from the grid first; a grid that does not convert leaves the content as read.
  try {
    composeWithoutRoundTrip(table, version, format);
  } catch (const OdError&) {
  }
  // The grid and its overrides as they stand: the pre-2007 section restores cells only for the
  // content.
  const OdArray<OdArray<OdTableEntityCell>> readCells = m_cells;
  const OdTablePropertyOverrides readOverrides = m_overrideValues;
  const OdInt32 readFlags[4] = {m_tableOverrideFlags, m_borderColorOverrideFlags,
                                m_borderLineWeightOverrideFlags, m_borderVisibilityOverrideFlags};
  // Used on both ways out, after success and in the handler, so the restored cells influence the
  // content but never remain in the grid.
  const auto restoreGrid = [&] {
    m_cells = readCells;
    m_overrideValues = readOverrides;
    m_tableOverrideFlags = readFlags[0];
    m_borderColorOverrideFlags = readFlags[1];
    m_borderLineWeightOverrideFlags = readFlags[2];
    m_borderVisibilityOverrideFlags = readFlags[3];
  };
  // A record that does not convert leaves the content as far as it got.
  try {
    OdResBufPtr chain;
    if (const OdDbXrecordPtr xrecord = OdDbXrecord::cast(roundTripRecordId().openObjectOrNull()))
      chain = xrecord->getResBufChain(owning);
    OdTableBreakData breakData;
    bool restored = false;
    for (OdResBuf* item = chain.get(); item;) {
      if (isItem(item, 102, k2008Section)) {
        // The returned item is the next 102 or the end, so it is tested again without stepping on.
        item = readBreakRoundTrip(item, format, breakData);
        continue;
      }
      if (isItem(item, 102, kPre2007Section)) {
        bool cells = false;
        item = readRoundTripPre2007Section(item, cells);
        // One section with cells is enough, and a later one without does not take that back.
        restored = restored || cells;
        if (item)
          item = item->next().get();
        continue;
      }
      item = item->next().get();
    }
    // A content copy that cannot be opened counts as absent: the grid gives the content.
    const OdDbTableContentPtr copy =
        m_contentObjectId.isNull() ? OdDbTableContentPtr()
                                   : OdDbTableContent::cast(m_contentObjectId.openObjectOrNull());
    // The content copy has first claim. Cells restored from the pre-2007 section then only
    // complete its values, and they become the source of the content only when no copy opens.
    if (!copy.isNull()) {
      m_content->copyFromObject(copy.get());
      // A copy filed before 2007 holds its values without unit, format and shown text: the
      // cells the pre-2007 section restored have them.
      if (restored)
        restoreContentValues();
      if (owning) {
        const OdSmartPtr<OwnerIdUpdateFiler> filer =
            OwnerIdUpdateFiler::createObject(objectId(), owning);
        m_content->writeDwgFields(filer.get());
      }
      // A copy without a style takes the table's own style id, and if that is null too, the
      // current table style.
      if (m_content->tableStyle().isNull()) {
        if (!m_tableStyleId.isNull())
          m_content->setTableStyle(m_tableStyleId);
        else
          applyCurrentTableStyle(owning);
      }
      // Break data without options and parts is not taken over, so m_breakData keeps its value.
      if (breakData.breakOptions != 0 || !breakData.breakPartIds.isEmpty()) {
        // The parts a save split the table into join it again.
        for (const OdDbObjectId& partId : breakData.breakPartIds)
          if (const OdDbObjectPtr part = partId.openObjectOrNull(OdDb::kForWrite))
            part->erase();
        // The parts have just been erased, so their ids must not be stored with the break data.
        breakData.breakPartIds.clear();
        m_breakData = breakData;
      }
    } else if (restored) {
      // Restored values can change which overrides a cell has, so the flags are rebuilt before the
      // content is derived from the grid.
      rebuildOverrideFlags();
      updateContentFromEntityGrid(table, m_content.get());
    }
    restoreGrid();
    // Taken after the grid is back in the state that was read. When an error ends the reading, the
    // print is not updated.
    m_gridContentPrint = contentPrint();
  } catch (const OdError&) {
    restoreGrid();
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

void OdDbTableImpl::writeRoundTrip2008Section(OdDbTable* table, OdDb::SaveType format,
                                              OdDb::DwgVersion version) {
  OdDbDatabase* owning = database();
  // The copy and the geometry the record holds are written again; missing ones are made. A table
  // read from a newer release has not taken their ids from its record yet.
  if (m_contentObjectId.isNull() || m_geometryObjectId.isNull()) {
    const OdResBufPtr chain =
        table->openOrCreateExtensionXrecord(OdString(kRoundTripKey))->getResBufChain(owning);
    bool in2008 = false;
    for (OdResBuf* item = chain.get(); item; item = item->next().get()) {
      // Each 102 switches the search on or off, so a 360 of another section, such as the id of the
      // cell data table, is not mistaken for the content copy. Ids already known are not replaced.
      if (item->groupCode() == 102)
        in2008 = isItem(item, 102, k2008Section);
      else if (in2008 && item->groupCode() == 360 && m_contentObjectId.isNull())
        m_contentObjectId = item->getObjectId(owning);
      else if (in2008 && item->groupCode() == 361 && m_geometryObjectId.isNull())
        m_geometryObjectId = item->getObjectId(owning);
    }
  }
  OdDbTableContentPtr copy =
      m_contentObjectId.isNull()
          ? OdDbTableContentPtr()
          : OdDbTableContent::cast(m_contentObjectId.openObjectOrNull(OdDb::kForWrite));
  // An existing copy is refilled in place and keeps its id; one that is gone or of another class
  // is replaced by a new object.
  if (copy.isNull()) {
    copy = OdDbTableContent::createObject();
    copy->copyFromObject(m_content.get());
    m_contentObjectId = owning->addObject(copy.get());
  } else {
    copy->copyFromObject(m_content.get());
  }
  OdDbTableGeometryPtr geometry =
      m_geometryObjectId.isNull()
          ? OdDbTableGeometryPtr()
          : OdDbTableGeometry::cast(m_geometryObjectId.openObjectOrNull(OdDb::kForWrite));
  if (geometry.isNull()) {
    // createTableGeometry returns at once while an id is held, so the id that no longer leads to a
    // geometry has to be cleared first.
    m_geometryObjectId = OdDbObjectId();
    createTableGeometry();
    geometry = OdDbTableGeometry::cast(m_geometryObjectId.openObjectOrThrow(OdDb::kForWrite));
  } else if (geometry->numRows() != m_rowCount || geometry->numColumns() != m_columnCount) {
    // The cells a file gave are written back as they are; a grid of another size starts zeroed.
    geometry->setSize(m_rowCount, m_columnCount);
  }
  OdDbObjectImpl::getImpl(copy.get())->decomposeForSave(copy.get(), format, version);
  OdDbObjectImpl::getImpl(geometry.get())->decomposeForSave(geometry.get(), format, version);
  OdDbDatabaseImpl::getImpl(owning)->addRecomposeId(objectId());

  const OdDbXrecordPtr xrecord = table->openOrCreateExtensionXrecord(OdString(kRoundTripKey));
  // The record becomes the owner of both objects. eraseRoundTripRecord relies on this, as it
  // erases only objects that the record owns.
  copy->setOwnerId(xrecord->objectId());
  geometry->setOwnerId(xrecord->objectId());

  OdResBufPtr head;
  OdResBuf* last = nullptr;
  appendItem(head, last, OdResBuf::newRbFromWideChars(102, k2008Section));
  appendItem(head, last, OdResBuf::newRbObjectId(360, m_contentObjectId));
  const bool breaks = m_breakData.breakOptions != 0;
  // The reader takes 1 as with breaks and turns 2 into 0; this item must come before the first 90,
  // whose meaning depends on it.
  appendItem(head, last, OdResBuf::newRbInt16(70, OdInt16(breaks ? 1 : 2)));
  if (breaks) {
    const OdTableBreakData& data = m_breakData;
    appendItem(head, last, OdResBuf::newRbInt32(90, data.breakOptions));
    appendItem(head, last, OdResBuf::newRbInt32(90, data.breakFlowDirection));
    // The spacing opens the block of heights: two reserved values and a count follow as 90 items,
    // which the reader takes together with this 40.
    appendItem(head, last, OdResBuf::newRbDouble(40, data.breakSpacing));
    appendItem(head, last, OdResBuf::newRbInt32(90, data.breakReservedA));
    appendItem(head, last, OdResBuf::newRbInt32(90, data.breakReservedB));
    appendItem(head, last, OdResBuf::newRbInt32(90, OdInt32(data.breakHeights.length())));
    for (const OdTableBreakHeight& height : data.breakHeights) {
      appendItem(head, last, OdResBuf::newRbPoint(10, height.position));
      appendItem(head, last, OdResBuf::newRbDouble(40, height.height));
      appendItem(head, last, OdResBuf::newRbInt32(90, height.flags));
    }
    appendItem(head, last, OdResBuf::newRbInt32(90, OdInt32(data.breakRowRanges.length())));
    for (const OdTableBreakRowRange& range : data.breakRowRanges) {
      appendItem(head, last, OdResBuf::newRbPoint(10, range.position));
      appendItem(head, last, OdResBuf::newRbInt32(90, range.firstRow));
      appendItem(head, last, OdResBuf::newRbInt32(90, range.lastRow));
    }
    // The reader needs no count for the parts and passes over this item; the 330 items after it
    // carry the ids.
    appendItem(head, last, OdResBuf::newRbInt32(90, OdInt32(data.breakPartIds.length())));
    for (const OdDbObjectId& part : data.breakPartIds)
      appendItem(head, last, OdResBuf::newRbObjectId(330, part));
  } else {
    // Without breaks the table is filed as a single range over the whole content: with 5 rows, one
    // range from 0 to 4 at the origin.
    appendItem(head, last, OdResBuf::newRbInt32(90, 1));
    appendItem(head, last, OdResBuf::newRbPoint(10, OdGePoint3d::kOrigin));
    appendItem(head, last, OdResBuf::newRbInt32(90, 0));
    appendItem(head, last, OdResBuf::newRbInt32(90, m_content->numRows() - 1));
  }
  appendItem(head, last, OdResBuf::newRbObjectId(361, m_geometryObjectId));
  // This replaces the whole chain, including a pre-2007 section and its cell table id. That id
  // must be fetched with roundTripCellTable beforehand if the table is to be reused.
  xrecord->setFromResBufChain(head.get(), owning);
}

void OdDbTableImpl::appendRoundTripPre2007Section(OdDbTable* table,
                                                  const OdDbObjectId& cellTableId) {
  OdDbDatabase* owning = database();
  const OdDbXrecordPtr xrecord = table->openOrCreateExtensionXrecord(OdString(kRoundTripKey));
  // The present chain is read, extended at its end and set again as a whole, so the sections
  // before it are kept.
  OdResBufPtr head = xrecord->getResBufChain(owning);
  OdResBuf* last = head.get();
  while (last && !last->next().isNull())
    last = last->next().get();

  appendItem(head, last, OdResBuf::newRbFromWideChars(102, kPre2007Section));
  appendItem(head, last, OdResBuf::newRbInt32(90, m_rowCount));
  appendItem(head, last, OdResBuf::newRbInt32(91, m_columnCount));
  for (OdInt32 k = 0; k < 3; ++k) {
    // Bits 23, 24 and 25 of the table flags stand for the title, header and data format, and only
    // kinds whose bit is set are written. If the bit is set but no value is found, zero types and
    // an empty string go out.
    if (!(OdUInt32(m_tableOverrideFlags) & (1u << (23 + k))))
      continue;
    OdTableVariant value;
    OdInt32 dataType = 0;
    OdInt32 unitType = 0;
    OdString format;
    if (findTableOverride(kOdTablePropTitleDataFormat + k, value))
      value.getDataTypeRecord(dataType, unitType, format);
    // Codes move up by two per kind: 92 and 93 with 1 for the title, 94 and 95 with 2 for the
    // header, 96 and 97 with 3 for data.
    appendItem(head, last, OdResBuf::newRbInt32(92 + 2 * k, dataType));
    appendItem(head, last, OdResBuf::newRbInt32(93 + 2 * k, unitType));
    appendItem(head, last, OdResBuf::newRbFromOdString(1 + k, format));
  }
  // The tag goes as a 102 like the section: the reader tells it apart by its text.
  appendItem(head, last, OdResBuf::newRbFromWideChars(102, kCellTag));
  // A cell data table the record held is emptied and filled again, its cell records reused in
  // order; the ones left over go.
  OdDbDataTablePtr cells = cellTableId.isNull()
                               ? OdDbDataTablePtr()
                               : OdDbDataTable::cast(cellTableId.openObjectOrNull(OdDb::kForWrite));
  OdDbObjectIdArray spareRecords;
  if (!cells.isNull()) {
    // The record ids must be read before the columns go, because they stand in the fourth one.
    spareRecords = cellRecordIds(cells.get());
    while (cells->columnCount() > 0)
      cells->removeColumn(cells->columnCount() - 1);
    cells->setOwnerId(xrecord->objectId());
  } else {
    cells = OdDbDataTable::createObject();
    owning->addObject(cells.get(), xrecord->objectId());
  }
  const OdDbObjectId cellsId = cells->objectId();
  appendItem(head, last, OdResBuf::newRbObjectId(360, cellsId));
  xrecord->setFromResBufChain(head.get(), owning);

  // The types and order of these columns are what the reader expects at positions 0 to 3.
  cells->appendColumn(kOdDataCellReal, OdString());
  cells->appendColumn(kOdDataCellInteger, OdString());
  cells->appendColumn(kOdDataCellInteger, OdString());
  cells->appendColumn(kOdDataCellHardOwnerId, OdString());
  OdUInt32 reused = 0;
  for (OdInt32 r = 0; r < m_rowCount; ++r) {
    for (OdInt32 c = 0; c < m_columnCount; ++c) {
      const OdTableEntityCell* cell = getCell(r, c);
      // A missing cell ends the write with an error, since leaving out its row would shift the
      // later cells and break the count of rows times columns that the reader checks.
      if (!cell)
        throw OdError(eInvalidIndex);
      OdResBufPtr valueChain;
      cell->value.toResBuf(valueChain);
      OdDbXrecordPtr record;
      // Ids that do not open or are not xrecords are passed over until a usable one turns up or
      // the list ends. Only then is a new record made, with the data table as its owner.
      while (record.isNull() && reused < spareRecords.length())
        record = OdDbXrecord::cast(spareRecords[reused++].openObjectOrNull(OdDb::kForWrite));
      if (record.isNull()) {
        record = OdDbXrecord::createObject();
        owning->addObject(record.get(), cellsId);
      }
      record->setFromResBufChain(valueChain.get(), owning);
      OdDbDataCellArray row;
      for (int i = 0; i < 4; ++i)
        row.append(OdDbDataCell::createObject());
      // The checksum goes with the value so that restoreCellFromRoundTrip receives both on
      // reading.
      row[0]->setReal(cellTextChecksum(*cell, owning));
      row[1]->setInteger(OdInt32(cell->overrideFlags));
      row[2]->setInteger(cell->valueFlags);
      row[3]->setObjectId(record->objectId());
      cells->appendRow(row);
    }
  }
  // Goes on where the cells stopped: with 6 old records and 4 cells, records 0 to 3 are used again
  // and 4 and 5 are erased.
  for (; reused < spareRecords.length(); ++reused)
    if (const OdDbObjectPtr spare = spareRecords[reused].openObjectOrNull(OdDb::kForWrite))
      spare->erase();
}

OdDbObjectId OdDbTableImpl::roundTripRecordId() {
  const OdDbObjectId dictionaryId = extensionDictionary();
  const OdDbDictionaryPtr dictionary = dictionaryId.isNull()
                                           ? OdDbDictionaryPtr()
                                           : OdDbDictionary::cast(dictionaryId.openObjectOrNull());
  // A null id covers both a table without an extension dictionary and one whose dictionary does
  // not open.
  return dictionary.isNull() ? OdDbObjectId() : dictionary->getEntryId(OdString(kRoundTripKey));
}

OdDbObjectId OdDbTableImpl::roundTripCellTable() {
  OdDbObjectId found;
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(roundTripRecordId().openObjectOrNull());
  if (xrecord.isNull())
    return found;
  const OdResBufPtr chain = xrecord->getResBufChain(database());
  for (OdResBuf* item = chain.get(); item; item = item->next().get()) {
    // The id counts only when a 360 follows the tag directly. The search runs to the end of the
    // chain, so with several such tags the last one wins.
    if (isItem(item, 102, kCellTag) && !item->next().isNull() && item->next()->groupCode() == 360)
      found = item->next()->getObjectId(database());
  }
  return found;
}

void OdDbTableImpl::eraseCellTable(const OdDbObjectId& id) {
  const OdDbDataTablePtr cells =
      id.isNull() ? OdDbDataTablePtr() : OdDbDataTable::cast(id.openObjectOrNull(OdDb::kForWrite));
  if (cells.isNull())
    return;
  // The records go first, because their ids can be read only while the data table is still there.
  for (const OdDbObjectId& recordId : cellRecordIds(cells.get()))
    if (const OdDbObjectPtr record = recordId.openObjectOrNull(OdDb::kForWrite))
      record->erase();
  cells->erase();
}

void OdDbTableImpl::eraseRoundTripRecord(OdDbTable* table) {
  const OdDbObjectId dictionaryId = extensionDictionary();
  const OdDbDictionaryPtr dictionary =
      dictionaryId.isNull() ? OdDbDictionaryPtr()
                            : OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull())
    return;
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripKey), OdDb::kForWrite).get());
  if (xrecord.isNull())
    return;
  // The cell table is found through the record, so this must happen before the record is erased.
  eraseCellTable(roundTripCellTable());
  for (const OdDbObjectId& held : {m_contentObjectId, m_geometryObjectId}) {
    const OdDbObjectPtr object =
        held.isNull() ? OdDbObjectPtr() : held.openObjectOrNull(OdDb::kForWrite);
    // An object with another owner is left alone, though its id is dropped below all the same.
    if (!object.isNull() && object->ownerId() == xrecord->objectId())
      object->erase();
  }
  // Cleared so that the next save does not try to reuse objects that are gone.
  m_contentObjectId = OdDbObjectId();
  m_geometryObjectId = OdDbObjectId();
  xrecord->erase();
  // Comes last, since the dictionary can be empty only once the record has been erased.
  table->eraseEmptyExtensionDictionary();
}
