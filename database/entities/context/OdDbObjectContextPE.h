#pragma once
// Protocol extensions of annotative objects. OdDbObjectContextPE reaches an object's context
// data per context; OdDbAnnotativeObjectPE makes an object annotative or not. Modules that know
// an object class's contexts attach them.
//
// findDecompositionMarker: the extended data a save to an older release leaves on an entity that
// stands for an annotative one.

#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "graphics/vectorise/OdGiTypes.h"

class OdDbEntity;
class OdGiCommonDraw;
class OdGiViewportDraw;

// The object-context extension interface: which collections an object keeps context data for,
// and adding and removing its contexts. Every database object answers it: through the default
// extension attached to OdDbObject unless its class (or a nearer ancestor) has its own.
class OdDbObjectContextInterface : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContextInterface);

public:
  virtual bool supportsCollection(const OdDbObject* object,
                                  const OdString& collectionName) const = 0;
  virtual bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) const = 0;
  virtual OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const = 0;
  virtual OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) const = 0;
};
using OdDbObjectContextInterfacePtr = OdSmartPtr<OdDbObjectContextInterface>;

// What an object of a class without contexts answers: false, false, 4 and 4.
class OdDbObjectContextDefaultPE : public OdDbObjectContextInterface {
  OD_RX_DECLARE_CLASS(OdDbObjectContextDefaultPE);

public:
  bool supportsCollection(const OdDbObject* object, const OdString& collectionName) const override;
  bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) const override;
};

// The extension of annotative classes, which keep context data: the data operations besides.
// The bases answer as the default extension does and give no data.
class OdDbObjectContextPE : public OdDbObjectContextInterface {
  OD_RX_DECLARE_CLASS(OdDbObjectContextPE);

public:
  bool supportsCollection(const OdDbObject* object, const OdString& collectionName) const override;
  bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  virtual OdResult setDefaultContext(OdDbObject* object, const OdDbObjectContext& context) const;
  // The data marked default in the collection, or null.
  virtual OdDbObjectContextDataPtr getDefaultContextData(const OdDbObject* object,
                                                         const OdString& collectionName) const;
  // New (empty) data of the object's class for the context, or null.
  virtual OdDbObjectContextDataPtr createContextData(const OdDbObject* object,
                                                     const OdDbObjectContext& context) const;
  // The object's data for the context, or null.
  virtual OdDbObjectContextDataPtr getContextData(const OdDbObject* object,
                                                  const OdDbObjectContext& context) const;
};
using OdDbObjectContextPEPtr = OdSmartPtr<OdDbObjectContextPE>;

// The common base of the dimensions' extensions.
class OdDbObjectContextDimPE : public OdDbObjectContextPE {
  OD_RX_DECLARE_CLASS(OdDbObjectContextDimPE);
};

// The extensions of the annotative classes. The queries answer from the object's context-data
// manager; addContext makes the data of the class (the first data of a collection becomes the
// default) and stores it with the object; removeContext answers 3 without a manager or list and
// 26 for a context without data; setDefaultContext moves the default flag.
class OdDbObjectContextAnnotPE : public OdDbObjectContextPE {
public:
  bool supportsCollection(const OdDbObject* object, const OdString& collectionName) const override;
  bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult setDefaultContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdDbObjectContextDataPtr getDefaultContextData(const OdDbObject* object,
                                                 const OdString& collectionName) const override;
  OdDbObjectContextDataPtr getContextData(const OdDbObject* object,
                                          const OdDbObjectContext& context) const override;
};

// The dimensions' queries, over the dimensions' base.
class OdDbObjectContextDimAnnotPE : public OdDbObjectContextDimPE {
public:
  bool supportsCollection(const OdDbObject* object, const OdString& collectionName) const override;
  bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult setDefaultContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdDbObjectContextDataPtr getDefaultContextData(const OdDbObject* object,
                                                 const OdString& collectionName) const override;
  OdDbObjectContextDataPtr getContextData(const OdDbObject* object,
                                          const OdDbObjectContext& context) const override;
};

#define ODDB_OBJECT_CONTEXT_PE(ClassName, Base)                                                    \
  class ClassName : public Base {                                                                  \
    OD_RX_DECLARE_CLASS(ClassName);                                                                \
                                                                                                   \
  public:                                                                                          \
    OdDbObjectContextDataPtr createContextData(const OdDbObject* object,                           \
                                               const OdDbObjectContext& context) const override;   \
    OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const override;      \
  };

