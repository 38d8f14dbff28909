#include "TesseractLibrary.h"

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <tesseract/version.h>

namespace cuvo::platform {

namespace TesseractLibrary {

const char* fileName() {
    // The library of the ABI that the headers describe.
    static const std::string name = "libtesseract.so." + std::to_string(TESSERACT_MAJOR_VERSION);
    return name.c_str();
}

void* handle() {
    static std::once_flag once;
    static void* library = nullptr;
    std::call_once(once, [] { library = ::dlopen(fileName(), RTLD_NOW | RTLD_LOCAL); });
    return library;
}

} // namespace TesseractLibrary

} // namespace cuvo::platform
