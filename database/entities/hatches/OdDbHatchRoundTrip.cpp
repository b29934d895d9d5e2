// Hatches through older releases: the gradient kept in round-trip binary chunks, the R14 form as a
// block reference with the hatch in its "ACAD" extended data, and what loading gives back.

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/hatches/HatchXDataFiler.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdAnsiString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const OdChar kRoundTripXrecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kGradient1[] = u"Gradient1";
const OdChar kGradient4[] = u"Gradient4";
const OdChar kAcad[] = u"ACAD";
const OdChar kHatchData[] = u"R14_HATCH_DATA";
const OdChar kBounds[] = u"ASC_BOUNDS";

// Chunk A of a single chunk holds at most this many bytes before a name goes into chunk B.
constexpr OdUInt32 kChunkLimit = 127;
constexpr OdUInt32 kColorEntriesEnd = 112;

// Without a database or host services the answer is yes; otherwise the host's setting decides.
bool savesRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  return !services || services->getSAVEROUNDTRIP();
}

// The code page of the process; 0 (the runtime's current one) when the services name none.
int ansiCodePage() {
  const OdRxSystemServices* services = odrxSystemServices();
  try {
    return services ? services->systemCodePage() : 0;
  } catch (const OdError&) {
    return 0;
  }
}

// Little-endian bytes written field by field.
class ChunkWriter {
public:
  void int16(OdInt16 value) { bytes(OdUInt16(value), 2); }
  void int32(OdInt32 value) { bytes(OdUInt32(value), 4); }
  void real(double value) {
    OdUInt64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bytes(bits, 8);
  }
  void raw(const char* data, OdUInt32 count) { m_data.insert(m_data.end(), data, data + count); }
  // Overwrites a 32-bit value already written.
  void patch(OdUInt32 offset, OdInt32 value) {
    // The four bytes must already exist: they are replaced in place and the buffer does not grow,
    // so size() stays the same.
    for (int i = 0; i < 4; ++i)
      m_data[offset + i] = OdUInt8(OdUInt32(value) >> (8 * i));
  }
  OdUInt32 size() const { return OdUInt32(m_data.size()); }
  OdBinaryData data() const {
    OdBinaryData out;
    out.resize(size());
    if (!m_data.empty())
      std::memcpy(out.asArrayPtr(), m_data.data(), m_data.size());
    return out;
  }
  void clear() { m_data.clear(); }

private:
  void bytes(OdUInt64 value, int count) {
    for (int i = 0; i < count; ++i)
      m_data.push_back(OdUInt8(value >> (8 * i)));
  }
  std::vector<OdUInt8> m_data;
};

