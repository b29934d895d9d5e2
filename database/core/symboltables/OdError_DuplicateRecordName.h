#pragma once
// OdError_DuplicateRecordName: error 104 "Duplicate Record name", carrying the id of the record
// that holds the name.

#include "database/core/objects/OdError_WithId.h"

class OdError_DuplicateRecordName : public OdError_WithId {
public:
  explicit OdError_DuplicateRecordName(const OdDbObjectId& holderId)
      : OdError_WithId(eDuplicateRecordName, holderId) {}
};
