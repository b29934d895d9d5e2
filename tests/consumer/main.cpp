#include "geometry/Geometry.h"
#include "runtime/Runtime.h"

int main() {
  OdString text(u"图形");
  OdError error(eInvalidInput);
  const OdGeVector3d axis = OdGeVector3d::kXAxis.crossProduct(OdGeVector3d::kYAxis);
  const bool ok = text.length() == 2 && error.code() == eInvalidInput && axis == OdGeVector3d::kZAxis;
  return ok ? 0 : 1;
}
