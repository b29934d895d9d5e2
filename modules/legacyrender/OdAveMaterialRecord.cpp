// The material record of "AVE_MATERIAL": one walk over its items serves the reader and the writer.

#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "runtime/objects/OdError.h"

namespace {

// Both braces travel as items of group code 1002. The writer stores the text as given, while the
// reader checks only the group code except where map() compares it.
constexpr const OdChar* kOpen = u"{";
constexpr const OdChar* kClose = u"}";
// The writer's largest piece of procedural data per 1004 item, and also what the reader divides by
// to find how many such items follow. Changing it would make existing records misread.
constexpr int kChunk = 127;

// 1 minus the value, or 0 when that is not above 0: the same both ways.
double invertedOpacity(double value) {
  // Only the lower end is cut off: 0.25 gives 0.75, 1.5 gives 0, and -0.5 gives 1.5.
  const double inverted = 1.0 - value;
  return inverted > 0.0 ? inverted : 0.0;
}

// Reading visitor for walk(). m_item rests on the item consumed last, so each method advances
// first and then takes the value; the head item is therefore never read as data. Method names and
// item order must match RecordWriter, since walk() is compiled against both.
class RecordReader {
public:
  static constexpr bool kReading = true;

  // The cast only satisfies the pointer type; the reader calls nothing but getters on the items.
  explicit RecordReader(const OdResBuf* head) : m_item(const_cast<OdResBuf*>(head)) {}

  void control(const OdChar*) { odaveNextItem(m_item, 1002); }
  void text(OdString& value) {
    odaveNextItem(m_item, 1000);
    value = m_item->getString();
  }
  void constText() { odaveNextItem(m_item, 1000); }
  void word(OdInt16& value) {
    odaveNextItem(m_item, 1070);
    value = m_item->getInt16();
  }
  void word(OdUInt16& value) {
    odaveNextItem(m_item, 1070);
    // Unsigned words are stored in a signed item and cast back: 40000 is written as -25536 and
    // returns as 40000.
    value = static_cast<OdUInt16>(m_item->getInt16());
  }
  // The argument is what the writer would store and is ignored here. The result is what the record
  // really holds, so callers can branch on it.
  OdInt16 constWord(OdInt16) {
    odaveNextItem(m_item, 1070);
    return m_item->getInt16();
  }
  void longWord(OdInt32& value) {
    odaveNextItem(m_item, 1071);
    value = m_item->getInt32();
  }
  void real(double& value) {
    odaveNextItem(m_item, 1040);
    value = m_item->getDouble();
  }
  void constReal(double) { odaveNextItem(m_item, 1040); }
  void opacity(double& transparency) {
    odaveNextItem(m_item, 1040);
    transparency = invertedOpacity(m_item->getDouble());
  }
  void point(double (&value)[3]) {
    odaveNextItem(m_item, 1010);
    const OdGePoint3d point = m_item->getPoint3d();
    value[0] = point.x;
    value[1] = point.y;
    value[2] = point.z;
  }
  void constPoint() { odaveNextItem(m_item, 1010); }
  // Item 196: taken only when the next item is text.
  void optionalText(OdString& value) {
    // Looks ahead without moving. When the text is absent, m_item stays put and the closing brace
    // that follows is still there for the next control().
    const OdResBufPtr next = m_item->next();
    if (!next.isNull() && next->groupCode() == 1000) {
      m_item = next;
      value = m_item->getString();
    }
  }

  // m1 to m7; `procedural` null where a procedural part is not expected.
  void map(OdAveBitmapImpl& map, OdAveProceduralData* procedural, bool) {
    control(kOpen);
    // The second brace tells whether there is a map at all. An empty pair "{ }" ends the method
    // with both braces consumed and the map untouched, which leaves the caller in front of the
    // real that comes next.
    odaveNextItem(m_item, 1002);
    if (m_item->getString() != OdString(kOpen))
      return;
    // 1 announces an image and 2 a procedural block; another kind ends the reading through the
    // exception.
    const OdInt16 kind = constWord(0);
    if (kind == 1)
      image(map);
    else if (kind == 2) {
      if (procedural)
        proceduralPart(*procedural);
    } else
      throw OdError_InvalidResBuf();
    control(kClose);
    control(kOpen);
    // Stepped by hand because two kinds of item are valid here: a 1070 word starts a second image,
    // otherwise this item is already the closing brace of an empty group. That is why the inner
    // control(kClose) runs only in the first case.
    m_item = m_item->next();
    if (m_item.isNull())
      throw OdError_InvalidResBuf();
    if (m_item->groupCode() == 1070) {
      // The second image is parsed only to move past its items; its values are dropped.
      OdAveBitmapImpl scratch;
      image(scratch);
      control(kClose);
    }
    control(kClose);
  }

