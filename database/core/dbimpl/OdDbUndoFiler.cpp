#include "database/core/dbimpl/OdDbUndoFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "geometry/OdGePoint2d.h"
#include "geometry/OdGePoint3d.h"
#include "geometry/OdGeScale3d.h"
#include "geometry/OdGeVector2d.h"
#include "geometry/OdGeVector3d.h"
#include "runtime/OdError.h"
#include "runtime/RxObjectImpl.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

enum class Kind : OdUInt8 {
  kBool,
  kInt8,
  kUInt8,
  kInt16,
  kUInt16,
  kInt32,
  kUInt32,
  kInt64,
  kUInt64,
  kDouble,
  kString,
  kBinary,
  kBytes,
  kHandle,
  kSoftOwnershipId,
  kHardOwnershipId,
  kSoftPointerId,
  kHardPointerId,
  kPoint2d,
  kPoint3d,
  kVector2d,
  kVector3d,
  kScale3d,
  kAddress,
};

struct Value {
  Kind m_kind;
  OdUInt64 m_bits = 0;
  double m_reals[3] = {};
  const void* m_pAddress = nullptr;
  OdDbObjectId m_id;
  OdString m_text;
  OdBinaryData m_data;
};

} // namespace

// A level mark, or the record of one object: its id, the full flag and the values written after.
struct OdDbUndoFiler::Record {
  bool m_isMark = false;
  OdInt32 m_level = 0;
  OdDbObjectId m_id;
  bool m_full = false;
  std::vector<Value> m_values;
};

struct OdDbUndoFiler::Storage {
  using Step = std::vector<Record>;

  // Undo steps, oldest first; the last is the pending one.
  std::vector<Step> m_steps;
  // Per object, the transaction depths at which it was recorded while open, innermost last.
  std::map<OdDbStub*, std::vector<OdInt32>> m_levels;
  // The record being read back, and the position in it.
  const Record* m_pReading = nullptr;
  std::size_t m_readPos = 0;

  Step& pendingStep() {
    if (m_steps.empty())
      m_steps.emplace_back();
    return m_steps.back();
  }

  // Values written outside an object record go to a record without object, which rolling back
  // skips.
  Record& currentRecord() {
    Step& step = pendingStep();
    if (step.empty() || step.back().m_isMark)
      step.emplace_back();
    return step.back();
  }

  Value& append(Kind kind) {
    Value& value = currentRecord().m_values.emplace_back();
    value.m_kind = kind;
    return value;
  }

  const Value& next(Kind kind) {
    if (!m_pReading || m_readPos >= m_pReading->m_values.size())
      throw OdError(eObjectImproperlyRead);
    const Value& value = m_pReading->m_values[m_readPos];
    if (value.m_kind != kind)
      throw OdError(eObjectImproperlyRead);
    ++m_readPos;
    return value;
  }
};

OdDbUndoFilerPtr OdDbUndoFiler::create(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbUndoFiler>::createObject(database);
}

OdDbUndoFiler::OdDbUndoFiler(OdDbDatabase* database)
    : m_pDatabase(database), m_pStorage(std::make_unique<Storage>()) {}

OdDbUndoFiler::~OdDbUndoFiler() = default;

bool OdDbUndoFiler::hasUndoData() const {
  return !m_pStorage->m_steps.empty();
}

void OdDbUndoFiler::startLevel(OdInt32 level) {
  std::vector<Storage::Step>& steps = m_pStorage->m_steps;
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
}

void OdDbUndoFiler::rollbackTo(OdInt32 level) {
  std::vector<Storage::Step>& steps = m_pStorage->m_steps;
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
      step.pop_back();
      if (markLevel == level)
        break;
      continue;
    }
    // Taken off before it is applied: a failing restore leaves only the records not yet tried.
    const Record record = std::move(step.back());
    step.pop_back();
    apply(record);
  }
  if (level == 0 && stepIndex < steps.size() && steps[stepIndex].empty())
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(stepIndex));
}

