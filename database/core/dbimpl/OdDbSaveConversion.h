#pragma once
// The save conversion shared by objects of classes that releases before AC1015 lack.

#include "database/core/values/OdDbConstants.h"

class OdDbObject;

// Up to AC1009 the object is erased; AC1010 to AC1014 erase it too unless the host's SAVEROUNDTRIP
// is on (as it is without host services), when DXF and binary DXF saves put a proxy of its data
// in its place (DWG saves keep it); later releases leave it.
void oddbDecomposeNewObjectForSave(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version);
