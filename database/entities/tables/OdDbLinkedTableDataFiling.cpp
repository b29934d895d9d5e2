// The DWG and DXF forms of the table data grid: columns, rows, cells, contents, custom data maps
// and the field list, shared by the three layers of the chain and by the table entity, which
// files its content inside itself.

#include "database/entities/tables/OdDbLinkedTableData.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"
#include "database/entities/tables/internal/OdDxfSubRecord.h"
#include "runtime/objects/OdError.h"

namespace {

// Written between the base class's DXF groups and the grid's own, and looked for in the same place
// on reading. Data without it leaves the grid as it was.
const OdChar kLinkedTableDataMarker[] = u"AcDbLinkedTableData";

// The least each record takes in the data part of a DWG record (strings and references go to
// parts of their own in the files that split them): counts, integers and doubles of two bits.
constexpr OdUInt32 kMinColumnBits = 12;
constexpr OdUInt32 kMinRowBits = 14;
constexpr OdUInt32 kMinCellBits = 18;
constexpr OdUInt32 kMinContentBits = 6;
constexpr OdUInt32 kMinAttributeBits = 2;
constexpr OdUInt32 kMinMapEntryBits = 2;
// A field id takes at least a byte of the references.
constexpr OdUInt32 kMinIdBits = 8;

// The cast is unchecked: it holds only for an implementation object created as linked table data
// or something derived from it.
OdDbLinkedTableDataImpl* tableImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLinkedTableDataImpl*>(impl);
}

// The two filer types that copy objects within or between databases. dwgOutTableData asks this to
// decide whether an embedded grid still gives its field ids.
bool isCloneFiler(const OdDbDwgFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kDeepCloneFiler || type == OdDb::kWblockCloneFiler;
}

// ---------------------------------------------------------------------------------------------
// DWG

void dwgOutDataMap(OdDbDwgFiler* filer, const OdCustomDataMap& map) {
  // The stream has no tags, so the order is the format: the count, then key and value in turn.
  // dwgInDataMap must read exactly this sequence.
  filer->writeInt32(OdInt32(map.length()));
  for (const OdCustomDataItem& item : map) {
    filer->writeString(item.key);
    item.value.dwgOutFields(filer);
  }
}

// Replaces the whole map. The count is tested against the data left before the loop trusts it, and
// entries are kept in file order with no test for repeated keys.
void dwgInDataMap(OdDbDwgFiler* filer, OdCustomDataMap& map) {
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kMinMapEntryBits);
  map.clear();
  for (OdUInt32 i = 0; i < count; ++i) {
    OdCustomDataItem item;
    item.key = filer->readString();
    item.value.dwgInFields(filer);
    map.append(item);
  }
}

// Which payload follows the kind depends on the kind itself: a value, one hard pointer, or nothing
// for other kinds. dwgInContent repeats the same tests, so a new kind with a payload has to be
// added to both or everything after it is read out of step.
void dwgOutContent(OdDbDwgFiler* filer, const OdCellContentData& content) {
  filer->writeInt32(content.kind);
  if (content.kind == kOdCellContentValue)
    content.value.dwgOutFields(filer);
  else if (content.kind == kOdCellContentField || content.kind == kOdCellContentBlock)
    filer->writeHardPointerId(content.objectId);
  filer->writeInt32(OdInt32(content.attributes.length()));
  // Attributes are renumbered from 1 by their place in the list and their stored index is not
  // filed: attributes holding 2 and 5 go out as 1 and 2.
  OdInt32 position = 0;
  for (const OdCellAttributeData& attribute : content.attributes) {
    filer->writeSoftPointerId(attribute.attributeDefinitionId);
    filer->writeString(attribute.value);
    filer->writeInt32(++position);
  }
  filer->writeInt16(OdInt16(content.formatPresent));
  // With no format the content record stops here, and the reader stops at the same point. A field
  // added after this line would exist only for contents that have a format.
  if (content.formatPresent == 0)
    return;
  // The content format in its place inside the table format's DWG form.
  const OdContentFormat& format = content.format.contentFormat;
  filer->writeInt32(OdInt32(format.propertyOverrides));
  filer->writeInt32(OdInt32(format.propertyFlags));
  filer->writeInt32(format.dataType);
  filer->writeInt32(format.unitType);
  filer->writeString(format.valueFormat);
  filer->writeDouble(format.rotation);
  filer->writeDouble(format.scale);
  filer->writeInt32(format.alignment);
  format.contentColor.dwgOutFullColor(filer);
  filer->writeHardPointerId(format.textStyleId);
  filer->writeDouble(format.textHeight);
}

