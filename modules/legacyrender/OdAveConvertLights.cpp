// CONVERTOLDLIGHTS: every legacy light of the drawing becomes a light entity in model space and
// its block reference is erased.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/render/OdDbLight.h"
#include "database/services/OdDbCommandContext.h"
#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveModuleImpl.h"
#include "modules/legacyrender/OdAveObjectIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdRoundToInt.h"

namespace {

// A power of two from 64 to 4096, else 128.
OdUInt16 shadowMapSize(OdUInt16 size) {
  // A size of 0 also passes the bit test, so it is the lower bound of 64 that turns it away. 512
  // stays 512, while 32, 1000 and 8192 all become 128.
  const bool powerOfTwo = (size & (size - 1)) == 0;
  return powerOfTwo && size >= 64 && size <= 4096 ? size : 128;
}

// Truncated toward zero and held to a byte.
OdUInt8 shadowSoftness(double softness) {
  // The clamp has to come before the cast, which would wrap 300 to 44. 3.9 gives 3, -2.5 gives 0
  // and 300.0 gives 255.
  const OdInt32 truncated = odrxTruncateToInt(softness);
  return static_cast<OdUInt8>(truncated < 0 ? 0 : (truncated > 255 ? 255 : truncated));
}

// Sets every value on the new light before appending it and erases the block reference last, so a
// throw while the values are being set leaves the old light in the drawing.
void convertLight(OdDbDatabase* database, const OdAveLight& old) {
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  if (modelSpace.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDbLightPtr light = OdDbLight::createObject();
  light->setName(old.name());
  light->setIntensity(old.intensity());
  const OdUInt32 rgb = old.color();
  OdCmColor color;
  // The colour word has red in its low byte, so 0x0000FF is pure red and the bytes are taken from
  // the bottom up.
  color.setRGB(static_cast<OdUInt8>(rgb & 0xFF), static_cast<OdUInt8>((rgb >> 8) & 0xFF),
               static_cast<OdUInt8>((rgb >> 16) & 0xFF));
  light->setLightColor(color);
  OdGiLightShadowSettings shadow;
  shadow.m_shadowsOn = old.shadowsOn();
  shadow.m_shadowKind = old.shadowType() ? 1 : 0;
  // A light whose record broke off before the shadow item still has size 0 and so gets 128 here.
  shadow.m_mapSize = shadowMapSize(old.shadowMapSize());
  shadow.m_softness = shadowSoftness(old.shadowSoftness());
  light->setShadowParameters(shadow);
  OdGiLightAttenuation attenuation;
  attenuation.m_kind = old.attenuation();
  attenuation.m_limitsOn = false;
  switch (old.lightType()) {
  case OdAveLight::kPoint:
    light->setLightType(OdDbLight::kPointLight);
    light->setPosition(old.position());
    light->setTargetLocation(old.position());
    break;
  case OdAveLight::kDistant:
    light->setLightType(OdDbLight::kDistantLight);
    // A distant light gets only target minus position; its position and target are not passed on.
    light->setLightDirection(old.direction());
    break;
  default:
    light->setLightType(OdDbLight::kSpotLight);
    light->setPosition(old.position());
    light->setTargetLocation(old.target());
    // Both cone values are doubled: falloff 30 and hotspot 20 are set as hotspot 40 and falloff
    // 60.
    light->setHotspotAndFalloff(2.0 * old.hotspot(), 2.0 * old.falloff());
    break;
  }
  const bool distant = old.lightType() == OdAveLight::kDistant;
  // The limits are filled in by kind even though m_limitsOn is false.
  attenuation.m_startLimit = distant ? 1.0 : 0.2;
  attenuation.m_endLimit = distant ? 10.0 : 1.2;
  light->setLightAttenuation(attenuation);
  light->setDatabaseDefaults(database);
  modelSpace->appendEntity(light.get());
  old.blockReferenceId().openObjectOrThrow(OdDb::kForWrite)->erase();
}

} // namespace

void convertOldLights(OdEdCommandContext* context) {
  const OdDbCommandContextPtr databaseContext = OdDbCommandContext::castChecked(context);
  OdDbDatabase* database = databaseContext->database();
  for (const OdRxIteratorPtr lights = odaveLightIterator(database); !lights->isDone();
       lights->advance()) {
    const OdAveLightPtr light = OdAveLight::cast(lights->object().get());
    if (!light.isNull())
      convertLight(database, *light);
  }
}
