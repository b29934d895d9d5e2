#pragma once
// The body of the readers' fuzz entry: the bytes are read as a drawing from a memory stream,
// then every id of the database is opened. OdError ends it quietly; anything else escapes.

#include <cstddef>
#include <cstdint>

class OdAuditInfo;
class OdDbHostAppServices;

// Returns 0 when the bytes read as a drawing, 1 when an OdError ended the read. The engine and
// the file-reader module must be running.
int oddbFuzzReadDrawing(OdDbHostAppServices* host, const std::uint8_t* data, std::size_t size);
// The same in recover mode, the findings going to the audit information (a default one when
// null).
int oddbFuzzRecoverDrawing(OdDbHostAppServices* host, const std::uint8_t* data, std::size_t size,
                           OdAuditInfo* auditInfo = nullptr);
