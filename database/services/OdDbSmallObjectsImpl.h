#pragma once
// Implementations of the small database objects.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/containers/OdArray.h"

class OdDbGroup;

class OdDbVbaProjectImpl : public OdDbObjectImpl {
public:
  // The project's bytes; empty at construction.
  OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> m_data;
};

class OdDbGroupImpl : public OdDbObjectImpl {
public:
  static OdDbGroupImpl* getImpl(const OdDbGroup* group);

  // Members that open as entities must have the group as persistent reactor (fix: added); any
  // other member is reported (fix: its id is set to null). The object base's audit has run.
  void auditMembers(OdDbGroup* group, OdAuditInfo* auditInfo);
  bool has(const OdDbObjectId& id) const;
  // An erased group stays in its database, so that closing it can take it off its members'
  // reactors.
  bool canFreeErased() override { return false; }

  OdString m_description;
  OdArray<OdDbObjectId> m_entityIds;
  bool m_unnamed = false;
  bool m_selectable = true;
};
