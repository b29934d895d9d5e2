/*
 * Checks plot settings changes against lists of devices, media and style sheets, and stores them
 * in the settings' impl. A typical setter takes the lock, validates, writes the new value, then
 * calls recompute to derive the image origin, the fitted scale and the centred plot origin. The
 * lists and the current device and media indices are shared state, rebuilt on demand when the
 * settings name another device. refreshLists fills the device list; while that list is empty,
 * selecting a device gives eInvalidInput. Locking methods call one another on the same thread, so
 * m_lock has to be re-entrant.
 */
#include "database/entities/objects/OdDbPlotSettingsValidatorImpl.h"

#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbPlotSettings.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace {

constexpr OdChar kNoneDevice[] = u"None";
constexpr OdChar kDwf6Device[] = u"DWF6 ePlot.pc3";
// Canonical name of the entry built from the paper size stored in the settings themselves, not
// from a table. It is compared with ==, so the case has to match.
constexpr OdChar kUserMedia[] = u"none_user_media";
constexpr double kMmPerInch = 25.4;
// Serves both as the tolerance for the plan view test and as the limit below which a printable
// size or a fit ratio counts as zero in recompute.
constexpr double kZero = 1e-10;
// An absolute difference between ratios, not a relative one: an entry with ratio 0.5 accepts
// 0.499995, which is off by 0.000005.
constexpr double kScaleTolerance = 1e-5;
constexpr OdInt16 kLastScaleType = 34;
// setStandardScale searches from here down; the entries above are never found by value.
constexpr OdInt16 kLastScaleSearched = 32;

// One row of a compile-time media table. Sizes and margins are in the row's own units; conversion
// to millimetres happens when the media is applied to the settings.
struct BuiltInMedia {
  const OdChar* localeName;
  double width;
  double height;
  OdInt32 units;
  // left, top, right, bottom
  double margins[4];
};

// Margins kept as single-precision values, as the devices' tables hold them.
constexpr double single(float value) {
  return static_cast<double>(value);
}
constexpr double kDwfMm[4] = {single(0.79375f), single(0.79375f), single(0.79375f),
                              single(0.79375f)};
// The same margins as the millimetre set divided by 25.4: 0.79375 / 25.4 = 0.03125.
constexpr double kDwfInch[4] = {single(0.03125f), single(0.03125f), single(0.03125f),
                                single(0.03125f)};
constexpr double kPdfMm[4] = {single(5.79375f), single(17.79375f), single(17.79375f),
                              single(5.79375f)};
constexpr double kPdfMmExpand[4] = {single(5.79375f), single(10.79375f), single(10.79375f),
                                    single(5.79375f)};
constexpr double kPdfInch[4] = {single(0.2281004f), single(0.7005414f), single(0.7005414f),
                                single(0.2281004f)};
constexpr double kPdfInchExpand[4] = {single(0.2281004f), single(0.4249508f), single(0.4249508f),
                                      single(0.2281004f)};

// The margins arrive as a braced list, and the preprocessor splits such a list at its commas, so
// they are taken as variadic arguments and joined again by __VA_ARGS__.
#define OD_PLOT_MEDIA(name, width, height, units, ...) {name, width, height, units, __VA_ARGS__},
// clang-format off
constexpr BuiltInMedia kNoneMedia[] = {
#include "database/entities/objects/PlotMediaNone.def"
};
#undef OD_PLOT_MEDIA
// Here the margins are given as the name of one of the arrays above. An array can't initialise an
// array member, so its four elements are copied one by one.
#define OD_PLOT_MEDIA(name, width, height, units, margins)                                         \
  {name, width, height, units, {margins[0], margins[1], margins[2], margins[3]}},
constexpr BuiltInMedia kDwf6Media[] = {
#include "database/entities/objects/PlotMediaDwf6.def"
};
constexpr BuiltInMedia kPdfMedia[] = {
#include "database/entities/objects/PlotMediaPdf.def"
};
// clang-format on
#undef OD_PLOT_MEDIA

struct StandardScale {
  double numerator;
  double denominator;
};

#define OD_STD_SCALE(numerator, denominator) {numerator, denominator},
constexpr StandardScale kStandardScales[] = {
#include "database/entities/objects/StandardScales.def"
};
#undef OD_STD_SCALE
// standardScale checks an index against kLastScaleType and not against the table, so the two have
// to agree: types 0 to 34 need 35 rows. Adding a row without raising the constant stops the build
// here.
static_assert(std::size(kStandardScales) == kLastScaleType + 1);

// A table's names in static storage: the locale names as written and the canonical names, with
// '_' for each ' ', made at compile time; the records share them without a copy.
template <const auto& Table>
struct BuiltInMediaNames {
  static constexpr std::size_t kCount = std::size(Table);
  // The longest name and its terminator.
  static constexpr std::size_t kRoom = 64;
  struct Texts {
    // The zero fill matters: makeCanonical copies characters without a terminator and relies on
    // the zeros left behind them.
    OdChar text[kCount][kRoom] = {};
  };
  static constexpr Texts makeCanonical() {
    Texts texts;
    for (std::size_t i = 0; i < kCount; ++i) {
      for (std::size_t j = 0; Table[i].localeName[j] != 0; ++j) {
        // A throw reached during constant evaluation is a compile error, so a long name stops the
        // build. A name of 63 characters fits, as its last index 62 passes the test and position
        // 63 keeps the terminator.
        if (j + 1 >= kRoom)
          throw "a media name longer than the room";
        const OdChar ch = Table[i].localeName[j];
        // Only spaces change, so "Letter (8.50 x 11.00 Inches)" becomes
        // "Letter_(8.50_x_11.00_Inches)", the form that setPlotDevice uses for its default.
        texts.text[i][j] = ch == u' ' ? u'_' : ch;
      }
    }
    return texts;
  }
  static constexpr Texts kCanonical = makeCanonical();

