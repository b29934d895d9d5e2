/*
 * Writes table data out as plain text, so that a test can compare two objects, or two runs of DXF
 * groups, with ordinary equality and read the difference when it fails. The describe overloads
 * nest: the one for the whole data calls those for formats, custom data and cells, and a cell
 * calls the one for its contents. For DXF, groupsOf turns a filer's items into pairs of code and
 * text, and recordOf cuts one record out of that list. The text functions change nothing they are
 * given.
 */
#pragma once
// Test support for the table data chain and the table entity: the table classes registered for
// one test, every field of the table data records as text (for comparing two objects), and the
// groups a DXF test filer holds.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/OdDbLinkedTableData.h"
#include "database/entities/tables/internal/OdDbLinkedTableDataImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace table_test {

// The table data classes, the table style and fields registered for one test.
class TableClassesScope {
public:
  TableClassesScope() {
    oddbRegisterTableDataClasses();
    OdDbField::registerClass();
    OdDbTableStyle::registerClass();
  }
  ~TableClassesScope() {
    // Undone in the reverse order of the constructor, so the table data classes, registered first,
    // go last.
    OdDbTableStyle::unregisterClass();
    OdDbField::unregisterClass();
    oddbUnregisterTableDataClasses();
  }
  // A copy would unregister the same classes a second time when it is destroyed.
  TableClassesScope(const TableClassesScope&) = delete;
  TableClassesScope& operator=(const TableClassesScope&) = delete;
};

inline OdUInt64 handleOf(const OdDbObjectId& id) {
  return OdUInt64(id.getHandle());
}

// The hexadecimal mode stays in this function's own stream; set on a caller's stream it would also
// turn the integers written after the colour into hexadecimal.
inline std::string colorText(const OdCmColor& color) {
  std::ostringstream text;
  text << std::hex << color.color() << "/" << color.colorName().ansiChars();
  return text.str();
}

inline std::string describe(const OdTableFormat& format) {
  std::ostringstream text;
  const OdContentFormat& content = format.contentFormat;
  text << "[" << format.cellStyleType << " " << format.hasData;
  // A format without data ends here, as in "[1 0]" for cell style type 1. Whatever its other
  // fields hold then doesn't count as a difference.
  if (format.hasData == 0)
    return text.str() + "]";
  text << " " << format.propertyOverrides << " " << format.mergeFlags << " "
       << colorText(format.backgroundColor) << " " << format.contentLayout << " c("
       << content.propertyOverrides << " " << content.propertyFlags << " " << content.dataType
       << " " << content.unitType << " " << content.valueFormat.ansiChars() << " "
       << content.rotation << " " << content.scale << " " << content.alignment << " "
       << colorText(content.contentColor) << " " << handleOf(content.textStyleId) << " "
       << content.textHeight << ") m" << format.marginFlags;
  // The stream keeps its default six significant digits, so margins of 0.1234567 and 0.1234568
  // both read 0.123457 and compare as equal.
  for (const double margin : format.margins)
    text << " " << margin;
  for (const OdGridFormat& grid : format.gridFormats) {
    // An absent grid line leaves no trace in the text, so the present ones are told apart by their
    // gridLineType, not by their place in the list.
    if (grid.isPresent)
      text << " g(" << grid.gridLineType << " " << grid.propertyOverrides << " " << grid.lineWeight
           << " " << colorText(grid.color) << ")";
  }
  return text.str() + "]";
}

// Items follow the map's own iteration order, each closed by a semicolon, as in "{a=1;b=2;}"; an
// empty map gives "{}".
inline std::string describe(const OdCustomDataMap& map) {
  std::string text = "{";
  for (const OdCustomDataItem& item : map)
    text +=
        std::string(item.key.ansiChars()) + "=" + OdValue(item.value).format().ansiChars() + ";";
  return text + "}";
}

inline std::string describe(const OdCellContentData& content) {
  std::ostringstream text;
  text << "<" << content.kind << " " << OdValue(content.value).format().ansiChars() << " "
       << handleOf(content.objectId) << " " << content.formatPresent;
  for (const OdCellAttributeData& attribute : content.attributes)
    text << " a(" << handleOf(attribute.attributeDefinitionId) << " " << attribute.value.ansiChars()
         << " " << attribute.index << ")";
  // The override format is written only when the content says it has one, so leftover values
  // behind a zero flag don't make two contents differ.
  if (content.formatPresent != 0) {
    const OdContentFormat& format = content.format.contentFormat;
    text << " f(" << format.propertyOverrides << " " << format.alignment << " " << format.textHeight
         << " " << format.rotation << " " << format.scale << ")";
  }
  return text.str() + ">";
}