  void image(OdAveBitmapImpl& map) {
    control(kOpen);
    control(kOpen);
    text(map.m_fileName);
    control(kOpen);
    control(kClose);
    constWord(3);
    constWord(0);
    // Covers the five braces "{ } } { {" of the writer. Passing kOpen for each does no harm, as
    // control() ignores the text here.
    for (int i = 0; i < 5; ++i)
      control(kOpen);
    real(map.m_scaleU);
    real(map.m_offsetU);
    // Bit 2 carries the tiling: the writer's 3 gives true and its 1 gives false. Only this first
    // word counts; the one after the V values is skipped.
    map.m_tiling = (constWord(0) & 2) != 0;
    control(kClose);
    control(kOpen);
    real(map.m_scaleV);
    real(map.m_offsetV);
    constWord(0);
    control(kClose);
    constReal(0.0);
    // The flags word may be missing, in which case both flags become true. When present, bit 1 is
    // the scale flag and bit 2 the projection flag, so 2 sets only the projection.
    const OdResBufPtr next = m_item->next();
    if (!next.isNull() && next->groupCode() == 1070) {
      m_item = next;
      const OdInt16 flags = m_item->getInt16();
      map.m_scaleFlag = (flags & 1) != 0;
      map.m_projectionFlag = (flags & 2) != 0;
    } else {
      map.m_scaleFlag = true;
      map.m_projectionFlag = true;
    }
    control(kClose);
    control(kClose);
  }

  void proceduralPart(OdAveProceduralData& data) {
    control(kOpen);
    constText();
    control(kOpen);
    control(kOpen);
    control(kClose);
    text(data.name);
    const OdInt16 count = constWord(0);
    if (count > 0) {
      // Rounds up to whole chunks: 254 bytes make 253 / 127 + 1 = 2 items, 300 bytes make 3. A
      // count of 0 must skip the loop, since the formula would still yield 1.
      for (int chunk = 0; chunk < (count - 1) / kChunk + 1; ++chunk) {
        odaveNextItem(m_item, 1004);
        const OdBinaryData& bytes = m_item->getBinaryChunk();
        data.bytes.append(bytes);
      }
    }
    control(kClose);
    control(kClose);
  }

  // Item 148: whether the refraction block follows.
  bool refractionPresent() { return constWord(1) != 0; }

private:
  OdResBufPtr m_item;
};

// Writing visitor for walk(). It appends each item behind m_tail and never returns the chain, so
// the caller has to keep the head. The material is held by reference and must outlive the writer.
class RecordWriter {
public:
  static constexpr bool kReading = false;

  explicit RecordWriter(OdResBuf* head, const OdAveMaterialImpl& material)
      : m_tail(head), m_material(material) {}

  void control(const OdChar* text) { append(OdResBuf::newRbFromWideChars(1002, text)); }
  void text(const OdString& value) { append(OdResBuf::newRbFromOdString(1000, value)); }
  void constText() { append(OdResBuf::newRbFromWideChars(1000, u"")); }
  void word(OdInt16 value) { append(OdResBuf::newRbInt16(1070, value)); }
  void word(OdUInt16 value) { word(static_cast<OdInt16>(value)); }
  // Returns its argument so that code shared with the reader, such as refractionPresent(), can
  // branch on the result in both directions.
  OdInt16 constWord(OdInt16 value) {
    word(value);
    return value;
  }
  void longWord(OdInt32 value) { append(OdResBuf::newRbInt32(1071, value)); }
  void real(double value) { append(OdResBuf::newRbDouble(1040, value)); }
  void constReal(double value) { real(value); }
  void opacity(double transparency) { real(invertedOpacity(transparency)); }
  void point(const double (&value)[3]) {
    append(OdResBuf::newRbPoint(1010, OdGePoint3d(value[0], value[1], value[2])));
  }
  void constPoint() { append(OdResBuf::newRbPoint(1010, OdGePoint3d())); }
  // Written even when empty, so a record made here has this item in place.
  void optionalText(const OdString& value) { text(value); }

  // Item 31 of a procedural material carries its block instead of the map.
  void map(const OdAveBitmapImpl& map, const OdAveProceduralData*, bool procedural) {
    control(kOpen);
    control(kOpen);
    if (procedural) {
      // The explicit OdInt16 is needed: a plain int literal would be ambiguous between the two
      // word() overloads.
      word(OdInt16(2));
      proceduralPart();
    } else {
      word(OdInt16(1));
      image(map);
    }
    control(kClose);
    // The empty pair stands where the reader accepts a second image.
    control(kOpen);
    control(kClose);
    control(kClose);
  }

