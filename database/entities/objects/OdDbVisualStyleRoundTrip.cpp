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
    // A name is classified from its packed units (EntryName).
    if (item.code != 102)
      item.text = reader.getString();
    return true;
  default:
    return false;
  }
}

// The name of an entry in its packed form: a 16-bit count and the narrow bytes after the code
// page (before 2007), or the UTF-16 units (2007 on); it ends at its first NUL. Entry names are
// ASCII, and no byte of a narrow code page outside ASCII stands for an ASCII character.
class EntryName {
public:
  EntryName(const OdUInt8* value, bool wide) : m_units(value + (wide ? 2 : 3)), m_wide(wide) {
    const int count = value[0] | (value[1] << 8);
    while (m_length < count && (*this)[m_length] != 0)
      ++m_length;
  }
  OdChar operator[](int at) const {
    return m_wide ? OdChar(m_units[2 * at] | (m_units[2 * at + 1] << 8)) : OdChar(m_units[at]);
  }
  int length() const { return m_length; }

private:
  const OdUInt8* m_units;
  bool m_wide;
  int m_length = 0;
};

// True when the name starts with the prefix and is longer.
bool startsWith(const EntryName& name, const OdChar* prefix, int& prefixLength) {
  int at = 0;
  for (; prefix[at] != 0; ++at) {
    if (at >= name.length() || name[at] != prefix[at])
      return false;
  }
  prefixLength = at;
  return name.length() > at;
}

// True when the name from `at` on is exactly the suffix.
bool sameText(const EntryName& name, int at, const OdChar* suffix) {
  for (; at < name.length() && *suffix != 0 && name[at] == *suffix; ++at, ++suffix) {
  }
  return at == name.length() && *suffix == 0;
}

// What follows the number of an entry's name.
enum class EntrySuffix { kNone, kColorIndex, kColorRgb, kOther };

// The entry's kind, its number and what follows the number; false for a name the walk does not
// know.
bool classifyEntry(const EntryName& name, EntryKind& kind, OdInt32& property, EntrySuffix& suffix) {
  int at = 0;
  if (startsWith(name, kOperationPrefix, at)) {
    kind = EntryKind::kOperation;
  } else if (startsWith(name, kPostOperationPrefix, at)) {
    kind = EntryKind::kPostOperation;
  } else if (startsWith(name, kValuePrefix, at)) {
    kind = EntryKind::kValue;
  } else {
    return false;
  }
  if (name[at] < u'0' || name[at] > u'9')
    return false;
  // Numbers past the properties are only compared with 58: they saturate instead of growing.
  property = 0;
  for (; at < name.length() && name[at] >= u'0' && name[at] <= u'9'; ++at)
    property = property < 100000 ? property * 10 + (name[at] - u'0') : property;
  if (at == name.length())
    suffix = EntrySuffix::kNone;
  else if (sameText(name, at, kColorIndexSuffix))
    suffix = EntrySuffix::kColorIndex;
  else if (sameText(name, at, kColorRgbSuffix))
    suffix = EntrySuffix::kColorRgb;
  else
    suffix = EntrySuffix::kOther;
  return true;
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
  const bool wide = !impl->isLegacyLayout();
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
    if (!classifyEntry(EntryName(reader->currentValue(), wide), kind, property, suffix))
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
