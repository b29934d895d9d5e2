/*
 * Implements a device that draws into memory, so tests can look at what a graphics system
 * produced. Each vectorizer sends geometry either straight to its sink or, between beginMetafile
 * and endMetafile, into a recording that playMetafile later runs back through a transform.
 * flushDirect moves the sink's primitives, with view id and highlighting, to the device's frame
 * list, which paint then rasterises. The device also gathers errors, lights and counts of
 * recordings; the lists of errors and primitives are filled under a lock.
 */
#include "graphics/system/testsupport/OdTestGsDevice.h"

#include "graphics/system/module/OdGsModuleObject.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

// --- Vectorizer ---------------------------------------------------------------------------------

void OdTestGsSink::tagNew() {
  // Growing the list gives only the added entries the current highlight state; earlier ones keep
  // theirs. With 3 flags and 5 primitives, entries 3 and 4 are set now. It therefore has to run
  // after each base call that may add primitives, before the state changes.
  m_highlighted.resize(primitives().size(), m_vectorizer.isHighlighted());
}

void OdTestGsSink::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                OdGsMarker baseSubEntMarker) {
  // During playback the marker comes from the recording and is set before the base call, so that
  // whatever the base emits for this polyline is tagged under it. A negative marker leaves the
  // current one alone.
  if (m_playing && baseSubEntMarker >= 0)
    m_vectorizer.setSelectionMarker(baseSubEntMarker);
  OdTestRecordingSimplifier::polylineProc(numPoints, vertexList, normal, extrusion,
                                          baseSubEntMarker);
}

void OdTestGsSink::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  OdTestRecordingSimplifier::polylineOut(numPoints, vertexList);
  tagNew();
}

void OdTestGsSink::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                              const OdGeVector3d* normal) {
  OdTestRecordingSimplifier::polygonOut(numPoints, vertexList, normal);
  tagNew();
}

void OdTestGsSink::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) {
  OdTestRecordingSimplifier::triangleOut(vertexIndices, normal);
  tagNew();
}

OdTestGsVectorizer::OdTestGsVectorizer()
    : m_sink(*this), m_metafiler(OdGiMetafiler::createObject()),
      m_playXform(OdGiXform::createObject()) {
  // Two routes end in the sink: direct drawing through output(), and playback through m_playEntry
  // and m_playXform. The metafiler joins the first only while a recording is made.
  output().setDestGeometry(m_sink);
  m_sink.setDrawContext(this);
  m_metafiler->setDrawContext(this);
  // Recordings are kept in world coordinates, so playback has to supply the transform to the
  // device itself.
  m_metafiler->setCoordinateSpace(OdGiMetafiler::kWorld);
  m_playXform->input().addSourceNode(m_playEntry);
  m_playXform->output().setDestGeometry(m_sink);
}

OdTestGsDevice* OdTestGsVectorizer::testDevice() const {
  // Null without a view or when the device is of another class, so callers have to check the
  // result.
  return hasView() ? dynamic_cast<OdTestGsDevice*>(view().baseDevice()) : nullptr;
}

OdRxObjectPtr OdTestGsVectorizer::newGsMetafile() {
  if (OdTestGsDevice* device = testDevice())
    ++device->m_recordingsMade;
  return OdGiGeometryMetafile::createObject();
}

// Hands over the primitives in one batch and empties the sink. Without a test device they are
// dropped, so nothing is carried over to a later flush.
void OdTestGsVectorizer::flushDirect() {
  OdTestGsDevice* device = testDevice();
  if (device && !m_sink.primitives().empty()) {
    const std::vector<OdTestSimplifiedPrimitive>& primitives = m_sink.primitives();
    std::vector<OdTestGsDrawn> drawn;
    // A primitive with no flag of its own counts as not highlighted.
    for (std::size_t i = 0; i < primitives.size(); ++i)
      drawn.push_back(OdTestGsDrawn{view().viewId(), primitives[i],
                                    i < m_sink.highlighted().size() && m_sink.highlighted()[i]});
    device->recordDrawn(drawn);
  }
  m_sink.clearAll();
}

