// The drawing of section objects, the geometry of their cut and the settings given to it.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "database/entities/sections/OdDbSection.h"
#include "database/entities/sections/OdDbSectionImpl.h"
#include "database/entities/sections/OdDbSectionSettings.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>

namespace {

// The plane is left out only outside an extents draw, in an active viewport of render mode 0.
bool planeFilled(const OdGiWorldDraw* worldDraw) {
  // An extents draw answers before any viewport is looked up, so the plane is part of the extents
  // even if the active viewport would not show it.
  if (worldDraw->regenType() >= kOdGiRegenForExtents)
    return true;
  // Each link of this chain may be missing: no context, database, open layout or viewport means
  // filled. An object of the wrong class raises an error instead, so only a viewport that was
  // really found can hide the plane.
  OdRxObject* drawDatabase = worldDraw->context() ? worldDraw->context()->database() : nullptr;
  if (!drawDatabase)
    return true;
  OdDbDatabase* database = OdDbDatabase::cast(drawDatabase).get();
  if (!database)
    throw OdError(eNotThatKindOfClass);
  const OdDbObjectPtr layoutObject = database->getActiveLayoutId().openObjectOrNull();
  if (layoutObject.isNull())
    return true;
  const OdDbLayoutPtr layout = OdDbLayout::cast(layoutObject.get());
  if (layout.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDbObjectPtr viewport = layout->findActiveViewportId().openObjectOrNull();
  if (viewport.isNull())
    return true;
  return OdAbstractViewPE::castChecked(viewport.get())->renderMode(viewport.get()) != 0;
}

OdCmColor packedColor(OdUInt32 word) {
  OdCmColor color;
  color.setColor(word);
  return color;
}

// The style of a section's plane: type 10, a translucent white face of the plane's opacity,
// internal use.
OdDbVisualStylePtr newSectionStyle(OdInt32 planeTransparency) {
  const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
  style->setType(10);

  OdStaticRxObject<OdGiFaceStyleImpl> face;
  face.setLightingModel(2);
  face.setLightingQuality(2);
  face.setFaceModifiers(0);
  // Transparency is a percentage and opacity a fraction: the default 70 gives (100 - 70) * 0.01 =
  // 0.3.
  face.setOpacityLevel((100 - planeTransparency) * 0.01, true);
  face.setSpecularAmount(30.0, false);
  face.setFaceColorMode(0);
  face.setMonoColor(packedColor(0xC2FFFFFF), false);
  style->setFaceStyle(face);

  // One colour word serves the intersection, edge and silhouette colours, so a change here alters
  // all three together.
  const OdCmColor index7 = packedColor(0xC3000007);
  OdStaticRxObject<OdGiEdgeStyleImpl> edge;
  edge.setEdgeModel(1);
  edge.setEdgeStyles(2);
  edge.setIntersectionColor(index7);
  edge.setObscuredColor(packedColor(0xC8000000));
  edge.setObscuredLinePattern(1);
  edge.setCreaseAngle(1.0);
  edge.setEdgeModifiers(8);
  edge.setEdgeColor(index7);
  edge.setOpacityLevel(1.0, false);
  edge.setEdgeWidth(1, false);
  edge.setOverhangAmount(6, false);
  edge.setJitterAmount(2, false);
  edge.setSilhouetteColor(index7);
  edge.setSilhouetteWidth(5);
  edge.setHaloGap(0, false);
  edge.setIsolines(0);
  edge.setHidePrecision(false);
  edge.setExtraEdgeSetting(0);
  edge.setIntersectionLinePattern(1);
  style->setEdgeStyle(edge);

  OdStaticRxObject<OdGiDisplayStyleImpl> display;
  display.setDisplaySettings(1);
  display.setBrightness(0.0);
  display.setShadowType(0);
  style->setDisplayStyle(display);
  style->setInternalFlag(true);
  return style;
}

// Draws single segments for subWorldDraw and numbers their selection markers. It holds references
// into the world draw, so it must not outlive that call. Counting starts at 2 because marker 1
// belongs to the plane.
class SegmentDrawer {
public:
  SegmentDrawer(OdGiWorldDraw* worldDraw, const OdGeVector3d& normal)
      : m_geometry(worldDraw->geometry()), m_traits(worldDraw->subEntityTraits()),
        m_normal(normal) {}

  void nextMarker() { m_traits.setSelectionMarker(m_marker++); }
  // Leaves the marker alone, so the segment is selected together with the one drawn before it.
  void line(const OdGePoint3d& from, const OdGePoint3d& to) {
    const OdGePoint3d points[2] = {from, to};
    m_geometry.polyline(2, points, &m_normal, -1);
  }
  void markedLine(const OdGePoint3d& from, const OdGePoint3d& to) {
    nextMarker();
    line(from, to);
  }

private:
  OdGiWorldGeometry& m_geometry;
  OdGiSubEntityTraits& m_traits;
  OdGeVector3d m_normal;
  OdGsMarker m_marker = 2;
};

} // namespace

bool OdDbSection::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbSectionImpl* impl = static_cast<const OdDbSectionImpl*>(requireOpenForRead());
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  const OdGeVector3d normal = impl->planeNormal();
  const OdArray<OdGePoint3d>& points = impl->m_points;
  const OdUInt32 n = impl->storedFrontCount();
  const OdUInt32 t = points.length();
  // Both offsets are added to the points, which is why the height below is negated here. With up
  // (0,0,1) and both heights 5, top is (0,0,5) and bottom is (0,0,-5).
  const OdGeVector3d top = impl->m_upDirection * impl->m_heightAbove;
  const OdGeVector3d bottom = impl->m_upDirection * -impl->m_heightBelow;

