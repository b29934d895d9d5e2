/*
 * Adds the corners of a block reference's spatial filter polygon to the extents the base class
 * computes. Transforms and unbounded lines reported while the base class draws the outermost
 * drawable land in these overrides, so the block transform is already captured when draw goes on
 * to map the corners. The depth counter tells the outermost call from nested ones, and the
 * captured transform and the unbounded flag stay set between calls.
 */
#include "database/entities/planar/OdGiFastExtCalcForSpatialFilter.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/planar/OdDbInvertedClip.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "graphics/vectorise/OdGiClipBoundary.h"

namespace {

// The enabled or disabled spatial filter of an object, or null; a filter of a file that loaded as
// a proxy counts as none.
OdDbSpatialFilterPtr spatialFilterOf(const OdDbObject* object) {
  const OdDbObjectId extensionId = object->extensionDictionary();
  if (extensionId.isNull())
    return OdDbSpatialFilterPtr();
  const OdDbDictionaryPtr extension = OdDbDictionary::cast(extensionId.openObjectOrNull().get());
  if (extension.isNull())
    return OdDbSpatialFilterPtr();
  const OdDbObjectPtr filters = extension->openEntryByName(OdString(u"ACAD_FILTER"));
  if (filters.isNull() || OdDbObjectImpl::getImpl(filters.get())->isProxy())
    return OdDbSpatialFilterPtr();
  const OdDbDictionaryPtr filterDictionary = OdDbDictionary::cast(filters.get());
  if (filterDictionary.isNull())
    return OdDbSpatialFilterPtr();
  const OdDbObjectPtr filter = filterDictionary->openEntryByName(OdString(u"SPATIAL"));
  if (filter.isNull() || OdDbObjectImpl::getImpl(filter.get())->isProxy())
    return OdDbSpatialFilterPtr();
  return OdDbSpatialFilter::cast(filter.get());
}

} // namespace

void OdGiFastExtCalcForSpatialFilter::pushModelTransform(const OdGeMatrix3d& transform) {
  OdGiFastExtCalc::pushModelTransform(transform);
  // A later push must not replace the first matrix, since draw maps the corners with it.
  if (!m_transformCaptured) {
    m_capturedTransform = transform;
    m_transformCaptured = true;
  }
}

void OdGiFastExtCalcForSpatialFilter::xline(const OdGePoint3d&, const OdGePoint3d&) {
  m_unboundedSeen = true;
}

void OdGiFastExtCalcForSpatialFilter::ray(const OdGePoint3d&, const OdGePoint3d&) {
  m_unboundedSeen = true;
}

void OdGiFastExtCalcForSpatialFilter::draw(const OdGiDrawable* drawable) {
  const bool outermost = m_depth == 0;
  ++m_depth;
  // Restores the depth on early returns and on exceptions too; otherwise the next top-level
  // drawable would count as nested and lose its polygon.
  struct Leave {
    OdUInt32& depth;
    ~Leave() { --depth; }
  } leave{m_depth};
  OdGiFastExtCalc::draw(drawable);
  const auto* object = outermost ? dynamic_cast<const OdDbObject*>(drawable) : nullptr;
  if (object == nullptr)
    return;
  const OdDbSpatialFilterPtr filter = spatialFilterOf(object);
  if (filter.isNull())
    return;
  OdGiClipBoundary boundary;
  bool enabled = false;
  filter->fillClipBoundary(boundary, enabled, false);
  // The factors apply from right to left: out of clip space, through the inverse block reference
  // transform, then through the captured transform.
  const OdGeMatrix3d toWorld =
      m_capturedTransform * boundary.m_xInverseBlockRefXForm * boundary.m_xToClipSpace.inverse();
  const OdDbClipPolygon points = oddbClipRectangleCorners(boundary.m_Points);
  for (const OdGePoint2d& point : points) {
    const OdGePoint3d world = toWorld * OdGePoint3d(point.x, point.y, 0.0);
    // A line of zero length brings a single point into the extents.
    const OdGePoint3d line[2] = {world, world};
    worldLine(line);
  }
}
