#pragma once
// The implementation of the index base: the date of its last update.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/planar/OdDbFilter.h"

class OdDbIndexImpl : public OdDbObjectImpl {
public:
  static OdDbIndexImpl* getImpl(const OdDbIndex* index) {
    return static_cast<OdDbIndexImpl*>(OdDbObjectImpl::getImpl(index));
  }

  // Day 0, 0 ms at construction.
  OdJulianDateTime m_lastUpdatedAt;
};
