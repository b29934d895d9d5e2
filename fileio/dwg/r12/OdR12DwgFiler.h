#pragma once
// OdR12DwgFiler: the flat filer of R12 files. It knows the loader or writer it serves, whose
// database and file version it answers and with which it records references; its counted texts
// are in the drawing code page of that database, both ways (the system code page, id 45, only
// without a database).

#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/text/OdAnsiString.h"

class OdDbObject;

class OdDbDatabase;

class OdR12DwgFiler : public OdFlatFiler {
public:
  using OdFlatFiler::addReference;
  using OdRxObject::addReference;

  static OdSmartPtr<OdR12DwgFiler> createObject();

  // Binds the filer to a stream and to the loader or writer: OdError 5 when either is null.
  void attach(OdStreamBuf* stream, OdDbFilerController* controller);

  OdDbFilerController* controller() const override;
  OdDbDatabase* database() const override;
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;
  // A signed 16-bit byte count (negative: OdError 83) and that many bytes, tagged with the drawing
  // code page of the controller's database.
  OdString readString() override;
  // The text in the drawing code page as a 16-bit byte count and the bytes (OdError 5 beyond
  // 32767 bytes).
  void writeString(const OdString& value) override;

  // The code page of the controller's database; 45 without one.
  int codePage() const;
  // The object whose fields the filer writes: a text of it that holds a NUL ends there (a reader
  // ends it there), and the save's report names the object.
  void setSubject(const OdDbObject* object) { m_pSubject = object; }

protected:
  OdR12DwgFiler() = default;

private:
  OdDbFilerController* m_pController = nullptr;
  const OdDbObject* m_pSubject = nullptr;
};
using OdR12DwgFilerPtr = OdSmartPtr<OdR12DwgFiler>;

// The code page an R12 file's narrow texts are in: the database's DWGCODEPAGE, 45 (the system's)
// without a database.
int oddwgR12CodePage(const OdDbDatabase* database);
// The text converted to the code page (characters it lacks become escapes), never through a
// narrow form the string may have cached for another code page.
OdAnsiString oddwgR12NarrowText(const OdString& text, int codePage);
// The length of the longest start of the narrow text that fits `width` bytes without splitting a
// character: a lead byte of the code page stays with its trail byte, and a \U+XXXX or \M+NXXXX
// escape stays whole.
int oddwgR12WholeCharacters(const char* text, int length, int width, int codePage);
