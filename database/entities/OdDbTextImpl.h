#pragma once
// Implementations of the text entities.

#include "database/entities/OdDbEntityImpl.h"
#include "database/entities/OdDbText.h"
#include "database/entities/OdMTextPlacedFragment.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbTextObjectContextData;

// Normal and thickness come from OdDb2dEntityImpl.
class OdDbTextImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbTextImpl* getImpl(const OdDbText* text);

  // Sets the position from a point in world coordinates: its x and y in the text's plane become
  // the position (of the context data when one is given, and the text's own when there is none
  // or it is the default context), its z there the elevation.
  virtual void setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context);

  double m_elevation = 0.0;
  OdGePoint2d m_position; // in the text's own coordinate system
  double m_height = 0.0;
  double m_rotation = 0.0; // radians
};

class OdDbMTextImpl : public OdDbEntityImpl {
public:
  static OdDbMTextImpl* getImpl(const OdDbMText* mtext);

  OdGePoint3d m_location;
  bool m_bNeedsLayout = false;                // the cached fragments are out of date
  OdArray<OdMTextPlacedFragment> m_fragments; // cached until the next layout
};

class OdDbAttributeImpl : public OdDbTextImpl {
public:
  // As the text's setter; then a multi-line attribute's text goes one height above the point
  // along the text's up direction: in the multi-line context data of `context` (which must be
  // an OdDbMTextAttributeObjectContextData, else OdError_NotThatKindOfClass after the text part
  // is set) and, without a context or with the default one, in the embedded text.
  void setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context) override;

  OdDbMTextPtr m_pMText; // the embedded text of a multi-line attribute; null otherwise
};

OD_DB_DECLARE_LEAST_IMPL(OdDbAttributeDefinitionImpl, OdDbAttributeImpl)
