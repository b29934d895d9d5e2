#pragma once
// OdGiDrawable: what the vectorisation pipeline draws, and OdGsCache, the graphics-system node
// that a drawable keeps between regenerations. Both are abstract here: database objects implement
// the drawable, the graphics system the node.

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

class OdDbStub;
class OdGeExtents3d;
class OdGiDrawableTraits;
class OdGiViewportDraw;
class OdGiWorldDraw;
class OdGiDrawable;
class OdGsModel;

// A graphics-system node. Its drawable does not own it; a drawable that goes away tells its node.
class OdGsCache : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsCache);

public:
  // The drawable this node stands for (opened when the node holds its id), or null once it has
  // gone.
  virtual OdSmartPtr<OdGiDrawable> underlyingDrawable() const = 0;
  // The drawable has been destroyed: the node must not reach it again.
  virtual void setDrawableNull() = 0;
  // The graphics model the node belongs to; null when it belongs to none.
  virtual OdGsModel* model() const { return nullptr; }
};

class OdGiDrawable : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiDrawable);

public:
  // What a drawable is; the vectoriser draws kinds 1, 2, 3 and 10 even when their traits fail
  // its visibility test.
  enum DrawableType : OdInt32 { kGeometry = 0 };
  // Flags of the answer of setAttributes.
  enum AttributeFlags : OdUInt32 {
    kDrawableIsEntity = 0x01,
    kDrawableUsesNesting = 0x02,      // its drawing enters other drawables
    kDrawableIsCompoundObject = 0x04, // what it contains takes its traits by block
    kDrawableInvisible = 0x10,
    kDrawableRegenDraw = 0x100,
  };

  virtual DrawableType drawableType() const { return kGeometry; }
  // The draw operations consult the overrules of the drawable's class while overruling is on
  // (OdGiDrawableOverrule); otherwise, and when the class has none, they call the sub* hooks,
  // where classes put their drawing.
  virtual OdUInt32 setAttributes(OdGiDrawableTraits* traits) const;
  // True: drawing is complete, no viewport drawing is needed.
  virtual bool worldDraw(OdGiWorldDraw* worldDraw) const;
  virtual void viewportDraw(OdGiViewportDraw* viewportDraw) const;
  // Whether the drawable lives in a database (it then has an id).
  virtual bool isPersistent() const = 0;
  // The stub of the drawable's id; null when it has none.
  virtual OdDbStub* id() const = 0;
  virtual void setGsNode(OdGsCache* gsNode) = 0;
  virtual OdGsCache* gsNode() const = 0;
  virtual OdUInt32 viewportDrawFlags(OdGiViewportDraw* viewportDraw) const;
  // eInvalidExtents, the extents untouched, unless a class knows its extents.
  virtual OdResult getGeomExtents(OdGeExtents3d& extents) const;
  virtual OdUInt32 regenFlags() const;

protected:
  friend class OdGiDrawableOverrule;

  virtual OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const;
  virtual bool subWorldDraw(OdGiWorldDraw* worldDraw) const;
  virtual void subViewportDraw(OdGiViewportDraw* viewportDraw) const;
  // 0.
  virtual OdUInt32 subViewportDrawFlags(OdGiViewportDraw* viewportDraw) const;
  // The low four bits of the custom flags of the drawable's class descriptor.
  virtual OdUInt32 subRegenFlags() const;
};

using OdGiDrawablePtr = OdSmartPtr<OdGiDrawable>;
