/*
 * Stores three kinds of render object and files them to DWG and DXF: an environment, a set of
 * global settings and a rendering entry. Each public class is a thin front over an Impl object
 * that holds the fields. Getters and setters pass an open-for-read or open-for-write check before
 * they reach it, while the filing methods use it directly. Readers and writers depend on one fixed
 * field order, so a change to one side needs the same change to the other. The functions at the
 * end find such objects by name in the database's named-objects dictionary and can create a
 * missing one.
 */
#include "database/entities/render/OdDbRenderGlobal.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbSaveConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/render/OdDbRenderSettings.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"

#include <array>

namespace {

// Holds the state behind OdDbRenderEnvironment. The initial values are what a new object has until
// a setter or a read replaces them, and also what a DXF read leaves in place when the subclass
// data is absent.
class OdDbRenderEnvironmentImpl : public OdDbObjectImpl {
public:
  // Filed first and written back as it was read. The readers store it without branching on it, so
  // the same field layout is expected whatever its value.
  OdInt32 m_classVersion = 1;
  bool m_fogEnabled = false;
  bool m_fogBackground = false;
  // The low three bytes are red, green and blue, here 0x80 (128) each. The top byte, 0xC2, is not
  // filed, so an object being read keeps the one it already has.
  OdCmPackedColor m_fogColor{0xC2808080u};
  // The array order is also the order in both file formats. subSetAttributes hands the two pairs
  // over in the opposite order, so an index here is not the index used by the traits.
  double m_values[4] = {0.0, 100.0, 0.0, 100.0}; // range 1 start, end, range 2 start, end
  bool m_imageEnabled = false;
  OdString m_imageFileName;
};

// Holds the state behind OdDbRenderGlobal and, unlike the other two Impl classes here, adds a step
// of its own to saving.
class OdDbRenderGlobalImpl : public OdDbObjectImpl {
public:
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override {
    // The flag is sampled before the base call, so nothing the base does to the stub can change
    // the decision below. An object without a stub counts as not yet written and therefore takes
    // the extra step.
    const OdDbStub* stub = objectId().stub();
    const bool converted = stub && stub->hasFlag(OdDbStub::kWritten);
    OdDbObjectImpl::decomposeForSave(object, format, version);
    if (!converted)
      oddbDecomposeNewObjectForSave(object, format, version);
  }