void OdTestGsVectorizer::beginMetafile(OdRxObject* metafile) {
  OdGsBaseVectorizer::beginMetafile(metafile);
  // What was drawn directly so far goes to the frame before the output is turned to the recording.
  flushDirect();
  // The cast is unchecked: the object must be a geometry metafile, as newGsMetafile makes them.
  m_metafiler->setMetafile(static_cast<OdGiGeometryMetafile*>(metafile));
  m_metafiler->input().addSourceNode(output());
}

void OdTestGsVectorizer::endMetafile(OdRxObject* metafile) {
  m_metafiler->setMetafile(nullptr);
  m_metafiler->input().removeSourceNode(output());
  // Puts the sink back as the destination, so that drawing after the recording is direct again.
  output().setDestGeometry(m_sink);
  setLastRecordingEmpty(static_cast<OdGiGeometryMetafile*>(metafile)->isEmpty());
  if (isLastRecordingEmpty())
    if (OdTestGsDevice* device = testDevice())
      ++device->m_emptyRecordings;
}

void OdTestGsVectorizer::playMetafile(const OdRxObject* metafile) {
  // Keeps the frame in drawing order: direct geometry made before this call is listed ahead of the
  // recording's. It happens even if there is nothing to play.
  flushDirect();
  OdTestGsDevice* device = testDevice();
  if (!device || !metafile)
    return;
  // The chosen view fails before the counter goes up, so m_recordingsPlayed leaves out this
  // attempt.
  if (device->m_failPlayInView.load() == OdInt64(view().viewId()))
    throw OdError(eInvalidInput);
  ++device->m_recordingsPlayed;
  if (selectionNode()) {
    // A selection walk that draws directly: the chain takes the recording in its coordinates.
    OdGiConveyorGeometry& chain = output().destGeometry();
    m_playXform->output().setDestGeometry(chain);
    // Returns the transform's output to the sink on every way out, including an exception from
    // play; otherwise the next ordinary playback would still run into the selection chain.
    struct Back {
      OdGiXform& xform;
      OdTestGsSink& sink;
      ~Back() { xform.output().setDestGeometry(sink); }
    } back{*m_playXform, m_sink};
    m_playXform->setTransform(m_deviceTransform * placementTransform());
    static_cast<const OdGiGeometryMetafile*>(metafile)->play(m_playEntry.destGeometry(), this);
    return;
  }
  m_playXform->setTransform(view().worldToDeviceMatrix() * placementTransform());
  // Clears the playing flag even if play throws, so that later direct polylines do not set
  // selection markers.
  struct Playing {
    OdTestGsSink& sink;
    ~Playing() { sink.setPlaying(false); }
  } playing{m_sink};
  m_sink.setPlaying(true);
  static_cast<const OdGiGeometryMetafile*>(metafile)->play(m_playEntry.destGeometry(), this);
  flushDirect();
}

// Keeps the id, code and text of the error in the device, where a test can read them after the
// update.
void OdTestGsVectorizer::deviceHookB(OdDbStub* drawableId, const OdError& error) {
  if (OdTestGsDevice* device = testDevice())
    device->recordError(OdTestGsDevice::Error{drawableId, error.code(), error.description()});
}

void OdTestGsVectorizer::addPointLight(const OdRxObject* light) {
  OdTestGsDevice* device = testDevice();
  // Objects of another class are ignored. The lights are stored with a number for their kind: 1
  // distant, 2 point, 3 spot.
  if (const auto* point = dynamic_cast<const OdGiPointLightTraits*>(light); device && point) {
    OdGePoint3d position;
    point->position(position);
    device->m_lights.push_back(OdTestGsDevice::Light{2, position});
  }
}

void OdTestGsVectorizer::addSpotLight(const OdRxObject* light) {
  OdTestGsDevice* device = testDevice();
  if (const auto* spot = dynamic_cast<const OdGiSpotLightTraits*>(light); device && spot) {
    OdGePoint3d position;
    spot->position(position);
    device->m_lights.push_back(OdTestGsDevice::Light{3, position});
  }
}

void OdTestGsVectorizer::addDistantLight(const OdRxObject* light) {
  OdTestGsDevice* device = testDevice();
  if (const auto* distant = dynamic_cast<const OdGiDistantLightTraits*>(light); device && distant) {
    OdGeVector3d direction;
    distant->lightDirection(direction);
    // A distant light has no position, so its direction is stored as a point: (0, 0, -1) becomes
    // the point (0, 0, -1).
    device->m_lights.push_back(OdTestGsDevice::Light{1, OdGePoint3d::kOrigin + direction});
  }
}

