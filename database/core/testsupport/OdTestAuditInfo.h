#pragma once
// An OdAuditInfo that keeps every error and info line printed through it.

#include "database/core/values/OdAuditInfo.h"

#include <vector>

class OdTestAuditInfo : public OdAuditInfo {
public:
  struct Error {
    OdString name;
    OdString value;
    OdString validation;
    OdString defaultValue;
  };

  using OdAuditInfo::printError;
  // The form by object reaches this one through the base.
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    m_errors.push_back({name, value, validation, defaultValue});
  }
  void printInfo(const OdString& info) override { m_infos.push_back(info); }

  std::vector<Error> m_errors;
  std::vector<OdString> m_infos;
};