  OdInt32 m_classVersion = 2;
  OdInt32 m_procedure = 0;
  OdInt32 m_destination = 0;
  bool m_saveEnabled = false;
  OdString m_saveFileName;
  OdInt32 m_width = 640;
  OdInt32 m_height = 480;
  bool m_presetsFirst = true;
  bool m_highInfoLevel = true;
};

// Holds the state behind OdDbRenderEntry. The declaration order is not the filing order:
// m_displayIndex stands near the top here but is filed last, after the statistics.
class OdDbRenderEntryImpl : public OdDbObjectImpl {
public:
  OdInt32 m_classVersion = 2;
  OdString m_fileName;
  OdInt32 m_displayIndex = 0;
  OdString m_presetName;
  OdString m_viewName;
  OdInt32 m_width = 700;
  OdInt32 m_height = 400;
  OdJulianDateTime m_start;
  OdJulianDateTime m_end;
  // Kept as a float but filed as a double, so it is widened on writing and narrowed on reading.
  float m_renderTime = 0.0f;
  OdInt32 m_statistics[4] = {0, 0, 0, 0};
};

template <class Impl>
Impl* implOf(OdDbObjectImpl* impl) {
  // An unchecked downcast: the caller must name the Impl class that belongs to the object. The
  // pairs given to the registration macro below fix which one that is, and a wrong pairing would
  // be undefined behaviour, not an error result.
  return static_cast<Impl*>(impl);
}

template <class Impl>
const Impl* implOf(const OdDbObjectImpl* impl) {
  return static_cast<const Impl*>(impl);
}

// Tests for the end of the object first, so nextItem is not called there. When it returns true the
// caller reads the value next; when it returns false the DXF readers give up with eBadDxfSequence.
bool expect(OdDbDxfFiler* filer, int groupCode) {
  return !filer->atEndOfObject() && filer->nextItem() == groupCode;
}

// Guards the fixed four-element arrays. With a count of 4, indexes 0 to 3 pass, while -1 and 4
// throw eInvalidIndex.
void checkIndex(int index, int count) {
  if (index < 0 || index >= count)
    throw OdError(eInvalidIndex);
}

// The seven values of a time: year, month, day, hour, minute, second, millisecond.
std::array<OdInt16, 7> timeValues(const OdJulianDateTime& time) {
  OdInt16 month = 0, day = 0, year = 0;
  // getDate fills month, day, year in that order, whereas the filed order starts with the year.
  // The named locals keep the two orders apart.
  time.getDate(month, day, year);
  OdUInt16 hour = 0, minute = 0, second = 0, msec = 0;
  time.getTime(hour, minute, second, msec);
  // For 5 March 2024, 14:30:15.250 the result is {2024, 3, 5, 14, 30, 15, 250}. timeOf takes the
  // same order back, so the two functions must change together.
  return {year, month, day, OdInt16(hour), OdInt16(minute), OdInt16(second), OdInt16(msec)};
}

// OdError 145 for values out of range.
OdJulianDateTime timeOf(const std::array<OdInt16, 7>& values) {
  // Covers the four clock values, which are converted to unsigned below. Without this test an hour
  // of -1 would become 65535. The date values at indexes 0 to 2 stay signed and go to setDate as
  // they are.
  for (std::size_t index = 3; index < 7; ++index)
    if (values[index] < 0)
      throw OdError(eOutOfRange);
  OdJulianDateTime time;
  // The array is year first, but setDate takes month, day, year, hence the indexes 1, 2, 0.
  time.setDate(values[1], values[2], values[0]);
  time.setTime(OdUInt16(values[3]), OdUInt16(values[4]), OdUInt16(values[5]), OdUInt16(values[6]));
  return time;
}

// Pairs a dictionary key with a function that returns the class to create for it. A function is
// stored instead of the descriptor because descriptors are set at run time through
// setClassDescriptor, while the table is a compile-time constant.
struct RenderObjectName {
  const OdChar* name;
  OdRxClass* (*descriptor)();
};

OdRxClass* mentalRayDescriptor() {
  return OdDbMentalRayRenderSettings::classDescriptor();
}
OdRxClass* environmentDescriptor() {
  return OdDbRenderEnvironment::classDescriptor();
}
OdRxClass* globalDescriptor() {
  return OdDbRenderGlobal::classDescriptor();
}

// The names that oddbGetRenderObjectId accepts. Render entries have no row, so they cannot be
// found or created through that function. A new row needs a name that is not yet in the table,
// since the search there keeps the last match.
constexpr RenderObjectName kRenderObjects[] = {
    {u"ACAD_RENDER_ACTIVE_SETTINGS", &mentalRayDescriptor},
    {u"ACAD_RENDER_ENVIRONMENT", &environmentDescriptor},
    {u"ACAD_RENDER_GLOBAL", &globalDescriptor}};

} // namespace

// --- registration ---

#define OD_DB_DEFINE_RENDER_OBJECT(ClassName, ImplName, dxf, record)                               \
  OD_RX_DEFINE_CLASS(ClassName, OdDbObject, &ClassName::pseudoConstructor, .dwgVersion = 27,       \
                     .maintVersion = 1, .proxyFlags = 1024, .dxfName = dxf, .appName = u"SCENEOE", \
                     .customFlags = 128, .className = record)                                      \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplName)

// Each use ties a public class to the Impl class its pseudo-constructor makes, which is what the
// implOf casts rely on. The last string is the same text as the subclass marker in that class's
// DXF methods.
OD_DB_DEFINE_RENDER_OBJECT(OdDbRenderEnvironment, OdDbRenderEnvironmentImpl, u"RENDERENVIRONMENT",
                           u"AcDbRenderEnvironment")
OD_DB_DEFINE_RENDER_OBJECT(OdDbRenderGlobal, OdDbRenderGlobalImpl, u"RENDERGLOBAL",
                           u"AcDbRenderGlobal")
OD_DB_DEFINE_RENDER_OBJECT(OdDbRenderEntry, OdDbRenderEntryImpl, u"RENDERENTRY", u"AcDbRenderEntry")

#undef OD_DB_DEFINE_RENDER_OBJECT