  void image(const OdAveBitmapImpl& map) {
    control(kOpen);
    control(kOpen);
    text(map.m_fileName);
    control(kOpen);
    control(kClose);
    word(OdInt16(3));
    word(OdInt16(0));
    for (const OdChar* text : {kOpen, kClose, kClose, kOpen, kOpen})
      control(text);
    // One tiling value serves both directions and is written after the U pair and again after the
    // V pair.
    const OdInt16 tiling = map.m_tiling ? 3 : 1;
    real(map.m_scaleU);
    real(map.m_offsetU);
    word(tiling);
    control(kClose);
    control(kOpen);
    real(map.m_scaleV);
    real(map.m_offsetV);
    word(tiling);
    control(kClose);
    real(0.0);
    // Both flags set give 3, none gives 0. The word is always written, so the reader's defaults
    // apply only to records that lack it.
    word(static_cast<OdInt16>((map.m_scaleFlag ? 1 : 0) + (map.m_projectionFlag ? 2 : 0)));
    control(kClose);
    control(kClose);
  }

  void proceduralPart() {
    OdAveProceduralData data;
    m_material.writeProcedural(data);
    control(kOpen);
    text(u"NDL_MATERIAL");
    control(kOpen);
    control(kOpen);
    control(kClose);
    text(data.name);
    const OdUInt32 length = data.bytes.length();
    // Holds the total length over all chunks, not the number of chunks; the reader works out the
    // number of 1004 items from it.
    word(static_cast<OdInt16>(length));
    // 300 bytes are split into 127, 127 and 46; min() keeps the last chunk inside the data. Empty
    // data writes no chunk, matching the reader's count check.
    for (OdUInt32 start = 0; start < length; start += kChunk) {
      const OdUInt32 end = std::min<OdUInt32>(start + kChunk, length);
      OdBinaryData chunk;
      for (OdUInt32 i = start; i < end; ++i)
        chunk.append(data.bytes[i]);
      const OdResBufPtr item = OdResBuf::newRb(1004);
      item->setBinaryChunk(chunk);
      append(item);
    }
    control(kClose);
    control(kClose);
  }

  // Writes 1 and returns true, so the writer always emits the refraction block.
  bool refractionPresent() { return constWord(1) != 0; }

private:
  void append(const OdResBufPtr& item) {
    m_tail->setNext(item.get());
    m_tail = item;
  }

