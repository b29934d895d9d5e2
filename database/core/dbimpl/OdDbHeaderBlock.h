#pragma once
// The header variables of a drawing, in field order, with their initial values
// (OdDbHeaderVars.def lists them once). CANNOSCALE's field holds the current annotation scale once
// it is known (OdDbDatabaseImpl::currentAnnoScale), kept as a plain object reference so that the
// block needs no definition of the scale class.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

class OdDbAnnotationScale;
using OdDbAnnotationScalePtr = OdSmartPtr<OdDbAnnotationScale>;

// The field type of a header variable: the getter's type, but for the current annotation scale.
template <class T>
struct OdDbHeaderFieldType {
  using type = T;
};
template <>
struct OdDbHeaderFieldType<OdDbAnnotationScalePtr> {
  using type = OdRxObjectPtr;
};

struct OdDbHeaderBlock {
#define ODDB_HEADER_VAR(valueType, name, initial, kind, access)                                    \
  OdDbHeaderFieldType<valueType>::type m_##name = initial;
#include "database/core/dbimpl/OdDbHeaderVars.def"
};
