#pragma once
// The pending transform of a proxy entity: a transformed proxy cannot change the data of the
// entity it stands for, so the matrix is kept in an OdDbProxyEntityData under "ACAD_PROXY_DATA"
// of its extension dictionary, and the real entity applies it once when it is back
// (oddbApplyPendingProxyTransform).

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

class OdDbEntity;

class OdDbProxyEntityData : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbProxyEntityData)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdGeMatrix3d matrix() const;
  void setMatrix(const OdGeMatrix3d& matrix);

  // The sixteen entries row by row as doubles.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbProxyEntityData", then entry k under group 41 + k: 41 to 49 as doubles, 50 to 56
  // through the angle writer (degrees on file).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbProxyEntityData(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbProxyEntityDataPtr = OdSmartPtr<OdDbProxyEntityData>;

// The key of the pending transform in an extension dictionary.
inline constexpr const OdChar* kProxyDataKey = u"ACAD_PROXY_DATA";

// When the entity's extension dictionary holds "ACAD_PROXY_DATA": transforms the entity by its
// matrix, erases the entry and, when the dictionary is then empty, the dictionary. The entry
// stays when the entity refuses the transform (its error is thrown); an entry of another class
// gives OdError_NotThatKindOfClass.
void oddbApplyPendingProxyTransform(OdDbEntity* entity);
