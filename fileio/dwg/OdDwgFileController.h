#pragma once
// OdDwgFileController: the common base of the DWG loaders and writers. It adds to the filer
// controller the section table of the file (OdDwgFileSectionsInfo) and the length-prefixed texts
// that file headers keep directly on the controller's byte stream.

#include "database/core/values/OdDbFilerController.h"

class OdString;

// The sections of an R13-R15 file as the section locators of its header give them: the address
// and size of each record number, zero until a loader or writer fills them.
struct OdDwgFileSectionsInfo {
  // Section-locator record numbers.
  enum SectionNumber {
    kHeaderVars = 0,
    kClasses = 1,
    kObjectMap = 2,
    kObjFreeSpace = 3,
    kTemplate = 4,
    kAuxHeader = 5,
    kSectionCount = 6
  };
  struct Locator {
    OdUInt32 address = 0;
    OdUInt32 size = 0;
  };

  Locator m_sections[kSectionCount];
};

class OdDwgFileController : public OdDbFilerController, public OdDwgFileSectionsInfo {
  OD_RX_DECLARE_CLASS(OdDwgFileController);

public:
  // A 16-bit signed byte count n, low byte first, then n bytes of narrow text ending in a
  // terminator: the text is n - 1 bytes (empty for n = 0), tagged with the drawing code page of
  // the controller's database. A negative n or one beyond the bytes left: OdError 83, with
  // nothing consumed after the count.
  virtual void readString16(OdString& result);
  // A 32-bit signed byte count n, then n bytes of narrow text without terminator and without code
  // page. The same checks.
  virtual void readString32(OdString& result);
  // The narrow byte length + 1 as 16 bits, the bytes and a terminating zero; the text in the
  // drawing code page of the controller's database (the system code page without one).
  virtual void writeString16(const OdString& value);
  // The narrow byte length as 32 bits and the bytes, without terminator; the same code page.
  virtual void writeString32(const OdString& value);

private:
  void readNarrowText(OdString& result, OdInt64 count, bool terminated, bool withCodePage);
};
using OdDwgFileControllerPtr = OdSmartPtr<OdDwgFileController>;

// `count` zero bytes onto the stream: room a writer fills in later.
void oddwgPutZeros(OdStreamBuf* stream, OdUInt64 count);
