#pragma once
// The TrueType file of a face, found through the system's font registry keys.

class OdString;
class OdTtfFaceDescriptor;

// Looks the descriptor's typeface up, first through the "FontSubstitutes" key (value
// "<typeface>,<character set>"; its data up to a comma is the face to look for), then among the
// "Fonts" values "<Face> [Bold] [Italic] (TrueType)", matching the face without spaces and the
// descriptor's bold and italic flags. A value whose face matches in another style is the answer
// when no exact style exists; a font collection "A & B (TrueType)" answers for each of its faces.
// Faces with " BT" in their names match only names with as many. A file without a folder is put
// in the Windows fonts folder. True with the file in `fileName`; false when nothing is found
// (`fileName` is then empty) or the keys cannot be read (`fileName` is left as it was).
bool exFindTrueTypeFile(const OdTtfFaceDescriptor& descriptor, OdString& fileName);
