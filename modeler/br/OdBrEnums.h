#pragma once
// Status codes of the brep handles and traversers beyond the engine's own result codes.

#include "runtime/objects/OdResult.h"

// A traversal found no start, or its start was refused.
inline constexpr OdResult brErrNothingToTraverse = static_cast<OdResult>(3013);
// A loop or edge whose coedges do not allow the traversal.
inline constexpr OdResult brErrTopologyUnsuited = static_cast<OdResult>(3020);
// The handle or traverser has no implementation.
inline constexpr OdResult brErrNotInitialised = static_cast<OdResult>(3021);
// Unrecoverable: no implementation, no path, a failed query or an entity of the wrong kind.
inline constexpr OdResult brErrUnrecoverable = eUnrecoverableErrors;
