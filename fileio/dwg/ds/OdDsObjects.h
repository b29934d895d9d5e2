#pragma once
// The typed objects of the data storage: schemas (named, numbered descriptions with typed
// properties and attributes), records (the values of one stored object as data items) and the
// data items themselves, with their DXF forms (the ACDSSCHEMA and ACDSRECORD entities of the
// ACDSDATA section) and the binary form of a schema (the "schdat" segment). odDsPrepareForSave
// rebuilds a database's schemas, schema-data pairs and search data from its solid-model data.

#include "database/core/values/OdResBuf.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfFiler;

namespace OdDs {

// Type codes of properties and data items.
enum ItemType : OdUInt8 {
  kNoValue = 0,
  kBool = 1,
  kInt16Bytes = 2,
  kInt8 = 3,
  kInt16 = 4,
  kInt32 = 5,
  kInt64 = 6,
  kInt8Alt = 7,
  kInt16Alt = 8,
  kInt32Alt = 9,
  kHandle = 10,
  kReal32 = 11,
  kReal = 12,
  kNoDxf = 13,
  kFixedBytes = 14,
  kBytes = 15,
};

// The binary size of a value of the type (0 for types whose values the schema does not store).
OdUInt32 itemTypeSize(OdUInt32 type);
// The DXF group of a value of the type; 0 for types written without a value.
int itemTypeDxfGroup(OdUInt32 type);

// A named, typed value (no value in this base).
class Item {
public:
  Item() = default;
  Item(const OdString& name, OdUInt8 type) : m_name(name), m_type(type) {}
  virtual ~Item() = default;
  Item(const Item&) = default;
  Item& operator=(const Item&) = default;

  // Groups 2 (name) and 280 (type).
  virtual void readDxf(OdDbDxfFiler* filer);
  virtual void writeDxf(OdDbDxfFiler* filer) const;

  OdString m_name;
  OdUInt8 m_type = 0;
};

class DataItem : public Item {
public:
  DataItem() = default;
  DataItem(const OdString& name, OdUInt8 type, OdResBuf* value)
      : Item(name, type), m_value(value) {}

  // Name, type, then the value under the group that follows (errors of the result buffer
  // propagate: a byte array ended by another group than 310 is OdError 68).
  void readDxf(OdDbDxfFiler* filer) override;
  void writeDxf(OdDbDxfFiler* filer) const override;

  OdResBufPtr m_value;
};

struct SchemaProperty {
  // The binary form; counts are signed 16-bit (a negative one is OdError 83) and values have
  // their type's size (OdError 5 when they run beyond the stream's bytes left).
  void readBinary(OdDbDwgFiler* filer);
  void writeBinary(OdDbDwgFiler* filer) const;
  // Groups 2 (name), 280 (type), 91 (flags); only their order counts when reading.
  void readDxf(OdDbDxfFiler* filer);
  void writeDxf(OdDbDxfFiler* filer) const;

  // Bit 4: no type stored; the values 1 and 8 bring extra value A resp. B.
  OdInt32 m_flags = 0;
  // The name's position in the "schdat" segment's name table.
  OdInt32 m_nameIndex = 0;
  OdInt32 m_type = 0;
  // Type 14 only.
  OdInt32 m_size = 0;
  OdInt32 m_extraA = 0;
  OdInt32 m_extraB = 0;
  OdArray<OdBinaryData> m_values;
  OdString m_name;
};

struct SchemaAttribute {
  void readDxf(OdDbDxfFiler* filer);
  void writeDxf(OdDbDxfFiler* filer) const;

  // -1: the property is named by m_propertyName.
  OdInt32 m_propertyIndex = -1;
  OdString m_propertyName;
  OdInt32 m_attributeSchema = 0;
  DataItem m_item;
};

// Schemas and records: DXF bodies after their group 0, and the hand-over to the database.
class Object : public OdRxObject {
  OD_RX_DECLARE_CLASS(Object);

public:
  virtual void readDxf(OdDbDxfFiler* filer) = 0;
  virtual void writeDxf(OdDbDxfFiler* filer) const = 0;
  // Called once after reading; needs the database set.
  virtual void applyToDatabase() = 0;

  OdDbDatabase* database() const { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }

private:
  OdDbDatabase* m_pDatabase = nullptr;
};
using ObjectPtr = OdSmartPtr<Object>;

class Schema : public Object {
  OD_RX_DECLARE_CLASS(Schema);

public:
  static OdRxObjectPtr pseudoConstructor();

  void readDxf(OdDbDxfFiler* filer) override;
  void writeDxf(OdDbDxfFiler* filer) const override;
  // Appends the schema to the database's schema list.
  void applyToDatabase() override;

  // The binary body (without index and name, which the "schdat" segment gives).
  void readBinary(OdDbDwgFiler* filer);
  void writeBinary(OdDbDwgFiler* filer) const;

  OdInt32 m_index = 0;
  OdAnsiString m_name;
  OdArray<SchemaProperty> m_properties;
  OdArray<SchemaAttribute> m_attributes;
  OdArray<OdUInt64> m_propertyIndexList;
};
using SchemaPtr = OdSmartPtr<Schema>;

class Record : public Object {
  OD_RX_DECLARE_CLASS(Record);

public:
  static OdRxObjectPtr pseudoConstructor();

  // The schema index and exactly two items, whatever the schema says.
  void readDxf(OdDbDxfFiler* filer) override;
  void writeDxf(OdDbDxfFiler* filer) const override;
  // A record of two items whose second is "ASM_Data" gives (handle, bytes) to the database's
  // solid-model data table; any other record is ignored.
  void applyToDatabase() override;

  OdInt32 m_schemaIndex = 0;
  OdArray<DataItem> m_items;
};
using RecordPtr = OdSmartPtr<Record>;

// The record of one solid-model data entry: schema 0, "AcDbDs::ID" (320) and "ASM_Data" (310).
RecordPtr newAsmDataRecord(OdUInt64 handle, const OdBinaryData& bytes);

} // namespace OdDs

// Rebuilds the database's schema list (the five built-in schemas), schema-data pairs and search
// data from its solid-model data table, which stays as it is.
void odDsPrepareForSave(OdDbDatabase* database);
