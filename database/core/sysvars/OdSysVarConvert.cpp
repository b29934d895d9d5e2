/*
 * Rewrites a result buffer in place so that a variable's value can pass between its get and set
 * functions and callers that work with names, texts and 16-bit numbers. A conversion reads the
 * value under the old group code, then sets the new code and stores the converted value, so the
 * read must come first. Two shared routines turn object ids into record or entry names and back;
 * the wrappers choose the table or dictionary and, for blocks and UCSs, the name that stands for
 * the null id. No state is kept between calls, and errors are thrown to the caller.
 */
#include "database/core/sysvars/OdSysVarConvert.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"

namespace {

constexpr int kInt16Code = 5003;
constexpr int kBoolCode = 290;
constexpr int kInt8Code = 280;
constexpr int kStringCode = 5005;
constexpr int kColorCode = 5011;
constexpr int kIdCode = 330;
constexpr OdInt32 kLastCodePage = 45;

// Exactly 1 selects the internal form; 0 and every other number take the outward branch.
bool toInternal(OdInt32 direction) {
  return direction == 1;
}

// The raw pointer is borrowed from holder, so the caller must keep holder alive while it uses the
// table or dictionary. An object of another class is refused here, before a caller can look up
// names in it.
template <class T>
T* openAs(const OdDbObjectId& id, OdDbObjectPtr& holder, bool openErased) {
  holder = id.openObjectOrThrow(OdDb::kForRead, openErased);
  T* object = dynamic_cast<T*>(holder.get());
  if (!object)
    throw OdError_NotThatKindOfClass(holder->getRxClass(), T::classDescriptor());
  return object;
}

} // namespace

void oddbConvertSysVarBool(OdDbDatabase*, OdResBuf* value, OdInt32 direction) {
  if (toInternal(direction)) {
    const OdInt16 number = value->getInt16();
    // 2 or -1 is refused instead of being taken as true. The name in the error is empty because
    // the conversion is not told which variable it serves.
    if (number != 0 && number != 1)
      throw OdError_InvalidSysvarValue(OdString(), OdInt32(0), OdInt32(1));
    value->setGroupCode(kBoolCode);
    value->setBool(number == 1);
  } else {
    const bool on = value->getBool();
    value->setGroupCode(kInt16Code);
    value->setInt16(on ? 1 : 0);
  }
}

void oddbConvertSysVarByte(OdDbDatabase*, OdResBuf* value, OdInt32 direction) {
  if (toInternal(direction)) {
    const OdInt16 number = value->getInt16();
    value->setGroupCode(kInt8Code);
    // The mask keeps the low byte: 200 is stored as -56, and 300 (0x12C) as 44 (0x2C).
    value->setInt8(static_cast<OdInt8>(number & 0xFF));
  } else {
    // The cast to unsigned comes before the widening, so a stored -56 goes out as 200.
    const auto byte = static_cast<OdUInt8>(value->getInt8());
    value->setGroupCode(kInt16Code);
    value->setInt16(static_cast<OdInt16>(byte));
  }
}

void oddbConvertSysVarCodePage(OdDbDatabase*, OdResBuf* value, OdInt32 direction) {
  if (toInternal(direction)) {
    OdString name = value->getString();
    name.convertToLower();
    OdInt16 number = 0;
    // The search runs from 45 down to 0, so the higher index wins if two share a name; number
    // stays 0 when no name matches.
    for (OdInt32 index = kLastCodePage; index >= 0; --index) {
      if (name == odrxCodePageExternalName(static_cast<OdCodePageIndex>(index))) {
        number = static_cast<OdInt16>(index);
        break;
      }
    }
    value->setGroupCode(kInt16Code);
    value->setInt16(number);
  } else {
    const OdInt16 number = value->getInt16();
    // The range is tested before the number is used as a code-page index: 45 passes, 46 and -1
    // throw.
    if (number < 0 || number > kLastCodePage)
      throw OdError(eInvalidInput);
    OdString name(odrxCodePageExternalName(static_cast<OdCodePageIndex>(number)));
    name.convertToUpper();
    value->setGroupCode(kStringCode);
    value->setString(name);
  }
}

