#include "database/core/dbimpl/OdDbUndoFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbUndoObjFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <map>
#include <vector>

// A level mark, or the record of one object: its id, the full flag and the values written after.
// A full record holds the object's image (kind 0), or marks the snapshot kept of it in memory
// (kind 1, the depth follows), or is the difference record written when the object was closed
// (kind 2, the depth and the edit script back to the snapshot follow).
struct OdDbUndoFiler::Record {
  bool m_isMark = false;
  OdInt32 m_level = 0;
  OdDbObjectId m_id;
  bool m_full = false;
  OdUInt8 m_kind = 0;
  // Stream offset of the first value written after the record was opened.
  OdUInt64 m_begin = 0;
};

struct OdDbUndoFiler::Storage {
  using Step = std::vector<Record>;

  // Undo steps, oldest first; the last is the pending one.
  std::vector<Step> m_steps;
  // Per object, the transaction depths at which it was recorded while open, innermost last.
  std::map<OdDbStub*, std::vector<OdInt32>> m_levels;
  // Per object, the snapshots of its state before its first change at a depth, oldest first.
  using Snapshots = std::vector<std::pair<OdInt32, OdDbUndoObjFilerPtr>>;
  std::map<OdDbStub*, Snapshots> m_snapshots;
  Step& pendingStep() {
    if (m_steps.empty())
      m_steps.emplace_back();
    return m_steps.back();
  }

  // Stream length when the records were last brought up to date: bytes beyond it were written
  // since, after the last record (whose values they are) or after a mark.
  OdUInt64 m_settled = 0;

  // Values written after a mark, or before any step, go to a record without object, which
  // rolling back skips. Called before the records are looked at or changed.
  void settle(OdUInt64 streamEnd) {
    if (streamEnd > m_settled) {
      Step& step = pendingStep();
      if (step.empty() || step.back().m_isMark) {
        Record& record = step.emplace_back();
        record.m_begin = m_settled;
      }
    }
    m_settled = streamEnd;
  }
};

namespace {
bool g_undoStepsKept = false;
} // namespace

void oddbSetUndoStepsKept(bool kept) {
  g_undoStepsKept = kept;
}

bool oddbUndoStepsKept() {
  return g_undoStepsKept;
}

OdDbUndoFilerPtr OdDbUndoFiler::createForDatabase(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbUndoFiler>::createObject(database);
}

// Difference records are on by default: every change between an object's records passes the
// write gate, so a script rebuilds the old state from the present one.
OdDbUndoFiler::OdDbUndoFiler(OdDbDatabase* database)
    : OdDbPagedDwgFiler(database), m_pStorage(std::make_unique<Storage>()) {
  m_differenceRecords = true;
}

OdDbUndoFiler::~OdDbUndoFiler() = default;

bool OdDbUndoFiler::hasUndo() const {
  m_pStorage->settle(stream()->length());
  return !m_pStorage->m_steps.empty();
}

void OdDbUndoFiler::startUndoRecord(OdInt32 level) {
  // The objects still open give their difference records to the step they changed in.
  if (level == 0)
    flushSnapshots();
  m_pStorage->settle(stream()->length());
  std::vector<Storage::Step>& steps = m_pStorage->m_steps;
  if (level == 0 && !oddbUndoStepsKept() && !steps.empty()) {
    // Without storage for finished steps, the step before is dropped with its values.
    OdMemoryStream* data = stream();
    data->seek(0, OdSeek::kFromStart);
    data->truncate();
    steps.clear();
    m_pStorage->m_settled = 0;
  }
  if (level == 0) {
    m_pRedoFiler.release();
    // A step that holds nothing but its mark is started again rather than kept empty.
    if (steps.empty() || steps.back().size() != 1 || !steps.back().front().m_isMark)
      steps.emplace_back();
    else
      steps.back().clear();
  }
  Record& mark = m_pStorage->pendingStep().emplace_back();
  mark.m_isMark = true;
  mark.m_level = level;
  mark.m_begin = m_pStorage->m_settled;
}

