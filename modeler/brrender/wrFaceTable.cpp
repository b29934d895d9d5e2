/*
 * Builds the per-face records of one tessellation pass and looks them up by face. The records keep
 * the brep's traversal order: a face without a wrapper leaves its default record in place, so the
 * others keep their positions. The table owns the wrappers, and a rebuild frees the old ones
 * first.
 */
#include "modeler/brrender/wrFaceTable.h"

#include "modeler/brrender/wrEdgeCache.h"
#include "modeler/brrender/wrSurface.h"
#include "modeler/brrender/wrSurfaceFactory.h"

#include "modeler/br/OdBrTraverser.h"

#include "geometry/nurbs/OdGeNurbCurve2d.h"

#include <memory>

wrFaceTable::~wrFaceTable() {
  clear();
}

void wrFaceTable::clear() {
  for (wrFaceEntry& entry : m_entries)
    delete entry.surface;
  m_entries.clear();
}

void wrFaceTable::build(const OdBrBrep& brep, const wrRenderParams* params) {
  clear();
  OdBrBrepFaceTraverser faces;
  if (faces.setBrep(brep) != eOk)
    return;
  OdUInt32 count = 0;
  for (; !faces.done(); faces.next())
    ++count;
  m_entries.resize(count);
  faces.restart();
  OdGeNurbCurve2d pcurve;
  for (OdUInt32 j = 0; j < count && !faces.done(); ++j, faces.next()) {
    const OdBrFace face = faces.getFace();
    // Held by a unique_ptr until the entry takes it over, so an exception from the parameter curve
    // check does not leak it.
    std::unique_ptr<wrSurface> wrapper(wrSurfaceFactory(face));
    if (!wrapper)
      continue;
    wrapper->m_reversed = !face.getOrientToSurface();
    wrapper->m_isolineMode = false;
    wrapper->m_pRenderParams = params;
    const bool usable = wrFaceParamCurvesMatch(face, wrapper->surface(), pcurve);
    wrFaceEntry& entry = m_entries[j];
    entry.face = face;
    entry.paramCurvesUsable = usable;
    entry.surface = wrapper.release();
  }
}

bool wrFaceTable::findFace(const OdBrFace& face, OdUInt32& index) const {
  for (OdUInt32 i = 0; i < m_entries.length(); ++i) {
    const wrFaceEntry& entry = m_entries[i];
    if (entry.surface && !entry.face.isNull() && entry.face.isEqualTo(face)) {
      index = i;
      return true;
    }
  }
  return false;
}