  template <std::size_t... I>
  static constexpr std::array<OdSharedLiteral, kCount> makeLocale(std::index_sequence<I...>) {
    return {OdSharedLiteral(Table[I].localeName)...};
  }
  template <std::size_t... I>
  static constexpr std::array<OdSharedLiteral, kCount> makeCanonical(std::index_sequence<I...>) {
    return {OdSharedLiteral(kCanonical.text[I])...};
  }
  // constinit makes the compiler reject dynamic initialisation, so the names are ready before any
  // static constructor that may ask for a media list.
  static constinit inline std::array<OdSharedLiteral, kCount> locale =
      makeLocale(std::make_index_sequence<kCount>());
  static constinit inline std::array<OdSharedLiteral, kCount> canonical =
      makeCanonical(std::make_index_sequence<kCount>());
};

// Appends the rows of one table in table order, keeping what the array already holds. The DWF6
// device depends on this, as two tables are added to the same list.
template <const auto& Table>
void appendBuiltIn(OdDbPlotMediaArray& media) {
  using Names = BuiltInMediaNames<Table>;
  // The room for the whole table is requested once, so the array need not grow again and again
  // while records are appended.
  const OdUInt32 needed = media.length() + static_cast<OdUInt32>(Names::kCount);
  if (media.physicalLength() < needed)
    media.setCapacity(needed);
  for (std::size_t i = 0; i < Names::kCount; ++i) {
    const BuiltInMedia& entry = Table[i];
    OdDbPlotMediaRecord record;
    Names::locale[i].shareInto(record.m_localeName);
    Names::canonical[i].shareInto(record.m_canonicalName);
    record.m_paperWidth = entry.width;
    record.m_paperHeight = entry.height;
    // The row's margins are indexed in the order left, top, right, bottom; a table that changes
    // that order would shift the printable area without any compile error.
    record.m_leftMargin = entry.margins[0];
    record.m_topMargin = entry.margins[1];
    record.m_rightMargin = entry.margins[2];
    record.m_bottomMargin = entry.margins[3];
    record.m_units = entry.units;
    media.append(record);
  }
}

// Device, media and style sheet names are matched through this without regard to case. The few
// comparisons that use == instead work on the constants above.
bool sameName(const OdString& first, const OdString& second) {
  return first.compareIgnoringCase(second) == 0;
}

// The extension the system module attached to the validator's class, or null.
OdDbPlotSettingsValidatorPEPtr systemExtension() {
  OdRxClass* validatorClass = OdDbPlotSettingsValidator::classDescriptor();
  OdRxClass* extensionClass = OdDbPlotSettingsValidatorPE::classDescriptor();
  // Either descriptor can be null while its class isn't registered. A null result means that only
  // the built-in devices and media are on offer, and callers test for it.
  if (!validatorClass || !extensionClass)
    return OdDbPlotSettingsValidatorPEPtr();
  return OdDbPlotSettingsValidatorPE::cast(validatorClass->extensionFor(extensionClass).get());
}

// Call it after the arguments are checked, so that a rejected call leaves the settings untouched,
// and before the first write to the impl.
OdDbPlotSettingsImpl* writableImpl(OdDbPlotSettings* settings) {
  settings->requireOpenForWrite();
  return OdDbPlotSettingsImpl::getImpl(settings);
}

void setFlag(OdDbPlotSettingsImpl* impl, OdUInt16 flag, bool on) {
  // The operands are promoted to int by the bit operations, hence the cast back to 16 bits. Other
  // flags keep their state.
  impl->m_plotFlags =
      static_cast<OdUInt16>(on ? (impl->m_plotFlags | flag) : (impl->m_plotFlags & ~flag));
}

// Values in millimetres and in pixels pass through unchanged; an inch value of 8.5 becomes 215.9.
double toMillimetres(double value, OdInt32 units) {
  return units == OdDbPlotSettings::kInches ? value * kMmPerInch : value;
}

OdRxObjectPtr newValidator() {
  return OdDbPlotSettingsValidatorImpl::createObject();
}

// The object whose view is plotted, opened for read into `view`: the "*Active" viewport record of
// model space, or the overall viewport of the paper-space layout; the named view for plot type 3.
// A missing one gives 21 (eNullObjectId) and one that does not open the open's code, as results:
// a layout made before its viewports, as every new drawing's are, throws nothing.
OdResult plottedView(OdDbDatabase* database, const OdDbPlotSettingsImpl* impl,
                     OdDbObjectPtr& view) {
  // A named view is reached directly by its id, so this case needs neither the viewport table nor
  // the layout.
  if (impl->m_plotType == OdDbPlotSettings::kView)
    return impl->m_plotViewId.openObjectWithResult(view, OdDb::kForRead);
  OdDbObjectId viewId;
  // The stored model flag of the settings decides which path is taken, not the space that is
  // current in the database.
  if (impl->m_plotFlags & OdDbPlotSettings::kModelType) {
    const OdDbObjectId tableId = database->getViewportTableId();
    if (tableId.isNull())
      return eNullObjectId;
    OdDbObjectPtr tableObject;
    if (const OdResult code = tableId.openObjectWithResult(tableObject, OdDb::kForRead);
        code != eOk)
      return code;
    const OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::castChecked(tableObject.get());
    viewId = oddbSymbolTableRecordId(table.get(), OdString(u"*Active"));
  } else {
    // Paper space is followed in steps, from block to layout to its first viewport. Each id is
    // tested for null before it is opened, so an unfinished layout ends in a result code.
    const OdDbObjectId blockId = database->getPaperSpaceId();
    if (blockId.isNull())
      return eNullObjectId;
    OdDbObjectPtr blockObject;
    if (const OdResult code = blockId.openObjectWithResult(blockObject, OdDb::kForRead);
        code != eOk)
      return code;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(blockObject.get());
    const OdDbObjectId layoutId = block->getLayoutId();
    if (layoutId.isNull())
      return eNullObjectId;
    OdDbObjectPtr layoutObject;
    if (const OdResult code = layoutId.openObjectWithResult(layoutObject, OdDb::kForRead);
        code != eOk)
      return code;
    const OdDbLayoutPtr layout = OdDbLayout::castChecked(layoutObject.get());
    viewId = layout->getFirstViewportId();
  }
  if (viewId.isNull())
    return eNullObjectId;
  return viewId.openObjectWithResult(view, OdDb::kForRead);
}

} // namespace

// Gives code outside this file's unnamed namespace the same PDF rows that the DWF6 device lists
// after its own.
void oddbAppendPdfPlotMedia(OdDbPlotMediaArray& media) {
  appendBuiltIn<kPdfMedia>(media);
}

