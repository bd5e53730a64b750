# Debian packages, one per component (scripts/package.sh runs cpack -G DEB).
# Dependencies come from the binaries through dpkg-shlibdeps; the binaries
# are stripped when packed.

set(CPACK_PACKAGE_NAME lamelor)
set(CPACK_PACKAGE_VENDOR "Lamelor developers")
set(CPACK_PACKAGE_CONTACT "${LAMELOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# SPDX-License-Identifier: GPL-3.0-or-later. A Debian package has no
# licence field: its copyright file (packaging/debian/copyright) states it in
# Debian's machine-readable form; generators that show a licence show this.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${LAMELOR_COMPONENTS})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The long descriptions share their second paragraph.
set(window_common
  "Lamelor turns a triangle mesh (a binary STL file) into a stack of printed
cross-sections. It lets you scale and rotate the model, cuts it into
horizontal slices one increment apart, fills each cross-section into a
one-bit page at the printer's own resolution, shows it in a zoomable preview
and prints every slice as a print job of its own, with a delay between pages.
")

set(CPACK_DEBIAN_LAMELOR_PACKAGE_NAME lamelor)
# The window's layout is measured in Tahoma; fonts-wine ships one with the
# same metrics. Its icon is an SVG, drawn by Qt's SVG plugins (libqt6svg6),
# which the binary loads at run time and dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_LAMELOR_PACKAGE_DEPENDS "fonts-wine, libqt6svg6")
set(CPACK_DEBIAN_LAMELOR_PACKAGE_CONFLICTS lamelor-pt)
set(CPACK_DEBIAN_LAMELOR_PACKAGE_REPLACES lamelor-pt)
set(CPACK_DEBIAN_LAMELOR_DESCRIPTION
  "print a 3D model as a stack of cross-sections (English)
${window_common}
This package holds the English build of the window. The Portuguese build,
lamelor-pt, installs the same program name and replaces it.")

set(CPACK_DEBIAN_LAMELOR_PT_PACKAGE_NAME lamelor-pt)
set(CPACK_DEBIAN_LAMELOR_PT_PACKAGE_DEPENDS "fonts-wine, libqt6svg6")
set(CPACK_DEBIAN_LAMELOR_PT_PACKAGE_CONFLICTS lamelor)
set(CPACK_DEBIAN_LAMELOR_PT_PACKAGE_REPLACES lamelor)
set(CPACK_DEBIAN_LAMELOR_PT_DESCRIPTION
  "print a 3D model as a stack of cross-sections (Portuguese)
${window_common}
This package holds the Portuguese build of the window. The English build,
lamelor, installs the same program name and replaces it.")

set(CPACK_DEBIAN_LAMELOR_EXPORT_PACKAGE_NAME lamelor-export)
set(CPACK_DEBIAN_LAMELOR_EXPORT_DESCRIPTION
  "write every slice of a 3D model to PDF, PNG or SVG files
lamelor-export cuts a model (STL, OBJ, PLY, OFF, 3MF, AMF, glTF, COLLADA,
3DS and more) into the same slices as the Lamelor window, with the same
settings, and writes them without a printer: one PDF with a page per slice,
one one-bit PNG per slice, or one SVG outline per slice at true scale for
laser and vinyl cutters.
.
It works from the command line, with a progress bar on a terminal, distinct
exit statuses and output that never stays half written.")

include(CPack)
