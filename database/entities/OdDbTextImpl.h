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

class OdMTextPlacementRecord;

class OdDbMTextImpl : public OdDbEntityImpl {
public:
  static OdDbMTextImpl* getImpl(const OdDbMText* mtext);

  // The angle of the vector in the plane of the placement's normal, 0 to 2π (a direction just
  // below 0, within 1e-10, keeps its small negative angle).
  static double angleInTextPlane(const OdMTextPlacementRecord& placement,
                                 const OdGeVector3d& vector);
  // Transforms the placement: location, axes, width and height. A transformation that mirrors
  // the text reverses the normal when `mirrorText` (MIRRTEXT) is set; otherwise the text stays
  // readable: a left-right mirror reverses the direction and swaps the attachment's column, any
  // other mirror swaps top and bottom rows.
  static void transformPlacement(OdMTextPlacementRecord& placement, const OdGeMatrix3d& transform,
                                 bool mirrorText);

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