// Little-endian reads within a chunk; reading past its end is OdError 68.
class ChunkReader {
public:
  explicit ChunkReader(const OdBinaryData& data) : m_data(data) {}
  OdUInt64 bytes(OdUInt32 count) {
    need(count);
    OdUInt64 value = 0;
    for (OdUInt32 i = 0; i < count; ++i)
      value |= OdUInt64(m_data[m_position + i]) << (8 * i);
    m_position += count;
    return value;
  }
  OdInt32 int32() { return OdInt32(OdUInt32(bytes(4))); }
  double real() {
    const OdUInt64 bits = bytes(8);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A length read from the data: it must fit in what is left.
  OdUInt32 length() {
    const OdInt32 value = int32();
    if (value < 0 || OdUInt32(value) > left())
      throw OdError(eInvalidResBuf);
    return OdUInt32(value);
  }
  OdAnsiString text(OdUInt32 count) {
    need(count);
    const char* start = reinterpret_cast<const char*>(m_data.begin()) + m_position;
    m_position += count;
    // The bytes up to the zero the writer puts last.
    OdUInt32 used = 0;
    // All count bytes are consumed although the text stops at the zero: a count of 7 for LINEAR
    // and its zero gives 6 characters and leaves the position behind the zero.
    while (used < count && start[used] != 0)
      ++used;
    return OdAnsiString(start, int(used));
  }
  bool atEnd() const { return m_position >= m_data.length(); }
  OdUInt32 left() const { return m_data.length() - m_position; }

private:
  void need(OdUInt32 count) const {
    // Because of this check m_position never passes the end, so left() cannot wrap below zero.
    // Comparing with what is left also avoids a sum that could overflow.
    if (count > left())
      throw OdError(eInvalidResBuf);
  }
  // A reference, not a copy, so the chunk has to outlive the reader.
  const OdBinaryData& m_data;
  OdUInt32 m_position = 0;
};

// Field order and widths must match readColorEntry. The last three zeros are read there as the
// flags and the two name lengths, so colour and book names are not carried along.
void writeColorEntry(ChunkWriter& writer, double value, const OdCmColor& color) {
  writer.real(value);
  writer.int32(24);
  writer.int16(1);
  writer.int16(0);
  writer.int32(OdInt32(color.color()));
  writer.int32(0);
  writer.int32(0);
  writer.int32(0);
}

// A stored name length counts the closing zero: 0 is damaged data.
OdUInt32 nameLength(OdUInt32 length) {
  if (length == 0)
    throw OdError(eInvalidResBuf);
  return length;
}

void readColorEntry(ChunkReader& reader, double& value, OdCmColor& color) {
  value = reader.real();
  reader.int32();
  reader.bytes(2);
  reader.bytes(2);
  color.setColor(OdUInt32(reader.int32()));
  // Bit 1 announces a colour name and bit 2 a book name. Both lengths are stored either way, so
  // they are read even when no text follows.
  const OdInt32 flags = reader.int32();
  OdString colorName;
  OdString bookName;
  const OdUInt32 colorLength = reader.length();
  if (flags & 1)
    colorName = OdString(reader.text(nameLength(colorLength)));
  const OdUInt32 bookLength = reader.length();
  if (flags & 2)
    bookName = OdString(reader.text(nameLength(bookLength)));
  if (!colorName.isEmpty() || !bookName.isEmpty())
    color.setNames(colorName, bookName);
}

OdResBufPtr binaryGroup(const OdBinaryData& data) {
  OdResBufPtr group = OdResBuf::newRb(1004);
  group->setBinaryChunk(data);
  return group;
}

OdResBufPtr handleGroup(const OdDbObjectId& id) {
  OdResBufPtr group = OdResBuf::newRb(1005);
  group->setHandle(id.getHandle());
  return group;
}

// Puts the hatch into the "ASC_BOUNDS" section of a boundary object's "ACAD" extended data: a
// new 1005 before the first "}" after an existing section, else a new section at the end.
void addBoundsSection(OdDbObject* object, const OdDbObjectId& hatchId) {
  OdResBufPtr chain = object->getXData(kAcad);
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(1001, kAcad);
  OdResBufPtr section;
  for (OdResBufPtr group = chain; !group.isNull(); group = group->next())
    if (group->groupCode() == 1000 && group->getString() == kBounds) {
      section = group;
      break;
    }
  if (!section.isNull()) {
    OdResBufPtr previous = section;
    for (OdResBufPtr group = section->next(); !group.isNull(); group = group->next()) {
      if (group->groupCode() == 1002 && group->getString() == u"}") {
        const OdResBufPtr handle = handleGroup(hatchId);
        handle->setNext(group);
        previous->setNext(handle);
        object->setXData(chain);
        return;
      }
      previous = group;
    }
  }
  // Reached without a section, or with a section that has no closing brace behind it. The new
  // section goes behind the application name and whatever groups were there.
  OdResBufChain out;
  out.add(chain);
  out.addString(1000, kBounds);
  out.addString(1002, u"{");
  out.addInt16(1070, 19);
  out.add(handleGroup(hatchId));
  out.addString(1002, u"}");
  object->setXData(chain);
}

// The round-trip chain of a gradient: "Gradient1" with chunk A, and for a long name "Gradient4"
// with chunk B.
OdResBufPtr gradientRoundTrip(const OdDbHatchImpl& impl) {
  // readGradientRoundTrip reads these fields back in the same order, so both change together. The
  // caller makes sure of two colours, which the loop below indexes without a check; missing
  // gradient values are written as 0.
  ChunkWriter writer;
  writer.int32(0);
  writer.int32(2);
  writer.int32(1);
  writer.int32(0);
  writer.real(impl.m_angle);
  writer.real(impl.m_gradientShift);
  writer.int32(impl.m_gradientOneColorMode ? 1 : 0);
  writer.real(impl.m_gradientTint);
  writer.int32(OdInt32(impl.m_gradientColors.length()));
  for (OdUInt32 i = 0; i < 2; ++i)
    writeColorEntry(writer, impl.m_gradientValues.length() > i ? impl.m_gradientValues[i] : 0.0,
                    impl.m_gradientColors[i]);

  OdResBufChain out;
  out.addString(102, kGradient1);
  // The split counts characters (UTF-16 units); the bytes are the name's ANSI form.
  if (OdUInt32(impl.m_gradientName.length()) + writer.size() + 5 > kChunkLimit) {
    // Before the name the writer holds 112 bytes: 48 for the fixed fields and 32 for each of two
    // colours. With 5 more for the length and the closing zero, a name of 10 characters gives 127
    // and stays in chunk A, while one of 11 gives 128 and moves to chunk B. Chunk A then ends
    // right behind the colours, which tells the reader to look for the second marker.
    writer.patch(0, 88);
    writer.patch(4, 3);
    out.add(binaryGroup(writer.data()));
    out.addString(102, kGradient4);
    writer.clear();
    writer.int32(0);
    writer.int32(4);
  }
  const OdAnsiString name(impl.m_gradientName, ansiCodePage());
  // The stored length counts the closing zero, so it is at least 1 even for an empty name;
  // nameLength relies on that.
  writer.int32(name.length() + 1);
  writer.raw(name.chars(), OdUInt32(name.length()));
  writer.raw("", 1);
  // The first field takes the size of the chunk, which is known only now; a 0 held its place until
  // here.
  writer.patch(0, OdInt32(writer.size()));
  out.add(binaryGroup(writer.data()));
  return out.first();
}

// The gradient fields back from the round-trip chain (its first group "Gradient1"); OdError 68
// for data that does not fit.
void readGradientRoundTrip(OdDbHatchImpl& impl, const OdResBuf* chain) {
  const OdResBufPtr chunkA = chain->next();
  if (chunkA.isNull() || chunkA->groupCode() != 1004)
    throw OdError(eInvalidResBuf);
  ChunkReader reader(chunkA->getBinaryChunk());
  for (int i = 0; i < 4; ++i)
    reader.int32();
  // Everything is read into locals and checked before the first field of the hatch is set, so
  // damaged data throws and leaves the hatch unchanged, which composeForLoad depends on.
  const double angle = reader.real();
  const double shift = reader.real();
  const bool oneColor = reader.int32() != 0;
  const double tint = reader.real();
  reader.int32();
  double values[2] = {0.0, 0.0};
  OdCmColor colors[2];
  for (int i = 0; i < 2; ++i)
    readColorEntry(reader, values[i], colors[i]);

  OdAnsiString name;
  // A short name follows the colours in chunk A. When the chunk ends there, the name is in the
  // chunk behind the second marker, after two integers that are skipped.
  if (!reader.atEnd()) {
    name = reader.text(nameLength(reader.length()));
  } else {
    const OdResBufPtr marker = chunkA->next();
    const OdResBufPtr chunkB = marker.isNull() ? OdResBufPtr() : marker->next();
    if (marker.isNull() || marker->groupCode() != 102 || marker->getString() != kGradient4 ||
        chunkB.isNull() || chunkB->groupCode() != 1004)
      throw OdError(eInvalidResBuf);
    ChunkReader rest(chunkB->getBinaryChunk());
    rest.int32();
    rest.int32();
    name = rest.text(nameLength(rest.length()));
  }
  name.setCodePage(0);

  impl.m_hatchObjectType = 1;
  impl.m_angle = angle;
  impl.m_gradientShift = shift;
  impl.m_gradientOneColorMode = oneColor;
  impl.m_gradientTint = tint;
  impl.m_gradientColors.clear();
  impl.m_gradientValues.clear();
  for (int i = 0; i < 2; ++i) {
    impl.m_gradientColors.append(colors[i]);
    impl.m_gradientValues.append(values[i]);
  }
  impl.m_gradientName = OdString(name.chars(), name.length(), ansiCodePage());
}

// Walks an "ACAD" chain group by group; a missing group or one of another code is OdError 68.
class ChainCursor {
public:
  explicit ChainCursor(const OdResBuf* start) : m_current(const_cast<OdResBuf*>(start)) {}
  OdResBuf* current() const { return m_current.get(); }
  // Lets another reader of the same chain, the loop filer, hand back the position it reached.
  void setCurrent(OdResBuf* group) { m_current = group; }
  // Moves to the following group and returns it, so current() is the group read last, not the one
  // to come. Code 0 accepts any group. On an error the position does not move.
  const OdResBuf& next(int code) {
    OdResBufPtr following = m_current.isNull() ? OdResBufPtr() : m_current->next();
    if (following.isNull() || (code != 0 && following->groupCode() != code))
      throw OdError(eInvalidResBuf);
    m_current = following;
    return *m_current;
  }

private:
  OdResBufPtr m_current;
};

// Direction is ignored: a segment equals its reverse, because duplicate loops may run opposite
// ways. The limit of 1e-10 applies to x and y separately.
bool sameSegment(const OdGeLineSeg2d& a, const OdGeLineSeg2d& b) {
  const auto equal = [](const OdGePoint2d& p, const OdGePoint2d& q) {
    return std::fabs(p.x - q.x) <= 1e-10 && std::fabs(p.y - q.y) <= 1e-10;
  };
  const OdGePoint2d a0 = a.startPoint(), a1 = a.endPoint();
  const OdGePoint2d b0 = b.startPoint(), b1 = b.endPoint();
  return (equal(a0, b0) && equal(a1, b1)) || (equal(a0, b1) && equal(a1, b0));
}

bool samePoint(const OdGePoint2d& p, const OdGePoint2d& q) {
  return std::fabs(p.x - q.x) <= 1e-10 && std::fabs(p.y - q.y) <= 1e-10;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Saving

void OdDbHatch::convertForSave(OdDb::DwgVersion version, OdDbObjectPtr& replacement,
                               OdDbObjectId& replacementId, bool& exchangeXData) {
  exchangeXData = false;
  replacementId = OdDbObjectId();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // Releases after kAC1013 keep the hatch object itself, so no replacement is returned. A gradient
  // saved below kAC1018 still goes through convertToOlderRelease, for the round-trip record
  // attached there.
  if (version > OdDb::kAC1013) {
    if (version < OdDb::kAC1018 && impl->isGradient()) {
      requireOpenForWrite();
      impl->convertToOlderRelease(this, version);
    }
    return;
  }
  requireOpenForWrite();
  replacement = impl->convertToOlderRelease(this, version);
}

void OdDbHatchImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  // A gradient of fewer than two colours is saved as the solid fill it is, colours untouched.
  const bool damagedGradient = isGradient() && m_gradientColors.length() < 2;
  if (version <= OdDb::kAC1015 && !damagedGradient) {
    // The first gradient colour becomes the entity colour before the test below, so that a colour
    // given by value is reduced to an index as well.
    if (isGradient())
      setColor(m_gradientColors[0], true);
    // Only DWG files above kAC1009 with round-trip saving get the nearest indexed colour; in other
    // cases the entity colour goes on to the base class as it is.
    if (m_entityColor.colorMethod() == OdCmPackedColor::kByColor && format == OdDb::kDwg &&
        version > OdDb::kAC1009 && savesRoundTrip(database())) {
      OdCmColor nearest;
      nearest.setColorIndex(OdCmColor::colorIndexOfValue(m_entityColor.color()));
      setColor(nearest, true);
    }
  }
  OdDbEntityImpl::decomposeForSave(object, format, version);
}

OdDbObjectPtr OdDbHatchImpl::convertToOlderRelease(OdDbHatch* hatch, OdDb::DwgVersion version) {
  OdDbDatabase* database = hatch->database();
  const bool roundTrip = savesRoundTrip(database);
  if (version < OdDb::kAC1018 && isGradient() && roundTrip && m_gradientColors.length() >= 2 &&
      isResident()) {
    // This record lets composeForLoad bring the gradient back. The test for two colours above is
    // what gradientRoundTrip needs to index them.
    const OdResBufPtr chain = gradientRoundTrip(*this);
    hatch->openOrCreateExtensionXrecord(kRoundTripXrecord)->setFromResBufChain(chain, database);
  }
  // Newer releases need the record above and nothing else; the block reference is built only up to
  // kAC1013 and needs a database to hold its block.
  if (version > OdDb::kAC1013 || !database)
    return OdDbObjectPtr();

  const OdDbObjectId hatchId = hatch->objectId();
  OdResBufPtr xdata;
  if (roundTrip) {
    OdResBufChain out;
    out.addString(1001, kAcad);
    // The position of the first marker tells the two kinds apart on loading: a pattern hatch has
    // HATCH before the opening brace, while a solid fill has no HATCH and is found by its
    // R14_HATCH_DATA inside the brace.
    if (!m_solidFill)
      out.addString(1000, u"HATCH");
    out.addString(1002, u"{");
    if (!m_solidFill) {
      out.addInt16(1070, 19);
      out.addString(1000, m_patternName);
      out.addDouble(1040, m_patternScale);
      out.addDouble(1040, m_angle);
      // The bounds section lists the source objects loop by loop, and each object that opens gets
      // a note pointing back to the hatch. Loading skips this section and takes the handles from
      // the loop data further down.
      if (m_associative) {
        out.addString(1000, kBounds);
        out.addInt16(1070, OdInt16(m_loops.size()));
        for (const Loop& loop : m_loops) {
          out.addInt16(1070, 2);
          out.addInt16(1070, OdInt16(loop.sourceIds.length()));
          for (const OdDbObjectId& id : loop.sourceIds) {
            out.add(handleGroup(id));
            const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite);
            if (!object.isNull())
              addBoundsSection(object, hatchId);
          }
        }
        out.addString(1000, u"ASC_SEEDPOINT");
        const OdGePoint2d seed = m_seedPoints.isEmpty() ? OdGePoint2d() : m_seedPoints[0];
        out.add(OdResBuf::newRbPoint(1011, OdGePoint3d(seed.x, seed.y, 0.0)));
      }
    }
    // From here the groups are read back one by one, by code and position, in
    // restoreFromBlockReferenceXData, so an added, dropped or moved group must be matched there.
    out.addString(1000, kHatchData);
    out.addString(1000, hatchId.getHandle().toHexString());
    out.add(OdResBuf::newRbPoint(1011, OdGePoint3d(1.0, 0.0, 0.0)));
    out.add(OdResBuf::newRbPoint(1011, OdGePoint3d(0.0, 1.0, 0.0)));
    out.add(OdResBuf::newRbPoint(1011, OdGePoint3d(0.0, 0.0, 1.0)));
    out.addDouble(1040, m_elevation);
    out.add(OdResBuf::newRbPoint(1010, OdGePoint3d::kOrigin + m_normal));
    out.addString(1000, m_patternName);
    out.addInt16(1070, m_solidFill ? 1 : 0);
    out.addInt16(1070, m_patternType == 2 ? 2 : 1);
    out.addInt32(1071, OdInt32(m_loops.size()));
    bool derived = false;
    for (const Loop& loop : m_loops) {
      // One derived loop is enough to have the pixel size written near the end; loading runs the
      // same test on the loops it has read to know whether that group is there.
      derived = derived || (loop.loopType & kDerivedLoop) != 0;
      // The loop's groups, which its filer writes after an anchor of their own.
      const OdResBufPtr anchor = OdResBuf::newRb();
      loop.xdataOut(HatchXDataFiler::createObject(anchor.get()));
      out.add(anchor->next());
      out.addInt32(1071, OdInt32(loop.sourceIds.length()));
      for (const OdDbObjectId& id : loop.sourceIds) {
        out.add(handleGroup(id));
        // The hatch gives way to a block reference, so its sources stop notifying it; the handles
        // just written allow them to be found again on loading.
        const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite);
        if (!object.isNull())
          object->removePersistentReactor(hatchId);
      }
    }
    out.addInt16(1070, OdInt16(m_hatchStyle));
    out.addInt16(1070, OdInt16(m_patternType));
    if (!m_solidFill) {
      out.addDouble(1040, m_angle);
      out.addDouble(1040, m_patternScale);
      out.addInt16(1070, m_patternDouble ? 1 : 0);
      out.addInt16(1070, OdInt16(m_patternLines.length()));
      for (const OdHatchPatternLine& line : m_patternLines) {
        out.addDouble(1040, line.angle);
        out.addDouble(1040, line.basePoint.x);
        out.addDouble(1040, line.basePoint.y);
        out.addDouble(1040, line.patternOffset.x);
        out.addDouble(1040, line.patternOffset.y);
        out.addInt16(1070, OdInt16(line.dashes.length()));
        for (double dash : line.dashes)
          out.addDouble(1040, dash);
      }
    }
    if (derived)
      out.addDouble(1040, m_pixelSize);
    out.addInt32(1071, OdInt32(m_seedPoints.length()));
    for (const OdGePoint2d& seed : m_seedPoints) {
      // Seed points are written with a third value of 0, which loading reads and drops.
      out.addDouble(1040, seed.x);
      out.addDouble(1040, seed.y);
      out.addDouble(1040, 0.0);
    }
    out.addString(1002, u"}");
    xdata = out.first();
  } else {
    // Without round-trip data the handles are not kept, but the reactors to the replaced hatch
    // still have to go.
    for (const Loop& loop : m_loops)
      for (const OdDbObjectId& id : loop.sourceIds) {
        const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite);
        if (!object.isNull())
          object->removePersistentReactor(hatchId);
      }
  }

  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
  // The hatch is exploded into a new block, named *U for a solid fill and *X for a pattern, and
  // the reference built below takes the hatch's place with its properties.
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(m_solidFill ? u"*U" : u"*X");
  const OdDbObjectId blockId = blocks->add(block);
  hatch->explodeToBlock(block);

  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setPropertiesFrom(hatch);
  reference->setBlockTableRecord(blockId);
  if (!xdata.isNull()) {
    try {
      // If the extended data is refused, the reference is still returned, so the drawing keeps the
      // exploded hatch and loses only the data for rebuilding it; the host is warned when there is
      // one.
      reference->setXData(xdata);
    } catch (const OdError&) {
      if (OdDbHostAppServices* services = database->appServices())
        services->warning(eCannotSaveHatchRoundtripDataDueToFormatLimit, hatchId);
    }
  }
  return reference;
}

