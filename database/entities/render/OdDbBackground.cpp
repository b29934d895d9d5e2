/*
 * Stores scene backgrounds of five kinds (solid colour, gradient, image, ground plane and sky) as
 * database objects, saves and loads them in DWG and DXF, and hands their settings to the renderer.
 * Each public class keeps its data in a matching Impl object reached through m_pImpl; getters,
 * setters, filers and subSetAttributes all work on that one copy. The filers run the base class
 * part first, then their own fields in a fixed order, so a change to a write method needs the same
 * change in its read method. A sky holds only the id of a sun object and fetches the sky
 * parameters from that sun when drawn. The classes have to be registered, base first, before use.
 */
#include "database/entities/render/OdDbBackground.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/render/OdDbSun.h"
#include "graphics/vectorise/OdGiTraitsData.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"

#include <initializer_list>

namespace {

// Written ahead of the class's own DWG fields and compared in readVersion. Raising it makes builds
// that still have the lower number answer eMakeMeProxy for the new data.
constexpr OdInt32 kClassVersion = 1;
constexpr OdCmPackedColor kBlack(0xC2000000u);

// The Impl classes hold data only; access checks and filing belong to the public classes. The
// initial values matter, because a DXF object without the class's subclass marker keeps them.
class OdDbSolidBackgroundImpl : public OdDbObjectImpl {
public:
  OdCmPackedColor m_color = kBlack;
};

class OdDbGradientBackgroundImpl : public OdDbObjectImpl {
public:
  // Position is meaning here: index i is DXF group 90 + i and slot i of the renderer traits.
  // Reordering the array would change both the file layout and the drawing.
  OdCmPackedColor m_colors[3] = {kBlack, kBlack, kBlack};
  // Indexed like the colours, with DXF groups 140 to 142, so height at index 1 travels as group
  // 141.
  double m_values[3] = {0.0, 0.0, 0.0}; // horizon, height, rotation
};

class OdDbImageBackgroundImpl : public OdDbObjectImpl {
public:
  OdString m_fileName;
  bool m_flags[3] = {false, false, false};   // fit to view, keep aspect ratio, tiled
  // Offsets start at 0 and scales at 1, so a new image background is neither shifted nor resized.
  // The four values map to DXF groups 140 to 143.
  double m_values[4] = {0.0, 0.0, 1.0, 1.0}; // offset x, y, scale x, y
};

class OdDbGroundPlaneBackgroundImpl : public OdDbObjectImpl {
public:
  // Six entries, filed as DXF groups 90 to 95; the loops and the index checks below repeat the 6
  // literally and must change together with this size.
  OdCmPackedColor m_colors[6] = {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack};
};

class OdDbSkyBackgroundImpl : public OdDbObjectImpl {
public:
  // Refers to a sun stored elsewhere in the database, so the sun's own data is not filed here. A
  // null id counts as an error in audit.
  OdDbObjectId m_sunId;
};

// An unchecked static_cast: it is valid only while Impl is the type that the class was paired with
// in its registration macro. Naming another Impl would compile and then read the wrong memory
// layout.
template <class Impl>
Impl* implOf(OdDbObjectImpl* impl) {
  return static_cast<Impl*>(impl);
}

template <class Impl>
const Impl* implOf(const OdDbObjectImpl* impl) {
  return static_cast<const Impl*>(impl);
}

// A colour word through the colour setter: OdError 5 for a method it refuses.
OdCmPackedColor checkedColor(OdUInt32 word) {
  // The word goes into an OdCmColor and is read back from it, so what gets stored is the setter's
  // result and not the raw file word. A refusal leaves the caller's field unassigned.
  OdCmColor color;
  color.setColor(word);
  return OdCmPackedColor(color.color());
}

// Reads the DWG class version: false (result set) when the rest is for a later class.
bool readVersion(OdDbDwgFiler* filer, OdResult& result) {
  // With kClassVersion at 1, a stored 2 gives eMakeMeProxy while 1 or lower goes on. This consumes
  // the version number, so it must run straight after the base fields and before the first field
  // of the class.
  result = filer->readInt32() > kClassVersion ? eMakeMeProxy : eOk;
  return result == eOk;
}

// Steps to the next group of the fixed order; false when another group comes.
bool expect(OdDbDxfFiler* filer, int groupCode) {
  // The end test comes first so that nextItem is not called once the object has run out. On a
  // mismatch the filer has already stepped on, and the callers give up with eBadDxfSequence
  // instead of trying another group.
  return !filer->atEndOfObject() && filer->nextItem() == groupCode;
}

// Returns the index unchanged so that it can sit inside a subscript. For a count of 3, indices 0
// to 2 pass, while -1 and 3 throw eInvalidIndex.
int colorIndex(int index, int count) {
  if (index < 0 || index >= count)
    throw OdError(eInvalidIndex);
  return index;
}

} // namespace

