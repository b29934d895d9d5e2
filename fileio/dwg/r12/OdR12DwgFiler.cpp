/*
 * Reads and writes the counted texts of R12 files and answers for the loader or writer the filer
 * is attached to. Once attached, the filer takes database, version and code page from that
 * controller. A text being written is cut at its first NUL, converted to the drawing's code page,
 * measured and then stored behind its 16-bit length. The free functions for conversion and for
 * cutting at whole characters are shared with the extended-data iterator.
 */
#include "fileio/dwg/r12/OdR12DwgFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>

OdSmartPtr<OdR12DwgFiler> OdR12DwgFiler::createObject() {
  return OdRxObjectImpl<OdR12DwgFiler>::createObject();
}

// Both pointers are checked before either is stored, so a refused call leaves an earlier binding
// in place. The controller is not owned and must outlive its use here.
void OdR12DwgFiler::attach(OdStreamBuf* stream, OdDbFilerController* controller) {
  if (!stream || !controller)
    throw OdError(eInvalidInput);
  setStream(stream);
  m_pController = controller;
}

// Before attach the base's controller answers, and database and dwgVersion follow it because they
// go through this method.
OdDbFilerController* OdR12DwgFiler::controller() const {
  if (!m_pController)
    return OdFlatFiler::controller();
  return m_pController;
}

OdDbDatabase* OdR12DwgFiler::database() const {
  return controller()->database();
}

OdDb::DwgVersion OdR12DwgFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  return controller()->dwgVersion(maintReleaseVer);
}

// Asks the attached controller directly, without the fallback that controller() has.
int OdR12DwgFiler::codePage() const {
  return oddwgR12CodePage(m_pController ? m_pController->database() : nullptr);
}

OdString OdR12DwgFiler::readString() {
  OdDbDatabase* db = m_pController ? m_pController->database() : nullptr;
  return readCountedText(db ? int(db->getDWGCODEPAGE()) : int(CP_UNDEFINED));
}

void OdR12DwgFiler::writeString(const OdString& value) {
  const OdChar* units = value.wideChars();
  const OdChar* end = units + value.length();
  const OdChar* zero = std::find(units, end, OdChar(0));
  // The text "AB", NUL, "CD" is noted against the subject and written as "AB". The shortened text
  // holds no NUL, so the call nests once at most.
  if (zero != end) {
    oddbNoteCutAtNul(m_pSubject);
    writeString(OdString(units, int(zero - units)));
    return;
  }
  const OdAnsiString narrow = oddwgR12NarrowText(value, codePage());
  // The length is taken after conversion, since double-byte characters and escapes make it larger
  // than the number of wide characters. The limit is checked before the first byte goes out, so a
  // refused text leaves no partial field.
  const int length = narrow.length();
  if (length > 0x7FFF)
    throw OdError(eInvalidInput);
  writeInt16(static_cast<OdInt16>(length));
  if (length > 0)
    writeBytes(narrow.chars(), OdUInt32(length));
}

int oddwgR12CodePage(const OdDbDatabase* database) {
  return database ? int(database->getDWGCODEPAGE()) : int(CP_CNT);
}

OdAnsiString oddwgR12NarrowText(const OdString& text, int codePage) {
  if (text.isEmpty())
    return OdAnsiString();
  OdAnsiCharArray narrow;
  odrxWideToNarrow(OdCodePageIndex(codePage), text.wideChars(), text.length(), narrow);
  // The array ends in its terminator.
  const int length = narrow.isEmpty() ? 0 : int(narrow.length()) - 1;
  return OdAnsiString(narrow.asArrayPtr(), length, OdCodePageIndex(codePage));
}

namespace {

// The length of an escape at `text` (\U+XXXX 7 bytes, \M+NXXXX 8 bytes), 0 for none.
int escapeLength(const char* text, int left) {
  // The prefix and the bytes left decide; the digits themselves are not checked. An escape cut
  // short by the end of the text counts as single characters.
  if (left >= 7 && text[0] == '\\' && (text[1] == 'U' || text[1] == 'u') && text[2] == '+')
    return 7;
  if (left >= 8 && text[0] == '\\' && (text[1] == 'M' || text[1] == 'm') && text[2] == '+')
    return 8;
  return 0;
}

} // namespace

// With a width of 8, "AB\U+00E9C" is 10 bytes long. A and B bring the position to 2, the escape
// would end at 9, and so the result is 2.
int oddwgR12WholeCharacters(const char* text, int length, int width, int codePage) {
  if (length <= width)
    return length;
  const bool doubleByte = odrxIsDoubleByteCodePage(OdCodePageIndex(codePage));
  int position = 0;
  while (position < length) {
    int size = escapeLength(text + position, length - position);
    if (size == 0) {
      // A lead byte with nothing after it counts as one byte, which keeps the position within the
      // text.
      size = doubleByte && position + 1 < length &&
                     odrxIsLeadByte(static_cast<OdUInt8>(text[position]), OdCodePageIndex(codePage))
                 ? 2
                 : 1;
    }
    if (position + size > width)
      break;
    position += size;
  }
  return position;
}
