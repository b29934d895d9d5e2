/*
 * Stores the settings of image file, wood, marble and generic textures and makes them comparable,
 * copyable and creatable through their runtime classes. Comparison and copying both start with a
 * runtime cast, but a source of another class means unequal in isEqual and an error in
 * copyFromObject. Copies then go through the setters. The generic texture differs from the rest in
 * that its definition may be absent and is held by pointer, so it matters whether a caller
 * receives the shared object or a copy.
 */
#include "graphics/vectorise/render/OdGiMaterialTexture.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiMaterialTexture, OdRxObject, odrxGiMaterialTextureClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiImageTexture, OdGiMaterialTexture, odrxGiImageTextureClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiImageFileTexture, OdGiImageTexture, odrxGiImageFileTextureClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiProceduralTexture, OdGiMaterialTexture, odrxGiProceduralTextureClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiWoodTexture, OdGiProceduralTexture, odrxGiWoodTextureClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiMarbleTexture, OdGiProceduralTexture, odrxGiMarbleTextureClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiGenericTexture, OdGiProceduralTexture, odrxGiGenericTextureClass)

namespace {

// All three members count, whatever the method is, and the factor is compared exactly: a
// difference from rounding already makes two colours unequal.
bool sameColor(const OdGiMaterialColor& a, const OdGiMaterialColor& b) {
  return a.m_method == b.m_method && a.m_factor == b.m_factor && a.m_color == b.m_color;
}

// The source as the target's class; OdError 4 when it is not one.
template <class Texture>
OdSmartPtr<Texture> sourceOfClass(const OdRxObject* source) {
  // The callers use the result without testing it, so a failed cast has to leave through the error
  // and must not return a null pointer.
  OdSmartPtr<Texture> other = Texture::cast(source);
  if (other.isNull())
    odrxThrowNotApplicable();
  return other;
}

} // namespace

// --- image file texture ---

bool OdGiImageFileTexture::isEqual(const OdGiMaterialTexture* other) const {
  const OdSmartPtr<OdGiImageFileTexture> same = OdGiImageFileTexture::cast(other);
  return !same.isNull() && same->sourceFileName() == m_sourceFileName;
}

void OdGiImageFileTexture::setSourceFileName(const OdString& fileName) {
  m_sourceFileName = fileName;
}

OdString OdGiImageFileTexture::sourceFileName() const {
  return m_sourceFileName;
}

void OdGiImageFileTexture::copyFromObject(const OdRxObject* source) {
  // The class is checked before anything is assigned, so a source that is refused leaves this
  // texture as it was.
  const auto other = sourceOfClass<OdGiImageFileTexture>(source);
  setSourceFileName(other->sourceFileName());
}

OdRxObjectPtr OdGiImageFileTexture::pseudoConstructor() {
  return OdRxObjectImpl<OdGiImageFileTexture>::createObject();
}

// --- wood texture ---

bool OdGiWoodTexture::isEqual(const OdGiMaterialTexture* other) const {
  const OdSmartPtr<OdGiWoodTexture> same = OdGiWoodTexture::cast(other);
  return !same.isNull() && sameColor(same->color1(), m_color1) &&
         sameColor(same->color2(), m_color2) && same->parameter1() == m_parameters[0] &&
         same->parameter2() == m_parameters[1] && same->parameter3() == m_parameters[2];
}

void OdGiWoodTexture::setColor1(const OdGiMaterialColor& color) {
  m_color1 = color;
}
// The reference leads to the member itself: it shows later changes by setColor1 and must not
// outlive the texture.
const OdGiMaterialColor& OdGiWoodTexture::color1() const {
  return m_color1;
}
void OdGiWoodTexture::setColor2(const OdGiMaterialColor& color) {
  m_color2 = color;
}
const OdGiMaterialColor& OdGiWoodTexture::color2() const {
  return m_color2;
}
// The numbered parameters 1 to 3 sit at indices 0 to 2, and values are stored without a range
// check.
void OdGiWoodTexture::setParameter1(double value) {
  m_parameters[0] = value;
}
double OdGiWoodTexture::parameter1() const {
  return m_parameters[0];
}
void OdGiWoodTexture::setParameter2(double value) {
  m_parameters[1] = value;
}
double OdGiWoodTexture::parameter2() const {
  return m_parameters[1];
}
void OdGiWoodTexture::setParameter3(double value) {
  m_parameters[2] = value;
}
double OdGiWoodTexture::parameter3() const {
  return m_parameters[2];
}

