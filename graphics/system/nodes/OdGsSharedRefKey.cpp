/*
 * Reduces what a block reference is drawn with to a key, and orders such keys so that equal ones
 * can find the same cached copy. make fills a key from the traits and scale factors, and operator<
 * turns each pair of fields into -1, 0 or 1 and lets the first non-zero answer decide. The
 * file-local helpers do the comparing: ids by address, scales within a tolerance.
 */
#include "graphics/system/nodes/OdGsSharedRefKey.h"

#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

#include <cstdint>

namespace {

constexpr double kScaleTolerance = 1e-10;

// -1, 0 or 1.
template <class T>
int order(T a, T b) noexcept {
  return a < b ? -1 : (b < a ? 1 : 0);
}
int orderIds(const OdDbStub* a, const OdDbStub* b) noexcept {
  return order(reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b));
}
int orderScales(double a, double b) noexcept {
  const double difference = a - b;
  if (difference > kScaleTolerance)
    return 1;
  if (difference < -kScaleTolerance)
    return -1;
  return 0;
}

} // namespace

SharedRefKey SharedRefKey::make(OdDbStub* rootBlockId, const OdGiSubEntityTraitsValues& traits,
                                bool plotting, double scaleX, double scaleY, double scaleZ) {
  SharedRefKey key;
  key.rootBlockId = rootBlockId;
  key.layer = traits.m_layer;
  key.linetype = traits.m_linetype;
  key.color = traits.m_color.color();
  key.lineweight = traits.m_lineWeight;
  key.linetypeScale = traits.m_linetypeScale;
  // Outside plotting the defaults stay, so references that differ only in plot style get equal
  // keys.
  if (plotting) {
    key.plotStyleNameType = traits.m_plotStyleNameType;
    key.plotStyleId = traits.m_plotStyleNameId;
  }
  key.material = traits.m_material;
  key.transparency = traits.m_transparency.value();
  key.scaleX = scaleX;
  key.scaleY = scaleY;
  key.scaleZ = scaleZ;
  return key;
}

bool SharedRefKey::operator<(const SharedRefKey& other) const noexcept {
  const int steps[] = {
      orderIds(rootBlockId, other.rootBlockId), orderIds(layer, other.layer),
      orderIds(linetype, other.linetype),       order(color, other.color),
      order(lineweight, other.lineweight),      orderIds(material, other.material),
      order(transparency, other.transparency),  orderScales(linetypeScale, other.linetypeScale),
      orderScales(scaleX, other.scaleX),        orderScales(scaleY, other.scaleY),
      orderScales(scaleZ, other.scaleZ),        order(plotStyleNameType, other.plotStyleNameType),
      orderIds(plotStyleId, other.plotStyleId),
  };
  for (int step : steps)
    if (step != 0)
      return step < 0;
  return false;
}