// Hatch data by collection: scale data for annotation scales, view data for the view collection,
// none for others (addContext: OdError 61); the pattern lines scaled by 1 / factor.
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextHatchPE, OdDbObjectContextAnnotPE)
// The defined height, then width, divided by the scale's factor.
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextMTextPE, OdDbObjectContextAnnotPE)
// Text data; attributes and attribute definitions get multi-line attribute data.
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextTextPE, OdDbObjectContextAnnotPE)
// The embedded multi-line text first gets the context (a single-line attribute becomes a
// multi-line one).
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextAttributePE, OdDbObjectContextTextPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextLeaderPE, OdDbObjectContextAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextMLeaderPE, OdDbObjectContextAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextFcfPE, OdDbObjectContextAnnotPE)
// The block reference and its attributes get, lose and default the context together.
class OdDbObjectContextBlkRefPE : public OdDbObjectContextAnnotPE {
  OD_RX_DECLARE_CLASS(OdDbObjectContextBlkRefPE);

public:
  OdDbObjectContextDataPtr createContextData(const OdDbObject* object,
                                             const OdDbObjectContext& context) const override;
  OdResult addContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) const override;
  OdResult setDefaultContext(OdDbObject* object, const OdDbObjectContext& context) const override;
};
// Dimension data: the data of a second scale has no block (built anew by the recompute).
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextAlDimPE, OdDbObjectContextDimAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextAngDimPE, OdDbObjectContextDimAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextDmDimPE, OdDbObjectContextDimAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextOrdDimPE, OdDbObjectContextDimAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextRaDimPE, OdDbObjectContextDimAnnotPE)
ODDB_OBJECT_CONTEXT_PE(OdDbObjectContextRaDimLrgPE, OdDbObjectContextRaDimPE)
#undef ODDB_OBJECT_CONTEXT_PE

// Registers the extension classes and attaches them to their entity classes; the second detaches
// and unregisters them.
void oddbRegisterObjectContextExtensions();
void oddbUnregisterObjectContextExtensions();

// The object's OdDbObjectContextInterface extension as OdDbObjectContextPE; null when it has
// only the default one.
OdDbObjectContextPEPtr oddbObjectContextPE(const OdDbObject* object);
// Makes the object's context data for the context through its OdDbObjectContextPE;
// OdError_NotThatKindOfClass when it has none (the factory of the context-data manager's
// in-memory form).
OdDbObjectContextDataPtr oddbCreateContextDataThroughPE(const OdDbObject* object,
                                                        const OdDbObjectContext& context);

// Registers the interface, the default extension (attached to OdDbObject), the data extension
// and the dimensions' base; the second detaches and unregisters them in reverse.
void oddbRegisterObjectContextInterface();
void oddbUnregisterObjectContextInterface();

// Whether an object is annotative, and switching it: the state lives in the object's
// "AcadAnnotative" extended data ("AnnotativeData") and, for entities, its annotation-scale
// context data. This base answers false, 3, false, 3 and 3.
class OdDbAnnotativeObjectPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbAnnotativeObjectPE);

public:
  virtual bool annotative(const OdDbObject* object) const;
  virtual OdResult setAnnotative(OdDbObject* object, bool annotative) const;
  // Unused by the system: the boolean false, 3.
  virtual OdResult annotativeQueryA(const OdDbObject* object, bool& result) const;
  // The sixth item of the data is a 1070 equal to 1.
  virtual bool isShownAtAllScales(const OdDbObject* object) const;
  virtual OdResult setShownAtAllScales(OdDbObject* object, bool shown) const;
  // Unused by the system: 3.
  virtual OdResult annotativeHookB(const OdDbObject* object) const;
};
using OdDbAnnotativeObjectPEPtr = OdSmartPtr<OdDbAnnotativeObjectPE>;

// The extended data of "AcadAnnotativeDecomposition", else of
// "AcadAnnotativeMTextDecomposition", else of "AcadNonAnnoHatchDecomposition"; null for none.
OdResBufPtr findDecompositionMarker(const OdDbEntity* entity);

// The annotation scale a drawing shows an annotative object at: the current context of the
// database's annotation-scale collection for the object without a drawing, from regeneration type
// `currentFrom` on (by default explode, proxy graphics and extents) or with TILEMODE on; else the
// annotation scale of the viewport being drawn, when it has one; else again the current context.
OdDbObjectContextPtr oddbAnnotationScaleForDraw(const OdGiCommonDraw* draw, OdDbDatabase* database,
                                                const OdDbObject* object,
                                                OdGiRegenType currentFrom = kOdGiRegenForExplode);

// Whether the entity shows in the viewport at the viewport's annotation scale, and the context
// data to draw it with: a non-annotative entity is visible with no context; an annotative one
// draws with its data for the current annotation scale (else its default data).
bool oddbAnnotationVisibleInViewport(OdGiViewportDraw* draw, const OdDbEntity* entity,
                                     OdDbObjectContextDataPtr& context);