void oddbConvertSysVarColor(OdDbDatabase*, OdResBuf* value, OdInt32 direction) {
  if (toInternal(direction)) {
    const OdString text = value->getString();
    value->setGroupCode(kColorCode);
    value->setColor(oddbParseColorText(text));
  } else {
    const OdCmColor* color = value->getColor();
    const OdString text = oddbColorText(*color);
    value->setGroupCode(kStringCode);
    value->setString(text);
  }
}

void oddbConvertSysVarDimSeparator(OdDbDatabase*, OdResBuf* value, OdInt32 direction) {
  if (toInternal(direction)) {
    const OdString text = value->getString();
    // One UTF-16 unit is one character of the separator.
    if (text.length() != 1 || text.charAt(0) == 0)
      throw OdError(eInvalidInput);
    value->setGroupCode(kInt16Code);
    // A unit above 0x7FFF becomes negative: 0xFF0C is stored as -244, and the cast to OdChar in
    // direction 0 gives 0xFF0C back. A comma is simply 44.
    value->setInt16(static_cast<OdInt16>(text.charAt(0)));
  } else {
    const auto code = static_cast<OdChar>(value->getInt16());
    OdString text;
    if (code != 0)
      text += code;
    value->setGroupCode(kStringCode);
    value->setString(text);
  }
}

void oddbConvertSysVarSymbolName(const OdDbObjectId& tableId, OdResBuf* value, OdInt32 direction,
                                 const OdChar* specialName) {
  if (toInternal(direction)) {
    OdDbObjectPtr holder;
    // The table is needed for the look-up by name alone, so direction 0 works from the id without
    // opening it.
    const OdDbSymbolTable* table = openAs<OdDbSymbolTable>(tableId, holder, false);
    const OdString name = value->getString();
    OdDbObjectId id;
    // The empty text that direction 0 gives for the null id reads back as the null id.
    const bool nullName = name.isEmpty() || (specialName && name == specialName);
    if (!nullName) {
      id = table->getAt(name);
      if (id.isNull() || id.isErased())
        throw OdError(eInvalidInput);
    }
    value->setGroupCode(kIdCode);
    value->setObjectId(id);
  } else {
    const OdDbObjectId id = value->getObjectId(tableId.database());
    OdString name;
    if (!id.isNull()) {
      // Erased records are opened too, so a variable that still refers to one goes out with that
      // record's name. If nothing opens, the cast of the null pointer gives null and the name
      // stays empty.
      const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
      if (const auto* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get()))
        name = record->getName();
    }
    value->setGroupCode(kStringCode);
    value->setString(name);
  }
}

void oddbConvertSysVarDictionaryName(const OdDbObjectId& dictionaryId, OdResBuf* value,
                                     OdInt32 direction, const OdChar* specialName) {
  OdDbObjectPtr holder;
  // Both directions need the dictionary, the outward one for nameOfEntry, so an id of another
  // class throws whatever the direction. An erased dictionary is accepted.
  const OdDbDictionary* dictionary = openAs<OdDbDictionary>(dictionaryId, holder, true);
  if (toInternal(direction)) {
    const OdString name = value->getString();
    OdDbObjectId id;
    if (!name.isEmpty() && (!specialName || name != specialName)) {
      id = dictionary->getEntryId(name);
      if (id.isNull())
        throw OdError(eInvalidInput);
    }
    value->setGroupCode(kIdCode);
    value->setObjectId(id);
  } else {
    const OdDbObjectId id = value->getObjectId(dictionaryId.database());
    // A null id gives the empty text without asking the dictionary, and that text reads back as
    // the null id.
    const OdString name = id.isNull() ? OdString() : dictionary->nameOfEntry(id);
    value->setGroupCode(kStringCode);
    value->setString(name);
  }
}

