#pragma once
// OdDbMlineStyleImpl: the implementation of OdDbMlineStyle.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbMlineStyleImpl : public OdDbObjectImpl {
public:
  struct Element {
    double m_offset = 0.0;
    OdCmColor m_color;
    OdDbObjectId m_linetypeId;
  };

  OdString m_name;
  OdArray<Element> m_elements;
};
