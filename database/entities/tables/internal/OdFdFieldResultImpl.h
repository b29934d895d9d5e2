#pragma once
// The result a field's evaluation hands to its evaluator.

#include "database/entities/tables/OdFdFieldEngine.h"
#include "database/entities/tables/OdValue.h"

class OdFdFieldResultImpl : public OdFdFieldResult {
public:
  void setValue(const OdValue* value) override {
    m_value = value ? OdFieldValue(*value) : OdFieldValue();
  }
  void setEvaluationStatus(OdInt32 status, OdInt32 errorCode,
                           const OdString& errorMessage) override {
    m_status = status;
    m_errorCode = errorCode;
    m_errorMessage = errorMessage;
  }

  OdFieldValue m_value;
  // 1 while made for an evaluation; 2 is success.
  OdInt32 m_status = 1;
  OdInt32 m_errorCode = 0;
  OdString m_errorMessage;
};
