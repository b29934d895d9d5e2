#pragma once
// A graphics model for tests of the drawables: every operation does nothing and answers its
// default; tests derive from it and override what they watch. Hold one as OdStaticRxObject<…>.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGsModel.h"

class OdTestGsModelBase : public OdGsModel {
public:
  void setOpenDrawableFn(OpenDrawableFn) override {}
  void onAdded(OdGiDrawable*, OdDbStub*) override {}
  void onAdded(OdGiDrawable*, OdGiDrawable*) override {}
  void onModified(OdGiDrawable*, OdDbStub*) override {}
  void onModified(OdGiDrawable*, OdGiDrawable*) override {}
  void onErased(OdGiDrawable*, OdDbStub*) override {}
  void onErased(OdGiDrawable*, OdGiDrawable*) override {}
  void invalidate(OdGsView*) override {}
  void invalidate(InvalidationHint) override {}
  void setTransform(const OdGeMatrix3d&) override {}
  OdGeMatrix3d transform() const override { return OdGeMatrix3d(); }
  void highlight(const OdGiPathNode&, bool, const OdGsView*) override {}
  void setRenderType(OdInt32) override {}
  OdInt32 renderType() const override { return 0; }
  void setRenderModeOverride(OdInt32) override {}
  void setInsertionMode(OdInt32) override {}
  OdInt32 insertionMode() const override { return 0; }
  void setVisualStyle(const OdGiVisualStyle&) override {}
  void setVisualStyle(OdDbStub*) override {}
  bool visualStyle(OdGiVisualStyle&) const override { return false; }
  OdDbStub* visualStyle() const override { return nullptr; }
};