// Expects a newly constructed content. Members that the kind or the missing format leaves out are
// not reset, so a reused object would keep its old value, id or format. dwgInCell passes a new one
// each time.
void dwgInContent(OdDbDwgFiler* filer, OdCellContentData& content) {
  content.kind = filer->readInt32();
  if (content.kind == kOdCellContentValue)
    content.value.dwgInFields(filer);
  else if (content.kind == kOdCellContentField || content.kind == kOdCellContentBlock)
    content.objectId = filer->readHardPointerId();
  const OdUInt32 attributes = filer->checkedCount(filer->readInt32(), kMinAttributeBits);
  content.attributes.clear();
  for (OdUInt32 i = 0; i < attributes; ++i) {
    OdCellAttributeData attribute;
    attribute.attributeDefinitionId = filer->readSoftPointerId();
    attribute.value = filer->readString();
    // Kept as filed, even when it differs from the attribute's place; the next write numbers the
    // list from 1 again.
    attribute.index = filer->readInt32();
    content.attributes.append(attribute);
  }
  // Filed as 16 bits, sign-extended.
  content.formatPresent = filer->readInt16();
  if (content.formatPresent == 0)
    return;
  OdContentFormat& format = content.format.contentFormat;
  // The flag words travel as signed integers and are cast back, which preserves the bits:
  // 0xFFFFFFFF is filed as -1 and returns as 0xFFFFFFFF.
  format.propertyOverrides = OdUInt32(filer->readInt32());
  format.propertyFlags = OdUInt32(filer->readInt32());
  format.dataType = filer->readInt32();
  format.unitType = filer->readInt32();
  format.valueFormat = filer->readString();
  format.rotation = filer->readDouble();
  format.scale = filer->readDouble();
  format.alignment = filer->readInt32();
  format.contentColor.dwgInFullColor(filer);
  format.textStyleId = filer->readHardPointerId();
  format.textHeight = filer->readDouble();
}

// Files a cell as one untagged run in which two switches decide what is present: the link flag for
// the four link members, and the geometry switch for everything after it. dwgInCell mirrors it
// line for line.
void dwgOutCell(OdDbDwgFiler* filer, const OdTableCellData& cell) {
  filer->writeInt32(cell.state);
  filer->writeString(cell.toolTip);
  filer->writeInt32(cell.customData);
  dwgOutDataMap(filer, cell.customDataMap);
  filer->writeInt32(cell.linkFlag);
  if (cell.linkFlag != 0) {
    filer->writeHardPointerId(cell.dataLinkId);
    filer->writeInt32(cell.linkRowCount);
    filer->writeInt32(cell.linkColumnCount);
    filer->writeInt32(cell.linkExtra);
  }
  filer->writeInt32(OdInt32(cell.contents.length()));
  for (const OdCellContentData& content : cell.contents)
    dwgOutContent(filer, content);
  dwgOutTableFormat(filer, cell.format);
  filer->writeInt32(cell.cellStyleId);
  filer->writeInt32(cell.hasGeometry);
  // Geometry is the tail of the record, so leaving here ends a cell that has none. A member that
  // all cells must file belongs before this test.
  if (cell.hasGeometry == 0)
    return;
  filer->writeInt32(cell.geometryFlags);
  filer->writeDouble(cell.geometryFirstSize);
  filer->writeDouble(cell.geometrySecondSize);
  filer->writeInt32(cell.geometryContentCount);
  filer->writeSoftPointerId(cell.geometryObjectId);
  if (cell.geometryContentCount != 0)
    dwgOutContentGeometry(filer, cell.contentGeometry);
}

// Like dwgInContent, this fills a new cell: link and geometry members that the switches leave out
// keep their constructed values.
void dwgInCell(OdDbDwgFiler* filer, OdTableCellData& cell) {
  cell.state = filer->readInt32();
  cell.toolTip = filer->readString();
  cell.customData = filer->readInt32();
  dwgInDataMap(filer, cell.customDataMap);
  cell.linkFlag = filer->readInt32();
  if (cell.linkFlag != 0) {
    cell.dataLinkId = filer->readHardPointerId();
    cell.linkRowCount = filer->readInt32();
    cell.linkColumnCount = filer->readInt32();
    cell.linkExtra = filer->readInt32();
  }
  const OdUInt32 contents = filer->checkedCount(filer->readInt32(), kMinContentBits);
  cell.contents.clear();
  // The number of field contents is not filed; it is counted again from the kinds as they arrive.
  // Contents of kinds field, value, field give 2.
  cell.fieldContentCount = 0;
  for (OdUInt32 i = 0; i < contents; ++i) {
    OdCellContentData content;
    dwgInContent(filer, content);
    if (content.kind == kOdCellContentField)
      ++cell.fieldContentCount;
    cell.contents.append(content);
  }
  dwgInTableFormat(filer, cell.format);
  cell.cellStyleId = filer->readInt32();
  cell.hasGeometry = filer->readInt32();
  if (cell.hasGeometry == 0)
    return;
  cell.geometryFlags = filer->readInt32();
  cell.geometryFirstSize = filer->readDouble();
  cell.geometrySecondSize = filer->readDouble();
  // The count has to be read before the test below, since a zero means that no content geometry
  // follows in the stream.
  cell.geometryContentCount = filer->readInt32();
  cell.geometryObjectId = filer->readSoftPointerId();
  if (cell.geometryContentCount != 0)
    dwgInContentGeometry(filer, cell.contentGeometry);
}

// ---------------------------------------------------------------------------------------------
// DXF

// A count announced by a DXF group: negative is damage.
OdUInt32 declaredCount(OdDbDxfFiler* filer) {
  const OdInt32 count = filer->readInt32();
  if (count < 0)
    throw OdError(eObjectImproperlyRead);
  // The result reserves no memory. It becomes the limit given to arrivingEntry, so a huge count
  // costs nothing until that many records really arrive.
  return OdUInt32(count);
}