void OdDbUndoFiler::apply(const Record& record) {
  if (record.m_id.isNull())
    return;
  OdDbObjectPtr opened;
  OdDbObject* object = nullptr;
  // The database is a database object outside its handle map: its records name its own stub.
  if (m_pDatabase && OdDbObjectImpl::getImpl(m_pDatabase)->objectId() == record.m_id) {
    object = m_pDatabase;
  } else {
    opened = record.m_id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
    object = opened.get();
  }
  if (!object)
    return;
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);

  struct Reading {
    Storage& m_storage;
    OdDbObjectImpl* m_pImpl;
    bool m_keepUndoing;
    ~Reading() {
      m_storage.m_pReading = nullptr;
      m_storage.m_readPos = 0;
      if (!m_keepUndoing)
        m_pImpl->clearFlags(OdDbObjectImpl::kUndoing);
    }
  };
  // An object that closes with the release below keeps the flag for its close notifications;
  // one that stays open (the database, an object held elsewhere) must not stay "undoing".
  const bool closesAfter = opened && opened->getReferenceCount() <= 2;
  const Reading reading{*m_pStorage, objectImpl, closesAfter};
  objectImpl->setFlags(OdDbObjectImpl::kUndoing);
  m_pStorage->m_pReading = &record;
  m_pStorage->m_readPos = 0;

  if (record.m_full) {
    // dwgIn passes the write gate first, so the state the object leaves goes to the database's
    // current undo filer (the redo filer).
    const OdResult result = object->dwgIn(this);
    if (result != eOk)
      throw OdError(result);
    return;
  }
  while (m_pStorage->m_readPos < record.m_values.size()) {
    OdRxClass* recordClass = readClass();
    object->applyPartialUndo(this, recordClass);
  }
}

void OdDbUndoFiler::recordObject(OdDbObject* object, bool full) {
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
  Record& record = m_pStorage->pendingStep().emplace_back();
  record.m_id = objectImpl->objectId();
  record.m_full = full;
  if (!full)
    return;
  const OdInt32 depth = m_pDatabase ? m_pDatabase->numActiveTransactions() : 0;
  std::vector<OdInt32>& levels = m_pStorage->m_levels[record.m_id.stub()];
  if (levels.empty() || levels.back() != depth)
    levels.push_back(depth);
  object->dwgOut(this);
}

void OdDbUndoFiler::settleObject(OdInt32 /*depth*/, OdDbObject* /*object*/) {
  // Full records are taken when the state is recorded, so no saved state waits per depth.
}

void OdDbUndoFiler::foldObjectLevel(OdDbObject* object, bool /*restore*/) {
  OdDbObjectImpl* objectImpl = OdDbObjectImpl::getImpl(object);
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
  if (!m_pRedoFiler && create && hasUndoData() && m_pDatabase &&
      !OdDbDatabaseImpl::getImpl(m_pDatabase)->isUndoSuspended())
    m_pRedoFiler = OdDbUndoFiler::create(m_pDatabase);
  return m_pRedoFiler;
}

void OdDbUndoFiler::setRedoFiler(OdDbUndoFiler* redo) {
  m_pRedoFiler = redo;
}

