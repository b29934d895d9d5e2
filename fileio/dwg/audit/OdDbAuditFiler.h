#pragma once
// The filers of the database audit. OdDbAuditFiler is the id filer an audited object writes its
// fields into: ownership references are checked (an object owned twice, an owned object whose
// owner id is another) and queued with the controller, so that the audit walks everything owned;
// doubles of 1e100 and more in objects of "AcDb" classes are reported. In fix mode the findings
// are repaired by copying the object's data through OdDbIdRemoveFiler (a duplicate ownership
// reference read back as null) and OdDbDoubleFixFiler (out-of-range doubles read back replaced).

#include "database/core/objects/OdDbMemoryFilers.h"

#include <set>

class OdAuditInfo;
class OdDbFilerController;
class OdDbObject;

class OdDbAuditFiler : public OdIdFiler {
public:
  using OdIdFiler::addReference;

  // A filer of the controller's database, reporting through the audit information.
  static OdSmartPtr<OdDbAuditFiler> createObject(OdDbFilerController* controller,
                                                 OdAuditInfo* auditInfo);

  OdDbFilerController* controller() const override { return m_pController; }

  // The audit of one object (open for write in fix mode, else for read): its own audit, then
  // the checks of the fields it writes, then in fix mode the repairs. Nothing for an object of
  // another database.
  void auditObject(OdDbObject* object);

  // An ownership reference written by the object being audited.
  void checkOwnedId(const OdDbObjectId& id);
  // A double of the object being audited out of range: counted and reported with the field
  // name, the value and the replacement a fix gives it.
  void reportBadDouble(const OdChar* fieldName, double value, double replacement);
  // The repairs of fix mode.
  void removeDuplicateReferences();
  void setOwners();
  void fixDoubles();

  void writeDouble(double value) override;
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writePoint2d(const OdGePoint2d& value) override;
  void writePoint3d(const OdGePoint3d& value) override;
  void writeVector2d(const OdGeVector2d& value) override;
  void writeVector3d(const OdGeVector3d& value) override;
  void writeScale3d(const OdGeScale3d& value) override;

protected:
  OdDbAuditFiler(OdDbFilerController* controller, OdAuditInfo* auditInfo);

private:
  // The components of one written value, by field name; `replacement` is what a fix gives.
  void checkComponents(const double* values, const OdChar* const* names, int count,
                       double replacement);
  void reset();

  OdDbFilerController* m_pController;
  OdAuditInfo* m_pAuditInfo;
  OdDbObject* m_pObject = nullptr;
  OdDbObjectId m_currentId;
  // Ids owned a second time, and objects whose owner id is another.
  std::set<OdDbObjectId> m_strip;
  std::set<OdDbObjectId> m_reown;
  OdInt32 m_badDoubles = 0;
  bool m_checkDoubles = true;
};
using OdDbAuditFilerPtr = OdSmartPtr<OdDbAuditFiler>;

// A memory copy filer (pages of 1024 bytes) through which one ownership reference reads back as
// the null id.
class OdDbIdRemoveFiler : public OdDbPagedDwgFiler {
public:
  static OdSmartPtr<OdDbIdRemoveFiler> createObject(OdDbDatabase* database,
                                                    const OdDbObjectId& removedId);

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;

protected:
  OdDbIdRemoveFiler(OdDbDatabase* database, const OdDbObjectId& removedId)
      : OdDbPagedDwgFiler(database), m_removedId(removedId) {}

private:
  OdDbObjectId m_removedId;
};

// A memory copy filer through which doubles, point and vector components of 1e100 and more in
// magnitude read back as 0, and scale components of that size or within [-1e-10, 1e-10] as 1.
class OdDbDoubleFixFiler : public OdDbPagedDwgFiler {
public:
  static OdSmartPtr<OdDbDoubleFixFiler> createObject(OdDbDatabase* database);

  OdDb::FilerType filerType() const override { return OdDb::kCopyFiler; }
  double readDouble() override;
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;

protected:
  using OdDbPagedDwgFiler::OdDbPagedDwgFiler;
};