// Entry `index` of a list that grows as its records arrive, `declared` entries at most (28
// beyond). Records come in order, so the entry is one already there or the next one.
template <class T>
T& arrivingEntry(OdArray<T>& items, OdUInt32 index, OdUInt32 declared) {
  // With 2 declared, indexes 0 and 1 are accepted in turn and index 2 throws, as does index 1
  // while the list is still empty.
  if (index >= declared || index > items.length())
    throw OdError(eInvalidIndex);
  // The groups of one record call this with the same index: the first appends the entry and the
  // later ones find it. The returned reference should be used before the list grows again, since
  // appending may move the entries.
  if (index == items.length())
    items.append(T());
  return items.at(index);
}

void dxfOutDataMap(OdDbDxfFiler* filer, const OdCustomDataMap& map) {
  // This announcing string is not part of the sub-record. The column, row and cell readers consume
  // it and then call dxfInDataMap, which starts at the DATAMAP opening.
  filer->writeString(301, OdString(u"CUSTOMDATA"));
  oddbDxfBeginSubRecord(filer, 0, u"DATAMAP");
  filer->writeInt32(90, OdInt32(map.length()));
  for (const OdCustomDataItem& item : map) {
    filer->writeString(300, item.key);
    filer->writeString(301, OdString(u"DATAMAP_VALUE"));
    item.value.dxfOutFields(filer);
  }
  oddbDxfEndSubRecord(filer, u"DATAMAP");
}

// After the owner's 301 "CUSTOMDATA".
void dxfInDataMap(OdDbDxfFiler* filer, OdCustomDataMap& map) {
  if (!oddbDxfEnterSubRecord(filer, u"DATAMAP"))
    return;
  // Until a 90 arrives the limit is the number of entries already held, so records may overwrite
  // those in order but cannot add to them.
  OdUInt32 declared = map.length();
  OdUInt32 current = 0;
  OdDxfNamedRecordReader reader(filer, u"DATAMAP_END");
  for (int code; reader.next(code);) {
    switch (code) {
    case 90:
      declared = declaredCount(filer);
      map.clear();
      current = 0;
      break;
    case 300:
      // The key does not advance the position. A second 300 before any value overwrites the first
      // key in the same entry.
      filer->readString(arrivingEntry(map, current, declared).key);
      break;
    case 301:
      if (filer->readStringValue() == u"DATAMAP_VALUE") {
        arrivingEntry(map, current, declared).value.dxfInFields(filer);
        // The value closes the entry. Key and value therefore land together, and the next 300
        // opens the following entry.
        ++current;
      }
      break;
    default:
      break;
    }
  }
}

// Writes two sub-records after the announcing 302: the content itself, then its format. The order
// matters because dxfInContent takes the second as the end of the content.
void dxfOutContent(OdDbDxfFiler* filer, const OdCellContentData& content) {
  filer->writeString(302, OdString(u"CONTENT"));
  oddbDxfBeginSubRecord(filer, 0, u"CELLCONTENT");
  filer->writeInt32(90, content.kind);
  if (content.kind == kOdCellContentValue) {
    filer->writeString(300, OdString(u"VALUE"));
    content.value.dxfOutFields(filer);
  } else if (content.kind == kOdCellContentField || content.kind == kOdCellContentBlock) {
    filer->writeObjectId(340, content.objectId);
  }
  filer->writeInt32(91, OdInt32(content.attributes.length()));
  OdInt32 position = 0;
  // The index goes last within each attribute because the reader moves to the next one on group
  // 92. Written earlier, it would split one attribute's groups over two entries.
  for (const OdCellAttributeData& attribute : content.attributes) {
    filer->writeObjectId(330, attribute.attributeDefinitionId);
    filer->writeString(301, attribute.value);
    filer->writeInt32(92, ++position);
  }
  oddbDxfEndSubRecord(filer, u"CELLCONTENT");
  // Written even when there is no format, with 170 set to 0. Without this block dxfInContent would
  // read on into the groups that follow the content.
  oddbDxfBeginSubRecord(filer, 0, u"FORMATTEDCELLCONTENT");
  filer->writeInt16(170, OdInt16(content.formatPresent));
  if (content.formatPresent != 0)
    dxfOutContentFormat(filer, content.format.contentFormat);
  oddbDxfEndSubRecord(filer, u"FORMATTEDCELLCONTENT");
}

