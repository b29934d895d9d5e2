#pragma once
// Registration of the class descriptors of the DWG 2004 container (the CRC-32 stream and the
// paged section stream), parents first, and the reverse. Needs the DWG stream classes registered.

void oddwgInitR18Classes();
void oddwgUninitR18Classes();