// --- environment ---

using EnvImpl = OdDbRenderEnvironmentImpl;

bool OdDbRenderEnvironment::isFogEnabled() const {
  return implOf<EnvImpl>(requireOpenForRead())->m_fogEnabled;
}

// The write check comes before the field is touched, an order that the setters in all three
// classes follow. The getters do the same with the read check, which also hands them the Impl
// pointer.
void OdDbRenderEnvironment::setEnableFog(bool on) {
  requireOpenForWrite();
  implOf<EnvImpl>(m_pImpl)->m_fogEnabled = on;
}

bool OdDbRenderEnvironment::isFogBackgroundEnabled() const {
  return implOf<EnvImpl>(requireOpenForRead())->m_fogBackground;
}

void OdDbRenderEnvironment::setEnableFogBackground(bool on) {
  requireOpenForWrite();
  implOf<EnvImpl>(m_pImpl)->m_fogBackground = on;
}

OdCmPackedColor OdDbRenderEnvironment::fogColor() const {
  return implOf<EnvImpl>(requireOpenForRead())->m_fogColor;
}

// Stores the whole packed colour, including the top byte. That byte lasts in memory but is not
// filed, so after a round trip through a file it comes from the object that does the reading.
void OdDbRenderEnvironment::setFogColor(const OdCmPackedColor& color) {
  requireOpenForWrite();
  implOf<EnvImpl>(m_pImpl)->m_fogColor = color;
}

// The index is tested before the open check, so a bad index throws eInvalidIndex whatever the open
// state of the object.
double OdDbRenderEnvironment::value(int index) const {
  checkIndex(index, 4);
  return implOf<EnvImpl>(requireOpenForRead())->m_values[index];
}

// Stores the value as given: no range is enforced and a start is not compared with its end.
void OdDbRenderEnvironment::setValue(int index, double value) {
  checkIndex(index, 4);
  requireOpenForWrite();
  implOf<EnvImpl>(m_pImpl)->m_values[index] = value;
}

bool OdDbRenderEnvironment::isEnvironmentImageEnabled() const {
  return implOf<EnvImpl>(requireOpenForRead())->m_imageEnabled;
}

void OdDbRenderEnvironment::setEnvironmentImageEnabled(bool on) {
  requireOpenForWrite();
  implOf<EnvImpl>(m_pImpl)->m_imageEnabled = on;
}

OdString OdDbRenderEnvironment::environmentImageFileName() const {
  return implOf<EnvImpl>(requireOpenForRead())->m_imageFileName;
}

void OdDbRenderEnvironment::setEnvironmentImageFileName(const OdString& fileName) {
  requireOpenForWrite();
  implOf<EnvImpl>(m_pImpl)->m_imageFileName = fileName;
}

// Copies the environment into the traits object during attribute collection. It returns 0 on each
// path, so the result does not tell whether anything was set.
OdUInt32 OdDbRenderEnvironment::subSetAttributes(OdGiDrawableTraits* traits) const {
  const EnvImpl* impl = implOf<EnvImpl>(requireOpenForRead());
  const OdSmartPtr<OdGiRenderEnvironmentTraits> environment =
      OdGiRenderEnvironmentTraits::cast(traits);
  // Traits of another kind, or none, do not cast to environment traits. The call then does nothing
  // and is not treated as an error.
  if (environment.isNull())
    return 0;
  environment->setFirstSwitch(impl->m_fogEnabled);
  environment->setSecondSwitch(impl->m_fogBackground);
  environment->setColor(impl->m_fogColor);
  // The pairs change places here: traits values 0 and 1 come from stored values 2 and 3, and
  // traits values 2 and 3 from stored values 0 and 1. With stored values {10, 50, 0, 100} the
  // traits receive 0, 100, 10, 50.
  environment->setValue(0, impl->m_values[2]);
  environment->setValue(1, impl->m_values[3]);
  environment->setValue(2, impl->m_values[0]);
  environment->setValue(3, impl->m_values[1]);
  if (!impl->m_imageEnabled) {
    // The map is set to null explicitly, so one left in the traits by an earlier call does not
    // stay in effect. The stored file name is kept in the object but not used.
    environment->setEnvironmentMap(nullptr);
    return 0;
  }
  OdRxClass* textureClass = OdGiImageFileTexture::classDescriptor();
  // The texture is made through its runtime class, which may be null. That case gives an empty
  // pointer, the cast then gives null too, and the single test below covers both. The switches,
  // colour and values are already set when it throws.
  const OdRxObjectPtr created = textureClass ? textureClass->createInstance() : OdRxObjectPtr();
  const OdSmartPtr<OdGiImageFileTexture> texture = OdGiImageFileTexture::cast(created);
  if (texture.isNull())
    throw OdError(eNotInitializedYet);
  texture->setSourceFileName(impl->m_imageFileName);
  environment->setEnvironmentMap(texture.get());
  return 0;
}

