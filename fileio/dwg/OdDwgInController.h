#pragma once
// OdDwgInController: the reading branch of the DWG controllers for files of release R13 and
// later: the preview-image reader, the section buffer, the modular-number readers and the map
// from DWG object type numbers to classes.

#include "database/core/values/OdBinaryData.h"
#include "fileio/dwg/OdDwgFileController.h"
#include "runtime/text/OdString.h"

#include <map>
#include <set>

class OdDbObject;
class OdDwgFileSplitStream;
struct OdDwgClassEntry;
class OdRxClass;

class OdDwgInController : public OdDwgFileController {
  OD_RX_DECLARE_CLASS(OdDwgInController);

public:
  // Reads the preview address at file offset 13, then readPreviewImage.
  void loadPreviewImage(OdDbPreviewData* preview) override;
  // Reads the preview block at the remembered address into the four arrays. A damaged block
  // leaves all four empty and is not reported.
  void readPreviewImage(OdDbPreviewData* preview) override;

  // The end of a load: restores go on at once again, and each proxy queued while loading is
  // restored to its class (when it still is a proxy).
  void restoreQueuedProxies();
  // Files up to 2000 chain the entities of each block record: at the end of a complete load each
  // chain becomes the record's list before anything walks it. In recover mode a link to an
  // object that is no entity ends the walk, which the audit of the chain and of the list report;
  // in a plain read it is damage of the entity that holds the link, and a block begin of another
  // class damage of the record: OdError 169 naming them.
  void resolveEntityChains();

  // The class of a DWG object type number: 1..82 the built-in classes, 83 the colour class in
  // files of release 25 maintenance 0, 498/499 the proxies, 500 on the database's class list.
  // Type 0: OdError 5; anything else without a class: OdError 169.
  OdRxClass* classForType(OdUInt32 type) const;
  // The class the database's class list holds at type - 500 (OdError 169 beyond it, and for a
  // number that a rebuilt class list left without a class).
  OdRxClass* customClass(OdUInt32 type) const;
  // Adds a class record of the classes section to the database's class list under its number (a
  // negative number: at the end): the registered class of its name (after loading the module its
  // application names, silently), else the class record itself, whose objects then load as
  // proxies.
  void addClassRecord(OdInt32 number, const OdString& appName, const OdString& className,
                      const OdString& dxfName, OdUInt16 proxyFlags, bool wasProxy, bool isEntity,
                      OdInt32 classVersion = 0, OdInt32 maintenance = 0);
  // The data of an object record after its handle: extended data, stored graphics of entities,
  // then the object's own fields.
  OdResult readObjectData(OdDwgFileSplitStream* objectStream, OdDbObject* object);
  // Makes the entries the database's class list, in place of what it held: each under its number,
  // the numbers between them left without a class (their records are damaged) until the load's
  // end drops the copies standing for them.
  void useClassList(const std::map<OdUInt32, OdDwgClassEntry>& entries);
  // Whether objects of the type may be read by a loading thread (custom flag 0x80).
  bool isThreadLoadable(OdUInt32 type) const;
  // The after-load conversion of an object just read (still open as read), for loads and
  // recovery alike; the conversion may hand the id to a replacement, which `object` then holds.
  void convertAfterRead(OdSmartPtr<OdDbObject>& object);

  // An unsigned modular number read from the stream: 7 bits a byte, lowest first; an 11th byte
  // is OdError 169. Returns the bytes read.
  OdUInt32 readModularChar(OdUInt64& result);
  // A signed modular number: the last byte gives 6 bits and the sign (0x40); a 7th byte is
  // OdError 169. Returns the bytes read.
  OdUInt32 readSignedModularChar(OdInt32& result);
  // Reads `size` bytes of the stream into the section buffer; OdError 5 for a negative size or
  // one beyond the end of the stream.
  void readSectionBytes(OdInt64 size);
  OdBinaryData& sectionBuffer() { return m_sectionBuffer; }

  OdInt32 imageAddress() const { return m_imageAddress; }
  void setImageAddress(OdInt32 address) { m_imageAddress = address; }

  // The arrow-block names of an R14 or earlier header (DIMBLK, DIMBLK1, DIMBLK2).
  OdString* arrowBlockNames() { return m_arrowNames; }
  // Sets DIMBLK, DIMBLK1 and DIMBLK2 to the arrowhead blocks of the names read, for each name
  // that is not empty and not ".".
  void resolveArrowBlockNames(OdDbDatabase* database);

protected:
  // The type numbers a rebuilt class list holds no class for: the list fills them with copies of
  // its first class, which their records must not be read as. Set before objects are read.
  std::set<OdUInt32> m_typesWithoutClass;
  // The class list was rebuilt: the end of the load drops the copies that fill its numbers.
  bool m_classesRebuilt = false;
  OdInt32 m_imageAddress = 0;
  OdBinaryData m_sectionBuffer;
  OdString m_arrowNames[3];
};
using OdDwgInControllerPtr = OdSmartPtr<OdDwgInController>;

// Reads a raw handle: a count byte, a code byte (returned through `code`) and count bytes of the
// handle, most significant first; a count above 8 is OdError 169.
void oddbReadRawHandle(OdStreamBuf* stream, OdUInt8& code, OdUInt64& handle);
