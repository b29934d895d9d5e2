#pragma once
// The phases of cloning object sets that other code calls on its own: the pre-mapping of a
// database's standard objects onto another's, the owner and translation phase, and the transfer
// of a block's draw order to the copies of its entities (OdDbDatabaseClone.cpp).

class OdDbIdMapping;
class OdDbObjectId;

// Maps the source database's tables, standard records and root dictionaries onto the
// destination's {isCloned false, isOwnerXlated true}; nothing when both databases are one, there
// is no destination, or the mapping holds the source database's own id as cloned. With context 11
// the paper-space block is not mapped.
void oddbMapDatabaseRoots(OdDbIdMapping& idMapping);
// Gives every copy that is not owner-translated its owner (the copy's owner when it belongs to
// the destination, else the counterpart of its owner; orphans are discarded), merges the scales
// that come into the destination's scale list, translates every copy's ids, then discards the
// copies superseded by existing records and the orphans. Broadcasts nothing and neither starts
// nor ends a transaction. OdError 187 when a new owner lies outside the destination.
void oddbTranslateClones(OdDbIdMapping& idMapping);
// Gives the copies of the source block's entities, in the destination block, the relative order
// the source block's draw-order table gives their sources; nothing when the source block has no
// table or its order equals its storage order.
void oddbTransferDrawOrder(OdDbIdMapping& idMapping, const OdDbObjectId& sourceBlockId,
                           const OdDbObjectId& destinationBlockId);