// --- the base and registration ---

OD_RX_DEFINE_CLASS(OdDbBackground, OdDbObject, nullptr, .className = u"AcDbBackground")

void OdDbBackground::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// Ties together the three things a concrete class needs: its class descriptor, the setter that
// stores that descriptor, and a pseudo constructor pairing the class with its Impl. That pairing
// is what the casts in implOf rely on.
#define OD_DB_DEFINE_BACKGROUND_CLASS(ClassName, ImplName, dwg, maint, dxf, record)                \
  OD_RX_DEFINE_CLASS(ClassName, OdDbBackground, &ClassName::pseudoConstructor, .dwgVersion = dwg,  \
                     .maintVersion = maint, .proxyFlags = 0xFFF, .dxfName = dxf,                   \
                     .appName = u"SCENEOE", .customFlags = 0x80, .className = record)              \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplName)

// Four of the classes register with the version pair 25 and 0; the sky class uses 27 and 25.
OD_DB_DEFINE_BACKGROUND_CLASS(OdDbSolidBackground, OdDbSolidBackgroundImpl, 25, 0,
                              u"SOLID_BACKGROUND", u"AcDbSolidBackground")
OD_DB_DEFINE_BACKGROUND_CLASS(OdDbGradientBackground, OdDbGradientBackgroundImpl, 25, 0,
                              u"GRADIENT_BACKGROUND", u"AcDbGradientBackground")
OD_DB_DEFINE_BACKGROUND_CLASS(OdDbImageBackground, OdDbImageBackgroundImpl, 25, 0,
                              u"IMAGE_BACKGROUND", u"AcDbImageBackground")
// A DXF name of its own: under the gradient's name a DXF reader could not tell the two apart.
OD_DB_DEFINE_BACKGROUND_CLASS(OdDbGroundPlaneBackground, OdDbGroundPlaneBackgroundImpl, 25, 0,
                              u"GROUNDPLANE_BACKGROUND", u"AcDbGroundPlaneBackground")
OD_DB_DEFINE_BACKGROUND_CLASS(OdDbSkyBackground, OdDbSkyBackgroundImpl, 27, 25,
                              u"SKYLIGHT_BACKGROUND", u"AcDbSkyBackground")

#undef OD_DB_DEFINE_BACKGROUND_CLASS

void oddbRegisterBackgroundClasses() {
  // The base goes first because the five others name OdDbBackground as their parent class.
  OdDbBackground::rxInit();
  OdDbSolidBackground::rxInit();
  OdDbGradientBackground::rxInit();
  OdDbImageBackground::rxInit();
  OdDbGroundPlaneBackground::rxInit();
  OdDbSkyBackground::rxInit();
}

// Runs in exact reverse of registration, so the parent class is removed only after its children
// are gone.
void oddbUnregisterBackgroundClasses() {
  OdDbSkyBackground::rxUninit();
  OdDbGroundPlaneBackground::rxUninit();
  OdDbImageBackground::rxUninit();
  OdDbGradientBackground::rxUninit();
  OdDbSolidBackground::rxUninit();
  OdDbBackground::rxUninit();
}

// --- solid ---