  const bool filled = planeFilled(worldDraw);
  traits.setSelectionMarker(1);
  if (filled) {
    // The true colour is kept and put back after the quads; otherwise the section line and the
    // other segments would be drawn in the plane colour.
    const OdCmPackedColor color = traits.trueColor();
    traits.setTrueColor(OdCmPackedColor(impl->m_planeColor.color()));
    OdCmPackedTransparency transparency;
    transparency.setAlphaFraction((100 - impl->m_planeTransparency) * 0.01);
    traits.setTransparency(transparency);
    // The style id is cached on the impl even though this draw is const, so the non-const pointer
    // is taken from the member.
    OdDbSectionImpl* cache = static_cast<OdDbSectionImpl*>(m_pImpl);
    // Regeneration types of 5 and above only look for an existing style; lower ones may add it to
    // the drawing's dictionary.
    traits.setVisualStyle(cache->sectionVisualStyleId(worldDraw->regenType() < 5).stub());
    // The face list is the vertex count 4 followed by four indexes into the quad. The quad runs
    // around its edge, top pair first and then the bottom pair backwards, so the face does not
    // cross itself.
    const OdInt32 faces[5] = {4, 0, 1, 2, 3};
    // Each pair of neighbouring front vertices gives one quad, so three vertices give two. With
    // none or one the loop does not run.
    for (OdUInt32 i = 1; i < n; ++i) {
      const OdGePoint3d quad[4] = {points[i - 1] + top, points[i] + top, points[i] + bottom,
                                   points[i - 1] + bottom};
      worldDraw->geometry().shell(4, quad, 5, faces);
    }
    traits.setVisualStyle(nullptr);
    traits.setTrueColor(color);
  }

  SegmentDrawer segments(worldDraw, normal);
  for (OdUInt32 i = 1; i < n; ++i)
    segments.markedLine(points[i - 1], points[i]);

  // The states rise as 1, 2, 4, so this test also lets a volume through: it gets the boundary
  // lines first and its own edges afterwards.
  if (impl->m_state >= kBoundary) {
    OdDbDatabase* database = impl->database();
    if (database) {
      // The layer is only looked up, and without it the current layer stays. Once set, it also
      // holds for the volume edges drawn further down.
      const OdDbObjectId defpoints = database->getLayerDefpointsId(false);
      if (!defpoints.isNull())
        traits.setLayer(defpoints.stub());
    }
    // The first segment joins the last front vertex to the first back point. Starting at 1 at
    // least keeps the unsigned i - 1 from wrapping when there are no front vertices. With n = 2
    // and t = 4 the front line has marker 2, the two back lines have 3 and 4, and the closing line
    // shares marker 4.
    for (OdUInt32 i = std::max(n, 1u); i < t; ++i)
      segments.markedLine(points[i - 1], points[i]);
    // Without points there is no closing line.
    if (t > 0)
      segments.line(points[t - 1], points[0]);
  }

  if (impl->m_state >= kVolume && t > 0) {
    // The top outline comes before the bottom one, and here the closing segment has a marker of
    // its own. Four points with n = 2 use markers 5 to 8 for the top, 9 to 12 for the bottom, then
    // 13 and 14 for the vertical edges.
    for (const OdGeVector3d& offset : {top, bottom}) {
      for (OdUInt32 i = 1; i < t; ++i)
        segments.markedLine(points[i - 1] + offset, points[i] + offset);
      segments.markedLine(points[t - 1] + offset, points[0] + offset);
    }
    // The vertical edges that the points can form.
    segments.markedLine(points[t - 1] + top, points[t - 1] + bottom);
    // With a single point, t - 2 would wrap around as an unsigned index.
    if (t >= 2)
      segments.markedLine(points[t - 2] + top, points[t - 2] + bottom);
  }
  return true;
}

OdDbObjectId OdDbSectionImpl::sectionVisualStyleId(bool create) {
  // Only the database's loading threads could race here; this engine reads on one thread.
  if (!m_visualStyleId.isNull())
    return m_visualStyleId;
  OdDbDatabase* owningDatabase = database();
  // The null answer is not final: the cached id stays null, so a later call, once the section is
  // in a database, searches again.
  if (!owningDatabase)
    return OdDbObjectId();
  const OdDbObjectId dictionaryId = owningDatabase->getVisualStyleDictionaryId(create);
  const OdDbObjectPtr object = dictionaryId.openObjectOrNull();
  if (object.isNull())
    return OdDbObjectId();
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get());
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  // The handle keeps the entries of different sections apart: a section with handle 2F uses the
  // key AcSection2F.
  OdString name(u"AcSection");
  name += objectId().getHandle().toHexString();
  m_visualStyleId = dictionary->getEntryId(name);
  // The dictionary is upgraded to write only when an entry is really added, so a plain lookup does
  // not modify it. The transparency goes into the style at this moment; an entry that already
  // exists is used as it is.
  if (m_visualStyleId.isNull() && create) {
    dictionary->upgradeToWrite();
    m_visualStyleId = dictionary->setEntry(name, newSectionStyle(m_planeTransparency).get());
  }
  return m_visualStyleId;
}

