// Visual styles through releases older than their own: erased or kept as proxies up to R14, the
// "ACAD" marker up to 2004, and for 2000 to 2010 the operation codes and the properties 28 to 57
// as named entries of the round-trip xrecord, applied again by the load.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "database/entities/objects/OdDbVisualStyleImpl.h"

#include <memory>

namespace {

const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
// Entry names: the formats, and the prefixes the load recognises.
constexpr const OdChar* kOperationFormat = u"RTVSPropertyOp%d";
constexpr const OdChar* kValueFormat = u"RTVSPost2010Prop%d";
constexpr const OdChar* kColorIndexFormat = u"RTVSPost2010Prop%dColorIndex";
constexpr const OdChar* kColorRgbFormat = u"RTVSPost2010Prop%dColorRGB";
constexpr const OdChar* kPostOperationFormat = u"RTVSPost2010PropOp%d";
constexpr const OdChar* kOperationPrefix = u"RTVSPropertyOp";
constexpr const OdChar* kPostOperationPrefix = u"RTVSPost2010PropOp";
constexpr const OdChar* kValuePrefix = u"RTVSPost2010Prop";
constexpr const OdChar* kColorIndexSuffix = u"ColorIndex";
constexpr const OdChar* kColorRgbSuffix = u"ColorRGB";
// The RGB entry of a colour that is no true colour.
constexpr OdUInt32 kNotTrueColor = 0xFF000000u;
constexpr OdInt32 kFirstNewProperty = 28;

bool saveRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return host && host->getSAVEROUNDTRIP();
}

OdString entryName(const OdChar* format, OdInt32 property) {
  OdString name;
  name.format(format, property);
  return name;
}

void addEntry(OdResBufChain& chain, const OdChar* format, OdInt32 property) {
  chain.addString(102, entryName(format, property));
}

// The entries of one property 28 to 57: its value (a colour as index and RGB), then its code.
void addNewProperty(OdResBufChain& chain, const OdGiVisualStyleImpl& style, OdInt32 property) {
  const OdGiVariantPtr value = style.property(property);
  switch (value->type()) {
  case OdGiVariant::kColor: {
    const OdUInt32 word = value->asColor().color();
    addEntry(chain, kColorIndexFormat, property);
    chain.addInt32(90, OdInt32(OdCmColor::colorIndexOfValue(word)));
    addEntry(chain, kColorRgbFormat, property);
    const bool trueColor = OdCmPackedColor::methodOf(word) == OdCmPackedColor::kByColor;
    chain.addInt32(90, OdInt32(trueColor ? (word & 0xFFFFFFu) : kNotTrueColor));
    break;
  }
  case OdGiVariant::kBoolean:
    addEntry(chain, kValueFormat, property);
    chain.add(OdResBuf::newRbInt8(280, value->asBoolean() ? 1 : 0));
    break;
  case OdGiVariant::kInt:
    addEntry(chain, kValueFormat, property);
    chain.addInt32(90, value->asInt());
    break;
  case OdGiVariant::kDouble:
    addEntry(chain, kValueFormat, property);
    chain.addDouble(140, value->asDouble());
    break;
  default:
    addEntry(chain, kValueFormat, property);
    chain.addString(1, value->asString());
    break;
  }
  addEntry(chain, kPostOperationFormat, property);
  chain.addInt16(70, OdInt16(style.propertyOperation(property)));
}

// --- the load's walk ---

// The walk reads the xrecord's packed items in place: a load of a drawing saved for 2000 to 2010
// meets one such record per visual style, of 150 to 250 items each.

enum class EntryKind { kOperation, kPostOperation, kValue };

// One item: its code and its value as the walk reads it (numbers as 32 bits, as a result buffer
// gives them).
struct RoundTripItem {
  int code = 0;
  OdInt32 integer = 0;
  double real = 0.0;
  OdString text;
};

// The item at the reader's position; false for an item of a kind the walk never takes.
bool readItem(OdDbXrecordIteratorImpl& reader, RoundTripItem& item) {
  item.code = reader.getGroupCode();
  switch (reader.kind()) {
  case OdDxfValueKind::Boolean:
    item.integer = *reader.currentValue() != 0 ? 1 : 0;
    return true;
  case OdDxfValueKind::Int8:
    item.integer = static_cast<OdInt8>(*reader.currentValue());
    return true;
  case OdDxfValueKind::Int16:
    item.integer = reader.getInt16();
    return true;
  case OdDxfValueKind::Int32:
    item.integer = reader.getInt32();
    return true;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    item.real = reader.getDouble();
    return true;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    item.text = reader.getString();
    return true;
  default:
    return false;
  }
}