void OdDbUndoFiler::undo(OdInt32 level) {
  OdMemoryStream* data = stream();
  m_pStorage->settle(data->length());
  std::vector<Storage::Step>& steps = m_pStorage->m_steps;
  // The values of the entry taken off last are dropped, on every way out.
  struct Truncate {
    OdMemoryStream* m_pData;
    Storage& m_storage;
    OdUInt64 m_offset;
    // Also leaves the position at the end, where the next value is written.
    void now() {
      if (m_offset < m_pData->length()) {
        m_pData->seek(static_cast<OdInt64>(m_offset), OdSeek::kFromStart);
        m_pData->truncate();
      }
      m_storage.m_settled = m_pData->seek(0, OdSeek::kFromEnd);
    }
    ~Truncate() { now(); }
  };
  if (steps.empty())
    return;
  const std::size_t stepIndex = steps.size() - 1;
  for (;;) {
    Storage::Step& step = steps[stepIndex];
    if (step.empty())
      break;
    if (step.back().m_isMark) {
      const OdInt32 markLevel = step.back().m_level;
      if (markLevel < level)
        break;
      Truncate dropped{data, *m_pStorage, step.back().m_begin};
      step.pop_back();
      dropped.now();
      if (markLevel == level)
        break;
      continue;
    }
    // Taken off before it is applied: a failing restore leaves only the records not yet tried.
    // Its values run to the end of the stream: what followed was taken off before.
    const Record record = std::move(step.back());
    step.pop_back();
    Truncate dropped{data, *m_pStorage, record.m_begin};
    apply(record, data->length());
    dropped.now();
  }
  if (level == 0 && stepIndex < steps.size() && steps[stepIndex].empty())
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(stepIndex));
}

void OdDbUndoFiler::apply(const Record& record, OdUInt64 end) {
  if (record.m_id.isNull())
    return;
  OdDbObjectPtr opened;
  OdDbObject* object = nullptr;
  // The database is a database object outside its handle map: its records name its own stub.
  OdDbDatabase* owner = database();
  if (owner && OdDbObjectImpl::getImpl(owner)->objectId() == record.m_id) {
    object = owner;
  } else {
    // A difference record only reads the object: an object opened for write here would, at its
    // close, hand the snapshot rebuilt for the marker to this filer as a new difference.
    opened = record.m_id.openObjectOrNull(
        record.m_kind == kDifferenceRecord ? OdDb::kForRead : OdDb::kForWrite, /*openErased=*/true);
    object = opened.get();
  }
  if (!object)
    return;
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  if (record.m_kind == kDifferenceRecord) {
    // The old state rebuilt from the present one, for the snapshot marker met later.
    seek(static_cast<OdInt64>(record.m_begin), OdDb::kSeekFromStart);
    const OdInt32 depth = readInt32();
    storeSnapshot(record.m_id, depth, oddbApplyUndoDiff(this, object));
    return;
  }

  struct Reading {
    OdDbObjectImpl* m_pImpl;
    bool m_keepUndoing;
    ~Reading() {
      if (!m_keepUndoing)
        m_pImpl->clearFlags(OdDbObjectImpl::kUndoing);
    }
  };
  // An object that closes with the release below keeps the flag for its close notifications,
  // and so does one that closes with the end of a redo's transaction, whose close must not
  // recompute what the redo gave back; one that stays open (the database, an object held
  // elsewhere) must not stay "undoing".
  const bool redoing =
      owner && owner->numActiveTransactions() > 0 &&
      OdDbDatabaseImpl::getImpl(owner)->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning);
  const bool closesAfter = opened && (opened->getReferenceCount() <= 2 || redoing);
  const Reading reading{objectImpl, closesAfter};
  objectImpl->setFlags(OdDbObjectImpl::kUndoing);
  seek(static_cast<OdInt64>(record.m_begin), OdDb::kSeekFromStart);

  if (record.m_full) {
    OdDbDwgFiler* image = this;
    OdDbUndoObjFilerPtr snapshot;
    if (record.m_kind == kSnapshotMarker) {
      snapshot = takeSnapshot(record.m_id, readInt32());
      if (snapshot.isNull())
        return;
      snapshot->setCursor(0);
      image = snapshot.get();
    }
    // dwgIn passes the write gate first, so the state the object leaves goes to the database's
    // current undo filer (the redo filer).
    const OdResult result = object->dwgIn(image);
    if (result != eOk)
      throw OdError(result);
    return;
  }
  while (tell() < end) {
    OdRxClass* recordClass = readClass();
    object->applyPartialUndo(this, recordClass);
  }
}

void OdDbUndoFiler::writeObjectRecord(OdDbObject* object, bool full) {
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  m_pStorage->settle(stream()->length());
  Record& record = m_pStorage->pendingStep().emplace_back();
  record.m_id = objectImpl->objectId();
  record.m_full = full;
  record.m_begin = m_pStorage->m_settled;
  if (!full)
    return;
  OdDbDatabase* owner = database();
  const OdInt32 depth = owner ? owner->numActiveTransactions() : 0;
  std::vector<OdInt32>& levels = m_pStorage->m_levels[record.m_id.stub()];
  if (levels.empty() || levels.back() != depth)
    levels.push_back(depth);
  if (m_differenceRecords && objectImpl->hasFlag(OdDbObjectImpl::kDiffUndo)) {
    // The state before the change stays in memory; the close writes the difference.
    record.m_kind = kSnapshotMarker;
    writeInt32(depth);
    saveObjectSnapshot(object, depth);
    return;
  }
  object->dwgOut(this);
  if (!objectImpl->isUndoing())
    objectImpl->clearFlags(OdDbObjectImpl::kDiffRecorded);
}

