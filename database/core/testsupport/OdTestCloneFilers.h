#pragma once
// An id mapping that answers only its clone context, and a write-block clone filer over it: what
// objects that file differently by clone context need in a test.

#include "database/core/objects/OdDbIdMapping.h"

class OdTestContextMapping : public OdDbIdMapping {
public:
  explicit OdTestContextMapping(OdInt32 context) : m_context(context) {}
  bool lookup(OdDbIdPair&) const override { return false; }
  void assign(const OdDbIdPair&) override {}
  OdDbDatabase* destinationDatabase() const override { return nullptr; }
  OdDbDatabase* sourceDatabase() const override { return nullptr; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return 1; }
  OdDbObjectId xrefBlockId() const override { return OdDbObjectId(); }
  OdDbDeepCloneFilerPtr newDeepCloneFiler() override { return OdDbDeepCloneFilerPtr(); }
  OdDbDeepCloneFilerPtr newWblockCloneFiler() override { return OdDbDeepCloneFilerPtr(); }
  OdRxClass* destinationClass(OdRxClass* representedClass) override { return representedClass; }

private:
  OdInt32 m_context;
};

class OdTestWblockFiler : public OdDbDeepCloneFiler {
public:
  OdTestWblockFiler(OdDbIdMapping& mapping, OdDbDatabase* database)
      : OdDbDeepCloneFiler(mapping, database) {}
  OdDb::FilerType filerType() const override { return OdDb::kWblockCloneFiler; }
  void processQueue() override {}
};
