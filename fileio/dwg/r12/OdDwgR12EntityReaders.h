#pragma once
// The readers of R12 entity records and of the R12 table records, which the DWG module installs
// in the R12 loader's reader table at its start and takes out at its stop.

#include "fileio/dwg/r12/OdDwgR12FileLoader.h"

// The reader of an entity kind (1 to 24; null for kinds that make no entity: 5, 6, 10, 18).
OdDwgR12EntityReader oddwgR12KindReader(OdInt32 kind);
// The reader of a table's own record fields (1 to 10).
OdDwgR12RecordReader oddwgR12TableRecordReader(OdInt32 table);

void oddwgInstallR12EntityReaders();
void oddwgRemoveR12EntityReaders();
void oddwgInstallR12RecordReaders();
void oddwgRemoveR12RecordReaders();