void OdDbPlotSettingsValidatorImpl::registerClasses() {
  OdDbPlotSettingsValidator::registerClasses();
  // The base class has to be registered first, since that is what gives it the descriptor used
  // here. From then on, creating an object through the base descriptor yields this implementation.
  OdDbPlotSettingsValidator::classDescriptor()->setPseudoConstructor(&newValidator);
}

void OdDbPlotSettingsValidatorImpl::unregisterClasses() {
  OdDbPlotSettingsValidator::unregisterClasses();
}

OdSmartPtr<OdDbPlotSettingsValidatorImpl> OdDbPlotSettingsValidatorImpl::createObject() {
  return OdRxObjectImpl<OdDbPlotSettingsValidatorImpl>::createObject();
}

// Looks up the ratio for a scale type. For a type outside 0 to 34 it returns false and leaves both
// outputs as they were, so callers must test the result before using them.
bool OdDbPlotSettingsValidatorImpl::standardScale(OdInt16 type, double& numerator,
                                                  double& denominator) {
  if (type < 0 || type > kLastScaleType)
    return false;
  numerator = kStandardScales[type].numerator;
  denominator = kStandardScales[type].denominator;
  return true;
}

// The result is built before the lock is released, because a return value is initialised before
// local objects are destroyed.
OdDbPlotMediaArray OdDbPlotSettingsValidatorImpl::mediaList() {
  OdMutexAutoLock lock(m_lock);
  return m_media;
}

// The index refers to the list as it stands now and is -1 when no media is selected. A rebuild of
// the list sets it back to -1, so it shouldn't be kept across other calls.
OdInt32 OdDbPlotSettingsValidatorImpl::currentMediaIndex() {
  OdMutexAutoLock lock(m_lock);
  return m_currentMedia;
}

OdInt32 OdDbPlotSettingsValidatorImpl::currentDeviceIndex() {
  OdMutexAutoLock lock(m_lock);
  return m_currentDevice;
}

// ---- lists and selection

OdResult OdDbPlotSettingsValidatorImpl::rebuildMediaList(OdDbPlotSettings* settings) {
  // Refills m_media for the current device. The caller holds the lock and has set m_currentDevice.
  // An empty list counts as failure, which lets callers use m_media[0] after a success.
  if (m_currentDevice < 0)
    return eInvalidInput;
  // The name comes from the device list and not from the caller, so the exact comparisons below
  // work even when the caller wrote it in another case.
  const OdString device = m_devices[m_currentDevice];
  m_media.clear();
  // The old index pointed into the list just cleared, so it is dropped with it.
  m_currentMedia = -1;
  if (device == kNoneDevice) {
    appendBuiltIn<kNoneMedia>(m_media);
    const OdDbPlotSettingsImpl* impl = settings ? OdDbPlotSettingsImpl::getImpl(settings) : nullptr;
    // Settings that carry their own paper size get an extra record describing it; otherwise
    // selectMedia would find no entry for their stored name.
    if (impl && impl->m_canonicalMediaName == kUserMedia) {
      static constexpr const OdChar* kUnitWords[] = {u"Inches", u"Millimeters", u"Pixels"};
      // The value is used as an index into the three unit words, so one outside 0 to 2 is replaced
      // by 1, millimetres.
      const OdInt16 units =
          impl->m_paperUnits >= 0 && impl->m_paperUnits <= 2 ? impl->m_paperUnits : OdInt16(1);
      // The settings hold millimetres, while the record has to be in its own units. A stored 215.9
      // x 279.4 with inch units gives 8.5 x 11, shown as "Previous paper size (8.50 x 11.00
      // Inches)".
      const double divisor = units == OdDbPlotSettings::kInches ? kMmPerInch : 1.0;
      OdDbPlotMediaRecord record;
      record.m_canonicalName = OdString(kUserMedia);
      record.m_paperWidth = impl->m_paperWidth / divisor;
      record.m_paperHeight = impl->m_paperHeight / divisor;
      record.m_localeName.format(u"Previous paper size (%.2f x %.2f %ls)", record.m_paperWidth,
                                 record.m_paperHeight, kUnitWords[units]);
      record.m_leftMargin = impl->m_leftMargin / divisor;
      record.m_topMargin = impl->m_topMargin / divisor;
      record.m_rightMargin = impl->m_rightMargin / divisor;
      record.m_bottomMargin = impl->m_bottomMargin / divisor;
      record.m_units = units;
      m_media.append(record);
    }
  } else if (device == kDwf6Device) {
    appendBuiltIn<kDwf6Media>(m_media);
    appendBuiltIn<kPdfMedia>(m_media);
  } else if (const OdDbPlotSettingsValidatorPEPtr extension = systemExtension()) {
    // A failure of the extension is reported as eInvalidInput, not with its own code. Records it
    // added before failing stay in m_media until the next rebuild.
    if (extension->appendMedia(device, m_media, false) != eOk)
      return eInvalidInput;
  }
  return m_media.isEmpty() ? eInvalidInput : eOk;
}

// Makes the named device current and makes sure its media list is filled. When the name already
// matches, the list is kept, and with it the current media index. An unknown name fails before
// anything is changed.
OdResult OdDbPlotSettingsValidatorImpl::selectDevice(OdDbPlotSettings* settings,
                                                     const OdString& deviceName) {
  if (m_currentDevice < 0 || !sameName(m_devices[m_currentDevice], deviceName)) {
    OdInt32 found = -1;
    for (OdInt32 i = 0; i < static_cast<OdInt32>(m_devices.length()); ++i) {
      if (sameName(m_devices[i], deviceName)) {
        found = i;
        break;
      }
    }
    if (found < 0)
      return eInvalidInput;
    // rebuildMediaList reads the device from this index, so it must be set first.
    m_currentDevice = found;
    if (rebuildMediaList(settings) != eOk)
      return eInvalidInput;
  }
  // Covers a list that was cleared on purpose while the device stayed the same, as
  // setCanonicalMediaNameEx does to force a rebuild.
  if (m_media.isEmpty() && rebuildMediaList(settings) != eOk)
    return eInvalidInput;
  return eOk;
}

