#include "modeler/acis/geom/Spl_sur.h"

#include "modeler/acis/ABException.h"

namespace ACIS {

Spl_sur::Spl_sur(File* file) : SUBTYPE_OBJECT(file) {}

void Spl_sur::read(AUXStreamIn&) {
  throw ABException(ABException::kNotImplemented);
}

void Spl_sur::write(AUXStreamOut&) {
  throw ABException(ABException::kNotImplemented);
}

OdAnsiString Spl_sur::subtypeName(OdInt32) const {
  return OdAnsiString("spl_sur");
}

OdGeSurface* Spl_sur::makeGeSurface() const {
  return nullptr;
}

const OdGeNurbSurface* Spl_sur::evaluatedSurface() {
  return nullptr;
}

} // namespace ACIS
