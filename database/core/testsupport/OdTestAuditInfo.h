#pragma once
// An audit information that keeps every error and info line printed through it: OdTestAuditInfo
// over the base (objects named by their class), OdTestDbAuditInfo over the database layer's
// (objects named by class and handle).

#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditInfo.h"

#include <vector>

template <class Base>
class OdTestAuditInfoOf : public Base {
public:
  struct Error {
    OdString name;
    OdString value;
    OdString validation;
    OdString defaultValue;
  };

  using Base::printError;
  // The form by object reaches this one through the base.
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    m_errors.push_back({name, value, validation, defaultValue});
  }
  void printInfo(const OdString& info) override { m_infos.push_back(info); }

  std::vector<Error> m_errors;
  std::vector<OdString> m_infos;
};

using OdTestAuditInfo = OdTestAuditInfoOf<OdAuditInfo>;
using OdTestDbAuditInfo = OdTestAuditInfoOf<OdDbAuditInfo>;