// Finds a media by either of its names and makes it current. The current entry is tried first. On
// failure the index keeps its old value, so the result has to be checked before m_currentMedia is
// used.
OdResult OdDbPlotSettingsValidatorImpl::selectMedia(const OdString& name) {
  if (m_currentMedia >= 0 && m_currentMedia < static_cast<OdInt32>(m_media.length())) {
    const OdDbPlotMediaRecord& current = m_media[m_currentMedia];
    if (sameName(current.m_canonicalName, name) || sameName(current.m_localeName, name))
      return eOk;
  }
  // Canonical names are searched through the whole list before any locale name, so a canonical
  // match late in the list beats a locale match near its start.
  for (OdInt32 i = 0; i < static_cast<OdInt32>(m_media.length()); ++i) {
    if (sameName(m_media[i].m_canonicalName, name)) {
      m_currentMedia = i;
      return eOk;
    }
  }
  for (OdInt32 i = 0; i < static_cast<OdInt32>(m_media.length()); ++i) {
    if (sameName(m_media[i].m_localeName, name)) {
      m_currentMedia = i;
      return eOk;
    }
  }
  return eInvalidInput;
}

// Brings the shared device and media selection in line with what the settings store. It is needed
// because an earlier call may have left the lists on another device. The caller holds the lock.
OdResult OdDbPlotSettingsValidatorImpl::synchronise(OdDbPlotSettings* settings, bool withMedia) {
  if (selectDevice(settings, settings->plotDeviceName()) != eOk)
    return eInvalidInput;
  if (withMedia && selectMedia(settings->canonicalMediaName()) != eOk)
    return eInvalidInput;
  return eOk;
}

// Appends to the caller's array without clearing it, so names already there remain; the other list
// getters do the same.
void OdDbPlotSettingsValidatorImpl::getPlotDeviceList(OdDbPlotNameArray& devices) {
  OdMutexAutoLock lock(m_lock);
  for (const OdString& device : m_devices)
    devices.append(device);
}

OdResult OdDbPlotSettingsValidatorImpl::getStyleSheetList(OdDbPlotNameArray& styleSheets) {
  OdMutexAutoLock lock(m_lock);
  for (const OdString& styleSheet : m_styleSheets)
    styleSheets.append(styleSheet);
  return eOk;
}

// May switch the shared current device to the one stored in the settings. The names come in the
// order of m_media, so a position in them, counted from an empty array, is the index
// getLocaleMediaName accepts.
OdResult OdDbPlotSettingsValidatorImpl::getCanonicalMediaList(OdDbPlotSettings* settings,
                                                              OdDbPlotNameArray& media) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || selectDevice(settings, settings->plotDeviceName()) != eOk)
    return eInvalidInput;
  for (const OdDbPlotMediaRecord& record : m_media)
    media.append(record.m_canonicalName);
  return eOk;
}

OdString OdDbPlotSettingsValidatorImpl::getLocaleMediaName(OdDbPlotSettings* settings, int index) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || selectDevice(settings, settings->plotDeviceName()) != eOk)
    return OdString();
  // An index out of range gives an empty string, the same answer as an unknown device, so the
  // caller can't tell the two apart.
  if (index < 0 || index >= static_cast<int>(m_media.length()))
    return OdString();
  return m_media[index].m_localeName;
}

// Searches canonical names only; passing a locale name finds nothing unless it equals a canonical
// one.
OdString OdDbPlotSettingsValidatorImpl::getLocaleMediaName(OdDbPlotSettings* settings,
                                                           const OdString& canonicalName) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || selectDevice(settings, settings->plotDeviceName()) != eOk)
    return OdString();
  for (const OdDbPlotMediaRecord& record : m_media) {
    if (sameName(record.m_canonicalName, canonicalName))
      return record.m_localeName;
  }
  return OdString();
}

void OdDbPlotSettingsValidatorImpl::refreshLists(OdDbPlotSettings* settings) {
  OdMutexAutoLock lock(m_lock);
  m_devices.clear();
  // The built-in devices come first and don't depend on the extension, so they can be selected
  // even when none is attached.
  m_devices.append(OdString(kNoneDevice));
  m_devices.append(OdString(kDwf6Device));
  m_media.clear();
  m_currentMedia = -1;
  // The old index would point into a list that is being replaced. With -1, the next selectDevice
  // searches by name and rebuilds the media.
  m_currentDevice = -1;
  const OdDbPlotSettingsValidatorPEPtr extension = systemExtension();
  if (extension)
    extension->appendDevices(m_devices);
  // The result is dropped: settings that name an unknown device or media don't stop the refresh,
  // they merely leave the selection incomplete. It runs after appendDevices so that the
  // extension's devices can be found.
  if (settings)
    synchronise(settings, true);
  m_styleSheets.clear();
  if (extension)
    extension->appendStyleSheets(m_styleSheets);
}

// ---- device and media

OdResult OdDbPlotSettingsValidatorImpl::setPlotDevice(OdDbPlotSettings* settings,
                                                      const OdString& deviceName,
                                                      const OdString& mediaName) {
  // Selects the device, stores its name and then picks a media for it. The media is the given
  // name, else the preferred one, else the device's default, and the first in the list when that
  // choice isn't a canonical name there.
  OdMutexAutoLock lock(m_lock);
  if (!settings || deviceName.isEmpty() || selectDevice(settings, deviceName) != eOk)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  // The None device is stored under the kNoDevice constant instead of the caller's spelling.
  impl->m_plotDeviceName = sameName(deviceName, OdString(kNoneDevice))
                               ? OdString(OdDbPlotSettings::kNoDevice)
                               : deviceName;
  impl->updatePlotConfigDependency(settings->database());

  auto isCanonical = [this](const OdString& name) {
    for (const OdDbPlotMediaRecord& record : m_media) {
      if (sameName(record.m_canonicalName, name))
        return true;
    }
    return false;
  };
  OdString name = mediaName;
  if (name.isEmpty()) {
    // The preferred media survives a change of device, but it is used only if the new device lists
    // it too.
    if (!impl->m_preferredMediaName.isEmpty() && isCanonical(impl->m_preferredMediaName)) {
      name = impl->m_preferredMediaName;
    } else if (sameName(deviceName, OdString(kNoneDevice))) {
      name = OdString(u"Letter_(8.50_x_11.00_Inches)");
    } else if (sameName(deviceName, OdString(kDwf6Device))) {
      name = OdString(u"ANSI_A_(8.50_x_11.00_Inches)");
    } else if (const OdDbPlotSettingsValidatorPEPtr extension = systemExtension()) {
      OdString localeName;
      // The extension answers with a locale name, which is translated to the canonical name of the
      // matching record, as the check below accepts canonical names alone.
      extension->defaultMedia(deviceName, localeName);
      for (const OdDbPlotMediaRecord& record : m_media) {
        if (!localeName.isEmpty() && sameName(record.m_localeName, localeName)) {
          name = record.m_canonicalName;
          break;
        }
      }
    }
  }
  if (!isCanonical(name))
    name.makeEmpty();
  if (name.isEmpty())
    name = m_media[0].m_canonicalName;
  // The last argument is true only when the caller named a media, so a default picked here doesn't
  // replace the stored preference.
  return setCanonicalMediaNameEx(settings, name, !mediaName.isEmpty());
}

