// Dimension settings that live only in the "ACAD_DSTYLE_*" extended data of the dimension or
// of its style: jog, inspection, extension arcs and DIMTALN.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <type_traits>

namespace {

// These names are the keys under which the sections are stored and looked up. Changing one would
// leave the settings in existing drawings unread.
const OdChar kJogPosition[] = u"ACAD_DSTYLE_DIMJAG_POSITION";
const OdChar kJog[] = u"ACAD_DSTYLE_DIMJAG";
const OdChar kAngularExtension[] = u"ACAD_DSTYLE_DIMANGULAR_EXTENSION";
const OdChar kRadialExtension[] = u"ACAD_DSTYLE_DIMRADIAL_EXTENSION";
const OdChar kInspection[] = u"ACAD_DSTYLE_DIMINSPECT";
const OdChar kTaln[] = u"ACAD_DSTYLE_DIMTALN";
const OdChar kTextFill[] = u"ACAD_DSTYLE_DIMTEXT_FILL";

// Group 1070 is a 16-bit integer in extended data, and it serves for markers as well as for
// integer values. Only its position in the chain tells a marker from a value.
constexpr int kMarkerCode = 1070;
constexpr int kApplicationCode = 1001;

// Returns the item that follows the marker, or null if the section or the marker is absent. A
// malformed section makes the lookup throw.
OdResBufPtr valueOf(const OdDbObject* owner, const OdChar* application, int marker) {
  owner->requireOpenForRead();
  return oddbDimXDataValue(owner->getXData(application), marker);
}

// A missing value reads as 0, the same as a stored 0. Code that has to tell the two apart calls
// valueOf instead, as dimtaln does.
OdInt16 int16Of(const OdDbObject* owner, const OdChar* application, int marker) {
  const OdResBufPtr value = valueOf(owner, application, marker);
  return value.isNull() ? OdInt16(0) : value->getInt16();
}

double doubleOf(const OdDbObject* owner, const OdChar* application, int marker) {
  const OdResBufPtr value = valueOf(owner, application, marker);
  return value.isNull() ? 0.0 : value->getDouble();
}

OdString stringOf(const OdDbObject* owner, const OdChar* application, int marker) {
  const OdResBufPtr value = valueOf(owner, application, marker);
  return value.isNull() ? OdString() : value->getString();
}

} // namespace

// Walks the items after the application name as pairs of marker and value. In the chain 1001 name,
// 1070 388, 1040 2.0, a search for 388 returns the 1040 item. The result is a link of the chain
// itself, so setJogPosition can change it in place.
OdResBufPtr oddbDimXDataValue(const OdResBufPtr& section, int marker) {
  if (section.isNull())
    return OdResBufPtr();
  for (OdResBufPtr item = section->next(); !item.isNull();) {
    // Each pair has to begin with a marker. Anything else means the pairs are out of step, and the
    // walk stops with an exception rather than taking a value for a marker.
    if (item->groupCode() != kMarkerCode)
      throw OdError(eInvalidResBuf);
    const OdResBufPtr value = item->next();
    if (item->getInt16() == marker)
      return value;
    // A last marker without a value ends the walk. If it is the wanted one, the return above
    // already gives null, the same as for a marker not found.
    if (value.isNull())
      break;
    // Stepping over the value keeps an integer value that happens to equal the wanted marker from
    // matching.
    item = value->next();
  }
  return OdResBufPtr();
}