// DWG data carries no field codes here, so a value is known by its position alone. The reads must
// match writeDwgFields in type and order, or everything after the first difference is misread.
OdResult OdDbRenderEnvironment::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  EnvImpl* impl = implOf<EnvImpl>(m_pImpl);
  impl->m_classVersion = filer->readInt32();
  impl->m_fogEnabled = filer->readBool();
  impl->m_fogBackground = filer->readBool();
  const OdUInt8 red = filer->readUInt8();
  const OdUInt8 green = filer->readUInt8();
  const OdUInt8 blue = filer->readUInt8();
  // Keeps the top byte of the present colour and replaces the other three. With 0xC2808080 in the
  // object and 255, 0, 16 in the file, the result is 0xC2FF0010.
  OdUInt32 word = impl->m_fogColor.color() & 0xFF000000u;
  word |= OdUInt32(red) << 16 | OdUInt32(green) << 8 | blue;
  impl->m_fogColor = OdCmPackedColor(word);
  for (double& value : impl->m_values)
    value = filer->readDouble();
  impl->m_imageEnabled = filer->readBool();
  impl->m_imageFileName = filer->readString();
  return eOk;
}

void OdDbRenderEnvironment::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const EnvImpl* impl = implOf<EnvImpl>(m_pImpl);
  filer->writeInt32(impl->m_classVersion);
  filer->writeBool(impl->m_fogEnabled);
  filer->writeBool(impl->m_fogBackground);
  const OdUInt32 word = impl->m_fogColor.color();
  // The conversion to eight bits drops the higher bits, so each shift leaves one component:
  // 0xC2FF0010 is written as 255, 0, 16. The top byte is left out.
  filer->writeUInt8(OdUInt8(word >> 16));
  filer->writeUInt8(OdUInt8(word >> 8));
  filer->writeUInt8(OdUInt8(word));
  for (const double value : impl->m_values)
    filer->writeDouble(value);
  filer->writeBool(impl->m_imageEnabled);
  filer->writeString(impl->m_imageFileName);
}

// Reads the groups in exactly the order writeDxfFields gives them. Fields are stored as they
// arrive, so a sequence that breaks midway leaves the earlier fields new and the later ones as
// they were.
OdResult OdDbRenderEnvironment::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // When the marker is not there the object keeps its present values and the read still counts as
  // a success.
  if (!filer->atSubclassData(OdString(u"AcDbRenderEnvironment")))
    return eOk;
  EnvImpl* impl = implOf<EnvImpl>(m_pImpl);
  if (!expect(filer, 90))
    return eBadDxfSequence;
  impl->m_classVersion = filer->readInt32();
  if (!expect(filer, 290))
    return eBadDxfSequence;
  impl->m_fogEnabled = filer->readBool();
  if (!expect(filer, 290))
    return eBadDxfSequence;
  impl->m_fogBackground = filer->readBool();
  // Red, green and blue come as three groups with the same code, told apart by order. Each pass
  // clears one byte and fills it: at shift 8 with byte 0, 0xC2FF8080 becomes 0xC2FF0080. A break
  // after red therefore leaves a colour with new red and old green and blue.
  for (const int shift : {16, 8, 0}) {
    if (!expect(filer, 280))
      return eBadDxfSequence;
    const OdUInt32 byte = filer->readUInt8();
    impl->m_fogColor =
        OdCmPackedColor((impl->m_fogColor.color() & ~(0xFFu << shift)) | byte << shift);
  }
  for (double& value : impl->m_values) {
    if (!expect(filer, 40))
      return eBadDxfSequence;
    value = filer->readDouble();
  }
  if (!expect(filer, 290))
    return eBadDxfSequence;
  impl->m_imageEnabled = filer->readBool();
  if (!expect(filer, 1))
    return eBadDxfSequence;
  filer->readString(impl->m_imageFileName);
  return eOk;
}

