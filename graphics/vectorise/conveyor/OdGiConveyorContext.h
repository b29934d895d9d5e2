#pragma once
// OdGiConveyorContext: what a conveyor node may ask of the vectoriser that feeds it: the drawing
// context, the traits as set and as resolved, visibility, the drawable being drawn, the view,
// deviations and the draw-context flags, and the hooks called before each primitive and each
// text. The base vectoriser implements it.

#include "runtime/OdTypes.h"

class OdGePoint3d;
class OdGeVector3d;
class OdGiContext;
class OdGiDeviation;
class OdGiDrawable;
struct OdGiDrawableDesc;
class OdGiPathNode;
class OdGiSubEntityTraits;
struct OdGiSubEntityTraitsValues;
class OdGiViewport;
class OdGsView;

class OdGiConveyorContext {
public:
  // Bits of drawContextFlags.
  enum DrawContextFlags : OdUInt32 {
    // Polylines with a positive base marker are split into two-point pieces, one marker each.
    kSplitPolylinesByMarker = 0x100,
  };

  virtual ~OdGiConveyorContext() = default;

  virtual OdGiContext* giContext() const = 0;
  virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
  // The traits after ByLayer and ByBlock resolution.
  virtual const OdGiSubEntityTraitsValues& effectiveTraits() const = 0;
  // Applies every field of the record through the setters; answers effectiveTraits.
  virtual const OdGiSubEntityTraitsValues&
  setEffectiveTraits(const OdGiSubEntityTraitsValues& traits,
                     const OdGeVector3d* fillNormal = nullptr) = 0;
  // Neither the layer-off flag (0x1) nor the hidden flag (0x2) of the effective traits.
  virtual bool effectivelyVisible() const;
  virtual const OdGiDrawableDesc* currentDrawableDesc() const = 0;
  virtual const OdGiDrawable* currentDrawable() const = 0;
  virtual const OdGiViewport* giViewport() const = 0;
  virtual const OdGsView* gsView() const = 0;
  // The sub-entity traits as set, when subEntityTraits() sets the fields of this record with
  // setters that change nothing for a value equal to the field's; null by default.
  virtual const OdGiSubEntityTraitsValues* traitsAsSet() const;
  // Called before every primitive.
  virtual void onTraitsModified() = 0;
  // Called before every text with its position, direction and up vector; nothing by default.
  virtual void onTextProcessing(const OdGePoint3d& position, const OdGeVector3d& direction,
                                const OdGeVector3d& upVector);
  virtual bool regenAbort() const = 0;
  virtual const OdGiPathNode* currentDrawablePath() const = 0;
  virtual const OdGiDeviation& worldDeviation() const = 0;
  virtual const OdGiDeviation& modelDeviation() const = 0;
  virtual const OdGiDeviation& eyeDeviation() const = 0;
  // DrawContextFlags; 0 by default.
  virtual OdUInt32 drawContextFlags() const;
};
