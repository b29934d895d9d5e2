// Block references on screen: the block drawn through the block transform and clipped by the
// reference's spatial filter, the attributes after it, and a placeholder text for external
// references that cannot be shown.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdXDataIterator.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <memory>

namespace {

// Whether the block record asks its annotative references to keep facing the layout: its
// "AcadAnnoPO" extended data holds 1070 = 1 right after the application name.
bool isPaperOriented(const OdDbBlockTableRecord* block) {
  // The extended data comes as a chain whose first item is the application name, so the test looks
  // at the second item. No data, or a chain that ends after the name, gives false.
  const OdResBufPtr data = block->getXData(OdLiteralString(u"AcadAnnoPO"));
  const OdResBufPtr first = data ? data->next() : OdResBufPtr();
  return first && first->groupCode() == 1070 && first->getInt16() == 1;
}

// The model transform turned about the eye's Z axis so that the block's X axis is seen
// horizontal in the viewport.
OdGeMatrix3d facingLayout(const OdGeMatrix3d& transform, const OdGiViewport& viewport) {
  const OdGeMatrix3d modelToEye = viewport.getModelToEyeTransform();
  // Only the direction of the axis matters here, and transforming a vector leaves out the
  // translation part of both matrices.
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  xAxis.transformBy(transform);
  xAxis.transformBy(modelToEye);
  // An X axis that points straight at or away from the eye has no direction on the screen to turn,
  // so the transform is returned as it came.
  if (xAxis.isParallelTo(OdGeVector3d::kZAxis))
    return transform;
  const double angle = std::atan2(xAxis.y, xAxis.x);
  // Read from right to left: block to model, model to eye, the turn, then back to model. An X axis
  // seen along (0, 1) gives an angle of 90 degrees, and the turn by -90 degrees brings it to (1,
  // 0).
  return viewport.getEyeToModelTransform() * OdGeMatrix3d::rotation(-angle, OdGeVector3d::kZAxis) *
         modelToEye * transform;
}

// Entries with |v| <= 1e-20 become exact zeros.
void flushTinyEntries(OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 4; ++row) {
    for (unsigned column = 0; column < 4; ++column) {
      if (std::fabs(matrix(row, column)) <= 1e-20)
        matrix(row, column) = 0.0;
    }
  }
}