OdCmPackedColor OdDbSolidBackground::colorSolid() const {
  return implOf<OdDbSolidBackgroundImpl>(requireOpenForRead())->m_color;
}

// The setters in these classes share this order: requireOpenForWrite runs before the field is
// touched, so a refused write leaves the old value in place.
void OdDbSolidBackground::setColorSolid(const OdCmPackedColor& color) {
  requireOpenForWrite();
  implOf<OdDbSolidBackgroundImpl>(m_pImpl)->m_color = color;
}

OdGiDrawable::DrawableType OdDbSolidBackground::drawableType() const {
  // Called for its access check alone; the returned pointer is not needed, since the type number
  // is fixed for the class.
  requireOpenForRead();
  return DrawableType(5);
}

// The cast gives null when the traits are of another kind; the colour is then not passed on. The
// return value is 0 in both cases, so it does not tell the caller whether anything was set.
OdUInt32 OdDbSolidBackground::subSetAttributes(OdGiDrawableTraits* traits) const {
  const auto* impl = implOf<OdDbSolidBackgroundImpl>(requireOpenForRead());
  if (const OdSmartPtr<OdGiSolidBackgroundTraits> solid = OdGiSolidBackgroundTraits::cast(traits);
      !solid.isNull())
    solid->setColor(impl->m_color);
  return 0;
}

OdResult OdDbSolidBackground::readDwgFields(OdDbDwgFiler* filer) {
  OdResult result = OdDbObject::readDwgFields(filer);
  // Two ways out share one variable: a base class failure skips the version read, and a later
  // class version makes readVersion replace the result with eMakeMeProxy. In both cases the colour
  // is left alone.
  if (result != eOk || !readVersion(filer, result))
    return result;
  implOf<OdDbSolidBackgroundImpl>(m_pImpl)->m_color = checkedColor(OdUInt32(filer->readInt32()));
  return eOk;
}

void OdDbSolidBackground::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(kClassVersion);
  // The colour word is filed as a signed number with the same bits: 0xC2000000 goes out as
  // -1040187392, and the OdUInt32 cast on reading turns it back into 0xC2000000.
  filer->writeInt32(OdInt32(implOf<OdDbSolidBackgroundImpl>(m_pImpl)->m_color.color()));
}

OdResult OdDbSolidBackground::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // A missing marker is not treated as an error: the object loads with the colour it already has.
  // Unlike the DWG form, the DXF form carries no class version.
  if (!filer->atSubclassData(OdString(u"AcDbSolidBackground")))
    return eOk;
  if (!expect(filer, 90))
    return eBadDxfSequence;
  implOf<OdDbSolidBackgroundImpl>(m_pImpl)->m_color = checkedColor(filer->readUInt32());
  return eOk;
}

void OdDbSolidBackground::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbSolidBackground"));
  filer->writeInt32(90, OdInt32(implOf<OdDbSolidBackgroundImpl>(m_pImpl)->m_color.color()));
}

// --- gradient ---

OdCmPackedColor OdDbGradientBackground::color(int index) const {
  return implOf<OdDbGradientBackgroundImpl>(requireOpenForRead())->m_colors[colorIndex(index, 3)];
}

void OdDbGradientBackground::setColor(int index, const OdCmPackedColor& color) {
  // Checked before requireOpenForWrite, so a bad index throws without the object having been
  // prepared for a change.
  colorIndex(index, 3);
  requireOpenForWrite();
  implOf<OdDbGradientBackgroundImpl>(m_pImpl)->m_colors[index] = color;
}

double OdDbGradientBackground::horizon() const {
  return implOf<OdDbGradientBackgroundImpl>(requireOpenForRead())->m_values[0];
}

// The three gradient values are stored as given, with no range check or unit conversion, and reach
// the files and the renderer in the same form.
void OdDbGradientBackground::setHorizon(double horizon) {
  requireOpenForWrite();
  implOf<OdDbGradientBackgroundImpl>(m_pImpl)->m_values[0] = horizon;
}

double OdDbGradientBackground::height() const {
  return implOf<OdDbGradientBackgroundImpl>(requireOpenForRead())->m_values[1];
}