OdResult OdDbPlotSettingsValidatorImpl::setCanonicalMediaName(OdDbPlotSettings* settings,
                                                              const OdString& name) {
  return setCanonicalMediaNameEx(settings, name, true);
}

// Selects a media on the settings' current device, stores its name and copies its size and margins
// into the settings. `remember` also makes it the preferred media, which setPlotDevice tries first
// later on.
OdResult OdDbPlotSettingsValidatorImpl::setCanonicalMediaNameEx(OdDbPlotSettings* settings,
                                                                const OdString& name,
                                                                bool remember) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || name.isEmpty())
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  const bool newIsUser = name == kUserMedia;
  const bool storedIsUser = impl->m_canonicalMediaName == kUserMedia;
  if (newIsUser || storedIsUser) {
    // The stored name is changed before the list is rebuilt, because rebuildMediaList reads it to
    // decide whether to add the user entry. Clearing m_media makes selectDevice below do that
    // rebuild, also when both names are the user media.
    if (newIsUser && !storedIsUser)
      impl->m_canonicalMediaName = OdString(kUserMedia);
    else if (storedIsUser && !newIsUser)
      impl->m_canonicalMediaName.makeEmpty();
    m_media.clear();
    m_currentMedia = -1;
  }
  if (selectDevice(settings, settings->plotDeviceName()) != eOk || selectMedia(name) != eOk)
    return eInvalidInput;
  if (remember)
    impl->m_preferredMediaName = name;
  impl->m_canonicalMediaName = name;

  // A reference into the shared list, so margins filled in below stay with the record until the
  // list is next rebuilt.
  OdDbPlotMediaRecord& media = m_media[m_currentMedia];
  // A top margin of negative infinity marks a record whose printable area hasn't been obtained
  // yet; the extension is asked for it when the media is first applied.
  if (std::isinf(media.m_topMargin) && media.m_topMargin < 0.0) {
    if (const OdDbPlotSettingsValidatorPEPtr extension = systemExtension()) {
      const OdResult filled = extension->fillPrintableArea(m_devices[m_currentDevice], media);
      if (filled != eOk)
        return filled;
    }
  }
  OdDbDatabase* database = settings->database();
  if (!database) {
    // Without a database the media's own units are taken. With one, settings in inches or
    // millimetres keep their units whichever of the two the media uses; a unit is chosen anew only
    // when entering or leaving pixels.
    impl->m_paperUnits = static_cast<OdInt16>(media.m_units);
  } else if (media.m_units == OdDbPlotSettings::kPixels) {
    impl->m_paperUnits = OdDbPlotSettings::kPixels;
  } else if (impl->m_paperUnits == OdDbPlotSettings::kPixels) {
    // Pixel units can't describe a sheet of paper, so the drawing's measurement setting decides: 0
    // gives inches, other values millimetres.
    impl->m_paperUnits = database->getMEASUREMENT() != 0 ? OdDbPlotSettings::kMillimeters
                                                         : OdDbPlotSettings::kInches;
  }
  // Sizes are stored in millimetres whatever m_paperUnits says, so an 8.5 inch width is kept as
  // 215.9. Pixel sizes are stored as they are.
  const double factor = media.m_units == OdDbPlotSettings::kInches ? kMmPerInch : 1.0;
  impl->m_paperWidth = media.m_paperWidth * factor;
  impl->m_paperHeight = media.m_paperHeight * factor;
  impl->m_leftMargin = media.m_leftMargin * factor;
  impl->m_topMargin = media.m_topMargin * factor;
  impl->m_rightMargin = media.m_rightMargin * factor;
  impl->m_bottomMargin = media.m_bottomMargin * factor;
  // The media is already stored at this point. An error from recompute, such as eNoDatabase,
  // therefore doesn't mean that the settings are unchanged.
  return recompute(settings, impl);
}

// Picks the listed media whose size differs least from the wanted one, upright or turned, and
// applies it. On a match, width, height and units are overwritten with the media's full paper size
// in its own units, even when the printable area was compared.
OdResult OdDbPlotSettingsValidatorImpl::setClosestMedia(OdDbPlotSettings* settings, double& width,
                                                        double& height, OdInt16& units,
                                                        bool matchPrintableArea) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || units < 0 || units > 2 ||
      selectDevice(settings, settings->plotDeviceName()) != eOk)
    return eInvalidInput;
  const double wantedWidth = toMillimetres(width, units);
  const double wantedHeight = toMillimetres(height, units);
  OdInt32 best = -1;
  bool rotated = false;
  double bestDistance = std::numeric_limits<double>::max();
  for (OdInt32 i = 0; i < static_cast<OdInt32>(m_media.length()); ++i) {
    const OdDbPlotMediaRecord& media = m_media[i];
    // A size in pixels can't be compared with paper, so such a request considers pixel media
    // alone.
    if (units == OdDbPlotSettings::kPixels && media.m_units != OdDbPlotSettings::kPixels)
      continue;
    double mediaWidth = media.m_paperWidth;
    double mediaHeight = media.m_paperHeight;
    if (matchPrintableArea) {
      // Margins are subtracted before conversion, while they are still in the same units as the
      // size.
      mediaWidth -= media.m_rightMargin + media.m_leftMargin;
      mediaHeight -= media.m_topMargin + media.m_bottomMargin;
    }
    mediaWidth = toMillimetres(mediaWidth, media.m_units);
    mediaHeight = toMillimetres(mediaHeight, media.m_units);
    const double plain =
        std::fabs(wantedHeight - mediaHeight) + std::fabs(wantedWidth - mediaWidth);
    // The distance with the media's sides swapped. For a wanted 279.4 x 215.9 and a Letter sheet
    // of 215.9 x 279.4, plain is 63.5 + 63.5 = 127 and turned is 0, so the sheet is taken rotated.
    const double turned =
        std::fabs(wantedHeight - mediaWidth) + std::fabs(wantedWidth - mediaHeight);
    // The <= lets a later entry replace an earlier one at the same upright distance, whereas a
    // turned match has to be strictly better. The order of the tables thus affects the choice.
    if (plain <= bestDistance || turned < bestDistance) {
      best = i;
      bestDistance = std::min(plain, turned);
      rotated = turned < plain;
    }
  }
  OdString name;
  if (best >= 0) {
    const OdDbPlotMediaRecord& media = m_media[best];
    width = media.m_paperWidth;
    height = media.m_paperHeight;
    units = static_cast<OdInt16>(media.m_units);
    name = media.m_canonicalName;
    // Written before the media is applied, so that the recompute at the end already sees the
    // rotation. When the upright fit wins, the stored rotation is left alone.
    if (rotated)
      writableImpl(settings)->m_plotRotation = OdDbPlotSettings::k90degrees;
  }
  // With no candidate the name is still empty, and the call answers eInvalidInput.
  return setCanonicalMediaNameEx(settings, name, true);
}