// ---------------------------------------------------------------------------------------------
// Loading

void OdDbHatchImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  const OdDbObjectId dictionaryId = extensionDictionary();
  const OdDbDictionaryPtr dictionary =
      dictionaryId.isNull() ? OdDbDictionaryPtr()
                            : OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite));
  const OdDbXrecordPtr xrecord =
      dictionary.isNull()
          ? OdDbXrecordPtr()
          : OdDbXrecord::cast(
                dictionary->openEntryByName(kRoundTripXrecord, OdDb::kForWrite).get());
  if (!xrecord.isNull()) {
    const OdResBufPtr chain = xrecord->getResBufChain();
    if (!chain.isNull() && chain->groupCode() == 102 && chain->getString() == kGradient1) {
      // Damaged data leaves the hatch a plain solid fill.
      try {
        readGradientRoundTrip(*this, chain);
      } catch (const OdError&) {
      }
      // The record is spent, whether or not it could be read. It goes first, then its entry, then
      // the dictionary if nothing else is left in it, so no old gradient data stays behind.
      xrecord->erase();
      dictionary->removeEntryByName(kRoundTripXrecord);
      object->eraseEmptyExtensionDictionary();
    }
  }
  if (version < OdDb::kAC1018 && m_solidFill)
    markDuplicateLoops();
}