// Several fields share a group code: 290 stands for both fog switches and the image switch, and 40
// for all four values. Their order is what identifies them, so it may not be changed on this side
// alone.
void OdDbRenderEnvironment::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const EnvImpl* impl = implOf<EnvImpl>(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbRenderEnvironment"));
  filer->writeInt32(90, impl->m_classVersion);
  filer->writeBool(290, impl->m_fogEnabled);
  filer->writeBool(290, impl->m_fogBackground);
  const OdUInt32 word = impl->m_fogColor.color();
  filer->writeUInt8(280, OdUInt8(word >> 16));
  filer->writeUInt8(280, OdUInt8(word >> 8));
  filer->writeUInt8(280, OdUInt8(word));
  for (const double value : impl->m_values)
    filer->writeDouble(40, value);
  filer->writeBool(290, impl->m_imageEnabled);
  filer->writeString(1, impl->m_imageFileName);
}

// --- global ---

using GlobalImpl = OdDbRenderGlobalImpl;

OdInt32 OdDbRenderGlobal::procedure() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_procedure;
}

OdInt32 OdDbRenderGlobal::destination() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_destination;
}

// Both fields are replaced by one call, so a caller who wants to change one must pass the present
// value of the other. The numbers are stored without a check.
void OdDbRenderGlobal::setProcedureAndDestination(OdInt32 procedure, OdInt32 destination) {
  requireOpenForWrite();
  GlobalImpl* impl = implOf<GlobalImpl>(m_pImpl);
  impl->m_procedure = procedure;
  impl->m_destination = destination;
}

bool OdDbRenderGlobal::saveEnabled() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_saveEnabled;
}

void OdDbRenderGlobal::setSaveEnabled(bool on) {
  requireOpenForWrite();
  implOf<GlobalImpl>(m_pImpl)->m_saveEnabled = on;
}

OdString OdDbRenderGlobal::saveFileName() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_saveFileName;
}

void OdDbRenderGlobal::setSaveFileName(const OdString& fileName) {
  requireOpenForWrite();
  implOf<GlobalImpl>(m_pImpl)->m_saveFileName = fileName;
}

OdInt32 OdDbRenderGlobal::dimensionWidth() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_width;
}

OdInt32 OdDbRenderGlobal::dimensionHeight() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_height;
}

// Width and height are set together and stored as given, with zero and negative numbers accepted.
void OdDbRenderGlobal::setDimensions(OdInt32 width, OdInt32 height) {
  requireOpenForWrite();
  GlobalImpl* impl = implOf<GlobalImpl>(m_pImpl);
  impl->m_width = width;
  impl->m_height = height;
}

bool OdDbRenderGlobal::predefinedPresetsFirst() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_presetsFirst;
}

void OdDbRenderGlobal::setPredefinedPresetsFirst(bool on) {
  requireOpenForWrite();
  implOf<GlobalImpl>(m_pImpl)->m_presetsFirst = on;
}

bool OdDbRenderGlobal::highInfoLevel() const {
  return implOf<GlobalImpl>(requireOpenForRead())->m_highInfoLevel;
}

void OdDbRenderGlobal::setHighInfoLevel(bool on) {
  requireOpenForWrite();
  implOf<GlobalImpl>(m_pImpl)->m_highInfoLevel = on;
}

// A failure in the base class part returns before any field here is touched. After that the fields
// are read by position, in the order writeDwgFields uses.
OdResult OdDbRenderGlobal::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  GlobalImpl* impl = implOf<GlobalImpl>(m_pImpl);
  impl->m_classVersion = filer->readInt32();
  impl->m_procedure = filer->readInt32();
  impl->m_destination = filer->readInt32();
  impl->m_saveEnabled = filer->readBool();
  impl->m_saveFileName = filer->readString();
  impl->m_width = filer->readInt32();
  impl->m_height = filer->readInt32();
  impl->m_presetsFirst = filer->readBool();
  impl->m_highInfoLevel = filer->readBool();
  return eOk;
}