OdResult OdDbPlotSettingsValidatorImpl::setPaperUnits(OdDbPlotSettings* settings, OdInt16 units) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  const bool known = units >= 0 && units <= 2;
  // When the stored device or media can't be found, a known unit is still stored, but the caller
  // gets eInvalidInput. This is the one failure here that changes the settings.
  if (synchronise(settings, true) != eOk) {
    if (known)
      writableImpl(settings)->m_paperUnits = units;
    return eInvalidInput;
  }
  if (!known || m_currentDevice < 0 || m_currentMedia < 0)
    return eInvalidInput;
  const bool pixelMedia = m_media[m_currentMedia].m_units == OdDbPlotSettings::kPixels;
  // Pixel units go with pixel media and paper units with paper media; a mixed pair is refused.
  // Changing between inches and millimetres leaves the stored sizes as they are, since those are
  // in millimetres.
  if (pixelMedia != (units == OdDbPlotSettings::kPixels))
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  impl->m_paperUnits = units;
  return recompute(settings, impl);
}

// ---- what is plotted and how

OdResult OdDbPlotSettingsValidatorImpl::setPlotOrigin(OdDbPlotSettings* settings, double x,
                                                      double y) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  // While the centred flag is on, a recompute that runs to its end replaces this origin with the
  // centring one.
  impl->m_plotOrigin = OdGePoint2d(x, y);
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setPlotRotation(OdDbPlotSettings* settings,
                                                        OdInt16 rotation) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || rotation < 0 || rotation > 3)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  // Values 1 and 3 swap the printable width and height in recompute, which changes a fitted scale
  // and the centring offsets.
  impl->m_plotRotation = rotation;
  return recompute(settings, impl);
}

// Switching the flag off keeps the last computed origin, because recompute writes m_plotOrigin
// only while the flag is set.
OdResult OdDbPlotSettingsValidatorImpl::setPlotCentered(OdDbPlotSettings* settings, bool on) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  setFlag(impl, OdDbPlotSettings::kPlotCentered, on);
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setPlotType(OdDbPlotSettings* settings, OdInt16 type) {
  OdMutexAutoLock lock(m_lock);
  if (!settings || type < 0 || type > OdDbPlotSettings::kLayout)
    return eInvalidInput;
  const bool model =
      (OdDbPlotSettingsImpl::getImpl(settings)->m_plotFlags & OdDbPlotSettings::kModelType) != 0;
  // Layout belongs to paper space and limits to model space; the opposite pairs are rejected.
  if ((type == OdDbPlotSettings::kLayout && model) || (type == OdDbPlotSettings::kLimits && !model))
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  if (type == OdDbPlotSettings::kLayout) {
    setFlag(impl, OdDbPlotSettings::kPlotCentered, false);
    // Scale type 0 means fit to paper, which recompute doesn't evaluate for a layout plot, as it
    // returns earlier. The values are set to 1:1 here so that no fitted scale from the former plot
    // type stays behind.
    if ((impl->m_plotFlags & OdDbPlotSettings::kUseStandardScale) && impl->m_stdScaleType == 0) {
      impl->m_stdScaleFactor = 1.0;
      impl->m_customScaleNumerator = 1.0;
      impl->m_customScaleDenominator = 1.0;
    }
  }
  impl->m_plotType = type;
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setPlotWindow(OdDbPlotSettings* settings, double x1,
                                                      double y1, double x2, double y2) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  // The corners may come in any order: (5, 1) and (2, 7) are stored as (2, 1) and (5, 7). No
  // recompute follows, so the derived values reflect the new window from the next recompute on.
  impl->m_windowLowerLeft = OdGePoint2d(std::min(x1, x2), std::min(y1, y2));
  impl->m_windowUpperRight = OdGePoint2d(std::max(x1, x2), std::max(y1, y2));
  return eOk;
}

