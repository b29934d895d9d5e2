#pragma once
// What the graphics cache reads and marks on a drawable's id stub. The stub belongs to the
// database, which lies above the graphics system: the database installs an implementation at its
// module start and removes it at its stop. Without one every stub answers flags 0, no owner, no
// database and no redirection, and marking does nothing.

#include "runtime/OdTypes.h"

class OdDbStub;
class OdRxObject;

class OdGsStubQueries {
public:
  // Stub flag bits the graphics cache reads or sets.
  enum StubFlags : OdUInt32 {
    kRedirected = 0x100, // the id stands for an object of another database
    kNoLock = 0x200,     // drawn in a multithreaded pass: exempt from per-object locking
  };

  virtual ~OdGsStubQueries() = default;

  virtual OdUInt32 flags(const OdDbStub* stub) const = 0;
  virtual void setFlags(OdDbStub* stub, OdUInt32 mask) const = 0;
  virtual void clearFlags(OdDbStub* stub, OdUInt32 mask) const = 0;
  // The id (stub) of the owning object, or null.
  virtual OdDbStub* owner(const OdDbStub* stub) const = 0;
  // The stub's database, or null.
  virtual OdRxObject* database(const OdDbStub* stub) const = 0;
  // The stub a redirected stub stands for, or null.
  virtual OdDbStub* redirectionTarget(const OdDbStub* stub) const = 0;
};

// Installs the implementation (not owned; it outlives its installation); null removes it.
void odgsSetStubQueries(const OdGsStubQueries* queries) noexcept;
const OdGsStubQueries* odgsStubQueries() noexcept;

// The queries through the installed implementation, with the answers above when there is none
// or the stub is null.
OdUInt32 odgsStubFlags(const OdDbStub* stub) noexcept;
void odgsSetStubFlags(OdDbStub* stub, OdUInt32 mask) noexcept;
void odgsClearStubFlags(OdDbStub* stub, OdUInt32 mask) noexcept;
OdDbStub* odgsStubOwner(const OdDbStub* stub) noexcept;
OdRxObject* odgsStubDatabase(const OdDbStub* stub) noexcept;
// The target of a stub flagged kRedirected, else null.
OdDbStub* odgsRedirectedStub(const OdDbStub* stub) noexcept;