// Groups are taken by code, so apart from the attribute groups their order is free. The kind is
// stored but not consulted: a value or an object id is accepted whatever kind was read.
void dxfInContentLinked(OdDbDxfFiler* filer, OdCellContentData& content) {
  // The same limit as for a data map: without group 91 the attributes already held can be
  // overwritten, but none added.
  OdUInt32 declared = content.attributes.length();
  OdUInt32 current = 0;
  OdDxfNamedRecordReader reader(filer, u"CELLCONTENT_END");
  for (int code; reader.next(code);) {
    switch (code) {
    case 90:
      content.kind = filer->readInt32();
      break;
    case 300:
      if (filer->readStringValue() == u"VALUE")
        content.value.dxfInFields(filer);
      break;
    case 340:
      content.objectId = filer->readObjectId();
      break;
    case 91:
      // The count restarts the list, so it has to come before the attributes it announces; any
      // read earlier are dropped.
      declared = declaredCount(filer);
      content.attributes.clear();
      current = 0;
      break;
    case 330:
      arrivingEntry(content.attributes, current, declared).attributeDefinitionId =
          filer->readObjectId();
      break;
    case 301:
      filer->readString(arrivingEntry(content.attributes, current, declared).value);
      break;
    case 92:
      arrivingEntry(content.attributes, current, declared).index = filer->readInt32();
      // Group 92 finishes an attribute. The groups 330, 301, 92 fill entry 0, and the next 330
      // opens entry 1.
      ++current;
      break;
    default:
      break;
    }
  }
}

// After the owner's 302 "CONTENT": the linked block, then the formatted block, which ends it.
void dxfInContent(OdDbDxfFiler* filer, OdCellContentData& content) {
  // Runs until the formatted block has been read or the subclass data ends. A linked block that
  // ends does not stop the loop, since the format is still to come.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1: {
      const OdString opening = filer->readStringValue();
      if (opening == u"CELLCONTENT_BEGIN") {
        dxfInContentLinked(filer, content);
      } else if (opening == u"FORMATTEDCELLCONTENT_BEGIN") {
        OdDxfNamedRecordReader reader(filer, u"FORMATTEDCELLCONTENT_END");
        // The format is read where its own 300 announces it, whatever number 170 gave; that number
        // is stored and does not steer the reading.
        for (int code; reader.next(code);) {
          if (code == 170)
            content.formatPresent = filer->readInt16();
          else if (code == 300 && filer->readStringValue() == u"CONTENTFORMAT")
            dxfInContentFormat(filer, content.format.contentFormat);
        }
        return;
      }
      break;
    }
    case 300:
      // A value outside the linked block is read and dropped.
      if (filer->readStringValue() == u"VALUE") {
        // The value has to be read through a real object so that its inner groups are consumed and
        // not taken for groups of the content.
        OdValue scratch;
        scratch.dxfInFields(filer);
      }
      break;
    default:
      break;
    }
  }
}

// The formatted block of a column, row or cell: its announcing 300 group must follow.
void dxfInFormattedBlock(OdDbDxfFiler* filer, const OdChar* formatName, const OdChar* endName,
                         OdTableFormat& format) {
  if (filer->atSubclassDataEnd())
    return;
  if (filer->nextItem() != 300) {
    // The group belongs to someone else, so it is handed back for the caller's loop to see. The
    // format stays as it was.
    filer->pushBackItem();
    return;
  }
  // A 300 with another name has already been consumed and is not handed back. The rest of the
  // block is left to the caller's loop.
  if (filer->readStringValue() != formatName)
    return;
  dxfInTableFormat(filer, format);
  // Whatever remains up to the end string is drained here, so the caller resumes after the block.
  // A further table format found on the way is read into the same object, over the first.
  OdDxfNamedRecordReader reader(filer, endName);
  for (int code; reader.next(code);) {
    if (code == 1 && filer->readStringValue() == u"TABLEFORMAT_BEGIN")
      dxfInTableFormat(filer, format);
  }
}

// The counterpart of dxfInFormattedBlock. The reader's end name must be the block name given here
// with _END added: FORMATTEDTABLEDATACELL is closed by FORMATTEDTABLEDATACELL_END.
void dxfOutFormattedBlock(OdDbDxfFiler* filer, const OdChar* blockName, const OdChar* formatName,
                          const OdTableFormat& format) {
  oddbDxfBeginSubRecord(filer, 0, blockName);
  filer->writeString(300, OdString(formatName));
  dxfOutTableFormat(filer, format);
  oddbDxfEndSubRecord(filer, blockName);
}

// Writes the linked, formatted and table blocks in that order. dxfInCell returns after the table
// block, so a block added behind it would not be read as part of the cell.
void dxfOutCell(OdDbDxfFiler* filer, const OdTableCellData& cell) {
  oddbDxfBeginSubRecord(filer, 0, u"LINKEDTABLEDATACELL");
  filer->writeInt32(90, cell.state);
  filer->writeString(300, cell.toolTip);
  filer->writeInt32(91, cell.customData);
  dxfOutDataMap(filer, cell.customDataMap);
  // An anchor (3) is 1 in DXF.
  filer->writeInt32(92, cell.linkFlag == 3 ? 1 : cell.linkFlag);
  if (cell.linkFlag != 0) {
    filer->writeObjectId(340, cell.dataLinkId);
    filer->writeInt32(93, cell.linkRowCount);
    filer->writeInt32(94, cell.linkColumnCount);
    filer->writeInt32(96, cell.linkExtra);
  }
  filer->writeInt32(95, OdInt32(cell.contents.length()));
  for (const OdCellContentData& content : cell.contents)
    dxfOutContent(filer, content);
  oddbDxfEndSubRecord(filer, u"LINKEDTABLEDATACELL");
  dxfOutFormattedBlock(filer, u"FORMATTEDTABLEDATACELL", u"CELLTABLEFORMAT", cell.format);
  oddbDxfBeginSubRecord(filer, 0, u"TABLECELL");
  filer->writeInt32(90, cell.cellStyleId);
  filer->writeInt32(91, cell.hasGeometry);
  if (cell.hasGeometry != 0) {
    // The same code as the switch just above, told apart only by order. Nothing else with code 91
    // may come between or before them in this block.
    filer->writeInt32(91, cell.geometryFlags);
    filer->writeDouble(40, cell.geometryFirstSize);
    filer->writeDouble(41, cell.geometrySecondSize);
    filer->writeObjectId(330, cell.geometryObjectId);
    filer->writeInt32(92, cell.geometryContentCount);
  }
  oddbDxfEndSubRecord(filer, u"TABLECELL");
}

