#pragma once
// Filing an object into proxy data for a save to a release that does not know its class. Proxies
// live in a higher library, which installs the maker while its module runs; without it no proxy
// is made.

#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/SmartPtr.h"

class OdDbObject;

// A new proxy (a proxy entity for an entity, with its properties and graphics) holding the object's
// data of the release `version` (maintenance release `maintenance`); not in a database yet.
using OdDbProxyDataMaker = OdSmartPtr<OdDbObject> (*)(const OdDbObject* object,
                                                      OdDb::DwgVersion version,
                                                      OdDb::MaintReleaseVer maintenance);

// Installs the maker (null removes it); returns the one installed before.
OdDbProxyDataMaker oddbSetProxyDataMaker(OdDbProxyDataMaker maker);
// The installed maker's proxy; null when none is installed.
OdSmartPtr<OdDbObject> oddbMakeProxyDataForSave(const OdDbObject* object, OdDb::DwgVersion version,
                                                OdDb::MaintReleaseVer maintenance);
// Replaces the object in its database by a proxy of its data for the save (maintenance release
// 0) and prepares the proxy for it; erases the object where no proxy can be made.
void oddbReplaceByProxyForSave(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version);