void OdGiWoodTexture::copyFromObject(const OdRxObject* source) {
  const auto other = sourceOfClass<OdGiWoodTexture>(source);
  setColor1(other->color1());
  setColor2(other->color2());
  setParameter1(other->parameter1());
  setParameter2(other->parameter2());
  setParameter3(other->parameter3());
}

OdRxObjectPtr OdGiWoodTexture::pseudoConstructor() {
  return OdRxObjectImpl<OdGiWoodTexture>::createObject();
}

// --- marble texture ---

bool OdGiMarbleTexture::isEqual(const OdGiMaterialTexture* other) const {
  const OdSmartPtr<OdGiMarbleTexture> same = OdGiMarbleTexture::cast(other);
  // Marble has two parameters where wood has three. A new field would have to be added here and in
  // copyFromObject, or equality and copying would drift apart.
  return !same.isNull() && sameColor(same->color1(), m_color1) &&
         sameColor(same->color2(), m_color2) && same->parameter1() == m_parameters[0] &&
         same->parameter2() == m_parameters[1];
}

void OdGiMarbleTexture::setColor1(const OdGiMaterialColor& color) {
  m_color1 = color;
}
const OdGiMaterialColor& OdGiMarbleTexture::color1() const {
  return m_color1;
}
void OdGiMarbleTexture::setColor2(const OdGiMaterialColor& color) {
  m_color2 = color;
}
const OdGiMaterialColor& OdGiMarbleTexture::color2() const {
  return m_color2;
}
void OdGiMarbleTexture::setParameter1(double value) {
  m_parameters[0] = value;
}
double OdGiMarbleTexture::parameter1() const {
  return m_parameters[0];
}
void OdGiMarbleTexture::setParameter2(double value) {
  m_parameters[1] = value;
}
double OdGiMarbleTexture::parameter2() const {
  return m_parameters[1];
}

void OdGiMarbleTexture::copyFromObject(const OdRxObject* source) {
  const auto other = sourceOfClass<OdGiMarbleTexture>(source);
  setColor1(other->color1());
  setColor2(other->color2());
  setParameter1(other->parameter1());
  setParameter2(other->parameter2());
}

OdRxObjectPtr OdGiMarbleTexture::pseudoConstructor() {
  return OdRxObjectImpl<OdGiMarbleTexture>::createObject();
}

// --- generic texture ---

bool OdGiGenericTexture::isEqual(const OdGiMaterialTexture* other) const {
  const OdSmartPtr<OdGiGenericTexture> same = OdGiGenericTexture::cast(other);
  if (same.isNull())
    return false;
  // Uses the shared pointer because definition() would replace a missing definition by a default
  // one, and then an empty texture could not be told from one that holds a default variant.
  const OdGiVariantPtr theirs = same->definitionRef();
  // When either side has no definition, the textures are equal only if both have none; this also
  // protects the dereferences below.
  if (m_definition.isNull() || theirs.isNull())
    return m_definition.isNull() && theirs.isNull();
  return OdGiVariant::isEqualTo(*m_definition, *theirs);
}

void OdGiGenericTexture::setDefinition(const OdGiVariant& definition) {
  // An existing variant is overwritten in place, so anyone holding it from definitionRef() sees
  // the new contents. Only the first definition creates an object.
  if (!m_definition.isNull()) {
    *m_definition = definition;
    return;
  }
  m_definition = OdGiVariant::createCopy(definition);
}

OdGiVariantPtr OdGiGenericTexture::definition() const {
  // Without a definition the caller gets a variant made from a default one, and the texture itself
  // stays without.
  if (m_definition.isNull())
    return OdGiVariant::clone(OdGiVariant());
  return OdGiVariant::createCopy(*m_definition);
}

// Shares the stored object, so changes made through the pointer reach this texture. The result is
// null as long as no definition has been set.
OdGiVariantPtr OdGiGenericTexture::definitionRef() const {
  return m_definition;
}

void OdGiGenericTexture::copyFromObject(const OdRxObject* source) {
  const auto other = sourceOfClass<OdGiGenericTexture>(source);
  const OdGiVariantPtr theirs = other->definitionRef();
  if (theirs.isNull()) {
    // A copy of a texture without a definition has none either.
    m_definition.release();
    return;
  }
  // The pointers are the same when a texture is copied onto itself, and the variant would then be
  // assigned to itself. Otherwise the contents are copied, and the two textures do not come to
  // share a variant.
  if (theirs.get() != m_definition.get())
    setDefinition(*theirs);
}

OdRxObjectPtr OdGiGenericTexture::pseudoConstructor() {
  return OdRxObjectImpl<OdGiGenericTexture>::createObject();
}