// True when the text of the given length starts with the prefix and is longer.
template <class Char>
bool startsWith(const Char* text, int length, const OdChar* prefix, int& prefixLength) {
  int at = 0;
  for (; prefix[at] != 0; ++at) {
    if (at >= length || OdChar(text[at]) != prefix[at])
      return false;
  }
  prefixLength = at;
  return length > at;
}

// True when the text from `at` on is exactly the suffix.
template <class Char>
bool sameText(const Char* text, int length, int at, const OdChar* suffix) {
  for (; at < length && *suffix != 0 && OdChar(text[at]) == *suffix; ++at, ++suffix) {
  }
  return at == length && *suffix == 0;
}

// The entry's kind and its number, and the text after the number (kNone, kColorIndex, kColorRgb
// or kOther); false for a name the walk does not know. Names are ASCII: a narrow name is read
// as it is stored.
enum class EntrySuffix { kNone, kColorIndex, kColorRgb, kOther };

template <class Char>
bool classifyEntry(const Char* text, int length, EntryKind& kind, OdInt32& property,
                   EntrySuffix& suffix) {
  int at = 0;
  if (startsWith(text, length, kOperationPrefix, at)) {
    kind = EntryKind::kOperation;
  } else if (startsWith(text, length, kPostOperationPrefix, at)) {
    kind = EntryKind::kPostOperation;
  } else if (startsWith(text, length, kValuePrefix, at)) {
    kind = EntryKind::kValue;
  } else {
    return false;
  }
  if (text[at] < '0' || text[at] > '9')
    return false;
  // Numbers past the properties are only compared with 58: they saturate instead of growing.
  property = 0;
  for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at)
    property = property < 100000 ? property * 10 + (text[at] - '0') : property;
  if (at == length)
    suffix = EntrySuffix::kNone;
  else if (sameText(text, length, at, kColorIndexSuffix))
    suffix = EntrySuffix::kColorIndex;
  else if (sameText(text, length, at, kColorRgbSuffix))
    suffix = EntrySuffix::kColorRgb;
  else
    suffix = EntrySuffix::kOther;
  return true;
}

bool classifyEntry(const OdString& name, bool narrow, EntryKind& kind, OdInt32& property,
                   EntrySuffix& suffix) {
  if (narrow)
    return classifyEntry(name.ansiChars(), name.ansiLength(), kind, property, suffix);
  return classifyEntry(name.wideChars(), name.length(), kind, property, suffix);
}

// Applies a value entry; false ends the walk.
bool applyValue(OdGiVisualStyleImpl& style, OdInt32 property, EntrySuffix suffix,
                const RoundTripItem& value) {
  constexpr auto kSet = OdGiVisualStyle::kSet;
  switch (value.code) {
  case 1:
    style.setProperty(property, value.text, kSet);
    return true;
  case 140:
    style.setProperty(property, value.real, kSet);
    return true;
  case 280:
    style.setProperty(property, value.integer != 0, kSet);
    return true;
  case 90:
    break;
  default:
    return false;
  }
  const OdInt32 number = value.integer;
  if (OdGiVisualStyle::propertyType(property) == OdGiVariant::kInt) {
    style.setProperty(property, number, kSet);
    return true;
  }
  OdCmColor color;
  if (suffix == EntrySuffix::kColorIndex) {
    if (number < 0 || number > 257)
      return true; // no colour of that index: nothing changes
    color.setColorIndex(OdUInt16(number));
  } else if (suffix == EntrySuffix::kColorRgb) {
    const auto rgb = static_cast<OdUInt32>(number);
    if (rgb > 0xFFFFFFu)
      return true;
    color.setRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
  } else {
    return false;
  }
  // A property that is no colour takes nothing.
  style.setProperty(property, static_cast<const OdCmColorBase&>(color), kSet);
  return true;
}

