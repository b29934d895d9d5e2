#pragma once
// The documents and views other than drawings and the browser: pictures (PictureView.h), PDF
// files (PdfView.h) and conversion windows (ConvertView.h).

#include "app/documents/ConvertView.h"
#include "app/documents/PdfView.h"
#include "app/documents/PictureView.h"