void OdDbGradientBackground::setHeight(double height) {
  requireOpenForWrite();
  implOf<OdDbGradientBackgroundImpl>(m_pImpl)->m_values[1] = height;
}

double OdDbGradientBackground::rotation() const {
  return implOf<OdDbGradientBackgroundImpl>(requireOpenForRead())->m_values[2];
}

void OdDbGradientBackground::setRotation(double rotation) {
  requireOpenForWrite();
  implOf<OdDbGradientBackgroundImpl>(m_pImpl)->m_values[2] = rotation;
}

OdGiDrawable::DrawableType OdDbGradientBackground::drawableType() const {
  requireOpenForRead();
  return DrawableType(6);
}

OdUInt32 OdDbGradientBackground::subSetAttributes(OdGiDrawableTraits* traits) const {
  const auto* impl = implOf<OdDbGradientBackgroundImpl>(requireOpenForRead());
  if (const OdSmartPtr<OdGiGradientBackgroundTraits> gradient =
          OdGiGradientBackgroundTraits::cast(traits);
      !gradient.isNull()) {
    // Colours and values go into separate numbered slots of the traits, both counted from 0, using
    // the array positions directly.
    for (OdUInt32 index = 0; index < 3; ++index)
      gradient->setColor(index, impl->m_colors[index]);
    for (OdUInt32 index = 0; index < 3; ++index)
      gradient->setValue(index, impl->m_values[index]);
  }
  return 0;
}

OdResult OdDbGradientBackground::readDwgFields(OdDbDwgFiler* filer) {
  OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk || !readVersion(filer, result))
    return result;
  auto* impl = implOf<OdDbGradientBackgroundImpl>(m_pImpl);
  // The order is three colours, then three doubles. DWG fields carry no tags here, so reading them
  // in any other order would put the wrong data into every later field.
  for (OdCmPackedColor& color : impl->m_colors)
    color = checkedColor(OdUInt32(filer->readInt32()));
  for (double& value : impl->m_values)
    value = filer->readDouble();
  return eOk;
}

void OdDbGradientBackground::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const auto* impl = implOf<OdDbGradientBackgroundImpl>(m_pImpl);
  filer->writeInt32(kClassVersion);
  for (const OdCmPackedColor& color : impl->m_colors)
    filer->writeInt32(OdInt32(color.color()));
  for (const double value : impl->m_values)
    filer->writeDouble(value);
}

OdResult OdDbGradientBackground::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbGradientBackground")))
    return eOk;
  auto* impl = implOf<OdDbGradientBackgroundImpl>(m_pImpl);
  for (int index = 0; index < 3; ++index) {
    // Groups must come as 90, 91, 92, then 140, 141, 142, without gaps. If 92 is missing, the read
    // ends with eBadDxfSequence while the colours from 90 and 91 are already stored.
    if (!expect(filer, 90 + index))
      return eBadDxfSequence;
    impl->m_colors[index] = checkedColor(filer->readUInt32());
  }
  for (int index = 0; index < 3; ++index) {
    if (!expect(filer, 140 + index))
      return eBadDxfSequence;
    impl->m_values[index] = filer->readDouble();
  }
  return eOk;
}

void OdDbGradientBackground::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const auto* impl = implOf<OdDbGradientBackgroundImpl>(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbGradientBackground"));
  for (int index = 0; index < 3; ++index)
    filer->writeInt32(90 + index, OdInt32(impl->m_colors[index].color()));
  for (int index = 0; index < 3; ++index)
    filer->writeDouble(140 + index, impl->m_values[index]);
}

// --- image ---

OdString OdDbImageBackground::imageFileName() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_fileName;
}

// Only the name is kept; the image is not opened or looked for here, so a name that leads nowhere
// is accepted.
void OdDbImageBackground::setImageFileName(const OdString& fileName) {
  requireOpenForWrite();
  implOf<OdDbImageBackgroundImpl>(m_pImpl)->m_fileName = fileName;
}

bool OdDbImageBackground::fitToScreen() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_flags[0];
}

