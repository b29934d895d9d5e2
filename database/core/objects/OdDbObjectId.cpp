#include "database/core/OdDbObjectId.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectOverrule.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/OdStubMutexLock.h"

namespace {

constinit const OdDbHandle g_nullHandle;

// The target of a redirected stub; other stubs as they are.
OdDbStub* resolvedStub(OdDbStub* stub) {
  if (stub && stub->hasFlag(OdDbStub::kRedirected))
    return stub->associatedStub();
  return stub;
}

// Opens the object of a stub that is neither null nor redirected, without locking.
OdResult openPlain(OdDbStub* stub, OdDbObjectPtr& result, OdDb::OpenMode mode) {
  // While loading threads run, an object still in the file or being read by one of them is left
  // to the main thread, which reads it after them.
  if (stub->hasFlag(OdDbStub::kBeingLoaded | OdDbStub::kLoadPending) && stub->database() &&
      OdDbDatabaseImpl::getImpl(stub->database())->m_mtLoadingActive.load())
    throw OdError(eWrongObjectType);
  if (stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kConversionPending)) {
    // The resolver yields the real object when it is asked for the object protocol.
    OdRxObject* resolver = stub->object();
    result = resolver ? OdDbObject::cast(resolver) : OdDbObjectPtr();
  } else {
    result = static_cast<OdDbObject*>(stub->object());
  }
  if (result.isNull()) {
    stub->setFlags(OdDbStub::kPermanentlyErased);
    return eObjectWasPermanentlyErased;
  }

  OdDbObject* object = result.get();
  OdResult hook = eOk;
  if (OdDbObjectOverrule* overrule = oddbFirstObjectOverrule(object))
    hook = overrule->open(object, mode);
  else
    hook = object->subOpen(mode);
  if (hook != eOk) {
    result.release();
    return hook;
  }

  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  const OdDb::OpenMode current = impl->openMode();
  if (current == OdDb::kNotOpen) {
    impl->setFlags(OdDbObjectImpl::kErasedAtOpen, OdDbObjectId(stub).isErased());
  } else if (mode == OdDb::kForWrite || mode == OdDb::kForNotify) {
    if (impl->hasFlag(OdDbObjectImpl::kNotifying)) {
      result.release();
      return eWasNotifying;
    }
    if (impl->hasFlag(OdDbObjectImpl::kUndoing) && !impl->hasFlag(OdDbObjectImpl::kInTransaction)) {
      result.release();
      return eWasOpenForUndo;
    }
  }
  // A read of an object open already leaves its flags alone: threads that share it read them.
  if (mode != OdDb::kForRead || !impl->isOpen())
    impl->setOpenMode(mode);
  // A deferred resolver is replaced by the object it produced.
  stub->setObject(object);
  return eOk;
}

// Multi-threaded mode 1: opening is serialised per stub, and objects opened for read stay open.
OdResult openLocked(OdDbStub* stub, OdDbDatabaseImpl* dbImpl, OdDbObjectPtr& result,
                    OdDb::OpenMode mode) {
  if (mode == OdDb::kForRead && stub->hasFlag(OdDbStub::kKeptOpenForRead)) {
    result = static_cast<OdDbObject*>(stub->object());
    return eOk;
  }
  const OdStubMutexLock lock(stub, dbImpl);
  // Another thread may have opened and kept it while this one waited for the lock.
  if (mode == OdDb::kForRead && stub->hasFlag(OdDbStub::kKeptOpenForRead)) {
    result = static_cast<OdDbObject*>(stub->object());
    return eOk;
  }

  const bool wasOpen =
      stub->object() && !stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kConversionPending) &&
      OdDbObjectImpl::getImpl(static_cast<OdDbObject*>(stub->object()))->openMode() !=
          OdDb::kNotOpen;
  const OdResult code = openPlain(stub, result, mode);
  if (code != eOk)
    return code;
  if (mode == OdDb::kForRead) {
    if (!wasOpen && !stub->hasFlag(OdDbStub::kKeptOpenForRead))
      stub->keepOpenForRead();
  } else if (stub->hasFlag(OdDbStub::kKeptOpenForRead)) {
    stub->releaseKeptOpen();
  }
  return eOk;
}

} // namespace

bool OdDbObjectId::isValid() const {
  return m_id && m_id->object();
}

bool OdDbObjectId::isErased() const {
  if (!m_id || !m_id->object())
    return true;
  return m_id->hasFlag(OdDbStub::kErased | OdDbStub::kPermanentlyErased);
}

bool OdDbObjectId::isLoadPending() const {
  return m_id && m_id->hasFlag(OdDbStub::kLoadPending);
}

OdDbDatabase* OdDbObjectId::ownDatabase() const {
  return m_id ? m_id->database() : nullptr;
}

OdDbDatabase* OdDbObjectId::database() const {
  OdDbStub* stub = resolvedStub(m_id);
  return stub ? stub->database() : nullptr;
}

const OdDbHandle& OdDbObjectId::getHandle() const {
  OdDbStub* stub = resolvedStub(m_id);
  return stub ? stub->handle() : g_nullHandle;
}

OdDbObjectId OdDbObjectId::resolveRedirection() const {
  return OdDbObjectId(resolvedStub(m_id));
}

bool OdDbObjectId::operator==(const OdDbObjectId& other) const {
  if (m_id && other.m_id && m_id->database() != other.m_id->database())
    return resolvedStub(m_id) == resolvedStub(other.m_id);
  return m_id == other.m_id;
}

bool OdDbObjectId::operator<(const OdDbObjectId& other) const {
  if (m_id && other.m_id && m_id->database() != other.m_id->database())
    return resolvedStub(m_id) < resolvedStub(other.m_id);
  return m_id < other.m_id;
}

void OdDbObjectId::bindObject(OdDbObject* object) const {
  if (m_id)
    m_id->bindObject(object);
}

OdResult OdDbObjectId::openObjectWithResult(OdDbObjectPtr& result, OdDb::OpenMode mode,
                                            bool openErased) const {
  if (!m_id) {
    result.release();
    return eNullObjectId;
  }
  if (m_id->hasFlag(OdDbStub::kRedirected))
    return OdDbObjectId(m_id->associatedStub()).openObjectWithResult(result, mode, openErased);
  if (!openErased && isErased()) {
    result.release();
    return eObjectWasErased;
  }
  if (OdDbDatabase* database = m_id->database()) {
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
    const OdInt32 threadingMode = dbImpl->threadingMode();
    if (threadingMode == 1)
      return openLocked(m_id, dbImpl, result, mode);
    if (threadingMode == 2 && dbImpl->holdObjects()) {
      // Shared read: only objects kept open may be handed out, without any open step.
      if (!m_id->hasFlag(OdDbStub::kKeptOpenForRead))
        throw OdError(eWrongObjectType);
      result = static_cast<OdDbObject*>(m_id->object());
      return eOk;
    }
  }
  return openPlain(m_id, result, mode);
}

OdDbObjectPtr OdDbObjectId::openObjectOrNull(OdDb::OpenMode mode, bool openErased) const {
  OdDbObjectPtr result;
  openObjectWithResult(result, mode, openErased);
  return result;
}

OdDbObjectPtr OdDbObjectId::openObjectOrThrow(OdDb::OpenMode mode, bool openErased) const {
  OdDbObjectPtr result;
  const OdResult code = openObjectWithResult(result, mode, openErased);
  if (code != eOk)
    throw OdError_WithId(code, *this);
  return result;
}