void oddbConvertSysVarBlockName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarSymbolName(database->getBlockTableId(), value, direction, u".");
  if (toInternal(direction))
    return;
  const OdString name = value->getString();
  // "_Dot" goes out as "Dot", while "__Dot" and a lone "_" stay as they are. The shared conversion
  // has already set the string group code, so the text alone is replaced.
  if (name.length() >= 2 && name.charAt(0) == u'_' && name.charAt(1) != u'_')
    value->setString(name.midPart(1));
}

void oddbConvertSysVarTextStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarSymbolName(database->getTextStyleTableId(), value, direction);
}

void oddbConvertSysVarLayerName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarSymbolName(database->getLayerTableId(), value, direction);
}

void oddbConvertSysVarLinetypeName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarSymbolName(database->getLinetypeTableId(), value, direction);
}

void oddbConvertSysVarDimStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarSymbolName(database->getDimStyleTableId(), value, direction);
}

void oddbConvertSysVarUcsName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarSymbolName(database->getUCSTableId(), value, direction, u".");
}

void oddbConvertSysVarMaterialName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  // Passing true makes a missing dictionary, so even a read of the name can add an object to the
  // database. The dictionary wrappers below do the same.
  oddbConvertSysVarDictionaryName(database->getMaterialDictionaryId(true), value, direction);
}

void oddbConvertSysVarVisualStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarDictionaryName(database->getVisualStyleDictionaryId(true), value, direction);
}

void oddbConvertSysVarTableStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarDictionaryName(database->getTableStyleDictionaryId(true), value, direction);
}

void oddbConvertSysVarMLeaderStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  oddbConvertSysVarDictionaryName(database->getMLeaderStyleDictionaryId(true), value, direction);
}

void oddbConvertSysVarDetailViewStyleName(OdDbDatabase* database, OdResBuf* value,
                                          OdInt32 direction) {
  oddbConvertSysVarDictionaryName(database->getDetailViewStyleDictionaryId(true), value, direction);
}

void oddbConvertSysVarSectionViewStyleName(OdDbDatabase* database, OdResBuf* value,
                                           OdInt32 direction) {
  oddbConvertSysVarDictionaryName(database->getSectionViewStyleDictionaryId(true), value,
                                  direction);
}

void oddbConvertSysVarMlineStyleName(OdDbDatabase* database, OdResBuf* value, OdInt32 direction) {
  if (toInternal(direction)) {
    OdDbObjectPtr holder;
    const OdDbDictionary* dictionary =
        openAs<OdDbDictionary>(database->getMLineStyleDictionaryId(true), holder, false);
    // The result is not tested: an unknown name stores the null id, where the shared dictionary
    // conversion would throw.
    const OdDbObjectId id = dictionary->getEntryId(value->getString());
    value->setGroupCode(kIdCode);
    value->setObjectId(id);
  } else {
    // The name comes from the style object and not from its dictionary key, so the object has to
    // open; an id that does not open throws instead of giving an empty text.
    const OdDbObjectPtr object = value->getObjectId(database).openObjectOrThrow(OdDb::kForRead);
    const auto* style = dynamic_cast<const OdDbMlineStyleBase*>(object.get());
    if (!style) {
      // The class for the error is looked up by name, because the cast tests a base type while the
      // error reports AcDbMlineStyle.
      const OdRxObjectPtr styleClass =
          odrxGetClassDictionary()->getByKey(OdString(u"AcDbMlineStyle"));
      throw OdError_NotThatKindOfClass(object->getRxClass(),
                                       static_cast<OdRxClass*>(styleClass.get()));
    }
    const OdString name = style->name();
    value->setGroupCode(kStringCode);
    value->setString(name);
  }
}

void oddbConvertSysVarNothing(OdDbDatabase*, OdResBuf*, OdInt32) {}
