#pragma once
// The database's scale list "ACAD_SCALELIST" and its two annotation-scale collections: the 33
// default scales a new or empty list receives, and the filling of the collections from a list
// read from a file.

class OdDbAnnotationScaleCollection;
class OdDbDatabase;
class OdDbObjectId;

// Gets the scale list (made and stored in the named-objects dictionary when its entry holds no
// object) and, when it has no entries, fills it with the default scales "1:1" to "100:1" and the
// imperial scales under the keys "A0" to "D2", puts a context for each into both collections,
// and makes "1:1" the current annotation scale. OdError_NotThatKindOfClass for an entry that is
// no dictionary; OdError 254 while "AcDbScale" is not registered.
void odDbCreateDefaultScaleList(OdDbDatabase* database);
// Fills both collections of the list's database from its scale objects while the annotation-scale
// collection holds no context; nothing for an id without an object. A proxy entry is converted
// after load and counts when it becomes a scale; other entries that are no scales are skipped and
// stay. OdError_NotThatKindOfClass for a list that is no dictionary.
void odDbSyncScaleCollections(const OdDbObjectId& scaleListId);
// Puts a context made from the scale object into the collection (replacing one of its name).
// OdError_NotThatKindOfClass when the id opens no scale.
void odDbAddScaleById(OdDbAnnotationScaleCollection* collection, const OdDbObjectId& scaleId);