bool OdTestGsVectorizer::deviceQueryA() const {
  const OdTestGsDevice* device = testDevice();
  return device && device->m_queryA;
}

bool OdTestGsVectorizer::deviceQueryB() const {
  const OdTestGsDevice* device = testDevice();
  // Without a test device this query answers true, while the other two answer false.
  return !device || device->m_queryB;
}

bool OdTestGsVectorizer::deviceQueryC() const {
  const OdTestGsDevice* device = testDevice();
  return device && device->m_queryC;
}

void OdTestGsVectorizer::onTraitsModified() {
  OdGsBaseVectorizer::onTraitsModified();
  // Traits are saved only while a recording is set, which is between beginMetafile and
  // endMetafile.
  if (m_metafiler->metafile())
    m_metafiler->saveEffectiveTraits();
}

void OdTestGsVectorizer::endVectorization() {
  // Flushed before the base ends, as the flush needs the view to find the device and the view id.
  flushDirect();
  OdGsBaseVectorizer::endVectorization();
}

// --- Device -------------------------------------------------------------------------------------

void OdTestGsDevice::recordError(const Error& error) {
  const std::lock_guard<std::mutex> lock(m_recordLock);
  m_errors.push_back(error);
}

void OdTestGsDevice::recordDrawn(const std::vector<OdTestGsDrawn>& drawn) {
  // The lock covers a whole batch, so primitives of one flush stay together in the frame even if
  // several vectorizers report at once.
  const std::lock_guard<std::mutex> lock(m_recordLock);
  m_frame.insert(m_frame.end(), drawn.begin(), drawn.end());
}

void OdTestGsDevice::update(OdGsDeviceRect* updatedRect) {
  // Each update starts with an empty frame and no lights, while errors and recording counts are
  // not reset here and add up over updates.
  m_frame.clear();
  m_lights.clear();
  OdGsBaseVectorizeDevice::update(updatedRect);
}

void OdTestGsDevice::paint(OdTestRasterizer& grid) const {
  for (const OdTestGsDrawn& drawn : m_frame) {
    // A highlight colour of 0 means none is set, and highlighted primitives then keep the colour
    // of their traits.
    const OdUInt32 colour = drawn.highlighted && m_highlightColour
                                ? m_highlightColour
                                : grid.colourOf(drawn.primitive.traits);
    if (drawn.primitive.kind == OdTestSimplifiedPrimitive::kPolyline)
      grid.drawPolyline(drawn.primitive.points, colour);
    else
      grid.fillPolygon(drawn.primitive.points, colour);
  }
}

std::size_t OdTestGsDevice::primitivesOfView(OdUInt32 viewId) const {
  std::size_t count = 0;
  for (const OdTestGsDrawn& drawn : m_frame)
    count += drawn.viewId == viewId ? 1 : 0;
  return count;
}

// --- Module -------------------------------------------------------------------------------------

OdSmartPtr<OdTestGsModule> OdTestGsModule::create() {
  return OdRxObjectImpl<OdTestGsModule>::createObject();
}

OdSmartPtr<OdGsDevice> OdTestGsModule::newDeviceObject() {
  // testDevice() looks for exactly this class; with another device the vectorizer would discard
  // its primitives.
  return OdRxObjectImpl<OdTestGsDevice, OdGsDevice>::createObject();
}

OdSmartPtr<OdGsViewImpl> OdTestGsModule::newViewObject() {
  return OdRxObjectImpl<OdTestGsDeviceView, OdGsViewImpl>::createObject();
}

// --- Classes ------------------------------------------------------------------------------------

OdTestGsSystemScope::OdTestGsSystemScope() : m_runtime(std::make_unique<OdTestStartedRuntime>()) {
  // The run time is already up here, since the initialiser list started it.
  odgsAcquireModule();
}

OdTestGsSystemScope::~OdTestGsSystemScope() {
  // Runs before m_runtime is destroyed, so the module is released while the run time is still up.
  odgsReleaseModule();
}