void OdDbRenderGlobal::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const GlobalImpl* impl = implOf<GlobalImpl>(m_pImpl);
  filer->writeInt32(impl->m_classVersion);
  filer->writeInt32(impl->m_procedure);
  filer->writeInt32(impl->m_destination);
  filer->writeBool(impl->m_saveEnabled);
  filer->writeString(impl->m_saveFileName);
  filer->writeInt32(impl->m_width);
  filer->writeInt32(impl->m_height);
  filer->writeBool(impl->m_presetsFirst);
  filer->writeBool(impl->m_highInfoLevel);
}

OdResult OdDbRenderGlobal::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // As with the environment, missing subclass data is a success that leaves the fields alone. In a
  // new object that means 640 by 480 with saving off.
  if (!filer->atSubclassData(OdString(u"AcDbRenderGlobal")))
    return eOk;
  GlobalImpl* impl = implOf<GlobalImpl>(m_pImpl);
  // The array order is the file order of the three leading 90 groups. Swapping two entries would
  // still pass the code checks and silently exchange the values.
  OdInt32* const integers[] = {&impl->m_classVersion, &impl->m_procedure, &impl->m_destination};
  for (OdInt32* value : integers) {
    if (!expect(filer, 90))
      return eBadDxfSequence;
    *value = filer->readInt32();
  }
  if (!expect(filer, 290))
    return eBadDxfSequence;
  impl->m_saveEnabled = filer->readBool();
  if (!expect(filer, 1))
    return eBadDxfSequence;
  filer->readString(impl->m_saveFileName);
  // Width and height use code 90 again, after the switch and the file name. They cannot join the
  // first loop, because the reader accepts groups only in file order.
  for (OdInt32* value : {&impl->m_width, &impl->m_height}) {
    if (!expect(filer, 90))
      return eBadDxfSequence;
    *value = filer->readInt32();
  }
  for (bool* value : {&impl->m_presetsFirst, &impl->m_highInfoLevel}) {
    if (!expect(filer, 290))
      return eBadDxfSequence;
    *value = filer->readBool();
  }
  return eOk;
}

// The counterpart of the strict reader: a group added, dropped or moved here makes that reader
// fail, or fill the wrong field where neighbouring codes are equal.
void OdDbRenderGlobal::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const GlobalImpl* impl = implOf<GlobalImpl>(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbRenderGlobal"));
  filer->writeInt32(90, impl->m_classVersion);
  filer->writeInt32(90, impl->m_procedure);
  filer->writeInt32(90, impl->m_destination);
  filer->writeBool(290, impl->m_saveEnabled);
  filer->writeString(1, impl->m_saveFileName);
  filer->writeInt32(90, impl->m_width);
  filer->writeInt32(90, impl->m_height);
  filer->writeBool(290, impl->m_presetsFirst);
  filer->writeBool(290, impl->m_highInfoLevel);
}

// --- entry ---

using EntryImpl = OdDbRenderEntryImpl;

OdString OdDbRenderEntry::renderFileName() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_fileName;
}

void OdDbRenderEntry::setRenderFileName(const OdString& fileName) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_fileName = fileName;
}

OdString OdDbRenderEntry::presetName() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_presetName;
}

void OdDbRenderEntry::setPresetName(const OdString& name) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_presetName = name;
}

OdString OdDbRenderEntry::viewName() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_viewName;
}

void OdDbRenderEntry::setViewName(const OdString& name) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_viewName = name;
}

OdInt32 OdDbRenderEntry::width() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_width;
}

OdInt32 OdDbRenderEntry::height() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_height;
}

void OdDbRenderEntry::setDimensions(OdInt32 width, OdInt32 height) {
  requireOpenForWrite();
  EntryImpl* impl = implOf<EntryImpl>(m_pImpl);
  impl->m_width = width;
  impl->m_height = height;
}

OdJulianDateTime OdDbRenderEntry::startTime() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_start;
}

// Start, end and render time are independent fields. Setting the start or end does not recompute
// the render time, and nothing checks that the end follows the start.
void OdDbRenderEntry::setStartTime(const OdJulianDateTime& time) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_start = time;
}

OdJulianDateTime OdDbRenderEntry::endTime() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_end;
}

