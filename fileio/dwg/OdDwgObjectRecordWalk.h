#pragma once
// OdDwgObjectRecordWalk: finds the object records of a DWG file of release R13 or later by
// walking them one after the other, as a recover does when the object map is lost. Each record
// carries its size, its type, its handle and a CRC over all of it; where a record is damaged,
// the next whole one is looked for byte by byte.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdBinaryData.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"

class OdDwgFileSplitStream;
class OdDwgInController;
class OdRxClass;

class OdDwgObjectRecordWalk {
public:
  struct Record {
    // The offset of its size field, and its length with the size fields and the CRC.
    OdUInt64 offset = 0;
    OdUInt64 length = 0;
    OdRxClass* objectClass = nullptr;
    OdDbHandle handle;
  };

  virtual ~OdDwgObjectRecordWalk() = default;
  OdDwgObjectRecordWalk(const OdDwgObjectRecordWalk&) = delete;
  OdDwgObjectRecordWalk& operator=(const OdDwgObjectRecordWalk&) = delete;

  // Walks bytes [start, end): recordFound for every whole record, damageFound once where each
  // damaged stretch after the start begins.
  void walk(const OdUInt8* bytes, OdUInt64 start, OdUInt64 end);
  // Whether a whole record lies at `at` (its size within `end`, a known type, a handle, its CRC);
  // fills `record` when it does.
  bool recordAt(const OdUInt8* bytes, OdUInt64 end, OdUInt64 at, Record& record);

protected:
  // `controller` gives the release and the classes of the type numbers.
  explicit OdDwgObjectRecordWalk(OdDwgInController* controller) : m_pController(controller) {}
  // A stream of the release to read a record's head (type, data size, handle) through.
  virtual OdSmartPtr<OdDwgFileSplitStream> newRecordStream() = 0;
  virtual void recordFound(const Record& record) = 0;
  // A damaged stretch starts at `at`: `size` is the record size stored there, `fits` whether a
  // record of that size would end within the walk.
  virtual void damageFound(OdUInt64 at, OdUInt64 size, bool fits) = 0;
  // One byte of a damaged stretch passed over.
  virtual void bytePassed() {}
  // The class of a record's type number; an OdError rejects the record. By default the
  // controller's class of the number.
  virtual OdRxClass* classOfType(OdUInt32 type);

private:
  OdDwgInController* m_pController;
  OdBinaryData m_head;
};
