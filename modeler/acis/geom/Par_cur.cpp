#include "modeler/acis/geom/Par_cur.h"

#include "modeler/acis/ABException.h"

namespace ACIS {

Par_cur::Par_cur(File* file) : SUBTYPE_OBJECT(file) {}

void Par_cur::read(AUXStreamIn&) {
  throw ABException(ABException::kNotImplemented);
}

void Par_cur::write(AUXStreamOut&) {
  throw ABException(ABException::kNotImplemented);
}

OdAnsiString Par_cur::subtypeName(OdInt32) const {
  return OdAnsiString("par_cur");
}

const OdGeNurbCurve2d* Par_cur::parameterCurve() const {
  return nullptr;
}

} // namespace ACIS
