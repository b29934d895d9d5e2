#pragma once
// OdGsLightNode: an entity node of a light that keeps the light's parameters as a light-traits
// record of its kind, so that the vectorizer adds the light to a view without asking the entity.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"

#include <variant>

class OdGsLightNode : public OdGsEntityNode {
  OD_RX_DECLARE_CLASS(OdGsLightNode);

public:
  // The record of the light's kind; its m_kind is the drawable type it was made for.
  using LightData =
      std::variant<std::monostate, OdGiDistantLightTraitsData, OdGiPointLightTraitsData,
                   OdGiSpotLightTraitsData, OdGiWebLightTraitsData>;

  // Binds itself to the light drawable and reads its parameters: OdError 5 for a drawable that
  // is not a light (types 1, 2, 3 and 10).
  OdGsLightNode(OdGsBaseModel* model, OdGiDrawable* light);
  ~OdGsLightNode() override;

  bool isLight() const override { return true; }
  // Rereads the light's parameters, then drops the recordings as an entity does.
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;

  // Reads the parameters through the traits of the light's kind (the extended ones when the
  // device of the model's first view asks for them).
  void refreshLightData();
  const LightData& lightData() const noexcept { return m_lightData; }
  const OdGiLightCommonData* commonData() const;
  const OdGeMatrix3d& lightTransform() const noexcept { return m_lightTransform; }
  void setLightTransform(const OdGeMatrix3d& transform) { m_lightTransform = transform; }

private:
  OdGeMatrix3d m_lightTransform;
  LightData m_lightData;
};
