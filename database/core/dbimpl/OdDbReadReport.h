#pragma once
// What the read of a drawing could not keep as its file held it, for a host that sums it up for
// its user: the records it dropped as damaged (by handle, with the class their record named, or
// none where the damage hid it) and the parts of the file it rebuilt or passed over. The readers
// (and the recover's audit) note them as they go; the database keeps the report of the read that
// filled it.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/OdResult.h"
#include "runtime/text/OdString.h"

#include <mutex>
#include <unordered_set>
#include <vector>

class OdDbDatabase;
class OdRxClass;

class OdDbReadReport {
public:
  struct DroppedRecord {
    OdUInt64 handle = 0;                    // 0 where the damage hid it too
    const OdRxClass* objectClass = nullptr; // null where the damage hid it
  };
  // A part of the file by its name ("AcDb:Classes", "AcDb:Handles", "page map", a DXF section)
  // with what the read did about it (eReconstruct, eRemoved, eSkip, eRecover ...) and, where it
  // counts something, how many (the class entries rebuilt).
  struct Part {
    OdString name;
    OdResult action = eOk;
    OdUInt32 count = 0;
  };

  // A record dropped; a handle noted before is not noted again.
  void noteDropped(const OdDbObjectId& id, const OdRxClass* objectClass);
  // A part of the file; noted again with the same action, it keeps the larger count.
  void notePart(const OdString& name, OdResult action, OdUInt32 count = 0);
  std::vector<DroppedRecord> dropped() const;
  std::vector<Part> parts() const;

private:
  // The threads of a multi-threaded load may note at once.
  mutable std::mutex m_lock;
  std::vector<DroppedRecord> m_dropped;
  std::unordered_set<OdUInt64> m_droppedHandles;
  std::vector<Part> m_parts;
};

// The report of the database's read (made at first use).
OdDbReadReport& oddbReadReport(OdDbDatabase* database);