void OdDbUndoFiler::saveObjectSnapshot(OdDbObject* object, OdInt32 depth) {
  const OdDbUndoObjFilerPtr snapshot = OdDbUndoObjFiler::createForDatabase(database());
  object->dwgOut(snapshot.get());
  storeSnapshot(OdDbObjectImpl::getImpl(object)->objectId(), depth, snapshot);
}

void OdDbUndoFiler::storeSnapshot(const OdDbObjectId& id, OdInt32 depth,
                                  OdDbUndoObjFiler* snapshot) {
  Storage::Snapshots& pairs = m_pStorage->m_snapshots[id.stub()];
  if (!pairs.empty() && pairs.back().first >= depth)
    return;
  pairs.emplace_back(depth, snapshot);
}

OdDbUndoObjFilerPtr OdDbUndoFiler::takeSnapshot(const OdDbObjectId& id, OdInt32 depth) {
  const auto found = m_pStorage->m_snapshots.find(id.stub());
  if (found == m_pStorage->m_snapshots.end())
    return OdDbUndoObjFilerPtr();
  Storage::Snapshots& pairs = found->second;
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    if (it->first != depth)
      continue;
    const OdDbUndoObjFilerPtr snapshot = it->second;
    pairs.erase(std::next(it).base());
    if (pairs.empty())
      m_pStorage->m_snapshots.erase(found);
    return snapshot;
  }
  return OdDbUndoObjFilerPtr();
}

void OdDbUndoFiler::writeDiffRecord(OdDbObject* object, OdInt32 depth,
                                    const OdDbUndoObjFiler& snapshot) {
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  m_pStorage->settle(stream()->length());
  Record& record = m_pStorage->pendingStep().emplace_back();
  record.m_id = objectImpl->objectId();
  record.m_full = true;
  record.m_kind = kDifferenceRecord;
  record.m_begin = m_pStorage->m_settled;
  writeInt32(depth);
  oddbWriteUndoDiff(snapshot, this, object);
  m_pStorage->m_settled = stream()->length();
  if (!objectImpl->isUndoing())
    objectImpl->setFlags(OdDbObjectImpl::kDiffRecorded);
}

bool OdDbUndoFiler::writePendingDiff(OdDbObject* object) {
  const OdDbObjectId id = OdDbObjectImpl::getImpl(object)->objectId();
  const auto found = m_pStorage->m_snapshots.find(id.stub());
  if (found == m_pStorage->m_snapshots.end())
    return false;
  // Moved out first: writing the record may close objects that reach this filer again.
  const Storage::Snapshots pairs = std::move(found->second);
  m_pStorage->m_snapshots.erase(found);
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    writeDiffRecord(object, it->first, *it->second);
  return true;
}

void OdDbUndoFiler::flushSnapshots() {
  while (!m_pStorage->m_snapshots.empty()) {
    const OdDbObjectId id(m_pStorage->m_snapshots.begin()->first);
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (object.isNull()) {
      m_pStorage->m_snapshots.erase(m_pStorage->m_snapshots.begin());
      continue;
    }
    writePendingDiff(object.get());
  }
}

OdUInt32 OdDbUndoFiler::pendingSnapshotCount() const {
  OdUInt32 count = 0;
  for (const auto& [stub, pairs] : m_pStorage->m_snapshots)
    count += static_cast<OdUInt32>(pairs.size());
  return count;
}

void OdDbUndoFiler::settleUnrecordedChange(OdInt32 depth, OdDbObject* object) {
  // A change that is not recorded must not become part of what a later difference undoes: the
  // difference goes now, and an image of the state it leads to follows it.
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  const auto found = m_pStorage->m_snapshots.find(objectImpl->objectId().stub());
  const bool pending = found != m_pStorage->m_snapshots.end() && !found->second.empty() &&
                       found->second.back().first == depth;
  if (!pending && !objectImpl->hasFlag(OdDbObjectImpl::kDiffRecorded))
    return;
  if (pending)
    writePendingDiff(object);
  const bool diffUndo = objectImpl->hasFlag(OdDbObjectImpl::kDiffUndo);
  objectImpl->clearFlags(OdDbObjectImpl::kDiffUndo);
  try {
    writeObjectRecord(object, /*full=*/true);
  } catch (...) {
    objectImpl->setFlags(OdDbObjectImpl::kDiffUndo, diffUndo);
    throw;
  }
  objectImpl->setFlags(OdDbObjectImpl::kDiffUndo, diffUndo);
}

