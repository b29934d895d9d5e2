#pragma once
// The drawing's standard styles by name, as the DXF readers and the database ask for them.

class OdDbDatabase;
class OdDbObjectId;

// The text style "Standard"; cached in the database while found (a null answer is looked up
// again). The null id when the table has no such record.
OdDbObjectId oddbStandardTextStyleId(OdDbDatabase* database);
// The dimension style "ISO-25" of a metric drawing (MEASUREMENT not 0), else "Standard"; cached
// as above.
OdDbObjectId oddbStandardDimStyleId(OdDbDatabase* database);
// The multiline style "Standard" of the style dictionary, made with the dictionary when that is
// missing; not cached. OdError 2 for an empty dictionary, OdError_NotThatKindOfClass for a
// table or dictionary of another class.
OdDbObjectId oddbStandardMLineStyleId(OdDbDatabase* database);