OdResult OdDbPlotSettingsValidatorImpl::setPlotViewName(OdDbPlotSettings* settings,
                                                        const OdString& viewName) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  OdDbDatabase* database = settings->database();
  // Unlike the other refusals here, a missing database is thrown and not returned, so callers need
  // to be ready for OdError. The lock object releases the mutex on the way out.
  if (!database)
    throw OdError(eNoDatabase);
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  impl->setPlotViewByName(database, viewName);
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setUseStandardScale(OdDbPlotSettings* settings, bool on) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  // Switching on while the stored scale type is 0 selects fit to paper, and the recompute below
  // then overwrites the scale factor and the custom ratio.
  setFlag(impl, OdDbPlotSettings::kUseStandardScale, on);
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setCustomScale(OdDbPlotSettings* settings, double numerator,
                                                       double denominator) {
  OdMutexAutoLock lock(m_lock);
  // Written as !(x > 0.0) so that NaN is refused along with zero and negative values; the
  // denominator is later divided by.
  if (!settings || !(numerator > 0.0) || !(denominator > 0.0))
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  impl->m_customScaleNumerator = numerator;
  impl->m_customScaleDenominator = denominator;
  // Without this, recompute would go on using the standard scale factor and, with type 0, would
  // overwrite the ratio just stored.
  setFlag(impl, OdDbPlotSettings::kUseStandardScale, false);
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setStyleSheet(OdDbPlotSettings* settings,
                                                      const OdString& styleSheet) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  // An empty name clears the style sheet and needs no entry in the list. The dependency is reset
  // along with it so that it no longer refers to the former file.
  if (styleSheet.isEmpty()) {
    OdDbPlotSettingsImpl* impl = writableImpl(settings);
    impl->m_styleSheetName.makeEmpty();
    impl->m_plotStyleDependency = OdDbDependentFileName(u"Acad:PlotStyle");
    return eOk;
  }
  bool listed = false;
  for (const OdString& name : m_styleSheets)
    listed = listed || sameName(name, styleSheet);
  // The list comes from the extension through refreshLists; while it is empty, no name but the
  // empty one is accepted.
  if (!listed)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  impl->m_styleSheetName = styleSheet;
  impl->updatePlotStyleDependency(settings->database());
  return eOk;
}

// Stores the type together with its ratio in both forms, as numerator and denominator and as a
// factor, so that they agree. For type 0 these are starting values, which the fit in recompute
// replaces.
OdResult OdDbPlotSettingsValidatorImpl::setStandardScaleType(OdDbPlotSettings* settings,
                                                             OdInt16 type) {
  OdMutexAutoLock lock(m_lock);
  double numerator = 1.0;
  double denominator = 1.0;
  if (!settings || !standardScale(type, numerator, denominator))
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  setFlag(impl, OdDbPlotSettings::kUseStandardScale, true);
  impl->m_stdScaleType = type;
  impl->m_customScaleNumerator = numerator;
  impl->m_customScaleDenominator = denominator;
  impl->m_stdScaleFactor = numerator / denominator;
  return recompute(settings, impl);
}

OdResult OdDbPlotSettingsValidatorImpl::setStandardScale(OdDbPlotSettings* settings,
                                                         double factor) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  // Runs from the highest index down, so of several entries within the tolerance the highest wins
  // and type 0, fit to paper, is tried last.
  for (OdInt16 type = kLastScaleSearched; type >= 0; --type) {
    const StandardScale& scale = kStandardScales[type];
    if (std::fabs(scale.numerator / scale.denominator - factor) <= kScaleTolerance)
      return setStandardScaleType(settings, type);
  }
  return eInvalidInput;
}

OdResult OdDbPlotSettingsValidatorImpl::setZoomToPaperOnUpdate(OdDbPlotSettings* settings,
                                                               bool on) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  // recompute doesn't read this flag, so nothing derived has to be brought up to date.
  setFlag(writableImpl(settings), OdDbPlotSettings::kZoomToPaperOnUpdate, on);
  return eOk;
}

// Writes the default values directly and runs no recompute. The plot flags and the preferred media
// name are not among the fields reset, so a later setPlotDevice can still pick that media up.
OdResult OdDbPlotSettingsValidatorImpl::resetToDefaults(OdDbPlotSettings* settings) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  OdDbPlotSettingsImpl* impl = writableImpl(settings);
  impl->m_paperImageOrigin = OdGePoint2d();
  impl->m_stdScaleFactor = 1.0;
  impl->m_stdScaleType = 0;
  impl->m_styleSheetName.makeEmpty();
  impl->m_customScaleNumerator = 1.0;
  impl->m_customScaleDenominator = 1.0;
  impl->m_plotType = OdDbPlotSettings::kDisplay;
  impl->m_plotRotation = OdDbPlotSettings::k0degrees;
  impl->m_paperUnits = OdDbPlotSettings::kInches;
  impl->m_windowLowerLeft = OdGePoint2d();
  impl->m_windowUpperRight = OdGePoint2d();
  impl->m_plotOrigin = OdGePoint2d();
  impl->m_paperWidth = 0.0;
  impl->m_paperHeight = 0.0;
  impl->m_leftMargin = 0.0;
  impl->m_topMargin = 0.0;
  impl->m_rightMargin = 0.0;
  impl->m_bottomMargin = 0.0;
  impl->m_canonicalMediaName.makeEmpty();
  impl->m_plotDeviceName = OdString(OdDbPlotSettings::kNoDevice);
  impl->m_pageSetupName.makeEmpty();
  return eOk;
}

// ---- the derived values

OdResult OdDbPlotSettingsValidatorImpl::recomputePlotData(OdDbPlotSettings* settings) {
  OdMutexAutoLock lock(m_lock);
  if (!settings)
    return eInvalidInput;
  // recompute turns its own exceptions into results; this outer block is for writableImpl, which
  // runs before recompute is entered.
  try {
    return recompute(settings, writableImpl(settings));
  } catch (const OdError& error) {
    return error.code();
  } catch (...) {
    return eInvalidInput;
  }
}

