#pragma once
// OdDbDxfWriter: the controller of a DXF save. It writes one database through its DXF filer
// (text or binary) section by section: HEADER, CLASSES (from release 17), TABLES, BLOCKS,
// ENTITIES, OBJECTS (from 19, breadth first from the named-objects dictionary), THUMBNAILIMAGE
// (from 23) and ACDSDATA (from 31, when the drawing has solid-model data), then EOF. The objects
// write their own records; the writer frames the sections and writes the class, thumbnail and
// data-storage entries. The event reactors hear the start and then the end or the abort.

#include "database/core/values/OdDbFilerController.h"
#include "runtime/containers/OdArray.h"

class OdDbDxfFiler;
class OdDbObjectId;
class OdRxClass;

class OdDbDxfWriter : public OdDbFilerController {
  OD_RX_DECLARE_CLASS(OdDbDxfWriter);

public:
  // A writer without a filer; the save dispatch creates it by name.
  static OdRxObjectPtr pseudoConstructor();

  OdDbDxfWriter();
  ~OdDbDxfWriter() override;

  // The filer everything is written through; the writer becomes its controller.
  void setFiler(OdDbDxfFiler* filer);
  OdDbDxfFiler* filer() const { return m_pFiler.get(); }
  // Makes the filer of the form: the text filer with the precision, or the binary filer by its
  // class name (OdError 254 while it is not registered), which takes no precision.
  void setDxfFormat(bool binary, int precision) override;

  // Writes the whole file; without a filer a text filer of 16 decimal places is made. Failures
  // are OdError exceptions after the reactors heard of the abort; the stream keeps what was
  // written.
  void writeDatabase(OdDbDatabase* database) override;

  // Ownership references the filer writes (codes 350 to 369) that name an object queue it for
  // OBJECTS, once per reference; other references change nothing.
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;
  const OdArray<OdDbObjectId>& ownershipIds() const { return m_ownershipIds; }

  // The sections (each framed by "SECTION", its name and "ENDSEC").
  void writeHeaderSection();
  void writeClassesSection();
  void writeClassEntry(OdRxClass* descriptor);
  void writeTablesSection();
  void writeBlocksSection();
  void writeEntitiesSection();
  void writeObjectsSection();
  void writeThumbnailSection();
  void writeAcDsDataSection();

private:
  void beginSection(const OdChar* name);
  void endSection();
  // The entities of a block record, in the block's order.
  void writeBlockEntities(const OdDbObjectId& blockId);
  // Whether BLOCKS holds the block record (releases up to 13 leave the layout blocks out).
  bool writesBlock(const OdDbObjectId& recordId) const;
  // The begin and end objects of the blocks BLOCKS holds, made now where a block lacks them: the
  // handles they take lie below the handle seed the header gives.
  void makeBlockBrackets();

  OdSmartPtr<OdDbDxfFiler> m_pFiler;
  OdArray<OdDbObjectId> m_ownershipIds;
};
using OdDbDxfWriterPtr = OdSmartPtr<OdDbDxfWriter>;
