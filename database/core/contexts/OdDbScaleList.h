#pragma once
// The database's scale list "ACAD_SCALELIST" and its two annotation-scale collections: the 33
// default scales a new or empty list receives, and the filling of the collections from a list
// read from a file.

class OdDbDatabase;
class OdDbObjectId;

// Gets the scale list (made and stored in the named-objects dictionary when its entry holds no
// object) and, when it has no entries, fills it with the default scales "1:1" to "100:1" and the
// imperial scales under the keys "A0" to "D2", puts a context for each into both collections,
// and makes "1:1" the current annotation scale. OdError_NotThatKindOfClass for an entry that is
// no dictionary; OdError 254 while "AcDbScale" is not registered.
void odDbCreateDefaultScaleList(OdDbDatabase* database);
// Fills both collections of the list's database from its scale objects while the annotation-scale
// collection holds no context; nothing for an id without an object. Entries that are no scales
// are skipped.
void odDbSyncScaleCollections(const OdDbObjectId& scaleListId);

class OdDbAnnotationScaleCollection;

// Puts a context made from the scale into the collection. OdError_NotThatKindOfClass when the id
// does not open as a scale.
void odDbAddScaleById(OdDbAnnotationScaleCollection* collection, const OdDbObjectId& scaleId);
