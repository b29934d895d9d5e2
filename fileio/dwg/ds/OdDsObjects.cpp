/*
 * Holds the schemas and records of the data storage and converts them to and from DXF groups and
 * the binary form. A schema delegates to its properties and attributes, a record to its two items,
 * and the item's type code decides how a value is stored. After a DXF read, applyToDatabase moves
 * the object's content into the database's data storage. For a save, odDsPrepareForSave goes the
 * other way and rebuilds the schemas and search data from the table of solid data.
 */
#include "fileio/dwg/ds/OdDsObjects.h"

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <utility>

namespace {

// The largest count a signed 16-bit field can hold.
constexpr OdInt32 kMaxCount = 0x7FFF;
constexpr int kLengthGroup = 94;
constexpr int kChunkGroup = 310;
constexpr int kHandleGroup = 320;
constexpr int kInt64HandleGroup = 161;
const OdChar kAsmDataName[] = u"ASM_Data";
const OdChar kIdName[] = u"AcDbDs::ID";

// Binary sizes of the type codes 0 to 15 (type 14 takes the property's size field).
constexpr OdUInt32 kTypeSizes[16] = {0, 0, 2, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 0, 0, 0};
// DXF groups of the type codes 0 to 15 (0: no value).
constexpr int kTypeGroups[16] = {0, 291, 70, 281, 70, 92, 160, 282, 71, 93, 320, 41, 40, 0, 94, 94};

// A signed 16-bit count of the binary form: OdError 83 when negative.
OdInt32 readCount(OdDbDwgFiler* filer) {
  const OdInt16 count = filer->readInt16();
  if (count < 0)
    throw OdError(eObjectImproperlyRead);
  return count;
}

// Without the limit, 32768 would be stored as -32768, which readCount refuses.
void writeCount(OdDbDwgFiler* filer, OdUInt32 count) {
  if (count > OdUInt32(kMaxCount))
    throw OdError(eInvalidInput);
  filer->writeInt16(OdInt16(count));
}

// OdError 5 unless `count` values of `size` bytes fit in what is left of the stream.
void requireBytes(OdDbDwgFiler* filer, OdUInt64 count, OdUInt64 size) {
  // Dividing avoids the overflow a product could have. With 100 bytes left and a size of 8, up to
  // 12 values pass and 13 fail. A size of 0 passes with any count, since such values take no
  // bytes.
  const OdUInt64 left = filer->bitsLeft() / 8;
  if (size != 0 && count > left / size)
    throw OdError(eInvalidInput);
}

// At most the bytes a DXF stream can still hold (two text characters a byte in ASCII files).
OdUInt32 reservable(OdDbDxfFiler* filer, OdInt32 length) {
  // The result is only a capacity to reserve, so 0 is a valid answer when the length is not
  // positive or no stream is known; the array then grows as chunks arrive.
  OdDbFilerController* controller = filer->controller();
  OdStreamBuf* stream = controller ? controller->stream() : nullptr;
  if (length <= 0 || !stream)
    return 0;
  const OdUInt64 total = stream->length();
  const OdUInt64 position = filer->tell();
  // A position at or past the end gives 0 instead of wrapping to a huge unsigned number.
  const OdUInt64 left = position < total ? total - position : 0;
  return OdUInt32(std::min<OdUInt64>(OdUInt64(length), left));
}

OdString narrowToWide(const OdAnsiString& text) {
  return OdString(text.chars(), CP_CNT);
}

OdRxObjectPtr newSchema() {
  return OdRxObjectImpl<OdDs::Schema>::createObject();
}

OdRxObjectPtr newRecord() {
  return OdRxObjectImpl<OdDs::Record>::createObject();
}

// Lowest byte first: the value 2 in 8 bytes is 02 followed by seven zeros. The size must not
// exceed 8, because a shift by 64 bits or more is undefined.
OdBinaryData valueBytes(OdUInt64 value, OdUInt32 size) {
  OdBinaryData bytes;
  bytes.resize(size);
  for (OdUInt32 i = 0; i < size; ++i)
    bytes[i] = OdUInt8(value >> (8 * i));
  return bytes;
}

OdDs::SchemaProperty property(const OdChar* name, OdInt32 type, OdInt32 flags, OdInt32 nameIndex) {
  OdDs::SchemaProperty made;
  made.m_name = name;
  made.m_type = type;
  made.m_flags = flags;
  made.m_nameIndex = nameIndex;
  return made;
}

// A property is named by its index, or by its name when the index is -1; writeDxf picks the group
// to write from that.
OdDs::SchemaAttribute attribute(OdInt32 propertyIndex, const OdChar* propertyName,
                                OdInt32 attributeSchema, const OdChar* itemName, OdUInt8 type,
                                OdResBuf* value) {
  OdDs::SchemaAttribute made;
  made.m_propertyIndex = propertyIndex;
  made.m_propertyName = propertyName;
  made.m_attributeSchema = attributeSchema;
  made.m_item = OdDs::DataItem(OdString(itemName), type, value);
  return made;
}

// Makes a schema with a single property and no attributes, the form of the four helper schemas
// built for a save.
OdDs::SchemaPtr schema(OdInt32 index, const char* name, const OdDs::SchemaProperty& only) {
  OdDs::SchemaPtr made = OdDs::Schema::createObject();
  made->m_index = index;
  made->m_name = OdAnsiString(name);
  made->m_properties.append(only);
  return made;
}

} // namespace

