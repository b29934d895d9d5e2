#pragma once
// Object id: a handle on the stub that stands for one database object. Ids carry no reference
// count; the database's handle map owns the stubs, which outlive their objects.

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDatabase;
class OdDbHandle;
class OdDbObject;
class OdDbStub;

namespace OdDb {
// Open modes as the object reports them; opening asks for read, write or notify.
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
} // namespace OdDb

class OdDbObjectId {
public:
  constexpr OdDbObjectId() noexcept = default;
  constexpr explicit OdDbObjectId(OdDbStub* stub) noexcept : m_id(stub) {}

  constexpr bool isNull() const noexcept { return m_id == nullptr; }
  void setNull() noexcept { m_id = nullptr; }
  constexpr OdDbStub* stub() const noexcept { return m_id; }

  // Non-null and its stub holds an object.
  bool isValid() const;
  // True for the null id, for a stub without object, and for erased or permanently erased stubs.
  bool isErased() const;
  // The object has not been read from its file yet.
  bool isLoadPending() const;
  // The stub's own database, not following redirection.
  OdDbDatabase* ownDatabase() const;
  // The database of the object the id stands for: a redirected stub answers its target's
  // database (null without a target).
  OdDbDatabase* database() const;
  // The stub's handle; a redirected stub answers its target's handle; the null id and a
  // redirection without target answer the null handle.
  const OdDbHandle& getHandle() const;
  // The target of a redirected stub (the null id when there is none); other ids as they are.
  OdDbObjectId resolveRedirection() const;

  // Ids of one database compare by stub address. When both stubs are set and belong to different
  // databases, redirections are resolved first, so an external reference equals its target.
  bool operator==(const OdDbObjectId& other) const;
  bool operator!=(const OdDbObjectId& other) const { return !(*this == other); }
  bool operator<(const OdDbObjectId& other) const;

  // Binds the object to this id's stub (OdDbStub::bindObject).
  void bindObject(OdDbObject* object) const;

  // Opens the object: 0 with the object in `result`, else the code with `result` null: 21 null
  // id, 88 erased (unless openErased), 89 permanently erased, 92 open for undo, 93 notifying, or
  // the object's open hook's code. OdError 39 in shared-read mode for an object not kept open.
  OdResult openObjectWithResult(OdSmartPtr<OdDbObject>& result,
                                OdDb::OpenMode mode = OdDb::kForRead,
                                bool openErased = false) const;
  // Null on failure (the code is dropped); OdError 39 is thrown even here.
  OdSmartPtr<OdDbObject> openObjectOrNull(OdDb::OpenMode mode = OdDb::kForRead,
                                          bool openErased = false) const;
  // OdError_WithId with the code and this id on failure.
  OdSmartPtr<OdDbObject> openObjectOrThrow(OdDb::OpenMode mode = OdDb::kForRead,
                                           bool openErased = false) const;

  // The null id, constant-initialised so that static data of any library may copy it.
  static const OdDbObjectId kNull;

private:
  OdDbStub* m_id = nullptr;
};

inline constexpr OdDbObjectId OdDbObjectId::kNull{};
