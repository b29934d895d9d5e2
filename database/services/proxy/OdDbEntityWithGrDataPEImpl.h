#pragma once
// Playback of stored proxy graphics: GrDataDrawer reads the records of an entity's graphics
// stream (an 8-byte header, then records of {size, kind, fields}) and hands traits and geometry
// to a world draw. OdDbEntityWithGrDataPEImpl is the protocol extension attached to the classes
// that draw themselves from such graphics; PROXYSHOW decides between the graphics (1), a box
// with the class name (2) and nothing (0), except for explode, proxy-graphics and extents
// regenerations, which always play.

#include "database/entities/base/OdDbEntityWithGrDataPE.h"
#include "runtime/OdTypes.h"

#include <vector>

class OdDbDatabase;
class OdDbStub;
class OdGiWorldDraw;
class OdGeMatrix3d;
class OdGePoint3d;
class OdGeVector3d;
class OdString;

class GrDataDrawer {
public:
  // The bytes are only read; values are copied into aligned temporaries before use.
  GrDataDrawer(const OdUInt8* bytes, OdUInt64 count, OdDbDatabase* database);

  // Plays every record; true in every case. A record that fails or leaves bytes unread is
  // skipped to its end; one whose fields run past its end ends the playback. Transforms and clip
  // boundaries the playback pushed and did not pop are popped at its end, the last first.
  bool draw(OdGiWorldDraw* worldDraw);
  // Whether the last playback met a faulty record.
  bool faulty() const { return m_faulty; }

private:
  void playRecord(OdGiWorldDraw* worldDraw, OdInt32 kind);
  // The bytes of the current record not yet read.
  OdUInt64 left() const { return m_recordEnd > m_pos ? m_recordEnd - m_pos : 0; }
  // OdError 46 when fewer than `count` bytes remain in the recording; eInvalidInput when they
  // would run past the current record.
  void need(OdUInt64 count) const;
  OdInt32 readInt();
  OdUInt16 readUInt16();
  double readDouble();
  OdGePoint3d readPoint();
  OdGeVector3d readVector();
  OdGeMatrix3d readMatrix();
  OdUInt64 readHandle();
  void skip(OdUInt64 count);
  // A count of items of `itemSize` bytes each that must fit in what the record has left.
  OdInt32 readCount(OdUInt64 itemSize);
  OdString readNarrowString();
  OdString readWideString();

  OdDbDatabase* database() const;
  // The record at a position of the layer or linetype table; null outside it. The table is
  // opened for each call: arrays of indexes use recordsAt.
  OdDbStub* layerAt(OdInt32 index) const;
  OdDbStub* linetypeAt(OdInt32 index) const;
  // The records at the positions, each null outside the table, which is opened once.
  std::vector<OdDbStub*> recordsAt(const std::vector<OdUInt16>& indexes, bool layers) const;
  // Pops the last push of the kind (transform or clip boundary) when the playback made one.
  void popOwn(OdGiWorldDraw* worldDraw, bool transform);

  void playMeshOrShell(OdGiWorldDraw* worldDraw, bool mesh);
  void playText(OdGiWorldDraw* worldDraw, OdInt32 kind);

  const OdUInt8* m_bytes;
  OdUInt64 m_count;
  OdUInt64 m_pos = 0;
  OdUInt64 m_recordEnd = 0;
  OdDbDatabase* m_pDatabase;
  OdDbDatabase* m_pContextDatabase = nullptr;
  // The playback's own pushes, oldest first: true for a model transform, false for a clip.
  std::vector<bool> m_pushes;
  bool m_faulty = false;
};

class OdDbEntityWithGrDataPEImpl : public OdDbEntityWithGrDataPE {
public:
  // PROXYSHOW 0 nothing, 2 the box with the class name, 1 the stored graphics; regenerations
  // for explode, proxy graphics and extents always play. OdError_NotThatKindOfClass when the
  // context's database is no drawing database.
  bool draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const override;
};

// Attaches (or detaches) the extension to the proxy entity and subdivision mesh classes; done by
// the database module.
void oddbAttachProxyGraphicsPlayer();
void oddbDetachProxyGraphicsPlayer();
