/*
 * Runs an entity's viewportDraw against a viewport draw whose geometry keeps text primitives and
 * ignores the other primitives it overrides. The entity reaches the geometry, traits, context and
 * viewport through the draw object, which reads them from the recorder that owns them all. Set the
 * regeneration type and viewport id before draw, as they are read while the entity draws. Texts
 * from successive draws add up in one list.
 */
#pragma once
// A viewport draw for entity tests that records the text primitives drawn, for a viewport with a
// given eye-to-model transform (a standard display of no viewport object unless set).

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/RxObjectImpl.h"

#include <vector>

class OdTestViewportTextRecorder {
public:
  OdTestViewportTextRecorder(OdDbDatabase* database, const OdGeMatrix3d& eyeToModel) {
    m_context.setDatabase(database);
    m_viewport.m_eyeToModel = eyeToModel;
  }
  // Calls neither setAttributes nor worldDraw, so text that an entity draws only in worldDraw does
  // not appear in texts().
  void draw(const OdDbEntity* entity) { entity->viewportDraw(&m_draw); }
  void setRegenType(OdGiRegenType type) { m_regenType = type; }
  void setViewportObjectId(const OdDbObjectId& id) { m_viewportId = id; }
  const std::vector<OdTestGiText>& texts() const { return m_texts; }

private:
  class Viewport : public OdGiViewport {
  public:
    // Derived from the one stored matrix so that the two directions agree; the matrix given to the
    // recorder must therefore be invertible.
    OdGeMatrix3d getModelToEyeTransform() const override { return m_eyeToModel.inverse(); }
    OdGeMatrix3d getEyeToModelTransform() const override { return m_eyeToModel; }
    OdGeMatrix3d m_eyeToModel;
  };
  class Geometry : public OdGiViewportGeometry {
  public:
    explicit Geometry(OdTestViewportTextRecorder& owner) : m_owner(owner) {}
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {}
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    // Nested drawables are not followed, so their texts are not recorded.
    void draw(const OdGiDrawable*) override {}
    // Transforms are ignored, so a text's position and directions are kept exactly as passed, in
    // the coordinates of whatever transform was pushed around it.
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    void text(const OdGePoint3d& position, const OdGeVector3d& normal,
              const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
              const OdGiTextStyle* style) override {
      OdTestGiText drawn;
      drawn.position = position;
      drawn.normal = normal;
      drawn.direction = direction;
      // Copies the characters, so the record does not depend on the caller's buffer after the
      // call.
      drawn.text = OdString(text, length);
      drawn.raw = raw;
      // The size is all that is taken from the style, and it is 0 without one. The record's
      // xScale, backward and upsideDown keep their defaults whatever the style says, so a test
      // cannot check them here.
      drawn.textSize = style ? style->textSize() : 0.0;
      m_owner.m_texts.push_back(drawn);
    }

  private:
    OdTestViewportTextRecorder& m_owner;
  };
  class Draw : public OdGiViewportDraw {
  public:
    explicit Draw(OdTestViewportTextRecorder& owner) : m_owner(owner) {}
    OdGiViewportGeometry& geometry() const override { return m_owner.m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    OdGiRegenType regenType() const override { return m_owner.m_regenType; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_owner.m_context; }
    const OdGiViewport& viewport() const override { return m_owner.m_viewport; }
    // The id stays default-constructed until setViewportObjectId is called.
    OdDbStub* viewportObjectId() const override { return m_owner.m_viewportId.stub(); }

  private:
    OdTestViewportTextRecorder& m_owner;
  };

  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdStaticRxObject<Viewport> m_viewport;
  OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  // The geometry and the draw store just a reference to the recorder, so passing it here is fine
  // although later members are not yet constructed. That reference is also tied to this object's
  // address, so a copied recorder would still write to the first one.
  OdStaticRxObject<Geometry> m_geometry{*this};
  OdStaticRxObject<Draw> m_draw{*this};
  std::vector<OdTestGiText> m_texts;
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;
  OdDbObjectId m_viewportId;
};