// Returns the total number of segments. Each loop adds one array, empty if it has no usable
// geometry, so that index i in the result matches m_loops[i], which markDuplicateLoops relies on.
OdUInt32 OdDbHatchImpl::loopsAsLineSegments(OdArray<OdArray<OdGeLineSeg2d>>& loops) const {
  loops.clear();
  OdUInt32 total = 0;
  for (const Loop& loop : m_loops) {
    OdArray<OdGeLineSeg2d> segments;
    const auto sampled = [&segments](const OdGeCurve2d& curve, bool endAtInterval) {
      OdGeInterval interval;
      curve.getInterval(interval);
      OdGePoint2dArray points;
      curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), 0.0, points, nullptr);
      // The last sample is replaced by the point at the exact upper bound, so that the segments of
      // neighbouring edges meet.
      if (endAtInterval && !points.isEmpty())
        points[points.length() - 1] = curve.evalPoint(interval.upperBound());
      for (OdUInt32 i = 1; i < points.length(); ++i)
        segments.append(OdGeLineSeg2d(points[i - 1], points[i]));
    };
    if (loop.isPolyline()) {
      if (loop.polyline)
        sampled(*loop.polyline, false);
    } else {
      for (const auto& edge : loop.edges) {
        if (!edge)
          continue;
        switch (edge->type()) {
        case kLineSeg2d:
          segments.append(static_cast<const OdGeLineSeg2d&>(*edge));
          break;
        case kCircArc2d:
        case kEllipArc2d:
        case kNurbCurve2d:
          sampled(*edge, true);
          break;
        default:
          break;
        }
      }
    }
    total += segments.length();
    loops.append(segments);
  }
  return total;
}

