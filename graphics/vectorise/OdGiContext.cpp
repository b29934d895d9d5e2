/*
 * Holds the default answers of the context interface and one shared context built on them that
 * does nothing. DummyContext implements just the pure virtual operations, so its settings come
 * from the OdGiContext bodies, and changing a default there also changes what a vectoriser without
 * its own context sees. The defaults do not call each other, so overriding one setting leaves the
 * others as they were.
 */
#include "graphics/vectorise/OdGiContext.h"

#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiContext, OdRxObject, odrxGiContextClass)

namespace {

// Draws and measures nothing: a vectoriser without a context of its own has no fonts to ask.
class DummyContext : public OdGiContext {
public:
  OdRxObject* database() const override { return nullptr; }
  // The style keeps whatever the caller had in it.
  void defaultTextStyle(OdGiTextStyle&) const override {}
  void drawShape(OdGiConveyorGeometry*, const OdGePoint3d&, const OdGeVector3d&,
                 const OdGeVector3d&, int, const OdGiTextStyle*, const OdGeVector3d*) override {}
  // The end point is not written, so a caller that reads it afterwards must set it first.
  void drawShape(OdGiCommonDraw*, OdGePoint3d&, int, const OdGiTextStyle*) override {}
  void drawText(OdGiConveyorGeometry*, const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                const OdChar*, OdInt32, bool, const OdGiTextStyle*, const OdGeVector3d*) override {}
  void drawText(OdGiCommonDraw*, const OdGePoint3d&, double, double, double,
                const OdString&) override {}
  void drawText(OdGiCommonDraw*, OdGePoint3d&, const OdChar*, OdInt32, const OdGiTextStyle&,
                OdUInt32) override {}
  // Neither box corner nor the end point is written; initialise them before the call.
  void textExtentsByVectorizing(const OdGiTextStyle&, const OdChar*, OdInt32, OdUInt32,
                                OdGePoint3d&, OdGePoint3d&, OdGePoint3d*) override {}
  void shapeExtentsBox(const OdGiTextStyle&, int, OdGePoint3d&, OdGePoint3d&) override {}
  OdGsModel* gsModelHint() const override { return nullptr; }
  // The value is dropped: isPlotGeneration still answers false after setPlotGeneration(true).
  void setPlotGeneration(bool) override {}
  void setGsModelHint(OdGsModel*) override {}
};

} // namespace

OdGiContext& odgiDummyContext() {
  // Built on the first call and then shared by all callers. As its setters store nothing, one
  // caller cannot change what another sees.
  static OdStaticRxObject<DummyContext> s_context;
  return s_context;
}

OdGiDrawablePtr OdGiContext::openDrawable(OdDbStub*) {
  // An empty pointer, which callers have to test before using the drawable.
  return OdGiDrawablePtr();
}

OdDb::LineWeight OdGiContext::hostSettingA() const {
  return OdDb::LineWeight(0);
}

double OdGiContext::globalLinetypeScale() const {
  return 1.0;
}

OdUInt32 OdGiContext::idSettingPercent(OdDbStub*) const {
  return 100;
}

OdDbStub* OdGiContext::stubByHandle(OdUInt64) const {
  return nullptr;
}

bool OdGiContext::isPlotGeneration() const {
  return false;
}

bool OdGiContext::textFillMode() const {
  return true;
}

OdUInt32 OdGiContext::numberOfIsolines() const {
  return 4;
}

bool OdGiContext::quickTextMode() const {
  return false;
}

OdInt32 OdGiContext::databaseSettingB() const {
  return 50;
}

OdInt32 OdGiContext::lookupInDictionary() const {
  return 1;
}

OdInt32 OdGiContext::hostSettingC() const {
  return 50;
}

OdInt32 OdGiContext::fadingPercentage(OdInt32 kind) const {
  return kind == 1 ? 50 : 0;
}

OdInt32 OdGiContext::objectKindCode(OdInt32 value) const {
  return value != 0 ? 2 : 1;
}

bool OdGiContext::contextFlagE() const {
  return false;
}

bool OdGiContext::regenAbort() const {
  return false;
}

OdInt32 OdGiContext::plotStyleType() const {
  return 0;
}

// Leaves the record untouched and reports nothing, so the caller must fill it with usable values
// beforehand.
void OdGiContext::plotStyleById(OdDbStub*, OdPsPlotStyleValues&) const {}

void OdGiContext::plotStyleByColorIndex(OdInt32, OdPsPlotStyleValues&) const {}

OdUInt32 OdGiContext::databaseLookupG(OdDbStub*, OdUInt32) const {
  return 0;
}

bool OdGiContext::contextFlagH(const OdGiDrawable*) const {
  // False answers both forms. For a given drawable it would read as not drawn, so ask the form
  // without one first.
  return false;
}

bool OdGiContext::computeSilhouettes() const {
  return false;
}

bool OdGiContext::contextFlagJ() const {
  return false;
}

bool OdGiContext::contextFlagK() const {
  return false;
}