void dxfInCellLinked(OdDbDxfFiler* filer, OdTableCellData& cell) {
  OdDxfNamedRecordReader reader(filer, u"LINKEDTABLEDATACELL_END");
  for (int code; reader.next(code);) {
    switch (code) {
    case 90:
      cell.state = filer->readInt32();
      break;
    case 91:
      cell.customData = filer->readInt32();
      break;
    case 92:
      cell.linkFlag = filer->readInt32();
      // Undoes the mapping of the writer. Both 1 and 3 are written as 1, so either comes back as
      // 3; other values, such as 0 or 2, pass unchanged.
      if (cell.linkFlag == 1)
        cell.linkFlag = 3;
      break;
    case 93:
      cell.linkRowCount = filer->readInt32();
      break;
    case 94:
      cell.linkColumnCount = filer->readInt32();
      break;
    case 96:
      cell.linkExtra = filer->readInt32();
      break;
    case 300:
      filer->readString(cell.toolTip);
      break;
    case 301:
      if (filer->readStringValue() == u"CUSTOMDATA")
        dxfInDataMap(filer, cell.customDataMap);
      break;
    case 302:
      if (filer->readStringValue() == u"CONTENT") {
        OdCellContentData content;
        dxfInContent(filer, content);
        // Contents are added to what the cell holds and the announced number is not enforced, so
        // the cell should arrive empty, as one newly appended by arrivingEntry does.
        cell.contents.append(content);
      }
      break;
    case 340:
      cell.dataLinkId = filer->readObjectId();
      break;
    default:
      // 95, the count of contents, is given by the contents themselves.
      break;
    }
  }
}

// After the owner's 300 "CELL": the three blocks; the last ends the cell.
void dxfInCell(OdDbDxfFiler* filer, OdTableCellData& cell) {
  while (!filer->atSubclassDataEnd()) {
    // Only group 1 opens a block. Other groups between blocks are passed over without being read
    // into the cell.
    if (filer->nextItem() != 1)
      continue;
    const OdString opening = filer->readStringValue();
    if (opening == u"LINKEDTABLEDATACELL_BEGIN") {
      dxfInCellLinked(filer, cell);
    } else if (opening == u"FORMATTEDTABLEDATACELL_BEGIN") {
      dxfInFormattedBlock(filer, u"CELLTABLEFORMAT", u"FORMATTEDTABLEDATACELL_END", cell.format);
    } else if (opening == u"TABLECELL_BEGIN") {
      // 91 is the geometry switch the first time and its flags the second, and so on.
      bool geometrySwitch = true;
      OdDxfNamedRecordReader reader(filer, u"TABLECELL_END");
      for (int code; reader.next(code);) {
        switch (code) {
        case 90:
          cell.cellStyleId = filer->readInt32();
          break;
        case 91:
          (geometrySwitch ? cell.hasGeometry : cell.geometryFlags) = filer->readInt32();
          // A single 91 of 0 leaves the flags as they were. With 1 and then 4, the switch becomes
          // 1 and the flags 4.
          geometrySwitch = !geometrySwitch;
          break;
        case 40:
          cell.geometryFirstSize = filer->readDouble();
          break;
        case 41:
          cell.geometrySecondSize = filer->readDouble();
          break;
        case 92:
          cell.geometryContentCount = filer->readInt32();
          break;
        case 330:
          cell.geometryObjectId = filer->readObjectId();
          break;
        default:
          break;
        }
      }
      // Reached once the table block is consumed. Returning here lets the row's loop see the next
      // CELL string rather than this loop skipping it.
      return;
    }
  }
}

void dxfOutColumn(OdDbDxfFiler* filer, const OdTableColumnData& column) {
  // Consumed by dxfInTableData, which uses it to pick the next column; dxfInColumn begins with the
  // sub-record after it.
  filer->writeString(300, OdString(u"COLUMN"));
  oddbDxfBeginSubRecord(filer, 0, u"LINKEDTABLEDATACOLUMN");
  filer->writeString(300, column.name);
  filer->writeInt32(91, column.customData);
  dxfOutDataMap(filer, column.customDataMap);
  oddbDxfEndSubRecord(filer, u"LINKEDTABLEDATACOLUMN");
  dxfOutFormattedBlock(filer, u"FORMATTEDTABLEDATACOLUMN", u"COLUMNTABLEFORMAT", column.format);
  oddbDxfBeginSubRecord(filer, 0, u"TABLECOLUMN");
  filer->writeInt32(90, column.cellStyleId);
  filer->writeDouble(40, column.width);
  oddbDxfEndSubRecord(filer, u"TABLECOLUMN");
}

