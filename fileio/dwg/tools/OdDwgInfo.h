#pragma once
// What a DWG file holds, collected through the readers: the file's header string and release,
// the header variables by name, the object map, and the objects per class after every object of
// the map was read. The lumdex-dwginfo tool prints it; tests check the same counts.

#include "database/core/OdDbObjectId.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/text/OdString.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class OdDbDatabase;
class OdDbObject;
template <class T>
class OdSmartPtr;
class OdDbHostAppServices;
class OdStreamBuf;

struct OdDwgInfo {
  std::string headerString;
  OdInt32 versionCode = 0;
  std::string releaseName;
  OdInt32 maintenanceVersion = 0;
  OdInt32 codePage = 0;
  // Header variables and their display texts, in name order.
  std::vector<std::pair<std::string, std::string>> variables;
  OdUInt32 objectMapCount = 0;
  // Objects per class name; proxies as "AcDbProxyEntity(original class)".
  std::map<std::string, OdUInt32> objectsPerClass;
  // Ids of the map that open to no object: erased ones, which the readers used up (round-trip
  // records of older releases), and the others, whose objects were lost.
  OdUInt32 consumedObjects = 0;
  OdUInt32 lostObjects = 0;
  // The host warnings of the read: code, message, and the object's class and handle; then the
  // warnings the host heard as texts.
  std::vector<std::string> warnings;
};

// Host warnings as a host records them (code and object id).
using OdDwgInfoWarnings = std::vector<std::pair<OdResult, OdDbObjectId>>;

// The class name an object counts under: its class, proxies with the class they stand for.
OdString oddbDwgInfoClassName(const OdDbObject* object);

// Counts every object of the database's map; only those still unread are opened (which reads them).
void oddbCountObjectsPerClass(OdDbDatabase* database, OdDwgInfo& info);

// One line per id of the database's map, in handle order: the handle in hexadecimal, a tab and
// the class name the object counts under, "(erased)" for an id whose object the readers used up
// or "(lost)" for one that opens to no object. Unread objects are opened (which reads them).
std::string oddbListObjects(OdDbDatabase* database);

// Reads the stream completely through the host and fills the description. OdError on failure.
// `warnings`, when given, is the list the host fills; its entries are described while the
// database still lives. `texts`, when given, is the list of warning texts the host fills (those
// that carry no object id among them). `keptDatabase`, when given, receives the database read,
// so that the caller decides when it goes.
OdDwgInfo oddbCollectDwgInfo(OdStreamBuf* stream, OdDbHostAppServices* host,
                             const OdDwgInfoWarnings* warnings = nullptr,
                             const std::vector<OdString>* texts = nullptr,
                             OdSmartPtr<OdDbDatabase>* keptDatabase = nullptr);