  OdResBufPtr m_tail;
  const OdAveMaterialImpl& m_material;
};

// Items 2 to 197. `Material` is const for the writer.
template <class Visitor, class Material, class Pair>
void walk(Visitor& v, Material& m, Pair* procedural, Pair* scratch, bool isProcedural) {
  // Emits or consumes "{ } 0.0", the same shape as an absent map followed by its blend factor.
  auto z = [&v] {
    v.control(kOpen);
    v.control(kClose);
    v.constReal(0.0);
  };
  auto zz = [&z] {
    z();
    z();
  };
  // From here the sequence of calls is the record format. Adding, dropping or swapping a call
  // shifts every later item for reader and writer alike, and existing records would no longer fit.
  v.control(kOpen);
  v.text(m.m_name);
  v.text(m.m_recordLabel);
  v.text(m.m_description);
  v.control(kOpen);
  v.control(kClose);
  // Ambient.
  v.control(kOpen);
  v.word(m.m_flags);
  v.control(kOpen);
  v.control(kOpen);
  v.point(m.m_ambientColor);
  v.control(kClose);
  v.real(m.m_ambientFactor);
  v.constText();
  v.constReal(0.0);
  zz();
  v.control(kClose);
  // Diffuse.
  v.control(kOpen);
  v.control(kOpen);
  v.point(m.m_diffuseColor);
  v.control(kClose);
  v.real(m.m_diffuseFactor);
  v.constText();
  v.constReal(0.0);
  // Only the diffuse map delivers its procedural block to the caller. The auxiliary map below gets
  // `scratch`, so a block found there is read past and discarded.
  v.map(m.m_diffuseMap, procedural, isProcedural);
  v.real(m.m_diffuseMap.m_blendFactor);
  v.map(m.m_auxiliaryMap, scratch, false);
  v.real(m.m_auxiliaryMap.m_blendFactor);
  v.control(kClose);
  // Specular.
  v.control(kOpen);
  v.control(kOpen);
  v.point(m.m_specularColor);
  v.control(kClose);
  v.real(m.m_specularFactor);
  v.constText();
  v.constReal(0.0);
  zz();
  v.control(kClose);
  // Opacity.
  v.control(kOpen);
  v.word(m.m_recordWordA);
  v.control(kOpen);
  v.constWord(1);
  v.control(kOpen);
  v.opacity(m.m_transparency);
  v.constReal(1.0);
  v.constText();
  v.constReal(0.0);
  v.map(m.m_opacityMap, static_cast<Pair*>(nullptr), false);
  v.real(m.m_opacityMap.m_blendFactor);
  z();
  v.control(kClose);
  v.control(kClose);
  // auto& is essential: the reader fills the fields through it, while for the writer it binds to
  // const values.
  for (auto& value : m.m_recordRealsA)
    v.real(value);
  v.control(kClose);
  // Empty group.
  v.control(kOpen);
  v.constReal(0.0);
  v.constReal(0.0);
  v.constText();
  v.constReal(0.0);
  zz();
  v.control(kClose);
  // Roughness.
  v.control(kOpen);
  v.real(m.m_roughness);
  v.constReal(1.0);
  v.constText();
  v.constReal(0.0);
  zz();
  v.control(kClose);
  // Bump.
  v.control(kOpen);
  v.constWord(0);
  // The blend factor comes before the map here and in the specular map group, but after it for the
  // diffuse, auxiliary and opacity maps.
  v.real(m.m_bumpMap.m_blendFactor);
  v.map(m.m_bumpMap, static_cast<Pair*>(nullptr), false);
  v.constReal(0.0);
  z();
  v.control(kClose);
  // Empty colour group.
  v.control(kOpen);
  v.constReal(0.0);
  v.control(kOpen);
  v.control(kOpen);
  v.constPoint();
  v.control(kClose);
  v.constReal(0.0);
  v.constText();
  v.constReal(0.0);
  zz();
  v.control(kClose);
  v.control(kClose);
  // Specular map.
  v.control(kOpen);
  v.control(kOpen);
  v.constWord(0);
  v.control(kOpen);
  v.constReal(0.0);
  v.constReal(0.0);
  v.constText();
  v.constReal(0.0);
  zz();
  v.control(kClose);
  v.control(kClose);
  v.real(m.m_specularMap.m_blendFactor);
  v.map(m.m_specularMap, static_cast<Pair*>(nullptr), false);
  v.constPoint();
  v.constPoint();
  v.constPoint();
  v.word(m.m_recordWordC);
  v.control(kClose);
  // Refraction.
  v.control(kOpen);
  v.control(kOpen);
  v.constReal(0.0);
  v.constReal(0.0);
  v.control(kOpen);
  // The reader decides by the word in the record. If that is 0, the block is not expected and
  // m_refractionIndex keeps its earlier value.
  if (v.refractionPresent()) {
    v.control(kOpen);
    v.real(m.m_refractionIndex);
    v.constReal(0.0);
    v.constText();
    v.constReal(0.0);
    zz();
    v.control(kClose);
  }
  v.control(kClose);
  v.control(kClose);
  v.constWord(0);
  v.constReal(0.0);
  for (const OdChar* text : {kOpen, kClose, kClose, kOpen, kClose, kClose})
    v.control(text);
  // Tail.
  v.control(kOpen);
  v.longWord(m.m_recordLong);
  v.constWord(0);
  v.constWord(0);
  v.control(kOpen);
  v.word(m.m_recordWordB);
  v.constWord(0);
  v.constWord(0);
  v.constReal(0.0);
  v.control(kClose);
  v.constWord(0);
  v.constWord(0);
  v.control(kOpen);
  v.control(kClose);
  v.control(kClose);
  v.control(kOpen);
  for (auto& value : m.m_recordRealsB)
    v.real(value);
  v.control(kClose);
  v.optionalText(m.m_newMaterialHandle);
  v.control(kClose);
}

} // namespace

OdResBufPtr odaveMaterialRecord(const OdAveMaterial& material) {
  const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AVE_MATERIAL");
  RecordWriter writer(head.get(), material.impl());
  // The procedural pointers are null because the writer fetches that data from the material
  // itself. A type other than kStandard replaces the diffuse image with the procedural block.
  walk(writer, material.impl(), static_cast<const OdAveProceduralData*>(nullptr),
       static_cast<const OdAveProceduralData*>(nullptr),
       material.type() != OdAveMaterial::kStandard);
  return head;
}

void odaveReadMaterialRecord(const OdResBuf* record, OdAveMaterialImpl& material,
                             OdAveProceduralData& procedural) {
  RecordReader reader(record);
  OdAveProceduralData scratch;
  try {
    // The last argument has no effect on the reader, which takes the kind of map from the record.
    walk(reader, material, &procedural, &scratch, false);
  } catch (const OdError& error) {
    // A malformed record is not an error for the caller: fields read up to that point stay set and
    // the rest keep their former values. Other errors are passed on.
    if (error.code() != eInvalidResBuf)
      throw;
  }
}