// After the owner's 300 "COLUMN": the three blocks; the last ends the column.
void dxfInColumn(OdDbDxfFiler* filer, OdTableColumnData& column) {
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() != 1)
      continue;
    const OdString opening = filer->readStringValue();
    if (opening == u"LINKEDTABLEDATACOLUMN_BEGIN") {
      OdDxfNamedRecordReader reader(filer, u"LINKEDTABLEDATACOLUMN_END");
      for (int code; reader.next(code);) {
        // Inside this block a 300 is the name whatever its text, so a column called COLUMN is not
        // mistaken for the start of another one.
        if (code == 91)
          column.customData = filer->readInt32();
        else if (code == 300)
          filer->readString(column.name);
        else if (code == 301 && filer->readStringValue() == u"CUSTOMDATA")
          dxfInDataMap(filer, column.customDataMap);
      }
    } else if (opening == u"FORMATTEDTABLEDATACOLUMN_BEGIN") {
      dxfInFormattedBlock(filer, u"COLUMNTABLEFORMAT", u"FORMATTEDTABLEDATACOLUMN_END",
                          column.format);
    } else if (opening == u"TABLECOLUMN_BEGIN") {
      OdDxfNamedRecordReader reader(filer, u"TABLECOLUMN_END");
      for (int code; reader.next(code);) {
        if (code == 40)
          column.width = filer->readDouble();
        else if (code == 90)
          column.cellStyleId = filer->readInt32();
      }
      // The width and style block closes the column. If it never comes, the loop above runs to the
      // end of the subclass data.
      return;
    }
  }
}

// The cells sit inside the row's first block, ahead of its custom data, with the row's format and
// height in two more blocks after it.
void dxfOutRow(OdDbDxfFiler* filer, const OdTableRowData& row) {
  filer->writeString(301, OdString(u"ROW"));
  oddbDxfBeginSubRecord(filer, 0, u"LINKEDTABLEDATAROW");
  // This is the row's own number of cells, not padded as in the DWG form; uneven rows are brought
  // to the column count by normalizeGrid when they are read.
  filer->writeInt32(90, OdInt32(row.cells.length()));
  for (const OdTableCellData& cell : row.cells) {
    filer->writeString(300, OdString(u"CELL"));
    dxfOutCell(filer, cell);
  }
  filer->writeInt32(91, row.customData);
  dxfOutDataMap(filer, row.customDataMap);
  oddbDxfEndSubRecord(filer, u"LINKEDTABLEDATAROW");
  dxfOutFormattedBlock(filer, u"FORMATTEDTABLEDATAROW", u"ROWTABLEFORMAT", row.format);
  oddbDxfBeginSubRecord(filer, 0, u"TABLEROW");
  filer->writeInt32(90, row.cellStyleId);
  filer->writeDouble(40, row.height);
  oddbDxfEndSubRecord(filer, u"TABLEROW");
}

// After the owner's 301 "ROW". Its end string does not end the row: the formatted and content
// blocks follow it, and the content block ends the row. Returns the cells read.
OdUInt64 dxfInRow(OdDbDxfFiler* filer, OdTableRowData& row) {
  // Without the opening the row stays as arrivingEntry gave it and adds nothing to the total of
  // cells read.
  if (!oddbDxfEnterSubRecord(filer, u"LINKEDTABLEDATAROW"))
    return 0;
  OdUInt32 declared = row.cells.length();
  OdUInt32 current = 0;
  OdUInt64 cellsRead = 0;
  // A plain loop instead of a named record reader, which would stop at the end string of the first
  // block and leave the format and height unread.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      declared = declaredCount(filer);
      row.cells.clear();
      current = 0;
      break;
    case 91:
      row.customData = filer->readInt32();
      break;
    case 300:
      if (filer->readStringValue() == u"CELL") {
        // The position moves only after the whole cell is read, so the reference stays good:
        // nothing appends to this row's cells meanwhile. A cell beyond the declared count throws
        // before it is read.
        dxfInCell(filer, arrivingEntry(row.cells, current, declared));
        ++current;
        // Unlike the position, this total is not reset by another 90, so it tells how many cells
        // arrived rather than how many the row holds.
        ++cellsRead;
      }
      break;
    case 301:
      if (filer->readStringValue() == u"CUSTOMDATA")
        dxfInDataMap(filer, row.customDataMap);
      break;
    case 1: {
      const OdString opening = filer->readStringValue();
      if (opening == u"FORMATTEDTABLEDATAROW_BEGIN") {
        dxfInFormattedBlock(filer, u"ROWTABLEFORMAT", u"FORMATTEDTABLEDATAROW_END", row.format);
      } else if (opening == u"TABLEROW_BEGIN") {
        OdDxfNamedRecordReader reader(filer, u"TABLEROW_END");
        for (int code; reader.next(code);) {
          if (code == 40)
            row.height = filer->readDouble();
          else if (code == 90)
            row.cellStyleId = filer->readInt32();
        }
        return cellsRead;
      }
      break;
    }
    case 309:
      // The string is read and dropped, and the row goes on.
      filer->readStringValue();
      break;
    default:
      break;
    }
  }
  // The data ended before the table block. The cells read so far still count towards the check in
  // dxfInTableData.
  return cellsRead;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid

