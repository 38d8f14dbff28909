# Every engine the system uses. scripts/install-deps.sh installs all of them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# Web pages, read as browsers read them.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
# libvips, libtesseract and Leptonica are loaded at run time, when first needed: only their headers
# are built against.
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
# Desktop entries and the session bus (GLib's GIO; GDesktopAppInfo is in its Unix part).
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
find_package(Qt6 REQUIRED COMPONENTS Widgets Svg LinguistTools Test)
# The sheet checks that a display opens before Qt is given it.
pkg_check_modules(DISPLAYS REQUIRED IMPORTED_TARGET xcb wayland-client)

# MuPDF ships as static archives only; they need the third-party libraries below, in this order.
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
find_library(MUPDF_LIBRARY NAMES libmupdf.a mupdf REQUIRED)
find_library(MUPDF_THIRD_LIBRARY NAMES libmupdf-third.a mupdf-third REQUIRED)
add_library(cuvo::mupdf INTERFACE IMPORTED)
target_include_directories(cuvo::mupdf INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(cuvo::mupdf INTERFACE ${MUPDF_LIBRARY} ${MUPDF_THIRD_LIBRARY}
    mujs gumbo harfbuzz freetype jbig2dec openjp2 jpeg z m)

if(CUVO_TESTS)
    find_package(GTest REQUIRED)
    # The tests' loopback HTTP server.
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(CUVO_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