// Flags loops that repeat another loop, whatever edge they start with and whichever way they run.
// All segment ends go into one sorted list; for each loop the ends that match its own start give
// the candidates, and from there the segments are compared in step, forwards or backwards.
void OdDbHatchImpl::markDuplicateLoops() {
  // A loop is a duplicate of another loop: one loop alone has none.
  if (m_loops.size() < 2)
    return;
  OdArray<OdArray<OdGeLineSeg2d>> loops;
  const OdUInt32 total = loopsAsLineSegments(loops);
  if (total == 0)
    return;
  struct Record {
    OdGePoint2d point;
    OdUInt32 loop;
    OdUInt32 segment;
    bool start;
  };
  std::vector<Record> records;
  records.reserve(std::size_t(total) * 2);
  for (OdUInt32 i = 0; i < loops.length(); ++i)
    for (OdUInt32 j = 0; j < loops[i].length(); ++j) {
      records.push_back({loops[i][j].startPoint(), i, j, true});
      records.push_back({loops[i][j].endPoint(), i, j, false});
    }
  const double tolerance = OdGeContext::tol.equalPoint();
  const auto before = [tolerance](const OdGePoint2d& a, const OdGePoint2d& b) {
    if (a.x < b.x - tolerance)
      return true;
    return std::fabs(a.x - b.x) <= tolerance && a.y < b.y - tolerance;
  };
  std::stable_sort(records.begin(), records.end(),
                   [&](const Record& a, const Record& b) { return before(a.point, b.point); });

  for (OdUInt32 i = 0; i < loops.length(); ++i) {
    const OdUInt32 n = loops[i].length();
    // A loop already flagged is not used as a model again, so of two equal loops without the flag
    // the one with the lower index stays unflagged and the later one is marked.
    if ((m_loops[i].loopType & kDuplicateLoop) || n == 0)
      continue;
    const OdGeLineSeg2d* own = loops[i].begin();
    const OdGePoint2d start = own[0].startPoint();
    // The binary search finds the first end that does not sort before the start; the scan stops at
    // the first end that sorts behind it, so the rest of the list is not visited.
    auto it =
        std::lower_bound(records.begin(), records.end(), start,
                         [&](const Record& r, const OdGePoint2d& p) { return before(r.point, p); });
    for (; it != records.end(); ++it) {
      if (before(start, it->point))
        break;
      const OdUInt32 q = it->loop;
      if (q == i || loops[q].length() != n)
        continue;
      const OdGeLineSeg2d* other = loops[q].begin();
      const OdUInt32 d = it->segment;
      const OdGePoint2d point = it->start ? other[d].startPoint() : other[d].endPoint();
      if (!samePoint(point, start))
        continue;
      bool match = n == 1;
      if (!match) {
        // Own segment 1 decides the direction. With n = 4 and d = 2, running forwards compares own
        // 1, 2, 3 with other 3, 0, 1, and running backwards compares them with other 1, 0, 3. The
        // modulo carries both past the ends of the array.
        if (sameSegment(own[1], other[(d + 1) % n])) {
          match = true;
          for (OdUInt32 k = 2; k < n && match; ++k)
            match = sameSegment(own[k], other[(d + k) % n]);
        } else {
          match = true;
          for (OdUInt32 k = 1; k < n && match; ++k)
            match = sameSegment(own[k], other[(d + n - k % n) % n]);
        }
      }
      if (match)
        m_loops[q].loopType |= kDuplicateLoop;
    }
  }
}