void OdDbRenderEntry::setEndTime(const OdJulianDateTime& time) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_end = time;
}

float OdDbRenderEntry::renderTime() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_renderTime;
}

void OdDbRenderEntry::setRenderTime(float seconds) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_renderTime = seconds;
}

OdInt32 OdDbRenderEntry::statistic(int index) const {
  checkIndex(index, 4);
  return implOf<EntryImpl>(requireOpenForRead())->m_statistics[index];
}

// Index and open state are checked in that order, as in OdDbRenderEnvironment::setValue. What each
// of the four numbers counts is not fixed here; they are filed in index order.
void OdDbRenderEntry::setStatistic(int index, OdInt32 value) {
  checkIndex(index, 4);
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_statistics[index] = value;
}

OdInt32 OdDbRenderEntry::displayIndex() const {
  return implOf<EntryImpl>(requireOpenForRead())->m_displayIndex;
}

void OdDbRenderEntry::setDisplayIndex(OdInt32 index) {
  requireOpenForWrite();
  implOf<EntryImpl>(m_pImpl)->m_displayIndex = index;
}

// Can fail in two ways: an error result from the base class part, or an exception from timeOf when
// a time is out of range. In the second case the names and sizes read before it are already
// stored.
OdResult OdDbRenderEntry::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  EntryImpl* impl = implOf<EntryImpl>(m_pImpl);
  impl->m_classVersion = filer->readInt32();
  impl->m_fileName = filer->readString();
  impl->m_presetName = filer->readString();
  impl->m_viewName = filer->readString();
  impl->m_width = filer->readInt32();
  impl->m_height = filer->readInt32();
  // Start comes before end, seven values each. All seven are read before the conversion, so a time
  // that is refused leaves the field with its old value.
  for (OdJulianDateTime* time : {&impl->m_start, &impl->m_end}) {
    std::array<OdInt16, 7> values{};
    for (OdInt16& value : values)
      value = filer->readInt16();
    *time = timeOf(values);
  }
  // The file holds a double, so a value with more precision than a float is rounded here.
  impl->m_renderTime = float(filer->readDouble());
  for (OdInt32& value : impl->m_statistics)
    value = filer->readInt32();
  impl->m_displayIndex = filer->readInt32();
  return eOk;
}

void OdDbRenderEntry::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const EntryImpl* impl = implOf<EntryImpl>(m_pImpl);
  filer->writeInt32(impl->m_classVersion);
  filer->writeString(impl->m_fileName);
  filer->writeString(impl->m_presetName);
  filer->writeString(impl->m_viewName);
  filer->writeInt32(impl->m_width);
  filer->writeInt32(impl->m_height);
  for (const OdJulianDateTime* time : {&impl->m_start, &impl->m_end})
    for (const OdInt16 value : timeValues(*time))
      filer->writeInt16(value);
  // Widening a float to double is exact, so a value written here comes back unchanged through the
  // narrowing in readDwgFields.
  filer->writeDouble(double(impl->m_renderTime));
  for (const OdInt32 value : impl->m_statistics)
    filer->writeInt32(value);
  filer->writeInt32(impl->m_displayIndex);
}

OdResult OdDbRenderEntry::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbRenderEntry")))
    return eOk;
  EntryImpl* impl = implOf<EntryImpl>(m_pImpl);
  if (!expect(filer, 90))
    return eBadDxfSequence;
  impl->m_classVersion = filer->readInt32();
  // The three names share group code 1, so the order file, preset, view is what tells them apart.
  // An empty name still needs its group, since a skipped one would break the sequence.
  for (OdString* text : {&impl->m_fileName, &impl->m_presetName, &impl->m_viewName}) {
    if (!expect(filer, 1))
      return eBadDxfSequence;
    filer->readString(*text);
  }
  for (OdInt32* value : {&impl->m_width, &impl->m_height}) {
    if (!expect(filer, 90))
      return eBadDxfSequence;
    *value = filer->readInt32();
  }
  for (OdJulianDateTime* time : {&impl->m_start, &impl->m_end}) {
    // The values are gathered in a local array and the time is assigned after the seventh. A
    // sequence that breaks inside a time thus leaves that field whole, not half replaced.
    std::array<OdInt16, 7> values{};
    for (OdInt16& value : values) {
      if (!expect(filer, 70))
        return eBadDxfSequence;
      value = filer->readInt16();
    }
    *time = timeOf(values);
  }
  if (!expect(filer, 40))
    return eBadDxfSequence;
  impl->m_renderTime = float(filer->readDouble());
  // Four 90 groups for the statistics are followed by one more for the display index. A file with
  // three statistics would have its display index taken as the fourth, and the check after the
  // loop would then fail unless another 90 followed.
  for (OdInt32& value : impl->m_statistics) {
    if (!expect(filer, 90))
      return eBadDxfSequence;
    value = filer->readInt32();
  }
  if (!expect(filer, 90))
    return eBadDxfSequence;
  impl->m_displayIndex = filer->readInt32();
  return eOk;
}