namespace {

// The section name of an application and the marker in front of its value.
struct RoundTripApplication {
  const OdChar* name;
  OdInt16 marker;
};

// Indexed by OdDbDimXDataApp.
const RoundTripApplication kRoundTrip[] = {
    {u"ACAD_DSTYLE_DIMEXT_ENABLED", 383},
    {u"ACAD_DSTYLE_DIMEXT_LENGTH", 378},
    {u"ACAD_DSTYLE_DIM_LINETYPE", 380},
    {u"ACAD_DSTYLE_DIM_EXT1_LINETYPE", 381},
    {u"ACAD_DSTYLE_DIM_EXT2_LINETYPE", 382},
    {u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", 379},
    {u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", 384},
    {kTextFill, 376},
    {u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL", 385},
};
// Flipped arrows take two sections, and the table holds one name per application, so the second
// name stands apart. Its integer has bit 1 for the first arrow and bit 2 for the second.
const OdChar kFlipWhich[] = u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL";
// A quarter of pi, which is 45 degrees in radians. styleWrites compares with it exactly, so an
// angle that differs only in its last digits is still written.
constexpr double kDefaultJogAngle = 0.7853981633974483;

// A section of the application: its name, then each marker with its value.
class SectionBuilder {
public:
  SectionBuilder(OdDbDatabase* database, const OdChar* application)
      : m_section(OdResBuf::newRbFromOdString(kApplicationCode, OdString(application))),
        m_last(m_section) {
    // The application name is registered in the database before a section under that name is
    // stored on an object.
    database->newRegApp(application);
  }
  // Appends two items, the marker and then its value, and moves the tail past both. After add(385,
  // 0) the chain reads 1001 name, 1070 385, 1070 0, which is the layout oddbDimXDataValue walks.
  SectionBuilder& add(OdInt16 marker, const OdResBufPtr& value) {
    m_last = m_last->setNext(OdResBuf::newRbInt16(kMarkerCode, marker).get());
    m_last = m_last->setNext(value.get());
    return *this;
  }
  void storeOn(OdDbObject* owner) const { owner->setXData(m_section.get()); }

private:
  // The head keeps the whole chain alive and is what gets stored; the tail only marks where the
  // next pair goes.
  OdResBufPtr m_section;
  OdResBufPtr m_last;
};

// Six little-endian 32-bit integers: 24, 1, the colour's value, 0, 0, 0.
OdResBufPtr textFillColourValue(const OdCmColor& colour) {
  // The result has 24 bytes with the colour in bytes 8 to 11, where colourOfFillValue looks for
  // it. Shifting writes the low byte first on every machine, so 24 becomes the bytes 24, 0, 0, 0.
  const OdUInt32 words[6] = {24, 1, colour.color(), 0, 0, 0};
  OdBinaryData bytes;
  for (const OdUInt32 word : words)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.append(OdUInt8((word >> shift) & 0xFF));
  const OdResBufPtr value = OdResBuf::newRb(1004);
  value->setBinaryChunk(bytes);
  return value;
}

// One template serves styles and dimensions because both have accessors of the same names. For a
// style they give its own values, for a dimension the effective ones.
template <class Owner>
void writeSection(OdDbDatabase* database, Owner* owner, OdDbDimXDataApp app) {
  const RoundTripApplication& entry = kRoundTrip[int(app)];
  SectionBuilder section(database, entry.name);
  switch (app) {
  case OdDbDimXDataApp::kExtEnabled:
    section.add(entry.marker, OdResBuf::newRbInt16(kMarkerCode, owner->dimfxlon() ? 1 : 0));
    break;
  case OdDbDimXDataApp::kExtLength:
    section.add(entry.marker, OdResBuf::newRbDouble(1040, owner->dimfxl()));
    break;
  case OdDbDimXDataApp::kLinetype:
    section.add(entry.marker, OdResBuf::newRbObjectId(1005, owner->dimltype()));
    break;
  case OdDbDimXDataApp::kExt1Linetype:
    section.add(entry.marker, OdResBuf::newRbObjectId(1005, owner->dimltex1()));
    break;
  case OdDbDimXDataApp::kExt2Linetype:
    section.add(entry.marker, OdResBuf::newRbObjectId(1005, owner->dimltex2()));
    break;
  case OdDbDimXDataApp::kArcSymbol:
    section.add(entry.marker, OdResBuf::newRbInt16(kMarkerCode, owner->dimarcsym()));
    break;
  case OdDbDimXDataApp::kJogAngle:
    section.add(entry.marker, OdResBuf::newRbDouble(1040, owner->dimjogang()));
    break;
  case OdDbDimXDataApp::kTextFill:
    section.add(376, OdResBuf::newRbInt16(kMarkerCode, owner->dimtfill()));
    // The colour pair follows only for fill mode 2; for other modes the section holds just the
    // mode.
    if (owner->dimtfill() == 2)
      section.add(377, textFillColourValue(owner->dimtfillclr()));
    break;
  case OdDbDimXDataApp::kFlipArrow:
    // Leaves before storeOn, so no section is stored here. The flips need two sections, which
    // oddbWriteDimXData builds itself.
    return;
  }
  section.storeOn(owner);
}

// Whether the dimension's value of the application differs from the style's (always without
// a style).
bool differsFromStyle(const OdDbDimension* dimension, const OdDbDimStyleTableRecord* style,
                      OdDbDimXDataApp app) {
  // A dimension whose style does not open has nothing to differ from: written, its values would
  // come back as overrides.
  if (!style && app != OdDbDimXDataApp::kFlipArrow)
    return false;
  // Past the guard above, the style can be null only for kFlipArrow, whose case does not use it.
  // Every other case relies on that and reads the style directly.
  switch (app) {
  case OdDbDimXDataApp::kExtEnabled:
    return style->dimfxlon() != dimension->dimfxlon();
  case OdDbDimXDataApp::kExtLength:
    // The length matters only while the fixed length is switched on. With it off, a length that
    // differs from the style's is not written.
    return dimension->dimfxlon() && style->dimfxl() != dimension->dimfxl();
  case OdDbDimXDataApp::kLinetype:
    return style->dimltype() != dimension->dimltype();
  case OdDbDimXDataApp::kExt1Linetype:
    return style->dimltex1() != dimension->dimltex1();
  case OdDbDimXDataApp::kExt2Linetype:
    return style->dimltex2() != dimension->dimltex2();
  case OdDbDimXDataApp::kArcSymbol:
    return style->dimarcsym() != dimension->dimarcsym();
  case OdDbDimXDataApp::kJogAngle:
    return style->dimjogang() != dimension->dimjogang();
  case OdDbDimXDataApp::kTextFill:
    // Only what the dimension overrides: its colour read through the override list is an index
    // colour even where the style's is a true colour.
    return (!oddbGetDimVarOverride(dimension, 69).isNull() &&
            style->dimtfill() != dimension->dimtfill()) ||
           (!oddbGetDimVarOverride(dimension, 70).isNull() &&
            style->dimtfillclr() != dimension->dimtfillclr());
  case OdDbDimXDataApp::kFlipArrow:
    // One flipped arrow is enough, and the style plays no part because the flips belong to the
    // dimension alone.
    return dimension->isArrowFirstFlipped() || dimension->isArrowSecondFlipped();
  }
  return false;
}

// A style has no parent to compare with, so its values are written when they differ from fixed
// defaults: a null linetype, arc symbol 0, the default jog angle, or fill 0 with a by-block
// colour.
bool styleWrites(const OdDbDimStyleTableRecord* style, OdDbDimXDataApp app) {
  switch (app) {
  case OdDbDimXDataApp::kExtEnabled:
  case OdDbDimXDataApp::kExtLength:
    // The switch decides for the length too, so a style gets both sections or neither.
    return style->dimfxlon();
  case OdDbDimXDataApp::kLinetype:
    return !style->dimltype().isNull();
  case OdDbDimXDataApp::kExt1Linetype:
    return !style->dimltex1().isNull();
  case OdDbDimXDataApp::kExt2Linetype:
    return !style->dimltex2().isNull();
  case OdDbDimXDataApp::kArcSymbol:
    return style->dimarcsym() != 0;
  case OdDbDimXDataApp::kJogAngle:
    return style->dimjogang() != kDefaultJogAngle;
  case OdDbDimXDataApp::kTextFill:
    return style->dimtfill() != 0 || !style->dimtfillclr().isByBlock();
  case OdDbDimXDataApp::kFlipArrow:
    return false;
  }
  return false;
}

// Leaves only the application's name in its section.
void clearSection(OdDbObject* owner, const OdChar* application) {
  owner->setXData(OdResBuf::newRbFromOdString(kApplicationCode, OdString(application)).get());
}

// The colour of a text-fill value: its third integer; false when the value is too short.
bool colourOfFillValue(const OdResBufPtr& value, OdCmColor& colour) {
  const OdBinaryData& bytes = value->getBinaryChunk();
  // Twelve bytes are enough to hold the first three integers; what follows them is not needed. On
  // a shorter value the caller's colour stays unchanged.
  if (bytes.length() < 12)
    return false;
  // Puts the bytes together low byte first, the reverse of textFillColourValue: 1, 2, 3, 4 give
  // 0x04030201.
  const OdUInt32 word = OdUInt32(bytes[8]) | (OdUInt32(bytes[9]) << 8) |
                        (OdUInt32(bytes[10]) << 16) | (OdUInt32(bytes[11]) << 24);
  colour.setColor(word);
  return true;
}

// Sets the variable of the application from the value item (its group checked when `checked`).
template <class Owner>
void applyValue(Owner* owner, OdDbDimXDataApp app, const OdResBufPtr& value, bool checked) {
  const int group = value->groupCode();
  // Styles are read unchecked and dimensions checked. A length stored under group 1070 is
  // therefore ignored on a dimension, while on a style getDouble is called on it regardless.
  auto expects = [&](int wanted) { return !checked || group == wanted; };
  // The database is needed to turn the handles stored under group 1005 into object ids.
  OdDbDatabase* database = owner->database();
  switch (app) {
  case OdDbDimXDataApp::kExtEnabled:
    if (expects(1070))
      owner->setDimfxlon(value->getInt16() != 0);
    break;
  case OdDbDimXDataApp::kExtLength:
    if (expects(1040))
      owner->setDimfxl(value->getDouble());
    break;
  case OdDbDimXDataApp::kLinetype:
    if (expects(1005))
      owner->setDimltype(value->getObjectId(database));
    break;
  case OdDbDimXDataApp::kExt1Linetype:
    if (expects(1005))
      owner->setDimltex1(value->getObjectId(database));
    break;
  case OdDbDimXDataApp::kExt2Linetype:
    if (expects(1005))
      owner->setDimltex2(value->getObjectId(database));
    break;
  case OdDbDimXDataApp::kArcSymbol:
    if (expects(1070))
      owner->setDimarcsym(value->getInt16());
    break;
  case OdDbDimXDataApp::kJogAngle:
    if (expects(1040))
      owner->setDimjogang(value->getDouble());
    break;
  // readSection handles both of these before it would call this function.
  case OdDbDimXDataApp::kTextFill:
  case OdDbDimXDataApp::kFlipArrow:
    break;
  }
}

template <class Owner>
void readTextFill(Owner* owner, const OdResBufPtr& section, bool checked) {
  // This loop skips items that are not markers, where oddbDimXDataValue would throw, and it
  // collects mode and colour in one pass, in either order.
  for (OdResBufPtr item = section->next(); !item.isNull(); item = item->next()) {
    if (item->groupCode() != kMarkerCode)
      continue;
    const OdInt16 marker = item->getInt16();
    const OdResBufPtr value = item->next();
    if (value.isNull())
      break;
    if (marker == 377) {
      OdCmColor colour;
      if (colourOfFillValue(value, colour))
        owner->setDimtfillclr(colour);
      // Moves onto the value so that the loop's own step goes past it. This happens even when the
      // colour was too short to use, in which case the owner keeps its present colour.
      item = value;
    } else if (marker == 376 && (!checked || value->groupCode() == kMarkerCode)) {
      owner->setDimtfill(value->getInt16());
      item = value;
    }
  }
}

template <class Owner>
void readSection(Owner* owner, OdDbDimXDataApp app, bool checked) {
  const RoundTripApplication& entry = kRoundTrip[int(app)];
  if (app == OdDbDimXDataApp::kFlipArrow) {
    // The flip setters are called only for a dimension. In the instantiation for a style this
    // block is dropped at compile time, and nothing is read or cleared.
    if constexpr (std::is_same_v<Owner, OdDbDimension>) {
      const OdResBufPtr which = owner->getXData(kFlipWhich);
      if (const OdResBufPtr value = oddbDimXDataValue(which, 386)) {
        // A value of 2 flips only the second arrow and 3 flips both. A stored 0 switches both
        // flips off, while a missing value leaves the flags alone.
        owner->setArrowFirstIsFlipped((value->getInt16() & 1) != 0);
        owner->setArrowSecondIsFlipped((value->getInt16() & 2) != 0);
      }
      // This first section is only cleared, never evaluated; the flips come entirely from the
      // other one.
      if (!owner->getXData(entry.name).isNull())
        clearSection(owner, entry.name);
      if (!which.isNull())
        clearSection(owner, kFlipWhich);
    }
    return;
  }
  const OdResBufPtr section = owner->getXData(entry.name);
  if (section.isNull())
    return;
  if (app == OdDbDimXDataApp::kTextFill) {
    readTextFill(owner, section, checked);
  } else if (const OdResBufPtr marker = section->next();
             !marker.isNull() && (!checked || marker->groupCode() == kMarkerCode) &&
             marker->getInt16() == entry.marker) {
    // Only the first pair after the name is looked at, and its marker must be the one in the
    // table.
    if (const OdResBufPtr value = marker->next())
      applyValue(owner, app, value, checked);
  }
  // The section is cleared whether or not its value was accepted. From here on the variable
  // carries the setting, and oddbWriteDimXData builds a new section when one is wanted.
  clearSection(owner, entry.name);
}

} // namespace

// An owner outside a database is skipped, because the application name has to be registered in
// one. A style is compared with the defaults and a dimension with its style, so a setting that
// matches is not written.
void oddbWriteDimXData(OdDbObject* owner, OdDbDimXDataApp app) {
  if (!owner || !owner->database())
    return;
  OdDbDatabase* database = owner->database();
  if (const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::cast(owner)) {
    if (styleWrites(record.get(), app))
      writeSection(database, record.get(), app);
    return;
  }
  const OdDbDimensionPtr dimension = OdDbDimension::cast(owner);
  if (dimension.isNull())
    return;
  const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(
      dimension->dimensionStyle().openObjectOrNull(OdDb::kForRead).get());
  if (!differsFromStyle(dimension.get(), style.get(), app))
    return;
  if (app != OdDbDimXDataApp::kFlipArrow) {
    writeSection(database, dimension.get(), app);
    return;
  }
  // The first section always gets 0; the second one, below, says which arrows are flipped.
  // readSection takes the flips from that second section.
  SectionBuilder(database, kRoundTrip[int(app)].name)
      .add(385, OdResBuf::newRbInt16(kMarkerCode, 0))
      .storeOn(dimension.get());
  // With only the second arrow flipped this gives 2, with both 3.
  const OdInt16 which = OdInt16((dimension->isArrowFirstFlipped() ? 1 : 0) |
                                (dimension->isArrowSecondFlipped() ? 2 : 0));
  SectionBuilder(database, kFlipWhich)
      .add(386, OdResBuf::newRbInt16(kMarkerCode, which))
      .storeOn(dimension.get());
}

// The last argument decides how strictly groups are checked: not at all for a style, and against
// the expected group for a dimension. An object of another class is left alone.
void oddbReadDimXData(OdDbObject* owner, OdDbDimXDataApp app) {
  if (!owner)
    return;
  if (const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::cast(owner))
    readSection(record.get(), app, false);
  else if (const OdDbDimensionPtr dimension = OdDbDimension::cast(owner))
    readSection(dimension.get(), app, true);
}

void oddbWriteDimTextFillXData(OdDbObject* object) {
  oddbWriteDimXData(object, OdDbDimXDataApp::kTextFill);
}

void oddbReadDimTextFillXData(OdDbObject* object) {
  oddbReadDimXData(object, OdDbDimXDataApp::kTextFill);
}

// A missing factor reads as 0, and a stored one within 1e-10 of 0 is treated alike: both give 1.5.
// The dimension's own jogHeightFactor has no such default and returns 0.
double oddbDimStyleJogHeightFactor(const OdDbObject* style) {
  const double factor = doubleOf(style, kJog, 388);
  return std::fabs(factor) <= 1e-10 ? 1.5 : factor;
}

bool oddbDimStyleDimtaln(const OdDbObject* style) {
  return int16Of(style, kTaln, 392) != 0;
}

// Only the exact value 1 means on, so a missing section or any other number means off.
bool OdDbDimension::inspectionOn() const {
  return int16Of(this, kInspection, 393) == 1;
}

OdInt32 OdDbDimension::inspectionFlags() const {
  return int16Of(this, kInspection, 394);
}

OdString OdDbDimension::inspectionLabel() const {
  return stringOf(this, kInspection, 395);
}

OdString OdDbDimension::inspectionRate() const {
  return stringOf(this, kInspection, 396);
}

// Only bit 1 counts. Bit 2, which setJogPosition sets, does not make a jog by itself.
bool OdDbDimension::hasJog() const {
  return (int16Of(this, kJogPosition, 387) & 1) != 0;
}

OdGePoint3d OdDbDimension::jogPosition() const {
  const OdResBufPtr value = valueOf(this, kJogPosition, 389);
  // The origin is also the answer when no point is stored, so it does not show that there is a
  // jog; hasJog does.
  return value.isNull() ? OdGePoint3d::kOrigin : value->getPoint3d();
}

void OdDbDimension::setJogPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdResBufPtr section = getXData(kJogPosition);
  if (section.isNull()) {
    if (OdDbDatabase* db = database())
      db->newRegApp(kJogPosition);
    section = OdResBuf::newRbFromOdString(kApplicationCode, OdString(kJogPosition));
  }
  if (const OdResBufPtr flags = oddbDimXDataValue(section, 387)) {
    // Sets bit 2 and keeps the rest, so 1 becomes 3, while 0 becomes 2 and hasJog still returns
    // false. A section without flags gets 3 below, which switches the jog on.
    flags->setInt16(OdInt16(flags->getInt16() | 2));
  } else {
    // Marker and value go to the end of the chain together, which keeps the pairs in step for the
    // lookup of the point that follows.
    OdResBufPtr last = OdResBuf::lastInChain(section.get());
    last = last->setNext(OdResBuf::newRbInt16(kMarkerCode, 387).get());
    last->setNext(OdResBuf::newRbInt16(kMarkerCode, 3).get());
  }
  if (const OdResBufPtr point = oddbDimXDataValue(section, 389)) {
    point->setPoint3d(position);
  } else {
    OdResBufPtr last = OdResBuf::lastInChain(section.get());
    last = last->setNext(OdResBuf::newRbInt16(kMarkerCode, 389).get());
    last->setNext(OdResBuf::newRbPoint(1010, position).get());
  }
  // Stores the edited chain back as a whole, with its other pairs unchanged.
  setXData(section.get());
}

void OdDbDimension::transformJogBy(const OdGeMatrix3d& transform) {
  if (!hasJog())
    return;
  const OdResBufPtr section = getXData(kJogPosition);
  // A jog without a stored point has nothing to move, and its section is not stored again.
  if (const OdResBufPtr point = oddbDimXDataValue(section, 389)) {
    OdGePoint3d position = point->getPoint3d();
    point->setPoint3d(position.transformBy(transform));
    setXData(section.get());
  }
}

double OdDbDimension::jogHeightFactor() const {
  return doubleOf(this, kJog, 388);
}

bool OdDbDimension::angularExtensionOn() const {
  // Markers have meaning only within their own section: 387 holds the jog flags in one, and here
  // it is an on/off switch.
  return int16Of(this, kAngularExtension, 387) != 0;
}

bool OdDbDimension::radialExtensionOn() const {
  return int16Of(this, kRadialExtension, 387) != 0;
}

double OdDbDimension::radialExtensionStart() const {
  return doubleOf(this, kRadialExtension, 388);
}

double OdDbDimension::radialExtensionEnd() const {
  return doubleOf(this, kRadialExtension, 390);
}

// The dimension's own value wins even when it is 0, so it can switch off what its style has on.
// valueOf is used because int16Of could not tell that 0 from a missing value.
bool OdDbDimension::dimtaln() const {
  if (const OdResBufPtr value = valueOf(this, kTaln, 392))
    return value->getInt16() != 0;
  const OdDbObjectPtr style =
      OdDbDimensionImpl::getImpl(this)->dimStyleId().openObjectOrNull(OdDb::kForRead);
  // A style that does not open counts as off.
  return !style.isNull() && oddbDimStyleDimtaln(style.get());
}
