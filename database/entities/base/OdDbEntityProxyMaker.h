#pragma once
// The maker of proxy entities that a save for an older release replaces entities by: the proxy
// library lies above the entities, so its module installs the maker at start.

#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/SmartPtr.h"

class OdDbEntity;
class OdDbObject;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

// A proxy entity holding the entity's data and graphics for the release, not in a database.
using OdDbEntityProxyMaker = OdDbObjectPtr (*)(const OdDbEntity* entity, OdDb::DwgVersion version);

// Installs the maker (null removes it); returns the one installed before.
OdDbEntityProxyMaker oddbSetEntityProxyMaker(OdDbEntityProxyMaker maker);
// The proxy the installed maker makes of the entity; null without a maker.
OdDbObjectPtr oddbMakeEntityProxy(const OdDbEntity* entity, OdDb::DwgVersion version);
