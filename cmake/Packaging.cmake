# The suite's Debian package, built by `cpack` in a build folder from the install rules of
# every program, module and resource. Its file name keeps the form the software update
# looks for on the support server: Corvane_Q7360R_<major>.<minor>.<patch>.deb.
set(_patch 0)
if(PROJECT_VERSION_PATCH)
  set(_patch ${PROJECT_VERSION_PATCH})
endif()
set(VELLORAN_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_patch})

# Installed programs find the suite's shared libraries in lib/velloran, and the modules in
# lib/velloran/modules find them one folder up. Set before any target is made.
set(CMAKE_INSTALL_RPATH "\$ORIGIN/../lib/velloran;\$ORIGIN/..")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velloran)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${VELLORAN_PACKAGE_VERSION})
set(CPACK_PACKAGE_FILE_NAME Corvane_Q7360R_${VELLORAN_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Material properties from vector network analyzer measurements")
# Debian shows the long description as written: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Velloran drives vector network analyzers and computes permittivity and\n\
permeability of materials from S-parameters: the transmission-line application\n\
(Vudo), the coaxial-probe application (Vovur) with vovur-files, which writes a\n\
measurement's files from its setup file, the arch reflectivity application\n\
(Dera), the resonant-cavity application with its measurement engine, the suite\n\
launcher, the instrument modules, the split-cylinder resonator solvers and the\n\
analyzer simulator (vna-sim), on which each application can be tried without an\n\
analyzer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane <support@corvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; the installer of updates
# asks for rights through pkexec, the PDF reports embed the Liberation fonts when they are
# installed, and the word-processor report is joined by LibreOffice's writer run headless.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, fonts-liberation, libreoffice-writer-nogui")
set(CPACK_DEBIAN_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}.deb)
set(CPACK_STRIP_FILES ON)
# The maintainer scripts reload the udev rules the package installs (usbcal/CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_LIST_DIR}/../resources/package/postinst;${CMAKE_CURRENT_LIST_DIR}/../resources/package/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