// Derives the paper image origin, the fitted scale and the centred plot origin from the stored
// settings and the plotted view. The caller holds the lock and passes an impl that is ready for
// writing. Exceptions come back as result codes, and an early return leaves the derived values as
// they were.
OdResult OdDbPlotSettingsValidatorImpl::recompute(OdDbPlotSettings* settings,
                                                  OdDbPlotSettingsImpl* impl) {
  try {
    OdDbDatabase* database = settings->database();
    if (!database)
      return eNoDatabase;
    const bool useStandard = (impl->m_plotFlags & OdDbPlotSettings::kUseStandardScale) != 0;
    // Type 0 counts as fit only while the standard scale flag is set; with a custom scale the
    // stored type is ignored.
    const bool fit = useStandard && impl->m_stdScaleType == 0;
    const bool centre = (impl->m_plotFlags & OdDbPlotSettings::kPlotCentered) != 0;
    const bool model = (impl->m_plotFlags & OdDbPlotSettings::kModelType) != 0;
    const bool inches = impl->m_paperUnits == OdDbPlotSettings::kInches;

    OdDbObjectPtr view;
    // Every plot type needs the view, even those that take their rectangle elsewhere, since its
    // target and its world to eye matrix are used below.
    if (const OdResult code = plottedView(database, impl, view); code != eOk)
      return code;
    const OdAbstractViewPEPtr viewData = OdAbstractViewPE::castChecked(view.get());
    const OdGePoint3d target = viewData->target(view.get());
    const double fieldWidth = viewData->fieldWidth(view.get());
    const double fieldHeight = viewData->fieldHeight(view.get());
    const OdGeVector3d direction = viewData->direction(view.get());
    const OdGeMatrix3d worldToEye = viewData->worldToEye(view.get());

    // For a quarter turn the printable width runs along the paper's height. A 210 x 297 sheet with
    // margins of 10 has 190 x 277 upright and 277 x 190 turned.
    const bool turned = impl->m_plotRotation == 1 || impl->m_plotRotation == 3;
    const double printableWidth =
        turned ? impl->m_paperHeight - impl->m_topMargin - impl->m_bottomMargin
               : impl->m_paperWidth - impl->m_leftMargin - impl->m_rightMargin;
    const double printableHeight =
        turned ? impl->m_paperWidth - impl->m_rightMargin - impl->m_leftMargin
               : impl->m_paperHeight - impl->m_topMargin - impl->m_bottomMargin;
    // Drawing units to paper units. With fit active this is the former result and is replaced
    // further down.
    double scale = useStandard ? impl->m_stdScaleFactor
                               : impl->m_customScaleNumerator / impl->m_customScaleDenominator;

    OdGePoint2d minCorner;
    OdGePoint2d maxCorner;
    OdGePoint3d reference = target;
    auto takeExtents = [&]() {
      OdGeBoundBlock3d extents;
      // On failure the corners are left as they were, and the caller decides whether to go on.
      if (!viewData->viewExtents(view.get(), extents))
        return false;
      const OdGePoint3d low = extents.minPoint();
      const OdGePoint3d high = extents.maxPoint();
      minCorner = OdGePoint2d(low.x, low.y);
      maxCorner = OdGePoint2d(high.x, high.y);
      return true;
    };
    auto takeWindow = [&]() {
      minCorner = impl->m_windowLowerLeft;
      maxCorner = impl->m_windowUpperRight;
    };
    switch (impl->m_plotType) {
    case OdDbPlotSettings::kDisplay:
    case OdDbPlotSettings::kView:
      // The rectangle is centred on zero: a field of 20 x 10 gives (-10, -5) to (10, 5).
      minCorner = OdGePoint2d(-fieldWidth / 2.0, -fieldHeight / 2.0);
      maxCorner = OdGePoint2d(fieldWidth / 2.0, fieldHeight / 2.0);
      break;
    case OdDbPlotSettings::kLimits:
      if (!model) {
        reference = OdGePoint3d();
      } else if (direction.normal().isEqualTo(OdGeVector3d(0.0, 0.0, 1.0), OdGeTol(kZero))) {
        // The drawing limits lie in the XY plane, so they are used only when the view looks
        // straight along Z. For any other direction the view's extents take their place.
        minCorner = database->getLIMMIN();
        maxCorner = database->getLIMMAX();
      } else {
        takeExtents();
      }
      break;
    case OdDbPlotSettings::kExtents:
      // In paper space, missing extents end the work with success and leave the derived values
      // alone; in model space the calculation continues.
      if (!takeExtents() && !model)
        return eOk;
      break;
    case OdDbPlotSettings::kWindow:
      takeWindow();
      break;
    default: // layout
      // For a paper-space layout there is no rectangle to derive from, so the stored values stand
      // and the call succeeds.
      if (!model)
        return eOk;
      reference = OdGePoint3d();
      break;
    }
    // The matrix is applied after the switch because some cases replace the view's target with the
    // origin as the reference.
    reference = worldToEye * reference;
    const double spanX = maxCorner.x - minCorner.x;
    const double spanY = maxCorner.y - minCorner.y;

    if (fit) {
      setFlag(impl, OdDbPlotSettings::kUseStandardScale, true);
      impl->m_customScaleNumerator = 1.0;
      impl->m_stdScaleType = 0;
      double denominator = 1.0;
      // A sheet without printable size, for example after resetToDefaults, would cause a division
      // by zero; the scale then stays 1:1.
      if (std::fabs(printableWidth) > kZero && std::fabs(printableHeight) > kZero) {
        // The larger of the two ratios is needed so that both directions fit. A span of 100 x 50
        // on 254 x 190.5 mm gives 100 / 254 = 0.3937 against 0.2625.
        const double d =
            std::max(std::fabs(spanY) / printableHeight, std::fabs(spanX) / printableWidth);
        if (std::fabs(d) > kZero)
          denominator = inches ? d * kMmPerInch : d;
      }
      impl->m_customScaleDenominator = denominator;
      // In inches, 0.3937 units per millimetre becomes 10 units per inch, hence a factor of 0.1.
      impl->m_stdScaleFactor = 1.0 / denominator;
      scale = impl->m_stdScaleFactor;
    }
    const double originFactor = inches ? kMmPerInch : 1.0;
    // Distance from the rectangle's lower left corner to the reference. With a corner at (2, 3)
    // and a reference at (5, 7) it is (3, 4), stored as (76.2, 101.6) for inch units.
    impl->m_paperImageOrigin = OdGePoint2d((reference.x - minCorner.x) * originFactor,
                                           (reference.y - minCorner.y) * originFactor);
    if (centre) {
      // The printable size is in millimetres, so an inch scale is converted first. In the example
      // above, 100 x 50 units at 0.1 cover 254 x 127 mm, leaving offsets of 0 and (190.5 - 127) /
      // 2 = 31.75.
      const double paperScale = inches ? scale * kMmPerInch : scale;
      const double x0 = (printableWidth - spanX * paperScale) / 2.0;
      const double y0 = (printableHeight - spanY * paperScale) / 2.0;
      // The offsets were measured along the turned axes, so they are swapped back to the paper's
      // own x and y.
      impl->m_plotOrigin = turned ? OdGePoint2d(y0, x0) : OdGePoint2d(x0, y0);
    }
    return eOk;
  } catch (const OdError& error) {
    return error.code();
  } catch (...) {
    return eInvalidInput;
  }
}