// The base class is registered without a creator, so only schemas and records can be made through
// their class.
OD_RX_DEFINE_CLASS(OdDs::Object, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDs::Schema, OdDs::Object, newSchema)
OD_RX_DEFINE_CLASS(OdDs::Record, OdDs::Object, newRecord)

OdUInt32 OdDs::itemTypeSize(OdUInt32 type) {
  // A result of 0 means no fixed size. Codes of 16 and above get it too, and so do negative codes,
  // which become large when converted to unsigned.
  return type < 16 ? kTypeSizes[type] : 0;
}

int OdDs::itemTypeDxfGroup(OdUInt32 type) {
  // The same bound applies here, and 0 tells DataItem::writeDxf to write no value.
  return type < 16 ? kTypeGroups[type] : 0;
}

// ---------------------------------------------------------------------------------------------
// Items

void OdDs::Item::readDxf(OdDbDxfFiler* filer) {
  // Items are taken by position: the name comes first and the type second, without a look at the
  // group codes.
  filer->nextItem();
  filer->readString(m_name);
  filer->nextItem();
  m_type = OdUInt8(filer->readInt8());
}

void OdDs::Item::writeDxf(OdDbDxfFiler* filer) const {
  filer->writeString(2, m_name);
  filer->writeInt8(280, OdInt8(m_type));
}

void OdDs::DataItem::readDxf(OdDbDxfFiler* filer) {
  Item::readDxf(filer);
  // Dropped first, so that a type without a value leaves null and not the value of an earlier
  // read.
  m_value.release();
  // The group found in the file is kept in the value, even where the table gives another one for
  // the type.
  const int group = filer->nextItem();
  switch (m_type) {
  case kBool:
    m_value = OdResBuf::newRbBool(group, filer->readBool());
    break;
  case kInt16Bytes:
  case kInt16:
  case kInt16Alt:
    m_value = OdResBuf::newRbInt16(group, filer->readInt16());
    break;
  case kInt8:
  case kInt8Alt:
    m_value = OdResBuf::newRbInt8(group, filer->readInt8());
    break;
  case kInt32:
  case kInt32Alt:
    m_value = OdResBuf::newRbInt32(group, filer->readInt32());
    break;
  case kInt64:
    m_value = OdResBuf::newRbInt64(group, filer->readInt64());
    break;
  // Both real types pass through a double in DXF.
  case kReal32:
  case kReal:
    m_value = OdResBuf::newRbDouble(group, filer->readDouble());
    break;
  case kHandle:
    // A handle may be given as a 64-bit integer in group 161; any other group is read as a handle.
    if (group == kInt64HandleGroup) {
      m_value = OdResBuf::newRbInt64(group, filer->readInt64());
    } else {
      m_value = OdResBuf::newRb(group);
      m_value->setHandle(filer->readHandle());
    }
    break;
  case kFixedBytes:
  case kBytes: {
    // The length only sizes the array, never beyond what the file can still hold.
    OdBinaryData bytes;
    const OdInt32 length = filer->readInt32();
    // A false length costs at most the size of the rest of the stream, and the real length comes
    // from the chunks read below.
    bytes.setCapacity(reservable(filer, length));
    // No bytes: no chunk need follow (the binary filer writes none for an empty chunk). Bytes
    // without a chunk leave the length's group, which holds no bytes (OdError 68 below).
    int last = length == 0 ? kChunkGroup : group;
    // The data may be split over several 310 groups, which are joined until another group or the
    // end of the data.
    while (!filer->atSubclassDataEnd()) {
      if (filer->nextItem() != kChunkGroup) {
        // The group belongs to whatever follows this item, so it is put back for the next reader.
        filer->pushBackItem();
        break;
      }
      last = kChunkGroup;
      OdBinaryData chunk;
      filer->readBinaryChunk(chunk);
      bytes.append(chunk);
    }
    const OdResBufPtr value = OdResBuf::newRb(last);
    value->setBinaryChunk(bytes);
    m_value = value;
    break;
  }
  default:
    // No value: the group is passed over.
    break;
  }
}

