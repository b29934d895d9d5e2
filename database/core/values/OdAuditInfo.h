#pragma once
// OdAuditInfo: the record that travels through an audit or a recovery. Audit routines ask it for
// fix mode, report each error through printError and count errors found and fixed. The base
// prints nothing: its print operations are hooks for a derived class.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

#include <memory>

class OdRxObject;

class OdAuditInfo {
public:
  // Four texts and a word, kept for the host.
  struct LastInfo {
    OdString text1;
    OdString text2;
    OdString text3;
    OdString text4;
    OdInt32 word = 0;
  };

  OdAuditInfo();
  OdAuditInfo(const OdAuditInfo&) = delete;
  OdAuditInfo& operator=(const OdAuditInfo&) = delete;
  virtual ~OdAuditInfo();

  // Calls the form by name with the name of the object's class.
  virtual void printError(const OdRxObject* object, const OdString& value,
                          const OdString& validation, const OdString& defaultValue);
  // Does nothing in the base.
  virtual void printError(const OdString& name, const OdString& value, const OdString& validation,
                          const OdString& defaultValue);
  // Does nothing in the base.
  virtual void printInfo(const OdString& info);
  virtual const LastInfo* getLastInfo();
  virtual void setLastInfo(const LastInfo& lastInfo);

  void setFlagA();
  bool isFixMode() const;
  void setFixMode(bool fixErrors);
  OdInt32 objectsAudited() const;
  OdInt32 errorsFound() const;
  OdInt32 errorsFixed() const;
  OdInt32 numErrorsFixed() const { return errorsFixed(); }
  // Amounts are signed and added unchanged.
  void addErrorsFound(OdInt32 count);
  void addErrorsFixed(OdInt32 count);
  void incrementObjectsAudited();

private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};