// The three switches are independent entries of m_flags: setting one does not clear or adjust the
// others, even where a combination makes little sense.
void OdDbImageBackground::setFitToScreen(bool fit) {
  requireOpenForWrite();
  implOf<OdDbImageBackgroundImpl>(m_pImpl)->m_flags[0] = fit;
}

bool OdDbImageBackground::maintainAspectRatio() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_flags[1];
}

void OdDbImageBackground::setMaintainAspectRatio(bool keep) {
  requireOpenForWrite();
  implOf<OdDbImageBackgroundImpl>(m_pImpl)->m_flags[1] = keep;
}

bool OdDbImageBackground::useTiling() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_flags[2];
}

void OdDbImageBackground::setUseTiling(bool tiled) {
  requireOpenForWrite();
  implOf<OdDbImageBackgroundImpl>(m_pImpl)->m_flags[2] = tiled;
}

double OdDbImageBackground::xOffset() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_values[0];
}

double OdDbImageBackground::yOffset() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_values[1];
}

// Takes both coordinates under one write request. They sit at indices 0 and 1, in front of the
// scale pair.
void OdDbImageBackground::setOffset(double x, double y) {
  requireOpenForWrite();
  auto* impl = implOf<OdDbImageBackgroundImpl>(m_pImpl);
  impl->m_values[0] = x;
  impl->m_values[1] = y;
}

double OdDbImageBackground::xScale() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_values[2];
}

double OdDbImageBackground::yScale() const {
  return implOf<OdDbImageBackgroundImpl>(requireOpenForRead())->m_values[3];
}

void OdDbImageBackground::setScale(double x, double y) {
  requireOpenForWrite();
  auto* impl = implOf<OdDbImageBackgroundImpl>(m_pImpl);
  // Scale starts at index 2, after the two offsets, which makes x scale DXF group 142 and y scale
  // group 143.
  impl->m_values[2] = x;
  impl->m_values[3] = y;
}

OdGiDrawable::DrawableType OdDbImageBackground::drawableType() const {
  requireOpenForRead();
  return DrawableType(7);
}

OdUInt32 OdDbImageBackground::subSetAttributes(OdGiDrawableTraits* traits) const {
  const auto* impl = implOf<OdDbImageBackgroundImpl>(requireOpenForRead());
  if (const OdSmartPtr<OdGiImageBackgroundTraits> image = OdGiImageBackgroundTraits::cast(traits);
      !image.isNull()) {
    // The name is passed on exactly as stored, followed by flags 0 to 2 and values 0 to 3 in array
    // order.
    image->setImageFileName(impl->m_fileName);
    for (OdUInt32 index = 0; index < 3; ++index)
      image->setFlag(index, impl->m_flags[index]);
    for (OdUInt32 index = 0; index < 4; ++index)
      image->setValue(index, impl->m_values[index]);
  }
  return 0;
}

OdResult OdDbImageBackground::readDwgFields(OdDbDwgFiler* filer) {
  OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk || !readVersion(filer, result))
    return result;
  auto* impl = implOf<OdDbImageBackgroundImpl>(m_pImpl);
  // Name, three flags, four doubles: the same sequence that writeDwgFields produces after the
  // class version.
  impl->m_fileName = filer->readString();
  for (bool& flag : impl->m_flags)
    flag = filer->readBool();
  for (double& value : impl->m_values)
    value = filer->readDouble();
  return eOk;
}

void OdDbImageBackground::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const auto* impl = implOf<OdDbImageBackgroundImpl>(m_pImpl);
  filer->writeInt32(kClassVersion);
  filer->writeString(impl->m_fileName);
  for (const bool flag : impl->m_flags)
    filer->writeBool(flag);
  for (const double value : impl->m_values)
    filer->writeDouble(value);
}

