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

#include <cstring>
#include <memory>
#include <vector>

namespace {

const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
// Entry names: the formats, and the prefixes the load recognises.
constexpr const OdChar* kOperationFormat = u"RTVSPropertyOp%d";
constexpr const OdChar* kValueFormat = u"RTVSPost2010Prop%d";
constexpr const OdChar* kColorIndexFormat = u"RTVSPost2010Prop%dColorIndex";
constexpr const OdChar* kColorRgbFormat = u"RTVSPost2010Prop%dColorRGB";
constexpr const OdChar* kPostOperationFormat = u"RTVSPost2010PropOp%d";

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

// Where one packed item lies: its code, its code's kind and where its value starts.
struct PackedItem {
  int code = 0;
  OdDxfValueKind kind = OdDxfValueKind::NoValue;
  OdUInt32 value = 0;
};

// Measures the item at `at` of the `end` bytes as the xrecord iterators of the layout measure
// it, and returns where the next one starts: OdError 67 for a code of no kind,
// OdError_InvalidIndex for an item that runs past the bytes.
OdUInt32 measureItem(const OdUInt8* data, OdUInt32 end, OdUInt32 at, bool wide, PackedItem& item) {
  if (end - at < 2)
    throw OdError_InvalidIndex();
  OdInt16 code = 0;
  std::memcpy(&code, data + at, 2);
  item.code = code;
  item.kind = oddbDxfCodeValueType(code);
  item.value = at + 2;
  OdUInt32 size = 0;
  switch (item.kind) {
  case OdDxfValueKind::NoValue:
    throw OdError(eInvalidGroupCode);
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText: {
    if (end - item.value < 2)
      throw OdError_InvalidIndex();
    const OdUInt32 length = OdUInt32(data[item.value]) | (OdUInt32(data[item.value + 1]) << 8);
    size = wide ? 2 * length + 2 : length + 3;
    break;
  }
  case OdDxfValueKind::Binary:
    if (end - item.value < 1)
      throw OdError_InvalidIndex();
    size = OdUInt32(data[item.value]) + 1;
    break;
  default:
    size = oddbFixedValueSize(item.kind);
    break;
  }
  if (OdUInt64(item.value) + size > end)
    throw OdError_InvalidIndex();
  return item.value + size;
}

// The item's value; false for an item of a kind the walk never takes. Reals and texts are read
// by the reader, placed on the item.
bool readItem(const OdUInt8* data, const PackedItem& item, OdDbXrecordIteratorImpl& reader,
              RoundTripItem& value) {
  value.code = item.code;
  const OdUInt8* p = data + item.value;
  const auto placeReader = [&] {
    reader.m_nPos = item.value - reader.headerSize();
    reader.m_nDataSize = 0;
    reader.m_nKind = 0;
  };
  switch (item.kind) {
  case OdDxfValueKind::Boolean:
    value.integer = *p != 0 ? 1 : 0;
    return true;
  case OdDxfValueKind::Int8:
    value.integer = static_cast<OdInt8>(*p);
    return true;
  case OdDxfValueKind::Int16: {
    OdInt16 number = 0;
    std::memcpy(&number, p, 2);
    value.integer = number;
    return true;
  }
  case OdDxfValueKind::Int32:
    std::memcpy(&value.integer, p, 4);
    return true;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    placeReader();
    value.real = reader.getDouble();
    return true;
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    // A name is classified from its packed units (EntryName).
    if (item.code != 102) {
      placeReader();
      value.text = reader.getString();
    }
    return true;
  default:
    return false;
  }
}

// An ASCII text in both packed forms of an entry's name: narrow bytes and UTF-16LE units.
template <std::size_t kSize>
struct PackedText {
  consteval PackedText(const char (&text)[kSize]) {
    for (std::size_t i = 0; i + 1 < kSize; ++i) {
      narrow[i] = text[i];
      wide[2 * i] = text[i];
      wide[2 * i + 1] = 0;
    }
  }
  static constexpr int length() { return int(kSize - 1); }
  char narrow[kSize - 1] = {};
  char wide[2 * (kSize - 1)] = {};
};

// Entry names: the prefixes and suffixes the load recognises.
constexpr PackedText kOperationPrefix("RTVSPropertyOp");
constexpr PackedText kValuePrefix("RTVSPost2010Prop");
// After the value prefix: the post-2010 operations.
constexpr PackedText kOperationMark("Op");
constexpr PackedText kColorIndexSuffix("ColorIndex");
constexpr PackedText kColorRgbSuffix("ColorRGB");

// The name of an entry in its packed form: a 16-bit count and the narrow bytes after the code
// page (before 2007), or the UTF-16 units (2007 on); it ends at its first NUL. Entry names are
// ASCII, and no byte of a narrow code page outside ASCII stands for an ASCII character, so the
// units are compared with ASCII texts as they are.
template <bool kWide>
class EntryName {
public:
  explicit EntryName(const OdUInt8* value)
      : m_units(value + (kWide ? 2 : 3)), m_count(value[0] | (value[1] << 8)) {}
  // The unit at `at`, below the count.
  unsigned operator[](int at) const {
    if constexpr (kWide)
      return unsigned(m_units[2 * at] | (m_units[2 * at + 1] << 8));
    else
      return m_units[at];
  }
  // True when the name ends at `at`, a position no NUL comes before: at the count or a NUL.
  bool endsAt(int at) const { return at >= m_count || (*this)[at] == 0; }
  // True when the units from `at` on start with the text.
  template <std::size_t kSize>
  bool startsWithAt(int at, const PackedText<kSize>& text) const {
    if (m_count - at < text.length())
      return false;
    if constexpr (kWide)
      return std::memcmp(m_units + 2 * at, text.wide, sizeof text.wide) == 0;
    else
      return std::memcmp(m_units + at, text.narrow, sizeof text.narrow) == 0;
  }

private:
  const OdUInt8* m_units;
  int m_count;
};

// What follows the number of an entry's name.
enum class EntrySuffix { kNone, kColorIndex, kColorRgb, kOther };

// The entry's kind, its number and what follows the number; false for a name the walk does not
// know. A name is taken by the first of "RTVSPropertyOp", "RTVSPost2010PropOp" and
// "RTVSPost2010Prop" that it starts with and is longer than.
template <bool kWide>
bool classifyEntry(const EntryName<kWide>& name, EntryKind& kind, OdInt32& property,
                   EntrySuffix& suffix) {
  int at = 0;
  if (name.startsWithAt(0, kOperationPrefix) && !name.endsAt(kOperationPrefix.length())) {
    kind = EntryKind::kOperation;
    at = kOperationPrefix.length();
  } else if (name.startsWithAt(0, kValuePrefix) && !name.endsAt(kValuePrefix.length())) {
    constexpr int kOperationAt = kValuePrefix.length() + kOperationMark.length();
    const bool operation =
        name.startsWithAt(kValuePrefix.length(), kOperationMark) && !name.endsAt(kOperationAt);
    kind = operation ? EntryKind::kPostOperation : EntryKind::kValue;
    at = operation ? kOperationAt : kValuePrefix.length();
  } else {
    return false;
  }
  const auto isDigit = [&name](int i) { return name[i] >= u'0' && name[i] <= u'9'; };
  if (!isDigit(at))
    return false;
  // Numbers past the properties are only compared with 58: they saturate instead of growing.
  property = 0;
  for (; !name.endsAt(at) && isDigit(at); ++at)
    property = property < 100000 ? property * 10 + OdInt32(name[at] - u'0') : property;
  const auto isSuffix = [&](const auto& text) {
    return name.startsWithAt(at, text) && name.endsAt(at + text.length());
  };
  if (name.endsAt(at))
    suffix = EntrySuffix::kNone;
  else if (isSuffix(kColorIndexSuffix))
    suffix = EntrySuffix::kColorIndex;
  else if (isSuffix(kColorRgbSuffix))
    suffix = EntrySuffix::kColorRgb;
  else
    suffix = EntrySuffix::kOther;
  return true;
}

bool classifyEntry(const OdUInt8* value, bool wide, EntryKind& kind, OdInt32& property,
                   EntrySuffix& suffix) {
  return wide ? classifyEntry(EntryName<true>(value), kind, property, suffix)
              : classifyEntry(EntryName<false>(value), kind, property, suffix);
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

// Walks the round-trip entries from the first item; true when every item was taken. The packed
// items are measured and read in place, once each.
bool applyRoundTrip(OdGiVisualStyleImpl& style, OdDbXrecord* xrecord) {
  OdDbXrecordImpl* impl = OdDbXrecordImpl::getImpl(xrecord);
  const std::unique_ptr<OdDbXrecordIteratorImpl> reader(impl->newIteratorImpl());
  const bool wide = !impl->isLegacyLayout();
  const OdBinaryData& bytes = impl->m_data;
  const OdUInt8* data = bytes.asArrayPtr();
  const OdUInt32 end = bytes.length();
  // Damaged items throw before anything is applied.
  std::vector<PackedItem> items;
  items.reserve(end / 8);
  for (OdUInt32 at = 0; at < end;)
    at = measureItem(data, end, at, wide, items.emplace_back());
  RoundTripItem name;
  RoundTripItem value;
  for (std::size_t i = 0; i < items.size();) {
    const PackedItem& item = items[i++];
    if (!readItem(data, item, *reader, name) || name.code != 102)
      return false;
    EntryKind kind = EntryKind::kValue;
    OdInt32 property = 0;
    EntrySuffix suffix = EntrySuffix::kNone;
    if (!classifyEntry(data + item.value, wide, kind, property, suffix))
      return false;
    const bool hasValue = i < items.size();
    // A value of a kind the walk never takes is only skipped.
    const bool readable = hasValue && readItem(data, items[i], *reader, value);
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
      ++i;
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
