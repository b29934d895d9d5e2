#pragma once
// Protocol extensions of annotative objects. OdDbObjectContextPE reaches an object's context
// data per context; OdDbAnnotativeObjectPE makes an object annotative or not. Modules that know
// an object class's contexts attach them; the bases answer false, none or 3.
//
// findDecompositionMarker: the extended data a save to an older release leaves on an entity that
// stands for an annotative one.

#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/context/OdDbObjectContextData.h"

class OdDbEntity;
class OdGiViewportDraw;

class OdDbObjectContextPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContextPE);

public:
  virtual bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) const;
  // The object's data for the context, made when missing (null when the object cannot have it).
  virtual OdDbObjectContextDataPtr getContextData(const OdDbObject* object,
                                                  const OdDbObjectContext& context) const;
  virtual OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const;
  // The data marked default in the collection, or null.
  virtual OdDbObjectContextDataPtr getDefaultContextData(const OdDbObject* object,
                                                         const OdString& collectionName) const;
};
using OdDbObjectContextPEPtr = OdSmartPtr<OdDbObjectContextPE>;

class OdDbAnnotativeObjectPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbAnnotativeObjectPE);

public:
  virtual bool annotative(const OdDbObject* object) const;
  virtual OdResult setAnnotative(OdDbObject* object, bool annotative) const;
};
using OdDbAnnotativeObjectPEPtr = OdSmartPtr<OdDbAnnotativeObjectPE>;

// The extended data of "AcadAnnotativeDecomposition", else of
// "AcadAnnotativeMTextDecomposition", else of "AcadNonAnnoHatchDecomposition"; null for none.
OdResBufPtr findDecompositionMarker(const OdDbEntity* entity);

// Whether the entity shows in the viewport at the viewport's annotation scale, and the context
// data to draw it with: a non-annotative entity is visible with no context; an annotative one
// draws with its data for the current annotation scale (else its default data).
bool oddbAnnotationVisibleInViewport(OdGiViewportDraw* draw, const OdDbEntity* entity,
                                     OdDbObjectContextDataPtr& context);
