#pragma once
// The base of the brep handles: a thin, read-only view of one topology object of a loaded solid
// model (not owned, never counted: the model must outlive the handle) and the object-id path from
// the outermost owner down to the solid entity that holds the model. Copies share the path.

#include "modeler/br/OdBrEnums.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SharedPtr.h"

class OdBrBrep;
class OdDbStub;
class OdDbSubentityPath; // database/entities/base/OdDbSubentityPath.h
class OdIBrEntity;

// The ids of an object-id path as the stubs they wrap.
using OdBrIdPath = OdArray<OdDbStub*>;
using OdBrIdPathPtr = OdSharedPtr<OdBrIdPath>;

class OdBrEntity {
public:
  OdBrEntity() = default;
  OdBrEntity(const OdBrEntity&) = default;
  OdBrEntity& operator=(const OdBrEntity&) = default;
  virtual ~OdBrEntity();

  // True without an implementation or when the implementation says it is null. Never throws.
  bool isNull() const;
  // The same topology object (both null counts as equal); paths are not compared.
  bool isEqualTo(const OdBrEntity& other) const;

  // {path ids, sub-entity type, index}: 121 without implementation or path or with an empty path,
  // 39 when the implementation cannot name itself. Defined where the database types are known.
  OdResult getSubentPath(OdDbSubentityPath& subPath) const;
  // Keeps a copy of the path's ids, then binds the handle to the brep (type 0) or to its face,
  // edge or vertex of that index (types 1 to 3; 189 when there is none, 3021 when the brep has
  // no model). 189 for any other type, the implementation unchanged.
  OdResult setSubentPath(OdBrBrep& brep, OdDbSubentityPath& subPath);

  // The same two operations on the bare stubs of the ids.
  OdResult getSubentIds(OdBrIdPath& ids, OdInt32& type, OdInt32& index) const;
  OdResult setSubentIds(const OdBrBrep& brep, const OdBrIdPath& ids, OdInt32 type, OdInt32 index);

  // The topology object; null for an uninitialised handle.
  OdIBrEntity* implementation() const { return m_pImp; }
  void setImplementation(OdIBrEntity* imp) { m_pImp = imp; }
  const OdBrIdPathPtr& idPath() const { return m_path; }
  void setIdPath(const OdBrIdPathPtr& path) { m_path = path; }

protected:
  // The implementation, or OdBrException 3021 when there is none.
  OdIBrEntity* checkedImp() const;

  OdIBrEntity* m_pImp = nullptr;
  OdBrIdPathPtr m_path;
};