inline std::string describe(const OdTableCellData& cell) {
  std::ostringstream text;
  text << "cell " << cell.state << " " << cell.toolTip.ansiChars() << " " << cell.customData << " "
       << describe(cell.customDataMap) << " link " << cell.linkFlag << " "
       << handleOf(cell.dataLinkId) << " " << cell.linkRowCount << " " << cell.linkColumnCount
       << " " << cell.linkExtra;
  for (const OdCellContentData& content : cell.contents)
    text << " " << describe(content);
  text << " " << describe(cell.format) << " style " << cell.cellStyleId << " geometry "
       << cell.hasGeometry;
  // As with the formats, the geometry fields count only when the flag is set; the flag itself is
  // already in the text.
  if (cell.hasGeometry != 0)
    text << " " << cell.geometryFlags << " " << cell.geometryFirstSize << " "
         << cell.geometrySecondSize << " " << cell.geometryContentCount << " "
         << handleOf(cell.geometryObjectId);
  return text.str();
}

// Every field of the grid, the merged ranges, the table format and the style.
inline std::string describe(const OdDbLinkedTableDataImpl& data) {
  // One line for each column, row and cell, with cells indented under their row, so a failed
  // comparison points to the place that differs.
  std::ostringstream text;
  text << "name " << data.m_name.ansiChars() << "/" << data.m_description.ansiChars() << "\n";
  for (const OdTableColumnData& column : data.m_columns)
    text << "column " << column.name.ansiChars() << " " << column.customData << " "
         << describe(column.customDataMap) << " " << describe(column.format) << " "
         << column.cellStyleId << " " << column.width << "\n";
  for (const OdTableRowData& row : data.m_rows) {
    text << "row " << row.customData << " " << describe(row.customDataMap) << " "
         << describe(row.format) << " " << row.cellStyleId << " " << row.height << "\n";
    for (const OdTableCellData& cell : row.cells)
      text << "  " << describe(cell) << "\n";
  }
  text << "table " << describe(data.m_tableFormat) << " style " << handleOf(data.m_tableStyleId);
  // The order is top, left, bottom, right: a title merged over two columns reads "merge(0,0,0,1)".
  // Ranges are written in stored order, so the same ranges in another order give another text.
  for (const OdCellRange& range : data.m_mergeRanges)
    text << " merge(" << range.topRow << "," << range.leftColumn << "," << range.bottomRow << ","
         << range.rightColumn << ")";
  return text.str();
}

using Group = std::pair<int, std::string>;

// The groups of a DXF test filer, strings as they are and numbers as text.
inline std::vector<Group> groupsOf(const OdTestDxfFiler* filer) {
  std::vector<Group> groups;
  for (const OdTestFilerValue& item : filer->items()) {
    std::ostringstream value;
    switch (item.kind) {
    case OdTestFilerValueKind::String:
      value << item.text.ansiChars();
      break;
    case OdTestFilerValueKind::Double:
      // Only the first real is used. A whole number loses its point: 3.0 becomes "3", the same
      // text as the integer 3, so expected groups must be written that way.
      value << item.reals[0];
      break;
    case OdTestFilerValueKind::ObjectId:
      // The mark keeps an id apart from an integer of the same value: handle 31 becomes "#31", in
      // decimal.
      value << "#" << handleOf(item.id);
      break;
    default:
      value << item.integer;
      break;
    }
    groups.emplace_back(item.groupCode, value.str());
  }
  return groups;
}

// The groups from the first group 1 with `begin` up to the 309 group with `end`, both included.
inline std::vector<Group> recordOf(const std::vector<Group>& groups, const std::string& begin,
                                   const std::string& end, std::size_t from = 0) {
  // Stays empty when the begin group isn't found at or after `from`; when the end group is
  // missing, the record runs to the end of the list. A larger `from` reaches a later record of the
  // same name.
  std::vector<Group> record;
  bool inside = false;
  for (std::size_t i = from; i < groups.size(); ++i) {
    // Once set, this stays set, so a further begin group inside the record is kept as an ordinary
    // group.
    inside = inside || groups[i] == Group{1, begin};
    if (!inside)
      continue;
    record.push_back(groups[i]);
    // Tested after the push, which is what includes the end group. A 309 group with another text,
    // such as the end of a nested record, doesn't stop the copy.
    if (groups[i] == Group{309, end})
      break;
  }
  return record;
}

} // namespace table_test
