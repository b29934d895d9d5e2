#pragma once
// OdDbDictionaryWithDefault ("AcDbDictionaryWithDefault", DXF "ACDBDICTIONARYWDFLT"): a
// dictionary that also names one object as its default; nothing ties the default to the entries.
// The database's plot-style-name dictionary is one.

#include "database/core/dictionary/OdDbDictionary.h"

class OdDbDictionaryWithDefault : public OdDbDictionary {
  OD_DB_DECLARE_CLASS(OdDbDictionaryWithDefault);

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // No open check.
  OdDbObjectId defaultId() const;
  // No open check, no undo record, no modification notice.
  void setDefaultId(const OdDbObjectId& id);

  // The plain dictionary's fields, then the default as a hard pointer.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // The plain dictionary's groups, then 100 "AcDbDictionaryWithDefault" and the default (340).
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbDictionaryWithDefault(OdDbObjectImpl* impl) noexcept : OdDbDictionary(impl) {}
};
using OdDbDictionaryWithDefaultPtr = OdSmartPtr<OdDbDictionaryWithDefault>;
