#pragma once
// The class list of a drawing that a recover checks against the records of its objects, and
// rebuilds where they contradict it or where its records are lost. A record of the classes
// section is kept while the objects of its number bear it out: a registered class reads them, and
// nothing the drawing tells of them contradicts it (OdDwgClassEvidence); of a section whose CRC
// holds, only a record its objects contradict goes, and two records that traded their names
// trade them back (a class the records bear out moves to their number where its own holds no
// objects; a class whose reader fits none of its number's records goes where another the section
// names bears them out); of a damaged section, a record whose name no class has, registered or
// known, is not kept. Each type number of the objects without a record kept gets the class that its
// records confirm: a class the section names elsewhere that reads them, else a known class
// (OdDwgKnownClasses) whose reader reads them exactly and that the evidence confirms, else one
// that the drawing files where it keeps that class's objects; of several, the standard class of
// the number. Where none or several remain, a class record "UnknownClass<number>" keeps the
// objects as proxies (of entities when a block lists them). The loaders of 2004 to 2013 files, the
// recover of R13 to 2000 files and the plain reads of all of them (which ask for the recover where
// the list does not match the objects) share it.

#include "database/core/values/OdBinaryData.h"
#include "fileio/dwg/OdDwgClassEvidence.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class OdDbDatabase;
class OdDbFilerController;
class OdDbObject;
class OdDwgFileSplitStream;
class OdDwgInController;
class OdRxClass;

// A class record of the classes section.
struct OdDwgClassEntry {
  OdInt32 number = 0;
  OdUInt16 proxyFlags = 0;
  OdString appName;
  OdString className;
  OdString dxfName;
  bool wasProxy = false;
  bool isEntity = false;
  OdInt32 classVersion = 0;
  OdInt32 maintenance = 0;
};

// The highest number of the records (499 for none).
OdUInt32 highestNumberOf(const std::vector<OdDwgClassEntry>& records);

class OdDwgClassListRebuild {
public:
  // The record at the offset as a split stream over `bytes` (filled with the record's bytes) that
  // files through `reader`, its handle area set, positioned at its start; null when the record
  // cannot be read.
  using RecordOpener = std::function<OdSmartPtr<OdDwgFileSplitStream>(
      OdUInt64 offset, OdBinaryData& bytes, OdDbFilerController* reader)>;

  // `readsOthers`: a reader that needs another object may read it (through its stub); otherwise
  // such a record counts as read, not exactly.
  OdDwgClassListRebuild(OdDwgInController& controller, RecordOpener open, bool readsOthers);
  ~OdDwgClassListRebuild();
  OdDwgClassListRebuild(const OdDwgClassListRebuild&) = delete;
  OdDwgClassListRebuild& operator=(const OdDwgClassListRebuild&) = delete;

  // Reads the type number of the record at the offset (0 when it has none) from the record's head
  // alone; without one, typeAt opens each record whole.
  using TypeReader = std::function<OdUInt32(OdUInt64 offset)>;
  void setTypeReader(TypeReader typeAt) { m_typeAt = std::move(typeAt); }

  // The highest type number the class list may hold (before gather): a record of a higher type
  // is damaged. None by default.
  void setHighestNumber(OdUInt32 number) { m_highestNumber = number; }
  // The records of the object map, by handle and offset; read for their types, owners and what
  // the dictionaries, blocks and viewports among them tell.
  void gather(const std::vector<std::pair<OdUInt64, OdUInt64>>& records);

  // Judges the records read from the classes section. `whole`: the section was read to its end
  // and its CRC holds, so that each record is judged on its own; otherwise the records are kept
  // up to the first that does not number on from 500, name its class plainly or is borne out.
  // Then the numbers of the objects left without a record are rebuilt.
  void run(const std::vector<OdDwgClassEntry>& read, bool whole);