void OdDbLinkedTableDataImpl::normalizeGrid(OdUInt32 columns) {
  // Makes the grid rectangular. With 3 columns, a row of 2 cells gains a default one and a row of
  // 5 loses its last two. Both readers call it after testing the size of the result, because this
  // is where cells that were never filed get allocated.
  m_columns.resize(columns);
  for (OdTableRowData& row : m_rows) {
    if (row.cells.length() != columns)
      row.cells.resize(columns);
  }
}

// When embedded, the linked data of the lower layers is written here first, because no base class
// call has filed it. The flag must be the same on reading, since nothing in the stream records it.
void OdDbLinkedTableDataImpl::dwgOutTableData(OdDbDwgFiler* filer, bool embedded) const {
  if (embedded)
    dwgOutLinkedData(filer);
  filer->writeInt32(OdInt32(m_columns.length()));
  for (const OdTableColumnData& column : m_columns) {
    filer->writeString(column.name);
    filer->writeInt32(column.customData);
    dwgOutDataMap(filer, column.customDataMap);
    dwgOutTableFormat(filer, column.format);
    filer->writeInt32(column.cellStyleId);
    filer->writeDouble(column.width);
  }
  // Every row carries the cell count of row 0.
  const OdUInt32 cells = OdUInt32(columnCount());
  // Stands in where a row is shorter than the common count. With a count of 3, a row of 2 cells is
  // filed with one empty cell, and a row of 4 without its last.
  const OdTableCellData emptyCell;
  filer->writeInt32(OdInt32(m_rows.length()));
  for (const OdTableRowData& row : m_rows) {
    filer->writeInt32(OdInt32(cells));
    for (OdUInt32 i = 0; i < cells; ++i)
      dwgOutCell(filer, i < row.cells.length() ? row.cells[i] : emptyCell);
    filer->writeInt32(row.customData);
    dwgOutDataMap(filer, row.customDataMap);
    dwgOutTableFormat(filer, row.format);
    filer->writeInt32(row.cellStyleId);
    filer->writeDouble(row.height);
  }
  auto* self = const_cast<OdDbLinkedTableDataImpl*>(this);
  // Has to run before the length is filed, so that count and ids agree with the present contents.
  // It changes the member list even though this method is const, hence the cast.
  self->rebuildFieldIds();
  // A standalone grid gives its field ids to any filer. An embedded one gives them only to the
  // clone filers, which learn of owned objects from the ids passing through them; other filers get
  // a count of 0, so the layout still has its count.
  const bool withFields = !embedded || isCloneFiler(filer);
  filer->writeInt32(withFields ? OdInt32(m_fieldIds.length()) : 0);
  if (!withFields)
    return;
  for (const OdDbObjectId& fieldId : m_fieldIds)
    filer->writeHardOwnershipId(fieldId);
}

// Reads the columns, rows and field ids in filing order, replacing what was held. Each count is
// checked before its loop starts, so a damaged one does not drive a long run of appends.
void OdDbLinkedTableDataImpl::dwgInTableData(OdDbDwgFiler* filer, bool embedded) {
  if (embedded)
    dwgInLinkedData(filer);
  const OdUInt32 columns = filer->checkedCount(filer->readInt32(), kMinColumnBits);
  m_columns.clear();
  for (OdUInt32 i = 0; i < columns; ++i) {
    OdTableColumnData column;
    column.name = filer->readString();
    column.customData = filer->readInt32();
    dwgInDataMap(filer, column.customDataMap);
    dwgInTableFormat(filer, column.format);
    column.cellStyleId = filer->readInt32();
    column.width = filer->readDouble();
    m_columns.append(column);
  }
  // The product below is taken in 64 bits, since 70000 rows by 70000 columns make 4,900,000,000,
  // past the 32-bit range. The call is made for its check alone, and its result is not used. It
  // also covers rows that file few cells of their own but would be filled up later.
  const OdUInt32 rows = filer->checkedCount(filer->readInt32(), kMinRowBits);
  // The grid the rows are brought to must fit what is left, as a file's cells would.
  filer->checkedCount(OdInt64(rows) * columns, kMinCellBits);
  m_rows.clear();
  for (OdUInt32 i = 0; i < rows; ++i) {
    OdTableRowData row;
    // A row may give a count other than the number of columns. All its cells must still be read to
    // stay in step with the stream; the surplus is cut afterwards.
    const OdUInt32 cells = filer->checkedCount(filer->readInt32(), kMinCellBits);
    for (OdUInt32 j = 0; j < cells; ++j) {
      OdTableCellData cell;
      dwgInCell(filer, cell);
      row.cells.append(cell);
    }
    row.customData = filer->readInt32();
    dwgInDataMap(filer, row.customDataMap);
    dwgInTableFormat(filer, row.format);
    row.cellStyleId = filer->readInt32();
    row.height = filer->readDouble();
    m_rows.append(row);
  }
  normalizeGrid(columns);
  // The ids lie in the references part, so the count is measured against what is left there and
  // not against the data part as the others are.
  const OdUInt32 fields =
      filer->checkedCount(filer->readInt32(), kMinIdBits, OdDbDwgFiler::RecordPart::kReferences);
  m_fieldIds.clear();
  for (OdUInt32 i = 0; i < fields; ++i)
    m_fieldIds.append(filer->readHardOwnershipId());
}