// Walks the round-trip entries from the first item; true when every item was taken.
bool applyRoundTrip(OdGiVisualStyleImpl& style, OdDbXrecord* xrecord) {
  OdDbXrecordImpl* impl = OdDbXrecordImpl::getImpl(xrecord);
  const std::unique_ptr<OdDbXrecordIteratorImpl> reader(impl->newIteratorImpl());
  const bool narrow = impl->isLegacyLayout();
  const OdUInt32 end = impl->m_data.length();
  // Damaged items throw before anything is applied.
  for (; reader->m_nPos < end; reader->next())
    reader->currentValue();
  reader->start();
  RoundTripItem name;
  RoundTripItem value;
  while (reader->m_nPos < end) {
    if (!readItem(*reader, name) || name.code != 102)
      return false;
    EntryKind kind = EntryKind::kValue;
    OdInt32 property = 0;
    EntrySuffix suffix = EntrySuffix::kNone;
    if (!classifyEntry(name.text, narrow, kind, property, suffix))
      return false;
    reader->next();
    const bool hasValue = reader->m_nPos < end;
    // A value of a kind the walk never takes is only skipped.
    const bool readable = hasValue && readItem(*reader, value);
    const bool known = property < OdGiVisualStyle::kPropertyCount;
    if (kind == EntryKind::kValue) {
      if (!known || !readable || !applyValue(style, property, suffix, value))
        return false;
    } else if (known) {
      if (!readable || value.code != 70)
        return false;
      style.setPropertyOperation(property,
                                 static_cast<OdGiVisualStyle::Operation>(OdInt16(value.integer)));
    } else if (kind == EntryKind::kPostOperation) {
      return false;
    }
    // An operation entry past the properties is skipped with its value.
    if (hasValue)
      reader->next();
  }
  return true;
}

} // namespace

void OdDbVisualStyleImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                           OdDb::DwgVersion version) {
  // Once per object and save, as the base converts.
  const OdDbStub* stub = objectId().stub();
  const bool converted = stub && stub->hasFlag(OdDbStub::kWritten);
  OdDbObjectImpl::decomposeForSave(object, format, version);
  if (converted)
    return;
  const int release = int(version);
  if (release <= int(OdDb::kAC1018b))
    oddbAppendSavedByObjectVersion(object);
  const bool roundTrip = saveRoundTrip(database());
  if (release <= int(OdDb::kAC1014)) {
    if (!roundTrip)
      object->erase(true);
    else if (format != OdDb::kDwg)
      oddbReplaceByProxyForSave(object, format, version);
    return;
  }
  if (release > int(OdDb::kAC1024) || !roundTrip)
    return;
  OdResBufChain chain;
  // The file forms before 2010 hold no operation codes.
  if (release <= int(OdDb::kAC1021)) {
    for (OdInt32 property = 0; property < OdGiVisualStyle::kPropertyCount; ++property) {
      addEntry(chain, kOperationFormat, property);
      chain.addInt16(70, OdInt16(m_style.propertyOperation(property)));
    }
  }
  for (OdInt32 property = kFirstNewProperty; property < OdGiVisualStyle::kPropertyCount; ++property)
    addNewProperty(chain, m_style, property);
  object->openOrCreateExtensionXrecord(OdString(kRoundTrip))
      ->setFromResBufChain(chain.first().get());
}

void OdDbVisualStyleImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  oddbRemoveSavedByObjectVersion(object);
  OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  OdDbXrecordPtr xrecord =
      dictionary.isNull()
          ? OdDbXrecordPtr()
          : OdDbXrecord::cast(dictionary->openEntryByName(OdString(kRoundTrip), OdDb::kForWrite));
  if (!xrecord.isNull() && applyRoundTrip(m_style, xrecord.get())) {
    xrecord->erase();
    xrecord.release();
    dictionary->removeEntryByName(OdString(kRoundTrip));
    dictionary.release();
    object->eraseEmptyExtensionDictionary();
  }
  // "2dWireframe" always shows the first of the two settings and not the second, whatever the
  // file or its round-trip record held; the codes stay.
  if (m_style.type() == OdGiVisualStyle::k2DWireframe) {
    m_style.setProperty(28, true, m_style.propertyOperation(28));
    m_style.setProperty(30, false, m_style.propertyOperation(30));
  }
}
