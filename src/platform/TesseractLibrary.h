#pragma once

// libtesseract, and Leptonica that it stands on, are loaded when a picture is first read rather
// than when a program starts: loading them and the libraries they need costs every start about
// 15 ms, and most runs of the programs (a page, a link, a PDF with text) read no picture. The
// text recogniser and the operations on grey pictures find their functions in it.

namespace cuvo::platform {

namespace TesseractLibrary {

// The library's file name, for messages.
const char* fileName();

// The loaded library, or nullptr when it cannot be loaded. It is loaded by the first call, once
// whichever thread makes it, and stays loaded; functions are found in it, and in Leptonica under
// it, with dlsym.
void* handle();

} // namespace TesseractLibrary

} // namespace cuvo::platform
