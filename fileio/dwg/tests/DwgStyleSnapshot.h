#pragma once
// The table and multileader styles of a drawing as text, for the corpus round trips of the DWG
// and DXF tests.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/objects/OdDbTableStyleImpl.h"
#include "runtime/text/OdAnsiString.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dwg_test {

// Drawings whose table and multileader styles the round trips compare.
inline const char* const kTableStyleDrawings[] = {
    "acadsharp/sample_AC1018_ascii.dxf", "acadsharp/sample_AC1015.dwg",
    "acadsharp/sample_AC1014.dwg",       "libredwg/sample_2004.dxf",
    "libredwg/example_2000.dwg",         "libredwg/example_2000.dxf",
    "libredwg/2000/PolyLine2D.dwg",      "libredwg/2000/PolyLine2D.dxf",
};

// The objects of the class (not proxies).
inline std::vector<OdDbObjectPtr> objectsNamed(OdDbDatabase* database, const OdString& className) {
  std::vector<OdDbObjectPtr> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (!object.isNull() && object->getRxClass()->name() == className)
      found.push_back(object);
  }
  return found;
}

inline const OdDbTableStyleImpl* tableStyleImpl(const OdDbObject* style) {
  return static_cast<const OdDbTableStyleImpl*>(OdDbObjectImpl::getImpl(style));
}

// The table and multileader styles of a drawing as text, by name: what a save to 2000 or 2004
// with the round-trip data must give back.
inline std::map<std::string, std::string> styleSnapshot(OdDbDatabase* database) {
  std::map<std::string, std::string> styles;
  const auto name = [](const OdDbObject* object) {
    const OdDbDictionaryPtr owner = OdDbDictionary::cast(object->ownerId().openObjectOrNull());
    return owner.isNull()
               ? std::string("?")
               : std::string(
                     OdAnsiString(owner->nameOfEntry(object->objectId()), CP_ASCII).chars());
  };
  const auto text = [](const OdString& value) {
    return std::string(OdAnsiString(value, CP_ASCII).chars());
  };
  for (const OdDbObjectPtr& object : objectsNamed(database, u"AcDbTableStyle")) {
    const OdDbTableStylePtr style = OdDbTableStyle::cast(object.get());
    if (style.isNull())
      continue;
    std::ostringstream out;
    out << text(style->description()) << " flow " << style->flowDirection() << " flags "
        << style->flags() << " title " << style->isTitleSuppressed() << " header "
        << style->isHeaderSuppressed();
    for (const OdCellStyle& cell : tableStyleImpl(style.get())->m_cellStyles) {
      out << " | " << text(cell.cellStyleName) << " " << cell.cellStyleId << " "
          << cell.cellStyleClass << " type " << cell.contentFormat.dataType << "/"
          << cell.contentFormat.unitType << " '" << text(cell.contentFormat.valueFormat) << "' h "
          << cell.contentFormat.textHeight << " a " << cell.contentFormat.alignment << " c "
          << std::hex << cell.contentFormat.contentColor.color() << " b "
          << cell.backgroundColor.color() << std::dec << " fill " << cell.backgroundEnabled
          << " text " << cell.contentFormat.textStyleId.getHandle().toHexString().ansiChars();
      for (const OdGridFormat& grid : cell.gridFormats)
        out << " g " << grid.lineWeight << "/" << grid.visibility << "/" << std::hex
            << grid.color.color() << std::dec;
    }
    styles["table " + name(style.get())] = out.str();
  }
  for (const OdDbObjectPtr& object : objectsNamed(database, u"AcDbMLeaderStyle")) {
    const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(object.get());
    if (style.isNull())
      continue;
    std::ostringstream out;
    out << text(style->description()) << " content " << style->contentType() << " attach";
    for (OdInt32 direction = 1; direction <= 4; ++direction)
      out << " " << style->textAttachmentType(direction);
    out << " direction " << style->textAttachmentDirection() << " option " << style->option2012()
        << " gap " << style->landingGap() << " dogleg " << style->doglegLength() << " arrow "
        << style->arrowSize() << " text " << style->textHeight() << " break " << style->breakSize()
        << " points " << style->maxLeaderSegmentsPoints() << " colour " << std::hex
        << style->leaderLineColor().color() << std::dec << " scale " << style->scale();
    styles["leader " + name(style.get())] = out.str();
  }
  return styles;
}

} // namespace dwg_test
