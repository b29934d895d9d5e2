#pragma once
// The implementation base of the actions: the selection, the location, the filed value list and
// the mode byte its kinds use, and the transform of the selection in a reference's
// representation.

#include "modules/dynblocks/elements/OdDbBlockAction.h"
#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"

class OdDbBlockRepresentationContext;

class OdDbBlockActionImpl : public OdDbBlockElementImpl {
public:
  static OdDbBlockActionImpl* getImpl(const OdDbBlockAction* action) {
    return static_cast<OdDbBlockActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  // The representation context the caller of the evaluation put into the context; null without
  // one.
  static OdDbBlockRepresentationContext* representationContext(const OdDbEvalContext* context);

  // The selected elements first, as met: each one's node of the graph being evaluated is
  // transformed (a parameter that does not chain actions accepts its moved values at once;
  // elements without a node are passed over); then the selected entities' counterparts in the
  // representation, all together. False, no entity transformed, when the context misses one.
  bool transformSelection(OdDbBlockRepresentationContext* context,
                          const OdGeMatrix3d& xform) const {
    return transformIds(context, m_selection, xform);
  }
  // The same for a list of ids in place of the selection.
  static bool transformIds(OdDbBlockRepresentationContext* context, const OdDbObjectIdArray& ids,
                           const OdGeMatrix3d& xform);
  // The value of a connection of another node read as a real; false when the node id is 0 or no
  // node of the graph, or the node answers no real (OdError_NotThatKindOfClass for a node that is
  // no connectable).
  static bool connectedReal(const OdDbEvalExpr* self, OdDbEvalNodeId nodeId,
                            const OdString& valueName, double& value);

  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> m_idList; // filed only
  OdDbObjectIdArray m_selection;
  OdGePoint3d m_location;
  OdUInt8 m_modeByte = 0; // not filed by the base: the XY kind or the scale kind
};
