/*
 * Lets MFC create the PDF document and view at run time.
 */
#include "app/documents/ConvertDocs.h"

IMPLEMENT_DYNCREATE(CPDFDoc, CDocument)
IMPLEMENT_DYNCREATE(CPDFViewer, CView)