void OdDs::DataItem::writeDxf(OdDbDxfFiler* filer) const {
  Item::writeDxf(filer);
  const int group = itemTypeDxfGroup(m_type);
  // Types 0 and 13 have no group and end after the name and type.
  if (group == 0)
    return;
  // A type that has a group must have a value. The name and type are already written when this
  // throws.
  if (m_value.isNull())
    throw OdError(eNullObjectPointer);
  const OdResBuf& value = *m_value;
  switch (m_type) {
  case kBool:
    filer->writeBool(group, value.getBool());
    break;
  case kInt16Bytes:
  case kInt16:
  case kInt16Alt:
    filer->writeInt16(group, value.getInt16());
    break;
  case kInt8:
  case kInt8Alt:
    filer->writeInt8(group, value.getInt8());
    break;
  case kInt32:
  case kInt32Alt:
    filer->writeInt32(group, value.getInt32());
    break;
  case kInt64:
    filer->writeInt64(group, value.getInt64());
    break;
  case kHandle:
    filer->writeHandle(group, value.getHandle());
    break;
  case kReal32:
  case kReal:
    filer->writeDouble(group, value.getDouble());
    break;
  case kFixedBytes:
  case kBytes: {
    const OdBinaryData& bytes = value.getBinaryChunk();
    // The length comes before the bytes because readDxf takes it from the first group after the
    // type.
    filer->writeInt32(group, OdInt32(bytes.length()));
    filer->writeBinaryChunk(kChunkGroup, bytes.asArrayPtr(), bytes.length());
    break;
  }
  default:
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Properties and attributes

void OdDs::SchemaProperty::readBinary(OdDbDwgFiler* filer) {
  m_flags = filer->readInt32();
  m_nameIndex = filer->readInt32();
  // Bit 4 says that no type is stored, and the property then counts as type 0, without value
  // bytes.
  m_type = (m_flags & 4) != 0 ? 0 : filer->readInt32();
  m_size = 0;
  // Only this type has its size in the file. It is checked here because it is converted to
  // unsigned further down.
  if (m_type == kFixedBytes) {
    m_size = filer->readInt32();
    if (m_size < 0)
      throw OdError(eInvalidInput);
  }
  // The flags are compared as a whole, here and in writeBinary, so each extra number goes with
  // exactly one flag value.
  if (m_flags == 1)
    m_extraA = filer->readInt32();
  if (m_flags == 8)
    m_extraB = filer->readInt32();
  const OdInt32 count = readCount(filer);
  const OdUInt32 size = m_type == kFixedBytes ? OdUInt32(m_size) : itemTypeSize(OdUInt32(m_type));
  // Checked before anything is reserved: three values of 8 bytes need 24 bytes left in the stream.
  requireBytes(filer, OdUInt64(count), size);
  m_values.clear();
  m_values.setCapacity(OdUInt32(count));
  for (OdInt32 i = 0; i < count; ++i) {
    OdBinaryData value;
    value.resize(size);
    if (size != 0)
      filer->readBytes(value.asArrayPtr(), size);
    // A value of size 0 is still appended, so the number of values matches the count in the file.
    m_values.append(value);
  }
}

// The order and the conditions mirror readBinary; a field added to one has to be added to the
// other at the same place.
void OdDs::SchemaProperty::writeBinary(OdDbDwgFiler* filer) const {
  filer->writeInt32(m_flags);
  filer->writeInt32(m_nameIndex);
  if ((m_flags & 4) == 0)
    filer->writeInt32(m_type);
  if (m_type == kFixedBytes)
    filer->writeInt32(m_size);
  if (m_flags == 1)
    filer->writeInt32(m_extraA);
  if (m_flags == 8)
    filer->writeInt32(m_extraB);
  writeCount(filer, m_values.length());
  for (const OdBinaryData& value : m_values) {
    if (!value.isEmpty())
      filer->writeBytes(value.asArrayPtr(), value.length());
  }
}

// DXF carries just the name, type and flags. The name index, the extra numbers and the default
// values exist only in the binary form.
void OdDs::SchemaProperty::readDxf(OdDbDxfFiler* filer) {
  filer->nextItem();
  filer->readString(m_name);
  filer->nextItem();
  m_type = filer->readInt8();
  filer->nextItem();
  m_flags = filer->readInt32();
}

void OdDs::SchemaProperty::writeDxf(OdDbDxfFiler* filer) const {
  filer->writeString(2, m_name);
  filer->writeInt8(280, OdInt8(m_type));
  filer->writeInt32(91, m_flags);
}

void OdDs::SchemaAttribute::readDxf(OdDbDxfFiler* filer) {
  // The first group decides how the property is named: 95 gives its index, 1 its name. The 101
  // group that opens an attribute has already been taken by Schema::readDxf.
  int code = filer->nextItem();
  if (code == 95)
    m_propertyIndex = filer->readInt32();
  else if (code == 1)
    filer->readString(m_propertyName);
  code = filer->nextItem();
  if (code == 90)
    m_attributeSchema = filer->readInt32();
  m_item.readDxf(filer);
}

void OdDs::SchemaAttribute::writeDxf(OdDbDxfFiler* filer) const {
  filer->writeString(101, OdString(u"ACDSRECORD"));
  // An index of -1 marks an attribute that names its property, and readDxf accepts either form.
  if (m_propertyIndex != -1)
    filer->writeInt32(95, m_propertyIndex);
  else
    filer->writeString(1, m_propertyName);
  filer->writeInt32(90, m_attributeSchema);
  m_item.writeDxf(filer);
}

// ---------------------------------------------------------------------------------------------
// Schemas

OdRxObjectPtr OdDs::Schema::pseudoConstructor() {
  return newSchema();
}

void OdDs::Schema::readDxf(OdDbDxfFiler* filer) {
  filer->nextItem();
  m_index = filer->readInt32();
  filer->nextItem();
  OdString name;
  filer->readString(name);
  m_name = OdAnsiString(name, CP_CNT);
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (code == 2) {
      // The property reads its own name, so the group has to be put back first.
      filer->pushBackItem();
      m_properties.append(SchemaProperty());
      m_properties.last().readDxf(filer);
    } else if (code == 101) {
      // The text of group 101 only marks the start of an attribute. It is consumed here, and the
      // attribute's reader begins with the next group.
      OdString dropped;
      filer->readString(dropped);
      m_attributes.append(SchemaAttribute());
      m_attributes.last().readDxf(filer);
    }
  }
}

void OdDs::Schema::writeDxf(OdDbDxfFiler* filer) const {
  filer->writeInt32(90, m_index);
  filer->writeString(1, narrowToWide(m_name));
  for (const SchemaProperty& entry : m_properties)
    entry.writeDxf(filer);
  for (const SchemaAttribute& entry : m_attributes)
    entry.writeDxf(filer);
}

// Without a database nothing happens; otherwise the storage receives a smart pointer to this same
// object, not a copy.
void OdDs::Schema::applyToDatabase() {
  if (OdDbDatabase* db = database())
    OdDbDatabaseImpl::getImpl(db)->dataStorage().m_schemas.append(OdRxObjectPtr(this));
}

void OdDs::Schema::readBinary(OdDbDwgFiler* filer) {
  const OdInt32 indices = readCount(filer);
  // Each index takes 8 bytes, so the count is tested before the capacity is set.
  requireBytes(filer, OdUInt64(indices), 8);
  m_propertyIndexList.clear();
  m_propertyIndexList.setCapacity(OdUInt32(indices));
  for (OdInt32 i = 0; i < indices; ++i)
    m_propertyIndexList.append(filer->readUInt64());
  const OdInt32 properties = readCount(filer);
  // Every property takes at least its flags, name index and value count.
  requireBytes(filer, OdUInt64(properties), 10);
  m_properties.clear();
  m_properties.setCapacity(OdUInt32(properties));
  for (OdInt32 i = 0; i < properties; ++i) {
    m_properties.append(SchemaProperty());
    m_properties.last().readBinary(filer);
  }
}

void OdDs::Schema::writeBinary(OdDbDwgFiler* filer) const {
  // Both lists are preceded by their 16-bit counts, in the order readBinary expects. The
  // attributes are not part of the binary form.
  writeCount(filer, m_propertyIndexList.length());
  for (OdUInt64 index : m_propertyIndexList)
    filer->writeUInt64(index);
  writeCount(filer, m_properties.length());
  for (const SchemaProperty& entry : m_properties)
    entry.writeBinary(filer);
}

// ---------------------------------------------------------------------------------------------
// Records

OdRxObjectPtr OdDs::Record::pseudoConstructor() {
  return newRecord();
}

void OdDs::Record::readDxf(OdDbDxfFiler* filer) {
  filer->nextItem();
  m_schemaIndex = filer->readInt32();
  m_items.clear();
  // A record has exactly two items, and applyToDatabase relies on their places: the handle first
  // and the data second.
  m_items.resize(2);
  m_items[0].readDxf(filer);
  m_items[1].readDxf(filer);
}

void OdDs::Record::writeDxf(OdDbDxfFiler* filer) const {
  filer->writeInt32(90, m_schemaIndex);
  for (const DataItem& item : m_items)
    item.writeDxf(filer);
}

void OdDs::Record::applyToDatabase() {
  OdDbDatabase* db = database();
  // The name of the second item decides, not the schema index, so records holding other data are
  // passed over without an error.
  if (!db || m_items.length() != 2 || m_items[1].m_name != kAsmDataName)
    return;
  // Items without a value (types read without one) carry nothing to store.
  if (m_items[0].m_value.isNull() || m_items[1].m_value.isNull())
    return;
  const OdDbHandle handle = m_items[0].m_value->getHandle();
  OdDbDatabaseImpl::getImpl(db)->asmDataInsert(handle, m_items[1].m_value->getBinaryChunk());
}

// Builds the two-item layout that applyToDatabase recognises, with the handle first and the bytes
// second under the same names.
OdDs::RecordPtr OdDs::newAsmDataRecord(OdUInt64 handle, const OdBinaryData& bytes) {
  const RecordPtr record = Record::createObject();
  record->m_schemaIndex = 0;
  const OdResBufPtr id = OdResBuf::newRb(kHandleGroup);
  id->setHandle(OdDbHandle(handle));
  const OdResBufPtr data = OdResBuf::newRb(kChunkGroup);
  data->setBinaryChunk(bytes);
  record->m_items.append(DataItem(OdString(kIdName), kHandle, id.get()));
  record->m_items.append(DataItem(OdString(kAsmDataName), kBytes, data.get()));
  return record;
}

// ---------------------------------------------------------------------------------------------
// Preparation for a save

void odDsPrepareForSave(OdDbDatabase* database) {
  using namespace OdDs;
  OdDbDataStorage& storage = OdDbDatabaseImpl::getImpl(database)->dataStorage();
  // The three lists are emptied and rebuilt while the solid data stays, so a repeated call gives
  // the same result and does not add duplicates.
  storage.m_schemas.clear();
  storage.m_schemas.setCapacity(5);
  storage.m_schemaDataPairs.clear();
  storage.m_searchData.clear();

  SchemaPtr solid = Schema::createObject();
  solid->m_index = 0;
  solid->m_name = OdAnsiString("AcDb3DSolid_ASM_Data");
  // The last argument is a name index. It runs from 0 to 5 over the properties of all five
  // schemas, so a new property needs a number of its own.
  SchemaProperty id = property(kIdName, kHandle, 0, 0);
  id.m_values.append(valueBytes(2, 8));
  id.m_values.append(valueBytes(3, 8));
  solid->m_properties.append(id);
  solid->m_properties.append(property(kAsmDataName, kBytes, 0, 1));
  // The entries 0 and 1 equal the name indices of this schema's two properties.
  solid->m_propertyIndexList.append(0);
  solid->m_propertyIndexList.append(1);
  // The third argument is the index of the schema that describes the attribute. The values 1 to 4
  // match the four helper schemas added below and have to change with them.
  solid->m_attributes.append(attribute(0, u"", 1, u"AcDbDs::TreatedAsObjectData", kBool,
                                       OdResBuf::newRbBool(291, true).get()));
  solid->m_attributes.append(
      attribute(0, u"", 2, u"AcDbDs::Legacy", kBool, OdResBuf::newRbBool(291, true).get()));
  solid->m_attributes.append(
      attribute(-1, kIdName, 3, u"AcDs:Indexable", kBool, OdResBuf::newRbBool(291, true).get()));
  solid->m_attributes.append(attribute(-1, kIdName, 4, u"AcDbDs::HandleAttribute", kInt8Alt,
                                       OdResBuf::newRbInt8(282, 1).get()));
  storage.m_schemas.append(OdRxObjectPtr(solid.get()));

  storage.m_schemas.append(
      OdRxObjectPtr(schema(1, "AcDbDs::TreatedAsObjectDataSchema",
                           property(u"AcDbDs::TreatedAsObjectData", kBool, 0, 2))
                        .get()));
  storage.m_schemas.append(OdRxObjectPtr(
      schema(2, "AcDbDs::LegacySchema", property(u"AcDbDs::Legacy", kBool, 0, 3)).get()));
  storage.m_schemas.append(OdRxObjectPtr(
      schema(3, "AcDbDs::IndexedPropertySchema", property(u"AcDs:Indexable", kBool, 0, 4)).get()));
  SchemaProperty handleAttribute = property(u"AcDbDs::HandleAttribute", kInt8Alt, 8, 5);
  // The property's flags are 8, so writeBinary writes this number as well.
  handleAttribute.m_extraB = 1;
  handleAttribute.m_values.append(valueBytes(0, 1));
  storage.m_schemas.append(
      OdRxObjectPtr(schema(4, "AcDbDs::HandleAttributeSchema", handleAttribute).get()));

  for (int i = 0; i < 3; ++i)
    storage.m_schemaDataPairs.append(std::make_pair(8, 1));
  storage.m_schemaDataPairs.append(std::make_pair(8, 0));

  SearchEntry entry;
  entry.m_schemaIndex = 0;
  OdArray<SearchIndexItem> table;
  // Both arrays receive one element for each solid, so their size is known before the loop.
  const OdUInt32 count = OdUInt32(storage.m_asmData.size());
  entry.m_recordNumbers.setCapacity(count);
  table.setCapacity(count);
  // Numbers count from 0 in the order of the table, the same order in which FileController adds
  // the records to its data segment. Two solids with handles 0x2A and 0x31 get the numbers 0 and
  // 1.
  OdInt64 number = 0;
  for (const auto& [handle, bytes] : storage.m_asmData) {
    entry.m_recordNumbers.append(number);
    SearchIndexItem item;
    // On reading, FileController uses these keys to tell solid records from others, so a handle
    // left out here would not return to the solid data table.
    item.m_key = handle;
    item.m_recordNumbers.append(number);
    table.append(item);
    ++number;
  }
  // With no solids, the entry and its one empty table are still added.
  entry.m_indexTables.append(table);
  storage.m_searchData.append(entry);
}