bool OdDbHatch::rebuildFromR14Data(const OdResBuf* xdata, const OdDbEntity* reference) {
  requireOpenForWrite();
  return OdDbHatchImpl::getImpl(this)->restoreFromBlockReferenceXData(this, xdata, reference);
}

// Reads the groups convertToOlderRelease wrote, setting fields as it goes. A missing or unexpected
// group ends as false, at which point the hatch can hold part of the data.
bool OdDbHatchImpl::restoreFromBlockReferenceXData(OdDbHatch* hatch, const OdResBuf* xdata,
                                                   const OdDbEntity* reference) {
  try {
    // The start: "HATCH" at depth 0 (pattern) or "R14_HATCH_DATA" at depth 1 (solid).
    int depth = 0;
    const OdResBuf* found = nullptr;
    bool pattern = false;
    for (const OdResBuf* group = xdata; group; group = group->next().get()) {
      if (group->groupCode() == 1002) {
        depth += group->getString() == u"{" ? 1 : (group->getString() == u"}" ? -1 : 0);
      } else if (group->groupCode() == 1000) {
        if (depth == 0 && group->getString() == u"HATCH") {
          found = group;
          pattern = true;
          break;
        }
        if (depth == 1 && group->getString() == kHatchData) {
          found = group;
          break;
        }
      }
    }
    if (!found)
      return false;
    m_associative = false;
    bool allFound = true;
    ChainCursor cursor(found);
    if (pattern) {
      m_solidFill = false;
      const OdResBuf& brace = cursor.next(1002);
      if (brace.getString() != u"{")
        return false;
      const OdResBuf& after = cursor.next(0);
      // Either the pattern header follows, whose name is skipped and whose scale and angle are
      // kept, or the loop data starts at once. After the header the inner loop passes over the
      // bounds section; a chain without R14_HATCH_DATA ends it through the error of next().
      if (after.groupCode() == 1070) {
        cursor.next(0);
        m_patternScale = cursor.next(1040).getDouble();
        m_angle = cursor.next(1040).getDouble();
        for (;;) {
          const OdResBuf& group = cursor.next(0);
          if (group.groupCode() == 1000 && group.getString() == kHatchData)
            break;
        }
      } else if (after.groupCode() != 1000 || after.getString() != kHatchData) {
        return false;
      }
    } else {
      m_solidFill = true;
    }

    // The handle text and the three axes.
    cursor.next(1000);
    for (int i = 0; i < 3; ++i)
      cursor.next(1011);
    m_elevation = cursor.next(1040).getDouble();
    m_normal = cursor.next(1010).getPoint3d().asVector();
    m_patternName = cursor.next(1000).getString();
    m_hatchStyle = 0;
    // A suffix behind a comma gives the style: in ANSI31,_O the comma is at index 6, the rest is
    // _O and the style becomes 1.
    const int comma = m_patternName.findChar(u',');
    if (comma >= 0) {
      const OdString suffix = m_patternName.midPart(comma + 1);
      if (suffix == u"_O")
        m_hatchStyle = 1;
      else if (suffix == u"_I")
        m_hatchStyle = 2;
    }
    m_solidFill = cursor.next(1070).getInt16() != 0;
    const OdInt16 type = cursor.next(1070).getInt16();
    if (type < 0 || type > 2)
      throw OdError(eInvalidResBuf);
    m_patternType = type;

    // The rebuilt hatch may not be in a database yet; the reference then supplies the one in which
    // handles are looked up.
    OdDbDatabase* database = hatch->database() ? hatch->database() : reference->database();
    const OdInt32 loopCount = cursor.next(1071).getInt32();
    if (loopCount < 0)
      throw OdError(eInvalidResBuf);
    m_loops.clear();
    bool derived = false;
    for (OdInt32 i = 0; i < loopCount; ++i) {
      Loop loop;
      // The filer starts from the group read last and the cursor takes over where it stopped, so
      // both walk one chain without a gap or a repeat.
      const HatchXDataFilerPtr filer = HatchXDataFiler::createObject(cursor.current());
      loop.xdataIn(filer);
      cursor.setCurrent(filer->current());
      derived = derived || (loop.loopType & kDerivedLoop) != 0;
      const OdInt32 objects = cursor.next(1071).getInt32();
      if (objects != 0)
        m_associative = true;
      for (OdInt32 j = 0; j < objects; ++j) {
        const OdDbHandle handle = cursor.next(1005).getHandle();
        const OdDbObjectId id = database ? database->getObjectIdByHandle(handle) : OdDbObjectId();
        // A handle without an object that opens is noted as missing, but reading goes on, since
        // the groups behind it still have to be passed.
        if (id.isNull() || id.openObjectOrNull().isNull()) {
          allFound = false;
          continue;
        }
        loop.sourceIds.append(id);
        if (m_solidFill)
          if (const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite))
            object->addPersistentReactor(reference->objectId());
      }
      m_loops.push_back(std::move(loop));
    }
    // Associativity holds for the whole hatch or not at all: one missing source drops the ids of
    // all loops.
    if (m_associative && !allFound) {
      m_associative = false;
      clearSourceIds();
    }
    // These two groups have the last word: they replace the style taken from the name suffix and
    // the earlier pattern type, which was written as 1 even for type 0.
    m_hatchStyle = cursor.next(1070).getInt16();
    m_patternType = cursor.next(1070).getInt16();
    m_patternLines.clear();
    if (!m_solidFill) {
      // The angle comes before the scale here, while the pattern header has the scale first; the
      // order follows the writer in both places.
      m_angle = cursor.next(1040).getDouble();
      m_patternScale = cursor.next(1040).getDouble();
      m_patternDouble = cursor.next(1070).getInt16() != 0;
      const OdInt16 lineCount = cursor.next(1070).getInt16();
      for (OdInt16 i = 0; i < lineCount; ++i) {
        OdHatchPatternLine line;
        line.angle = cursor.next(1040).getDouble();
        line.basePoint.x = cursor.next(1040).getDouble();
        line.basePoint.y = cursor.next(1040).getDouble();
        line.patternOffset.x = cursor.next(1040).getDouble();
        line.patternOffset.y = cursor.next(1040).getDouble();
        const OdInt16 dashCount = cursor.next(1070).getInt16();
        for (OdInt16 k = 0; k < dashCount; ++k)
          line.dashes.append(cursor.next(1040).getDouble());
        m_patternLines.append(line);
      }
    }
    if (derived)
      m_pixelSize = cursor.next(1040).getDouble();
    const OdInt32 seedCount = cursor.next(1071).getInt32();
    m_seedPoints.clear();
    for (OdInt32 i = 0; i < seedCount; ++i) {
      const double x = cursor.next(1040).getDouble();
      const double y = cursor.next(1040).getDouble();
      cursor.next(1040);
      m_seedPoints.append(OdGePoint2d(x, y));
    }
    clearCache();
    if (const OdDbBlockReference* insert = OdDbBlockReference::cast(reference).get()) {
      // The data describes the hatch as it was saved; if the reference has been moved, turned or
      // scaled since, its transform brings the hatch to the same place.
      const OdGeMatrix3d transform = insert->blockTransform();
      if (transform != OdGeMatrix3d::kIdentity)
        transformBy(transform);
    }
    return true;
  } catch (const OdError&) {
    return false;
  }
}