void OdDbLinkedTableDataImpl::dxfOutTableData(OdDbDxfFiler* filer) const {
  // Each of the three counts goes out before its entries, because the reader clears the list and
  // sets its limit when the count arrives.
  filer->writeInt32(90, OdInt32(m_columns.length()));
  for (const OdTableColumnData& column : m_columns)
    dxfOutColumn(filer, column);
  filer->writeInt32(91, OdInt32(m_rows.length()));
  for (const OdTableRowData& row : m_rows)
    dxfOutRow(filer, row);
  // The field list, as the files carry it.
  auto* self = const_cast<OdDbLinkedTableDataImpl*>(this);
  // As in the DWG form, the list is renewed before its length is written. Here it is written in
  // full, with no exception for an embedded grid.
  self->rebuildFieldIds();
  filer->writeInt32(92, OdInt32(m_fieldIds.length()));
  for (const OdDbObjectId& fieldId : m_fieldIds)
    filer->writeObjectId(360, fieldId);
}

void OdDbLinkedTableDataImpl::dxfInTableData(OdDbDxfFiler* filer) {
  // The limits start from what the grid holds, so without a count group COLUMN and ROW records may
  // refill existing entries in order but not add new ones.
  OdUInt32 declaredColumns = m_columns.length();
  OdUInt32 declaredRows = m_rows.length();
  OdUInt32 declaredFields = m_fieldIds.length();
  OdUInt32 nextColumn = 0;
  OdUInt32 nextRow = 0;
  OdUInt64 cellsRead = 0;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      declaredColumns = declaredCount(filer);
      m_columns.clear();
      nextColumn = 0;
      break;
    case 91:
      declaredRows = declaredCount(filer);
      m_rows.clear();
      nextRow = 0;
      break;
    case 92:
      declaredFields = declaredCount(filer);
      m_fieldIds.clear();
      break;
    case 300:
      if (filer->readStringValue() == u"COLUMN")
        dxfInColumn(filer, arrivingEntry(m_columns, nextColumn++, declaredColumns));
      break;
    case 301:
      if (filer->readStringValue() == u"ROW")
        cellsRead += dxfInRow(filer, arrivingEntry(m_rows, nextRow++, declaredRows));
      break;
    case 360: {
      // The id goes to the end of the list, so a 92 must come first: with 2 declared, the third id
      // throws, and with no 92 the very first one does.
      const OdDbObjectId fieldId = filer->readObjectId();
      arrivingEntry(m_fieldIds, m_fieldIds.length(), declaredFields) = fieldId;
      break;
    }
    case 309:
      filer->readStringValue();
      break;
    default:
      break;
    }
  }
  // Rows are mended to the columns read where cells went missing, but a grid is not grown from
  // nothing: far more cells than arrived is damage.
  const OdUInt64 columns = m_columns.length();
  // For 10 rows of 4 columns the grid needs 40 cells. With 13 read the limit is 26 + 10 + 4 = 40
  // and the grid passes; with 12 it is 38 and the read fails. The added rows and columns let small
  // grids through without cells: 5 rows of 1 column need 5 against a limit of 6. The test must
  // come before normalizeGrid, which would allocate the missing cells.
  const OdUInt64 rows = m_rows.length();
  if (rows * columns > 2 * cellsRead + rows + columns)
    throw OdError(eObjectImproperlyRead);
  normalizeGrid(OdUInt32(columns));
}

// ---------------------------------------------------------------------------------------------
// The object's own filing

void OdDbLinkedTableData::writeDwgFields(OdDbDwgFiler* filer) const {
  // The base class part goes first, as readDwgFields expects, and it is why the grid is then filed
  // as not embedded.
  OdDbLinkedData::writeDwgFields(filer);
  tableImpl(m_pImpl)->dwgOutTableData(filer, false);
}

OdResult OdDbLinkedTableData::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbLinkedData::readDwgFields(filer);
  // A failure below stops here with the grid untouched, since the position in the stream can no
  // longer be relied on.
  if (result != eOk)
    return result;
  tableImpl(m_pImpl)->dwgInTableData(filer, false);
  return eOk;
}

void OdDbLinkedTableData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbLinkedData::writeDxfFields(filer);
  // Separates the grid's groups from those of the base class, whose codes may be the same numbers.
  filer->writeSubclassMarker(OdString(kLinkedTableDataMarker));
  tableImpl(m_pImpl)->dxfOutTableData(filer);
}

OdResult OdDbLinkedTableData::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbLinkedData::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kLinkedTableDataMarker)))
    return eOk;
  // The grid is read inside a callback, and the helper's result becomes the result of this method.
  return oddbReadDxfSubclass(filer, [&] { tableImpl(m_pImpl)->dxfInTableData(filer); });
}
