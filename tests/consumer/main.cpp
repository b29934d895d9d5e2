#include "database/core/DbCore.h"
#include "database/entities/DbEntities.h"
#include "database/services/DbServices.h"
#include "fileio/dwg/FileIoDwg.h"
#include "fileio/dxf/FileIoDxf.h"
#include "geometry/Geometry.h"
#include "graphics/system/GsSystem.h"
#include "graphics/vectorise/Vectorise.h"
#include "platform/Platform.h"
#include "runtime/Runtime.h"
#include "runtime/system/ExSystemServices.h"

int main() {
  OdString text(u"图形");
  OdError error(eInvalidInput);
  const OdGeVector3d axis = OdGeVector3d::kXAxis.crossProduct(OdGeVector3d::kYAxis);
  bool ok = text.length() == 2 && error.code() == eInvalidInput && axis == OdGeVector3d::kZAxis;

  static ExSystemServices services;
  oddbStartEngine(&services);
  {
    OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    xrecord->setFromResBufChain(OdResBuf::newRbFromOdString(1, text).get());
    ok = ok && xrecord->getResBufChain()->getString() == text;
  }
  oddbStopEngine();
  return ok ? 0 : 1;
}
