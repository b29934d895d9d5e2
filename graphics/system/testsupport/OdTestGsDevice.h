#pragma once
// A recording display device for tests of the graphics system, and the reference for the hooks a
// display device overrides. Its views are multithreaded joins of OdTestGsVectorizer, which
// records what a drawable draws through the metafiler into counted geometry metafiles in world
// coordinates (newGsMetafile), plays them through the view's transform into the device's frame log
// with the traits, selection marker and device-pixel points of each primitive (during a selection
// walk of a drawing pass into the selection chain instead), and keeps the errors
// deviceHookB reports. The device can switch partial update on, set its flags and the answers of
// deviceQueryA/B/C, and paint a frame into the test rasteriser.

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsBaseModule.h"
#include "graphics/system/view/OdGsBaseViewVectorizer.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/xform/OdGiXform.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OdTestGsDevice;
class OdTestStartedRuntime;

// A primitive as the device received it.
struct OdTestGsDrawn {
  OdUInt32 viewId = 0;
  OdTestSimplifiedPrimitive primitive;
  bool highlighted = false; // the vectorizer drew it highlighted (state bit 0x400)
};

// The recording sink of the test vectorizer: it notes which primitives were drawn highlighted.
// While recordings play it hands the marker of each polyline to the vectorizer first, as a
// device that replays selection markers does, so that highlighted subentities play highlighted.
class OdTestGsSink : public OdTestRecordingSimplifier {
public:
  explicit OdTestGsSink(OdGsBaseVectorizer& vectorizer) : m_vectorizer(vectorizer) {}
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

  const std::vector<bool>& highlighted() const { return m_highlighted; }
  void setPlaying(bool playing) { m_playing = playing; }
  void clearAll() {
    clear();
    m_highlighted.clear();
  }

private:
  void tagNew();

  OdGsBaseVectorizer& m_vectorizer;
  std::vector<bool> m_highlighted;
  bool m_playing = false;
};

class OdTestGsVectorizer : public OdGsBaseVectorizer {
public:
  OdTestGsVectorizer();

  OdRxObjectPtr newGsMetafile() override;
  void beginMetafile(OdRxObject* metafile) override;
  void endMetafile(OdRxObject* metafile) override;
  void playMetafile(const OdRxObject* metafile) override;
  void deviceHookB(OdDbStub* drawableId, const OdError& error) override;
  void addPointLight(const OdRxObject* light) override;
  void addSpotLight(const OdRxObject* light) override;
  void addDistantLight(const OdRxObject* light) override;
  bool deviceQueryA() const override;
  bool deviceQueryB() const override;
  bool deviceQueryC() const override;
  void endVectorization() override;
  // Kept for the selection walk of a drawing pass, which plays recordings through it.
  void setDeviceTransform(const OdGeMatrix3d& transform) override { m_deviceTransform = transform; }
  OdGeMatrix3d deviceTransform() const override { return m_deviceTransform; }
  // While recording, the metafiler records the traits that changed.
  void onTraitsModified() override;

private:
  OdTestGsDevice* testDevice() const;
  // Hands what was drawn outside a recording to the device.
  void flushDirect();

  OdTestGsSink m_sink;
  OdGiMetafilerPtr m_metafiler;
  // Recordings hold world coordinates; they play through the view's world-to-device transform.
  OdGiConveyorEntryPoint m_playEntry;
  OdGiXformPtr m_playXform;
  OdGeMatrix3d m_deviceTransform;
};

using OdTestGsDeviceView = OdGsBaseVectorizeViewJoinMT<OdTestGsVectorizer>;

class OdTestGsDevice : public OdGsBaseVectorizeDevice {
public:
  // A light a view was given: kind 1 distant (the direction in `at`), 2 point, 3 spot (the
  // position in `at`).
  struct Light {
    OdInt32 kind = 0;
    OdGePoint3d at;
  };
  struct Error {
    OdDbStub* drawableId = nullptr;
    OdResult code = eOk;
    OdString text;
  };

  bool supportPartialUpdate() const override { return m_partialUpdate; }
  // Whether the screen pass may draw views at once.
  bool queryFalseC() const override { return m_parallelDisplay; }
  // Keeps each frame's primitives: the log is emptied at the start of every update.
  void update(OdGsDeviceRect* updatedRect = nullptr) override;

  // Paints the primitives of the last update, in device pixels, over the grid; highlighted ones
  // in m_highlightColour when it is not 0.
  void paint(OdTestRasterizer& grid) const;
  // The primitives the views drew in the last update.
  const std::vector<OdTestGsDrawn>& frame() const { return m_frame; }
  std::size_t primitivesOfView(OdUInt32 viewId) const;

  // Records what a vectorizer hands the device; vectorizers may run on several threads.
  void recordError(const Error& error);
  void recordDrawn(const std::vector<OdTestGsDrawn>& drawn);

  bool m_partialUpdate = false;
  OdUInt32 m_highlightColour = 0;
  bool m_parallelDisplay = false;
  // Playing a recording in the view of this id throws OdError eInvalidInput (-1: none).
  std::atomic<OdInt64> m_failPlayInView{-1};
  bool m_queryA = false;
  bool m_queryB = true;
  bool m_queryC = false;
  std::atomic<int> m_recordingsMade{0};
  std::atomic<int> m_emptyRecordings{0};
  std::atomic<int> m_recordingsPlayed{0};
  std::vector<Error> m_errors;
  std::vector<Light> m_lights;
  std::vector<OdTestGsDrawn> m_frame;
  std::mutex m_recordLock;
};

using OdTestGsDevicePtr = OdSmartPtr<OdTestGsDevice>;

// The device module: test devices and views, no bitmap device.
class OdTestGsModule : public OdGsBaseModule {
public:
  void* sysData() override { return nullptr; }
  void deleteModule() override {}
  OdString moduleName() const override { return OdString(u"TestGs.txv"); }

  // A new module object counted by its holders.
  static OdSmartPtr<OdTestGsModule> create();

protected:
  OdSmartPtr<OdGsDevice> newDeviceObject() override;
  OdSmartPtr<OdGsViewImpl> newViewObject() override;
  OdSmartPtr<OdGsDevice> newBitmapDeviceObject() override { return OdSmartPtr<OdGsDevice>(); }
  OdSmartPtr<OdGsViewImpl> newBitmapViewObject() override { return newViewObject(); }
};

// Starts the run time and the graphics-system module "VO_Do.dll" (with the vectorisation module);
// stops both when it goes.
class OdTestGsSystemScope {
public:
  OdTestGsSystemScope();
  ~OdTestGsSystemScope();
  OdTestGsSystemScope(const OdTestGsSystemScope&) = delete;
  OdTestGsSystemScope& operator=(const OdTestGsSystemScope&) = delete;

private:
  std::unique_ptr<OdTestStartedRuntime> m_runtime;
};