OdResult OdDbImageBackground::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbImageBackground")))
    return eOk;
  auto* impl = implOf<OdDbImageBackgroundImpl>(m_pImpl);
  // The file name group is required even when the name is empty; writeDxfFields writes 300 without
  // a condition, so its absence means a broken sequence.
  if (!expect(filer, 300))
    return eBadDxfSequence;
  filer->readString(impl->m_fileName);
  for (int index = 0; index < 3; ++index) {
    // Flags use groups 290 to 292 and values 140 to 143. The group numbers drop between the two
    // loops, so the order is that of the writer and not a numeric one.
    if (!expect(filer, 290 + index))
      return eBadDxfSequence;
    impl->m_flags[index] = filer->readBool();
  }
  for (int index = 0; index < 4; ++index) {
    if (!expect(filer, 140 + index))
      return eBadDxfSequence;
    impl->m_values[index] = filer->readDouble();
  }
  return eOk;
}

void OdDbImageBackground::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const auto* impl = implOf<OdDbImageBackgroundImpl>(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbImageBackground"));
  filer->writeString(300, impl->m_fileName);
  for (int index = 0; index < 3; ++index)
    filer->writeBool(290 + index, impl->m_flags[index]);
  for (int index = 0; index < 4; ++index)
    filer->writeDouble(140 + index, impl->m_values[index]);
}

// --- ground plane ---

OdCmPackedColor OdDbGroundPlaneBackground::color(int index) const {
  return implOf<OdDbGroundPlaneBackgroundImpl>(requireOpenForRead())
      ->m_colors[colorIndex(index, 6)];
}

void OdDbGroundPlaneBackground::setColor(int index, const OdCmPackedColor& color) {
  // Same rule as for the gradient but with six slots: index 5 is the last one accepted and 6
  // throws.
  colorIndex(index, 6);
  requireOpenForWrite();
  implOf<OdDbGroundPlaneBackgroundImpl>(m_pImpl)->m_colors[index] = color;
}

OdGiDrawable::DrawableType OdDbGroundPlaneBackground::drawableType() const {
  requireOpenForRead();
  return DrawableType(8);
}

OdUInt32 OdDbGroundPlaneBackground::subSetAttributes(OdGiDrawableTraits* traits) const {
  const auto* impl = implOf<OdDbGroundPlaneBackgroundImpl>(requireOpenForRead());
  if (const OdSmartPtr<OdGiGroundPlaneBackgroundTraits> ground =
          OdGiGroundPlaneBackgroundTraits::cast(traits);
      !ground.isNull()) {
    // Passes all six colours by position, so slot numbers in the traits must agree with the order
    // of m_colors.
    for (OdUInt32 index = 0; index < 6; ++index)
      ground->setColor(index, impl->m_colors[index]);
  }
  return 0;
}

OdResult OdDbGroundPlaneBackground::readDwgFields(OdDbDwgFiler* filer) {
  OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk || !readVersion(filer, result))
    return result;
  // The loop length follows the array, with no count in the file. A different number of colours
  // would therefore need a new class version to keep existing drawings readable.
  for (OdCmPackedColor& color : implOf<OdDbGroundPlaneBackgroundImpl>(m_pImpl)->m_colors)
    color = checkedColor(OdUInt32(filer->readInt32()));
  return eOk;
}

void OdDbGroundPlaneBackground::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(kClassVersion);
  for (const OdCmPackedColor& color : implOf<OdDbGroundPlaneBackgroundImpl>(m_pImpl)->m_colors)
    filer->writeInt32(OdInt32(color.color()));
}

OdResult OdDbGroundPlaneBackground::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbGroundPlaneBackground")))
    return eOk;
  auto* impl = implOf<OdDbGroundPlaneBackgroundImpl>(m_pImpl);
  for (int index = 0; index < 6; ++index) {
    // Expects groups 90 to 95 in a row, one for each colour; a gap or an early end of the object
    // stops the read there.
    if (!expect(filer, 90 + index))
      return eBadDxfSequence;
    impl->m_colors[index] = checkedColor(filer->readUInt32());
  }
  return eOk;
}

void OdDbGroundPlaneBackground::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const auto* impl = implOf<OdDbGroundPlaneBackgroundImpl>(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbGroundPlaneBackground"));
  for (int index = 0; index < 6; ++index)
    filer->writeInt32(90 + index, OdInt32(impl->m_colors[index].color()));
}