void OdDbUndoFiler::closeObjectRecord(OdDbObject* object, bool /*restore*/) {
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  // The snapshot of the level that ends gives its difference now: a change at the enclosing
  // level is recorded against the state the inner level left.
  const auto snapshots = m_pStorage->m_snapshots.find(objectImpl->objectId().stub());
  if (snapshots != m_pStorage->m_snapshots.end() && !snapshots->second.empty() &&
      snapshots->second.back().first == objectImpl->m_nUndoLevel) {
    const Storage::Snapshots::value_type last = snapshots->second.back();
    snapshots->second.pop_back();
    if (snapshots->second.empty())
      m_pStorage->m_snapshots.erase(snapshots);
    writeDiffRecord(object, last.first, *last.second);
  }
  const auto found = m_pStorage->m_levels.find(objectImpl->objectId().stub());
  if (found == m_pStorage->m_levels.end() || found->second.empty()) {
    objectImpl->m_nUndoLevel = -1;
    return;
  }
  std::vector<OdInt32>& levels = found->second;
  // The record of the inner level now belongs to the enclosing one, whose rollback reaches it.
  const OdInt32 enclosing = levels.back() - 1;
  levels.pop_back();
  if (enclosing >= 0 && (levels.empty() || levels.back() < enclosing))
    levels.push_back(enclosing);
  objectImpl->m_nUndoLevel = levels.empty() ? -1 : levels.back();
}

OdDbUndoFilerPtr OdDbUndoFiler::redoFiler(bool create) {
  OdDbDatabase* owner = database();
  if (!m_pRedoFiler && create && hasUndo() && owner &&
      !OdDbDatabaseImpl::getImpl(owner)->isUndoSuspended())
    m_pRedoFiler = OdDbUndoFiler::createForDatabase(owner);
  return m_pRedoFiler;
}

void OdDbUndoFiler::setRedoFiler(OdDbUndoFiler* redo) {
  m_pRedoFiler = redo;
}

OdInt32 OdDbUndoFiler::countUndoMarks() const {
  OdMemoryStream* data = stream();
  m_pStorage->settle(data->length());
  // Entries lie in stream order, so a record's values end where the next entry's begin.
  std::vector<const Record*> entries;
  for (const Storage::Step& step : m_pStorage->m_steps)
    for (const Record& record : step)
      entries.push_back(&record);

  const OdRxClass* databaseClass = OdDbDatabase::classDescriptor();
  constexpr OdUInt64 kHeadSize = sizeof(void*) + sizeof(OdInt16);
  const OdUInt64 position = data->tell();
  OdInt32 marks = 0;
  bool inGroup = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Record& record = *entries[i];
    const OdUInt64 end = i + 1 < entries.size() ? entries[i + 1]->m_begin : data->length();
    if (record.m_isMark || record.m_full || end < record.m_begin + kHeadSize)
      continue;
    // A partial record starts with its class and its 16-bit opcode.
    const void* recordClass = nullptr;
    OdInt16 opcode = 0;
    data->seek(static_cast<OdInt64>(record.m_begin), OdSeek::kFromStart);
    data->getBytes(&recordClass, sizeof recordClass);
    data->getBytes(&opcode, sizeof opcode);
    if (recordClass != databaseClass)
      continue;
    switch (opcode) {
    case -2:
      inGroup = true;
      break;
    case -1:
      inGroup = false;
      break;
    case -3:
      if (!inGroup)
        ++marks;
      break;
    default:
      break;
    }
  }
  data->seek(static_cast<OdInt64>(position), OdSeek::kFromStart);
  return marks;
}

void OdDbUndoFiler::setStepKind(OdInt32 state) {
  m_groupState = state;
}

OdInt32 OdDbUndoFiler::stepKind() const {
  return m_groupState;
}

void OdDbUndoFiler::objectClosed(OdDbObject* object) {
  m_pStorage->m_levels.erase(OdDbObjectImpl::getImpl(object)->objectId().stub());
  writePendingDiff(object);
}

void OdDbUndoFiler::writeIdPair(const OdDbObjectId& first, const OdDbObjectId& second) {
  writeSoftPointerId(first);
  writeSoftPointerId(second);
}

void OdDbUndoFiler::writeClass(const OdRxClass* recordClass) {
  writeAddress(recordClass);
}

OdRxClass* OdDbUndoFiler::readClass() {
  return static_cast<OdRxClass*>(readAddress());
}

OdUInt32 OdDbUndoFiler::pendingRecordCount() const {
  m_pStorage->settle(stream()->length());
  return m_pStorage->m_steps.empty() ? 0 : OdUInt32(m_pStorage->m_steps.back().size());
}

OdUInt32 OdDbUndoFiler::storedStepCount() const {
  m_pStorage->settle(stream()->length());
  return m_pStorage->m_steps.empty() ? 0 : OdUInt32(m_pStorage->m_steps.size() - 1);
}

OdDb::FilerType OdDbUndoFiler::filerType() const {
  return OdDb::kUndoFiler;
}