OdInt32 OdDbUndoFiler::countMarks() const {
  const OdRxClass* databaseClass = OdDbDatabase::classDescriptor();
  OdInt32 marks = 0;
  bool inGroup = false;
  for (const Storage::Step& step : m_pStorage->m_steps) {
    for (const Record& record : step) {
      if (record.m_isMark || record.m_full || record.m_values.size() < 2)
        continue;
      const Value& recordClass = record.m_values[0];
      const Value& opcode = record.m_values[1];
      if (recordClass.m_kind != Kind::kAddress || recordClass.m_pAddress != databaseClass ||
          opcode.m_kind != Kind::kInt16)
        continue;
      switch (static_cast<OdInt16>(opcode.m_bits)) {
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
  }
  return marks;
}

void OdDbUndoFiler::setGroupState(OdInt32 state) {
  m_groupState = state;
}

OdInt32 OdDbUndoFiler::groupState() const {
  return m_groupState;
}

void OdDbUndoFiler::objectClosed(OdDbObject* object) {
  m_pStorage->m_levels.erase(OdDbObjectImpl::getImpl(object)->objectId().stub());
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
  return m_pStorage->m_steps.empty() ? 0 : OdUInt32(m_pStorage->m_steps.back().size());
}

OdUInt32 OdDbUndoFiler::storedStepCount() const {
  return m_pStorage->m_steps.empty() ? 0 : OdUInt32(m_pStorage->m_steps.size() - 1);
}

OdDb::FilerType OdDbUndoFiler::filerType() const {
  return OdDb::kUndoFiler;
}

OdDbDatabase* OdDbUndoFiler::database() const {
  return m_pDatabase;
}

// Reading.

bool OdDbUndoFiler::readBool() {
  return m_pStorage->next(Kind::kBool).m_bits != 0;
}
OdInt8 OdDbUndoFiler::readInt8() {
  return static_cast<OdInt8>(m_pStorage->next(Kind::kInt8).m_bits);
}
OdUInt8 OdDbUndoFiler::readUInt8() {
  return static_cast<OdUInt8>(m_pStorage->next(Kind::kUInt8).m_bits);
}
OdInt16 OdDbUndoFiler::readInt16() {
  return static_cast<OdInt16>(m_pStorage->next(Kind::kInt16).m_bits);
}
OdUInt16 OdDbUndoFiler::readUInt16() {
  return static_cast<OdUInt16>(m_pStorage->next(Kind::kUInt16).m_bits);
}
OdInt32 OdDbUndoFiler::readInt32() {
  return static_cast<OdInt32>(m_pStorage->next(Kind::kInt32).m_bits);
}
OdUInt32 OdDbUndoFiler::readUInt32() {
  return static_cast<OdUInt32>(m_pStorage->next(Kind::kUInt32).m_bits);
}
OdInt64 OdDbUndoFiler::readInt64() {
  return static_cast<OdInt64>(m_pStorage->next(Kind::kInt64).m_bits);
}
OdUInt64 OdDbUndoFiler::readUInt64() {
  return m_pStorage->next(Kind::kUInt64).m_bits;
}
double OdDbUndoFiler::readDouble() {
  return m_pStorage->next(Kind::kDouble).m_reals[0];
}
OdString OdDbUndoFiler::readString() {
  return m_pStorage->next(Kind::kString).m_text;
}
void OdDbUndoFiler::readBinaryChunk(OdBinaryData& buffer) {
  buffer = m_pStorage->next(Kind::kBinary).m_data;
}
void OdDbUndoFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  const Value& value = m_pStorage->next(Kind::kBytes);
  if (value.m_data.length() != numBytes)
    throw OdError(eObjectImproperlyRead);
  if (numBytes)
    std::memcpy(buffer, value.m_data.asArrayPtr(), numBytes);
}
OdDbHandle OdDbUndoFiler::readDbHandle() {
  return OdDbHandle(m_pStorage->next(Kind::kHandle).m_bits);
}
OdDbObjectId OdDbUndoFiler::readSoftOwnershipId() {
  return m_pStorage->next(Kind::kSoftOwnershipId).m_id;
}
OdDbObjectId OdDbUndoFiler::readHardOwnershipId() {
  return m_pStorage->next(Kind::kHardOwnershipId).m_id;
}
OdDbObjectId OdDbUndoFiler::readSoftPointerId() {
  return m_pStorage->next(Kind::kSoftPointerId).m_id;
}
OdDbObjectId OdDbUndoFiler::readHardPointerId() {
  return m_pStorage->next(Kind::kHardPointerId).m_id;
}
OdGePoint2d OdDbUndoFiler::readPoint2d() {
  const Value& value = m_pStorage->next(Kind::kPoint2d);
  return {value.m_reals[0], value.m_reals[1]};
}
OdGePoint3d OdDbUndoFiler::readPoint3d() {
  const Value& value = m_pStorage->next(Kind::kPoint3d);
  return {value.m_reals[0], value.m_reals[1], value.m_reals[2]};
}
OdGeVector2d OdDbUndoFiler::readVector2d() {
  const Value& value = m_pStorage->next(Kind::kVector2d);
  return {value.m_reals[0], value.m_reals[1]};
}
OdGeVector3d OdDbUndoFiler::readVector3d() {
  const Value& value = m_pStorage->next(Kind::kVector3d);
  return {value.m_reals[0], value.m_reals[1], value.m_reals[2]};
}
OdGeScale3d OdDbUndoFiler::readScale3d() {
  const Value& value = m_pStorage->next(Kind::kScale3d);
  return {value.m_reals[0], value.m_reals[1], value.m_reals[2]};
}
void* OdDbUndoFiler::readAddress() {
  return const_cast<void*>(m_pStorage->next(Kind::kAddress).m_pAddress);
}

// Writing.

void OdDbUndoFiler::writeBool(bool value) {
  m_pStorage->append(Kind::kBool).m_bits = value ? 1 : 0;
}
void OdDbUndoFiler::writeInt8(OdInt8 value) {
  m_pStorage->append(Kind::kInt8).m_bits = static_cast<OdUInt64>(value);
}
void OdDbUndoFiler::writeUInt8(OdUInt8 value) {
  m_pStorage->append(Kind::kUInt8).m_bits = value;
}
void OdDbUndoFiler::writeInt16(OdInt16 value) {
  m_pStorage->append(Kind::kInt16).m_bits = static_cast<OdUInt64>(value);
}
void OdDbUndoFiler::writeUInt16(OdUInt16 value) {
  m_pStorage->append(Kind::kUInt16).m_bits = value;
}
void OdDbUndoFiler::writeInt32(OdInt32 value) {
  m_pStorage->append(Kind::kInt32).m_bits = static_cast<OdUInt64>(value);
}
void OdDbUndoFiler::writeUInt32(OdUInt32 value) {
  m_pStorage->append(Kind::kUInt32).m_bits = value;
}
void OdDbUndoFiler::writeInt64(OdInt64 value) {
  m_pStorage->append(Kind::kInt64).m_bits = static_cast<OdUInt64>(value);
}
void OdDbUndoFiler::writeUInt64(OdUInt64 value) {
  m_pStorage->append(Kind::kUInt64).m_bits = value;
}
void OdDbUndoFiler::writeDouble(double value) {
  m_pStorage->append(Kind::kDouble).m_reals[0] = value;
}
void OdDbUndoFiler::writeString(const OdString& value) {
  m_pStorage->append(Kind::kString).m_text = value;
}
void OdDbUndoFiler::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  Value& value = m_pStorage->append(Kind::kBinary);
  value.m_data.resize(numBytes);
  if (numBytes)
    std::memcpy(value.m_data.asArrayPtr(), buffer, numBytes);
}
void OdDbUndoFiler::writeBytes(const void* buffer, OdUInt32 numBytes) {
  Value& value = m_pStorage->append(Kind::kBytes);
  value.m_data.resize(numBytes);
  if (numBytes)
    std::memcpy(value.m_data.asArrayPtr(), buffer, numBytes);
}
void OdDbUndoFiler::writeDbHandle(const OdDbHandle& handle) {
  m_pStorage->append(Kind::kHandle).m_bits = handle;
}
void OdDbUndoFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  m_pStorage->append(Kind::kSoftOwnershipId).m_id = id;
}
void OdDbUndoFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  m_pStorage->append(Kind::kHardOwnershipId).m_id = id;
}
void OdDbUndoFiler::writeSoftPointerId(const OdDbObjectId& id) {
  m_pStorage->append(Kind::kSoftPointerId).m_id = id;
}
void OdDbUndoFiler::writeHardPointerId(const OdDbObjectId& id) {
  m_pStorage->append(Kind::kHardPointerId).m_id = id;
}
void OdDbUndoFiler::writePoint2d(const OdGePoint2d& value) {
  double* reals = m_pStorage->append(Kind::kPoint2d).m_reals;
  reals[0] = value.x;
  reals[1] = value.y;
}
void OdDbUndoFiler::writePoint3d(const OdGePoint3d& value) {
  double* reals = m_pStorage->append(Kind::kPoint3d).m_reals;
  reals[0] = value.x;
  reals[1] = value.y;
  reals[2] = value.z;
}
void OdDbUndoFiler::writeVector2d(const OdGeVector2d& value) {
  double* reals = m_pStorage->append(Kind::kVector2d).m_reals;
  reals[0] = value.x;
  reals[1] = value.y;
}
void OdDbUndoFiler::writeVector3d(const OdGeVector3d& value) {
  double* reals = m_pStorage->append(Kind::kVector3d).m_reals;
  reals[0] = value.x;
  reals[1] = value.y;
  reals[2] = value.z;
}
void OdDbUndoFiler::writeScale3d(const OdGeScale3d& value) {
  double* reals = m_pStorage->append(Kind::kScale3d).m_reals;
  reals[0] = value.sx;
  reals[1] = value.sy;
  reals[2] = value.sz;
}
void OdDbUndoFiler::writeAddress(const void* address) {
  m_pStorage->append(Kind::kAddress).m_pAddress = address;
}