void OdDbRenderEntry::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const EntryImpl* impl = implOf<EntryImpl>(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbRenderEntry"));
  filer->writeInt32(90, impl->m_classVersion);
  filer->writeString(1, impl->m_fileName);
  filer->writeString(1, impl->m_presetName);
  filer->writeString(1, impl->m_viewName);
  filer->writeInt32(90, impl->m_width);
  filer->writeInt32(90, impl->m_height);
  // Writes fourteen 70 groups in a row, seven for the start and seven for the end, which is the
  // count and order the reader's nested loops expect.
  for (const OdJulianDateTime* time : {&impl->m_start, &impl->m_end})
    for (const OdInt16 value : timeValues(*time))
      filer->writeInt16(70, value);
  filer->writeDouble(40, double(impl->m_renderTime));
  for (const OdInt32 value : impl->m_statistics)
    filer->writeInt32(90, value);
  filer->writeInt32(90, impl->m_displayIndex);
}

// --- the drawing's render objects ---

OdDbObjectId oddbGetRenderObjectId(OdDbDatabase* database, const OdString& name, bool create) {
  if (!database)
    return OdDbObjectId();
  // The name is checked against the table before the dictionary is opened, so an unknown name
  // costs no database access and can never be stored as a key.
  const RenderObjectName* entry = nullptr;
  for (const RenderObjectName& candidate : kRenderObjects)
    if (name == candidate.name)
      entry = &candidate;
  if (!entry)
    return OdDbObjectId();
  // Here a failure to open the dictionary throws, while a missing database or an unknown name
  // gives a null id. Callers need to be ready for both.
  const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(
      database->getNamedObjectsDictionaryId().openObjectOrThrow().get());
  const OdDbObjectId id = dictionary->getEntryId(name);
  // An existing entry is returned as it is, without a look at the class of the object behind it. A
  // missing one is returned as null unless creation was asked for.
  if (!id.isNull() || !create)
    return id;
  // Write access is taken only once an entry has to be added, so plain lookups do not need it. It
  // must come before setEntry, which changes the dictionary.
  dictionary->upgradeToWrite();
  const OdDbObjectPtr object = OdDbObject::cast(entry->descriptor()->createInstance());
  if (object.isNull())
    throw OdError(eNotInitializedYet);
  // Adding the object to the dictionary also yields its id, which becomes the result. A second
  // call with the same name finds this entry and creates nothing.
  return dictionary->setEntry(name, object.get());
}

// The lookup runs first and applies `create` whatever the mode, so opening for read with `create`
// set can still add an object to the drawing. A null id and an object of another class both end as
// a null pointer, so callers must test the result.
OdDbRenderGlobalPtr oddbOpenRenderGlobal(OdDbDatabase* database, OdDb::OpenMode mode, bool create) {
  const OdDbObjectId id = oddbGetRenderObjectId(database, u"ACAD_RENDER_GLOBAL", create);
  return OdDbRenderGlobal::cast(id.openObjectOrNull(mode));
}

// Passing false keeps this a pure query: a drawing without the entry gives a null id and is left
// unchanged.
OdDbObjectId oddbGetRenderEnvironmentId(OdDbDatabase* database) {
  return oddbGetRenderObjectId(database, u"ACAD_RENDER_ENVIRONMENT", false);
}

OdDbObjectId oddbGetActiveRenderSettingsId(OdDbDatabase* database) {
  return oddbGetRenderObjectId(database, u"ACAD_RENDER_ACTIVE_SETTINGS", false);
}
