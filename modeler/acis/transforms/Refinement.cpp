/*
 * Reads and writes mesh settings in two layouts chosen by the stream's version. Below 107 the
 * values follow each other in a fixed order; from 107 each value comes after a keyword, and
 * readKeywords sorts them into the fields. The record's type name changes at the same version, so
 * name and layout must switch together.
 */
#include "modeler/acis/transforms/Refinement.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kKeywordVersion = 107;
constexpr int kMinKeywordLength = 3;
constexpr int kGridArLength = 5;

// Changes only the ASCII capitals, independent of the locale.
char lowerLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Refinement::Refinement(File* file) : ENTITY(file) {}

bool Refinement::recordEndHint() const {
  return true;
}

OdAnsiString Refinement::typeName(OdInt32 version) const {
  return joinTypeName(version >= kKeywordVersion ? "eye_refinement" : "refinement",
                      ENTITY::typeName(version));
}

void Refinement::read(AUXStreamIn& in) {
  ENTITY::read(in);
  if (in.version() >= kKeywordVersion) {
    readKeywords(in);
    return;
  }
  in.readLong(oldLongs[0]);
  in.readLong(oldLongs[1]);
  in.readDouble(flatness);
  in.readDouble(dsil);
  in.readDouble(stol);
  in.readDouble(ntol);
  in.readDouble(pixarea);
  in.readDouble(oldDouble);
  in.readLong(oldLong);
}

void Refinement::readKeywords(AUXStreamIn& in) {
  // Keywords may come in any order. A field whose keyword is absent keeps its value, and a
  // repeated keyword overwrites the earlier one.
  for (;;) {
    OdAnsiString keyword;
    in.readString(keyword);
    // The minimum of 3 also guarantees that text[1] and text[2] below exist.
    if (keyword.length() < kMinKeywordLength)
      throw ABException(ABException::kMalformedData);
    const char* text = keyword.chars();
    const char second = lowerLetter(text[1]);
    switch (lowerLetter(text[0])) {
    case 'a':
      in.readLong(adj);
      break;
    case 'c':
      in.readLong(extraLongs[second == 'a' ? 0 : 1]);
      break;
    case 'd':
      in.readDouble(dsil);
      break;
    // Any keyword starting with "e" ends the list, so a new field cannot use that letter.
    case 'e':
      return;
    case 'f':
      in.readDouble(flatness);
      break;
    case 'g':
      // The length is tested first: "gridar" has 6 characters and is read as a double. "grid "
      // with its trailing space has 5, so it falls through to the third letter, where "i" gives
      // grid and the "a" of "grad" gives grad.
      if (keyword.length() > kGridArLength)
        in.readDouble(gridar);
      else if (lowerLetter(text[2]) == 'a')
        in.readLong(grad);
      else
        in.readLong(grid);
      break;
    case 'h':
      in.readDouble(hmax);
      break;
    case 'm':
      in.readLong(mgrid);
      break;
    case 'n':
      in.readDouble(ntol);
      break;
    case 'p':
      // The second letter decides the value's type as well as the field: "postcheck" takes a long,
      // "pixarea" a double.
      if (second == 'o')
        in.readLong(postcheck);
      else
        in.readDouble(pixarea);
      break;
    case 's':
      if (second == 'u')
        in.readLong(surf);
      else
        in.readDouble(stol);
      break;
    case 't':
      in.readLong(tri);
      break;
    case 'u':
      in.readLong(ugrid);
      break;
    case 'v':
      in.readLong(vgrid);
      break;
    default:
      throw ABException(ABException::kMalformedData);
    }
  }
}

void Refinement::write(AUXStreamOut& out) {
  ENTITY::write(out);
  if (out.version() < kKeywordVersion) {
    out.writeLong(oldLongs[0]);
    out.writeLong(oldLongs[1]);
    out.writeDouble(flatness);
    out.writeDouble(dsil);
    out.writeDouble(stol);
    out.writeDouble(ntol);
    out.writeDouble(pixarea);
    out.writeDouble(oldDouble);
    out.writeLong(oldLong);
    return;
  }
  const auto writeLong = [&out](const char* keyword, OdInt32 value) {
    out.writeString(keyword);
    out.writeLong(value);
  };
  const auto writeDouble = [&out](const char* keyword, double value) {
    out.writeString(keyword);
    out.writeDouble(value);
  };
  // Each keyword must lead readKeywords back to the same field and the same value type, so check
  // its letter tests before renaming or adding one.
  writeLong("grid ", grid);
  writeLong("tri", tri);
  writeLong("surf", surf);
  writeLong("adj", adj);
  writeLong("grad", grad);
  writeLong("postcheck", postcheck);
  writeDouble("stol", stol);
  writeDouble("ntol", ntol);
  writeDouble("dsil", dsil);
  writeDouble("flatness", flatness);
  writeDouble("pixarea", pixarea);
  writeDouble("hmax", hmax);
  writeDouble("gridar", gridar);
  writeLong("mgrid", mgrid);
  writeLong("ugrid", ugrid);
  writeLong("vgrid", vgrid);
  // The reader loops until it meets this word, so it must follow the last field.
  out.writeString("end_fields");
}

} // namespace ACIS