// --- sky ---

OdDbObjectId OdDbSkyBackground::sunId() const {
  return implOf<OdDbSkyBackgroundImpl>(requireOpenForRead())->m_sunId;
}

// Stores the id without opening it, so whether it leads to a sun is found out only when the
// background is drawn.
void OdDbSkyBackground::setSunId(const OdDbObjectId& sunId) {
  requireOpenForWrite();
  implOf<OdDbSkyBackgroundImpl>(m_pImpl)->m_sunId = sunId;
}

OdGiDrawable::DrawableType OdDbSkyBackground::drawableType() const {
  requireOpenForRead();
  return DrawableType(11);
}

OdUInt32 OdDbSkyBackground::subSetAttributes(OdGiDrawableTraits* traits) const {
  const auto* impl = implOf<OdDbSkyBackgroundImpl>(requireOpenForRead());
  const OdSmartPtr<OdGiSkyBackgroundTraits> sky = OdGiSkyBackgroundTraits::cast(traits);
  if (sky.isNull())
    return 0;
  // The sun is opened on each call and nothing is cached, so changes to the sun show up the next
  // time attributes are set. A null result covers both an id that opens no object and an object
  // that is not a sun; the traits then stay as they were.
  const OdDbSunPtr sun = OdDbSun::cast(impl->m_sunId.openObjectOrNull());
  if (sun.isNull())
    return 0;
  // The parameters pass through a local record: the sun fills it and the traits take it from
  // there, so the sky object itself keeps no copy.
  OdGiSkyParametersRecord parameters;
  sun->skyParameters(parameters);
  sky->setSkyParameters(parameters);
  return 0;
}

OdResult OdDbSkyBackground::readDwgFields(OdDbDwgFiler* filer) {
  OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk || !readVersion(filer, result))
    return result;
  implOf<OdDbSkyBackgroundImpl>(m_pImpl)->m_sunId = filer->readHardPointerId();
  return eOk;
}

void OdDbSkyBackground::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(kClassVersion);
  filer->writeSoftPointerId(implOf<OdDbSkyBackgroundImpl>(m_pImpl)->m_sunId);
}

OdResult OdDbSkyBackground::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbSkyBackground")))
    return eOk;
  if (!expect(filer, 340))
    return eBadDxfSequence;
  OdDbObjectId sunId = filer->readObjectId();
  // A reference to an erased sun is replaced by a null id, so the background does not hold on to a
  // deleted object. The read still succeeds, and audit later reports the null id.
  if (sunId.isErased())
    sunId = OdDbObjectId();
  implOf<OdDbSkyBackgroundImpl>(m_pImpl)->m_sunId = sunId;
  return eOk;
}

void OdDbSkyBackground::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbSkyBackground"));
  filer->writeObjectId(340, implOf<OdDbSkyBackgroundImpl>(m_pImpl)->m_sunId);
}

// Only a null sun id is an error here. Any other id passes without being opened, so audit does not
// confirm that it refers to a sun.
void OdDbSkyBackground::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  if (!implOf<OdDbSkyBackgroundImpl>(m_pImpl)->m_sunId.isNull())
    return;
  // An object that is not in a database has no host services, and the messages are then formatted
  // with a null host.
  OdDbHostAppServices* host = database() ? database()->appServices() : nullptr;
  auditInfo->printError(this, oddbFormatMessage(host, eObjectId), oddbFormatMessage(host, eInvalid),
                        oddbFormatMessage(host, eRemoved));
  auditInfo->addErrorsFound(1);
  // Without fix mode the error is reported and counted as found, but the object stays unchanged.
  if (!auditInfo->isFixMode())
    return;
  // Erasing modifies the object, so write access is obtained first. The repair removes the whole
  // background, since a sky without a sun has no parameters to draw with, and only then is the
  // error counted as fixed.
  upgradeToWrite();
  erase();
  auditInfo->addErrorsFixed(1);
}
