#pragma once
// The overrules of entity operations, registered by the database module: grips and stretch
// points, snap points, transformation (transform, transformed copy, explode, dragging),
// subentities, highlighting, visibility, and geometry (intersection and extents).

#include "runtime/objects/RxOverrule.h"

class OdDbGripOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbGripOverrule);
};

class OdDbOsnapOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbOsnapOverrule);
};

class OdDbTransformOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbTransformOverrule);
};

class OdDbSubentityOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbSubentityOverrule);
};

class OdDbHighlightOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbHighlightOverrule);
};

class OdDbVisibilityOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbVisibilityOverrule);
};

class OdDbGeometryOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbGeometryOverrule);
};
