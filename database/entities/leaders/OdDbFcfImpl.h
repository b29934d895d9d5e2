#pragma once
// The data of a feature control frame.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdString.h"

class OdDbFcf;
class OdDbFiler;

class OdDbFcfImpl : public OdDbEntityImpl {
public:
  static OdDbFcfImpl* getImpl(const OdDbFcf* frame);

  // Empties the cached layouts (none are kept yet).
  void invalidateLayout() { m_bLayoutValid = false; }
  // The text as the filer's file holds it: narrow through the effective text style's code
  // pages for file filers before 2007.
  OdString filedText(const OdDbFiler* filer, const OdDbFcf* frame) const;

  OdDbObjectId dimensionStyleId;
  OdGePoint3d location;
  OdString text;
  OdGeVector3d xDirection = OdGeVector3d::kXAxis;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  double legacyR14Value = 0.0;
  OdInt32 dimStyleChangeCount = 0;
  bool m_bLayoutValid = false;
  // Set by the first close of a new frame, which links it to its style.
  bool m_bClosed = false;
};