OdResult OdDbSection::makeSectionGeometry(const OdDbEntityPtrArray& entities,
                                          OdDbEntityPtrArray& boundary, OdDbEntityPtrArray& fill,
                                          OdDbEntityPtrArray& background,
                                          OdDbEntityPtrArray& foreground, OdDbEntityPtrArray& fifth,
                                          bool skipSettings) const {
  OdDbSectionImpl* impl = static_cast<OdDbSectionImpl*>(requireOpenForRead());
  // The tool is made on first use and kept for later cuts. If there is no creator class or it
  // yields no modeler, the member stays null and the next call tries again.
  if (impl->m_toolGeometry.isNull()) {
    if (const OdRxClass* creatorClass = getModelerGeometryCreator()) {
      const OdModelerGeometryCreatorPtr creator =
          OdModelerGeometryCreator::castChecked(creatorClass->createInstance().get());
      const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(1024);
      OdArray<OdModelerGeometryPtr> tools;
      creator->readModelers(tools, stream.get(), false);
      if (!tools.isEmpty())
        impl->m_toolGeometry = tools[0];
    }
  }
  if (impl->m_toolGeometry.isNull())
    return eInvalidInput;
  // The lists are passed by address, so the tool works directly on the caller's arrays. The order
  // of the words is the tool's calling convention and must stay as it is.
  const OdResult result = impl->m_toolGeometry->modelerOperationW(
      OdModelerWord(this), OdModelerWord(&entities), OdModelerWord(&boundary), OdModelerWord(&fill),
      OdModelerWord(&background), OdModelerWord(&foreground), OdModelerWord(&fifth),
      OdModelerWord(skipSettings));
  if (skipSettings)
    return result;
  // The tool's result is not tested first, so whatever the lists hold is styled even when an error
  // is returned. Without a settings object the entities stay as the tool left them.
  if (const OdDbSectionSettingsPtr settings = openSettings(OdDb::kForRead)) {
    const OdDbEntityPtrArray* lists[] = {&boundary, &fill, &background, &foreground, &fifth};
    // The kind doubles with each list, giving 1, 2, 4, 8 and 16 from boundary to fifth. Reordering
    // the array would give entities the properties of another kind.
    OdInt32 kind = 1;
    for (const OdDbEntityPtrArray* list : lists) {
      OdDbSectionImpl::applySettingsTo(*list, settings.get(), kind);
      kind *= 2;
    }
  }
  return result;
}

void OdDbSectionImpl::applySettingsTo(const OdDbEntityPtrArray& entities,
                                      OdDbSectionSettings* settings, OdInt32 geometryKind) {
  // The properties depend only on the section type and the kind, so they are read once and shared
  // by all entities of the list.
  const OdInt32 type = settings->currentSectionType();
  OdDbDatabase* database = settings->database();
  const OdDb::LineWeight lineWeight =
      OdDb::LineWeight(settings->geometryLineWeight(type, geometryKind));
  const double linetypeScale = settings->geometryLinetypeScale(type, geometryKind);
  const OdCmColor color = settings->geometryColor(type, geometryKind);
  const OdString plotStyleName = settings->geometryPlotStyleName(type, geometryKind);
  // These stay null without a database or when a table cannot be opened; the loop then leaves the
  // default layer or linetype in place.
  OdDbObjectId linetypeId, layerId;
  if (database) {
    const auto lookUp = [](const OdDbObjectId& tableId, const OdString& name) {
      const OdDbObjectPtr object = tableId.openObjectOrNull();
      if (object.isNull())
        return OdDbObjectId();
      const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(object.get());
      if (table.isNull())
        throw OdError(eNotThatKindOfClass);
      return table->getAt(name);
    };
    linetypeId =
        lookUp(database->getLinetypeTableId(), settings->geometryLinetype(type, geometryKind));
    layerId = lookUp(database->getLayerTableId(), settings->geometryLayer(type, geometryKind));
  }
  for (const OdDbEntityPtr& entity : entities) {
    if (entity.isNull())
      continue;
    // The defaults come first because they would overwrite the properties set below.
    entity->setDatabaseDefaults(database);
    // The test stands inside the loop so that entities of type 1 still get their defaults.
    if (type == 1)
      continue;
    if (!layerId.isNull())
      entity->setLayerId(layerId);
    entity->setPlotStyleByName(plotStyleName);
    if (!linetypeId.isNull())
      entity->setLinetypeId(linetypeId);
    entity->setLineWeight(lineWeight);
    entity->setLinetypeScale(linetypeScale);
    entity->setColor(color, false);
  }
}