// "Xref <path>" at the block's origin in the database's current (else standard) text style at
// its last height used.
void drawXrefPlaceholder(OdGiGeometry& geometry, OdDbDatabase* database,
                         const OdDbBlockTableRecord* block) {
  OdDbObjectId styleId = database->getTEXTSTYLE();
  if (styleId.isNull())
    styleId = database->getTextStyleStandardId();
  OdGiTextStyle style;
  oddbGetGiTextStyle(styleId, style);
  // The height comes from the text style record when that opens. Otherwise the style keeps the
  // size it had after oddbGetGiTextStyle.
  if (const OdDbTextStyleTableRecordPtr record =
          OdDbTextStyleTableRecord::cast(styleId.openObjectOrNull().get()))
    style.setTextSize(record->lastHeightUsed());
  const OdString text = OdString(u"Xref ") + block->pathName();
  // The position and axes are in block coordinates, so the caller must have the block's model
  // transform pushed. The length of -1 means the string runs to its terminating null.
  geometry.text(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, text.wideChars(),
                -1, false, &style);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Clipping

bool OdDbBlockReferenceImpl::pushSpatialClip(OdGiCommonDraw* draw, OdGiGeometry& geometry) const {
  // Follows extension dictionary, ACAD_FILTER and SPATIAL down to the filter, and gives up with
  // false at the first link that is missing, a proxy or disabled. True means that exactly one
  // boundary was pushed, which the caller then has to pop.
  const OdDbObjectId dictionaryId = extensionDictionary();
  if (dictionaryId.isNull() || !isResident())
    return false;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrNull().get());
  if (!dictionary)
    return false;
  const OdDbObjectPtr filters = dictionary->openEntryByName(OdString(u"ACAD_FILTER"));
  if (!filters || OdDbObjectImpl::getImpl(filters.get())->isProxy())
    return false;
  const OdDbDictionaryPtr filterDictionary = OdDbDictionary::castChecked(filters.get());
  const OdDbObjectPtr object = filterDictionary->openEntryByName(OdString(u"SPATIAL"));
  // A filter of a file loads as a proxy while filters are not read: it clips nothing.
  if (!object || OdDbObjectImpl::getImpl(object.get())->isProxy())
    return false;
  const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::castChecked(object.get());
  if (!filter->isEnabled())
    return false;
  try {
    OdGiClipBoundary boundary;
    bool enabled = true;
    // Filling is told whether this is a plot. Without a drawing context it counts as no plot.
    filter->fillClipBoundary(boundary, enabled,
                             draw->context() && draw->context()->isPlotGeneration());
    if (filter->isInverted()) {
      OdDbSpatialFilter::Points points;
      OdGeVector3d normal;
      double elevation = 0.0;
      double front = 0.0;
      double back = 0.0;
      // An inverted filter also hands over its outline points. Both boundaries go into a single
      // push, so one pop undoes them, as in the plain case.
      filter->getBoundary(points, normal, elevation, front, back, enabled);
      OdGiInvertedClipBoundary inverted;
      inverted.setPoints(points);
      geometry.pushClipBoundary(&boundary, &inverted);
    } else {
      geometry.pushClipBoundary(&boundary);
    }
  } catch (const OdError&) {
    // A filter whose boundary cannot be filled or pushed does not stop the drawing: the reference
    // is drawn unclipped, and false keeps the caller from popping a boundary.
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void OdDbBlockReferenceImpl::draw(OdGiCommonDraw* draw, OdGiGeometry& geometry,
                                  const OdDbBlockReference* entity) const {
  // Serves both drawing passes. World drawing passes a null entity, viewport drawing passes the
  // reference itself, and the steps that need a viewport hang on that difference.
  const OdDbBlockTableRecordPtr block = blockRecord();
  if (!block)
    return;
  auto* viewportDraw = entity ? dynamic_cast<OdGiViewportDraw*>(draw) : nullptr;
  OdDbBlkRefObjectContextDataPtr context;
  if (viewportDraw) {
    OdDbObjectContextDataPtr data;
    // A reference that is not visible in this viewport returns here, before anything is pushed.
    // Otherwise the call also delivers the context data used for the placement below.
    if (!oddbAnnotationVisibleInViewport(viewportDraw, entity, data))
      return;
    context = OdDbBlkRefObjectContextData::cast(data.get());
  }
  // This comes before the origin and the external reference status are read, so that both are
  // taken after the attempt to resolve.
  if (block->isFromExternalReference())
    const_cast<OdDbBlockTableRecord*>(block.get())->resolveXrefOnDemand();
  OdDbDatabase* contextDatabase =
      draw->context() ? dynamic_cast<OdDbDatabase*>(draw->context()->database()) : nullptr;

  // A context other than the default one brings its own position, scale and rotation. Its position
  // is in the entity's coordinate system and is turned to world coordinates with the reference's
  // normal. In all other cases the reference's own placement holds.
  OdGeMatrix3d transform = context && !context->isDefaultContext()
                               ? placement(oddbOcsToWorld(context->positionInEcs(), m_normal),
                                           context->scaleFactors(), context->rotation())
                               : placement();
  // The shift stands on the right and so acts first. With a base point of (5, 0, 0), the block's
  // point (5, 0, 0) moves to the origin and from there to the insertion point.
  const OdGePoint3d base = block->origin();
  if (!base.isEqualTo(OdGePoint3d::kOrigin))
    transform = transform * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - base);
  flushTinyEntries(transform);
  // Turning towards the layout needs a viewport and applies while TILEMODE is 0, that is, with a
  // paper space layout current. The setting is read from the database being drawn, which need not
  // be the reference's own.
  if (viewportDraw && contextDatabase && contextDatabase->getTILEMODE() == 0 &&
      isPaperOriented(block.get()))
    transform = facingLayout(transform, viewportDraw->viewport());
  const OdInt32 status = block->xrefStatus();

  const OdGiRegenType regenType = draw->regenType();
  bool clipped = false;
  bool transformed = false;
  // Both pushes are undone on every path: a stray transform would misplace what is drawn next.
  struct Pops {
    // The flags are held by reference, so the destructor sees their values at the moment of
    // leaving draw, not those at construction.
    OdGiGeometry& geometry;
    bool& transformed;
    bool& clipped;
    ~Pops() {
      if (transformed)
        geometry.popModelTransform();
      if (clipped)
        geometry.popClipBoundary();
    }
  } pops{geometry, transformed, clipped};
  geometry.pushModelTransform(transform);
  // Set after the push has succeeded: if the push throws, there is nothing for the destructor to
  // pop.
  transformed = true;
  // Status 0 and 1 are drawn with the clip, 2 and 3 are drawn without it, and anything above 3
  // gets the placeholder text in place of the block.
  if (status == 0 || status == 1)
    clipped = pushSpatialClip(draw, geometry);
  if (status > 3) {
    OdDbDatabase* own = database();
    // The placeholder is meant for display and extents. Other kinds of regeneration, exploding
    // among them, get nothing for such a reference.
    const bool shown = regenType == kOdGiRegenStandardDisplay ||
                       regenType == kOdGiRegenHideOrShade || regenType == kOdGiRegenRender ||
                       regenType == kOdGiRegenForExtents;
    if (shown && own)
      drawXrefPlaceholder(geometry, own, block.get());
  } else {
    geometry.draw(block.get());
  }
  // The flag is cleared before the pop so that the destructor does not pop a second time. The
  // attributes that follow are drawn without the block transform, but a pushed clip stays in force
  // until draw returns.
  transformed = false;
  geometry.popModelTransform();
  // Regeneration for exploding leaves the attributes out; explodeGeometry makes texts of them
  // itself.
  if (regenType != kOdGiRegenForExplode) {
    OdDbObjectIteratorPtr it = newIterator(true, true);
    if (!viewportDraw && !it->done()) {
      if (auto* worldGeometry = dynamic_cast<OdGiWorldGeometry*>(&geometry))
        worldGeometry->beginAttributeSegment();
    }
    for (; !it->done() && !draw->regenAbort(); it->step()) {
      const OdDbEntityPtr attribute = it->entity(OdDb::kForRead);
      if (!attribute)
        continue;
      // In viewport drawing the attribute's world draw leaves its drawing to its viewport draw;
      // the mark is cleared again on every path.
      const bool isAttribute = !OdDbAttribute::cast(attribute.get()).isNull();
      struct Deferred {
        const OdDbObject* attribute;
        ~Deferred() {
          if (attribute)
            OdDbAttributeImpl::setDrawDeferred(attribute, false);
        }
      } deferred{isAttribute ? attribute.get() : nullptr};
      if (isAttribute)
        OdDbAttributeImpl::setDrawDeferred(attribute.get(), viewportDraw != nullptr);
      geometry.draw(attribute.get());
    }
  }
}

// The flag is added to what the base class answers, so the traits set there are kept.
OdUInt32 OdDbBlockReference::subSetAttributes(OdGiDrawableTraits* traits) const {
  return OdDbEntity::subSetAttributes(traits) | kDrawableIsCompoundObject;
}

bool OdDbBlockReference::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // False asks the vectoriser to call subViewportDraw, where the scale and visibility for each
  // viewport are known. Annotative blocks take that path for the regeneration types below
  // kOdGiRegenForExtents. From there on they are drawn here with the reference's own placement.
  if (worldDraw->regenType() < kOdGiRegenForExtents && impl->isBlockAnnotative())
    return false;
  impl->draw(worldDraw, worldDraw->geometry(), nullptr);
  return true;
}

void OdDbBlockReference::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  // Passing the reference itself switches on the viewport steps in draw: the annotation context,
  // the visibility test and the turn towards the layout.
  OdDbBlockReferenceImpl::getImpl(this)->draw(viewportDraw, viewportDraw->geometry(), this);
}

bool OdDbBlockReferenceImpl::isBlockAnnotative() const {
  const OdDbBlockTableRecordPtr block = blockRecord();
  return block && OdDbObjectImpl::getImpl(block.get())->isAnnotative();
}