  // The class list: the entries by number.
  const std::map<OdUInt32, OdDwgClassEntry>& entries() const { return m_entries; }
  // Whether the list differs from the records read: one was not kept, or a number of the objects
  // had none.
  bool changed() const { return m_changed; }
  // The finding's detail after what damaged the section: the entries kept, those not kept, those
  // rebuilt and the numbers whose objects are kept as proxies with their first objects.
  OdString detail() const;
  // What does not match, for a read that mends nothing: the records whose numbers' objects
  // contradict them, and the type numbers of objects without a record.
  OdString mismatch() const;
  // How many type numbers were given a class the records bear out.
  std::size_t rebuiltCount() const { return m_rebuiltCount; }

private:
  struct Judgement;
  struct TypeRecords {
    std::size_t count = 0;
    std::vector<std::pair<OdUInt64, OdUInt64>> first; // handle, offset
  };

  // How the first records of the number bear out the class: whether its reader `readBy` (null
  // for none) reads them exactly and what the evidence says.
  Judgement judge(OdUInt32 type, const OdString& className, bool isEntity, OdRxClass* readBy);
  // What judge tells of one question, reading no record where the records' handles decide it
  // (no rule of the class looks at the objects) and none after the first that the reader does
  // not read exactly: whether the records bear the class out (Judgement::bearsOut), and the
  // evidence's verdict.
  bool bearsOut(OdUInt32 type, const OdString& className, bool isEntity, OdRxClass* readBy);
  OdDwgClassEvidence::Verdict verdictOf(OdUInt32 type, const OdString& className, bool isEntity,
                                        OdRxClass* readBy);
  // The evidence's verdict over the first records of the number from their handles alone; false
  // where a rule of the class looks at the objects.
  bool verdictByHandles(OdUInt32 type, const OdString& className, bool isEntity,
                        OdDwgClassEvidence::Verdict& verdict) const;
  // Whether `readBy` reads each of the first records of the number exactly (Judgement::exact).
  bool readsExactly(OdUInt32 type, OdRxClass* readBy);
  // The record at the offset read as an object of the class, not bound to the record's id;
  // null when the class's reader cannot read it. `exact`: nothing of the record is left;
  // `deferred`: the reader needed another object, which it may not read.
  OdSmartPtr<OdDbObject> readAs(OdUInt64 offset, OdRxClass* objectClass, bool& exact,
                                bool* deferred = nullptr);
  // The type number of the record at the offset (0 when it has none); with `owner`, for a type of
  // the class list from 2000 on, the record's first reference (an object's owner) too.
  OdUInt32 typeAt(OdUInt64 offset, OdUInt64* owner = nullptr);
  // A class kept for a number without objects that the evidence over the type number's records
  // confirms takes the type number; the record not kept for the type number takes the class's.
  // Whether one did.
  bool takeIdleClass(OdUInt32 type, const std::vector<OdDwgClassEntry>& rejected);
  void rebuildType(OdUInt32 type, const TypeRecords& records,
                   const std::vector<OdDwgClassEntry>& rejected);
  // Of a damaged section, each number of its places below the highest entry that no object's
  // type has and no entry kept holds (a class whose objects are proxies, which name its number in
  // their data) takes the class the record at its place names, where it is known and no other
  // number holds it, else an unknown class: not the first class, which fills the gaps of a list.
  void fillNumbersWithoutObjects(const std::vector<OdDwgClassEntry>& read);

  OdDwgInController& m_controller;
  RecordOpener m_open;
  TypeReader m_typeAt;
  bool m_readsOthers = true;
  OdUInt32 m_highestNumber = 0xFFFF;
  // The controller the records are read through: the drawing's database and release, and no
  // references queued or stubs marked. Before 2004 the objects read stand in a database of their
  // own under their handles, as the readers of those releases ask of a record read from a file.
  OdSmartPtr<OdDbFilerController> m_reader;
  OdSmartPtr<OdDbDatabase> m_standIn;
  std::unique_ptr<OdDwgClassEvidence> m_evidence;
  std::map<OdUInt32, TypeRecords> m_recordsOfType;
  std::map<OdUInt32, OdDwgClassEntry> m_entries;
  std::set<OdString> m_named;
  bool m_changed = false;
  bool m_whole = false;
  std::size_t m_readCount = 0;
  std::size_t m_kept = 0;
  std::size_t m_rebuiltCount = 0;
  OdString m_rejected;
  OdString m_rebuilt;
  OdString m_unknown;
  OdString m_withoutRecord;
  OdString m_nameless;
  OdString m_withoutObjects;
};
