#pragma once
// OdDbAuditController: the filer controller that audits a whole database ("OdDbAuditController",
// made by class name by OdDbDatabase::audit). Its queue of ids is the walk of the audit: every
// object reached through ownership references from the symbol tables and the named-objects
// dictionary is audited once (the owned mark of an id is the visited mark).

#include "database/core/values/OdDbFilerController.h"

class OdDbDictionary;
class OdRxClass;

class OdDbAuditController : public OdDbFilerController {
  OD_RX_DECLARE_CLASS(OdDbAuditController);

public:
  // Finishing the load, the header, the symbol tables (registered applications, text styles,
  // UCSs, linetypes, layers, dimension styles, blocks, viewports, views), the named-objects
  // dictionary and the cycles of block references, in this order.
  void auditDatabase(OdDbDatabase* database, OdAuditInfo* auditInfo) override;
  // Opens each object (for write in fix mode, else for read) and audits it; objects that do not
  // open are passed over.
  void auditObjects(const OdDbObjectId& startId, OdAuditInfo* auditInfo,
                    OdDbDwgFiler* auditFiler) override;
};
using OdDbAuditControllerPtr = OdSmartPtr<OdDbAuditController>;

// The standard entries of the named-objects dictionary must be of their classes (a wrong one is
// reported and, in fix mode, erased); then the dictionary and what it owns are audited. A
// dictionary id that opens as no dictionary is OdError 63.
void oddbAuditNamedObjectsDictionary(const OdDbObjectId& dictionaryId, OdAuditInfo* auditInfo,
                                     OdDbDwgFiler* auditFiler);
// The entry of the key, when it exists and opens, must be of the class or derived from it.
void oddbAuditDictionaryEntryClass(OdDbDictionary* dictionary, const OdRxClass* expectedClass,
                                   OdAuditInfo* auditInfo, const OdString& key);
